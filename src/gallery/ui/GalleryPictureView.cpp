/*
 * Paints the form's loaded table as a scrolled grid of thumbnail cells and turns mouse input into
 * selection, hover, rubber-band and drag actions. Cell geometry comes from the form's FLayout in
 * content coordinates and is shifted by the scroll bar value. Each cell shows its thumbnail from
 * the form's FThumbs with a cached blurred shadow, a grey placeholder when the thumbnail was made
 * but released, or a failure text. Selection and hover state live as flag cells in the rows
 * themselves. A timer scrolls while a rubber band is dragged past the edge, and scrolling wakes
 * the form's workers.
 */
#include "gallery/ui/GalleryPictureView.h"

#include "app/Language.h"
#include "gallery/GalleryCells.h"
#include "gallery/GalleryLayout.h"
#include "gallery/ui/ImageGalleryForm.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

namespace varnoti {

namespace {

bool Flag(const TRow& R, int C) {
    bool v = false;
    // A column past the row's item count reads as false.
    return C < R.ItemCount() && TryCellTextToBool(R.Items(C)->RawText(), v) && v;
}

void SetFlag(TRow& R, int C, bool On) {
    if (C >= R.ItemCount()) return;
    // Writes only on a change: "-1" for on, empty text for off.
    if (Flag(R, C) != On) R.Items(C)->SetText(On ? QStringLiteral("-1") : QString());
}

int IdOf(const TRow& R) {
    int v = -1;
    // Returns -1 when the id cell is missing or not an integer.
    return kPicId < R.ItemCount() && TryCellTextToInt(R.Items(kPicId)->RawText(), v) ? v : -1;
}

// A box blur of the alpha channel, run Times times (over whole lines: it
// runs while painting).
void BlurAlpha(QImage& Img, int Times) {
    const int w = Img.width(), h = Img.height();
    std::vector<int> a(static_cast<size_t>(w * h)), b(a.size());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(Img.constScanLine(y));
        for (int x = 0; x < w; ++x) a[static_cast<size_t>(y * w + x)] = qAlpha(line[x]);
    }
    for (int t = 0; t < Times; ++t) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Outside the image counts as transparent.
                int s = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    const int yy = y + dy;
                    if (yy < 0 || yy >= h) continue;
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx;
                        if (xx >= 0 && xx < w) s += a[static_cast<size_t>(yy * w + xx)];
                    }
                }
                // Always divides by 9, so the missing neighbours at the edges count as zero. An
                // opaque corner pixel whose 4 in-image neighbours are all 255 becomes 1020 / 9 =
                // 113.
                b[static_cast<size_t>(y * w + x)] = s / 9;
            }
        // The result of this pass becomes the input of the next.
        a.swap(b);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(Img.scanLine(y));
        // Only the blurred alpha is kept, on black.
        for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, a[static_cast<size_t>(y * w + x)]);
    }
}

} // namespace

void PaintHighlight(QPainter& P, const QRect& Cell, int Style) {
    // The half-pixel offset puts the 1-pixel antialiased outline on whole pixels.
    const QRectF r(Cell.left() + 0.5, Cell.top() + 0.5, Cell.width() - 2, Cell.height() - 2);
    QPainterPath path;
    path.addRoundedRect(r, 3, 3);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    P.save();
    // Style 1 is used for selected cells, and any other value for the hovered cell.
    if (Style == 1) {
        g.setColorAt(0, QColor(238, 247, 253));
        g.setColorAt(1, QColor(221, 238, 253));
        P.fillPath(path, g);
        const QRect inner = Cell.adjusted(2, 2, -2, -2);
        QLinearGradient gi(inner.topLeft(), inner.bottomLeft());
        gi.setColorAt(0, QColor(220, 235, 252));
        gi.setColorAt(1, QColor(193, 219, 252));
        P.fillRect(inner, gi);
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(QPen(QColor(125, 162, 206), 1));
    } else {
        g.setColorAt(0, QColor(250, 251, 253));
        g.setColorAt(1, QColor(235, 243, 253));
        P.fillPath(path, g);
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(QPen(QColor(184, 214, 251), 1));
    }
    P.setBrush(Qt::NoBrush);
    P.drawPath(path);
    P.restore();
}

TGalleryPictureView::TGalleryPictureView(TfrmImageGallery* Form) : QAbstractScrollArea(Form), FForm(Form) {
    setObjectName(QStringLiteral("pnlImage"));
    // Mouse tracking delivers moves without a button pressed, which drives the hover highlight.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No horizontal bar is shown because the column count is fitted to the viewport width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The 200 ms ticks drive DragTick, which scrolls while a rubber band is held past the edge.
    FDragTimer.setInterval(200);
    connect(&FDragTimer, &QTimer::timeout, this, [this] { DragTick(); });
}

int TGalleryPictureView::Columns() const {
    return FForm->FLayout.Columns(viewport()->width());
}

void TGalleryPictureView::Relayout(bool ToTop) {
    TDataTable* t = FForm->LoadedTable();
    const int count = t ? t->ItemCount() : 0;
    const int content = FForm->FLayout.ContentHeight(count, Columns());
    QScrollBar* sb = verticalScrollBar();
    // For example, content of 3000 pixels in an 800-pixel viewport gives a range of 0..2200.
    sb->setRange(0, std::max(0, content - viewport()->height()));
    sb->setSingleStep(std::max(1, FForm->FLayout.StepY() / 2));
    sb->setPageStep(FForm->FLayout.StepY());
    if (ToTop) sb->setValue(0);
    // Runs after the range is set, so the form computes its window of rows from the current scroll
    // position.
    FForm->UpdateKeepWindow();
    viewport()->update();
}

QRect TGalleryPictureView::CellOnView(int Index) const {
    return FForm->FLayout.CellRect(Index, Columns()).translated(0, -verticalScrollBar()->value());
}

int TGalleryPictureView::IndexAt(QPoint ViewPos) const {
    TDataTable* t = FForm->LoadedTable();
    if (!t) return -1;
    return FForm->FLayout.CellAt(ViewPos + QPoint(0, verticalScrollBar()->value()), Columns(), t->ItemCount());
}

const QImage& TGalleryPictureView::ShadowFor(QSize Size) {
    // Pictures of mixed shapes need shadows of a few sizes; one kept per
    // size, so that a screen of them does not blur a shadow per cell.
    const auto key = std::make_pair(Size.width(), Size.height());
    auto it = FShadows.find(key);
    if (it != FShadows.end()) return it->second;
    // The whole cache is dropped once 64 sizes are held, which bounds its memory.
    if (FShadows.size() >= 64) FShadows.clear();
    // The shadow box is 3 pixels larger on each side, with a further 5-pixel transparent margin so
    // the blur is not cut off. Drawing at x - 3 - 5 lines it up with the picture.
    const QSize want = Size + QSize(6, 6);
    QImage shadow(want + QSize(10, 10), QImage::Format_ARGB32);
    shadow.fill(Qt::transparent);
    QPainter p(&shadow);
    p.fillRect(QRect(QPoint(5, 5), want), Qt::black);
    p.end();
    BlurAlpha(shadow, 5);
    return FShadows.emplace(key, std::move(shadow)).first->second;
}

void TGalleryPictureView::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    p.fillRect(e->rect(), Qt::white);
    TDataTable* t = FForm->LoadedTable();
    if (!t) return;
    const TGalleryLayout& l = FForm->FLayout;
    const int cols = Columns();
    const int scroll = verticalScrollBar()->value();
    // Example: with StepY 150, scroll 1000 and a 600-pixel viewport, firstRow is 988 / 150 = 6 and
    // lastRow is 1600 / 150 + 1 = 11. The loop then covers indexes 6*cols through 12*cols - 1.
    const int firstRow = std::max(0, (scroll - 12) / l.StepY());
    const int lastRow = (scroll + viewport()->height()) / l.StepY() + 1;
    const QFontMetrics fm(font());
    for (int i = firstRow * cols; i < std::min(t->ItemCount(), (lastRow + 1) * cols); ++i) {
        const QRect cell = CellOnView(i);
        // Cells outside the area being repainted are skipped.
        if (!cell.intersects(e->rect())) continue;
        const TRow& r = *t->Items(i);
        p.fillRect(cell, Qt::white);
        if (Flag(r, kPicSelected)) PaintHighlight(p, cell, 1);
        else if (i == FHot) PaintHighlight(p, cell, 2);
        const int id = IdOf(r);
        // Find also marks the thumbnail as most recently used, so cells on screen are the last
        // ones released.
        const QImage* held = FForm->FThumbs.Find(id);
        if (held && !held->isNull()) {
            const QImage& img = *held;
            const int x = cell.left() + (cell.width() - img.width()) / 2;
            // Centred in the part of the cell above the caption band.
            const int y = cell.top() + (cell.height() - img.height() - kCaptionBand) / 2 + 1;
            p.save();
            p.setOpacity(115.0 / 255.0);
            p.drawImage(QPoint(x - 3 - 5, y - 3 - 5), ShadowFor(img.size()));
            p.restore();
            p.drawImage(QPoint(x, y), img);
        } else if (FForm->FThumbs.Made(id)) {
            // Released to bound the memory: a placeholder of its size until
            // the worker brings it back from the thumbnail cache.
            int w = 0, h = 0;
            // The placeholder uses the thumbnail size stored in the row, capped at the layout's
            // thumbnail size. Without a valid size, nothing is drawn.
            if (TryCellTextToInt(r.Items(kPicThumbWidth)->RawText(), w) &&
                TryCellTextToInt(r.Items(kPicThumbHeight)->RawText(), h) && w > 0 && h > 0) {
                w = std::min(w, l.ThumbWidth);
                h = std::min(h, l.ThumbHeight);
                const int x = cell.left() + (cell.width() - w) / 2;
                const int y = cell.top() + (cell.height() - h - kCaptionBand) / 2 + 1;
                p.fillRect(QRect(x, y, w, h), QColor(236, 238, 241));
            }
        } else if (FForm->FFailed.count(id)) {
            p.setPen(QColor(128, 128, 128));
            p.drawText(QRect(cell.left(), cell.top() + 10, cell.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                       LangText(6, 97));
        }
        QString name = r.Items(kPicName)->Text();
        // Line breaks become spaces so the caption stays on one line.
        name.replace(u'\n', u' ').replace(u'\r', u' ');
        const QRect band(cell.left() + 2, cell.bottom() - kCaptionBand + 1, cell.width() - 4, kCaptionBand);
        p.setPen(Qt::black);
        // A name too wide for the band is left-aligned and clipped, so its beginning stays
        // visible.
        const bool fits = fm.horizontalAdvance(name) <= band.width();
        p.save();
        p.setClipRect(band);
        p.drawText(band, Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft), name);
        p.restore();
    }
    // The band is drawn only once the pointer has moved past the drag distance. FBand is in
    // content coordinates and is shifted back by the scroll value.
    if (FBanding && FMoved) {
        p.setPen(QPen(QColor(51, 153, 255), 1, Qt::DotLine));
        p.setBrush(QColor(51, 153, 255, 40));
        p.drawRect(FBand.normalized().translated(0, -scroll));
    }
}

void TGalleryPictureView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    Relayout(false);
}

// The deltas are ignored and the whole viewport is repainted. The workers are woken so they are
// asked for the thumbnails that have just come into view.
void TGalleryPictureView::scrollContentsBy(int, int) {
    viewport()->update();
    FForm->WakeWorkers();
}

// The row's kPicHot flag follows FHot. Both the old and the new cell are repainted.
void TGalleryPictureView::SetHot(int Index) {
    if (Index == FHot) return;
    TDataTable* t = FForm->LoadedTable();
    if (t && FHot >= 0 && FHot < t->ItemCount()) SetFlag(*t->Items(FHot), kPicHot, false);
    const int old = FHot;
    FHot = Index;
    if (t && FHot >= 0 && FHot < t->ItemCount()) SetFlag(*t->Items(FHot), kPicHot, true);
    if (old >= 0) viewport()->update(CellOnView(old));
    if (FHot >= 0) viewport()->update(CellOnView(FHot));
}

void TGalleryPictureView::mousePressEvent(QMouseEvent* e) {
    TDataTable* t = FForm->LoadedTable();
    if (!t) return;
    const QPoint pos = e->position().toPoint();
    const int i = IndexAt(pos);
    // Stored in content coordinates, so the band keeps its anchor while the view scrolls.
    FPress = pos + QPoint(0, verticalScrollBar()->value());
    FMoved = false;
    FPressOnPicture = i >= 0;
    // On empty space, a right press opens the selection menu and a left press clears the current
    // picture and starts a rubber band.
    if (i < 0) {
        if (e->button() == Qt::RightButton) {
            FForm->SelectionMenu()->popup(e->globalPosition().toPoint());
            return;
        }
        if (e->button() != Qt::LeftButton) return;
        FForm->FCurrent = -1;
        FBanding = true;
        FBand = QRect(FPress, FPress);
        FDragTimer.start();
        return;
    }
    TRow& r = *t->Items(i);
    const Qt::KeyboardModifiers m = e->modifiers();
    // Ctrl toggles one picture. Shift selects the range from the current picture to this one and
    // clears the rest: current 3 and a click on 7 selects 3..7.
    if (m & Qt::ControlModifier) {
        SetFlag(r, kPicSelected, !Flag(r, kPicSelected));
    } else if ((m & Qt::ShiftModifier) && FForm->FCurrent >= 0 && FForm->FCurrent < t->ItemCount()) {
        const int a = std::min(FForm->FCurrent, i), b = std::max(FForm->FCurrent, i);
        for (int k = 0; k < t->ItemCount(); ++k) SetFlag(*t->Items(k), kPicSelected, k >= a && k <= b);
    } else if (!Flag(r, kPicSelected) || e->button() == Qt::LeftButton) {
        // A plain press keeps a selection it lands in, so that the whole
        // selection can be dragged; the release narrows it.
        if (!Flag(r, kPicSelected))
            for (int k = 0; k < t->ItemCount(); ++k) SetFlag(*t->Items(k), kPicSelected, k == i);
    }
    // The pressed picture becomes current even when Ctrl has just deselected it.
    FForm->FCurrent = i;
    viewport()->update();
    if (e->button() == Qt::RightButton) FForm->PictureMenu()->popup(e->globalPosition().toPoint());
}

void TGalleryPictureView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // Without the left button, a move only updates the hover.
    if (!(e->buttons() & Qt::LeftButton)) {
        SetHot(IndexAt(pos));
        return;
    }
    const QPoint content = pos + QPoint(0, verticalScrollBar()->value());
    // FMoved stays set until the next press.
    if ((content - FPress).manhattanLength() >= QApplication::startDragDistance()) FMoved = true;
    if (FBanding) {
        UpdateBand(pos);
        return;
    }
    if (FPressOnPicture && FMoved) {
        // Cleared first, so one press starts at most one drag.
        FPressOnPicture = false;
        StartPictureDrag();
    }
}

void TGalleryPictureView::UpdateBand(QPoint ViewPos) {
    TDataTable* t = FForm->LoadedTable();
    if (!t) return;
    FBand = QRect(FPress, ViewPos + QPoint(0, verticalScrollBar()->value()));
    const int cols = Columns();
    for (int i = 0; i < t->ItemCount(); ++i)
        SetFlag(*t->Items(i), kPicSelected, RubberBandSelects(FBand, FForm->FLayout.CellRect(i, cols)));
    viewport()->update();
}

void TGalleryPictureView::DragTick() {
    if (!FBanding) {
        // The timer stops itself once the band has ended.
        FDragTimer.stop();
        return;
    }
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    QScrollBar* sb = verticalScrollBar();
    // Nothing happens while the cursor is inside the widget or there is nothing to scroll.
    if (rect().contains(mapFromGlobal(QCursor::pos())) || sb->maximum() == 0) return;
    if (pos.y() < 0 && sb->value() > 0) sb->setValue(sb->value() - sb->singleStep());
    else if (pos.y() > viewport()->height() && sb->value() < sb->maximum()) sb->setValue(sb->value() + sb->singleStep());
    // Each tick moves one single step toward the cursor's side, then stretches the band to the
    // cursor.
    UpdateBand(pos);
}

void TGalleryPictureView::mouseReleaseEvent(QMouseEvent* e) {
    TDataTable* t = FForm->LoadedTable();
    if (FBanding) {
        FBanding = false;
        FDragTimer.stop();
        // A click on empty space without moving clears the selection.
        if (!FMoved && t)
            for (int i = 0; i < t->ItemCount(); ++i) SetFlag(*t->Items(i), kPicSelected, false);
        viewport()->update();
        return;
    }
    // A plain left click on a picture, without moving, narrows the selection to that picture. This
    // finishes what the press left in place so the selection could be dragged.
    if (t && FPressOnPicture && !FMoved && e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ControlModifier) &&
        !(e->modifiers() & Qt::ShiftModifier)) {
        const int i = IndexAt(e->position().toPoint());
        if (i >= 0)
            for (int k = 0; k < t->ItemCount(); ++k) SetFlag(*t->Items(k), kPicSelected, k == i);
        viewport()->update();
    }
    FPressOnPicture = false;
}

void TGalleryPictureView::mouseDoubleClickEvent(QMouseEvent* e) {
    const int i = IndexAt(e->position().toPoint());
    if (i < 0 || e->button() != Qt::LeftButton) return;
    FForm->FCurrent = i;
    // Double-clicking makes the picture current before EditCurrent runs.
    FForm->EditCurrent();
}

void TGalleryPictureView::leaveEvent(QEvent*) {
    SetHot(-1);
}

void TGalleryPictureView::StartPictureDrag() {
    TDataTable* t = FForm->LoadedTable();
    if (!t) return;
    QByteArray ids;
    QList<QUrl> urls;
    for (int i = 0; i < t->ItemCount(); ++i) {
        const TRow& r = *t->Items(i);
        if (!Flag(r, kPicSelected)) continue;
        // Ids go one per line under the gallery MIME type. Rows with no stored path add their id
        // but no URL.
        ids += QByteArray::number(IdOf(r)) + '\n';
        const QString path = FForm->Store().StoredPath(r);
        if (!path.isEmpty()) urls << QUrl::fromLocalFile(path);
    }
    // Nothing selected, so no drag is started.
    if (ids.isEmpty()) return;
    auto* drag = new QDrag(this);
    auto* m = new QMimeData;
    m->setData(QString::fromLatin1(kGalleryPicturesMime), ids);
    m->setUrls(urls);
    drag->setMimeData(m);
    const QImage* held = FForm->FCurrent >= 0 && FForm->FCurrent < t->ItemCount()
                             ? FForm->FThumbs.Find(IdOf(*t->Items(FForm->FCurrent)))
                             : nullptr;
    // The drag image is the current picture's thumbnail at up to 64x64, and only if it is still
    // held.
    if (held && !held->isNull()) drag->setPixmap(QPixmap::fromImage(held->scaled(64, 64, Qt::KeepAspectRatio)));
    // Move is the default action, and copy is also offered.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

} // namespace varnoti
