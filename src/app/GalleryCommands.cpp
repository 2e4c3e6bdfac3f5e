/*
 * Connects the editor window with the picture gallery. It covers choosing and remembering the
 * gallery folder, opening or reusing the gallery window, the daily backup of the catalogue files,
 * and passing saved files and captures to the gallery. The gallery window is held through
 * GalleryWindow and SetGalleryWindow and survives being closed; it is replaced only when the
 * gallery folder differs from the open window's. Captures go through that window when it exists
 * and straight to the folder otherwise.
 */
#include "app/GalleryCommands.h"

#include "app/EditorCommands.h"
#include "app/ClipboardCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/Language.h"
#include "app/StartUp.h"
#include "gallery/BackupArchive.h"
#include "gallery/GalleryCells.h"
#include "gallery/GalleryStore.h"
#include "gallery/ui/ImageGalleryForm.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace varnoti {

namespace {

QStringList DefaultCategoryNames() {
    // Five category captions from language section 6, passed to a new gallery window.
    return {LangText(6, 30), LangText(6, 31), LangText(6, 32), LangText(6, 33), LangText(6, 37)};
}

TRow* GalleryRow() {
    if (!ConfigTable || ConfigTable->ItemCount() <= kCfgGalleryRow) return nullptr;
    return ConfigTable->Items(kCfgGalleryRow);
}

} // namespace

QString DefaultGalleryFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::homePath();
    QString name = LangText(6, 27);
    if (name.isEmpty()) name = QStringLiteral("My Gallery");
    // A slash in the translated name would create nested folders, so it is replaced to keep a
    // single folder under Pictures (or under the home folder when Pictures has no location).
    name.replace(u'/', u'_');
    return QDir(pictures).filePath(name);
}

QString ChooseGalleryFolder(QWidget* Parent, const QString& Suggested) {
    QDialog dlg(Parent);
    dlg.setObjectName(QStringLiteral("frmInitGalleryDir"));
    dlg.setWindowTitle(LangText(6, 27));
    auto* v = new QVBoxLayout(&dlg);
    v->addWidget(new QLabel(QObject::tr("Folder of the gallery's pictures:"), &dlg));
    auto* h = new QHBoxLayout;
    auto* edit = new QLineEdit(Suggested, &dlg);
    edit->setObjectName(QStringLiteral("editGalleryDir"));
    edit->setMinimumWidth(360);
    h->addWidget(edit, 1);
    auto* browse = new QPushButton(QObject::tr("Browse..."), &dlg);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setAutoDefault(false);
    QObject::connect(browse, &QPushButton::clicked, &dlg, [&dlg, edit] {
        const QString d = QFileDialog::getExistingDirectory(&dlg, QString(), edit->text(),
                                                            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (!d.isEmpty()) edit->setText(d);
    });
    h->addWidget(browse);
    v->addLayout(h);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->setObjectName(QStringLiteral("btnsGalleryDir"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    v->addWidget(buttons);
    // Repeats until the entered folder is non-empty, can be created and is writable, or until the
    // dialog is cancelled, which returns an empty string.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted) return QString();
        // Relative text is resolved against the current directory and then cleaned.
        const QString folder = QDir::cleanPath(QFileInfo(edit->text().trimmed()).absoluteFilePath());
        if (!edit->text().trimmed().isEmpty() && QDir().mkpath(folder) && QFileInfo(folder).isWritable()) {
            SetShareValue(AppId, 14, folder);
            if (ShareRow) {
                while (ShareRow->ItemCount() <= 14) ShareRow->AddItem(QString());
                ShareRow->Items(14)->SetText(EscapeTableText(folder));
            }
            return folder;
        }
        QMessageBox::information(&dlg, ProductTitle, QObject::tr("The folder %1 cannot be used.").arg(folder));
    }
}

void OpenGallery(TfrmImageEditor* Window) {
    QString folder = GalleryFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // An unset folder suggests the default; a configured folder that no longer exists is
        // offered again for confirmation or change.
        folder = ChooseGalleryFolder(Window, folder.isEmpty() ? DefaultGalleryFolder() : folder);
        if (folder.isEmpty()) return;
    }
    TfrmImageGallery* g = GalleryWindow();
    // An open gallery of a different folder is deleted so that a new one is built for the chosen
    // folder.
    if (g && QDir::cleanPath(g->Store().Folder()) != QDir::cleanPath(QFileInfo(folder).absoluteFilePath())) {
        delete g;
        g = nullptr;
    }
    // Once a day, before the window reads them: the catalogue files packed.
    if (TRow* row = GalleryRow(); row && GalleryBackupDue(*row, QDate::currentDate())) {
        // The open window saves first so the packed catalogue is current; a failed backup is only
        // reported, and the gallery still opens.
        if (g) g->Save();
        try {
            PackGalleryBackup(folder, *row, QDate::currentDate());
        } catch (const std::exception& e) {
            QMessageBox::warning(Window, ProductTitle, QString::fromUtf8(e.what()));
        }
    }
    if (!g) {
        g = new TfrmImageGallery(folder, GalleryRow(), DefaultCategoryNames(), Window);
        // Closing only hides the window, so the next call reuses it.
        g->setAttribute(Qt::WA_DeleteOnClose, false);
        SetGalleryWindow(g);
        g->OnEdit = [Window](const QString& File) {
            BringToFront(Window);
            Window->Commands()->OpenFileAsking(File);
        };
        g->OnInsert = [Window](const QStringList& Files) {
            BringToFront(Window);
            if (auto* c = Window->findChild<TClipboardCommands*>())
                for (const QString& f : Files) c->PasteImageFromFile(f);
        };
    }
    g->show();
    g->raise();
    g->activateWindow();
}

void GalleryFileSaved(const QString& FileName) {
    TfrmImageGallery* g = GalleryWindow();
    if (!g || FileName.isEmpty()) return;
    // Only files under the gallery's folder, matched by path prefix, refresh the window's edited
    // pictures.
    if (QFileInfo(FileName).absoluteFilePath().startsWith(g->Store().Folder())) g->RefreshEdited();
}

QString StoreCaptureInGallery(const TBitmap32& Bitmap, int FormatCell, QString* Error) {
    const QDateTime now = QDateTime::currentDateTime();
    if (TfrmImageGallery* g = GalleryWindow()) return g->AddCapture(Bitmap, FormatCell, now, Error);
    return SaveCaptureToGallery(GalleryFolder(), Bitmap, FormatCell, now, Error);
}

bool GalleryOutputsAvailable() {
    const QString folder = GalleryFolder();
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("Catalog.dat"))).isFile();
}

} // namespace varnoti
