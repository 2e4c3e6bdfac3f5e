#pragma once
// Commands that change the picture's geometry: the canvas and picture-size
// dialogs, the rotate and flip menu, custom rotation and skew, the crop
// frame's commands (crop, ratio, remembered sizes) and flattening. Each
// leaves one undo step.

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace varnoti {

class TfrmImageEditor;
class TImageDraw;

// Objects move by (dx, dy) so they keep their place on the picture, the
// bitmaps follow the new size, the view is redrawn and an undo state taken.
void AfterCanvasChange(TImageDraw& D, int dx, int dy);

// The canvas dialog's result applied: margins (left, right, top, bottom) or
// a new size with the picture centred. False when nothing changed.
bool ApplyCanvasMargins(TImageDraw& D, int Left, int Right, int Top, int Bottom);
bool ApplyCanvasSize(TImageDraw& D, int W, int H);
// The picture resampled to W x H (crop frame removed first).
bool ApplyImageSize(TImageDraw& D, int W, int H);
// Quarter turns (0 left, 1 right, other half) and flips (0 mirror, 1 upside
// down), by angle and by skew; each one undo step.
void RotateCommand(TImageDraw& D, int Mode);
void FlipCommand(TImageDraw& D, int Mode);
bool RotateAngleCommand(TImageDraw& D, double Angle);
bool SkewCommand(TImageDraw& D, int SkewX);

// Crops to the crop frame (or the selection) and removes the frame; false
// (nothing changed) when the frame does not overlap the picture.
bool CropCommand(TImageDraw& D);
// Escape with a crop frame: the frame goes, the picture stays.
bool CancelCropCommand(TImageDraw& D);
// Flattens the selected objects (or all) into the picture.
void FlattenCommand(TImageDraw& D, bool bAll);
// Chooses crop ratio entry Tag (-1 free, 0 the frame's own, 1..9 the
// listed ratios): a fixed ratio resizes the frame at once.
void CropRatioCommand(TImageDraw& D, int Tag);

// The remembered crop sizes, most recent first, at most 8: Size moves to
// the top (added when new).
inline constexpr int kCropSizesKept = 8;
void RememberCropSize(std::vector<QSize>& Sizes, QSize Size);

// The window's menus and buttons for the commands above: sbCanvas, the
// rotate menu on sbRotate, the picture-size entry of the More menu, and the
// crop and flatten entries of the edit menu.
void InstallCanvasCommands(TfrmImageEditor& W);

// Asking for a number (custom rotation, skew); replaceable for tests.
// Returns false when cancelled.
extern std::function<bool(QWidget* Parent, const QString& Title, double& Value, double Min, double Max)> AskCanvasValue;

} // namespace varnoti
