/*
 * Builds and drives the two property panels of the line tools. The constructor makes both panels
 * hidden and ends with Refresh, which sets the controls from the current tool's preset row and the
 * configuration. While Refresh runs, FPending is set, so the click and toggle handlers ignore the
 * signals that its setChecked calls raise. An arrow click goes through ApplyControl under the name
 * "sbArrow"; a pencil toggle writes configuration row 1 and the current document. Document, Tool
 * and Values are callbacks that may be unset, and every use here checks them before calling.
 */
#include "app/LineToolPanels.h"

#include "app/WindowTexts.h"
#include "app/Language.h"
#include "app/Global.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace varnoti {

namespace {
constexpr int kEditableCell = 12;
constexpr int kDebounceCell = 20;

// A missing configuration table, a missing cell or an empty cell all count as true; only a cell
// with text gives its own boolean.
bool ConfigFlag(int Cell) {
    TCell* c = ConfigTable ? ConfigCell(1, Cell) : nullptr;
    if (!c || c->RawText().isEmpty()) return true;
    return c->AsBool();
}

// Writes nothing when the configuration table or the cell is missing, so the flag then keeps
// reading as true.
void SetConfigFlag(int Cell, bool V) {
    if (TCell* c = ConfigTable ? ConfigCell(1, Cell) : nullptr) c->SetAsBool(V);
}

// A small picture of the head shape for the arrow buttons.
QIcon ArrowIcon(int Type) {
    QPixmap pm(24, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // The shaft of type 0 stops at x 14, just past the triangle's base at 13; the other heads
    // start at 12, so their shaft runs on to 16 under the head.
    p.drawLine(QPointF(2, 8), QPointF(Type == 0 ? 14 : 16, 8));
    QPolygonF head;
    // Type 0 is a three-point triangle, type 1 a four-point head whose last point pulls back to x
    // 16, and any other type a six-point chevron outline.
    if (Type == 0) head << QPointF(13, 3) << QPointF(22, 8) << QPointF(13, 13);
    else if (Type == 1) head << QPointF(12, 2) << QPointF(22, 8) << QPointF(12, 14) << QPointF(16, 8);
    else head << QPointF(12, 2) << QPointF(22, 8) << QPointF(12, 14) << QPointF(13, 12) << QPointF(19, 8) << QPointF(13, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(head);
    return QIcon(pm);
}
} // namespace

bool ConfigPencilEditable() { return ConfigFlag(kEditableCell); }
bool ConfigPencilDebounce() { return ConfigFlag(kDebounceCell); }

TLineToolPanels::TLineToolPanels(QWidget* Parent) : QObject(Parent) {
    FArrowPanel = new QWidget(Parent);
    FArrowPanel->setObjectName(QStringLiteral("pnlPropArrow"));
    auto* a = new QHBoxLayout(FArrowPanel);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(1);
    // The three checkable buttons are auto-exclusive, so checking one unchecks the others; the
    // index i is both the "tag" property and the arrow type passed to ArrowClicked.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(FArrowPanel);
        b->setObjectName(QStringLiteral("sbArrow%1").arg(i));
        b->setProperty("tag", i);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setAutoRaise(true);
        b->setIcon(ArrowIcon(i));
        b->setIconSize(QSize(24, 16));
        connect(b, &QToolButton::clicked, this, [this, i] { ArrowClicked(i); });
        a->addWidget(b);
        FArrow[i] = b;
    }
    FArrow[0]->setChecked(true);
    FArrowPanel->setVisible(false);

    FPencilPanel = new QWidget(Parent);
    FPencilPanel->setObjectName(QStringLiteral("pnlPropPencil"));
    auto* p = new QHBoxLayout(FPencilPanel);
    p->setContentsMargins(0, 0, 0, 0);
    chkPencilEditable = new QCheckBox(LangText(kWindowTextSection, 93), FPencilPanel); // "Keep editable"
    chkPencilEditable->setObjectName(QStringLiteral("chkPencilEditable"));
    chkPencilDebounce = new QCheckBox(LangText(kWindowTextSection, 95), FPencilPanel); // "Smooth"
    chkPencilDebounce->setObjectName(QStringLiteral("chkPencilDebounce"));
    p->addWidget(chkPencilEditable);
    p->addWidget(chkPencilDebounce);
    connect(chkPencilEditable, &QCheckBox::toggled, this, &TLineToolPanels::EditableToggled);
    connect(chkPencilDebounce, &QCheckBox::toggled, this, &TLineToolPanels::DebounceToggled);
    FPencilPanel->setVisible(false);
    Refresh();
}

void TLineToolPanels::DocumentChanged(TImageDraw* Doc) {
    if (!Doc) return;
    // The configuration overrides the new document's options: debounce is set as a field, editable
    // through SetPencilEditable.
    Doc->FPencilDebounce = ConfigPencilDebounce();
    Doc->SetPencilEditable(ConfigPencilEditable());
    Refresh();
}

void TLineToolPanels::Refresh() {
    FPending = true;
    TImageDraw* d = Document ? Document() : nullptr;
    const TShapeType t = Tool ? Tool() : shNone;
    // The preset is read only when the arrow tool is current and the preset table has a row for
    // shArrow; otherwise FShapeArrowType keeps its last value. The clamp keeps a bad cell from
    // indexing past FArrow: a stored 5 shows button 2.
    if (d && d->FPropDT && t == shArrow && shArrow < d->FPropDT->ItemCount())
        FShapeArrowType = std::clamp(RowInt(*d->FPropDT->Items(shArrow), ObjCell::LineArrowType), 0, 2);
    FArrow[FShapeArrowType]->setChecked(true);
    chkPencilEditable->setChecked(ConfigPencilEditable());
    chkPencilDebounce->setChecked(ConfigPencilDebounce());
    FPending = false;
}

void TLineToolPanels::ArrowClicked(int Type) {
    if (FPending) return;
    FShapeArrowType = Type;
    TControlTarget x;
    x.Doc = Document ? Document() : nullptr;
    x.Tool = Tool ? Tool() : shNone;
    x.Values = Values ? Values() : nullptr;
    ApplyControl(u"sbArrow", x, TControlValue{Type});
}

void TLineToolPanels::EditableToggled(bool On) {
    if (FPending) return;
    SetConfigFlag(kEditableCell, On);
    if (TImageDraw* d = Document ? Document() : nullptr) {
        d->SetPencilEditable(On);
        // After the mode changes, any shape selection is cleared and the document redrawn.
        d->SelectShape(selNone, -1);
        d->Draw();
    }
}

void TLineToolPanels::DebounceToggled(bool On) {
    if (FPending) return;
    SetConfigFlag(kDebounceCell, On);
    // Only the field changes here; unlike EditableToggled there is no reselection or redraw.
    if (TImageDraw* d = Document ? Document() : nullptr) d->FPencilDebounce = On;
}

} // namespace varnoti
