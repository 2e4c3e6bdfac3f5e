/*
 * Shows the gradient editor dialog: a list of preset thumbnails from the dialog's own catalogue
 * copy, and an edit area whose stop bar draws the chosen gradient with draggable stop markers.
 * Every edit goes through FStops, the working stop list of the chosen gradient. StopsEdited writes
 * it back into the catalogue copy, redraws that preset's thumbnail and refreshes the stop
 * controls. FPending is raised while the code itself sets list, text, radio and slider values, so
 * their signal handlers do not treat those changes as user edits. The stop bar knows nothing of
 * the catalogue; it reports presses, drags and bar clicks through callbacks the dialog sets.
 */
#include "app/GradientEditorForm.h"
#include "app/ScreenColorPick.h"

#include "app/GradientPictures.h"
#include "base/Numbers.h"
#include "effects/GradientPaint.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {

// Texts of the editor: Chinese, English.
const char* const kTexts[][2] = {
    {"渐变编辑器", "Gradient Editor"},   // 0
    {" 编辑渐变 ", " Edit Gradient "},  // 1
    {" 预置 ", " Presets "},            // 2
    {"前景色", "Foreground"},           // 3
    {"背景色", "Background"},           // 4
    {"颜色：", "Color:"},               // 5
    {"不透明度：", "Opacity:"},         // 6
    {"名称：", "Name:"},                // 7
    {"新 建", "New"},                   // 8
    {"删除", "Delete"},                 // 9
    {"新建", "New"},                    // 10
    {"位置：", "Position:"},            // 11
    {"确定", "OK"},                     // 12
    {"取消", "Cancel"},                 // 13
    {"已修正：", "Mended:"},            // 14
};

constexpr int kThumbSide = 33;
constexpr int kBarMargin = 8;
constexpr int kBarTop = 4;
constexpr int kBarHeight = 28;
// The markers sit in a strip 14 px high below the bar. kMarkerHalf is half a marker's width and
// also the largest distance at which a press hits a stop.
constexpr int kMarkerHeight = 14;
constexpr int kMarkerHalf = 5;

// A 20 by 14 swatch of C with a one-pixel black frame. The rectangle is shrunk by one so the right
// and bottom edges fall inside the image.
QIcon ColorIcon(TColor C) {
    QImage img(20, 14, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(Color32(C)));
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

// ---------------------------------------------------------------- stop bar

TGradientStopBar::TGradientStopBar(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("imgGradientBar"));
    // Minimum height is 4 + 28 + 14 + 4 = 50 px: the bar, the marker strip and a small margin.
    setMinimumSize(200, kBarTop + kBarHeight + kMarkerHeight + 4);
    setMouseTracking(false);
}

QSize TGradientStopBar::sizeHint() const { return QSize(360, kBarTop + kBarHeight + kMarkerHeight + 4); }

void TGradientStopBar::SetStops(const TGradientStopList& Stops, TColor Fore, TColor Back, int Selected) {
    FStops = Stops;
    FFore = Fore;
    FBack = Back;
    FSelected = Selected;
    update();
}

QRect TGradientStopBar::BarRect() const {
    // The bar spans the width less 8 px on each side and is never narrower than 2 px, so
    // PositionAt never divides by zero.
    return QRect(kBarMargin, kBarTop, std::max(2, width() - 2 * kBarMargin), kBarHeight);
}

QRect TGradientStopBar::MarkerRect() const {
    const QRect b = BarRect();
    // The strip starts just under the bar and reaches kMarkerHalf past each end, so markers at
    // positions 0 and 1 can be hit in full.
    return QRect(b.left() - kMarkerHalf, b.bottom() + 1, b.width() + 2 * kMarkerHalf, kMarkerHeight);
}

int TGradientStopBar::XOf(double Position) const {
    const QRect b = BarRect();
    // Example: a width of 376 gives a bar from x 8 that is 360 wide, so position 0.25 lands at 8 +
    // 90 = 98.
    return b.left() + Round(std::clamp(Position, 0.0, 1.0) * b.width());
}

double TGradientStopBar::PositionAt(int X) const {
    const QRect b = BarRect();
    // The inverse of XOf, clamped so a press or drag beyond the bar's ends gives 0 or 1.
    return std::clamp(double(X - b.left()) / b.width(), 0.0, 1.0);
}

int TGradientStopBar::StopAt(QPoint P) const {
    if (!MarkerRect().contains(P)) return -1;
    // Only stops within 5 px of the press count, and the nearest wins. On equal distance the
    // earlier index wins, unless the selected stop is among them.
    int best = -1, bestDistance = kMarkerHalf + 1;
    for (int i = 0; i < FStops.Count(); ++i) {
        const int d = std::abs(P.x() - XOf(FStops.Stop(i).Pos()));
        // The selected stop wins among markers on the same place.
        if (d < bestDistance || (d == bestDistance && i == FSelected)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TGradientStopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect b = BarRect();
    // Built against the current foreground and background, so Fore and Back stops show those
    // colours; the chequer backdrop shows through transparent parts.
    const TGradientColorStops stops = FStops.Build(FFore, FBack, 255);
    p.drawImage(b.topLeft(), GradientStripImage(stops, b.size(), TGradientBackdrop::Chequer));
    p.setPen(Qt::black);
    p.drawRect(b.adjusted(-1, -1, 0, 0));
    p.setRenderHint(QPainter::Antialiasing, true);
    // The first pass draws the unselected markers and the second only the selected one.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < FStops.Count(); ++i) {
            // The selected marker on top.
            if ((i == FSelected) != (pass == 1)) continue;
            const TGradientStop& s = FStops.Stop(i);
            const int x = XOf(s.Pos());
            const int top = b.bottom() + 2;
            QPainterPath path;
            // A house-shaped marker: the tip touches the bar, and the sides run from 5 px down to
            // 3 px above the strip's bottom.
            path.moveTo(x, top);
            path.lineTo(x + kMarkerHalf, top + 5);
            path.lineTo(x + kMarkerHalf, top + kMarkerHeight - 3);
            path.lineTo(x - kMarkerHalf, top + kMarkerHeight - 3);
            path.lineTo(x - kMarkerHalf, top + 5);
            path.closeSubpath();
            // Filled with the stop's resolved colour without its opacity; QColor::fromRgb drops
            // any alpha.
            p.fillPath(path, QColor::fromRgb(Color32(s.ColorWith(FFore, FBack))));
            p.setPen(QPen(i == FSelected ? QColor(0, 90, 200) : QColor(Qt::black), i == FSelected ? 2.0 : 1.0));
            p.drawPath(path);
        }
}

void TGradientStopBar::mousePressEvent(QMouseEvent* E) {
    if (E->button() != Qt::LeftButton) return;
    const QPoint pos = E->position().toPoint();
    // A click on the bar itself samples the gradient there for the selected stop, and no drag
    // starts.
    if (BarRect().contains(pos)) {
        if (OnPickColor) OnPickColor(PositionAt(pos.x()));
        return;
    }
    if (!MarkerRect().contains(pos)) return;
    const int hit = StopAt(pos);
    // A hit selects that stop, and a press on empty strip adds a stop there. Either way a drag
    // starts, so a new stop, which AddStopAt selects, can be dragged at once.
    if (hit >= 0) {
        if (OnStopPressed) OnStopPressed(hit);
    } else if (OnAddStop) {
        OnAddStop(PositionAt(pos.x()));
    }
    FDragging = true;
}

void TGradientStopBar::mouseMoveEvent(QMouseEvent* E) {
    // Moves only while dragging with the left button held; the dialog moves whichever stop is
    // selected.
    if (FDragging && (E->buttons() & Qt::LeftButton) && OnDragStop)
        OnDragStop(PositionAt(E->position().toPoint().x()));
}

void TGradientStopBar::mouseReleaseEvent(QMouseEvent*) { FDragging = false; }

// ---------------------------------------------------------------- dialog

TfrmGradientEditor::TfrmGradientEditor(const TGradientCatalogue& Catalogue, TColor Fore, TColor Back, int Language,
                                       QWidget* Parent)
    : QDialog(Parent), FCatalogue(Catalogue), FFore(Fore), FBack(Back), FLanguage(Language == 2 ? 2 : 0) {
    setObjectName(QStringLiteral("frmGradientEditor"));
    setWindowTitle(Text(0));
    // The controls must exist before FillPresets and ShowGradient fill them.
    BuildControls();
    FillPresets();
    ShowGradient();
    // Repairs found when the catalogue was loaded are shown under the edit area.
    if (!FCatalogue.Problems().isEmpty()) {
        lblNotice->setText(Text(14) + QLatin1Char(' ') + FCatalogue.Problems().join(QStringLiteral("; ")));
        lblNotice->setVisible(true);
    }
}

QString TfrmGradientEditor::Text(int Index) const {
    // Column 1 holds the English text and column 0 the Chinese; the constructor has already
    // reduced the language to 0 or 2.
    return QString::fromUtf8(kTexts[Index][FLanguage == 2 ? 1 : 0]);
}

void TfrmGradientEditor::BuildControls() {
    auto* main = new QVBoxLayout(this);

    auto* gbPreset = new QGroupBox(Text(2), this);
    gbPreset->setObjectName(QStringLiteral("gbPreset"));
    auto* presetLayout = new QVBoxLayout(gbPreset);
    lvPreset = new QListWidget(gbPreset);
    lvPreset->setObjectName(QStringLiteral("lvPreset"));
    lvPreset->setViewMode(QListView::IconMode);
    lvPreset->setIconSize(QSize(kThumbSide, kThumbSide));
    lvPreset->setGridSize(QSize(kThumbSide + 4, kThumbSide + 4));
    lvPreset->setMovement(QListView::Static);
    lvPreset->setResizeMode(QListView::Adjust);
    lvPreset->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for three rows of thumbnails plus a margin: 3 × 37 + 8 = 119 px.
    lvPreset->setMinimumHeight(3 * (kThumbSide + 4) + 8);
    lvPreset->setContextMenuPolicy(Qt::CustomContextMenu);
    presetLayout->addWidget(lvPreset);
    main->addWidget(gbPreset);

    pmPreset = new QMenu(this);
    pmPreset->setObjectName(QStringLiteral("pmPreset"));
    QAction* muNew = pmPreset->addAction(Text(10));
    muNew->setObjectName(QStringLiteral("muNew"));
    QAction* muDelete = pmPreset->addAction(Text(9));
    muDelete->setObjectName(QStringLiteral("muDelete"));
    connect(muNew, &QAction::triggered, this, [this] { NewGradient(); });
    connect(muDelete, &QAction::triggered, this, [this] { DeleteGradient(); });
    // A right click on a preset chooses it first, so the menu's Delete acts on the gradient under
    // the mouse. A click on empty space keeps the current choice.
    connect(lvPreset, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) {
        if (QListWidgetItem* it = lvPreset->itemAt(P)) ChooseGradient(lvPreset->row(it));
        pmPreset->popup(lvPreset->viewport()->mapToGlobal(P));
    });
    connect(lvPreset, &QListWidget::currentRowChanged, this, [this](int Row) {
        // Ignored while the code sets the row itself, and for row -1 as the list is cleared.
        if (!FPending && Row >= 0) ChooseGradient(Row);
    });

    auto* gbEditor = new QGroupBox(Text(1), this);
    gbEditor->setObjectName(QStringLiteral("gbEditor"));
    auto* grid = new QGridLayout(gbEditor);

    auto* lblName = new QLabel(Text(7), gbEditor);
    editName = new QLineEdit(gbEditor);
    editName->setObjectName(QStringLiteral("editName"));
    editName->setMaxLength(100);
    lblName->setBuddy(editName);
    btnNew = new QPushButton(Text(8), gbEditor);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    // textEdited fires only for the user's typing, not for setText, so filling the name box never
    // renames a gradient.
    connect(editName, &QLineEdit::textEdited, this, [this](const QString& S) { SetGradientName(S); });
    connect(btnNew, &QPushButton::clicked, this, [this] { NewGradient(); });
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(editName, 0, 1, 1, 3);
    grid->addWidget(btnNew, 0, 4);

    imgBar = new TGradientStopBar(gbEditor);
    imgBar->OnStopPressed = [this](int I) { SelectStop(I); };
    imgBar->OnAddStop = [this](double P) { AddStopAt(P); };
    imgBar->OnDragStop = [this](double P) { DragStop(P); };
    imgBar->OnPickColor = [this](double P) { PickColorAt(P); };
    grid->addWidget(imgBar, 1, 0, 1, 5);

    auto* lblColor = new QLabel(Text(5), gbEditor);
    cbPointColor = new QToolButton(gbEditor);
    cbPointColor->setObjectName(QStringLiteral("cbPointColor"));
    cbPointColor->setIconSize(QSize(20, 14));
    connect(cbPointColor, &QToolButton::clicked, this, [this] {
        // Needs a selected stop. The dialog opens on the stop's resolved colour, and a chosen
        // colour makes the stop a fixed colour.
        if (FSelected < 0 || FSelected >= FStops.Count()) return;
        const TColor now = FStops.Stop(FSelected).ColorWith(FFore, FBack);
        const QColor c = QColorDialog::getColor(QColor::fromRgb(Color32(now)), this);
        if (c.isValid()) SetStopFixedColor(WinColor(c.rgb()));
    });
    AddScreenColorPick(cbPointColor, [this](TColor C) {
        if (FSelected >= 0 && FSelected < FStops.Count()) SetStopFixedColor(C);
    });
    rbForeColor = new QRadioButton(Text(3), gbEditor);
    rbForeColor->setObjectName(QStringLiteral("rbForeColor"));
    rbBackColor = new QRadioButton(Text(4), gbEditor);
    rbBackColor->setObjectName(QStringLiteral("rbBackColor"));
    // Neither is set for a fixed colour.
    rbForeColor->setAutoExclusive(false);
    // With auto-exclusion off, clicking a checked button unchecks it; the handlers below then turn
    // the stop into a fixed colour.
    rbBackColor->setAutoExclusive(false);
    connect(rbForeColor, &QRadioButton::clicked, this, [this](bool On) {
        if (!FPending) SetStopKind(On ? TStopColorKind::Fore : TStopColorKind::Fixed);
    });
    connect(rbBackColor, &QRadioButton::clicked, this, [this](bool On) {
        if (!FPending) SetStopKind(On ? TStopColorKind::Back : TStopColorKind::Fixed);
    });
    grid->addWidget(lblColor, 2, 0);
    grid->addWidget(cbPointColor, 2, 1);
    grid->addWidget(rbForeColor, 2, 2);
    grid->addWidget(rbBackColor, 2, 3);

    auto* lblOpacity = new QLabel(Text(6), gbEditor);
    sliderPointOpacity = new QSlider(Qt::Horizontal, gbEditor);
    sliderPointOpacity->setObjectName(QStringLiteral("sliderPointOpacity"));
    sliderPointOpacity->setRange(0, 100);
    lblOpacity->setBuddy(sliderPointOpacity);
    lblPointOpacity = new QLabel(gbEditor);
    lblPointOpacity->setObjectName(QStringLiteral("lblPointOpacity"));
    lblPointOpacity->setMinimumWidth(40);
    // The label follows every value change, including those ShowStop makes. Only moves outside
    // FPending change the stop, and each step of a slider drag calls StopsEdited.
    connect(sliderPointOpacity, &QSlider::valueChanged, this, [this](int V) {
        lblPointOpacity->setText(QStringLiteral("%1%").arg(V));
        if (!FPending) SetStopOpacity(V);
    });
    lblPointPosition = new QLabel(gbEditor);
    lblPointPosition->setObjectName(QStringLiteral("lblPointPosition"));
    btnDeleteStop = new QPushButton(Text(9), gbEditor);
    btnDeleteStop->setObjectName(QStringLiteral("btnDeleteStop"));
    connect(btnDeleteStop, &QPushButton::clicked, this, [this] { DeleteStop(); });
    grid->addWidget(lblOpacity, 3, 0);
    grid->addWidget(sliderPointOpacity, 3, 1, 1, 2);
    grid->addWidget(lblPointOpacity, 3, 3);
    grid->addWidget(lblPointPosition, 4, 0, 1, 3);
    grid->addWidget(btnDeleteStop, 4, 4);
    main->addWidget(gbEditor);

    lblNotice = new QLabel(this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    lblNotice->setVisible(false);
    main->addWidget(lblNotice);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* btnOK = new QPushButton(Text(12), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(Text(13), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);
}

void TfrmGradientEditor::FillPresets() {
    // Clearing the list and setting its row both emit currentRowChanged; FPending keeps those from
    // choosing a gradient again.
    FPending = true;
    lvPreset->clear();
    const int chosen = FCatalogue.ChosenIndex();
    for (int i = 0; i < FCatalogue.Count(); ++i) {
        auto* it = new QListWidgetItem(lvPreset);
        it->setToolTip(FCatalogue.Name(i, FLanguage));
        // Each thumbnail is built against the dialog's foreground and background; the chosen row's
        // thumbnail is drawn with its flag set.
        it->setIcon(QIcon(QPixmap::fromImage(
            GradientThumbnail(FCatalogue.Stops(i).Build(FFore, FBack, 255), kThumbSide, i == chosen))));
    }
    lvPreset->setCurrentRow(chosen);
    if (QListWidgetItem* it = lvPreset->item(chosen)) lvPreset->scrollToItem(it);
    FPending = false;
}

void TfrmGradientEditor::RefreshPreset(int Row) {
    QListWidgetItem* it = lvPreset->item(Row);
    if (!it) return;
    it->setToolTip(FCatalogue.Name(Row, FLanguage));
    // Works out again whether Row is the chosen one, so after a change of choice both the old and
    // the new row must be refreshed.
    it->setIcon(QIcon(QPixmap::fromImage(GradientThumbnail(FCatalogue.Stops(Row).Build(FFore, FBack, 255), kThumbSide,
                                                           Row == FCatalogue.ChosenIndex()))));
}

void TfrmGradientEditor::ShowGradient() {
    // Each gradient opens with its first stop selected, or none when it has no stops.
    FStops = FCatalogue.Stops(FCatalogue.ChosenIndex());
    FSelected = FStops.Count() > 0 ? 0 : -1;
    FPending = true;
    editName->setText(FCatalogue.Name(FCatalogue.ChosenIndex(), FLanguage));
    FPending = false;
    ShowStop();
}

void TfrmGradientEditor::ShowStop() {
    FPending = true;
    imgBar->SetStops(FStops, FFore, FBack, FSelected);
    const bool has = FSelected >= 0 && FSelected < FStops.Count();
    if (has) {
        const TGradientStop& s = FStops.Stop(FSelected);
        cbPointColor->setIcon(ColorIcon(s.ColorWith(FFore, FBack)));
        rbForeColor->setChecked(s.Kind == TStopColorKind::Fore);
        rbBackColor->setChecked(s.Kind == TStopColorKind::Back);
        sliderPointOpacity->setValue(s.Opacity);
        lblPointOpacity->setText(QStringLiteral("%1%").arg(s.Opacity));
        // The position shows with one decimal: Pos 0.333 gives Round(333) / 10 = 33.3%.
        lblPointPosition->setText(Text(11) + QString::number(Round(s.Pos() * 1000.0) / 10.0) + QLatin1Char('%'));
    } else {
        lblPointPosition->clear();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cbPointColor, rbForeColor, rbBackColor, sliderPointOpacity})
        w->setEnabled(has);
    // Delete is enabled only when the stop list allows another stop to be removed.
    btnDeleteStop->setEnabled(has && FStops.CanDelete());
    FPending = false;
}

void TfrmGradientEditor::StopsEdited() {
    // The whole stop list goes into the chosen row on every edit, so the catalogue copy is always
    // current when OK closes the dialog.
    FCatalogue.SetStops(FCatalogue.ChosenIndex(), FStops);
    RefreshPreset(FCatalogue.ChosenIndex());
    ShowStop();
}

void TfrmGradientEditor::ChooseGradient(int Row) {
    if (Row < 0 || Row >= FCatalogue.Count()) return;
    // The old choice is read before it changes, so its thumbnail can be redrawn without the chosen
    // flag.
    const int old = FCatalogue.ChosenIndex();
    FCatalogue.SetChosenIndex(Row);
    RefreshPreset(old);
    RefreshPreset(Row);
    // The list moves only when the choice came from elsewhere, such as the context menu; FPending
    // keeps currentRowChanged from calling back in.
    if (lvPreset->currentRow() != Row) {
        FPending = true;
        lvPreset->setCurrentRow(Row);
        FPending = false;
    }
    ShowGradient();
}

void TfrmGradientEditor::NewGradient() {
    const int old = FCatalogue.ChosenIndex();
    // The new gradient copies the working stops and the name box's text, which becomes both
    // language names.
    const int row = FCatalogue.Append(FStops, editName->text());
    FCatalogue.SetChosenIndex(row);
    FillPresets();
    RefreshPreset(old);
    ShowGradient();
}

bool TfrmGradientEditor::DeleteGradient() {
    // Refused for the only gradient. After a deletion, the lists are rebuilt around the
    // catalogue's new chosen row.
    if (!FCatalogue.Delete(FCatalogue.ChosenIndex())) return false;
    FillPresets();
    ShowGradient();
    return true;
}

int TfrmGradientEditor::AddStopAt(double Position) {
    // A new stop copies the kind and colour of the selected stop, at full opacity. With no stop
    // selected, it gets the foreground as a fixed colour.
    TStopColorKind kind = TStopColorKind::Fixed;
    TColor color = FFore;
    if (FSelected >= 0 && FSelected < FStops.Count()) {
        kind = FStops.Stop(FSelected).Kind;
        color = FStops.Stop(FSelected).Color;
    }
    const int i = FStops.AddStop(Position, kind, color, 100);
    // A negative index means the stop was not added; the selection and the catalogue stay
    // unchanged.
    if (i < 0) return -1;
    FSelected = i;
    StopsEdited();
    return i;
}

void TfrmGradientEditor::SelectStop(int Index) {
    if (Index < 0 || Index >= FStops.Count()) return;
    FSelected = Index;
    ShowStop();
}

void TfrmGradientEditor::DragStop(double Position) {
    if (FSelected < 0 || FSelected >= FStops.Count()) return;
    // Positions are compared in their stored text form, so a move too small to change that text
    // does nothing.
    if (GradientPositionText(Position) == FStops.Stop(FSelected).Position) return;
    // MoveStop returns the stop's new index, because a move can reorder the list.
    FSelected = FStops.MoveStop(FSelected, Position);
    StopsEdited();
}

bool TfrmGradientEditor::DeleteStop() {
    if (!FStops.DeleteStop(FSelected)) return false;
    // The selection keeps its index, or falls to the new last stop: deleting stop 3 of 4 selects
    // stop 2.
    FSelected = std::min(FSelected, FStops.Count() - 1);
    StopsEdited();
    return true;
}

void TfrmGradientEditor::SetStopFixedColor(TColor Color) {
    if (FSelected < 0 || FSelected >= FStops.Count()) return;
    FStops.SetFixedColor(FSelected, Color);
    StopsEdited();
}

void TfrmGradientEditor::SetStopKind(TStopColorKind Kind) {
    if (FSelected < 0 || FSelected >= FStops.Count()) return;
    // Leaving a word keeps the colour it stood for as a fixed colour.
    if (Kind == TStopColorKind::Fixed)
        FStops.SetFixedColor(FSelected, FStops.Stop(FSelected).ColorWith(FFore, FBack));
    else
        FStops.SetColorKind(FSelected, Kind);
    // A Fore or Back word changes only the kind. Fixed takes the colour the word showed at that
    // moment.
    StopsEdited();
}

void TfrmGradientEditor::SetStopOpacity(int Percent) {
    if (FSelected < 0 || FSelected >= FStops.Count()) return;
    FStops.SetOpacity(FSelected, Percent);
    StopsEdited();
}

void TfrmGradientEditor::PickColorAt(double Position) {
    const TGradientColorStops s = FStops.Build(FFore, FBack, 255);
    // Samples the gradient as drawn at the clicked position and gives that colour to the selected
    // stop as a fixed colour.
    const TColor32 c = TGradientLut::ColorAt(s.Colors, s.Positions, Position);
    SetStopFixedColor(WinColor(c));
}

void TfrmGradientEditor::SetGradientName(const QString& Name) {
    FCatalogue.SetName(FCatalogue.ChosenIndex(), FLanguage, Name);
    if (QListWidgetItem* it = lvPreset->item(FCatalogue.ChosenIndex())) it->setToolTip(Name);
    // After typing, editName already holds Name. setText runs only for calls from elsewhere, and
    // under FPending.
    if (editName->text() != Name) {
        FPending = true;
        editName->setText(Name);
        FPending = false;
    }
}

} // namespace varnoti
