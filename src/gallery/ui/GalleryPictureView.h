#pragma once
// The picture area of the gallery window: cells of thumbnails with their
// names, selection by click and rubber band, dragging pictures out.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <map>
#include <utility>

class QPainter;

namespace varnoti {

class TfrmImageGallery;

// Paints one cell's highlight: style 1 selected, style 2 under the pointer.
void PaintHighlight(QPainter& P, const QRect& Cell, int Style);

class TGalleryPictureView : public QAbstractScrollArea {
public:
    explicit TGalleryPictureView(TfrmImageGallery* Form);
    void Relayout(bool ToTop);
    int Columns() const;
    // Cell of picture Index on the viewport.
    QRect CellOnView(int Index) const;
    int IndexAt(QPoint ViewPos) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateBand(QPoint ViewPos);
    void DragTick();
    void StartPictureDrag();
    void SetHot(int Index);
    const QImage& ShadowFor(QSize Size);

    TfrmImageGallery* FForm;
    QPoint FPress;         // content coordinates
    bool FBanding = false;
    bool FMoved = false;
    bool FPressOnPicture = false;
    QRect FBand;           // content coordinates
    QTimer FDragTimer;
    int FHot = -1;
    std::map<std::pair<int, int>, QImage> FShadows; // by thumbnail size
};

} // namespace varnoti
