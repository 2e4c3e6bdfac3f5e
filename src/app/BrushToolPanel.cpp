/*
 * Builds and drives the brush property panel: spin boxes for diameter and flow, a preview of the
 * chosen shape, and a drop-down grid of catalogue shapes. Refresh copies the current tool's row
 * values into the boxes, and user edits go back to the document through ApplyControl. The shape
 * catalogue is a file-scope pointer, set from outside or loaded once from the media folder, and
 * the chosen index lives in configuration row 1. FillBrushList builds the grid when the menu is
 * about to show, and ChooseBrush stores a pick and updates the preview.
 */
#include "app/BrushToolPanel.h"
#include "app/DropDownTimer.h"

#include "app/WindowTexts.h"
#include "app/PanelTexts.h"
#include "app/Language.h"
#include "app/Global.h"
#include "document/ImageDraw.h"
#include "document/RasterTools.h"
#include "effects/MediaCatalog.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QGridLayout>
#include <QPainter>
#include <QWidgetAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace varnoti {

namespace {
// Cell numbers: the chosen shape in configuration row 1, the flow percent in the tool row, and the
// shape name, which is offset by CurrentLanguage to pick the language column.
constexpr int kBrushIndexCell = 22;
constexpr int kFlowCell = 40;
constexpr int kBrushNameCell = 2; // + CurrentLanguage
constexpr int kPreviewSize = 28;

// Not owned here; it is either handed in through SetBrushCatalogue or points at the static table
// that LoadShippedBrushes fills.
const TDataTable* GBrushCatalogue = nullptr;

QPixmap BrushPixmap(const TBitmap32& B, int Side) {
    return QPixmap::fromImage(B.ToImage().scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
} // namespace

const TDataTable* BrushCatalogue() { return GBrushCatalogue; }
void SetBrushCatalogue(const TDataTable* Catalogue) { GBrushCatalogue = Catalogue; }

// Falls back to 0 when there is no configuration table, no cell, or no integer in it, then clamps
// into the catalogue's rows; max(rows - 1, 0) keeps the range valid with no catalogue, so 0 rows
// gives 0 and 5 rows with 9 stored gives 4.
int BrushIndex() {
    int v = 0;
    const TCell* c = ConfigTable ? ConfigCell(1, kBrushIndexCell) : nullptr;
    if (!c || !TryCellInt(c, v)) v = 0;
    const int rows = GBrushCatalogue ? GBrushCatalogue->ItemCount() : 0;
    return std::clamp(v, 0, std::max(rows - 1, 0));
}

// The brushes shipped in the media folder, read once when the first panel
// is made; without the file the brush tools paint square dabs.
static void LoadShippedBrushes() {
    // The tried flag limits this to one attempt even when loading fails; shipped is static so the
    // pointer stays valid, and an empty table is never installed.
    static bool tried = false;
    if (tried || GBrushCatalogue) return;
    tried = true;
    static TDataTable shipped;
    if (LoadBrushCatalog(shipped, MediaDir) && shipped.ItemCount() > 0) GBrushCatalogue = &shipped;
}

TBrushToolPanel::TBrushToolPanel(QWidget* Parent) : QObject(Parent) {
    LoadShippedBrushes();
    FPanel = new QWidget(Parent);
    FPanel->setObjectName(QStringLiteral("pnlPropBrush"));
    auto* l = new QHBoxLayout(FPanel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* lblD = new QLabel(LangText(1, 83, true), FPanel); // "Size"
    lblD->setObjectName(QStringLiteral("lblBrushDiameter"));
    editBrushDiameter = new QSpinBox(FPanel);
    editBrushDiameter->setObjectName(QStringLiteral("editBrushDiameter"));
    // The same upper bound is used when Refresh clamps the stored width.
    editBrushDiameter->setRange(1, kMaxProcessWidth);
    editBrushDiameter->setSuffix(QStringLiteral(" px"));
    lblD->setBuddy(editBrushDiameter);
    auto* lblF = new QLabel(LangText(kPanelTextSection, ptBrushFlow, true), FPanel);
    lblF->setObjectName(QStringLiteral("lblBrushFlow"));
    editBrushFlow = new QSpinBox(FPanel);
    editBrushFlow->setObjectName(QStringLiteral("editBrushFlow"));
    editBrushFlow->setRange(0, 100);
    editBrushFlow->setSuffix(QStringLiteral("%"));
    lblF->setBuddy(editBrushFlow);
    imgBrush = new QLabel(FPanel);
    imgBrush->setObjectName(QStringLiteral("imgBrush"));
    imgBrush->setFixedSize(kPreviewSize, kPreviewSize);
    imgBrush->setAlignment(Qt::AlignCenter);
    sbBrushList = new QToolButton(FPanel);
    sbBrushList->setObjectName(QStringLiteral("sbBrushList"));
    sbBrushList->setText(LangText(kWindowTextSection, 56)); // "Brush"
    sbBrushList->setPopupMode(QToolButton::InstantPopup);
    sbBrushList->setMenu(new QMenu(sbBrushList));
    // The list is rebuilt or repainted each time the menu is about to open.
    connect(sbBrushList->menu(), &QMenu::aboutToShow, this, &TBrushToolPanel::FillBrushList);
    // The list goes once the pointer leaves it and the property panel.
    FListTimer = new TDropDownTimer(sbBrushList->menu(), Parent, [this] { sbBrushList->menu()->hide(); });
    // The casts give the initializer list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(lblD), static_cast<QWidget*>(editBrushDiameter), static_cast<QWidget*>(lblF),
                       static_cast<QWidget*>(editBrushFlow), static_cast<QWidget*>(imgBrush),
                       static_cast<QWidget*>(sbBrushList)})
        l->addWidget(w);
    connect(editBrushDiameter, &QSpinBox::valueChanged, this, &TBrushToolPanel::DiameterChanged);
    connect(editBrushFlow, &QSpinBox::valueChanged, this, &TBrushToolPanel::FlowChanged);
    FPanel->setVisible(false);
}

void TBrushToolPanel::Refresh() {
    // While FPending is set, setValue's valueChanged signals reach DiameterChanged and
    // FlowChanged, which then return at once instead of writing the shown values back.
    FPending = true;
    TImageDraw* d = Document ? Document() : nullptr;
    const TShapeType t = Tool ? Tool() : shNone;
    // The tool number indexes the document's default rows; a tool outside them leaves the boxes
    // unchanged, though the brush preview is still refreshed.
    const TRow* r = d && d->FPropDT && t >= 0 && t < d->FPropDT->ItemCount() ? d->FPropDT->Items(t) : nullptr;
    if (r) {
        // 35 and 100 are passed as the fallbacks for rows without these cells.
        editBrushDiameter->setValue(std::clamp(RowInt(*r, ObjCell::OutWidth, 35), 1, kMaxProcessWidth));
        editBrushFlow->setValue(std::clamp(RowInt(*r, kFlowCell, 100), 0, 100));
    }
    ShowBrush();
    FPending = false;
}

void TBrushToolPanel::DiameterChanged(int V) {
    if (FPending) return;
    TControlTarget x;
    x.Doc = Document ? Document() : nullptr;
    x.Tool = Tool ? Tool() : shNone;
    // Only the diameter passes the window's value fields; the flow change leaves Values unset.
    x.Values = Values ? Values() : nullptr;
    if (!x.Doc) return;
    ApplyControl(u"editBrushDiameter", x, TControlValue{V});
    // The brush outline follows.
    x.Doc->RepaintControlLayer();
}

void TBrushToolPanel::FlowChanged(int V) {
    if (FPending) return;
    TControlTarget x;
    x.Doc = Document ? Document() : nullptr;
    x.Tool = Tool ? Tool() : shNone;
    if (!x.Doc) return;
    ApplyControl(u"editBrushFlow", x, TControlValue{V});
}

namespace {
constexpr int kBrushBox = 36;  // a thumbnail with its frame
constexpr int kBrushStep = 35; // thumbnails overlap by their frame line
// Room for eight columns of 35 px steps plus 6 px.
constexpr int kBrushListWidth = 8 * kBrushStep + 6;

// A brush shape in a framed 36 x 36 box, the picture at (2, 2): an inner
// black frame marks the chosen one.
QPixmap BrushBox(const TBitmap32* B, bool Chosen) {
    // The outer black frame spans 0..35, the inner ring at 1..34 is black only for the chosen
    // brush, and the picture fills the 32 x 32 area inside.
    QImage img(kBrushBox, kBrushBox, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    if (B && !B->Empty())
        p.drawImage(QPoint(2, 2), B->ToImage().scaled(kBrushBox - 4, kBrushBox - 4, Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
    p.setPen(Qt::black);
    p.drawRect(0, 0, kBrushBox - 1, kBrushBox - 1);
    p.setPen(Chosen ? Qt::black : Qt::white);
    p.drawRect(1, 1, kBrushBox - 3, kBrushBox - 3);
    return QPixmap::fromImage(img);
}

// Falls back from the thumbnail to the main picture, then to the row's payload bitmap; it may
// return null, and BrushBox then draws an empty frame.
const TBitmap32* BrushThumbnail(const TRow& Row) {
    const TBitmap32* b = MediaPicture2(Row); // the thumbnail, else the shape
    if (!b || b->Empty()) b = MediaPicture(Row);
    if (!b) b = Row.Payload().Get<TBitmap32>();
    return b;
}
} // namespace

void TBrushToolPanel::FillBrushList() {
    QMenu* m = sbBrushList->menu();
    const TDataTable* cat = GBrushCatalogue;
    const int count = cat ? cat->ItemCount() : 0;
    const int chosen = BrushIndex();
    // Boxes are built when the list first shows a catalogue, then only the
    // marks of the old and the new choice are painted again.
    if (cat != FListCatalogue || count != static_cast<int>(FBrushItems.size())) {
        m->clear();
        for (QAction* a : FBrushItems) delete a;
        FBrushItems.clear();
        FListCatalogue = cat;
        // -1 means there is no earlier mark to clear.
        FListChosen = -1;
        auto* grid = new QWidget(m);
        grid->setObjectName(QStringLiteral("pnlBrushList"));
        auto* gl = new QGridLayout(grid);
        gl->setContentsMargins(2, 2, 2, 2);
        // The spacing is -1, so neighbouring boxes share their frame line.
        gl->setSpacing(kBrushStep - kBrushBox);
        const int columns = ThumbnailColumns(kBrushListWidth, 0, kBrushStep);
        for (int i = 0; i < count; ++i) {
            const TRow& row = *cat->Items(i);
            QString name = RowText(row, kBrushNameCell + CurrentLanguage);
            // An unnamed brush shows its 1-based number.
            if (name.isEmpty()) name = QString::number(i + 1);
            auto* a = new QAction(name, m);
            a->setObjectName(QStringLiteral("muBrush%1").arg(i));
            a->setCheckable(true);
            a->setToolTip(name);
            connect(a, &QAction::triggered, this, [this, i] { ChooseBrush(i); });
            auto* b = new QToolButton(grid);
            b->setObjectName(QStringLiteral("sbBrush%1").arg(i));
            b->setDefaultAction(a);
            b->setAutoRaise(true);
            b->setFixedSize(kBrushBox, kBrushBox);
            b->setIconSize(QSize(kBrushBox, kBrushBox));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // Items fill rows left to right; with 8 columns, item 10 lands at row 1, column 2.
            gl->addWidget(b, i / columns, i % columns);
            FBrushItems.push_back(a);
        }
        auto* wa = new QWidgetAction(m);
        wa->setDefaultWidget(grid);
        m->addAction(wa);
    }
    for (int i = 0; i < count; ++i) {
        // Once every box has an icon, only the new and the previous choice are repainted; moving
        // from 3 to 5 redraws just boxes 3 and 5.
        if (!FBrushItems[i]->icon().isNull() && i != chosen && i != FListChosen) continue;
        FBrushItems[i]->setIcon(BrushBox(BrushThumbnail(*cat->Items(i)), i == chosen));
        FBrushItems[i]->setChecked(i == chosen);
    }
    FListChosen = chosen;
    // Each opening restarts the pointer-away timer that hides the list.
    if (FListTimer) FListTimer->Start();
}

void TBrushToolPanel::ChooseBrush(int Index) {
    // The index comes from a list item, so it lies within the catalogue; BrushIndex still clamps
    // it when it is read.
    if (TCell* c = ConfigTable ? ConfigCell(1, kBrushIndexCell) : nullptr) c->SetValue(Index);
    ShowBrush();
    sbBrushList->menu()->hide();
}

void TBrushToolPanel::ShowBrush() {
    const TDataTable* cat = GBrushCatalogue;
    sbBrushList->setEnabled(cat && cat->ItemCount() > 0);
    const int i = BrushIndex();
    // The preview uses the row's payload bitmap, not the thumbnail shown in the list.
    const TBitmap32* b = cat && i < cat->ItemCount() ? cat->Items(i)->Payload().Get<TBitmap32>() : nullptr;
    if (b && !b->Empty()) {
        imgBrush->setPixmap(BrushPixmap(*b, kPreviewSize));
        imgBrush->setToolTip(RowText(*cat->Items(i), kBrushNameCell + CurrentLanguage));
    } else {
        // Without a shape the brush is a square dab.
        QImage img(kPreviewSize, kPreviewSize, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // Paints an opaque black 20 x 20 square, inset 4 px inside the 28 px preview.
        for (int y = 4; y < kPreviewSize - 4; ++y)
            for (int x = 4; x < kPreviewSize - 4; ++x) img.setPixel(x, y, 0xFF000000u);
        const QPixmap p = QPixmap::fromImage(img);
        imgBrush->setPixmap(p);
        // A catalogue row without a picture still has its name.
        imgBrush->setToolTip(cat && i < cat->ItemCount() ? RowText(*cat->Items(i), kBrushNameCell + CurrentLanguage)
                                                         : QString());
    }
}

} // namespace varnoti
