/*
 * Builds the polygon tool's controls and keeps them in step with the document: a button that opens
 * a pop-up grid of figure buttons, and a small panel of vertex buttons. Refresh reads the style
 * from the single selected polygon, or else from the polygon tool's default row in the document's
 * property table, and then sets the button checks, the button icon and the panel's visibility.
 * ChooseStyle writes a chosen style to the default row and to the selected polygons, saves an undo
 * step and then calls Refresh. The owner fills in the Document, Tool, StyleChosen and Changed
 * callbacks, and each one is checked before it is called.
 */
#include "app/PolygonPanels.h"

#include "app/PanelTexts.h"
#include "app/Language.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "document/PolygonSteps.h"
#include "objects/ImagePolygon.h"
#include "tables/RowCells.h"

#include <QHBoxLayout>
#include <QImage>
#include <QFrame>
#include <QGridLayout>
#include <QPixmap>
#include <QToolButton>

namespace varnoti {

namespace {
// A picture of the figure, painted by the polygon object itself.
QIcon StyleIcon(int StyleId) {
    // The icon is a 24 by 24 bitmap painted by a temporary polygon object. Its shadow, reflection
    // and gradient modes are set to -1, the value the preset buttons show as off, so only the
    // outline and the fill appear.
    TBitmap32 b(24, 24, 0u);
    TImgPolygon p(nullptr, 0, &b);
    p.SetShadowMode(-1);
    p.SetReflectMode(-1);
    p.SetGradientMode(-1);
    p.SetOpacity(255);
    p.SetColor(0x000000);
    p.SetFillColor(0x66CCFF);
    p.SetOutWidth(1);
    p.SetIsOutline(true);
    // Style 5 is the polyline in PolygonStyleItems, which is drawn without a fill.
    p.SetIsFill(StyleId != 5);
    p.SetStyleId(StyleId);
    // Point-by-point styles get a fixed five-point zigzag, and their rect and centre are derived
    // from it. The other figures get a bounding square from 2 to 22, and their points are
    // generated from that square.
    if (IsPointByPointPolygon(StyleId)) {
        p.SetPointList({{3, 19}, {9, 4}, {15, 14}, {21, 3}, {20, 20}});
        p.CalcRect();
        p.CalcCenterPoint();
    } else {
        p.SetSRect(RectOfSides(2, 2, 22, 22));
        p.CalcCenterPoint();
        p.CalcPoints(true);
        p.CalcRect();
    }
    p.SetCreating(false);
    p.Draw(&b);
    // The QImage only wraps the bitmap's memory, as ARGB rows of Width*4 bytes. copy() detaches it
    // before b is destroyed on return; without the copy, the icon would read freed memory.
    const QImage img(reinterpret_cast<const uchar*>(b.ScanLine(0)), b.Width(), b.Height(), b.Width() * 4,
                     QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(img.copy()));
}
} // namespace

// The list is built once, on the first call. Its order is the pop-up order, which differs from the
// StyleId order, so the buttons find their style through the tag property and not through their
// position.
const std::vector<TPolygonStyleItem>& PolygonStyleItems() {
    static const std::vector<TPolygonStyleItem> items = {
        {0, "Polygon"},          {5, "Polyline"},          {1, "Diamond"},
        {8, "Triangle"},         {9, "Square"},            {2, "Pentagon"},
        {3, "Hexagon"},          {10, "Heptagon"},         {11, "Octagon"},
        {12, "3-pointed star"},  {6, "4-pointed star"},    {4, "5-pointed star"},
        {7, "6-pointed star"},   {13, "7-pointed star"},   {14, "8-pointed star"},
    };
    return items;
}

// Every control starts hidden, and Refresh decides when each is shown. The pop-up and the vertex
// panel get Parent for placement, and this object gets Parent for its lifetime.
TPolygonToolPanels::TPolygonToolPanels(QWidget* Parent) : QObject(Parent) {
    sbPolygonStyle = new QToolButton(Parent);
    sbPolygonStyle->setObjectName(QStringLiteral("sbPolygonStyle"));
    sbPolygonStyle->setAutoRaise(true);
    sbPolygonStyle->setIconSize(QSize(24, 24));
    sbPolygonStyle->setToolTip(LangText(kPanelTextSection, ptPolygonShape));
    sbPolygonStyle->setIcon(StyleIcon(0));
    connect(sbPolygonStyle, &QToolButton::clicked, this, &TPolygonToolPanels::ShowStylePopup);
    sbPolygonStyle->setVisible(false);

    // The pop-up: the figures in rows of five.
    pnlPolygonStyles = new QFrame(Parent, Qt::Popup);
    pnlPolygonStyles->setObjectName(QStringLiteral("pnlPolygonStyles"));
    pnlPolygonStyles->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(pnlPolygonStyles);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);
    int i = 0;
    for (const TPolygonStyleItem& it : PolygonStyleItems()) {
        auto* b = new QToolButton(pnlPolygonStyles);
        b->setObjectName(QStringLiteral("sbPolygonStyle%1").arg(it.StyleId));
        // Refresh compares this tag with the current style to check the matching button.
        b->setProperty("tag", it.StyleId);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(StyleIcon(it.StyleId));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(QString::fromLatin1(it.Caption));
        const int style = it.StyleId;
        // The pop-up is hidden before ChooseStyle runs, so its Refresh and the Changed callback
        // already see the pop-up closed.
        connect(b, &QToolButton::clicked, this, [this, style] {
            pnlPolygonStyles->hide();
            ChooseStyle(style);
        });
        // The row and column come from the list position: with 15 items, index 7 goes to row 1,
        // column 2, which gives three rows of five.
        grid->addWidget(b, i / 5, i % 5);
        FStyleButtons.push_back(b);
        ++i;
    }
    pnlPolygonStyles->hide();

    pnlPropPolygon = new QWidget(Parent);
    pnlPropPolygon->setObjectName(QStringLiteral("pnlPropPolygon"));
    auto* h = new QHBoxLayout(pnlPropPolygon);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    sbPolygonAddNode = new QToolButton(pnlPropPolygon);
    sbPolygonAddNode->setObjectName(QStringLiteral("sbPolygonAddNode"));
    sbPolygonAddNode->setText(QStringLiteral("+"));
    sbPolygonAddNode->setToolTip(LangText(kPanelTextSection, ptAddVertex));
    sbPolygonAddNode->setCheckable(true);
    sbPolygonDeleteNode = new QToolButton(pnlPropPolygon);
    sbPolygonDeleteNode->setObjectName(QStringLiteral("sbPolygonDeleteNode"));
    sbPolygonDeleteNode->setText(QStringLiteral("−"));
    sbPolygonDeleteNode->setToolTip(LangText(kPanelTextSection, ptDeleteVertex));
    h->addWidget(sbPolygonAddNode);
    h->addWidget(sbPolygonDeleteNode);
    // Add is bound to toggled, which the setChecked in Refresh also emits, so AddNodeToggled needs
    // the FPending guard. Delete reacts only to clicks.
    connect(sbPolygonAddNode, &QToolButton::toggled, this, &TPolygonToolPanels::AddNodeToggled);
    connect(sbPolygonDeleteNode, &QToolButton::clicked, this, &TPolygonToolPanels::DeleteNodeClicked);
    pnlPropPolygon->setVisible(false);
}

void TPolygonToolPanels::Refresh() {
    // FPending stays set for the whole body, so the toggled signal raised by setChecked below
    // cannot reach AddNodeToggled and change the document.
    FPending = true;
    TImageDraw* d = Document ? Document() : nullptr;
    const TShapeType t = Tool ? Tool() : shNone;
    sbPolygonStyle->setVisible(t == shPolygon);
    // The style defaults to 0 when there is neither a selected polygon nor a default row; the
    // default rows in FPropDT are indexed by shape type.
    int style = 0;
    const TImgPolygon* one = d ? SelectedPolygon(*d) : nullptr;
    if (one) style = one->StyleId();
    else if (d && d->FPropDT && shPolygon < d->FPropDT->ItemCount())
        style = RowInt(*d->FPropDT->Items(shPolygon), ObjCell::StyleId);
    for (QToolButton* b : FStyleButtons) b->setChecked(b->property("tag").toInt() == style);
    // The icon is painted again only when the style changed or the button has none, because
    // StyleIcon draws a whole polygon each time.
    if (sbPolygonStyle->property("tag").toInt() != style || sbPolygonStyle->icon().isNull()) {
        sbPolygonStyle->setProperty("tag", style);
        sbPolygonStyle->setIcon(StyleIcon(style));
    }
    // The vertex panel is shown only for one selected point-by-point figure, and delete also needs
    // a selected vertex (PointIndex >= 0).
    const bool free = one && IsPointByPointPolygon(one->StyleId());
    pnlPropPolygon->setVisible(free);
    sbPolygonAddNode->setChecked(free && one->PointAdding());
    sbPolygonDeleteNode->setEnabled(free && one->PointIndex() >= 0);
    FPending = false;
}

void TPolygonToolPanels::ChooseStyle(int StyleId) {
    // The call is ignored while Refresh is setting the buttons.
    if (FPending) return;
    TImageDraw* d = Document ? Document() : nullptr;
    // StyleChosen runs even without a document, so the window's current style follows the choice.
    if (StyleChosen) StyleChosen(StyleId);
    if (d) {
        if (d->FPropDT && shPolygon < d->FPropDT->ItemCount())
            SetRowInt(*d->FPropDT->Items(shPolygon), ObjCell::StyleId, StyleId);
        // The selected polygons take the style (their insertion mode ends).
        bool any = false;
        // Insertion mode ends on every selected polygon. any records whether there was at least
        // one, so SetProperty and the undo step happen only then, while the default row above is
        // updated either way.
        for (int i = 0; i < d->FDT->ItemCount(); ++i)
            if (auto* p = dynamic_cast<TImgPolygon*>(d->ShapeAt(i)); p && p->Selected()) {
                p->SetPointAdding(false);
                any = true;
            }
        if (any) {
            d->SetProperty(QStringLiteral("StyleId"), StyleId, true);
            if (d->FUndoDT) d->SaveUndo();
        }
    }
    // Refresh reads the new style back from the selection or the default row before the owner is
    // told.
    Refresh();
    if (Changed) Changed();
}

void TPolygonToolPanels::ShowStylePopup() {
    // Refresh runs first so that the right figure is checked. adjustSize comes before move so the
    // frame has its real size, and the frame is placed just under the button in screen
    // coordinates.
    Refresh();
    pnlPolygonStyles->adjustSize();
    pnlPolygonStyles->move(sbPolygonStyle->mapToGlobal(QPoint(0, sbPolygonStyle->height())));
    pnlPolygonStyles->show();
    if (Changed) Changed();
}

void TPolygonToolPanels::AddNodeToggled(bool On) {
    if (FPending) return;
    // Turns point insertion on or off through PolygonSetPointAdding; nothing happens without a
    // document.
    if (TImageDraw* d = Document ? Document() : nullptr) PolygonSetPointAdding(*d, On);
}

void TPolygonToolPanels::DeleteNodeClicked() {
    if (FPending) return;
    TImageDraw* d = Document ? Document() : nullptr;
    // The redraw and the undo step happen only when PolygonDeleteNode reports a deletion; Refresh
    // then recomputes the vertex buttons from the new state.
    if (!d || !PolygonDeleteNode(*d)) return;
    d->Draw();
    if (d->FUndoDT) d->SaveUndo();
    Refresh();
}

} // namespace varnoti
