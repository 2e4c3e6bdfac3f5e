// Helper of the polygon end-to-end test.
//   polygon_check polygons FILE   prints the polygons of FILE's project, one
//                                 per line: "polygon STYLE N CX CY R0 R1" (the
//                                 vertex count, the centre and the distances
//                                 of vertices 0 and 1 from it, rounded),
//                                 then "vertex I X Y" for each vertex
//   polygon_check pixel FILE X Y  prints the saved picture's pixel "A R G B"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"
#include "objects/ImagePolygon.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace varnoti;

namespace {
int Fail(const char* what) {
    std::fprintf(stderr, "polygon_check: %s\n", what);
    return 1;
}

int Polygons(const QString& file) {
    TDecodedImage img = DecodeImageFile(file);
    if (img.Bitmap.Width() == 0) return Fail("cannot read the picture");
    TNullImageView view;
    TImageDrawSource s;
    s.ImageFile = file;
    s.B32 = &img.Bitmap;
    TImageDraw doc(&view, s);
    doc.InitBitmap();
    for (int i = 0; i < doc.ShapeRowCount(); ++i) {
        const auto* p = dynamic_cast<const TImgPolygon*>(doc.ShapeAt(i));
        if (!p) continue;
        const QPointF c = p->CenterPoint();
        auto dist = [&](int k) {
            if (k >= p->PointsCount()) return -1;
            const QPoint v = p->Point(k);
            return Round(std::hypot(v.x() - c.x(), v.y() - c.y()));
        };
        std::printf("polygon %d %d %d %d %d %d\n", p->StyleId(), p->PointsCount(), Round(c.x()), Round(c.y()), dist(0),
                    dist(1));
        for (int k = 0; k < p->PointsCount(); ++k) std::printf("vertex %d %d %d\n", k, p->Point(k).x(), p->Point(k).y());
    }
    return 0;
}

int Pixel(const QString& file, int x, int y) {
    TDecodedImage img = DecodeImageFile(file);
    const TBitmap32& p = img.Bitmap;
    if (x < 0 || y < 0 || x >= p.Width() || y >= p.Height()) return Fail("no such pixel");
    const TColor32 c = p.Pixel(x, y);
    std::printf("%u %u %u %u\n", c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QByteArray cmd = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (cmd == "polygons" && argc == 3) return Polygons(QString::fromLocal8Bit(argv[2]));
    if (cmd == "pixel" && argc == 5)
        return Pixel(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    return Fail("usage: polygons FILE | pixel FILE X Y");
}
