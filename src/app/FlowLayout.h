#pragma once
// A layout that places its widgets left to right and starts a new line when
// the next one would not fit: the window's tool groups stay whole and
// visible on narrow screens instead of scrolling out of sight.

#include <QLayout>
#include <QList>

namespace varnoti {

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* Parent, int HSpacing = 4, int VSpacing = 2);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* Item) override;
    int count() const override { return static_cast<int>(FItems.size()); }
    QLayoutItem* itemAt(int Index) const override;
    QLayoutItem* takeAt(int Index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& Rect) override;

private:
    // Places the items in Rect (only measures when Apply is false) and
    // returns the height used.
    int DoLayout(const QRect& Rect, bool Apply) const;

    QList<QLayoutItem*> FItems;
    int FHSpacing;
    int FVSpacing;
};

} // namespace varnoti
