/*
 * Wires three things into the window: the print button, the save-format question asker, and a
 * settings item on the main menu. The print button prints whatever document is current when it is
 * clicked. When btnMenu or its menu is missing, they are created. The settings dialog runs
 * modally. After it closes, the document's data-file flag and the pixel readout are read again
 * from the config table, and the window is refreshed.
 */
#include "app/PrintCommands.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImagePrintForm.h"
#include "app/Language.h"
#include "app/OptionsForm.h"
#include "app/SaveOptionsForms.h"
#include "app/WindowTexts.h"
#include "document/ImageDraw.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolButton>

#include <exception>

namespace varnoti {

void ShowOptionsDialog(TfrmImageEditor& W) {
    {
        TfrmOption dlg(&W);
        dlg.exec();
    }
    if (TImageDraw* d = W.Document()) {
        // With no ConfigTable the cell is null, and the flag becomes false.
        TCell* c = ConfigTable ? ConfigCell(1, 49) : nullptr;
        try {
            // A cell whose AsBool throws counts as unset rather than stopping the dialog command.
            d->FNotSaveDataFile = c && c->AsBool();
        } catch (const std::exception&) {
            d->FNotSaveDataFile = false;
        }
    }
    ApplyPixelReadoutSetting(W);
    W.RefreshIdle();
}

void ApplyPixelReadoutSetting(TfrmImageEditor& W) {
    bool on = false;
    // A missing table, a missing cell or a throwing AsBool all leave the readout off.
    if (TCell* c = ConfigTable ? ConfigCell(1, 47) : nullptr) {
        try {
            on = c->AsBool();
        } catch (const std::exception&) {
            on = false;
        }
    }
    if (auto* bevel = W.findChild<QFrame*>(QStringLiteral("bevelARGB"))) bevel->setVisible(on);
    if (auto* l = W.findChild<QLabel*>(QStringLiteral("lblARGB"))) {
        l->setToolTip(on ? WindowHint(QStringLiteral("lblARGB")) : QString());
        // Clearing the label keeps a stale colour value from staying on screen while the readout
        // is off.
        if (!on) l->clear();
    }
}

void InstallPrintAndOptionsCommands(TfrmImageEditor& W) {
    TfrmImageEditor* w = &W;
    if (auto* sbPrint = W.findChild<QToolButton*>(QStringLiteral("sbPrint"))) {
        sbPrint->setEnabled(true);
        // The lambda asks for the document at click time, so a click with no open document does
        // nothing.
        QObject::connect(sbPrint, &QToolButton::clicked, w, [w] {
            if (TImageDraw* d = w->Document()) PrintDocument(w, *d);
        });
    }
    SetSaveOptionsAsker(AskSaveFormatOptions);

    // The main menu: its settings item, on the menu button when the window
    // has one already.
    auto* btnMenu = W.findChild<QToolButton*>(QStringLiteral("btnMenu"));
    if (!btnMenu) {
        QWidget* top = W.findChild<QWidget*>(QStringLiteral("pnlTop"));
        // Without pnlTop or its layout no settings item is added, though the print button and the
        // save asker are already wired above.
        if (!top || !top->layout()) return;
        btnMenu = new QToolButton(top);
        btnMenu->setObjectName(QStringLiteral("btnMenu"));
        btnMenu->setIcon(QIcon::fromTheme(QStringLiteral("application-menu")));
        btnMenu->setText(QStringLiteral("Menu"));
        btnMenu->setToolTip(QStringLiteral("Menu"));
        btnMenu->setPopupMode(QToolButton::InstantPopup);
        top->layout()->addWidget(btnMenu);
    }
    QMenu* pmMenu = btnMenu->menu();
    if (!pmMenu) {
        pmMenu = new QMenu(btnMenu);
        pmMenu->setObjectName(QStringLiteral("pmMenu"));
        btnMenu->setMenu(pmMenu);
    }
    QString text = LangText(1, 290);
    // An empty language text falls back to the English word.
    if (text.isEmpty()) text = QStringLiteral("Options");
    QAction* muSettings = pmMenu->addAction(text + QStringLiteral("..."));
    muSettings->setObjectName(QStringLiteral("muSettings"));
    QObject::connect(muSettings, &QAction::triggered, w, [w] { ShowOptionsDialog(*w); });
}

} // namespace varnoti
