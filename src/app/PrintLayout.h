#pragma once
// Page geometry of printing: where the picture lands on the paper and on the
// dialog's page preview, and how a picture taller than the printable height
// is cut into bands over several pages. Pure arithmetic on printer metrics,
// so a fake printer is just a TPrinterMetrics value.

#include <QRect>
#include <QRectF>
#include <QSize>

namespace varnoti {

// What the printer reports, in printer pixels.
struct TPrinterMetrics {
    int DPI = 0;          // horizontal pixels per inch (FPrinterDPI)
    int PhysiWidth = 0;   // whole sheet
    int PhysiHeight = 0;
    int PhysiOffsetX = 0; // unprintable border left and top
    int PhysiOffsetY = 0;
};

enum TPrintSizeMode : int { psOriginal = 0, psAutoFit = 1, psCustom = 2 };
enum TPrintFitMode : int { pfFitToPage = 0, pfFitToWidth = 1, pfFitToHeight = 2 };

// The dialog's choices. Margins and the custom size are centimetres.
struct TPrintSettings {
    int Position = 0; // 0..8, row by row from top left
    TPrintSizeMode SizeMode = psAutoFit;
    TPrintFitMode FitMode = pfFitToPage;
    double MarginTop = 0.81, MarginBottom = 0.81, MarginLeft = 0.76, MarginRight = 0.76;
    double CustomWidth = 0, CustomHeight = 0;
    double ScreenDPI = 96; // screen pixels per inch: original size is the size on screen
};

// The preview area of the dialog and the page drawn in it.
inline constexpr int kPreviewAreaLeft = 420;
inline constexpr int kPreviewAreaTop = 16;
inline constexpr int kPreviewAreaWidth = 263;
inline constexpr int kPreviewAreaHeight = 373;

struct TPreviewPage {
    int Left = 0, Top = 0; // in the dialog
    int Width = 0, Height = 0;
};
// The page of the sheet's proportions fitted into the preview area.
TPreviewPage ComputePageGeometry(const TPrinterMetrics& P);

// One drawing of the picture: Source (picture pixels) stretched into Target.
struct TPictureDraw {
    QRect Target;
    QRectF Source;
    bool IsEmpty() const { return Target.isEmpty() || Source.isEmpty(); }
};

// Everything the preview and the print job need, computed once per change.
struct TPrintGeometry {
    TPrinterMetrics Printer;
    TPreviewPage Page;
    TPrintSettings Settings; // Position already reset when there are several pages
    QSize Image;             // picture pixels

    // Margins in printer pixels and on the preview page.
    int MarginTop = 0, MarginBottom = 0, MarginLeft = 0, MarginRight = 0;
    int PageMarginTop = 0, PageMarginBottom = 0, PageMarginLeft = 0, PageMarginRight = 0;
    // Printed size of the picture in printer pixels (W, H).
    int PrintWidth = 0, PrintHeight = 0;
    // Printable height of a page in printer pixels (pu).
    int PrintUseHeight = 0;
    // Picture size on the preview page at original or custom size.
    int PageImageWidth = 0, PageImageHeight = 0;
    int PageCount = 1;
    // Band height on the preview page and picture rows per page (several pages).
    int PageUseHeight = 0;
    int ImagePageUseHeight = 0;
    // The position was a middle or bottom one and had to become top left.
    bool PositionReset = false;

    bool SeveralPages() const { return PageCount > 1; }
    // Where page Index draws the picture, in printer coordinates relative to
    // the printable area (the unprintable offsets already taken off).
    TPictureDraw PrintPage(int Index) const;
    // Where page Index draws the picture on the preview page.
    TPictureDraw PreviewPage(int Index) const;
};

TPrintGeometry ComputePrintLayout(const TPrinterMetrics& P, const TPrintSettings& S, QSize Image);

// Centimetres to printer pixels at Dpi.
int CmToPixels(double Cm, int Dpi);

} // namespace varnoti
