/*
 * Wraps the view's panel in a grid with the two ruler strips and keeps the top strip's spacing,
 * origin and pointer column in step with the view. It also gives both strips a unit menu. The
 * constructor chains onto the view's OnGeometryChanged, so each zoom, scroll or resize reaches
 * Update. It also filters the view's mouse events into SetPointer. Whether the strips are shown
 * and which unit they use are kept in row 1 of the config table, and each strip draws itself
 * through Render with the RulerScale functions.
 */
#include "app/RulerStrips.h"

#include "app/Global.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "base/Numbers.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <utility>

namespace varnoti {

namespace {
// Row 1 cells: rulers shown, ruler unit.
constexpr int kCellRulersShown = 17;
constexpr int kCellRulerUnit = 18;

// A missing table or cell, empty text, a non-number or a value outside 0..2 all give 0 (pixels),
// so a stored "5" reads as pixels.
int UnitCell() {
    const TCell* c = ConfigTable ? ConfigCell(1, kCellRulerUnit) : nullptr;
    if (!c || c->RawText().isEmpty()) return 0;
    bool ok = false;
    const int v = c->RawText().toInt(&ok);
    return ok && v >= 0 && v <= 2 ? v : 0;
}
} // namespace

TRulerStrip::TRulerStrip(bool Top, QWidget* Parent) : QWidget(Parent), FTop(Top) {
    setObjectName(Top ? QStringLiteral("pbRulerTop") : QStringLiteral("pbRulerLeft"));
    if (Top) setFixedHeight(kRulerStripSize);
    else setFixedWidth(kRulerStripSize);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Builds a fresh image on every paint, at least 1x1 so that a zero-sized strip still gets a valid
// image; the top strip's ticks are recomputed for its current width.
QImage TRulerStrip::Render() const {
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    if (FTop) PaintTopRuler(img, RulerTicks(Spacing, Origin, img.width()), PointerX);
    else PaintLeftRuler(img);
    return img;
}

void TRulerStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

TRulerStrips::TRulerStrips(QWidget* ImagePanel, TImageViewWidget* View)
    : QObject(ImagePanel), FView(View), FTop(nullptr), FLeft(nullptr), pmUnit(nullptr) {
    setObjectName(QStringLiteral("RulerStrips"));
    QWidget* parent = ImagePanel->parentWidget();
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("pnlImageArea"));
    // The panel's place in its parent's layout (and its stretch) goes to
    // the area holding the strips and the panel.
    if (parent && parent->layout()) delete parent->layout()->replaceWidget(ImagePanel, area);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    FTop = new TRulerStrip(true, area);
    FLeft = new TRulerStrip(false, area);
    // The top strip spans both columns so it also covers the corner above the left strip; the
    // stretches below give all spare room to the panel.
    grid->addWidget(FTop, 0, 0, 1, 2);
    grid->addWidget(FLeft, 1, 0);
    grid->addWidget(ImagePanel, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    pmUnit = new QMenu(area);
    pmUnit->setObjectName(QStringLiteral("pmUnit"));
    const char* names[] = {"muRulerUnit1", "muRulerUnit2", "muRulerUnit3"};
    const char* fallback[] = {"Pixels", "Inches", "Millimetres"};
    for (int tag = 0; tag < 3; ++tag) {
        QAction* a = pmUnit->addAction(LangTextOr(1, 260 + tag, fallback[tag]));
        a->setObjectName(QString::fromLatin1(names[tag]));
        a->setCheckable(true);
        // The tag stored as data is what aboutToShow compares with the stored unit, so exactly the
        // matching entry gets checked.
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { ChooseUnit(tag); });
    }
    connect(pmUnit, &QMenu::aboutToShow, this, [this] {
        const int unit = Unit();
        for (QAction* a : pmUnit->actions()) a->setChecked(a->data().toInt() == unit);
    });
    for (TRulerStrip* s : {FTop, FLeft})
        connect(s, &QWidget::customContextMenuRequested, this,
                [this, s](QPoint P) { pmUnit->popup(s->mapToGlobal(P)); });

    // The view's scale, scroll and size; its pointer.
    std::function<void()> previous = View->OnGeometryChanged;
    // Any handler already installed runs first, so adding the rulers keeps it working.
    View->OnGeometryChanged = [this, previous] {
        if (previous) previous();
        Update();
    };
    View->installEventFilter(this);

    // With no table or a cell that is not true, the strips start hidden.
    const TCell* c = ConfigTable ? ConfigCell(1, kCellRulersShown) : nullptr;
    SetShown(c && c->AsBool());
}

bool TRulerStrips::Shown() const { return !FTop->isHidden(); }

void TRulerStrips::SetShown(bool Value) {
    FTop->setVisible(Value);
    FLeft->setVisible(Value);
    if (Value) {
        // Activating the layout first gives the newly shown strips their sizes, so the Update that
        // follows uses their real width.
        if (QLayout* l = FTop->parentWidget()->layout()) l->activate();
        Update();
    }
}

int TRulerStrips::Unit() const { return UnitCell(); }

void TRulerStrips::ChooseUnit(int Tag) {
    if (Tag < 0 || Tag > 2) return;
    if (TCell* c = ConfigTable ? ConfigCell(1, kCellRulerUnit) : nullptr) c->SetText(QString::number(Tag));
    Update();
}

void TRulerStrips::Update() {
    // Hidden strips skip the work; SetShown(true) calls Update again.
    if (!Shown()) return;
    // Only the pixel unit has a spacing of its own; the others keep the
    // last one.
    if (Unit() == 0) FTop->Spacing = RulerSpacing(FView->Scale());
    // Strip column 0 lies left of the view, so the offset is shifted by the strip size: an offset
    // of 12.6 gives 13 + 17 = 30.
    FTop->Origin = Round(FView->PictureOffset().x()) + kRulerStripSize;
    FTop->update();
    FLeft->update();
}

void TRulerStrips::SetPointer(int X) {
    // View column 40 becomes strip column 57. An unchanged column returns early, so moves within
    // one column cause no repaint.
    const int column = X < 0 ? -1 : X + kRulerStripSize;
    if (column == FTop->PointerX) return;
    FTop->PointerX = column;
    if (Shown()) FTop->update();
}

bool TRulerStrips::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == FView) {
        if (E->type() == QEvent::MouseMove) SetPointer(Round(static_cast<QMouseEvent*>(E)->position().x()));
        else if (E->type() == QEvent::Leave) SetPointer(-1);
    }
    // The base result is returned, so the view still receives every event.
    return QObject::eventFilter(Watched, E);
}

} // namespace varnoti
