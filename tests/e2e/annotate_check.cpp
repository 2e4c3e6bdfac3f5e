// Helper of the annotation end-to-end test.
//   annotate_check objects FILE        prints the objects of FILE's project,
//                                      one per line: "arrow L T R B" or
//                                      "callout L T R B <text>"
//   annotate_check painted FILE X1 Y1 X2 Y2
//                                      checks that the saved picture FILE is
//                                      painted along the segment (the arrow)
//   annotate_check same A B            checks that two pictures have the same
//                                      size and nearly the same pixels
//   annotate_check hole FILE L T R B   makes the rectangle of the picture
//                                      FILE fully transparent (a PNG)
//   annotate_check pixel FILE X Y      prints the pixel as "A R G B"
//   annotate_check look FILE           prints each arrow's outline width and
//                                      opacity from FILE's project: "arrow W O"
//   annotate_check guides FILE         prints the guides and the ruler of
//                                      FILE's project: "horz Y", "vert X",
//                                      "ruler X1 Y1 X2 Y2" and the stored
//                                      ruler cell as "cell TEXT"
//   annotate_check polygons FILE       prints the polygons of FILE's project,
//                                      one per line: "polygon STYLE N CX CY
//                                      R0 R1" (the vertex count, the centre
//                                      and the distances of vertices 0 and 1
//                                      from it, rounded), then "vertex I X Y"
//                                      for each vertex
//   annotate_check nodes FILE          prints each pen-tool path of FILE's
//                                      project: "path CLOSED SEGMENTS" and
//                                      then "node X Y" per node (the first
//                                      node again at the end of a closed path)
//   annotate_check cells FILE C...     prints the cells C... of each object row of
//                                      FILE's project, one row per line, the
//                                      cells' texts separated by blanks
//   annotate_check changes A B [L T R B]...
//                                      compares picture B with picture A:
//                                      prints "outside N", the pixels that
//                                      differ outside every box (right and
//                                      bottom exclusive), then "box I N AREA"
//                                      for each box: how many of its AREA
//                                      pixels differ
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "e2e_pixels.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageFreeShape.h"
#include "objects/ImageLine.h"
#include "objects/ImagePolygon.h"
#include "objects/ImageText.h"
#include "tables/RowCells.h"

#include "gfx/PngWriter.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace varnoti;

namespace {
int Fail(const char* what) {
    std::fprintf(stderr, "annotate_check: %s\n", what);
    return 1;
}

int Channel(TColor32 c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

// Opens FILE with its project as the editor does and hands the document to Use.
template <class F> int WithDocument(const QString& file, F&& Use) {
    TDecodedImage img = DecodeImageFile(file);
    if (img.Bitmap.Width() == 0) return Fail("cannot read the picture");
    TNullImageView view;
    TImageDrawSource s;
    s.ImageFile = file;
    s.B32 = &img.Bitmap;
    TImageDraw doc(&view, s);
    return Use(doc);
}

int Objects(const QString& file) {
    return WithDocument(file, [](TImageDraw& doc) {
        doc.InitBitmap();
        if (!doc.FMsgString.isEmpty())
            std::fprintf(stderr, "message: %s\n", doc.FMsgString.toUtf8().constData());
        for (int i = 0; i < doc.ShapeRowCount(); ++i) {
            TImgShape* shape = doc.ShapeAt(i);
            if (!shape) {
                std::printf("none\n");
                continue;
            }
            const QRect b = shape->SRect();
            const char* kind = shape->ShapeType() == shArrow     ? "arrow"
                               : shape->ShapeType() == shCallout ? "callout"
                               : shape->ShapeType() == shText    ? "text"
                                                                 : "other";
            std::printf("%s %d %d %d %d", kind, b.left(), b.top(), b.right(), b.bottom());
            if (const auto* t = dynamic_cast<const TImgText*>(shape)) {
                // One line per object: line breaks are shown as "\n".
                QString text = t->Text();
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
                    .replace(u'\n', QStringLiteral("\\n"));
                std::printf(" %s", text.toUtf8().constData());
            }
            std::printf("\n");
        }
        return 0;
    });
}

int Painted(const QString& file, int x1, int y1, int x2, int y2) {
    TDecodedImage img = DecodeImageFile(file);
    const TBitmap32& p = img.Bitmap;
    if (p.Width() == 0) return Fail("cannot read the picture");
    const e2e::TSegmentHits s =
        e2e::SegmentPainted([&](int x, int y) { return p.Pixel(x, y); }, x1, y1, x2, y2);
    std::printf("shaft painted at %d of %d samples\n", s.Hits, s.Total);
    return s.All() ? 0 : Fail("the arrow is not where it was dragged");
}

int Same(const QString& a, const QString& b) {
    TDecodedImage ia = DecodeImageFile(a), ib = DecodeImageFile(b);
    const TBitmap32 &pa = ia.Bitmap, &pb = ib.Bitmap;
    if (pa.Width() == 0 || pa.Width() != pb.Width() || pa.Height() != pb.Height())
        return Fail("the pictures differ in size");
    int64_t off = 0;
    int worst = 0;
    for (int y = 0; y < pa.Height(); ++y)
        for (int x = 0; x < pa.Width(); ++x) {
            const TColor32 ca = pa.Pixel(x, y), cb = pb.Pixel(x, y);
            int d = 0;
            for (int sh : {0, 8, 16, 24})
                d = std::max(d, std::abs(Channel(ca, sh) - Channel(cb, sh)));
            worst = std::max(worst, d);
            off += d > 2;
        }
    std::printf("pixels differing by more than 2: %lld, largest difference %d\n", static_cast<long long>(off),
                worst);
    // Text rendering may differ by a hair between a window and a headless
    // run; the pictures must otherwise agree.
    return off * 1000 <= int64_t(pa.Width()) * pa.Height() ? 0 : Fail("the pictures differ");
}
int Hole(const QString& file, int l, int t, int r, int b) {
    TDecodedImage img = DecodeImageFile(file);
    TBitmap32& p = img.Bitmap;
    if (p.Width() == 0) return Fail("cannot read the picture");
    for (int y = std::max(t, 0); y < std::min(b, p.Height()); ++y)
        for (int x = std::max(l, 0); x < std::min(r, p.Width()); ++x)
            p.SetPixel(x, y, 0x00FFFFFFu);
    try {
        TPngWriteOptions o;
        o.Alpha = true;
        WriteFileAtomic(file, EncodePng(p, o));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}

int Pixel(const QString& file, int x, int y) {
    TDecodedImage img = DecodeImageFile(file);
    const TBitmap32& p = img.Bitmap;
    if (x < 0 || y < 0 || x >= p.Width() || y >= p.Height()) return Fail("no such pixel");
    const TColor32 c = p.Pixel(x, y);
    std::printf("%d %d %d %d\n", Channel(c, 24), Channel(c, 16), Channel(c, 8), Channel(c, 0));
    return 0;
}

int Changes(const QString& a, const QString& b, const std::vector<QRect>& boxes) {
    TDecodedImage ia = DecodeImageFile(a), ib = DecodeImageFile(b);
    const TBitmap32 &pa = ia.Bitmap, &pb = ib.Bitmap;
    if (pa.Width() == 0 || pa.Width() != pb.Width() || pa.Height() != pb.Height())
        return Fail("the pictures differ in size");
    int64_t outside = 0;
    std::vector<int64_t> inside(boxes.size(), 0);
    for (int y = 0; y < pa.Height(); ++y)
        for (int x = 0; x < pa.Width(); ++x) {
            if (pa.Pixel(x, y) == pb.Pixel(x, y)) continue;
            bool in = false;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].contains(x, y)) {
                    ++inside[i];
                    in = true;
                }
            outside += !in;
        }
    std::printf("outside %lld\n", static_cast<long long>(outside));
    for (size_t i = 0; i < boxes.size(); ++i)
        std::printf("box %d %lld %lld\n", static_cast<int>(i), static_cast<long long>(inside[i]),
                    static_cast<long long>(boxes[i].width()) * boxes[i].height());
    return 0;
}

int Look(const QString& file) {
    return WithDocument(file, [](TImageDraw& doc) {
        for (int i = 0; i < doc.ShapeRowCount(); ++i)
            if (const TImgShape* shape = doc.ShapeAt(i); shape && shape->ShapeType() == shArrow)
                std::printf("arrow %d %d\n", shape->OutWidth(), shape->Opacity());
        return 0;
    });
}
int Cells(const QString& file, const std::vector<int>& cells) {
    return WithDocument(file, [&](TImageDraw& doc) {
        for (int i = 0; i < doc.ShapeRowCount(); ++i) {
            QStringList texts;
            for (int c : cells) texts << RowText(*doc.DT()->Items(i), c);
            std::printf("%s\n", texts.join(u' ').toUtf8().constData());
        }
        return 0;
    });
}
int Guides(const QString& file) {
    return WithDocument(file, [](TImageDraw& doc) {
        for (int i = 0; i < doc.FHorzGuidesRow->ItemCount(); ++i)
            std::printf("horz %d\n", doc.FHorzGuidesRow->Items(i)->Value());
        for (int i = 0; i < doc.FVertGuidesRow->ItemCount(); ++i)
            std::printf("vert %d\n", doc.FVertGuidesRow->Items(i)->Value());
        if (doc.FRulerEnabled)
            std::printf("ruler %d %d %d %d\n", doc.FRulerP1.x(), doc.FRulerP1.y(), doc.FRulerP2.x(),
                        doc.FRulerP2.y());
        std::printf("cell %s\n", doc.DT()->Props(DocProp::Ruler)->RawText().toUtf8().constData());
        return 0;
    });
}

int Polygons(const QString& file) {
    return WithDocument(file, [](TImageDraw& doc) {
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
            std::printf("polygon %d %d %d %d %d %d\n", p->StyleId(), p->PointsCount(), Round(c.x()), Round(c.y()),
                        dist(0), dist(1));
            for (int k = 0; k < p->PointsCount(); ++k)
                std::printf("vertex %d %d %d\n", k, p->Point(k).x(), p->Point(k).y());
        }
        return 0;
    });
}

int Nodes(const QString& file) {
    return WithDocument(file, [](TImageDraw& doc) {
        doc.InitBitmap();
        if (!doc.FMsgString.isEmpty())
            std::fprintf(stderr, "message: %s\n", doc.FMsgString.toUtf8().constData());
        for (int i = 0; i < doc.ShapeRowCount(); ++i) {
            const auto* p = dynamic_cast<const TImgFreeShape*>(doc.ShapeAt(i));
            if (!p) continue;
            std::printf("path %d %d\n", p->Closed() ? 1 : 0, p->BezierCount());
            for (const TBezierSegment& r : p->BeDT()) std::printf("node %d %d\n", r.P0.x(), r.P0.y());
            if (p->BezierCount() > 0) std::printf("node %d %d\n", p->BeDT().back().P1.x(), p->BeDT().back().P1.y());
        }
        return 0;
    });
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QByteArray cmd = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (cmd == "objects" && argc == 3) return Objects(QString::fromLocal8Bit(argv[2]));
    if (cmd == "painted" && argc == 7)
        return Painted(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atoi(argv[5]), std::atoi(argv[6]));
    if (cmd == "same" && argc == 4)
        return Same(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (cmd == "hole" && argc == 7)
        return Hole(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                    std::atoi(argv[5]), std::atoi(argv[6]));
    if (cmd == "pixel" && argc == 5)
        return Pixel(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (cmd == "changes" && argc >= 4 && (argc - 4) % 4 == 0) {
        std::vector<QRect> boxes;
        for (int i = 4; i + 3 < argc; i += 4)
            boxes.push_back(QRect(QPoint(std::atoi(argv[i]), std::atoi(argv[i + 1])),
                                  QPoint(std::atoi(argv[i + 2]) - 1, std::atoi(argv[i + 3]) - 1)));
        return Changes(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), boxes);
    }
    if (cmd == "cells" && argc > 3) {
        std::vector<int> cells;
        for (int i = 3; i < argc; ++i) cells.push_back(std::atoi(argv[i]));
        return Cells(QString::fromLocal8Bit(argv[2]), cells);
    }
    if (cmd == "look" && argc == 3) return Look(QString::fromLocal8Bit(argv[2]));
    if (cmd == "guides" && argc == 3) return Guides(QString::fromLocal8Bit(argv[2]));
    if (cmd == "polygons" && argc == 3) return Polygons(QString::fromLocal8Bit(argv[2]));
    if (cmd == "nodes" && argc == 3) return Nodes(QString::fromLocal8Bit(argv[2]));
    return Fail("usage: objects FILE | painted FILE X1 Y1 X2 Y2 | same A B | hole FILE L T R B | pixel FILE "
                "X Y | changes A B [L T R B]... | look FILE | guides FILE | polygons FILE | nodes FILE | cells FILE C...");
}
