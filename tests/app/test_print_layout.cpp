// Print geometry, bands over pages and the print job, against printers that
// are only metrics and a recording fake.

#include "app/ImagePrintForm.h"
#include "app/PrintJob.h"
#include "app/PrintLayout.h"
#include "base/Numbers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <vector>

using namespace varnoti;

namespace {

// A4 at 300 and 600 dots per inch, no unprintable border.
constexpr TPrinterMetrics kA4At300{300, 2480, 3508, 0, 0};
// The 600 dpi sheet has exactly twice the dots of the 300 dpi one in each direction, so
// expectations in dots scale by two between them.
constexpr TPrinterMetrics kA4At600{600, 4960, 7016, 0, 0};

// Zeroes all four margins so the printable area is the whole sheet and expected values follow from
// the sheet size alone; a default TPrintSettings keeps the 0.81 cm and 0.76 cm margins that the
// fit case relies on.
TPrintSettings NoMargins(TPrintSizeMode Mode) {
    TPrintSettings s;
    s.SizeMode = Mode;
    s.MarginTop = s.MarginBottom = s.MarginLeft = s.MarginRight = 0;
    return s;
}

// Records what the job asks of the printer.
class TFakePrinter : public IPrintTarget {
public:
    // One DrawPicture call, tagged with the page counter at that moment, so a test can check which
    // band landed on which sheet.
    struct TDraw {
        int Page;
        QRect Target;
        QRectF Source;
    };
    TPrinterMetrics Metrics() const override { return FMetrics; }
    // Returns FCanBegin so a test can make the start fail; FPage starts at 0, so draws made before
    // any NewPage are tagged page 0.
    bool BeginJob() override {
        FLog += "B";
        return FCanBegin;
    }
    // Each call moves later draws to the next page number, which is how the draws of a three-page
    // job come out as 0, 1, 2.
    bool NewPage() override {
        FLog += "N";
        ++FPage;
        return true;
    }
    void DrawPicture(const QRect& Target, const QImage&, const QRectF& Source) override {
        FLog += "D";
        FDraws.push_back({FPage, Target, Source});
    }
    bool EndJob() override {
        FLog += "E";
        return true;
    }
    void AbortJob() override { FLog += "A"; }

    TPrinterMetrics FMetrics = kA4At600;
    bool FCanBegin = true;
    int FPage = 0;
    // One letter per call in call order; tests compare the whole string, so an extra or missing
    // call fails them.
    std::string FLog;
    std::vector<TDraw> FDraws;
};

} // namespace

// Taken together the expectations describe a preview box 263 wide and 373 high at (420, 16), with
// the sheet scaled to fit and centred in the spare direction, halves truncated: landscape gives
// 263 x 2480 / 3508 = 185.9, so 186 rows, and a top of 16 + (373 - 186) / 2 = 109.5, so 109.
TEST(PrintLayout, PreviewPageKeepsTheSheetsProportions) {
    const struct {
        int W, H;
        int PageW, PageH, Left, Top;
    } cases[] = {
        {2480, 3508, 263, 372, 420, 16}, // r = 0.7070 just above 263/373: full width
        {3000, 3000, 263, 263, 420, 71}, // square
        {3508, 2480, 263, 186, 420, 109}, // landscape
        {1000, 3000, 124, 373, 489, 16},  // narrow: full height, centred
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        const TPreviewPage p = ComputePageGeometry({300, c.W, c.H, 0, 0});
        EXPECT_EQ(p.Width, c.PageW);
        EXPECT_EQ(p.Height, c.PageH);
        EXPECT_EQ(p.Left, c.Left);
        EXPECT_EQ(p.Top, c.Top);
    }
    // A sheet of no size must still yield a page, an empty one, rather than any scaled size.
    const TPreviewPage none = ComputePageGeometry({300, 0, 0, 0, 0});
    EXPECT_EQ(none.Width, 0);
    EXPECT_EQ(none.Height, 0);
}

TEST(PrintLayout, PrintedSizeByMode) {
    TPrintSettings original = NoMargins(psOriginal);
    // Original size maps 96 pixels to an inch, so 400 rows give 400 / 96 x 600 = 2500 dots, which
    // still fits one sheet.
    const TPrintGeometry o = ComputePrintLayout(kA4At600, original, QSize(600, 400));
    EXPECT_EQ(o.PrintWidth, 3750); // 600 px at 96 ppi on 600 dpi
    EXPECT_EQ(o.PrintHeight, 2500);
    EXPECT_EQ(o.PageCount, 1);

    TPrintSettings custom = NoMargins(psCustom);
    // Custom sizes are in centimetres: 2.54 cm is one inch, 300 dots at 300 dpi, and 5.08 cm is
    // 600.
    custom.CustomWidth = 2.54;
    custom.CustomHeight = 5.08;
    const TPrintGeometry c = ComputePrintLayout(kA4At300, custom, QSize(10, 10));
    EXPECT_EQ(c.PrintWidth, 300);
    EXPECT_EQ(c.PrintHeight, 600);

    // Default margins: 0.81 cm and 0.76 cm at 600 dpi.
    TPrintSettings fit;
    // 0.81 / 2.54 x 600 = 191.3 rounds to 191 and 0.76 / 2.54 x 600 = 179.5 to 180; the 1000 x 500
    // picture is twice as wide as tall, so 4600 dots across give 2300 down.
    const TPrintGeometry f = ComputePrintLayout(kA4At600, fit, QSize(1000, 500));
    EXPECT_EQ(f.MarginTop, 191);
    EXPECT_EQ(f.MarginLeft, 180);
    const int pw = 4960 - 2 * 180;
    EXPECT_EQ(f.PrintWidth, pw); // wider than the printable area: fit to width
    EXPECT_EQ(f.PrintHeight, pw / 2);
    // Fitting to height fills the 6634 printable rows and takes the width from the aspect, 13268
    // dots, even though that is wider than the sheet.
    fit.FitMode = pfFitToHeight;
    const TPrintGeometry h = ComputePrintLayout(kA4At600, fit, QSize(1000, 500));
    EXPECT_EQ(h.PrintHeight, 7016 - 2 * 191);
    EXPECT_EQ(h.PrintWidth, (7016 - 2 * 191) * 2);
}

TEST(PrintLayout, AutomaticFitPrintsOnePageHoweverTall) {
    // Automatic fit puts the whole picture on one sheet whatever its height, and the single page's
    // source is the entire image.
    const TPrintGeometry g = ComputePrintLayout(kA4At600, NoMargins(psAutoFit), QSize(100, 100000));
    EXPECT_EQ(g.PageCount, 1);
    EXPECT_EQ(g.PrintHeight, 7016);
    EXPECT_EQ(g.PrintWidth, 7); // Round(100 / 100000 * 7016)
    const TPictureDraw d = g.PrintPage(0);
    EXPECT_EQ(d.Source, QRectF(0, 0, 100, 100000));
}

TEST(PrintLayout, NinePositionsOnOnePage) {
    // The last two metrics, 100 and 120, are subtracted from every expected position below.
    TPrinterMetrics p{600, 4960, 7016, 100, 120};
    TPrintSettings s = NoMargins(psCustom);
    s.MarginLeft = s.MarginRight = s.MarginTop = s.MarginBottom = 2.54; // 600 px each
    s.CustomWidth = 2.54 * 2; // 1200 x 600
    s.CustomHeight = 2.54;
    // Left, centre and right: 600 - 100 = 500, 600 + 1280 - 100 = 1780 and 4960 - 600 - 1200 - 100
    // = 3060.
    const int xs[3] = {600 - 100, 600 + (4960 - 1200 - 1200) / 2 - 100, 4960 - 600 - 1200 - 100};
    // Top, middle and bottom: 480, 600 + 2608 - 120 = 3088 and 5696.
    const int ys[3] = {600 - 120, 600 + (7016 - 1200 - 600) / 2 - 120, 7016 - 600 - 600 - 120};
    for (int pos = 0; pos < 9; ++pos) {
        SCOPED_TRACE(pos);
        // Positions run row by row, so pos % 3 picks the column and pos / 3 the row; 4 is the
        // centre.
        s.Position = pos;
        const TPrintGeometry g = ComputePrintLayout(p, s, QSize(40, 20));
        const TPictureDraw d = g.PrintPage(0);
        EXPECT_EQ(d.Target, QRect(xs[pos % 3], ys[pos / 3], 1200, 600));
    }
    // An offset larger than the margin does not push the picture off the sheet.
    s.Position = 0;
    s.MarginLeft = s.MarginTop = 0;
    const TPictureDraw d = ComputePrintLayout(p, s, QSize(40, 20)).PrintPage(0);
    // Without a margin the top-left would be (-100, -120); it is held at the sheet's corner
    // instead.
    EXPECT_EQ(d.Target.topLeft(), QPoint(0, 0));
}

// At 96 ppi on 600 dpi a picture row is 6.25 dots, so a 7016-dot sheet holds 1122.56 rows: 1122
// rows (7012.5 dots) fit one page, 1123 (7018.75) need two, and 10001 rows make 62506 dots, nine
// pages.
TEST(PrintLayout, TallPicturesGoOnBandsThatCoverEveryRowOnce) {
    const struct {
        int ImageH;
        int Pages;
    } cases[] = {{2000, 2}, {1123, 2}, {1122, 1}, {5000, 5}, {10001, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ImageH);
        TPrintSettings s = NoMargins(psOriginal);
        s.Position = 8; // a bottom position cannot stay with several pages
        const TPrintGeometry g = ComputePrintLayout(kA4At600, s, QSize(100, c.ImageH));
        ASSERT_EQ(g.PageCount, c.Pages);
        if (c.Pages == 1) {
            EXPECT_EQ(g.Settings.Position, 8);
            continue;
        }
        // With several pages the bottom-right position gives way to top-left, and the geometry
        // reports that through PositionReset.
        EXPECT_TRUE(g.PositionReset);
        EXPECT_EQ(g.Settings.Position, 0);
        // row carries the source row where the previous band ended; each band must start exactly
        // there, so no row is skipped or printed twice.
        double row = 0;
        int printed = 0;
        for (int i = 0; i < g.PageCount; ++i) {
            const TPictureDraw d = g.PrintPage(i);
            EXPECT_NEAR(d.Source.top(), row, 1e-9) << "page " << i;
            EXPECT_EQ(d.Target.top(), 0);
            EXPECT_EQ(d.Target.width(), g.PrintWidth);
            EXPECT_LE(d.Target.height(), 7016);
            if (i < g.PageCount - 1) {
                EXPECT_EQ(d.Target.height(), 7016);
            }
            row = d.Source.bottom();
            printed += d.Target.height();
            // The preview shows the same band.
            EXPECT_EQ(g.PreviewPage(i).Source, d.Source);
        }
        EXPECT_NEAR(row, c.ImageH, 1e-6);
        EXPECT_EQ(printed, g.PrintHeight);
        EXPECT_TRUE(g.PrintPage(g.PageCount).IsEmpty());
    }
}

TEST(PrintLayout, PreviewPlacesThePictureInsideTheMargins) {
    TPrintSettings s; // default margins, fit to page
    s.Position = 4;
    const TPrintGeometry g = ComputePrintLayout(kA4At300, s, QSize(400, 300));
    ASSERT_EQ(g.Page.Width, 263);
    EXPECT_EQ(g.PageMarginTop, Round(96.0 / 3508 * 372)); // 0.81 cm at 300 dpi = 96 px
    const TPictureDraw d = g.PreviewPage(0);
    const int innerW = 263 - g.PageMarginLeft - g.PageMarginRight - 1;
    EXPECT_EQ(d.Target.width(), innerW);
    EXPECT_EQ(d.Target.height(), Round(300.0 / 400 * innerW));
    EXPECT_EQ(d.Target.left(), g.PageMarginLeft + (263 - g.PageMarginLeft - g.PageMarginRight - innerW) / 2 + 1);
    EXPECT_GT(d.Target.top(), g.PageMarginTop);
    EXPECT_LT(d.Target.bottom(), 372 - g.PageMarginBottom);
}

TEST(PrintJob, EveryPageIsDrawnAndTheJobEnded) {
    TFakePrinter printer;
    // 3000 rows at 6.25 dots each make 18750 dots, which needs three 7016-dot pages.
    const TPrintGeometry g = ComputePrintLayout(printer.FMetrics, NoMargins(psOriginal), QSize(100, 3000));
    ASSERT_EQ(g.PageCount, 3);
    std::vector<int> started;
    TPrintJobHooks hooks;
    hooks.PageStarted = [&](int Page, int Count) {
        EXPECT_EQ(Count, 3);
        started.push_back(Page);
    };
    int pauses = 0;
    // Always answers true, so the job goes on; it is called only between pages, twice for three.
    hooks.BetweenPages = [&] { return ++pauses > 0; };
    EXPECT_EQ(RunPrintJob(printer, g, QImage(100, 3000, QImage::Format_RGB32), hooks), TPrintResult::Printed);
    // Begin, the first band, then a new page and a band for each further page, then end.
    EXPECT_EQ(printer.FLog, "BDNDNDE");
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pauses, 2);
    ASSERT_EQ(printer.FDraws.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(printer.FDraws[size_t(i)].Page, i);
}

TEST(PrintJob, StopBetweenPagesAbortsWithoutEndingTheJob) {
    TFakePrinter printer;
    const TPrintGeometry g = ComputePrintLayout(printer.FMetrics, NoMargins(psOriginal), QSize(100, 3000));
    TPrintJobHooks hooks;
    hooks.BetweenPages = [] { return false; };
    EXPECT_EQ(RunPrintJob(printer, g, QImage(100, 3000, QImage::Format_RGB32), hooks), TPrintResult::Stopped);
    // The first band is drawn, the hook refuses the second page, and the job is aborted without
    // EndJob.
    EXPECT_EQ(printer.FLog, "BDA");
}

TEST(PrintJob, APrinterThatCannotStartPrintsNothing) {
    TFakePrinter printer;
    printer.FCanBegin = false;
    const TPrintGeometry g = ComputePrintLayout(printer.FMetrics, TPrintSettings{}, QSize(10, 10));
    EXPECT_EQ(RunPrintJob(printer, g, QImage(10, 10, QImage::Format_RGB32)), TPrintResult::Failed);
    // A refused start draws nothing and neither ends nor aborts the job.
    EXPECT_EQ(printer.FLog, "B");
}

TEST(PrintJob, PictureIsMergedOntoTheCanvasColour) {
    TBitmap32 b(2, 1, 0);
    b.SetPixel(0, 0, 0x00FF0000u); // transparent red
    b.SetPixel(1, 0, 0xFF00FF00u); // opaque green
    // The bitmap is laid over the canvas colour: a fully transparent pixel takes the canvas
    // colour, an opaque one keeps its own.
    const QImage img = PrintPicture(b, 0xFF0000FFu);
    ASSERT_EQ(img.size(), QSize(2, 1));
    EXPECT_EQ(img.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(1, 0), 0xFF00FF00u);
    EXPECT_TRUE(PrintPicture(TBitmap32(), 0).isNull());
}

TEST(PrintPreview, ReducesOnceAndServesRepeatsFromItsCache) {
    QImage pic(3000, 2000, QImage::Format_RGB32);
    pic.fill(QColor(200, 0, 0));
    // Scalings counts how often the source has reduced the picture for a preview.
    TPreviewSource src(pic, 600);
    TPrintSettings s;
    const TPrintGeometry g = ComputePrintLayout(kA4At300, s, pic.size());
    const QImage a = RenderPrintPreview(g, 0, src);
    EXPECT_EQ(src.Scalings(), 1);
    const QImage b = RenderPrintPreview(g, 0, src);
    EXPECT_EQ(src.Scalings(), 1);
    EXPECT_EQ(a, b);
    // A 2 cm left margin changes the preview target, so a new reduction is made and the page
    // differs.
    s.MarginLeft = 2;
    const QImage c = RenderPrintPreview(ComputePrintLayout(kA4At300, s, pic.size()), 0, src);
    EXPECT_EQ(src.Scalings(), 2);
    EXPECT_NE(a, c);
}

TEST(PrintPreview, PageShowsDashedMarginsAndThePicture) {
    QImage pic(100, 400, QImage::Format_RGB32);
    pic.fill(QColor(0, 0, 255));
    TPreviewSource src(pic);
    TPrintSettings s;
    s.Position = 0;
    s.FitMode = pfFitToHeight;
    const TPrintGeometry g = ComputePrintLayout(kA4At300, s, pic.size());
    const QImage page = RenderPrintPreview(g, 0, src);
    ASSERT_EQ(page.size(), QSize(263, 372));
    const TPictureDraw d = g.PreviewPage(0);
    // Margin line above the picture: three black, three white.
    const int y = g.PageMarginTop;
    EXPECT_EQ(page.pixel(0, y), 0xFF000000u);
    EXPECT_EQ(page.pixel(2, y), 0xFF000000u);
    EXPECT_EQ(page.pixel(3, y), 0xFFFFFFFFu);
    EXPECT_EQ(page.pixel(5, y), 0xFFFFFFFFu);
    EXPECT_EQ(page.pixel(6, y), 0xFF000000u);
    // Inside the picture blue; beside it (fit to height leaves room) white.
    const QRect t = d.Target.intersected(page.rect());
    EXPECT_EQ(page.pixel(t.center()), 0xFF0000FFu);
    // 262 is the last column, so this is two pixels inside the right margin, level with the
    // picture's centre.
    EXPECT_EQ(page.pixel(262 - g.PageMarginRight - 2, t.center().y()), 0xFFFFFFFFu);
}

TEST(PrintMargins, TextFollowsTheLocale) {
    const QLocale de(QLocale::German, QLocale::Germany), c = QLocale::c();
    EXPECT_EQ(MarginText(0.81, de), QStringLiteral("0,81"));
    EXPECT_EQ(MarginText(0.81, c), QStringLiteral("0.81"));
    EXPECT_DOUBLE_EQ(MarginFromText(QStringLiteral("0,81"), 9, de), 0.81);
    EXPECT_DOUBLE_EQ(MarginFromText(MarginText(1.25, de), 9, de), 1.25);
    // Written elsewhere with a point: still read.
    EXPECT_DOUBLE_EQ(MarginFromText(QStringLiteral("0.76"), 9, de), 0.76);
    // Empty, non-numeric, negative, huge and nan text all give back the second argument.
    for (const char* bad : {"", "abc", "-1", "1e9", "nan"})
        EXPECT_DOUBLE_EQ(MarginFromText(QString::fromLatin1(bad), 9, de), 9) << bad;
}
