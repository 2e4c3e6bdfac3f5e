/*
 * Gets printer metrics and drives a print job through IPrintTarget. TQPrinterTarget holds one
 * QPainter, opened on the printer in BeginJob and closed by EndJob or AbortJob, so every
 * DrawPicture call must fall between them. RunPrintJob asks the geometry for each page's drawing
 * and moves the target from page to page, stopping on a hook's refusal or a failed page.
 * PrintPicture flattens the composed bitmap for paper. TPreviewSource reduces the picture once,
 * and RenderPrintPreview draws preview pages from that reduced copy.
 */
#include "app/PrintJob.h"

#include "base/Numbers.h"

#include <QFile>
#include <QtPrintSupport/QPrinter>

#include <algorithm>
#include <cmath>

namespace varnoti {

TPrinterMetrics PrinterMetrics(QPrinter& Printer) {
    TPrinterMetrics m;
    m.DPI = Printer.resolution();
    const QRectF paper = Printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = Printer.pageRect(QPrinter::DevicePixel);
    m.PhysiWidth = Round(paper.width());
    m.PhysiHeight = Round(paper.height());
    // The printable corner is measured from the sheet's corner in whole device pixels; a negative
    // distance is clamped to 0.
    m.PhysiOffsetX = std::max(0, Round(page.left() - paper.left()));
    m.PhysiOffsetY = std::max(0, Round(page.top() - paper.top()));
    return m;
}

TPrinterMetrics TQPrinterTarget::Metrics() const { return PrinterMetrics(FPrinter); }

bool TQPrinterTarget::BeginJob() {
    // Beginning the painter on the printer is what opens the job, so a printer or file that cannot
    // be opened makes BeginJob return false.
    if (!FPainter.begin(&FPrinter)) return false;
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    return true;
}

bool TQPrinterTarget::NewPage() { return FPrinter.newPage(); }

void TQPrinterTarget::DrawPicture(const QRect& Target, const QImage& Picture, const QRectF& Source) {
    FPainter.drawImage(QRectF(Target), Picture, Source);
}

bool TQPrinterTarget::EndJob() { return FPainter.end(); }

void TQPrinterTarget::AbortJob() {
    const bool aborted = FPrinter.abort();
    // The painter is ended even after a failed abort, so it is never left active on the printer.
    if (FPainter.isActive()) FPainter.end();
    // A file job cannot be aborted: what was written is incomplete.
    if (!aborted && FPrinter.outputFormat() == QPrinter::PdfFormat && !FPrinter.outputFileName().isEmpty())
        QFile::remove(FPrinter.outputFileName());
}

TPrintResult RunPrintJob(IPrintTarget& Target, const TPrintGeometry& G, const QImage& Picture,
                         const TPrintJobHooks& Hooks) {
    if (!Target.BeginJob()) return TPrintResult::Failed;
    // With PageCount 0 no page is drawn and the job goes straight to EndJob.
    for (int i = 0; i < G.PageCount; ++i) {
        if (Hooks.PageStarted) Hooks.PageStarted(i, G.PageCount);
        const TPictureDraw d = G.PrintPage(i);
        if (!d.IsEmpty()) Target.DrawPicture(d.Target, Picture, d.Source);
        // Breaking before NewPage keeps an empty sheet from following the last page, and
        // BetweenPages is not asked after it.
        if (i == G.PageCount - 1) break;
        if (Hooks.BetweenPages && !Hooks.BetweenPages()) {
            Target.AbortJob();
            return TPrintResult::Stopped;
        }
        if (!Target.NewPage()) {
            Target.AbortJob();
            return TPrintResult::Failed;
        }
    }
    return Target.EndJob() ? TPrintResult::Printed : TPrintResult::Failed;
}

QImage PrintPicture(const TBitmap32& Composed, TColor32 CanvasColor) {
    if (Composed.Width() <= 0 || Composed.Height() <= 0) return QImage();
    // Forcing alpha to 0xFF makes the canvas opaque, so every blended row ends up fully opaque.
    TBitmap32 out(Composed.Width(), Composed.Height(), CanvasColor | 0xFF000000u);
    for (int y = 0; y < Composed.Height(); ++y)
        TBitmap32::CombineRow(Composed.ScanLine(y), out.ScanLine(y), Composed.Width(), dmBlend, cmBlend, 255, 0,
                              nullptr);
    return out.View().convertToFormat(QImage::Format_RGB32);
}

TPreviewSource::TPreviewSource(const QImage& Picture, int MaxSide) : FSize(Picture.size()) {
    if (Picture.isNull()) return;
    const int longest = std::max(Picture.width(), Picture.height());
    // Example: a 4800x2400 picture with MaxSide 1200 is reduced to 1200x600, and FScale becomes
    // 0.25.
    if (longest > MaxSide) {
        // The one pass over the whole picture.
        FReduced = Picture.scaled(Picture.size().scaled(MaxSide, MaxSide, Qt::KeepAspectRatio),
                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        FScale = double(FReduced.width()) / Picture.width();
    } else {
        FReduced = Picture;
    }
    FReduced = FReduced.convertToFormat(QImage::Format_RGB32);
}

QImage TPreviewSource::Scaled(const QRectF& Source, QSize Size) {
    if (FReduced.isNull() || Size.isEmpty() || Source.isEmpty()) return QImage();
    // A hit needs the exact same Source rectangle and Size; nearby requests are scaled again.
    for (const TEntry& e : FCache)
        if (e.Size == Size && e.Source == Source) return e.Image;
    const QRectF r(Source.left() * FScale, Source.top() * FScale, Source.width() * FScale, Source.height() * FScale);
    // The crop takes in every reduced pixel the source touches. Source (10.2, 0, 100, 50) at scale
    // 0.25 gives r = (2.55, 0, 25, 12.5), and the crop runs from (2, 0) to (27, 12), which is
    // 26x13 pixels.
    QRect crop(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
               QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1));
    crop = crop.intersected(FReduced.rect());
    if (crop.isEmpty()) return QImage();
    // When the crop is the whole reduced image, it is used without a copy.
    const QImage part = crop == FReduced.rect() ? FReduced : FReduced.copy(crop);
    QImage scaled = part.scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ++FScalings;
    FCache.push_front({Source, Size, scaled});
    // The cache holds the six newest results; the oldest is dropped first.
    if (FCache.size() > 6) FCache.pop_back();
    return scaled;
}

QImage RenderPrintPreview(const TPrintGeometry& G, int Index, TPreviewSource& Source) {
    // A page with no width or height gives a null image, so the QImage and painter are never built
    // on it.
    if (G.Page.Width <= 0 || G.Page.Height <= 0) return QImage();
    QImage page(G.Page.Width, G.Page.Height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // Margin lines: three black pixels, three white.
    QPen white(Qt::white, 0), dashed(Qt::black, 0);
    dashed.setDashPattern({3, 3});
    const int w = G.Page.Width, h = G.Page.Height;
    const QLine lines[] = {QLine(0, G.PageMarginTop, w, G.PageMarginTop),
                           QLine(0, h - G.PageMarginBottom, w, h - G.PageMarginBottom),
                           QLine(G.PageMarginLeft, 0, G.PageMarginLeft, h),
                           QLine(w - G.PageMarginRight, 0, w - G.PageMarginRight, h)};
    for (const QLine& l : lines) {
        p.setPen(white);
        p.drawLine(l);
        p.setPen(dashed);
        p.drawLine(l);
    }
    const TPictureDraw d = G.PreviewPage(Index);
    if (!d.IsEmpty()) {
        // Only the part on the page is scaled: an original-size picture can
        // be far larger than the page.
        const QRect visible = d.Target.intersected(page.rect());
        if (!visible.isEmpty()) {
            // sx and sy are source pixels per target pixel. With a Target 1000 wide showing a
            // Source 2000 wide, sx is 2, so a visible part starting 100 pixels into Target starts
            // 200 pixels into Source.
            const double sx = d.Source.width() / d.Target.width(), sy = d.Source.height() / d.Target.height();
            const QRectF src(d.Source.left() + (visible.left() - d.Target.left()) * sx,
                             d.Source.top() + (visible.top() - d.Target.top()) * sy, visible.width() * sx,
                             visible.height() * sy);
            // The scaling is asked for at the visible size itself, so the image is drawn without
            // further stretching.
            const QImage img = Source.Scaled(src, visible.size());
            if (!img.isNull()) p.drawImage(visible.topLeft(), img);
        }
    }
    return page;
}

} // namespace varnoti
