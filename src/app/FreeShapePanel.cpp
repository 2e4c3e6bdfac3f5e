/*
 * Builds and drives the node-editing panel of a selected free shape, forwarding each control to a
 * free-shape edit on the document that Document returns. Four plain tool buttons and two
 * drop-downs, whose menus hold the node kinds and the editing modes, fill a two-row grid. Edits
 * from the buttons and menu items go through Apply, which draws and leaves an undo step when the
 * edit reports a change, then calls Refresh and OnChanged. Refresh sets visibility, enabled and
 * checked states from the current shape while FPending is raised, so the signal handlers ignore
 * the changes it causes.
 */
#include "app/FreeShapePanel.h"

#include "document/FreeShapeEdits.h"
#include "document/ImageDraw.h"
#include "objects/ImageFreeShape.h"

#include "app/Language.h"
#include "app/PanelTexts.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace varnoti {

namespace {
// The editing modes: the value, the caption, the icon theme's picture and
// the sign drawn without one.
struct TModeItem {
    // The values 1, 2 and 4 are passed to FreeShapeSetControlMode and compared with the shape's
    // ControlMode.
    int Mode;
    const char* Caption;
    const char* Theme;
    const char16_t* Sign;
};
constexpr TModeItem kModes[3] = {{1, "Box", "transform-scale", u"\u25a1"},
                                 {2, "Nodes", "node", u"\u25c6"},
                                 {4, "Skew", "transform-skew-horizontal", u"/"}};
// Side in pixels of both the drawn fallback pictures and every button's icon.
constexpr int kIconSide = 16;
// Two lines, so that the panel fits the height the width buttons give the
// row.
constexpr int kRows = 2;

// The button's picture: the icon theme's, else a drawn sign.
QIcon NodeIcon(const char* Theme, const QString& Sign) {
    QPixmap pm(kIconSide, kIconSide);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 40, 40));
    QFont f = p.font();
    // Signs of more than one character get a 9-pixel font so they fit the 16-pixel square; single
    // characters get 14 pixels.
    f.setPixelSize(Sign.size() > 1 ? 9 : 14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, Sign);
    p.end();
    // The drawn pixmap is used only when the icon theme has no picture of that name.
    return QIcon::fromTheme(QString::fromLatin1(Theme), QIcon(pm));
}
} // namespace

TFreeShapePanel::TFreeShapePanel(QWidget* Parent) : QObject(Parent) {
    FPanel = new QWidget(Parent);
    FPanel->setObjectName(QStringLiteral("pnlPropFreeShape"));
    auto* l = new QGridLayout(FPanel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    sbFreeShapeAddNode = Button("sbFreeShapeAddNode", LangText(kPanelTextSection, ptAddNode), true, "node-add", "+");
    // Toggling insertion mode bypasses Apply: it redraws but leaves no undo step and calls neither
    // Refresh nor OnChanged.
    connect(sbFreeShapeAddNode, &QToolButton::toggled, this, [this](bool On) {
        if (FPending) return;
        if (TImageDraw* d = Document ? Document() : nullptr) {
            FreeShapeSetPointAdding(*d, On);
            d->Draw();
        }
    });
    sbFreeShapeDeleteNode = Button("sbFreeShapeDeleteNode", LangText(kPanelTextSection, ptDeleteNode), false, "node-delete",
                                   QStringLiteral("\u2212"));
    connect(sbFreeShapeDeleteNode, &QToolButton::clicked, this,
            [this] { Apply([](TImageDraw& d) { return FreeShapeDeleteNode(d); }); });
    sbFreeShapeCloseShape = Button("sbFreeShapeCloseShape", QStringLiteral("Close"), false, "node-join", "C");
    sbFreeShapeCloseShape->setToolTip(LangText(kPanelTextSection, ptCloseShape));
    connect(sbFreeShapeCloseShape, &QToolButton::clicked, this, [this] {
        // Closing and breaking report a change unconditionally, so Apply always draws for them and
        // saves an undo step whenever FUndoDT is set.
        Apply([](TImageDraw& d) {
            FreeShapeCloseShape(d);
            return true;
        });
    });
    sbFreeShapeBreakNode = Button("sbFreeShapeBreakNode", QStringLiteral("Break"), false, "node-break", "B");
    sbFreeShapeBreakNode->setToolTip(LangText(kPanelTextSection, ptBreakNode));
    connect(sbFreeShapeBreakNode, &QToolButton::clicked, this, [this] {
        Apply([](TImageDraw& d) {
            FreeShapeBreakNode(d);
            return true;
        });
    });
    // The node kinds of the selected nodes.
    auto* kinds = new QMenu(FPanel);
    kinds->setObjectName(QStringLiteral("pmFreeShapeNodeKind"));
    sbFreeShapeHideTangent = Item(kinds, "sbFreeShapeHideTangent", QStringLiteral("Corner"), "node-segment-line", "<");
    connect(sbFreeShapeHideTangent, &QAction::triggered, this,
            [this] { Apply([](TImageDraw& d) { return FreeShapeHideTangent(d); }); });
    sbFreeShapeSetCommonTangent = Item(kinds, "sbFreeShapeSetCommonTangent", QStringLiteral("Smooth"),
                                       "node-type-smooth", "S");
    sbFreeShapeSetCommonTangent->setProperty("tag", 0);
    connect(sbFreeShapeSetCommonTangent, &QAction::triggered, this,
            [this] { Apply([](TImageDraw& d) { return FreeShapeSetCommonTangent(d, true); }); });
    sbFreeShapeSetSingleTangent = Item(kinds, "sbFreeShapeSetSingleTangent", QStringLiteral("Cusp"),
                                       "node-type-cusp", "V");
    sbFreeShapeSetSingleTangent->setProperty("tag", 1);
    connect(sbFreeShapeSetSingleTangent, &QAction::triggered, this,
            [this] { Apply([](TImageDraw& d) { return FreeShapeSetCommonTangent(d, false); }); });
    sbFreeShapeNodeKind = DropDown("sbFreeShapeNodeKind", LangText(kPanelTextSection, ptNodeKind), kinds);
    // The node-kind drop-down keeps the smooth item's picture; unlike the mode button, it does not
    // follow the selection.
    sbFreeShapeNodeKind->setIcon(sbFreeShapeSetCommonTangent->icon());

    // The editing modes; the button shows the current one.
    auto* modes = new QMenu(FPanel);
    modes->setObjectName(QStringLiteral("pmFreeShapeControlMode"));
    auto* group = new QActionGroup(modes);
    for (int i = 0; i < 3; ++i) {
        const int mode = kModes[i].Mode;
        // The object names carry the mode value, giving sbFreeShapeControlMode1,
        // sbFreeShapeControlMode2 and sbFreeShapeControlMode4.
        QAction* a = Item(modes, QStringLiteral("sbFreeShapeControlMode%1").arg(mode).toLatin1().constData(),
                          QString::fromLatin1(kModes[i].Caption), kModes[i].Theme,
                          QString::fromUtf16(kModes[i].Sign));
        a->setCheckable(true);
        // The action group makes the three checkable modes mutually exclusive.
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode] {
            Apply([mode](TImageDraw& d) { return FreeShapeSetControlMode(d, mode); });
        });
        sbFreeShapeControlModes[i] = a;
    }
    sbFreeShapeControlMode = DropDown("sbFreeShapeControlMode", LangText(kPanelTextSection, ptEditingMode), modes);
    // Shows the nodes mode's picture until Refresh sets the current one.
    sbFreeShapeControlMode->setIcon(sbFreeShapeControlModes[1]->icon());
    FPanel->setVisible(false);
}

QToolButton* TFreeShapePanel::Button(const char* Name, const QString& Text, bool Checkable, const char* Theme,
                                     const QString& Sign) {
    auto* b = new QToolButton(FPanel);
    b->setObjectName(QString::fromLatin1(Name));
    // Pictures only: what the button does is in its hint.
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Drop-downs pass no theme and get their picture from a menu item afterwards.
    if (Theme) b->setIcon(NodeIcon(Theme, Sign));
    b->setIconSize(QSize(kIconSide, kIconSide));
    b->setText(Text);
    b->setToolTip(Text);
    b->setCheckable(Checkable);
    b->setAutoRaise(true);
    // Room for the picture alone, whatever padding the skin gives buttons.
    b->setStyleSheet(QStringLiteral("QToolButton { padding: 1px; }"));
    auto* g = static_cast<QGridLayout*>(FPanel->layout());
    // With two rows, item n goes to row n % 2 and column n / 2. The four node buttons fill columns
    // 0 and 1, and the two drop-downs (n = 4 and 5) fill column 2.
    const int n = g->count();
    // Column by column: the node buttons, then the two drop-downs.
    g->addWidget(b, n % kRows, n / kRows);
    return b;
}

QToolButton* TFreeShapePanel::DropDown(const char* Name, const QString& Text, QMenu* Menu) {
    QToolButton* b = Button(Name, Text, false, nullptr, QString());
    b->setMenu(Menu);
    b->setPopupMode(QToolButton::InstantPopup);
    return b;
}

QAction* TFreeShapePanel::Item(QMenu* Menu, const char* Name, const QString& Text, const char* Theme,
                               const QString& Sign) {
    QAction* a = Menu->addAction(NodeIcon(Theme, Sign), Text);
    a->setObjectName(QString::fromLatin1(Name));
    return a;
}

void TFreeShapePanel::Apply(const std::function<bool(TImageDraw&)>& Edit) {
    // Ignored while Refresh is setting states, and when the document has no current free shape.
    if (FPending) return;
    TImageDraw* d = Document ? Document() : nullptr;
    if (!d || !CurrentFreeShape(*d)) return;
    if (Edit(*d)) {
        d->Draw();
        // The undo step is saved only when FUndoDT is set.
        if (d->FUndoDT) d->SaveUndo();
    }
    // Refresh and OnChanged run even when the edit reported no change.
    Refresh();
    if (OnChanged) OnChanged();
}

void TFreeShapePanel::Refresh() {
    FPending = true;
    TImageDraw* d = Document ? Document() : nullptr;
    TImgFreeShape* s = d ? CurrentFreeShape(*d) : nullptr;
    // The panel shows only when the current shape is selected and is the sole selected object.
    const bool one = s && s->Selected() && d->ObjectSelectedCount() == 1;
    FPanel->setVisible(one);
    if (one) {
        // Mode 2 is the nodes mode. Every node button except closing needs it, and deleting and
        // the node kinds also need at least one selected point.
        const bool nodes = s->ControlMode() == 2;
        const int selected = s->SelectPointCount();
        sbFreeShapeAddNode->setEnabled(nodes);
        sbFreeShapeAddNode->setChecked(nodes && s->PointAdding());
        sbFreeShapeDeleteNode->setEnabled(nodes && selected > 0);
        // Closing needs an open shape with at least one bezier; breaking needs a closed shape and
        // a selected point index.
        sbFreeShapeCloseShape->setEnabled(!s->Closed() && s->BezierCount() > 0);
        sbFreeShapeBreakNode->setEnabled(nodes && s->Closed() && s->SelectPointIndex() >= 0);
        sbFreeShapeHideTangent->setEnabled(nodes && selected > 0);
        sbFreeShapeSetCommonTangent->setEnabled(nodes && selected > 0);
        sbFreeShapeSetSingleTangent->setEnabled(nodes && selected > 0);
        sbFreeShapeNodeKind->setEnabled(nodes && selected > 0);
        for (int i = 0; i < 3; ++i) {
            QAction* a = sbFreeShapeControlModes[i];
            a->setChecked(s->ControlMode() == kModes[i].Mode);
            // setChecked on an action emits no triggered signal, so this does not reapply the
            // mode; the mode button takes the checked item's picture.
            if (a->isChecked()) sbFreeShapeControlMode->setIcon(a->icon());
        }
    }
    FPending = false;
}

} // namespace varnoti
