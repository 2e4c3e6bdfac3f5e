#include "app/PropertyPanels.h"
#include "app/ColorDropDown.h"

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
#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace varnoti {

namespace {

QColor ToQColor(TColor C) {
    const TColor32 c = Color32(C);
    return QColor(RedComponent(c), GreenComponent(c), BlueComponent(c));
}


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

} // namespace

const std::vector<TColor>& TPropertyPanels::PaletteColors() { return TColorDropDown::PaletteColors(); }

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

namespace {
// Calls Changed when the watched widget's style or font changes or it is
// polished (first shown).
class TLookWatch : public QObject {
public:
    TLookWatch(QObject* Parent, std::function<void()> Changed) : QObject(Parent), FChanged(std::move(Changed)) {}
    bool eventFilter(QObject*, QEvent* E) override {
        const QEvent::Type t = E->type();
        if (t == QEvent::StyleChange || t == QEvent::FontChange || t == QEvent::Polish) FChanged();
        return false;
    }

private:
    std::function<void()> FChanged;
};
} // namespace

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
        // The skins pad tool buttons for their pictures; that padding would
        // leave the arrow of a button this small a single pixel.
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; }"));
        connect(b, &QToolButton::clicked, this, [this, up] { WidthPage(up ? -1 : 1); });
        v->addWidget(b);
    }
    FitWidthButtons();
    // Again whenever their look changes: a skin's style sheet or the
    // language's font reaches the buttons after they are made, and its
    // padding or letters widen the captions.
    for (QToolButton* b : FWidthPx) b->installEventFilter(new TLookWatch(b, [this] { FitWidthButtons(); }));
}

void TPropertyPanels::FitWidthButtons() {
    if (FFittingWidth) return;
    FFittingWidth = true;
    // Wide enough for the widest caption of any page, so paging never moves
    // the row: measured by each button's own size hint in the style and font
    // it has now. Only the first two pages (up to 10 px) show a picture
    // beside the caption; the three-digit captions come without one.
    int w = 0;
    for (QToolButton* b : FWidthPx) {
        b->setIcon(WidthIcon(10));
        b->setText(QStringLiteral("%1 px").arg(10, 3));
        w = std::max(w, b->sizeHint().width());
        b->setIcon(QIcon());
        for (int i = 0; i < 5; ++i) {
            b->setText(QStringLiteral("%1 px").arg(995 + i, 3));
            w = std::max(w, b->sizeHint().width());
        }
    }
    const int old = FWidth1->sizeHint().width();
    for (QToolButton* b : FWidthPx)
        if (b->width() != w || b->minimumWidth() != w) b->setFixedWidth(w);
    ShowWidthPage();
    // The room the window reserved for the property row grows with the
    // buttons, so that the row neither wraps nor moves the picture.
    if (FWidth1->layout()) FWidth1->layout()->invalidate();
    const int grown = FWidth1->sizeHint().width() - old;
    if (grown > 0)
        for (QWidget* p = FWidth1->parentWidget(); p; p = p->parentWidget())
            if (p->objectName() == QLatin1String("pnlProperties")) {
                if (p->minimumWidth() > 0) p->setMinimumWidth(p->minimumWidth() + grown);
                break;
            }
    FFittingWidth = false;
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
        for (int i = 0; i < acts.size(); ++i) acts[i]->setChecked(i == FValues.FShapePenStyle);
    });
    btnPenStyle->setMenu(pmPenStyle);
    btnPenStyle->setIcon(PenStyleIcon(0));
}

QToolButton* TPropertyPanels::BuildColorButton(QWidget* Parent, const char* Name, bool Fill) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    auto* drop = new TColorDropDown(b, true);
    drop->Current = [this, Fill] { return Fill ? FValues.FShapeFillColor : FValues.FShapeColor; };
    drop->Opened = [this, Fill] { ColorMenuOpened(Fill); };
    drop->Hovered = [this, Fill](TColor C, int Index) { ColorHovered(Fill, C, Index); };
    drop->DialogPreview = [this, Fill](TColor C) { ColorDialogPreview(Fill, C); };
    drop->Chosen = [this, Fill](TColor C, bool Marker) { ColorChosen(Fill, C, Marker); };
    drop->Closed = [this, Fill] { ColorMenuClosed(Fill); };
    (Fill ? FFillDrop : FColorDrop) = drop;
    b->setIcon(ColorButtonIcon(Fill, 255, true));
    return b;
}

bool TPropertyPanels::Control(const char* Name, const TControlValue& V) {
    TControlTarget x;
    x.Doc = Document ? Document() : nullptr;
    x.Tool = Tool ? Tool() : shNone;
    x.Values = &FValues;
    x.Pending = FPending;
    return ApplyControl(QLatin1String(Name), x, V);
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

void TPropertyPanels::Refresh() {
    FPending = true;
    TImageDraw* d = Document ? Document() : nullptr;
    const TShapeType t = Tool ? Tool() : shNone;
    const TImgShape* s = d ? d->FCurrentShape : nullptr;
    if (d && s && d->ObjectSelectedCount() == 1 && s->Selected() && s->ShapeType() == t) {
        FValues.FShapeOutWidth = s->OutWidth();
        FValues.FShapeOpacity = s->Opacity();
        FValues.FShapePenStyle = s->PenStyle();
        FValues.FShapeColor = s->Color();
        FValues.FShapeIsOutline = s->IsOutline();
        FValues.FShapeFillColor = s->FillColor();
        FValues.FShapeIsFill = s->IsFill();
    } else if (const TRow* r = PresetRow()) {
        FValues.FShapeOutWidth = RowInt(*r, ObjCell::OutWidth);
        FValues.FShapeOpacity = RowInt(*r, ObjCell::Opacity);
        FValues.FShapePenStyle = RowInt(*r, ObjCell::PenStyle);
        FValues.FShapeColor = RowInt(*r, ObjCell::Color);
        FValues.FShapeIsOutline = RowBool(*r, ObjCell::IsOutline);
        FValues.FShapeFillColor = RowInt(*r, ObjCell::FillColor);
        FValues.FShapeIsFill = RowBool(*r, ObjCell::IsFill);
    }
    FValues.FWidthPageIndex = std::max(0, Div(FValues.FShapeOutWidth - 1, 5));
    ShowWidthPage();
    sliderOpacity->setValue(std::clamp(FValues.FShapeOpacity, 0, 255));
    ShowOpacity(sliderOpacity->value());
    btnPenStyle->setIcon(PenStyleIcon(std::clamp(FValues.FShapePenStyle, 0, static_cast<int>(dsDashDotDot))));
    ShowColorButton(false);
    ShowColorButton(true);
    // "Automatic" (no colour) is no fill for an object; the fill tool and
    // the pixel brushes always paint with the colour, so it is not offered.
    const bool paints = t == shFill || t == shEraser || t == shPencil || t == shBrush || t == shCloneStamp;
    FFillDrop->NoneAction()->setVisible(!paints);
    FPending = false;
}

void TPropertyPanels::ShowWidthPage() {
    for (int i = 0; i < 5; ++i) {
        const int v = 5 * FValues.FWidthPageIndex + i + 1;
        // Three places, but the tenth width shows as "10 px".
        const int places = FValues.FWidthPageIndex == 1 && i == 4 ? 2 : 3;
        FWidthPx[i]->setText(QStringLiteral("%1 px").arg(v, places));
        FWidthPx[i]->setIcon(FValues.FWidthPageIndex <= 1 ? WidthIcon(v) : QIcon());
        FWidthPx[i]->setChecked(v == FValues.FShapeOutWidth);
    }
}

void TPropertyPanels::ShowColorButton(bool Fill) {
    QToolButton* b = Fill ? cbFillColor : cbColor;
    b->setIcon(ColorButtonIcon(Fill, Fill ? FValues.FShapeFillColor : FValues.FShapeColor, Fill ? FValues.FShapeIsFill : FValues.FShapeIsOutline));
}

void TPropertyPanels::WidthClicked(int Tag) {
    Control("sbWidthPx", TControlValue{Tag + 5 * FValues.FWidthPageIndex});
    ShowWidthPage();
}

void TPropertyPanels::WidthPage(int Delta) {
    if (Delta < 0 && FValues.FWidthPageIndex == 0) return;
    FValues.FWidthPageIndex += Delta < 0 ? -1 : 1;
    ShowWidthPage();
}

void TPropertyPanels::PenStyleChosen(int Style) {
    Control("btnPenStyle", TControlValue{Style});
    btnPenStyle->setIcon(PenStyleIcon(std::clamp(FValues.FShapePenStyle, 0, static_cast<int>(dsDashDotDot))));
}

void TPropertyPanels::ShowOpacity(int V) { lblOpacity->setText(QStringLiteral("%1%").arg(Round(V / 255.0 * 100))); }

void TPropertyPanels::OpacityChanged(int V) {
    ShowOpacity(V);
    // Live while the handle moves: no undo step.
    if (!Control("sliderOpacity", TControlValue{V})) return;
    // A click on the track or a key ends the change at once; a drag when
    // the handle is let go.
    if (!sliderOpacity->isSliderDown()) OpacityDone();
}

void TPropertyPanels::OpacityDone() { Control("sliderOpacityDone", TControlValue{sliderOpacity->value()}); }

void TPropertyPanels::ColorChosen(bool Fill, TColor C, bool Marker) {
    // Without the marker the colour stays what it was.
    const TColor kept = Fill ? FValues.FShapeFillColor : FValues.FShapeColor;
    if (!Control(Fill ? "clFillColor" : "clColor", TControlValue(Marker ? C : kept, Marker))) return;
    ShowColorButton(Fill);
}

void TPropertyPanels::ColorMenuOpened(bool Fill) {
    FValues.FColorButtonName = (Fill ? cbFillColor : cbColor)->objectName();
    FValues.FColorButtonColor = Fill ? FValues.FShapeFillColor : FValues.FShapeColor;
    FValues.FColorButtonDrawColorMaker = Fill ? FValues.FShapeIsFill : FValues.FShapeIsOutline;
    if (const TImageDraw* d = Document ? Document() : nullptr) {
        FValues.FColorButtonDocChanged = d->FChanged;
        FValues.FColorButtonDocModified = d->FModified;
    }
}

void TPropertyPanels::ColorHovered(bool Fill, TColor C, int Index) {
    if (FPending || FValues.FColorButtonName != (Fill ? cbFillColor : cbColor)->objectName()) return;
    // An empty custom colour place.
    if (C == 0 && Index > 10) return;
    // Shown on the selected objects only; no undo step. Item 0 is "no
    // colour": the outline or fill goes while it is under the pointer.
    if (Index > 0) Apply(Fill ? "FillColor" : "Color", C, false);
    Apply(Fill ? "IsFill" : "IsOutline", Index > 0 ? 1 : 0, true);
}

void TPropertyPanels::ColorDialogPreview(bool Fill, TColor C) {
    if (FPending || FValues.FColorButtonName != (Fill ? cbFillColor : cbColor)->objectName()) return;
    Apply(Fill ? "FillColor" : "Color", C, true);
}

void TPropertyPanels::ColorMenuClosed(bool Fill) {
    if (FValues.FColorButtonName != (Fill ? cbFillColor : cbColor)->objectName()) return;
    // Nothing was chosen: what the preview showed is taken back.
    FValues.FColorButtonName.clear();
    Apply(Fill ? "FillColor" : "Color", FValues.FColorButtonColor, false);
    Apply(Fill ? "IsFill" : "IsOutline", FValues.FColorButtonDrawColorMaker ? 1 : 0, true);
    if (TImageDraw* d = Document ? Document() : nullptr) {
        d->FChanged = FValues.FColorButtonDocChanged;
        d->FModified = FValues.FColorButtonDocModified;
    }
}

} // namespace varnoti
