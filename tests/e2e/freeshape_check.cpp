// Helper of the pen-tool end-to-end test.
//   freeshape_check nodes FILE    prints each pen-tool path of FILE's project:
//                                 "path CLOSED SEGMENTS" and then one line
//                                 "node X Y" per node (the first node again
//                                 at the end of a closed path)
//   freeshape_check pixel FILE X Y
//                                 prints the saved picture's pixel "A R G B"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageFreeShape.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

using namespace varnoti;

namespace {
int Fail(const char* what) {
    std::fprintf(stderr, "freeshape_check: %s\n", what);
    return 1;
}

int Nodes(const QString& file) {
    TDecodedImage img = DecodeImageFile(file);
    if (img.Bitmap.Width() == 0) return Fail("cannot read the picture");
    TNullImageView view;
    TImageDrawSource s;
    s.ImageFile = file;
    s.B32 = &img.Bitmap;
    TImageDraw doc(&view, s);
    doc.InitBitmap();
    if (!doc.FMsgString.isEmpty()) std::fprintf(stderr, "message: %s\n", doc.FMsgString.toUtf8().constData());
    for (int i = 0; i < doc.ShapeRowCount(); ++i) {
        const auto* p = dynamic_cast<const TImgFreeShape*>(doc.ShapeAt(i));
        if (!p) continue;
        std::printf("path %d %d\n", p->Closed() ? 1 : 0, p->BezierCount());
        for (const TBezierSegment& r : p->BeDT()) std::printf("node %d %d\n", r.P0.x(), r.P0.y());
        if (p->BezierCount() > 0) std::printf("node %d %d\n", p->BeDT().back().P1.x(), p->BeDT().back().P1.y());
    }
    return 0;
}

int Pixel(const QString& file, int x, int y) {
    TDecodedImage img = DecodeImageFile(file);
    const TBitmap32& b = img.Bitmap;
    if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return Fail("no such pixel");
    const TColor32 c = b.Pixel(x, y);
    std::printf("%u %u %u %u\n", c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QByteArray cmd = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (cmd == "nodes" && argc == 3) return Nodes(QString::fromLocal8Bit(argv[2]));
    if (cmd == "pixel" && argc == 5)
        return Pixel(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    return Fail("usage: freeshape_check nodes FILE | pixel FILE X Y");
}
