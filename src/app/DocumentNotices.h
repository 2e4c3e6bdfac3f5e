#pragma once
// What the window tells the user about a document it has just opened, and
// the start-up setting of the code page document texts are stored in.

#include <QString>

class QMessageBox;
class QStatusBar;
class QWidget;

namespace varnoti {

class TDataTable;
class TImageDraw;

// The code page recorded in Config (property cell 1, written at the first
// run) becomes the one project files and parked documents use; a missing
// or unreadable cell leaves the locale's.
void ApplyConfigCodePage(const TDataTable* Config);

// A message the document left while opening (objects of a damaged project
// file not restored, ...) is shown once: in the status bar and in a warning
// box that does not block the window, opened after the window has had its
// first paint. The message is then cleared. Answers the box (null when
// there was nothing to say); it deletes itself when closed.
QMessageBox* ShowDocumentMessage(QWidget* Window, QStatusBar* Bar, TImageDraw& Doc, const QString& Title);

} // namespace varnoti
