#include "app/PropertyPanels.h"
#include "app/ScreenColorPick.h"

#include "app/WindowTexts.h"
#include "app/Global.h"
#include "app/Language.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "gfx/Painter.h"
#include "objects/ImageShape.h"

#include <QColorDialog>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace varnoti {

namespace {

// Row 1 cell of the configuration keeping the colour dialog's custom
// colours, joined by ".".
constexpr int kCustomColorsCell = 11;
// Row 1 cells of the colour dialog's left and top; a top of -100000 (or
// no number) means it was never placed.
constexpr int kColorDialogLeftCell = 9;
constexpr int kColorDialogTopCell = 10;
constexpr int kNotPlaced = -100000;

// Puts the colour dialog where it was last closed, kept on a screen (the
// cells may hold anything).
void PlaceColorDialog(QDialog& Dlg) {
    const TCell* l = ConfigTable ? ConfigCell(1, kColorDialogLeftCell) : nullptr;
    const TCell* t = ConfigTable ? ConfigCell(1, kColorDialogTopCell) : nullptr;
    int x = 0, y = 0;
    if (!l || !t || !TryCellInt(l, x) || !TryCellInt(t, y) || y == kNotPlaced) return;
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = Dlg.sizeHint().boundedTo(area.size());
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    Dlg.move(x, y);
}

void KeepColorDialogPlace(const QDialog& Dlg) {
    if (!ConfigTable) return;
    if (TCell* l = ConfigCell(1, kColorDialogLeftCell)) l->SetValue(Dlg.x());
    if (TCell* t = ConfigCell(1, kColorDialogTopCell)) t->SetValue(Dlg.y());
}
constexpr int kPaletteColumns = 8;

QColor ToQColor(TColor C) {
    const TColor32 c = Color32(C);
    return QColor(RedComponent(c), GreenComponent(c), BlueComponent(c));
}

TColor FromQColor(const QColor& C) { return WinColor(Color32(C.red(), C.green(), C.blue())); }

// A line of Width pixels (at most what the picture holds) for the width
// buttons of the first two pages.
QIcon WidthIcon(int Width) {
    QPixmap pm(16, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const int h = std::clamp(Width, 1, 10);
    p.fillRect(QRect(1, (12 - h) / 2, 14, h), QColor(30, 30, 30));
    return QIcon(pm);
}

QIcon PenStyleIcon(int Style) {
    QPixmap pm(40, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const std::vector<double> dashes = DashPatternOf(static_cast<TDashStyle>(Style));
    QPen pen(QColor(30, 30, 30), 2, Qt::SolidLine, Qt::FlatCap);
    if (!dashes.empty()) pen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
    p.setPen(pen);
    p.drawLine(QPointF(2, 6), QPointF(38, 6));
    return QIcon(pm);
}

// The colour button's picture: an outline or filled box over a bar of the
// colour; without a marker the bar is crossed out.
QIcon ColorButtonIcon(bool Fill, TColor C, bool Marker) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(5, 2, 14, 12);
    if (Fill) p.fillRect(box, QColor(150, 150, 150));
    p.setPen(QPen(QColor(60, 60, 60), Fill ? 1 : 2));
    p.drawRect(box);
    const QRect bar(2, 17, 20, 6);
    if (Marker) {
        p.fillRect(bar, ToQColor(C));
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRect(QRectF(bar).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        p.fillRect(bar, Qt::white);
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.drawLine(bar.bottomLeft(), bar.topRight());
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRect(QRectF(bar).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    return QIcon(pm);
}

QIcon SwatchIcon(TColor C) {
    QPixmap pm(14, 14);
    pm.fill(ToQColor(C));
    QPainter p(&pm);
    p.setPen(QColor(110, 110, 110));
    p.drawRect(0, 0, 13, 13);
    return QIcon(pm);
}

// A palette swatch tells when the pointer comes onto it (live preview).
class TSwatch : public QToolButton {
public:
    using QToolButton::QToolButton;
    std::function<void()> OnEnter;

protected:
    void enterEvent(QEnterEvent* E) override {
        QToolButton::enterEvent(E);
        if (OnEnter) OnEnter();
    }
};

} // namespace

const std::vector<TColor>& TPropertyPanels::PaletteColors() {
    // Rows of 8 RGB values: greys, then full, dark, mid and light hues.
    static const std::vector<TColor> colors = [] {
        const uint32_t rgb[] = {
            0x000000, 0x404040, 0x808080, 0xA0A0A0, 0xC0C0C0, 0xD8D8D8, 0xEEEEEE, 0xFFFFFF,
            0xFF0000, 0xFF8000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF,
            0x800000, 0x804000, 0x808000, 0x008000, 0x008080, 0x000080, 0x400080, 0x800080,
            0xFF6666, 0xFFB366, 0xFFFF66, 0x66FF66, 0x66FFFF, 0x6666FF, 0xB366FF, 0xFF66FF,
            0xFFCCCC, 0xFFE6CC, 0xFFFFCC, 0xCCFFCC, 0xCCFFFF, 0xCCCCFF, 0xE6CCFF, 0xFFCCFF,
        };
        std::vector<TColor> out;
        for (uint32_t c : rgb) out.push_back(WinColor(0xFF000000u | c));
        return out;
    }();
    return colors;
}

TPropertyPanels::TPropertyPanels(QWidget* Parent) : QObject(Parent) {
    BuildWidth(Parent);
    lblOpacity = new QLabel(LangText(kWindowTextSection, 134), Parent); // "Opacity"
    lblOpacity->setObjectName(QStringLiteral("lblOpacity"));
    sliderOpacity = new QSlider(Qt::Horizontal, Parent);
    sliderOpacity->setObjectName(QStringLiteral("sliderOpacity"));
    sliderOpacity->setRange(0, 255);
    sliderOpacity->setValue(255);
    sliderOpacity->setFixedWidth(90);
    connect(sliderOpacity, &QSlider::valueChanged, this, &TPropertyPanels::OpacityChanged);
    connect(sliderOpacity, &QSlider::sliderReleased, this, &TPropertyPanels::OpacityDone);
    BuildPenStyle(Parent);
    cbColor = BuildColorButton(Parent, "cbColor", false);
    cbFillColor = BuildColorButton(Parent, "cbFillColor", true);
}

void TPropertyPanels::BuildWidth(QWidget* Parent) {
    FWidth1 = new QWidget(Parent);
    FWidth1->setObjectName(QStringLiteral("pnlWidth1"));
    auto* g = new QGridLayout(FWidth1);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(FWidth1);
        b->setObjectName(QStringLiteral("sbWidthPx%1").arg(i + 1));
        b->setProperty("tag", i + 1);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(16, 12));
        connect(b, &QToolButton::clicked, this, [this, i] { WidthClicked(i + 1); });
        g->addWidget(b, i / 3, i % 3);
        FWidthPx[i] = b;
    }
    FWidth2 = new QWidget(Parent);
    FWidth2->setObjectName(QStringLiteral("pnlWidth2"));
    auto* v = new QVBoxLayout(FWidth2);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (const char* n : {"sbWidthPageUp", "sbWidthPageDown"}) {
        auto* b = new QToolButton(FWidth2);
        b->setObjectName(QString::fromLatin1(n));
        const bool up = n[11] == 'U';
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRaise(true);
        b->setFixedSize(16, 12);
        connect(b, &QToolButton::clicked, this, [this, up] { WidthPage(up ? -1 : 1); });
        v->addWidget(b);
    }
    // Wide enough for the widest caption, so paging never moves the row.
    int w = 0;
    for (int i = 0; i < 5; ++i) {
        FWidthPx[i]->setText(QStringLiteral("%1 px").arg(995 + i, 3));
        w = std::max(w, FWidthPx[i]->sizeHint().width());
    }
    for (QToolButton* b : FWidthPx) b->setFixedWidth(w);
    ShowWidthPage();
}

void TPropertyPanels::BuildPenStyle(QWidget* Parent) {
    btnPenStyle = new QToolButton(Parent);
    btnPenStyle->setObjectName(QStringLiteral("btnPenStyle"));
    btnPenStyle->setAutoRaise(true);
    btnPenStyle->setIconSize(QSize(40, 12));
    btnPenStyle->setPopupMode(QToolButton::InstantPopup);
    pmPenStyle = new QMenu(btnPenStyle);
    pmPenStyle->setObjectName(QStringLiteral("pmPenStyle"));
    for (int i = 0; i <= dsDashDotDot; ++i) {
        QAction* a = pmPenStyle->addAction(PenStyleIcon(i), QString());
        a->setObjectName(QStringLiteral("muPenStyle%1").arg(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { PenStyleChosen(i); });
    }
    connect(pmPenStyle, &QMenu::aboutToShow, this, [this] {
        const auto acts = pmPenStyle->actions();
        for (int i = 0; i < acts.size(); ++i) acts[i]->setChecked(i == FShapePenStyle);
    });
    btnPenStyle->setMenu(pmPenStyle);
    btnPenStyle->setIcon(PenStyleIcon(0));
}

QToolButton* TPropertyPanels::BuildColorButton(QWidget* Parent, const char* Name, bool Fill) {
    auto* b = new QToolButton(Parent);
    const QString name = QString::fromLatin1(Name);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    menu->setObjectName(name + QStringLiteral("Menu"));
    QAction* none = menu->addAction(LangText(1, kTextNoColor));
    none->setObjectName(name + QStringLiteral("None"));
    connect(none, &QAction::triggered, this, [this, Fill] { ColorChosen(Fill, Fill ? FShapeFillColor : FShapeColor, false); });
    auto* grid = new QWidget(menu);
    grid->setObjectName(name + QStringLiteral("Palette"));
    auto* gl = new QGridLayout(grid);
    gl->setContentsMargins(4, 2, 4, 2);
    gl->setSpacing(1);
    const std::vector<TColor>& colors = PaletteColors();
    for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
        const TColor c = colors[i];
        auto* s = new TSwatch(grid);
        s->setObjectName(name + QStringLiteral("Item%1").arg(i));
        s->setAutoRaise(true);
        s->setIcon(SwatchIcon(c));
        s->setIconSize(QSize(14, 14));
        s->OnEnter = [this, Fill, c] { ColorPreview(Fill, c); };
        connect(s, &QToolButton::clicked, this, [this, Fill, c, menu] {
            ColorChosen(Fill, c, true);
            menu->hide();
        });
        gl->addWidget(s, i / kPaletteColumns, i % kPaletteColumns);
    }
    auto* wa = new QWidgetAction(menu);
    wa->setDefaultWidget(grid);
    menu->addAction(wa);
    QAction* more = menu->addAction(LangText(1, kTextMoreColors));
    more->setObjectName(name + QStringLiteral("More"));
    connect(more, &QAction::triggered, this, [this, Fill] { MoreColors(Fill); });
    connect(menu, &QMenu::aboutToShow, this, [this, Fill] { ColorMenuOpened(Fill); });
    // A chosen action runs after the menu closed: the preview is taken back
    // afterwards, only when nothing was chosen.
    connect(menu, &QMenu::aboutToHide, this, [this, Fill] {
        QMetaObject::invokeMethod(this, [this, Fill] { ColorMenuClosed(Fill); }, Qt::QueuedConnection);
    });
    b->setMenu(menu);
    AddScreenColorPick(b, [this, Fill](TColor C) { ColorChosen(Fill, C, true); });
    b->setIcon(ColorButtonIcon(Fill, 255, true));
    return b;
}

TRow* TPropertyPanels::PresetRow() const {
    TImageDraw* d = Document ? Document() : nullptr;
    const TShapeType t = Tool ? Tool() : shNone;
    if (!d || !d->FPropDT || t == shNone || t < 0 || t >= d->FPropDT->ItemCount()) return nullptr;
    return d->FPropDT->Items(t);
}

void TPropertyPanels::Apply(const char* Key, int V, bool Draw) {
    if (TImageDraw* d = Document ? Document() : nullptr) d->SetProperty(QString::fromLatin1(Key), V, Draw);
}

void TPropertyPanels::SaveUndo() {
    TImageDraw* d = Document ? Document() : nullptr;
    if (d && d->FUndoDT) d->SaveUndo();
}

void TPropertyPanels::Refresh() {
    FPending = true;
    TImageDraw* d = Document ? Document() : nullptr;
    const TShapeType t = Tool ? Tool() : shNone;
    const TImgShape* s = d ? d->FCurrentShape : nullptr;
    if (d && s && d->ObjectSelectedCount() == 1 && s->Selected() && s->ShapeType() == t) {
        FShapeOutWidth = s->OutWidth();
        FShapeOpacity = s->Opacity();
        FShapePenStyle = s->PenStyle();
        FShapeColor = s->Color();
        FShapeIsOutline = s->IsOutline();
        FShapeFillColor = s->FillColor();
        FShapeIsFill = s->IsFill();
    } else if (const TRow* r = PresetRow()) {
        FShapeOutWidth = RowInt(*r, ObjCell::OutWidth);
        FShapeOpacity = RowInt(*r, ObjCell::Opacity);
        FShapePenStyle = RowInt(*r, ObjCell::PenStyle);
        FShapeColor = RowInt(*r, ObjCell::Color);
        FShapeIsOutline = RowBool(*r, ObjCell::IsOutline);
        FShapeFillColor = RowInt(*r, ObjCell::FillColor);
        FShapeIsFill = RowBool(*r, ObjCell::IsFill);
    }
    FWidthPageIndex = std::max(0, Div(FShapeOutWidth - 1, 5));
    ShowWidthPage();
    sliderOpacity->setValue(std::clamp(FShapeOpacity, 0, 255));
    ShowOpacity(sliderOpacity->value());
    btnPenStyle->setIcon(PenStyleIcon(std::clamp(FShapePenStyle, 0, static_cast<int>(dsDashDotDot))));
    ShowColorButton(false);
    ShowColorButton(true);
    // "Automatic" (no colour) is no fill for an object; the fill tool and
    // the pixel brushes always paint with the colour, so it is not offered.
    const bool paints = t == shFill || t == shEraser || t == shPencil || t == shBrush || t == shCloneStamp;
    if (QAction* none = cbFillColor->menu()->findChild<QAction*>(cbFillColor->objectName() + QStringLiteral("None")))
        none->setVisible(!paints);
    FPending = false;
}

void TPropertyPanels::ShowWidthPage() {
    for (int i = 0; i < 5; ++i) {
        const int v = 5 * FWidthPageIndex + i + 1;
        // Three places, but the tenth width shows as "10 px".
        const int places = FWidthPageIndex == 1 && i == 4 ? 2 : 3;
        FWidthPx[i]->setText(QStringLiteral("%1 px").arg(v, places));
        FWidthPx[i]->setIcon(FWidthPageIndex <= 1 ? WidthIcon(v) : QIcon());
        FWidthPx[i]->setChecked(v == FShapeOutWidth);
    }
}

void TPropertyPanels::ShowColorButton(bool Fill) {
    QToolButton* b = Fill ? cbFillColor : cbColor;
    b->setIcon(ColorButtonIcon(Fill, Fill ? FShapeFillColor : FShapeColor, Fill ? FShapeIsFill : FShapeIsOutline));
}

void TPropertyPanels::WidthClicked(int Tag) {
    FShapeOutWidth = Tag + 5 * FWidthPageIndex;
    ShowWidthPage();
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d) return;
    if (TRow* r = PresetRow()) SetRowInt(*r, ObjCell::OutWidth, FShapeOutWidth);
    d->FProcessWidth = FShapeOutWidth;
    Apply("OutWidth", FShapeOutWidth, true);
    SaveUndo();
}

void TPropertyPanels::WidthPage(int Delta) {
    if (Delta < 0 && FWidthPageIndex == 0) return;
    FWidthPageIndex += Delta < 0 ? -1 : 1;
    ShowWidthPage();
}

void TPropertyPanels::PenStyleChosen(int Style) {
    FShapePenStyle = Style;
    btnPenStyle->setIcon(PenStyleIcon(Style));
    if (!Document || !Document()) return;
    if (TRow* r = PresetRow()) SetRowInt(*r, ObjCell::PenStyle, Style);
    Apply("PenStyle", Style, true);
    SaveUndo();
}

void TPropertyPanels::ShowOpacity(int V) { lblOpacity->setText(QStringLiteral("%1%").arg(Round(V / 255.0 * 100))); }

void TPropertyPanels::OpacityChanged(int V) {
    ShowOpacity(V);
    if (FPending) return;
    Apply("Opacity", V, true);
    // A click on the track or a key ends the change at once; a drag when
    // the handle is let go.
    if (!sliderOpacity->isSliderDown()) OpacityDone();
}

void TPropertyPanels::OpacityDone() {
    if (FPending) return;
    FShapeOpacity = sliderOpacity->value();
    // The next object of the tool starts as seen.
    if (TRow* r = PresetRow()) SetRowInt(*r, ObjCell::Opacity, FShapeOpacity);
    SaveUndo();
}

void TPropertyPanels::ColorChosen(bool Fill, TColor C, bool Marker) {
    if (FPending) return;
    if (Fill) {
        FShapeFillColor = C;
        FShapeIsFill = Marker;
    } else {
        FShapeColor = C;
        FShapeIsOutline = Marker;
    }
    ShowColorButton(Fill);
    FColorButtonName.clear();
    if (!Document || !Document()) return;
    if (TRow* r = PresetRow()) {
        SetRowInt(*r, Fill ? ObjCell::FillColor : ObjCell::Color, C);
        SetRowBool(*r, Fill ? ObjCell::IsFill : ObjCell::IsOutline, Marker);
    }
    if (Marker) Apply(Fill ? "FillColor" : "Color", C, false);
    Apply(Fill ? "IsFill" : "IsOutline", Marker ? 1 : 0, true);
    SaveUndo();
}

void TPropertyPanels::ColorMenuOpened(bool Fill) {
    FColorButtonName = (Fill ? cbFillColor : cbColor)->objectName();
    FColorButtonColor = Fill ? FShapeFillColor : FShapeColor;
    FColorButtonDrawColorMaker = Fill ? FShapeIsFill : FShapeIsOutline;
}

void TPropertyPanels::ColorPreview(bool Fill, TColor C) {
    if (FPending || FColorButtonName != (Fill ? cbFillColor : cbColor)->objectName()) return;
    // Shown on the selected objects only; no undo step.
    Apply(Fill ? "FillColor" : "Color", C, false);
    Apply(Fill ? "IsFill" : "IsOutline", 1, true);
}

void TPropertyPanels::ColorMenuClosed(bool Fill) {
    if (FColorButtonName != (Fill ? cbFillColor : cbColor)->objectName()) return;
    FColorButtonName.clear();
    Apply(Fill ? "FillColor" : "Color", FColorButtonColor, false);
    Apply(Fill ? "IsFill" : "IsOutline", FColorButtonDrawColorMaker ? 1 : 0, true);
}

void TPropertyPanels::MoreColors(bool Fill) {
    QColorDialog dlg(ToQColor(Fill ? FShapeFillColor : FShapeColor), qobject_cast<QWidget*>(parent()));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    PlaceColorDialog(dlg);
    TCell* custom = ConfigTable ? ConfigCell(1, kCustomColorsCell) : nullptr;
    if (custom) {
        const QStringList parts = custom->RawText().split(u'.', Qt::SkipEmptyParts);
        for (int i = 0; i < parts.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToQColor(parts[i].toInt()));
    }
    const bool ok = dlg.exec() == QDialog::Accepted;
    KeepColorDialogPlace(dlg);
    if (custom) {
        QStringList parts;
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            parts << QString::number(FromQColor(QColorDialog::customColor(i)));
        custom->SetText(parts.join(u'.'));
    }
    if (ok) ColorChosen(Fill, FromQColor(dlg.selectedColor()), true);
}

} // namespace varnoti
