// Writes the clip art shipped with the program: one sub-folder of PNG files
// per category and the list "IEStamp.db" (cell 0 the sub-folder, cell 1 the
// category's name) that a new gallery imports.
//
// Usage: varnoti_clipartgen OUTPUT-FOLDER
//        varnoti_clipartgen --sheet CLIPART-FOLDER OUTPUT.png
//        (a contact sheet of a clip-art folder, read back from its files,
//        on a checkerboard that shows the transparency)

#include "ClipArt.h"

#include "tables/KrDataTable.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

using namespace varnoti;

namespace {

// Each piece of art is written through QSaveFile, so a failed write or commit leaves no
// half-written PNG at that path. The first failure returns 1 at once: files already written stay,
// and IEStamp.db is not written.
int Write(const QString& out) {
    const std::vector<mediaart::TClipArt> art = mediaart::DrawClipArt();
    TDataTable list;
    QStringList folders;
    for (const auto& a : art) {
        const QString dir = QDir(out).filePath(a.Folder);
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "clipartgen: cannot create %s\n", qPrintable(dir));
            return 1;
        }
        QSaveFile f(QDir(dir).filePath(a.Name + QStringLiteral(".png")));
        if (!f.open(QIODevice::WriteOnly) || !a.Image.save(&f, "PNG") || !f.commit()) {
            std::fprintf(stderr, "clipartgen: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
        // Only the first item seen for a folder adds a list row, so that item's Category names the
        // folder. Later items of the same folder with another Category are not recorded. Rows
        // follow the order in which folders first appear.
        if (!folders.contains(a.Folder)) {
            folders << a.Folder;
            // The text "," gives the row two cells, 0 and 1, which are then filled.
            TRow* r = list.AddItem(QStringLiteral(","));
            r->Items(0)->SetText(a.Folder);
            r->Items(1)->SetText(a.Category);
        }
    }
    // SaveAs reports failure by throwing, so the exception is turned into exit code 1 here.
    try {
        list.SaveAs(QDir(out).filePath(QStringLiteral("IEStamp.db")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clipartgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Every file in each listed sub-folder becomes a cell, sorted by name. A file QImage cannot read
// gives a null image and draws nothing above its label. A Load failure is left to the handler in
// main.
int Sheet(const QString& dir, const QString& out) {
    TDataTable list;
    list.Load(QDir(dir).filePath(QStringLiteral("IEStamp.db")));
    std::vector<std::pair<QString, QImage>> cells;
    for (int i = 0; i < list.ItemCount(); ++i) {
        const QString sub = list.Items(i)->Items(0)->Text();
        for (const QFileInfo& f : QDir(QDir(dir).filePath(sub)).entryInfoList(QDir::Files, QDir::Name))
            cells.emplace_back(sub + u'/' + f.completeBaseName(), QImage(f.absoluteFilePath()));
    }
    const int cols = 6, cw = 160, ch = 170;
    // Ceiling division: 13 cells give (13 + 5) / 6 = 3 rows. With no cells the sheet has zero
    // height, its save fails, and the result is 1.
    const int rows = (static_cast<int>(cells.size()) + cols - 1) / cols;
    QImage sheet(cols * cw, rows * ch, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x = static_cast<int>(i % cols) * cw, y = static_cast<int>(i / cols) * ch;
        // The 128-pixel box is centred in the 160-wide cell (16 + 128 + 16). The label sits below
        // it at y + 140.
        const QRect box(x + 16, y + 8, 128, 128);
        // Checker squares of 16 pixels alternate by parity of (tx + ty) / 16. For example, tx = 16
        // and ty = 0 gives 1, a grey square.
        for (int ty = 0; ty < 128; ty += 16)
            for (int tx = 0; tx < 128; tx += 16)
                p.fillRect(box.left() + tx, box.top() + ty, 16, 16,
                           ((tx + ty) / 16) % 2 ? QColor(204, 204, 204) : QColor(250, 250, 250));
        p.drawImage(box.topLeft(), cells[i].second);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y + 140, cw, 24), Qt::AlignCenter, cells[i].first);
    }
    p.end();
    return sheet.save(out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be set before QGuiApplication is built, so the tool runs without
    // a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        if (argc == 4 && std::strcmp(argv[1], "--sheet") == 0)
            return Sheet(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        if (argc == 2) return Write(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clipartgen: %s\n", e.what());
        return 1;
    }
    // Any other argument count ends here with exit code 2.
    std::fprintf(stderr, "usage: varnoti_clipartgen OUTPUT-FOLDER | --sheet CLIPART-FOLDER OUTPUT.png\n");
    return 2;
}
