// The four-corner transform dialog and its square of handles.

#include "effects/ui/TransformDialog.h"

#include "document/CanvasOps.h"
#include "document/ImageDraw.h"
#include "tables/RowCells.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace varnoti {

namespace {

constexpr int kMin = kTransformSquareMin;
constexpr int kMax = kTransformSquareMax;
constexpr int kGap = kTransformHandleGap;
// Side of the square in pixels (8..140 inclusive).
constexpr int kSide = kMax - kMin + 1;
// Longest preset text worth reading: eight three-digit numbers and dots.
constexpr int kLongestPresetText = 8 * 4;

// Each text is four x values then four y values, in handle order, as ParseTransformCorners reads
// them.
const char* const kBuiltInPresets[7] = {
    "64.140.66.8.8.67.140.82",   "8.140.140.8.8.41.107.140", "8.140.140.8.41.8.140.107",
    "8.140.107.41.8.8.140.140", "41.107.140.8.8.8.140.140", "74.140.73.8.8.8.140.140",
    "8.73.140.74.8.8.140.140",
};

// The square corner each handle belongs to.
QPoint OwnCorner(int Handle) {
    switch (Handle) {
    case thTopLeft: return {kMin, kMin};
    case thTopRight: return {kMax, kMin};
    case thBottomRight: return {kMax, kMax};
    default: return {kMin, kMax};
    }
}

// The range a handle may take on the horizontal (Horizontal) or vertical
// edge of its corner, kept kGap from the handle that shares that edge.
void EdgeRange(const TTransformCorners& C, int Handle, bool Horizontal, int& Lo, int& Hi) {
    // Both bounds start as the whole square, and each case tightens only the bound facing the
    // neighbour on that edge. With the identity corners, top-left on the top edge gets Lo 8 and Hi
    // 140 - 7 = 133.
    Lo = kMin;
    Hi = kMax;
    switch (Handle) {
    case thTopLeft:
        if (Horizontal) Hi = C.X[thTopRight] - kGap;
        else Hi = C.Y[thBottomLeft] - kGap;
        break;
    case thTopRight:
        if (Horizontal) Lo = C.X[thTopLeft] + kGap;
        else Hi = C.Y[thBottomRight] - kGap;
        break;
    case thBottomRight:
        if (Horizontal) Lo = C.X[thBottomLeft] + kGap;
        else Lo = C.Y[thTopRight] + kGap;
        break;
    default:
        if (Horizontal) Hi = C.X[thBottomRight] - kGap;
        else Lo = C.Y[thTopLeft] + kGap;
        break;
    }
}

} // namespace

QString TransformPresetText(int Index) {
    if (Index < 0 || Index >= 7) return QString();
    return QString::fromLatin1(kBuiltInPresets[Index]);
}

// A handle passes when it is inside the square, on its own corner's row (onH) or column (onV), and
// within EdgeRange on each edge it lies on. At its own corner it is on both edges, so the identity
// top-left (8, 8) is checked against 8..133 both ways.
bool TransformCornersValid(const TTransformCorners& C) {
    for (int h = 0; h < 4; ++h) {
        const QPoint p = C.At(h), own = OwnCorner(h);
        if (p.x() < kMin || p.x() > kMax || p.y() < kMin || p.y() > kMax) return false;
        const bool onH = p.y() == own.y(), onV = p.x() == own.x();
        if (!onH && !onV) return false;
        int lo = 0, hi = 0;
        if (onH) {
            EdgeRange(C, h, true, lo, hi);
            if (p.x() < lo || p.x() > hi) return false;
        }
        if (onV) {
            EdgeRange(C, h, false, lo, hi);
            if (p.y() < lo || p.y() > hi) return false;
        }
    }
    return true;
}

bool ParseTransformCorners(const QString& Text, TTransformCorners& Out) {
    if (Text.isEmpty() || Text.size() > kLongestPresetText) return false;
    const QStringList parts = Text.split(u'.');
    if (parts.size() != 8) return false;
    TTransformCorners c;
    for (int i = 0; i < 8; ++i) {
        const QString& s = parts[i];
        // Only one to three ASCII digits pass, so toInt cannot fail and gives 0..999, leaving the
        // square bounds to TransformCornersValid. "8.140.140.8.8.8.140.140" gives X {8, 140, 140,
        // 8} and Y {8, 8, 140, 140}, the whole square.
        if (s.isEmpty() || s.size() > 3) return false;
        for (QChar ch : s)
            if (ch < u'0' || ch > u'9') return false;
        const int v = s.toInt();
        if (i < 4) c.X[static_cast<size_t>(i)] = v;
        else c.Y[static_cast<size_t>(i - 4)] = v;
    }
    if (!TransformCornersValid(c)) return false;
    // Out is written only after every check passes, so callers may preload it with a fallback.
    Out = c;
    return true;
}

QString FormatTransformCorners(const TTransformCorners& C) {
    QStringList parts;
    for (int v : C.X) parts << QString::number(v);
    for (int v : C.Y) parts << QString::number(v);
    return parts.join(u'.');
}

TTransformCorners DragTransformHandle(const TTransformCorners& C, int Handle, QPoint Target) {
    if (Handle < 0 || Handle > 3) return C;
    const QPoint p = C.At(Handle), own = OwnCorner(Handle);
    const int dx = Target.x() - p.x(), dy = Target.y() - p.y();
    // A handle off its corner's column is taken as on the horizontal edge, and one on the column
    // but off the row as on the vertical edge. At the corner itself the larger of |dx| and |dy|
    // decides, and a tie goes vertical. Top-left at (8, 8) dragged toward (30, 12) has dx 22 and
    // dy 4, so it takes the top edge.
    const bool horizontal = p.x() != own.x() || (p.y() == own.y() && std::abs(dx) > std::abs(dy));
    int lo = 0, hi = 0;
    EdgeRange(C, Handle, horizontal, lo, hi);
    // An empty range leaves no position that keeps the gap, so the drag is ignored.
    if (lo > hi) return C;
    TTransformCorners r = C;
    const auto i = static_cast<size_t>(Handle);
    // The other coordinate is pinned to the corner's row or column, so the example ends at (30,
    // 8). To change edges, the handle must first be dragged back onto its corner.
    if (horizontal) {
        r.X[i] = std::clamp(Target.x(), lo, hi);
        r.Y[i] = own.y();
    } else {
        r.X[i] = own.x();
        r.Y[i] = std::clamp(Target.y(), lo, hi);
    }
    return r;
}

std::array<float, 8> TransformFractions(const TTransformCorners& C) {
    // Left and top coordinates lose 8 and right and bottom ones lose 7 before dividing by the side
    // 133, so the square's corners give exactly 0 and 1: (8 - 8) / 133 = 0 and (140 - 7) / 133 =
    // 1. Pixel x 70 thus gives 62/133 for top-left but 63/133 for top-right.
    const float s = kSide;
    return {static_cast<float>(C.X[0] - 8) / s, static_cast<float>(C.Y[0] - 8) / s,
            static_cast<float>(C.X[1] - 7) / s, static_cast<float>(C.Y[1] - 8) / s,
            static_cast<float>(C.X[2] - 7) / s, static_cast<float>(C.Y[2] - 7) / s,
            static_cast<float>(C.X[3] - 8) / s, static_cast<float>(C.Y[3] - 7) / s};
}

namespace {

// The corners mapped into a box of Size pixels with Margin around.
QPolygonF CornerPolygon(const TTransformCorners& C, double Offset, double Scale) {
    // Points follow handle order, which walks round the quadrilateral; coordinate c lands at
    // Offset + (c - 8) * Scale.
    QPolygonF poly;
    for (int h = 0; h < 4; ++h) poly << QPointF(Offset + (C.X[static_cast<size_t>(h)] - kMin) * Scale,
                                                Offset + (C.Y[static_cast<size_t>(h)] - kMin) * Scale);
    return poly;
}

// The square's outline, the quadrilateral filled, and a grid through it that
// shows how the picture is bent.
void PaintCorners(QPainter& P, const TTransformCorners& C, double Offset, double Scale, int Lines) {
    const double side = (kMax - kMin) * Scale;
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(Offset, Offset, side, side));
    const QPolygonF q = CornerPolygon(C, Offset, Scale);
    P.setPen(QPen(QColor(30, 90, 170), 1));
    P.setBrush(QColor(90, 150, 230, 110));
    P.drawPolygon(q);
    P.setPen(QPen(QColor(30, 90, 170, 120), 1));
    for (int k = 1; k < Lines; ++k) {
        const double t = static_cast<double>(k) / Lines;
        P.drawLine(q[0] + (q[1] - q[0]) * t, q[3] + (q[2] - q[3]) * t);
        P.drawLine(q[0] + (q[3] - q[0]) * t, q[1] + (q[2] - q[1]) * t);
    }
}

} // namespace

QImage TransformPresetPicture(const TTransformCorners& C, int Size) {
    QImage img(Size, Size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const double margin = 3;
    // The scale fits the 132-pixel span inside the margins: Size 40 gives (40 - 6 - 1) / 132 =
    // 0.25, so coordinate 140 lands at 3 + 132 * 0.25 = 36.
    PaintCorners(p, C, margin, (Size - 2 * margin - 1) / static_cast<double>(kMax - kMin), 3);
    return img;
}

// ---------------------------------------------------------------- square

TTransformSquare::TTransformSquare(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("pbTransform"));
    // 149 x 149 is the square 8..140 with 8 pixels on each side, so corner coordinates are widget
    // pixels. Mouse tracking lets the cursor change over handles without a button held.
    setFixedSize(sizeHint());
    setMouseTracking(true);
}

QSize TTransformSquare::sizeHint() const { return {kMax + kMin + 1, kMax + kMin + 1}; }

// No signal is emitted here, so code that sets corners must start the preview itself, as
// ChoosePreset does.
void TTransformSquare::SetCorners(const TTransformCorners& C) {
    if (C == FCorners) return;
    FCorners = C;
    update();
}

int TTransformSquare::HandleAt(QPoint P) const {
    // A hit is within 3 pixels of a centre on both axes, a 7 x 7 box, and handles are tried in
    // handle order.
    const int half = kTransformHandleSize / 2;
    for (int h = 0; h < 4; ++h) {
        const QPoint c = FCorners.At(h);
        if (std::abs(P.x() - c.x()) <= half && std::abs(P.y() - c.y()) <= half) return h;
    }
    return -1;
}

void TTransformSquare::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    PaintCorners(p, FCorners, kMin, 1.0, 4);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    const int half = kTransformHandleSize / 2;
    for (int h = 0; h < 4; ++h) {
        const QPoint c = FCorners.At(h);
        // The outline adds a pixel to the right and below, so the box covers the same 7 x 7
        // pixels, centre ± 3, that HandleAt tests.
        const QRect box(c.x() - half, c.y() - half, kTransformHandleSize - 1, kTransformHandleSize - 1);
        p.fillRect(box, h == FDragHandle ? QColor(255, 200, 0) : QColor(Qt::white));
        p.drawRect(box);
    }
}

void TTransformSquare::mousePressEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    const QPoint at = E->position().toPoint();
    FDragHandle = HandleAt(at);
    FMoved = false;
    // The offset keeps the handle from jumping to the cursor. A press at (10, 9) on a handle at
    // (8, 8) stores (-2, -1), which is added to every later cursor position.
    if (FDragHandle >= 0) FGrabOffset = FCorners.At(FDragHandle) - at;
    update();
}

void TTransformSquare::mouseMoveEvent(QMouseEvent* E) {
    const QPoint at = E->position().toPoint();
    if (FDragHandle < 0) {
        setCursor(HandleAt(at) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    const TTransformCorners c = DragTransformHandle(FCorners, FDragHandle, at + FGrabOffset);
    // A move clamped back to the same corners emits nothing. CornersMoved fires on each real step,
    // and CornersChanged only on release.
    if (c == FCorners) return;
    FCorners = c;
    FMoved = true;
    update();
    emit CornersMoved();
}

void TTransformSquare::mouseReleaseEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton || FDragHandle < 0) return;
    FDragHandle = -1;
    update();
    // A click without movement emits nothing, so the preview does not rerun.
    if (FMoved) emit CornersChanged();
    FMoved = false;
}

// ---------------------------------------------------------------- dialog

TfrmImageTransform::TfrmImageTransform(QWidget* Parent, TImageDraw* Doc, const QString& Title, TRow* Settings)
    : TEffectDialogBase(Parent, Doc, emTransform, Title), FSettings(Settings) {
    setObjectName(QStringLiteral("frmImageTransform"));
    // FPending stays set while the widgets are built and given their first values, and is cleared
    // at the end of the constructor.
    FCycle->FPending = true;
    // Built-in presets come from their texts, and user presets 7 and 8 from cells 33 and 34. With
    // no row, or with a text failing the checks, the preset stays the default whole square,
    // because the parse result is ignored.
    for (int i = 0; i < kTransformPresetCount; ++i) {
        TTransformCorners c;
        if (i < kTransformUserPreset1) ParseTransformCorners(TransformPresetText(i), c);
        else if (FSettings) ParseTransformCorners(RowText(*FSettings, kTransformUserCell1 + i - kTransformUserPreset1), c);
        FPresets[static_cast<size_t>(i)] = c;
    }

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* gbTransform = new QGroupBox(Tr(" 变换 ", " Transform "), body);
    gbTransform->setObjectName(QStringLiteral("gbTransform"));
    auto* tv = new QVBoxLayout(gbTransform);
    pbTransform = new TTransformSquare(gbTransform);
    TTransformCorners last;
    // The square opens on cell 32's last corners, or on the whole square if that text is missing
    // or refused.
    if (FSettings) ParseTransformCorners(RowText(*FSettings, kTransformLastCell), last);
    pbTransform->SetCorners(last);
    tv->addWidget(pbTransform, 0, Qt::AlignCenter);
    grid->addWidget(gbTransform, 0, 0);

    auto* gbPresets = new QGroupBox(Tr(" 预设 ", " Presets "), body);
    gbPresets->setObjectName(QStringLiteral("gbPresets"));
    auto* pv = new QVBoxLayout(gbPresets);
    lstPresets = new QListWidget(gbPresets);
    lstPresets->setObjectName(QStringLiteral("lstPresets"));
    lstPresets->setViewMode(QListView::IconMode);
    lstPresets->setMovement(QListView::Static);
    lstPresets->setResizeMode(QListView::Adjust);
    lstPresets->setSelectionMode(QAbstractItemView::SingleSelection);
    constexpr int icon = 40;
    lstPresets->setIconSize(QSize(icon, icon));
    lstPresets->setGridSize(QSize(icon + 8, icon + 8));
    // Three 48-pixel grid cells plus 8 make 152 pixels each way: a 3 x 3 grid holding the nine
    // presets without scroll bars.
    lstPresets->setFixedSize(3 * (icon + 8) + 8, 3 * (icon + 8) + 8);
    lstPresets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstPresets->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The items have pictures only: the chosen one is framed as a whole.
    lstPresets->setStyleSheet(QStringLiteral("QListWidget::item { border: 1px solid transparent; }"
                                             "QListWidget::item:selected { border: 1px solid #3b78c4;"
                                             " background: #d6e6fa; }"));
    for (int i = 0; i < kTransformPresetCount; ++i) {
        QImage pic = TransformPresetPicture(FPresets[static_cast<size_t>(i)], icon);
        if (i >= kTransformUserPreset1) {
            // The user's own presets carry their number in a corner.
            QPainter p(&pic);
            p.setPen(QColor(200, 60, 40));
            QFont f = p.font();
            f.setPixelSize(10);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(0, 0, icon - 2, icon - 1), Qt::AlignRight | Qt::AlignBottom,
                       QString::number(i - kTransformUserPreset1 + 1));
        }
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(pic)), QString(), lstPresets);
        item->setToolTip(i < kTransformUserPreset1 ? Tr("预设 %1", "Preset %1").arg(i + 1)
                                                   : Tr("自定义 %1", "User preset %1").arg(i - kTransformUserPreset1 + 1));
    }
    pv->addWidget(lstPresets);
    grid->addWidget(gbPresets, 0, 1);

    auto* gbScale = new QGroupBox(Tr(" 缩放 ", " Scale "), body);
    gbScale->setObjectName(QStringLiteral("gbScale"));
    auto* sg = new QGridLayout(gbScale);
    // Each slider runs 0..300 percent, starts at 100, and sits in its row with a caption and a
    // value label, handing the label back through Value.
    auto slider = [&](const char* name, const char* valueName, const char* zh, const char* en, int row, QLabel*& value) {
        auto* s = new QSlider(Qt::Horizontal, gbScale);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 300);
        s->setValue(100);
        s->setMinimumWidth(180);
        value = new QLabel(QStringLiteral("100%"), gbScale);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setMinimumWidth(40);
        sg->addWidget(new QLabel(Tr(zh, en), gbScale), row, 0);
        sg->addWidget(s, row, 1);
        sg->addWidget(value, row, 2);
        return s;
    };
    sliderScaleHorz = slider("sliderScaleHorz", "lblScaleHorz", "水平:", "Horizontal:", 0, lblScaleHorz);
    sliderScaleVert = slider("sliderScaleVert", "lblScaleVert", "垂直:", "Vertical:", 1, lblScaleVert);
    btnResetScale = new QPushButton(Tr("重置", "Reset"), gbScale);
    btnResetScale->setObjectName(QStringLiteral("btnResetScale"));
    btnResetScale->setEnabled(false);
    sg->addWidget(btnResetScale, 0, 3, 2, 1);
    grid->addWidget(gbScale, 1, 0, 1, 2);
    FinishLayout(body);

    FCycle->BindSlider(sliderScaleHorz, [this] { ScaleChanged(); });
    FCycle->BindSlider(sliderScaleVert, [this] { ScaleChanged(); });
    connect(btnResetScale, &QPushButton::clicked, this, [this] {
        if (sliderScaleHorz->value() == 100 && sliderScaleVert->value() == 100) return;
        // Both sliders change with FPending set, and the labels and one Recompute follow once both
        // are at 100.
        FCycle->FPending = true;
        sliderScaleHorz->setValue(100);
        sliderScaleVert->setValue(100);
        FCycle->FPending = false;
        ScaleChanged();
        FCycle->Recompute();
    });
    // Selection, not the current row: the list makes its first row current
    // when it takes the focus, which chooses nothing.
    connect(lstPresets, &QListWidget::itemSelectionChanged, this, [this] { ChoosePreset(ChosenPreset()); });
    // Clicking re-applies an already selected preset after the square was dragged away from it,
    // when the selection itself does not change. If both signals fire for one click,
    // ChoosePreset's equality check makes the second call do nothing.
    connect(lstPresets, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { ChoosePreset(lstPresets->row(Item)); });
    // Only the release after a drag reruns the preview. CornersMoved is not connected, so nothing
    // is recomputed mid-drag.
    connect(pbTransform, &TTransformSquare::CornersChanged, FCycle, &TEffectPreviewCycle::Changed);
    FCycle->Routine = [this](TImageDraw& D) {
        const std::array<float, 8> f = TransformFractions(Corners());
        FAccepted = EffectDoTransform(D, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], sliderScaleHorz->value(),
                                      sliderScaleVert->value());
        // Refused values show the picture untouched and cannot be applied.
        if (!FAccepted) EffectDoTransform(D, 0, 0, 1, 0, 1, 1, 0, 1, 100, 100);
        btnOk->setEnabled(FAccepted);
    };
    FCycle->FPending = false;
}

TTransformCorners TfrmImageTransform::Corners() const { return pbTransform->Corners(); }

TTransformCorners TfrmImageTransform::PresetCorners(int Index) const {
    if (Index < 0 || Index >= kTransformPresetCount) return TTransformCorners();
    return FPresets[static_cast<size_t>(Index)];
}

int TfrmImageTransform::ChosenPreset() const {
    const QList<QListWidgetItem*> chosen = lstPresets->selectedItems();
    return chosen.isEmpty() ? -1 : lstPresets->row(chosen.first());
}

void TfrmImageTransform::ChoosePreset(int Index) {
    // A -1 from a cleared selection is ignored, and choosing the preset already shown reruns
    // nothing.
    if (Index < 0 || Index >= kTransformPresetCount) return;
    const TTransformCorners& c = FPresets[static_cast<size_t>(Index)];
    if (c == pbTransform->Corners()) return;
    pbTransform->SetCorners(c);
    FCycle->Changed();
}

void TfrmImageTransform::ScaleChanged() {
    lblScaleHorz->setText(QString::number(sliderScaleHorz->value()) + u'%');
    lblScaleVert->setText(QString::number(sliderScaleVert->value()) + u'%');
    btnResetScale->setEnabled(sliderScaleHorz->value() != 100 || sliderScaleVert->value() != 100);
}

void TfrmImageTransform::Remember() {
    if (!FSettings) return;
    const QString text = FormatTransformCorners(Corners());
    // Cell 32 gets the current corners, which the next dialog opens on.
    SetRowText(*FSettings, kTransformLastCell, text);
    const int chosen = ChosenPreset();
    // A selected user preset is also overwritten with them, both in the settings and in FPresets;
    // preset 8 goes to cell 34. A selected built-in preset stays as it is.
    if (chosen >= kTransformUserPreset1 && chosen < kTransformPresetCount) {
        SetRowText(*FSettings, kTransformUserCell1 + chosen - kTransformUserPreset1, text);
        FPresets[static_cast<size_t>(chosen)] = Corners();
    }
}

} // namespace varnoti
