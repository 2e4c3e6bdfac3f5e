#pragma once
// The clip art shipped with the program, imported into a new gallery: the
// list "IEStamp.db" in the clip-art folder names sub-folders (cell 0) and the
// category each becomes (cell 1); every picture file of a sub-folder becomes
// a picture of that category, named after its file.
//
// The list and the files are read like any file from disk: a bad row (a
// folder name with a path, an unusable category name), a file that gives no
// picture, and too many of anything are skipped with a message.

#include <QString>
#include <QStringList>

#include <vector>

namespace varnoti {

class TGalleryStore;

inline constexpr char kClipArtListName[] = "IEStamp.db";
inline constexpr int kMaxClipArtFolders = 64;
inline constexpr int kMaxClipArtFiles = 500;   // per folder
inline constexpr qint64 kMaxClipArtListBytes = 256 * 1024;

struct TClipArtFolder {
    QString Folder; // a plain name inside the clip-art folder
    QString Name;   // the category's name
};

// The usable rows of ClipArtDir + "IEStamp.db"; Notices gets what was
// skipped (nothing for a missing list: there is simply no clip art).
std::vector<TClipArtFolder> ReadClipArtList(const QString& ClipArtDir, QStringList* Notices);

// The picture files of one sub-folder, by name; at most kMaxClipArtFiles.
QStringList ClipArtFiles(const QString& ClipArtDir, const TClipArtFolder& Folder, QStringList* Notices);

struct TClipArtImport {
    int Category = -1; // the category made; -1 when none could be
    int Added = 0;
    int Skipped = 0;
};

// Makes category Folder.Name under the first top-level category and adds
// the folder's pictures to it.
TClipArtImport ImportClipArtFolder(TGalleryStore& Store, const QString& ClipArtDir, const TClipArtFolder& Folder,
                                   QStringList* Notices);

} // namespace varnoti
