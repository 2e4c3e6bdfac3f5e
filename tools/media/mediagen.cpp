// Builds the Media catalogue files: draws every picture (MediaArt.cpp),
// fills each catalogue's table and packs it with the program's own
// container writer, so the files are read back by the same table code.
//
// Usage: varnoti_mediagen EFFECT-ROWS-FILE OUTPUT-FOLDER
//   EFFECT-ROWS-FILE  the effect catalogue's rows as a table text (line
//                     breaks are ignored); rows naming a texture get it drawn.

#include "MediaArt.h"

#include "effects/MediaCatalog.h"
#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#include <functional>
#include <map>

using namespace varnoti;
using namespace mediaart;

namespace {

// The conversion to ARGB32 first means FromImage always receives that one pixel format, whatever
// format the drawing code returned.
TBitmap32 Bmp(const QImage& img) { return TBitmap32::FromImage(img.convertToFormat(QImage::Format_ARGB32)); }

// A row of the given cells (the rest empty) with at least Count cells.
TRow* AddRow(TDataTable& t, int count, std::initializer_list<std::pair<int, QString>> cells) {
    // Starts from Count empty strings and overwrites the listed indexes, then joins with commas.
    // Count 17 gives 16 commas, so the row text has 17 cells. Every listed index must be below
    // Count, or texts[i] is out of range.
    QStringList texts;
    for (int i = 0; i < count; ++i) texts << QString();
    for (const auto& [i, v] : cells) texts[i] = v;
    return t.AddItem(texts.join(u','));
}

QString N(int v) { return QString::number(v); }

bool Save(const QString& dir, const QString& name, const QByteArray& bytes) {
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any earlier
    // file untouched. A short write is when write returns fewer bytes than the array holds.
    QSaveFile f(dir + u'/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "mediagen: cannot write %s\n", qPrintable(f.fileName()));
        return false;
    }
    return true;
}

// The rows text is parsed as one table after removing CR and LF. Each row must have at least 17
// cells. Cell 14 names the texture: an empty cell skips the row, and a name missing from scenes
// fails the whole step. Nothing is written unless every row passes.
bool Effects(const QString& rowsFile, const QString& out) {
    QFile f(rowsFile);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mediagen: cannot read %s\n", qPrintable(rowsFile));
        return false;
    }
    QString text = QString::fromUtf8(f.readAll());
    text.remove(u'\r');
    text.remove(u'\n');
    TDataTable t;
    t.Init(text);
    // Maps each texture file name to the function that draws it at a given width and height.
    const std::map<QString, std::function<QImage(int, int)>> scenes = {
        {QStringLiteral("sunshine.jpg"), SceneSunshine}, {QStringLiteral("sunny.jpg"), SceneSunny},
        {QStringLiteral("droplet.jpg"), SceneDroplet},   {QStringLiteral("heart.jpg"), SceneHeart},
        {QStringLiteral("snow.jpg"), SceneSnow},         {QStringLiteral("star.jpg"), SceneStar},
    };
    for (int i = 0; i < t.ItemCount(); ++i) {
        TRow& row = *t.Items(i);
        if (row.ItemCount() < 17) {
            std::fprintf(stderr, "mediagen: effect row %d has %d cells, 17 expected\n", i, row.ItemCount());
            return false;
        }
        const QString name = row.Items(14)->Text();
        if (name.isEmpty()) continue;
        const auto it = scenes.find(name);
        if (it == scenes.end()) {
            std::fprintf(stderr, "mediagen: no drawing for texture %s\n", qPrintable(name));
            return false;
        }
        // Each scene is drawn once at 640 x 480. Picture gets that image, and the 160 x 120
        // preview below is scaled from it.
        const QImage big = it->second(640, 480);
        TMediaRowData& d = MediaRowData(row);
        d.Picture = Bmp(big);
        // A small copy for the catalogue's previews, scaled from the big one.
        d.Picture2 = Bmp(big.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return Save(out, QStringLiteral("Effects.dat"), WriteMediaContainer(t, TMediaLayout::Effects, false, 88));
}

bool Pattern(const QString& out) {
    TDataTable t;
    int i = 0;
    // Rows follow the order of Patterns(). Cell 0 numbers them from 0, cell 1 is 0, the two names
    // go in cells 2 and 3, and the file in 14.
    for (const TPattern& p : Patterns()) {
        TRow* row = AddRow(t, 17, {{0, N(i++)}, {1, N(0)}, {2, p.Zh}, {3, p.En}, {14, p.File}});
        MediaRowData(*row).Picture = Bmp(p.Image);
    }
    return Save(out, QStringLiteral("Pattern.dat"), WriteMediaContainer(t, TMediaLayout::Pattern, false, 92));
}

bool Brush(const QString& out) {
    // Cells 8 (fixed spacing), 9 (spacing, or the width's divisor) and 10
    // (added to width div cell 9). Row 1 is drawn with the offset margin.
    const struct {
        const char *Zh, *En, *File;
        bool Fixed;
        int Spacing, Add;
    } brushes[] = {
        {"柔边圆", "Soft round", "soft.bmp", false, 4, 1},
        {"喷溅", "Spray", "spray.bmp", true, 14, 0},
        {"粉笔", "Chalk", "chalk.bmp", false, 3, 1},
        {"星形", "Star", "star.bmp", false, 1, 4},
        {"叶片", "Leaf", "leaf.bmp", false, 2, 2},
    };
    TDataTable t;
    int i = 0;
    // The loop index i both numbers the row and selects the shape for BrushShape, so each table
    // row matches the shape drawn for it. Cell 8 is "-1" for a fixed spacing and "0" otherwise.
    for (const auto& b : brushes) {
        TRow* row = AddRow(t, 17,
                           {{0, N(i)}, {2, QString::fromUtf8(b.Zh)}, {3, QString::fromUtf8(b.En)},
                            {8, b.Fixed ? QStringLiteral("-1") : QStringLiteral("0")}, {9, N(b.Spacing)},
                            {10, N(b.Add)}, {14, QString::fromUtf8(b.File)}});
        const QImage shape = BrushShape(i, 64);
        TMediaRowData& d = MediaRowData(*row);
        d.Picture = Bmp(shape);
        // The 32-pixel thumbnail comes from the 64-pixel shape just drawn, not from a second
        // drawing.
        d.Picture2 = Bmp(BrushThumb(shape, 32));
        ++i;
    }
    return Save(out, QStringLiteral("Brush.dat"), WriteMediaContainer(t, TMediaLayout::Brush));
}

bool Presets(const QString& out) {
    // The six built-in shadow and reflection presets, each with its picture.
    const int shadows[6][6] = {{45, 4, 0, 3, 0, 175},  {135, 4, 0, 3, 0, 175}, {225, 4, 0, 3, 0, 175},
                               {315, 4, 0, 3, 0, 175}, {45, 0, 3, 10, 0, 200}, {45, 0, 8, 20, 0, 255}};
    TDataTable s;
    for (int i = 0; i < 6; ++i) {
        const int* v = shadows[i];
        // The six shadow values go to cells 0–5, and cell 6 is 0. ShadowThumb receives values 0–3
        // and 5; value 4 is only stored in the table.
        TRow* row = AddRow(s, 17,
                           {{0, N(v[0])}, {1, N(v[1])}, {2, N(v[2])}, {3, N(v[3])}, {4, N(v[4])}, {5, N(v[5])},
                            {6, N(0)}, {14, QStringLiteral("shadow%1.png").arg(i + 1)}});
        MediaRowData(*row).Picture = Bmp(ShadowThumb(v[0], v[1], v[2], v[3], v[5], 48));
    }
    const int reflections[6][4] = {{0, 0, 175, 50}, {0, 0, 175, 60}, {0, 0, 175, 75},
                                   {0, 0, 175, 90}, {0, 2, 175, 60}, {0, 2, 175, 75}};
    TDataTable r;
    for (int i = 0; i < 6; ++i) {
        const int* v = reflections[i];
        // The four reflection values fill cells 1, 3, 5 and 6. File names are numbered from 1, so
        // the first row is reflect1.png.
        TRow* row = AddRow(r, 17,
                           {{1, N(v[0])}, {3, N(v[1])}, {5, N(v[2])}, {6, N(v[3])},
                            {14, QStringLiteral("reflect%1.png").arg(i + 1)}});
        MediaRowData(*row).Picture = Bmp(ReflectionThumb(v[0], v[1], v[2], v[3], 48));
    }
    // Because of &&, Reflection.dat is not written when Shadow.dat fails.
    return Save(out, QStringLiteral("Shadow.dat"), WriteMediaContainer(s, TMediaLayout::Preset)) &&
           Save(out, QStringLiteral("Reflection.dat"), WriteMediaContainer(r, TMediaLayout::Preset));
}

// Frame rows: 0, tab, Chinese name, empty, English name, mode, ..., 14 file.
TRow* FrameRow(TDataTable& t, int tab, int mode, const char* zh, const char* en, const QString& file) {
    // Frame rows have 18 cells. Cell 3 stays empty between the two names.
    return AddRow(t, 18,
                  {{0, N(0)}, {1, N(tab)}, {2, QString::fromUtf8(zh)}, {4, QString::fromUtf8(en)}, {5, N(mode)},
                   {14, file}});
}

bool Frames(const QString& out) {
    const char* padNames[10][2] = {{"单色", "Plain"},     {"三色", "Triple"},   {"圆角", "Rounded"},
                                   {"切角", "Cut corner"}, {"相纸", "Polaroid"}, {"胶片", "Banner"},
                                   {"圆形", "Circle"},     {"椭圆", "Oval"},     {"斜圆角 1", "Leaf 1"},
                                   {"斜圆角 2", "Leaf 2"}};
    TDataTable pad;
    for (int mode = 1; mode <= 10; ++mode) {
        // Modes run from 1, so mode indexes padNames[mode - 1]. The file name carries the same
        // number, for example pad3.bmp for mode 3.
        TRow* row = FrameRow(pad, 0, mode, padNames[mode - 1][0], padNames[mode - 1][1],
                             QStringLiteral("pad%1.bmp").arg(mode));
        MediaRowData(*row).Picture = Bmp(PadFrameThumb(mode, 78, 66));
    }
    const char* bandNames[16][2] = {
        {"圆角", "Rounded"},   {"八边形", "Octagon"},   {"圆形", "Circle"},       {"椭圆", "Oval"},
        {"对角圆 1", "Leaf 1"}, {"对角圆 2", "Leaf 2"},  {"菱形", "Diamond"},      {"四角星", "Star 4"},
        {"六边形", "Hexagon"}, {"六角星", "Star 6"},    {"盾形", "Shield"},        {"心形", "Heart"},
        {"屋形", "House"},     {"倒五边形", "Pennant"}, {"上圆角", "Arch"},        {"下圆角", "Cup"}};
    TDataTable band;
    for (int mode = 1; mode <= 16; ++mode) {
        TRow* row = FrameRow(band, 1, mode, bandNames[mode - 1][0], bandNames[mode - 1][1],
                             QStringLiteral("band%1.bmp").arg(mode));
        MediaRowData(*row).Picture = Bmp(BandFrameThumb(mode, 78, 66));
    }

    // Pattern frames: three bands (inner, middle, outer), the middle one a
    // tiled picture, the others solid; previews drawn the same way.
    const struct {
        const char *Zh, *En;
        int Tile;
        QColor Ink, Paper, Inner, Outer;
        int Wi, Wm, Wo;
        bool Corner;
    } patterns[] = {
        {"麻绳", "Rope", 0, QColor(176, 130, 70), QColor(244, 232, 206), QColor(120, 84, 44), QColor(92, 62, 32), 2, 10, 4, false},
        {"珍珠", "Pearls", 1, QColor(226, 222, 214), QColor(40, 40, 52), QColor(200, 170, 90), QColor(40, 40, 52), 2, 10, 3, false},
        {"回纹", "Key", 2, QColor(150, 40, 36), QColor(246, 230, 196), QColor(150, 40, 36), QColor(150, 40, 36), 2, 12, 3, true},
        {"棋盘", "Checker", 3, QColor(30, 30, 34), QColor(246, 246, 240), QColor(30, 30, 34), QColor(200, 40, 50), 1, 8, 5, false},
        {"小花", "Flowers", 4, QColor(226, 110, 150), QColor(236, 248, 234), QColor(120, 170, 110), QColor(120, 170, 110), 2, 12, 3, false},
        {"爱心", "Hearts", 5, QColor(220, 60, 90), QColor(255, 236, 240), QColor(220, 60, 90), QColor(250, 190, 205), 2, 10, 4, false},
        {"点线", "Morse", 6, QColor(40, 90, 150), QColor(236, 244, 252), QColor(40, 90, 150), QColor(40, 90, 150), 1, 8, 2, false},
    };
    TDataTable pat;
    int index = 0;
    for (const auto& p : patterns) {
        ++index;
        TRow* row = FrameRow(pat, 2, index, p.Zh, p.En, QStringLiteral("pattern%1.dat").arg(index));
        // The band table is built here and moved into the row's data at the end of the loop.
        // bandRow captures it by reference, so every band and the preview must be added before
        // that move.
        auto bands = std::make_unique<TDataTable>();
        auto bandRow = [&](bool solid, QColor c, int width, bool shade) {
            // Packs the colour with red in the low byte. For QColor(176, 130, 70) this is 176 +
            // 130·256 + 70·65536 = 4620976.
            const int tcolor = c.red() | (c.green() << 8) | (c.blue() << 16);
            // Each band row has 20 cells. Cell 1 is "-1" for a solid band and "0" for the tiled
            // one. Cell 3 is "1" only on the tiled band of a Corner pattern. Cell 5 marks the
            // shaded band, and the one width fills cells 10–13.
            return AddRow(*bands, 20,
                          {{0, QStringLiteral("-1")}, {1, solid ? QStringLiteral("-1") : QStringLiteral("0")},
                           {2, N(tcolor)}, {3, (!solid && p.Corner) ? QStringLiteral("1") : QString()},
                           {5, shade ? QStringLiteral("-1") : QStringLiteral("0")}, {6, N(3)}, {10, N(width)},
                           {11, N(width)}, {12, N(width)}, {13, N(width)}});
        };
        // Bands are added inner, middle, outer, in that order. Only the middle band gets a
        // picture, a 16-pixel tile in its ink and paper colours.
        bandRow(true, p.Inner, p.Wi, false);
        TRow* middle = bandRow(false, p.Paper, p.Wm, false);
        MediaRowData(*middle).Picture = Bmp(FrameTile(p.Tile, 16, p.Ink, p.Paper));
        bandRow(true, p.Outer, p.Wo, true);

        // Preview 78 x 71: bands drawn around a miniature at a third of their widths.
        QImage prev = NewImage(78, 71, Qt::white);
        {
            QPainter q(&prev);
            q.setRenderHint(QPainter::Antialiasing);
            // Integer widths with floors. For Rope, Wo 4 gives 3, Wm 10 gives 20 / 3 = 6, and Wi
            // stays 2. The 78 x 71 rectangle then shrinks to 72 x 65, then 60 x 53, and the
            // miniature gets 56 x 49.
            const double wo = std::max(1, p.Wo / 2 + 1), wm = std::max(3, p.Wm * 2 / 3), wi = std::max(1, p.Wi);
            QRectF r = prev.rect();
            q.fillRect(r, p.Outer);
            r.adjust(wo, wo, -wo, -wo);
            // The preview's tile is drawn again at the preview band width wm, not at the stored
            // size of 16.
            const QImage tile = FrameTile(p.Tile, int(wm), p.Ink, p.Paper);
            q.fillRect(r, QBrush(tile));
            r.adjust(wm, wm, -wm, -wm);
            q.fillRect(r, p.Inner);
            r.adjust(wi, wi, -wi, -wi);
            q.drawImage(r, Miniature(78, 71));
        }
        // The preview goes on the band table's property row, not on the catalogue row.
        MediaRowData(*bands->PropertyRow()).Picture = Bmp(prev);
        MediaRowData(*row).Bands = std::move(bands);
    }

    const char* edgeNames[6][2] = {{"撕纸", "Torn paper"}, {"笔刷", "Brush stroke"}, {"喷溅", "Spray"},
                                   {"柔和椭圆", "Soft oval"}, {"邮票", "Stamp"},     {"柔和方框", "Soft box"}};
    TDataTable edge;
    for (int i = 0; i < 6; ++i) {
        // EdgeMask takes the 0-based i while the row's mode and file name use i + 1. The masks are
        // drawn at 320 x 240.
        TRow* row = FrameRow(edge, 3, i + 1, edgeNames[i][0], edgeNames[i][1], QStringLiteral("edge%1.png").arg(i + 1));
        MediaRowData(*row).Picture = Bmp(EdgeMask(i, 320, 240));
    }
    // Every frame catalogue is written with the third argument true. The && chain stops at the
    // first failed file, so later ones are not written.
    return Save(out, QStringLiteral("frame0.dat"), WriteMediaContainer(pad, TMediaLayout::FramePad, true)) &&
           Save(out, QStringLiteral("frame1.dat"), WriteMediaContainer(band, TMediaLayout::FramePad, true)) &&
           Save(out, QStringLiteral("frame2.dat"), WriteMediaContainer(pat, TMediaLayout::FramePattern, true, 92)) &&
           Save(out, QStringLiteral("frame3.dat"), WriteMediaContainer(edge, TMediaLayout::FrameEdge, true));
}

} // namespace

int main(int argc, char** argv) {
    // Arguments are checked before any Qt object exists, so a bad call only prints usage and
    // returns 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: varnoti_mediagen EFFECT-ROWS-FILE OUTPUT-FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString rows = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "mediagen: cannot create %s\n", qPrintable(out));
        return 1;
    }
    try {
        // The steps run in this order and stop at the first one that returns false. Files from
        // earlier steps stay. A thrown exception becomes exit code 1.
        const bool ok = Effects(rows, out) && Pattern(out) && Brush(out) && Presets(out) && Frames(out);
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mediagen: %s\n", e.what());
        return 1;
    }
}
