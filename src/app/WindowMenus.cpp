/*
 * Adds the editor window's extra buttons and menus: save as, restore, the rest of "More", and the
 * main menu's language, help, skin, forum and about entries. It also holds the commands these run
 * and helpers for dropped files and web addresses. InstallWindowMenus finds existing controls by
 * object name and extends only those present. Each menu's aboutToShow refreshes enabled and
 * checked states from the document and the config table. The commands take the window, return
 * early without a document, and call RefreshIdle when they change state. AskExportFileName and
 * OpenWebPage are replaceable hooks; left empty, the Qt file dialog and the desktop services are
 * used.
 */
#include "app/WindowMenus.h"

#include "app/ApplyLanguage.h"
#include "app/EditorCommands.h"
#include "app/EffectBrushPanel.h"
#include "app/EffectCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/Language.h"
#include "app/RulerStrips.h"
#include "app/SaveAsRules.h"
#include "app/Skins.h"
#include "app/ToolController.h"
#include "app/ViewController.h"
#include "app/WindowTexts.h"
#include "base/Version.h"
#include "document/ImageDraw.h"
#include "tables/RowCells.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace varnoti {

// Optional replacements for the save dialog and the browser; each call site checks for an empty
// function before falling back.
std::function<QString(QWidget* Parent, const QString& Start, QString* Filter)> AskExportFileName;
std::function<bool(const QString& Address)> OpenWebPage;

namespace {

// Row 1 cell 17: rulers shown.
constexpr int kCellRulersShown = 17;
// Config property cells holding the help and forum addresses.
constexpr int kPropHelpPage = 90;
constexpr int kPropForumPage = 91;
// Texts of section 1.
constexpr int kTextReplaceOriginal = 127;
constexpr int kTextReplaceFile = 152;
constexpr int kTextNoDroppedPicture = 253;

const char* const kHelpPageDefault = "https://quorval.com/varnoti/help";
const char* const kForumPageDefault = "https://quorval.com/varnoti/forum";

// Uses the config property only when the table has that many properties and its unescaped, trimmed
// text passes IsWebPageAddress; otherwise the built-in default is returned.
QString PageAddress(int Prop, const char* Default) {
    if (ConfigTable && ConfigTable->PropCount() > Prop) {
        const QString a = UnescapeTableText(ConfigTable->Props(Prop)->RawText()).trimmed();
        if (IsWebPageAddress(a)) return a;
    }
    return QString::fromLatin1(Default);
}

// Addresses that fail the check open nothing on either path.
void OpenPage(const QString& Address) {
    if (!IsWebPageAddress(Address)) return;
    if (OpenWebPage) OpenWebPage(Address);
    else QDesktopServices::openUrl(QUrl(Address, QUrl::StrictMode));
}

// The object name lets later code and tests find the action with findChild.
QAction* Item(QMenu& M, const char* Name, const QString& Caption) {
    QAction* a = M.addAction(Caption);
    a->setObjectName(QString::fromLatin1(Name));
    return a;
}

// Both the menu and its action get the name, so either can be looked up.
QMenu* SubMenu(QMenu& Parent, const char* Name, const QString& Caption) {
    QMenu* m = Parent.addMenu(Caption);
    m->setObjectName(QString::fromLatin1(Name));
    m->menuAction()->setObjectName(QString::fromLatin1(Name));
    return m;
}

// The window's caption for Name wins; only when it is empty is the two-language fallback chosen by
// ZhEn.
QString CaptionOr(const char* Name, const char* Zh, const char* En) {
    const QString c = WindowCaption(QString::fromLatin1(Name));
    return c.isEmpty() ? ZhEn(Zh, En) : c;
}

// Modal dialogs take the key releases that happen while they are open: an
// Alt released there would stay pressed for the window.
class TModalAltReset : public QObject {
public:
    // Parented to the window, so it is deleted with it.
    explicit TModalAltReset(TfrmImageEditor& W) : QObject(&W), FWindow(W) {}

protected:
    // Acts when any modal top-level other than the window itself is hidden, and only if the tool
    // controller still has Alt down. The event is never consumed.
    bool eventFilter(QObject* Watched, QEvent* E) override {
        if (E->type() == QEvent::Hide && Watched->isWidgetType() && Watched != &FWindow) {
            auto* w = static_cast<QWidget*>(Watched);
            if (w->isWindow() && w->isModal() && FWindow.Tools() && FWindow.Tools()->PressAlt())
                FWindow.Tools()->SetModifierKey(Qt::Key_Alt, false);
        }
        return QObject::eventFilter(Watched, E);
    }

private:
    TfrmImageEditor& FWindow;
};

// Null when no ruler strips of that name exist.
TRulerStrips* Rulers(TfrmImageEditor& W) { return W.findChild<TRulerStrips*>(QStringLiteral("RulerStrips")); }

// Ends an active effect brush stroke (passing false) before the picture is replaced under it.
void EndEffectBrush(TfrmImageEditor& W) {
    if (auto* c = W.findChild<TEffectBrushController*>(); c && c->Active()) c->EndEffectDrawing(false);
}

} // namespace

// Returns the first path whose extension, taken from the last dot, appears in kDropExtensions
// exactly as "*.ext;". For "a.png" it looks for "*.png;"; names without a dot or ending in one are
// skipped. Empty when no path matches.
QString AcceptedDropFile(const QStringList& Paths) {
    const QString list = QString::fromLatin1(kDropExtensions);
    for (const QString& p : Paths) {
        const QString name = QFileInfo(p).fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || dot == name.size() - 1) continue;
        // A whole entry of the list, exactly as written: ".JPG" and ".jp"
        // are not in it.
        if (list.contains(QLatin1Char('*') + name.mid(dot) + QLatin1Char(';'), Qt::CaseSensitive)) return p;
    }
    return QString();
}

// Only the first accepted file is opened, under a wait cursor that is restored afterwards.
void DropFiles(TfrmImageEditor& W, const QStringList& Paths) {
    const QString f = AcceptedDropFile(Paths);
    if (f.isEmpty()) {
        W.Commands()->Report(LangTextOr(1, kTextNoDroppedPicture, "None of the files is a picture that can be opened."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    W.Commands()->OpenFileAsking(f);
    QApplication::restoreOverrideCursor();
    W.RefreshIdle();
}

// Accepts only strict-mode URLs of at most 2048 characters with an http or https scheme and a
// non-empty host.
bool IsWebPageAddress(const QString& Address) {
    if (Address.isEmpty() || Address.size() > 2048) return false;
    const QUrl u(Address, QUrl::StrictMode);
    return u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http")) &&
           !u.host().isEmpty();
}

QString HelpPageAddress() { return PageAddress(kPropHelpPage, kHelpPageDefault); }
QString ForumPageAddress() { return PageAddress(kPropForumPage, kForumPageDefault); }

// The title is escaped because the about box shows rich text.
QString AboutText() {
    return QStringLiteral("<p><b>%1</b></p><p>%2 %3</p><p>%4</p>")
        .arg(ProductTitle.toHtmlEscaped(), ZhEn("版本", "Version"), QString::fromLatin1(kVersionString),
             ZhEn("图像编辑与屏幕截图。由 Quorval 团队制作，使用 Qt 构建。",
                  "Picture editing and screen capture. Made by the Quorval team, built with Qt."));
}

// The steps run in this order: any brush stroke is ended, the crop shape is removed and redrawn,
// the picture is restored, and the recorded effects are cleared. The thumbnails are then rebuilt
// from the cleared list.
void RestoreCommand(TfrmImageEditor& W) {
    TImageDraw* d = W.Document();
    if (!d) return;
    EndEffectBrush(W);
    if (d->DeleteCropShape()) d->Draw();
    // Back to the picture as it was opened (one undo step, drawn).
    d->ImageRestore();
    // The recorded effects no longer describe the picture.
    if (TDataTable* actions = d->FActionDT) {
        // Each item's action data is cleared before the table itself is emptied.
        for (int i = 0; i < actions->ItemCount(); ++i) TImageDraw::ClearActionData(actions->Items(i));
        actions->Clear();
    }
    if (auto* e = W.findChild<TEffectCommands*>()) e->RefreshThumbnails();
    W.RefreshIdle();
}

// Nothing changes unless the user answers yes.
void ReplaceOriginalCommand(TfrmImageEditor& W) {
    TImageDraw* d = W.Document();
    if (!d) return;
    if (!AskYesNo(&W, LangTextOr(1, kTextReplaceOriginal, "Replace the original picture with the edited one?")))
        return;
    d->SrcBmpToOriBmp();
    W.RefreshIdle();
}

// The document's filter index is one-based and clamped to the list, so 0 or a too-large value
// picks the first or last filter.
void ExportOriginalCommand(TfrmImageEditor& W) {
    TImageDraw* d = W.Document();
    if (!d) return;
    const QStringList filters = SaveDialogFilter().split(QStringLiteral(";;"));
    const int index = std::clamp(d->ExportGetFilterIndex(), 1, static_cast<int>(filters.size()));
    QString filter = filters[index - 1];
    // The original's own name, in the document's folder.
    const QString kept = UnescapeTableText(d->DT()->Props(DocProp::OriBmpFileName)->RawText());
    // Starts from the kept original's name, or the document's own name when none is kept, and
    // places it in the document's folder when the document has a file.
    QString start = QFileInfo(kept.isEmpty() ? d->FFileName : kept).fileName();
    if (!d->FFileName.isEmpty()) start = QFileInfo(d->FFileName).dir().filePath(start);
    const QString f = AskExportFileName ? AskExportFileName(&W, start, &filter)
                                        : QFileDialog::getSaveFileName(&W, QString(), start, SaveDialogFilter(), &filter,
                                                                       QFileDialog::DontConfirmOverwrite);
    if (f.isEmpty()) return;
    const QString name = EnsureExtension(f, QStringLiteral("jpg,png,gif,bmp"), SaveFilterIndex(filter));
    if (QFileInfo::exists(name) && !AskYesNo(&W, LangTextOr(1, kTextReplaceFile, "Replace the file?"))) return;
    try {
        d->ExportOriBmpAs(name);
    } catch (const std::exception& e) {
        // A failed export is reported to the user instead of reaching the event loop.
        W.Commands()->Report(QString::fromUtf8(e.what()));
    }
}

// The choice is stored in config row 1 before the strips are shown or hidden, so the next
// aboutToShow checks the item to match.
void ShowRulersCommand(TfrmImageEditor& W, bool Shown) {
    if (TCell* c = ConfigTable ? ConfigCell(1, kCellRulersShown) : nullptr) c->SetText(BoolCellText(Shown));
    if (TRulerStrips* r = Rulers(W)) r->SetShown(Shown);
}

// Each block is skipped when the control it extends is absent, so the function also works on a
// partial window.
void InstallWindowMenus(TfrmImageEditor& W) {
    TfrmImageEditor* w = &W;

    // Save as, on the save button's menu; its key is shown, the key hook
    // runs it.
    if (auto* b = W.findChild<QToolButton*>(QStringLiteral("sbSaveMenu"))) {
        auto* pmSave = new QMenu(b);
        pmSave->setObjectName(QStringLiteral("pmSave"));
        // The tab puts the shortcut text in the menu's key column; the item itself only runs from
        // the menu.
        QAction* saveAs = Item(*pmSave, "muSaveAs",
                               LangTextOr(kWindowTextSection, 269, "Save As...") + QLatin1Char('\t') + ShortcutText(QStringLiteral("sbSaveMenu")));
        QObject::connect(saveAs, &QAction::triggered, w, [w] {
            w->Commands()->SaveAsDialog();
            w->RefreshIdle();
        });
        b->setMenu(pmSave);
        b->setPopupMode(QToolButton::InstantPopup);
    }

    // Back to the picture as opened: beside the image commands.
    if (QWidget* ops = W.findChild<QWidget*>(QStringLiteral("pnlImageOps"))) {
        auto* btnRestore = new QToolButton(ops);
        btnRestore->setObjectName(QStringLiteral("btnRestore"));
        btnRestore->setAutoRaise(true);
        btnRestore->setIconSize(QSize(24, 24));
        btnRestore->setIcon(QIcon::fromTheme(QStringLiteral("document-revert")));
        // Falls back to a text caption when the icon theme has no such icon.
        if (btnRestore->icon().isNull()) btnRestore->setText(LangTextOr(kWindowTextSection, 270, "Restore"));
        btnRestore->setToolTip(WindowHint(QStringLiteral("btnRestore")));
        if (auto* g = qobject_cast<QGridLayout*>(ops->layout())) {
            const int n = g->count();
            // Fills a two-row grid column by column: with five items already placed, the button
            // goes to row 1, column 2.
            g->addWidget(btnRestore, n % 2, n / 2);
        } else if (ops->layout()) {
            ops->layout()->addWidget(btnRestore);
        }
        QObject::connect(btnRestore, &QToolButton::clicked, w, [w] { RestoreCommand(*w); });
    }

    // The rulers around the view.
    if (QWidget* panel = W.findChild<QWidget*>(QStringLiteral("pnlImage"))) new TRulerStrips(panel, W.Image());

    // The rest of "More".
    if (auto* more = W.findChild<QToolButton*>(QStringLiteral("sbMore"))) {
        // An existing "More" menu is extended; a new one is made only when the button has none.
        QMenu* pmMore = more->menu();
        if (!pmMore) {
            pmMore = new QMenu(more);
            pmMore->setObjectName(QStringLiteral("pmMore"));
            more->setMenu(pmMore);
            more->setPopupMode(QToolButton::InstantPopup);
        }
        more->setEnabled(true);
        // Colour channels have no command of their own: kept hidden.
        QAction* rgb = Item(*pmMore, "muRGBAdjust", WindowCaptionOr("muRGBAdjust", "RGB Adjust"));
        rgb->setVisible(false);
        pmMore->addSeparator();
        QAction* replace = Item(*pmMore, "muReplaceOriginal", WindowCaptionOr("muReplaceOriginal", "Replace Original Picture"));
        QObject::connect(replace, &QAction::triggered, w, [w] { ReplaceOriginalCommand(*w); });
        QAction* exportOri = Item(*pmMore, "muExportOriginal", WindowCaptionOr("muExportOriginal", "Export Original Picture..."));
        QObject::connect(exportOri, &QAction::triggered, w, [w] { ExportOriginalCommand(*w); });
        pmMore->addSeparator();
        QAction* rulers = Item(*pmMore, "muShowRulers", WindowCaptionOr("muShowRulers", "Show Rulers"));
        rulers->setCheckable(true);
        QObject::connect(rulers, &QAction::triggered, w, [w](bool On) { ShowRulersCommand(*w, On); });
        // The engine has no pixel test: the developer item stays hidden.
        QAction* pixels = Item(*pmMore, "muPixelsTest", QStringLiteral("Pixels Test"));
        pixels->setVisible(false);
        // Replace and export are enabled only when the document's FProfile names an existing file.
        // The rulers item mirrors the stored cell, and a missing table or cell shows it unchecked.
        QObject::connect(pmMore, &QMenu::aboutToShow, w, [w, replace, exportOri, rulers, pixels] {
            pixels->setVisible(false);
            const TImageDraw* d = w->Document();
            const bool project = d && !d->FProfile.isEmpty() && QFileInfo(d->FProfile).isFile();
            replace->setEnabled(project);
            exportOri->setEnabled(project);
            const TCell* c = ConfigTable ? ConfigCell(1, kCellRulersShown) : nullptr;
            rulers->setChecked(c && c->AsBool());
        });
    }

    // The main menu: language, settings (already there), help, skin, forum
    // and about, in that order.
    if (auto* btnMenu = W.findChild<QToolButton*>(QStringLiteral("btnMenu")); btnMenu && btnMenu->menu()) {
        QMenu* pmMenu = btnMenu->menu();
        QAction* settings = pmMenu->findChild<QAction*>(QStringLiteral("muSettings"));
        auto* muLanguage = new QMenu(CaptionOr("muLanguage", "语言", "Language"), pmMenu);
        muLanguage->setObjectName(QStringLiteral("muLanguage"));
        muLanguage->menuAction()->setObjectName(QStringLiteral("muLanguage"));
        // The language submenu goes just before the settings item.
        pmMenu->insertMenu(settings, muLanguage);
        // Each item's data holds its index, which is compared with CurrentLanguage.
        for (int i = 0; i < 3; ++i) {
            const QByteArray name = "muLang" + QByteArray::number(i);
            QAction* a = Item(*muLanguage, name.constData(), WindowCaption(QString::fromLatin1(name)));
            a->setCheckable(true);
            a->setData(i);
        }
        // The language follows the code page seen at the first run: the
        // menu shows it and choosing changes nothing.
        QObject::connect(muLanguage, &QMenu::aboutToShow, w, [muLanguage] {
            for (QAction* a : muLanguage->actions()) a->setChecked(a->data().toInt() == CurrentLanguage);
        });
        // Re-checking after a click undoes the clicked item's own toggle, so only the current
        // language stays checked.
        QObject::connect(muLanguage, &QMenu::triggered, w, [muLanguage] {
            for (QAction* a : muLanguage->actions()) a->setChecked(a->data().toInt() == CurrentLanguage);
        });
        QAction* help = Item(*pmMenu, "muHelp", WindowCaptionOr("muHelp", "Help"));
        QObject::connect(help, &QAction::triggered, w, [] { OpenPage(HelpPageAddress()); });
        QMenu* muSkin = SubMenu(*pmMenu, "muSkin", CaptionOr("muSkin", "皮肤", "Skin"));
        for (int i = 0; i < kSkinCount; ++i) {
            const QByteArray name = "muSkin" + QByteArray::number(i);
            QAction* a = Item(*muSkin, name.constData(), WindowCaption(QString::fromLatin1(name)));
            a->setCheckable(true);
            a->setData(i);
            QObject::connect(a, &QAction::triggered, w, [w, i] {
                // Without a config table, choosing a skin does nothing.
                if (ConfigTable) ChooseSkin(*ConfigTable, i, w);
            });
        }
        // Enabled states are read anew each time the menu opens, and the current skin is checked.
        QObject::connect(muSkin, &QMenu::aboutToShow, w, [muSkin] {
            for (QAction* a : muSkin->actions()) {
                const int i = a->data().toInt();
                a->setEnabled(SkinMenuItemEnabled(i));
                a->setChecked(i == CurrentSkinIndex);
            }
        });
        QAction* forum = Item(*pmMenu, "muForum", WindowCaptionOr("muForum", "Forum"));
        QObject::connect(forum, &QAction::triggered, w, [] { OpenPage(ForumPageAddress()); });
        pmMenu->addSeparator();
        QAction* about = Item(*pmMenu, "muAbout", WindowCaptionOr("muAbout", "About..."));
        // A local modal box, named for lookup, showing the about text as rich text.
        QObject::connect(about, &QAction::triggered, w, [w] {
            QMessageBox box(QMessageBox::Information, ProductTitle, AboutText(), QMessageBox::Ok, w);
            box.setObjectName(QStringLiteral("frmAbout"));
            box.setTextFormat(Qt::RichText);
            box.exec();
        });
    }

    // A modal dialog's end clears the Alt state it may have swallowed.
    qApp->installEventFilter(new TModalAltReset(W));
}

} // namespace varnoti
