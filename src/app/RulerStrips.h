#pragma once
// The two 17-pixel ruler strips above and left of the view, their unit menu
// (pmUnit) and their place in the window: shown by row 1 cell 17, the unit
// in cell 18. The top strip carries the scale (RulerScale.h) and a red line
// where the pointer is over the view.

#include "app/RulerScale.h"

#include <QObject>
#include <QWidget>

class QMenu;

namespace varnoti {

class TImageViewWidget;

class TRulerStrip : public QWidget {
    Q_OBJECT
public:
    TRulerStrip(bool Top, QWidget* Parent);
    // What the top strip draws; set by TRulerStrips.
    TRulerSpacing Spacing;
    int Origin = kRulerStripSize;
    int PointerX = -1;
    // The strip as it is painted now.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    bool FTop;
};

class TRulerStrips : public QObject {
    Q_OBJECT
public:
    // Puts the strips around ImagePanel (the view's panel) inside its
    // parent's layout and follows View's scale, scroll and pointer.
    TRulerStrips(QWidget* ImagePanel, TImageViewWidget* View);

    bool Shown() const;
    // Shows or hides both strips (the caller stores cell 17); shown strips
    // take their sizes and the scale is recomputed.
    void SetShown(bool Value);
    // Unit (cell 18): 0 pixels, 1 inches, 2 millimetres. The spacing is
    // recomputed only for pixels; otherwise the previous one stays.
    int Unit() const;
    void ChooseUnit(int Tag);
    // After a zoom, a resize or a scroll: spacing (for pixels) and origin.
    void Update();
    // Pointer over the view at view column X; -1 when it left.
    void SetPointer(int X);

    TRulerStrip* TopStrip() const { return FTop; }
    TRulerStrip* LeftStrip() const { return FLeft; }
    QMenu* UnitMenu() const { return pmUnit; }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    TImageViewWidget* FView;
    TRulerStrip* FTop;
    TRulerStrip* FLeft;
    QMenu* pmUnit;
};

} // namespace varnoti
