// A contact sheet of everything in a Media folder, read back through the
// program's own catalogue loaders: scene textures, tiled patterns, brushes,
// preset thumbnails, frame thumbnails, pattern-frame bands and edge masks.
//
// Usage: varnoti_mediasheet MEDIA-FOLDER OUTPUT.png

#include "effects/MediaCatalog.h"
#include "tables/KrDataTable.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

using namespace varnoti;

namespace {

constexpr int kWidth = 1240;
constexpr int kMargin = 24;

// Lays labelled cells out left to right and wraps at the right margin. FX and FY are the next
// cell's corner, and FRowHeight is the tallest cell in the current row. The canvas is a fixed 3200
// pixels tall. The painter begins in the constructor and ends in Finish, which must run before the
// image is used.
class TSheet {
public:
    TSheet() : FImage(kWidth, 3200, QImage::Format_ARGB32) {
        FImage.fill(QColor(246, 244, 240));
        FPainter.begin(&FImage);
        FPainter.setRenderHint(QPainter::Antialiasing);
        FPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    // Calls NewLine first, so a title always starts a fresh row at the left margin. A title takes
    // 54 pixels in all: 14 of space, the text at +20, the rule at +28, then 40 more.
    void Title(const QString& text) {
        NewLine();
        FY += 14;
        QFont f = FPainter.font();
        f.setPixelSize(20);
        f.setBold(true);
        FPainter.setFont(f);
        FPainter.setPen(QColor(40, 44, 56));
        FPainter.drawText(QPointF(kMargin, FY + 20), text);
        FPainter.setPen(QPen(QColor(200, 196, 188), 1));
        FPainter.drawLine(QPointF(kMargin, FY + 28), QPointF(kWidth - kMargin, FY + 28));
        FY += 40;
    }
    // One labelled cell; a checkered backdrop shows transparency.
    void Cell(const QImage& img, const QString& label, QSize box, bool checker = false) {
        // A cell wider than the whole row still draws. At FX == kMargin, NewLine adds no height,
        // so the cell simply stays on that row.
        if (FX + box.width() > kWidth - kMargin) NewLine();
        const QRect r(FX, FY, box.width(), box.height());
        if (checker) {
            for (int y = 0; y < r.height(); y += 8)
                for (int x = 0; x < r.width(); x += 8)
                    FPainter.fillRect(QRect(r.x() + x, r.y() + y, 8, 8).intersected(r),
                                      ((x + y) / 8) % 2 ? QColor(222, 222, 222) : QColor(252, 252, 252));
        } else {
            FPainter.fillRect(r, Qt::white);
        }
        if (!img.isNull()) {
            // Keeps the image's aspect ratio and centres it in the box. A 78 x 66 thumbnail in a
            // 117 x 99 box scales exactly 1.5 times and fills it.
            const QSize s = img.size().scaled(box, Qt::KeepAspectRatio);
            const QRect t(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(),
                          s.height());
            FPainter.drawImage(t, img);
        } else {
            FPainter.setPen(QColor(200, 40, 40));
            FPainter.drawText(r, Qt::AlignCenter, QStringLiteral("missing"));
        }
        FPainter.setPen(QPen(QColor(210, 206, 200), 1));
        FPainter.setBrush(Qt::NoBrush);
        FPainter.drawRect(r.adjusted(0, 0, -1, -1));
        QFont f = FPainter.font();
        f.setPixelSize(12);
        f.setBold(false);
        FPainter.setFont(f);
        FPainter.setPen(QColor(70, 74, 86));
        // The label rectangle is 6 pixels wider than the box on each side, so slightly longer
        // labels are not clipped.
        FPainter.drawText(QRect(r.x() - 6, r.bottom() + 3, r.width() + 12, 16), Qt::AlignHCenter, label);
        FX += box.width() + 16;
        // The extra 26 pixels leave room under the box for the 16-pixel label.
        FRowHeight = std::max(FRowHeight, box.height() + 26);
    }
    void NewLine() {
        // On an empty row FX is still kMargin, so repeated calls add no blank rows.
        if (FX > kMargin) FY += FRowHeight;
        FX = kMargin;
        FRowHeight = 0;
    }
    QImage Finish() {
        NewLine();
        FPainter.end();
        // Crops the canvas to the height used plus a bottom margin.
        return FImage.copy(0, 0, kWidth, FY + kMargin);
    }

private:
    QImage FImage;
    QPainter FPainter;
    int FX = kMargin;
    int FY = 0;
    int FRowHeight = 0;
};

// A missing bitmap becomes a null image, which Cell draws as "missing".
QImage Img(const TBitmap32* b) { return b ? b->ToImage() : QImage(); }

// A row with fewer cells than asked for gives an empty label instead of indexing past the end.
QString Label(const TRow& row, int cell) { return cell < row.ItemCount() ? row.Items(cell)->Text() : QString(); }

QImage Tiled(const QImage& tile, QSize size) {
    QImage out(size, QImage::Format_ARGB32);
    QPainter p(&out);
    // The brush repeats the tile from the image's origin and covers every pixel, so the
    // uninitialised image needs no fill.
    p.fillRect(out.rect(), QBrush(tile));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: varnoti_mediasheet MEDIA-FOLDER OUTPUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString media = QString::fromLocal8Bit(argv[1]);
    TSheet sheet;

    TDataTable effects;
    LoadEffectCatalog(effects, media);
    sheet.Title(QStringLiteral("Scene textures (Effects.dat)"));
    // Only effect rows that have a picture get a cell, so rows without a texture leave no gap.
    for (int i = 0; i < effects.ItemCount(); ++i)
        if (const TBitmap32* p = MediaPicture(*effects.Items(i)))
            sheet.Cell(p->ToImage(), Label(*effects.Items(i), 4) + QStringLiteral(" / ") + Label(*effects.Items(i), 14),
                       QSize(272, 204));

    TDataTable patterns;
    LoadPatternCatalog(patterns, media);
    sheet.Title(QStringLiteral("Canvas patterns, tiled 2 x 2 (Pattern.dat)"));
    for (int i = 0; i < patterns.ItemCount(); ++i)
        sheet.Cell(Tiled(Img(MediaPicture(*patterns.Items(i))), QSize(256, 256)), Label(*patterns.Items(i), 3),
                   QSize(128, 128));

    TDataTable brushes;
    LoadBrushCatalog(brushes, media);
    sheet.Title(QStringLiteral("Brushes: shape and thumbnail (Brush.dat)"));
    for (int i = 0; i < brushes.ItemCount(); ++i) {
        sheet.Cell(Img(MediaPicture(*brushes.Items(i))), Label(*brushes.Items(i), 3), QSize(96, 96));
        sheet.Cell(Img(MediaPicture2(*brushes.Items(i))), QStringLiteral("thumb"), QSize(64, 64), true);
    }

    TDataTable shadows, reflections;
    LoadShadowCatalog(shadows, media);
    LoadReflectionCatalog(reflections, media);
    sheet.Title(QStringLiteral("Shadow and reflection presets (Shadow.dat, Reflection.dat)"));
    for (int i = 0; i < shadows.ItemCount(); ++i)
        sheet.Cell(Img(MediaPicture(*shadows.Items(i))), QStringLiteral("shadow %1").arg(i + 1), QSize(96, 96), true);
    // Starts a new row so the reflections never share a row with the shadows.
    sheet.NewLine();
    for (int i = 0; i < reflections.ItemCount(); ++i)
        sheet.Cell(Img(MediaPicture(*reflections.Items(i))), QStringLiteral("reflection %1").arg(i + 1), QSize(96, 96),
                   true);

    const char* tabs[4] = {"Pad frames (frame0.dat)", "Band frames (frame1.dat)", "Pattern frames (frame2.dat)",
                           "Edge masks (frame3.dat)"};
    for (int tab = 0; tab < 4; ++tab) {
        TDataTable frames;
        LoadFrameCatalog(frames, FrameCatalogFileName(media, tab));
        sheet.Title(QString::fromUtf8(tabs[tab]));
        for (int i = 0; i < frames.ItemCount(); ++i) {
            const TRow& row = *frames.Items(i);
            const QString label = QStringLiteral("%1 %2").arg(Label(row, 5), Label(row, 4));
            // Edge masks are shown at half their 320 x 240 size. Pad and band thumbnails (78 x 66)
            // get 117 x 99, 1.5 times larger. Pattern-frame previews (78 x 71) get 117 x 106.
            if (tab == 3)
                sheet.Cell(Img(MediaPicture(row)), label, QSize(160, 120));
            else
                sheet.Cell(Img(MediaPicture(row)), label, tab == 2 ? QSize(117, 106) : QSize(117, 99));
            // Pattern frames also show each band's picture, tiled to 64 pixels and shown at 48.
            // Only bands with a picture appear, and they are numbered from 0.
            if (tab == 2)
                if (TDataTable* bands = MediaBands(row))
                    for (int b = 0; b < bands->ItemCount(); ++b)
                        if (const TBitmap32* tile = MediaPicture(*bands->Items(b)))
                            sheet.Cell(Tiled(tile->ToImage(), QSize(64, 64)), QStringLiteral("band %1").arg(b),
                                       QSize(48, 48));
        }
    }
    const QImage out = sheet.Finish();
    if (!out.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "mediasheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
