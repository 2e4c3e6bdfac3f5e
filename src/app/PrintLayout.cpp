/*
 * Turns printer metrics, the dialog's settings and the picture size into one TPrintGeometry:
 * margins in printer pixels and scaled onto the preview page, the printed picture size, and how
 * many pages a tall picture needs. ComputePrintLayout fills the geometry once; PrintPage and
 * PreviewPage only read it to place page Index on paper or in the preview. PreviewPage takes its
 * band from PrintPage, so both show the same picture rows on a page. A Position of 0..8 splits
 * into a column (Position % 3) and a row (Position / 3).
 */
#include "app/PrintLayout.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {

// a / b, 0 when b is 0 (an empty picture or a printer that reports nothing).
double Ratio(double A, double B) { return B == 0 ? 0.0 : A / B; }

// x of the column (0 left, 1 centre, 2 right) for an item of width W inside
// [MarginLeft, Width - MarginRight]; Shift is added to the left and centre
// columns (the preview keeps its pictures one pixel off the margin line).
int ColumnX(int Column, int Width, int MarginA, int MarginB, int W, int Shift) {
    switch (Column) {
    // Centre: half the free room after the margins. Example: Width 100, margins 10 and 10, W 40
    // leave 40 free, so x = 10 + 20 + Shift = 30 + Shift.
    case 1: return MarginA + Div(Width - MarginA - MarginB - W, 2) + Shift;
    // The right column ends flush at the right margin and takes no Shift.
    case 2: return Width - MarginB - W;
    default: return MarginA + Shift;
    }
}

} // namespace

// 2.54 cm to the inch; 0.76 cm at 600 dpi is about 179.5, rounded to 180.
int CmToPixels(double Cm, int Dpi) { return Round(Cm / 2.54 * Dpi); }

TPreviewPage ComputePageGeometry(const TPrinterMetrics& P) {
    TPreviewPage g;
    // A sheet of no size leaves an all-zero page, so nothing divides by zero.
    if (P.PhysiWidth <= 0 || P.PhysiHeight <= 0) return g;
    const double r = double(P.PhysiWidth) / P.PhysiHeight;
    // A sheet relatively narrower than the area (ratio at most 263/373) takes the full height and
    // is centred across; a wider one takes the full width and is centred down.
    if (r <= double(kPreviewAreaWidth) / kPreviewAreaHeight) {
        g.Height = kPreviewAreaHeight;
        g.Width = Round(r * kPreviewAreaHeight);
        g.Left = kPreviewAreaLeft + Div(kPreviewAreaWidth - g.Width, 2);
        g.Top = kPreviewAreaTop;
    } else {
        g.Width = kPreviewAreaWidth;
        g.Height = Round(double(P.PhysiHeight) / P.PhysiWidth * kPreviewAreaWidth);
        g.Left = kPreviewAreaLeft;
        g.Top = kPreviewAreaTop + Div(kPreviewAreaHeight - g.Height, 2);
    }
    return g;
}

TPrintGeometry ComputePrintLayout(const TPrinterMetrics& P, const TPrintSettings& S, QSize Image) {
    TPrintGeometry g;
    g.Printer = P;
    g.Page = ComputePageGeometry(P);
    g.Settings = S;
    // Clamped so that % 3 and / 3 always give a column and row of 0..2.
    g.Settings.Position = std::clamp(S.Position, 0, 8);
    // An invalid size becomes 0x0, so the ratios below come out 0.
    g.Image = Image.isValid() ? Image : QSize(0, 0);
    const int dpi = P.DPI;
    g.MarginTop = CmToPixels(S.MarginTop, dpi);
    g.MarginBottom = CmToPixels(S.MarginBottom, dpi);
    g.MarginLeft = CmToPixels(S.MarginLeft, dpi);
    g.MarginRight = CmToPixels(S.MarginRight, dpi);
    // Preview margins are the printer margins scaled by page size over sheet size; Ratio keeps
    // them 0 for a zero sheet.
    g.PageMarginTop = Round(Ratio(g.MarginTop, P.PhysiHeight) * g.Page.Height);
    g.PageMarginBottom = Round(Ratio(g.MarginBottom, P.PhysiHeight) * g.Page.Height);
    g.PageMarginLeft = Round(Ratio(g.MarginLeft, P.PhysiWidth) * g.Page.Width);
    g.PageMarginRight = Round(Ratio(g.MarginRight, P.PhysiWidth) * g.Page.Width);

    const double iw = g.Image.width(), ih = g.Image.height();
    const int pw = P.PhysiWidth - g.MarginLeft - g.MarginRight;
    const int ph = P.PhysiHeight - g.MarginTop - g.MarginBottom;
    g.PrintUseHeight = ph;
    // Printed size, unrounded for the preview's own rounding.
    double w = 0, h = 0;
    switch (S.SizeMode) {
    case psOriginal:
        // Screen pixels over ScreenDPI give inches, times the printer DPI give printer pixels: 960
        // px at 96 gives 10 in, so 6000 px at 600 dpi.
        w = Ratio(iw, S.ScreenDPI) * dpi;
        h = Ratio(ih, S.ScreenDPI) * dpi;
        break;
    case psCustom:
        w = S.CustomWidth / 2.54 * dpi;
        h = S.CustomHeight / 2.54 * dpi;
        break;
    case psAutoFit: {
        bool toWidth = S.FitMode == pfFitToWidth;
        // pfFitToHeight leaves toWidth false. Fit to page fits the width when the picture is
        // relatively wider than the printable area: 2000x1000 (2.0) against 4700x6800 (about 0.69)
        // fits the width.
        if (S.FitMode == pfFitToPage) toWidth = Ratio(iw, ih) > Ratio(pw, ph);
        // A degenerate picture or area leaves w and h at 0, so PrintPage later returns an empty
        // draw.
        if (iw <= 0 || ih <= 0 || pw <= 0 || ph <= 0) break;
        if (toWidth) {
            w = pw;
            h = Round(ih / iw * pw);
        } else {
            h = ph;
            w = Round(iw / ih * ph);
        }
        break;
    }
    }
    g.PrintWidth = std::max(0, Round(w));
    g.PrintHeight = std::max(0, Round(h));
    // At auto-fit the preview size is worked out again in PreviewPage from the preview's inner
    // area.
    if (S.SizeMode != psAutoFit) {
        g.PageImageWidth = std::max(0, Round(Ratio(w, P.PhysiWidth) * g.Page.Width));
        g.PageImageHeight = std::max(0, Round(Ratio(h, P.PhysiHeight) * g.Page.Height));
    }
    // Bands: at original or custom size a picture taller than the printable
    // height goes on as many pages as its printed height needs. Counting in
    // printer pixels keeps the preview's page count the printed one.
    if (S.SizeMode != psAutoFit && ph > 0 && g.PrintHeight > ph && g.Image.height() > 0) {
        // Ceiling division in 64 bits: PrintHeight 15000 over ph 6800 gives 21799 / 6800 = 3
        // pages.
        g.PageCount = int((int64_t(g.PrintHeight) + ph - 1) / ph);
        g.PageUseHeight = Round(Ratio(ph, P.PhysiHeight) * g.Page.Height);
        g.ImagePageUseHeight = Round(Ratio(ph, g.PrintHeight) * ih);
        // Bands always start at the top margin, so positions 3..8 become 0 and PositionReset
        // records it.
        if (g.Settings.Position > 2) {
            g.Settings.Position = 0;
            g.PositionReset = true;
        }
    }
    return g;
}

TPictureDraw TPrintGeometry::PrintPage(int Index) const {
    TPictureDraw d;
    // An index out of range or an empty picture gives an empty draw.
    if (Index < 0 || Index >= PageCount || Image.isEmpty() || PrintWidth <= 0 || PrintHeight <= 0) return d;
    const int column = Settings.Position % 3, row = Settings.Position / 3;
    const int x = ColumnX(column, Printer.PhysiWidth, MarginLeft, MarginRight, PrintWidth, 0);
    if (!SeveralPages()) {
        const int y = ColumnX(row, Printer.PhysiHeight, MarginTop, MarginBottom, PrintHeight, 0);
        // The unprintable offsets are taken off to get coordinates relative to the printable area,
        // and the result is clamped at 0.
        d.Target = QRect(std::max(0, x - Printer.PhysiOffsetX), std::max(0, y - Printer.PhysiOffsetY), PrintWidth,
                         PrintHeight);
        d.Source = QRectF(0, 0, Image.width(), Image.height());
        return d;
    }
    // Page Index prints rows [Index * pu, min(+pu, PrintHeight)). With PrintHeight 15000 and pu
    // 6800, page 2 covers 13600..15000, 1400 px tall.
    const int top = Index * PrintUseHeight;
    const int bottom = std::min(top + PrintUseHeight, PrintHeight);
    // Maps printed pixels back to picture rows: 3000 rows printed 15000 high gives 0.2, so page 2
    // starts at row 2720 and takes 280 rows.
    const double rowsPerPixel = double(Image.height()) / PrintHeight;
    d.Target = QRect(std::max(0, x - Printer.PhysiOffsetX), std::max(0, MarginTop - Printer.PhysiOffsetY), PrintWidth,
                     bottom - top);
    d.Source = QRectF(0, top * rowsPerPixel, Image.width(), (bottom - top) * rowsPerPixel);
    return d;
}

TPictureDraw TPrintGeometry::PreviewPage(int Index) const {
    TPictureDraw d;
    if (Index < 0 || Index >= PageCount || Image.isEmpty() || Page.Width <= 0) return d;
    const int column = Settings.Position % 3, row = Settings.Position / 3;
    const double iw = Image.width(), ih = Image.height();
    if (!SeveralPages()) {
        int w = PageImageWidth, h = PageImageHeight;
        if (Settings.SizeMode == psAutoFit) {
            // The -1 matches the Shift of 1 below, so the picture stays inside the margin lines.
            const int innerW = Page.Width - PageMarginLeft - PageMarginRight - 1;
            const int innerH = Page.Height - PageMarginTop - PageMarginBottom - 1;
            bool toWidth = Settings.FitMode == pfFitToWidth;
            // Decided on printer pixels, as in ComputePrintLayout, so the preview fits the same
            // side the print does.
            if (Settings.FitMode == pfFitToPage)
                toWidth = Ratio(iw, ih) > Ratio(Printer.PhysiWidth - MarginLeft - MarginRight,
                                                Printer.PhysiHeight - MarginTop - MarginBottom);
            if (toWidth) {
                w = innerW;
                h = Round(ih / iw * w);
            } else {
                h = innerH;
                w = Round(iw / ih * h);
            }
        }
        const int x = ColumnX(column, Page.Width, PageMarginLeft, PageMarginRight, w, 1);
        const int y = ColumnX(row, Page.Height, PageMarginTop, PageMarginBottom, h, 1);
        d.Target = QRect(x, y, std::max(0, w), std::max(0, h));
        d.Source = QRectF(0, 0, iw, ih);
        return d;
    }
    // The band of the printed page, at the preview's scale.
    const TPictureDraw p = PrintPage(Index);
    const int w = PageImageWidth;
    // Full pages use PageUseHeight; the last, shorter band is scaled from its printed height, with
    // at least 1 pixel so it stays visible.
    const int h = Index < PageCount - 1 ? PageUseHeight
                                        : std::max(1, Round(Ratio(p.Target.height(), Printer.PhysiHeight) * Page.Height));
    const int x = ColumnX(column, Page.Width, PageMarginLeft, PageMarginRight, w, 1);
    // The + 1 matches the Shift the single-page preview uses.
    d.Target = QRect(x, PageMarginTop + 1, std::max(0, w), h);
    d.Source = p.Source;
    return d;
}

} // namespace varnoti
