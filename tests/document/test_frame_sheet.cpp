// A contact sheet of every pad, band, pattern and edge frame of the Media
// catalogues (with the values the frames dialog starts from) and of the
// watermark placements, over the sample picture: written to
// frames_contact_sheet.png in the build folder for a look by eye. The checks
// catch a frame that changes nothing or loses the picture.

#include "DocTestSupport.h"
#include "support/TestPaths.h"

#include "document/Frames.h"
#include "document/Watermark.h"
#include "effects/MediaCatalog.h"
#include "tables/RowCells.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

using namespace varnoti;

namespace {

// Builds one framed picture for each row of the four frame catalogues in the Media folder, and one
// watermarked document for each placement, and saves them all on a six-column sheet named
// frames_contact_sheet.png. Sample supplies the 160 x 120 picture that every frame starts from.
// Numbers turns a default-value text into the six arguments the pad and band makers take. TSheet
// collects captioned images in the order they are added and paints them. Every frame must succeed,
// must differ from the sample, and must keep the sample's centre pixel at the offset it reports.
constexpr int kW = 160, kH = 120;
// Each cell is 200 x 180, and its bottom 20 rows hold the caption.
constexpr int kCellW = 200, kCellH = 180;

// Falls back to a painted gradient when the sample file is missing or fails to load. Either way
// the result is scaled, ignoring aspect ratio, to exactly kW x kH, so the centre checks at (kW /
// 2, kH / 2) always land inside the picture.
TBitmap32 Sample() {
    QImage img;
    const QString path = varnoti::test::InBinaryDir(QStringLiteral("src/app/Media/Sample.jpg"));
    if (QFile::exists(path)) img.load(path);
    if (img.isNull()) {
        img = QImage(kW, kH, QImage::Format_ARGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, kW, kH);
        g.setColorAt(0, QColor(240, 180, 110));
        g.setColorAt(1, QColor(70, 110, 190));
        p.fillRect(img.rect(), g);
    }
    return TBitmap32::FromImage(
        img.scaled(kW, kH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32));
}

// Parts that are not numbers become 0 through toInt. Zeros pad the list to at least six entries,
// so v[0] to v[5] are always valid: "10.3" gives 10, 3, 0, 0, 0, 0.
std::vector<int> Numbers(const QString& Text) {
    std::vector<int> v;
    for (const QString& p : Text.split(u'.')) v.push_back(p.toInt());
    while (v.size() < 6) v.push_back(0);
    return v;
}

struct TSheet {
    std::vector<std::pair<QString, QImage>> Cells;
    void Add(const QString& Caption, const TBitmap32& B) { Cells.emplace_back(Caption, B.ToImage()); }
    QImage Render() const {
        const int cols = 6;
        // Rounds up, so 13 cells in 6 columns give 3 rows.
        const int rows = (int(Cells.size()) + cols - 1) / cols;
        QImage sheet(cols * kCellW, rows * kCellH, QImage::Format_ARGB32);
        sheet.fill(QColor(200, 200, 200));
        QPainter p(&sheet);
        // A checkerboard under each cell shows transparency.
        for (size_t i = 0; i < Cells.size(); ++i) {
            const int x = int(i % cols) * kCellW, y = int(i / cols) * kCellH;
            // Only the picture area gets the checkerboard; the caption strip keeps the sheet's
            // grey. Because cx and cy step by 8, (cx + cy) / 8 alternates from one square to the
            // next.
            for (int cy = 0; cy < kCellH - 20; cy += 8)
                for (int cx = 0; cx < kCellW; cx += 8)
                    p.fillRect(x + cx, y + cy, 8, 8, ((cx + cy) / 8) % 2 ? QColor(230, 230, 230) : Qt::white);
            // Fits the image into 192 x 152 with its aspect ratio kept, then centres it across the
            // cell and within the area above the caption, 4 px below the cell top.
            const QImage img = Cells[i].second.scaled(kCellW - 8, kCellH - 28, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(x + (kCellW - img.width()) / 2, y + 4 + (kCellH - 28 - img.height()) / 2, img);
            p.setPen(Qt::black);
            p.drawText(QRect(x, y + kCellH - 20, kCellW, 20), Qt::AlignCenter, Cells[i].first);
        }
        return sheet;
    }
};

TEST(FrameSheet, EveryCatalogueFrameAndWatermarkPlacement) {
    const QString media = varnoti::test::InBinaryDir(QStringLiteral("src/app/Media"));
    const TBitmap32 s = Sample();
    TSheet sheet;
    int frames = 0;
    // Tabs 0 to 3 go to the pad, band, pattern and edge makers. A catalogue that fails to load is
    // skipped here and is caught by the count check after the loop.
    for (int tab = 0; tab < 4; ++tab) {
        TDataTable dt;
        if (!LoadFrameCatalog(dt, FrameCatalogFileName(media, tab), tab)) continue;
        for (int i = 0; i < dt.ItemCount(); ++i) {
            const TRow& row = *dt.Items(i);
            // Column 5 of a catalogue row holds the mode and column 4 the caption name.
            const int mode = RowInt(row, 5);
            const QString name = RowText(row, 4);
            TFrameResult r;
            bool ok = false;
            if (tab <= 1) {
                // Band frames take three times the first default value as their width.
                const std::vector<int> v = Numbers(FrameDefaultText(tab, mode));
                ok = tab == 0 ? MakePadFrame(s, mode, v[0], v[1], v[2], v[3], v[4], v[5], r)
                              : MakeBandFrame(s, mode, v[0] * 3, v[1], v[2], nullptr, clWhite32, false, r);
            } else if (tab == 2) {
                const TDataTable* bands = MediaBands(row);
                ASSERT_NE(bands, nullptr) << name.toStdString();
                ok = MakePatternFrame(s, *bands, clWhite32, r);
            } else {
                const TBitmap32* mask = MediaPicture(row);
                ASSERT_NE(mask, nullptr) << name.toStdString();
                ok = MakeEdgeFrame(s, *mask, 100, clWhite, r);
            }
            ASSERT_TRUE(ok) << name.toStdString();
            EXPECT_FALSE(r.Bmp == s) << "frame " << tab << "/" << mode << " changed nothing";
            // The picture's centre still shows.
            EXPECT_EQ(r.Bmp.Pixel(r.Left + kW / 2, r.Top + kH / 2), s.Pixel(kW / 2, kH / 2)) << tab << "/" << mode;
            sheet.Add(QStringLiteral("%1 %2 %3").arg(tab).arg(mode).arg(name), r.Bmp);
            ++frames;
        }
    }
    // The sum is the smallest total of rows expected across the four catalogues.
    EXPECT_GE(frames, 10 + 16 + 1 + 1) << "the Media frame catalogues were not found in " << media.toStdString();

    // Watermark placements: five fixed places and tiled, turned and translucent.
    QTemporaryDir dir;
    const QString wm = dir.filePath(QStringLiteral("wm.png"));
    // The mark is written to a temporary file because AddWatermark takes a file path.
    QImage mark(48, 20, QImage::Format_ARGB32);
    mark.fill(QColor(20, 20, 140));
    {
        QPainter p(&mark);
        p.setPen(Qt::white);
        p.drawText(mark.rect(), Qt::AlignCenter, QStringLiteral("WM"));
    }
    ASSERT_TRUE(mark.save(wm));
    varnoti::test::TDocFixture f(varnoti::test::BlankSource(kW, kH));
    f.Doc.FSrcBmp = s;
    const char* places[] = {"top-left", "top-right", "bottom-left", "bottom-right", "centre"};
    // Values 0 to 4 of loc index places; loc 5 is the tiled case, drawn at 30 degrees as its
    // caption says. Every placement is added to the same document.
    for (int loc = 0; loc <= 5; ++loc) {
        const bool tiled = loc == 5;
        ASSERT_TRUE(AddWatermark(f.Doc, wm, tiled ? 1 : 0, loc, 5, 5, 10, 10, tiled ? 30 : 0, 200, false, 0));
        // The bitmap is rebuilt and redrawn so that FBitmap includes the watermark just added.
        f.Doc.InitBitmap();
        f.Doc.Draw();
        TBitmap32 out = *f.Doc.FBitmap;
        EXPECT_FALSE(out == s);
        sheet.Add(tiled ? QStringLiteral("watermark tiled 30°") : QStringLiteral("watermark %1").arg(QLatin1String(places[loc])), out);
    }
    const QString file = varnoti::test::InBinaryDir(QStringLiteral("frames_contact_sheet.png"));
    ASSERT_TRUE(sheet.Render().save(file));
}

} // namespace
