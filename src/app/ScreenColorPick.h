#pragma once
// Picking a colour from the screen, which every colour button of the editor
// offers. The button hands over what to do with the colour (OnStartPickColor);
// the capture tool freezes the screen and shows the small colour window
// TfrmShowColor beside the pointer, with the colour under it, until a mouse
// button is released: the left one takes the colour, the right one (or
// Escape) leaves the button as it was.

#include "base/Colors.h"
#include "capture/KrImageSnap.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAction;

namespace varnoti {

// PickColorSource of a colour button's name: 1 to 15 for the editor's
// colour buttons, 99 for the tray's colour picker, 0 for another name.
int PickColorSourceOf(const QString& Name);

// Top left of the colour window of size Window for the pointer at Pointer:
// 20 pixels right of the pointer at its height; left of it (by the width +
// 20) where it would leave Screen on the right, its height higher where it
// would leave the bottom.
QPoint ShowColorPlace(const QPoint& Pointer, const QSize& Window, const QRect& Screen);

using TPickColorDone = std::function<void(TColor)>;
// The capture tool's pick: Source names the button that asks, Done takes the
// colour (not called when the pick is cancelled).
using TScreenColorPicker = std::function<void(const QString& Source, TPickColorDone Done)>;

// Set by the capture tool while it exists (an empty one when it goes).
void SetScreenColorPicker(TScreenColorPicker Picker);
bool ScreenColorPickAvailable();
// A colour button asks for a colour from the screen; nothing happens
// without a capture tool.
void OnStartPickColor(const QObject* Sender, TPickColorDone Done);

// Offers the pick on Button: an item of its menu, or a menu made for it (a
// tool button keeps its click and shows the menu from an arrow; a push
// button from its context menu). The item is hidden while no capture tool
// exists. Done gets the picked colour.
QAction* AddScreenColorPick(QAbstractButton* Button, TPickColorDone Done);

// The small window that follows the pointer during a pick: a 15 x 14 swatch
// of the colour under the pointer, read from the frozen screen, and its
// "(red, green, blue)".
class TfrmShowColor : public QWidget {
    Q_OBJECT
public:
    TfrmShowColor(TFrozenScreen Screen, int Source);
    int Source() const { return FSource; }
    TColor Color() const { return FColor; }
    QString Text() const;
    // The pointer at P, in the frozen screen's (device) pixels.
    void PointerAt(const QPoint& P);
    // Shows the window at the pointer and takes the mouse and the keyboard.
    void Begin();
    // Gives the mouse and keyboard back (also when the window goes).
    void End();

signals:
    // Taken: the left button ended the pick with C.
    void Finished(bool Taken, TColor C);

protected:
    void paintEvent(QPaintEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    QPoint DevicePoint(const QPointF& Global) const;
    void Finish(bool Taken);

    TFrozenScreen FScreen;
    int FSource;
    TColor FColor = 0;
    bool FPressed = false;
    bool FDone = false;
    bool FGrabbed = false;
};

} // namespace varnoti
