// Helper of the end-to-end test.
//   e2e_check make FILE W H          writes a grey W x H PNG
//   e2e_check rect FILE L T R B      checks that the saved picture FILE shows
//                                    a rectangle on the box (its border differs
//                                    from the grey ground, far pixels do not)
//                                    and that FILE's project reopens with one
//                                    editable rectangle near that box.
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

using namespace varnoti;

namespace {
constexpr TColor32 kGrey = 0xFF808080u;

int Fail(const char* what) {
    std::fprintf(stderr, "e2e_check: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "make") {
        TBitmap32 b(std::atoi(argv[3]), std::atoi(argv[4]), kGrey);
        return WriteImageFile(b, QString::fromLocal8Bit(argv[2]), ifPng, 0) ? 0 : Fail("cannot write");
    }
    if (argc != 7 || QByteArray(argv[1]) != "rect") return Fail("usage: make FILE W H | rect FILE L T R B");
    const QString file = QString::fromLocal8Bit(argv[2]);
    const int l = std::atoi(argv[3]), t = std::atoi(argv[4]), r = std::atoi(argv[5]), b = std::atoi(argv[6]);
    TDecodedImage img = DecodeImageFile(file);
    const TBitmap32& p = img.Bitmap;
    if (p.Width() <= r + 20 || p.Height() <= b + 20 || l < 20 || t < 20) return Fail("picture too small for the box");
    // Along each side, within 3 pixels of where the pointer went, the border
    // must be painted for most of its length.
    const auto painted = [&](int x, int y) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (p.Pixel(x + dx, y + dy) != kGrey) return true;
        return false;
    };
    int hits = 0, total = 0;
    for (int x = l + 5; x <= r - 5; x += 5) {
        total += 2;
        hits += painted(x, t) + painted(x, b);
    }
    for (int y = t + 5; y <= b - 5; y += 5) {
        total += 2;
        hits += painted(l, y) + painted(r, y);
    }
    std::printf("border painted at %d of %d samples\n", hits, total);
    if (hits * 10 < total * 9) return Fail("the rectangle is not where it was dragged");
    for (const QPoint q : {QPoint(l - 15, t - 15), QPoint(r + 15, b + 15), QPoint(5, 5)})
        if (p.Pixel(q.x(), q.y()) != kGrey) return Fail("pixels outside the rectangle changed");

    TNullImageView view;
    TImageDrawSource s;
    s.ImageFile = file;
    s.B32 = &p;
    TImageDraw doc(&view, s);
    doc.InitBitmap();
    if (doc.ShapeRowCount() != 1) {
        std::fprintf(stderr, "objects in the project: %d\n", doc.ShapeRowCount());
        return Fail("the project does not hold one object");
    }
    TImgShape* shape = doc.ShapeAt(0);
    if (!shape || shape->ShapeType() != shRectangle) return Fail("the object is not a rectangle");
    const QRect box = shape->SRect();
    std::printf("rectangle %d,%d %dx%d\n", box.left(), box.top(), box.width(), box.height());
    if (std::abs(box.left() - l) > 3 || std::abs(box.top() - t) > 3 || std::abs(box.right() - r) > 3 ||
        std::abs(box.bottom() - b) > 3)
        return Fail("the rectangle's box is not the dragged one");
    return 0;
}
