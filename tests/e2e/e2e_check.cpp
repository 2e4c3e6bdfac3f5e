// Helper of the end-to-end test.
//   e2e_check make FILE W H          writes a grey W x H PNG
//   e2e_check rect FILE L T R B      checks that the saved picture FILE shows
//                                    a rectangle on the box (its border differs
//                                    from the grey ground, far pixels do not)
//                                    and that FILE's project reopens with one
//                                    editable rectangle near that box.
//   e2e_check keys TEXT              puts every character of TEXT that no key
//                                    gives on a free key code of the X
//                                    server's keyboard map, and reads the map
//                                    back until it shows them all, so that
//                                    typing TEXT later needs no change of the
//                                    map while a window reads the keys
//   e2e_check shown X Y W H          checks that the screen shows a picture
//                                    made by `make` at (X, Y), W x H, at
//                                    100 %: its corners grey, the pixels
//                                    diagonally outside them not
//   e2e_check line PX PY X1 Y1 X2 Y2 checks that the screen shows a line
//                                    painted from (X1, Y1) to (X2, Y2) of the
//                                    picture whose top left is at (PX, PY)
//   e2e_check band FILE W H X0 X1    writes a grey W x H PNG with the columns
//                                    X0 .. X1 - 1 black (sharp edges at X0
//                                    and X1, the corners grey)
//   e2e_check red PX PY X Y          prints the red value the screen shows at
//                                    (X, Y) of the picture whose top left is
//                                    at (PX, PY)
#include "document/ImageDraw.h"
#include "e2e_pixels.h"
#include "gfx/ImageFiles.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace varnoti;
using e2e::kGrey;

namespace {
int Fail(const char* what) {
    std::fprintf(stderr, "e2e_check: %s\n", what);
    return 1;
}

// The key code map of the server, KeysPerCode columns a key code from
// MinCode on.
struct TKeyMap {
    int MinCode = 0;
    int KeysPerCode = 0;
    std::vector<xcb_keysym_t> Syms;
    int Codes() const { return KeysPerCode > 0 ? int(Syms.size()) / KeysPerCode : 0; }
    const xcb_keysym_t* Row(int Code) const { return Syms.data() + size_t(Code - MinCode) * KeysPerCode; }
    bool Has(xcb_keysym_t Sym) const {
        for (xcb_keysym_t s : Syms)
            if (s == Sym) return true;
        return false;
    }
};

bool ReadKeyMap(xcb_connection_t* X, TKeyMap& Map) {
    const xcb_setup_t* setup = xcb_get_setup(X);
    const int low = setup->min_keycode, count = setup->max_keycode - low + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> r(
        xcb_get_keyboard_mapping_reply(X, xcb_get_keyboard_mapping(X, xcb_keycode_t(low), uint8_t(count)), nullptr),
        &std::free);
    if (!r) return false;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
    Map.MinCode = low;
    Map.KeysPerCode = r->keysyms_per_keycode;
    Map.Syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r.get()));
    return Map.KeysPerCode > 0;
}

// Latin-1 characters are their own key symbols; the others have Unicode
// key symbols.
xcb_keysym_t KeySymOf(char32_t C) {
    return (C >= 0x20 && C <= 0x7E) || (C >= 0xA0 && C <= 0xFF) ? xcb_keysym_t(C) : 0x01000000u | C;
}

int MapKeys(const char* Text) {
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(x.get())) return Fail("cannot reach the X server");
    TKeyMap map;
    if (!ReadKeyMap(x.get(), map)) return Fail("cannot read the keyboard map");
    std::vector<xcb_keysym_t> added;
    int code = map.MinCode;
    for (const char32_t c : QString::fromUtf8(Text).toUcs4()) {
        const xcb_keysym_t sym = KeySymOf(c);
        if (c < 0x20 || map.Has(sym)) continue;
        // The next key code that gives nothing.
        const auto unused = [&](int k) {
            for (int i = 0; i < map.KeysPerCode; ++i)
                if (map.Row(k)[i] != 0) return false;
            return true;
        };
        while (code < map.MinCode + map.Codes() && !unused(code)) ++code;
        if (code >= map.MinCode + map.Codes()) return Fail("no free key code left");
        // Both columns of the first group, so Shift gives the same.
        std::vector<xcb_keysym_t> row(size_t(map.KeysPerCode), 0);
        row[0] = sym;
        if (map.KeysPerCode > 1) row[1] = sym;
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> e(
            xcb_request_check(x.get(), xcb_change_keyboard_mapping_checked(x.get(), 1, xcb_keycode_t(code),
                                                                           uint8_t(map.KeysPerCode), row.data())),
            &std::free);
        if (e) return Fail("the server refused the key map change");
        std::copy(row.begin(), row.end(), map.Syms.begin() + (code - map.MinCode) * map.KeysPerCode);
        std::printf("key code %d gives U+%04X\n", code, unsigned(c));
        added.push_back(sym);
    }
    // The server answers in order: a map read now shows the changes.
    TKeyMap now;
    if (!ReadKeyMap(x.get(), now)) return Fail("cannot read the keyboard map back");
    for (const xcb_keysym_t s : added)
        if (!now.Has(s)) return Fail("the keyboard map does not show a mapped key");
    return 0;
}

// The screen's pixels in (X, Y, W, H), opaque 0xAARRGGBB.
QImage Grab(int X, int Y, int W, int H) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->grabWindow(0, X, Y, W, H).toImage().convertToFormat(QImage::Format_RGB32);
}

int Shown(int X, int Y, int W, int H) {
    const QImage s = Grab(X - 1, Y - 1, W + 2, H + 2);
    if (s.width() != W + 2 || s.height() != H + 2) return Fail("cannot grab the screen");
    for (const auto& [ix, iy, ox, oy] : {std::array{1, 1, 0, 0}, std::array{W, 1, W + 1, 0},
                                         std::array{1, H, 0, H + 1}, std::array{W, H, W + 1, H + 1}}) {
        if (s.pixel(ix, iy) != kGrey || s.pixel(ox, oy) == kGrey) {
            std::printf("corner %d,%d of the picture: %08X, outside: %08X\n", ix - 1, iy - 1, s.pixel(ix, iy),
                        s.pixel(ox, oy));
            return Fail("the screen does not show the picture there");
        }
    }
    return 0;
}

int Line(int PX, int PY, int X1, int Y1, int X2, int Y2) {
    // The box of the segment with the margin the check looks at.
    const int l = std::min(X1, X2) - 3, t = std::min(Y1, Y2) - 3;
    const int w = std::abs(X2 - X1) + 7, h = std::abs(Y2 - Y1) + 7;
    const QImage s = Grab(PX + l, PY + t, w, h);
    if (s.width() != w || s.height() != h) return Fail("cannot grab the screen");
    const e2e::TSegmentHits r =
        e2e::SegmentPainted([&](int x, int y) { return uint32_t(s.pixel(x - l, y - t)); }, X1, Y1, X2, Y2);
    std::printf("line on the screen painted at %d of %d samples\n", r.Hits, r.Total);
    return r.All() ? 0 : Fail("the screen does not show the line");
}
} // namespace

int main(int argc, char** argv) {
    const QByteArray cmd = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (cmd == "keys" && argc == 3) return MapKeys(argv[2]);
    QGuiApplication app(argc, argv);
    const auto arg = [&](int i) { return std::atoi(argv[i]); };
    if (cmd == "shown" && argc == 6) return Shown(arg(2), arg(3), arg(4), arg(5));
    if (cmd == "line" && argc == 8) return Line(arg(2), arg(3), arg(4), arg(5), arg(6), arg(7));
    if (cmd == "red" && argc == 6) {
        const QImage s = Grab(arg(2) + arg(4), arg(3) + arg(5), 1, 1);
        if (s.width() != 1 || s.height() != 1) return Fail("cannot grab the screen");
        std::printf("%d\n", qRed(s.pixel(0, 0)));
        return 0;
    }
    if (cmd == "band" && argc == 7) {
        TBitmap32 b(arg(3), arg(4), kGrey);
        b.FillRect(arg(5), 0, arg(6), b.Height(), 0xFF000000u);
        return WriteImageFile(b, QString::fromLocal8Bit(argv[2]), ifPng, 0) ? 0 : Fail("cannot write");
    }
    if (argc == 5 && QByteArray(argv[1]) == "make") {
        TBitmap32 b(std::atoi(argv[3]), std::atoi(argv[4]), kGrey);
        return WriteImageFile(b, QString::fromLocal8Bit(argv[2]), ifPng, 0) ? 0 : Fail("cannot write");
    }
    if (argc != 7 || QByteArray(argv[1]) != "rect") return Fail("usage: make FILE W H | band FILE W H X0 X1 | rect FILE L T R B | keys TEXT | shown X Y W H | "
                    "line PX PY X1 Y1 X2 Y2 | red PX PY X Y");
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
