/*
 * Builds a "Guides" sub-menu in the window's edit menu and a ruler property panel with a clear
 * button, and shows the ruler's length and angle in the status label. Every action reaches the
 * picture through the Document callback and does nothing while it is unset or returns null. The
 * guides lock lives in configuration row 1 cell 19: the lock item writes it, the menu reads it
 * back into its check mark on each opening, and DocumentChanged copies it into each newly opened
 * document.
 */
#include "app/GuidesRulerUi.h"

#include "app/EditMenu.h"

#include "app/Global.h"
#include "app/Language.h"
#include "app/WindowTexts.h"
#include "base/Numbers.h"
#include "document/GuidesRuler.h"
#include "document/ImageDraw.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

namespace varnoti {

namespace {
// Language texts of the window section.
constexpr int kTextRulerStatus = 135; // "Length %1 px  Angle %2°"

// Configuration row 1 cell 19: guides locked.
constexpr int kCellLockGuides = 19;

// Rounds to tenths before formatting, so 12.34 becomes Round(123.4) / 10 = 12.3 and shows as
// "12.3".
QString OneDecimal(double V) { return QString::number(Round(V * 10) / 10.0, 'f', 1); }
} // namespace

QString RulerStatusText(bool Enabled, int X1, int Y1, int X2, int Y2) {
    if (!Enabled) return QString();
    const TRulerMeasure m = MeasureRuler(QPoint(X1, Y1), QPoint(X2, Y2));
    QString format = LangText(kWindowTextSection, kTextRulerStatus);
    // A language text that lacks either placeholder falls back to the built-in English format, so
    // arg never leaves a raw "%1" or "%2" in the status bar.
    if (!format.contains(QLatin1String("%1")) || !format.contains(QLatin1String("%2")))
        format = QStringLiteral("Length %1 px  Angle %2\u00B0");
    return format.arg(OneDecimal(m.Length), OneDecimal(m.Angle));
}

TGuidesRulerUi::TGuidesRulerUi(QWidget* Window, QWidget* PropsBody, QLabel* Status)
    : QObject(Window), FStatus(Status) {
    pmEdit = WindowEditMenu(*Window);
    muGuides = pmEdit->addMenu(QStringLiteral("Guides"));
    muGuides->setObjectName(QStringLiteral("muGuides"));
    muGuides->menuAction()->setObjectName(QStringLiteral("muGuides"));
    const auto item = [this](const char* Name, const QString& Text) {
        QAction* a = muGuides->addAction(Text);
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    connect(item("muHorzGuides", QStringLiteral("Add horizontal guide")), &QAction::triggered, this,
            [this] { AddGuide(true); });
    connect(item("muVertGuides", QStringLiteral("Add vertical guide")), &QAction::triggered, this,
            [this] { AddGuide(false); });
    connect(item("muClearGuides", QStringLiteral("Clear guides")), &QAction::triggered, this, [this] {
        if (TImageDraw* d = Document ? Document() : nullptr) {
            d->ClearGuides();
            Redraw();
        }
    });
    QAction* lock = item("muLockGuides", QStringLiteral("Lock guides"));
    lock->setCheckable(true);
    connect(lock, &QAction::triggered, this, [this](bool On) {
        if (TCell* c = ConfigTable ? ConfigCell(1, kCellLockGuides) : nullptr) c->SetText(BoolCellText(On));
        if (TImageDraw* d = Document ? Document() : nullptr) {
            d->FLockGuides = On;
            // Resets both guide indices to -1, so no guide index from before the lock change stays
            // set.
            d->FHorzGuidesIndex = d->FVertGuidesIndex = -1;
            Redraw();
        }
    });
    // Shown by the edit menu's rules (EditMenuRules), as GuidesOffered says.
    connect(muGuides, &QMenu::aboutToShow, this, [lock] {
        // The check mark is read again from the configuration each time the menu opens, so it
        // follows the stored lock state rather than the action's last state.
        const TCell* c = ConfigTable ? ConfigCell(1, kCellLockGuides) : nullptr;
        lock->setChecked(c && c->AsBool());
    });

    pnlPropRuler = new QWidget(PropsBody);
    pnlPropRuler->setObjectName(QStringLiteral("pnlPropRuler"));
    auto* h = new QHBoxLayout(pnlPropRuler);
    h->setContentsMargins(0, 0, 0, 0);
    btnRulerClear = new QToolButton(pnlPropRuler);
    btnRulerClear->setObjectName(QStringLiteral("btnRulerClear"));
    btnRulerClear->setText(LangText(kWindowTextSection, 136));
    btnRulerClear->setToolTip(LangText(kWindowTextSection, 137));
    h->addWidget(btnRulerClear);
    // The panel stays hidden until Refresh shows it; it joins PropsBody's layout only when
    // PropsBody has one.
    pnlPropRuler->setVisible(false);
    if (PropsBody && PropsBody->layout()) PropsBody->layout()->addWidget(pnlPropRuler);
    connect(btnRulerClear, &QToolButton::clicked, this, [this] {
        if (TImageDraw* d = Document ? Document() : nullptr) {
            d->ClearRuler();
            Redraw();
            Refresh();
        }
    });
}

void TGuidesRulerUi::DocumentChanged(TImageDraw* Doc) {
    if (!Doc) return;
    // Each opened document gets its own report callback, which writes the status text from that
    // document's ruler flag and end points.
    Doc->OnRulerChanged = [this](TImageDraw* D, int X1, int Y1, int X2, int Y2) {
        if (FStatus) FStatus->setText(RulerStatusText(D->FRulerEnabled, X1, Y1, X2, Y2));
    };
    const TCell* c = ConfigTable ? ConfigCell(1, kCellLockGuides) : nullptr;
    Doc->FLockGuides = c && c->AsBool();
    // Called at once so the status label shows the new picture's ruler, or goes empty, without
    // waiting for the next ruler change.
    Doc->RulerChanged();
}

bool TGuidesRulerUi::GuidesOffered() const {
    const TImageDraw* d = Document ? Document() : nullptr;
    return d && d->ObjectSelectedCount() == 0 && !d->CropExists() && !d->SelectionExists();
}

bool TGuidesRulerUi::Popup(QPoint Global) {
    bool any = false;
    // The menu opens only if at least one of its actions is visible; with none it stays closed and
    // the caller learns so from the false result.
    for (QAction* a : pmEdit->actions()) any = any || a->isVisible();
    if (!any) return false;
    pmEdit->popup(Global);
    return true;
}

void TGuidesRulerUi::Refresh() {
    const TImageDraw* d = Document ? Document() : nullptr;
    const bool ruler = d && d->FRulerEnabled;
    pnlPropRuler->setVisible(ruler || (Tool && Tool() == shRuler));
    btnRulerClear->setEnabled(ruler);
}

void TGuidesRulerUi::AddGuide(bool Horizontal) {
    TImageDraw* d = Document ? Document() : nullptr;
    // Needs both a document and the PressPoint callback; the guide then goes through the picture
    // point of the press that opened the pop-up.
    if (!d || !PressPoint) return;
    const QPoint p = PressPoint();
    d->CreateGuides(p.x(), p.y(), Horizontal);
    Redraw();
}

void TGuidesRulerUi::Redraw() {
    if (TImageDraw* d = Document ? Document() : nullptr) d->Draw();
}

} // namespace varnoti
