#pragma once
// Scroll bars beside the view: shown for the directions in which the
// picture at its zoom is larger than the room for it, kept in step with the
// view's scrolling (the hand tool, the wheel, edge scrolling) and scrolling
// it when dragged.

#include <QObject>

class QScrollBar;
class QWidget;

namespace varnoti {

class TImageViewWidget;

class TViewScrollBars : public QObject {
    Q_OBJECT
public:
    // Lays View and the two bars out on Panel (View's parent).
    TViewScrollBars(TImageViewWidget* View, QWidget* Panel);

    // After the view's scale, scroll, size or picture changed.
    void Sync();

    QScrollBar* Horizontal() const { return FHorz; }
    QScrollBar* Vertical() const { return FVert; }

private:
    TImageViewWidget* FView;
    QWidget* FPanel;
    QScrollBar* FHorz;
    QScrollBar* FVert;
    bool FSyncing = false;
};

} // namespace varnoti
