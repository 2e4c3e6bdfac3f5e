#pragma once
// Sending the picture to a printer page by page, and the page preview of the
// print dialog. The printer is behind IPrintTarget: QPrinter (CUPS queues
// and PDF files) in the program, a recording fake in tests.

#include "app/PrintLayout.h"
#include "gfx/Bitmap32.h"

#include <QImage>
#include <QPainter>

#include <deque>
#include <functional>
#include <memory>

class QPrinter;

namespace varnoti {

class IPrintTarget {
public:
    virtual ~IPrintTarget() = default;
    virtual TPrinterMetrics Metrics() const = 0;
    // False when the job cannot be started (no such printer, unwritable file).
    virtual bool BeginJob() = 0;
    virtual bool NewPage() = 0;
    // Source (picture pixels) stretched into Target (printer pixels from the
    // printable area's corner).
    virtual void DrawPicture(const QRect& Target, const QImage& Picture, const QRectF& Source) = 0;
    virtual bool EndJob() = 0;
    // Drops the job: nothing more is printed and a partial file is removed.
    virtual void AbortJob() = 0;
};

// Metrics of a QPrinter: resolution, sheet and the unprintable corner.
TPrinterMetrics PrinterMetrics(QPrinter& Printer);

class TQPrinterTarget : public IPrintTarget {
public:
    explicit TQPrinterTarget(QPrinter& Printer) : FPrinter(Printer) {}
    TPrinterMetrics Metrics() const override;
    bool BeginJob() override;
    bool NewPage() override;
    void DrawPicture(const QRect& Target, const QImage& Picture, const QRectF& Source) override;
    bool EndJob() override;
    void AbortJob() override;

private:
    QPrinter& FPrinter;
    QPainter FPainter;
};

struct TPrintJobHooks {
    // Before each page is drawn (0-based index, page count).
    std::function<void(int Page, int Count)> PageStarted;
    // Between two pages; false stops the job (the stop button).
    std::function<bool()> BetweenPages;
};

enum class TPrintResult { Printed, Stopped, Failed };

// Prints every page of G: one drawing per page, a new page between them.
TPrintResult RunPrintJob(IPrintTarget& Target, const TPrintGeometry& G, const QImage& Picture,
                         const TPrintJobHooks& Hooks = {});

// The composed picture as it goes on paper: merged onto the canvas colour
// (opaque), as QImage::Format_RGB32.
QImage PrintPicture(const TBitmap32& Composed, TColor32 CanvasColor);

// The picture for the preview: reduced once to a size a preview page can
// use, then scaled per request from that copy; the last few results are
// kept, so flipping pages or changing a setting back costs nothing.
class TPreviewSource {
public:
    explicit TPreviewSource(const QImage& Picture, int MaxSide = 1200);
    QSize PictureSize() const { return FSize; }
    // Picture pixels Source scaled to Size.
    QImage Scaled(const QRectF& Source, QSize Size);
    // How many scalings were made (not served from the cache).
    int Scalings() const { return FScalings; }

private:
    struct TEntry {
        QRectF Source;
        QSize Size;
        QImage Image;
    };
    QSize FSize;
    QImage FReduced;
    double FScale = 1; // reduced pixels per picture pixel
    std::deque<TEntry> FCache;
    int FScalings = 0;
};

// One preview page of G: white, the dashed margin lines, the picture (or
// its band) of page Index.
QImage RenderPrintPreview(const TPrintGeometry& G, int Index, TPreviewSource& Source);

} // namespace varnoti
