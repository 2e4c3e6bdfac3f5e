#pragma once
// The editor's side of the gallery: choosing its folder the first time,
// the daily backup of its catalogue files, showing the gallery window, and
// storing captures there.

#include <QString>

class QWidget;

namespace varnoti {

class TBitmap32;
class TfrmImageEditor;

// The folder offered the first time: the user's Pictures folder + the
// gallery's name.
QString DefaultGalleryFolder();
// Asks for the gallery folder (TfrmInitGalleryDir) with Suggested filled
// in; makes it and records it. Empty when cancelled or not writable.
QString ChooseGalleryFolder(QWidget* Parent, const QString& Suggested);
// The gallery command of the main window: folder first, then the daily
// backup, then the window (made the first time).
void OpenGallery(TfrmImageEditor* Window);
// After the editor saved FileName: a picture of the gallery shows its new look.
void GalleryFileSaved(const QString& FileName);
// A capture for the gallery outputs: through the open gallery window when
// there is one, else straight into the folder. The stored file's path, or
// empty with Error set.
QString StoreCaptureInGallery(const TBitmap32& Bitmap, int FormatCell, QString* Error);
// The gallery outputs can be chosen: the folder holds "Catalog.dat".
bool GalleryOutputsAvailable();

} // namespace varnoti
