/*
 * Reads the clip-art list, collects the files of each listed sub-folder, and turns each folder
 * into a new category of the gallery store, filled with pictures. ReadClipArtList checks the rows
 * and caps their number; ClipArtFiles lists the plain files of one folder, capped per folder;
 * ImportClipArtFolder joins the two through the store. Each problem goes to Notices as one line,
 * and Notices may be null in every function.
 */
#include "gallery/ClipArtImport.h"

#include "gallery/CategoryTree.h"
#include "gallery/GalleryCells.h"
#include "gallery/GalleryStore.h"
#include "tables/KrDataTable.h"

#include <QDir>
#include <QFileInfo>

namespace varnoti {

namespace {

bool IsPlainFolderName(const QString& Name) {
    // Refuses ".", "..", separators, line breaks and NUL, so the name stays a single direct
    // sub-folder of the clip-art folder.
    return !Name.isEmpty() && Name.size() <= 64 && Name != QStringLiteral(".") && Name != QStringLiteral("..") &&
           !Name.contains(u'/') && !Name.contains(u'\\') && !Name.contains(u'\n') && !Name.contains(u'\r') &&
           !Name.contains(QChar(0));
}

} // namespace

std::vector<TClipArtFolder> ReadClipArtList(const QString& ClipArtDir, QStringList* Notices) {
    std::vector<TClipArtFolder> out;
    const QString path = QDir(ClipArtDir).filePath(QString::fromLatin1(kClipArtListName));
    const QFileInfo info(path);
    // A missing list is not an error: the result is empty and no notice is added.
    if (!info.isFile()) return out;
    const auto note = [&](const QString& Text) {
        if (Notices) *Notices << Text;
    };
    // The size is checked before Load, so an oversized file is never parsed.
    if (info.size() > kMaxClipArtListBytes) {
        note(QStringLiteral("The clip-art list %1 is too large and was not read.").arg(path));
        return out;
    }
    TDataTable t;
    try {
        t.Load(path);
    } catch (const std::exception& e) {
        note(QStringLiteral("The clip-art list %1 could not be read: %2").arg(path, QString::fromUtf8(e.what())));
        return out;
    }
    for (int i = 0; i < t.ItemCount(); ++i) {
        const TRow& r = *t.Items(i);
        const QString folder = r.ItemCount() > 0 ? r.Items(0)->Text() : QString();
        const QString name = r.ItemCount() > 1 ? r.Items(1)->Text() : QString();
        if (!IsPlainFolderName(folder) || !IsValidCategoryName(name)) {
            // Rows are counted from 1 in the message.
            note(QStringLiteral("Clip-art list row %1 was skipped: it names no usable folder and category.").arg(i + 1));
            continue;
        }
        // The cap is tested only after a row proves usable, so bad rows take up no places and the
        // notice appears only when one more usable row follows a full list.
        if (static_cast<int>(out.size()) == kMaxClipArtFolders) {
            note(QStringLiteral("The clip-art list has more than %1 folders; the rest were skipped.")
                     .arg(kMaxClipArtFolders));
            break;
        }
        out.push_back({folder, name});
    }
    return out;
}

QStringList ClipArtFiles(const QString& ClipArtDir, const TClipArtFolder& Folder, QStringList* Notices) {
    QDir dir(QDir(ClipArtDir).filePath(Folder.Folder));
    QStringList files;
    if (!dir.exists()) {
        if (Notices) *Notices << QStringLiteral("The clip-art folder %1 is missing.").arg(dir.path());
        return files;
    }
    // Regular files only: links could lead anywhere.
    const QFileInfoList list = dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    for (const QFileInfo& f : list) {
        // Files arrive sorted by name; once kMaxClipArtFiles are listed, the next file adds the
        // notice and ends the loop.
        if (files.size() == kMaxClipArtFiles) {
            if (Notices)
                *Notices << QStringLiteral("The clip-art folder %1 has more than %2 files; the rest were skipped.")
                                .arg(dir.path())
                                .arg(kMaxClipArtFiles);
            break;
        }
        files << f.absoluteFilePath();
    }
    return files;
}

TClipArtImport ImportClipArtFolder(TGalleryStore& Store, const QString& ClipArtDir, const TClipArtFolder& Folder,
                                   QStringList* Notices) {
    TClipArtImport result;
    const std::vector<int>& roots = Store.Tree().Roots();
    // Without a top-level category, nothing is created.
    if (roots.empty()) {
        if (Notices) *Notices << QStringLiteral("The gallery has no category to hold the clip art.");
        return result;
    }
    // Files are listed before the category is made, so a missing folder still produces an empty
    // category.
    const QStringList files = ClipArtFiles(ClipArtDir, Folder, Notices);
    result.Category = Store.CreateCategory(roots.front(), true, Folder.Name);
    if (result.Category < 0) return result;
    for (const QString& f : files) {
        QString error;
        // A non-negative result counts as added; a failure is counted as skipped with the store's
        // error text, and the loop goes on.
        if (Store.CreateImageData(f, result.Category, -1, &error) >= 0) {
            ++result.Added;
        } else {
            ++result.Skipped;
            if (Notices) *Notices << QStringLiteral("Clip art %1 was skipped: %2").arg(QFileInfo(f).fileName(), error);
        }
    }
    return result;
}

} // namespace varnoti
