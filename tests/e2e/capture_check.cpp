// Helper of the capture end-to-end test, straight on xcb:
//   pattern W H IDFILE      shows a window titled "capture-pattern" whose
//                           contents are a known pattern (the server paints
//                           it from the window's background), writes the
//                           window's id to IDFILE once it is mapped, and
//                           stays until killed;
//   compare FILE WID screen | frame | rect X Y W H
//                           checks that FILE holds the pattern where the
//                           window is, for a capture of the whole screen,
//                           of the window's frame, or of a rectangle;
//   grab                    succeeds when the keyboard can be grabbed (no
//                           other program holds it);
//   held                    succeeds when another program holds both the
//                           keyboard and the pointer;
//   same FILE1 FILE2 X Y W H
//                           succeeds when both pictures have the same
//                           colours in the rectangle;
//   differ FILE1 FILE2 X Y W H PERCENT
//                           succeeds when at least PERCENT % of the
//                           rectangle's pixels differ between them;
//   tray                    succeeds when a tray host owns the screen's
//                           tray selection;
//   tray PID                prints the screen centre of the icon of the
//                           program PID docked in a tray: its viewable
//                           window of at most 64 x 64 pixels inside
//                           another program's window.

#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TFree {
    void operator()(void* P) const { std::free(P); }
};
template <class T> using TReply = std::unique_ptr<T, TFree>;

uint32_t PatternPixel(int X, int Y) {
    return (uint32_t((X * 3) & 255) << 16) | (uint32_t((Y * 5) & 255) << 8) | uint32_t((X + 2 * Y) & 255);
}

int Fail(const char* What) {
    std::fprintf(stderr, "capture_check: %s\n", What);
    return 1;
}

xcb_connection_t* Connect(xcb_screen_t*& Screen) {
    int n = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &n);
    if (!c || xcb_connection_has_error(c)) return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < n; ++i) xcb_screen_next(&it);
    Screen = it.data;
    return c;
}

int Pattern(int W, int H, const char* IdFile) {
    xcb_screen_t* s = nullptr;
    xcb_connection_t* c = Connect(s);
    if (!c) return Fail("no display");
    // The pattern in a pixmap, put in bands to stay under the request limit.
    const xcb_pixmap_t pix = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, pix, s->root, uint16_t(W), uint16_t(H));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pix, 0, nullptr);
    std::vector<uint32_t> row(size_t(W) * 16);
    for (int y0 = 0; y0 < H; y0 += 16) {
        const int h = std::min(16, H - y0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < W; ++x) row[size_t(y) * W + x] = PatternPixel(x, y0 + y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pix, gc, uint16_t(W), uint16_t(h), 0, int16_t(y0), 0,
                      s->root_depth, uint32_t(size_t(W) * h * 4), reinterpret_cast<const uint8_t*>(row.data()));
    }
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {pix, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 100, 100, uint16_t(W), uint16_t(H), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    const char title[] = "capture-pattern";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    // A fixed size: the window manager must not change it.
    uint32_t hints[18] = {};
    hints[0] = 16 | 32; // program min and max size
    hints[5] = hints[7] = uint32_t(W);
    hints[6] = hints[8] = uint32_t(H);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_map_window(c, w);
    xcb_flush(c);
    bool told = false;
    bool mapped = false;
    for (;;) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            if (xcb_connection_has_error(c)) break;
            // A window manager that is still starting may drop the map
            // request: ask again until the window is mapped.
            pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
            if (poll(&pfd, 1, 500) == 0 && !mapped) {
                std::fprintf(stderr, "mapping again\n");
                xcb_map_window(c, w);
                xcb_flush(c);
            }
            continue;
        }
        const int type = e->response_type & 0x7f;
        std::free(e);
        std::fprintf(stderr, "event %d\n", type);
        if (type == XCB_MAP_NOTIFY) mapped = true;
        // Mapped means painted: the server draws the background itself.
        if (!told && (type == XCB_EXPOSE || type == XCB_MAP_NOTIFY)) {
            FILE* f = std::fopen(IdFile, "w");
            if (!f) return Fail("cannot write the id file");
            std::fprintf(f, "%u\n", w);
            std::fclose(f);
            told = true;
        }
    }
    std::fprintf(stderr, "capture_check: the connection ended (%d)\n", xcb_connection_has_error(c));
    return 0;
}

struct TPlace {
    int X = 0, Y = 0, W = 0, H = 0;
};

bool WindowPlace(xcb_connection_t* C, xcb_window_t Root, xcb_window_t W, TPlace& Client, TPlace& Frame) {
    TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(C, xcb_get_geometry(C, W), nullptr));
    TReply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(C, xcb_translate_coordinates(C, W, Root, 0, 0), nullptr));
    if (!g || !t) return false;
    Client = {t->dst_x, t->dst_y, g->width, g->height};
    xcb_window_t top = W;
    for (int i = 0; i < 32; ++i) {
        TReply<xcb_query_tree_reply_t> q(xcb_query_tree_reply(C, xcb_query_tree(C, top), nullptr));
        if (!q) return false;
        if (q->parent == Root) break;
        top = q->parent;
    }
    TReply<xcb_get_geometry_reply_t> fg(xcb_get_geometry_reply(C, xcb_get_geometry(C, top), nullptr));
    if (!fg) return false;
    Frame = {fg->x, fg->y, fg->width + 2 * fg->border_width, fg->height + 2 * fg->border_width};
    return true;
}

int Compare(int Argc, char** Argv) {
    xcb_screen_t* s = nullptr;
    xcb_connection_t* c = Connect(s);
    if (!c) return Fail("no display");
    const QImage img = QImage(QString::fromLocal8Bit(Argv[2])).convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return Fail("cannot read the capture");
    TPlace client, frame;
    if (!WindowPlace(c, s->root, xcb_window_t(std::strtoul(Argv[3], nullptr, 0)), client, frame))
        return Fail("no such window");
    const std::string how = Argv[4];
    TPlace area;
    if (how == "screen") area = {0, 0, s->width_in_pixels, s->height_in_pixels};
    else if (how == "frame") area = frame;
    else if (how == "rect" && Argc == 9)
        area = {std::atoi(Argv[5]), std::atoi(Argv[6]), std::atoi(Argv[7]), std::atoi(Argv[8])};
    else return Fail("usage: compare FILE WID screen|frame|rect X Y W H");
    // A frame partly off the screen is taken as far as it is on it.
    if (how == "frame") {
        const int r = std::min(area.X + area.W, int(s->width_in_pixels)), b = std::min(area.Y + area.H, int(s->height_in_pixels));
        area.X = std::max(area.X, 0);
        area.Y = std::max(area.Y, 0);
        area.W = r - area.X;
        area.H = b - area.Y;
    }
    if (img.width() != area.W || img.height() != area.H) {
        std::fprintf(stderr, "capture_check: the capture is %dx%d, expected %dx%d\n", img.width(), img.height(), area.W,
                     area.H);
        return 1;
    }
    int checked = 0;
    for (int y = 0; y < client.H; ++y)
        for (int x = 0; x < client.W; ++x) {
            const int ix = client.X + x - area.X, iy = client.Y + y - area.Y;
            if (ix < 0 || iy < 0 || ix >= img.width() || iy >= img.height()) continue;
            const uint32_t got = img.pixel(ix, iy) & 0xFFFFFFu;
            if (got != PatternPixel(x, y)) {
                std::fprintf(stderr, "capture_check: pattern pixel (%d, %d) at (%d, %d) of the capture is %06x, not %06x\n",
                             x, y, ix, iy, got, PatternPixel(x, y));
                return 1;
            }
            ++checked;
        }
    if (checked == 0) return Fail("the window is not inside the capture");
    return 0;
}

// Grab: 0 when this program can take both the keyboard and the pointer.
// Held (Held true): 0 when another program holds both.
int Grab(bool Held = false) {
    xcb_screen_t* s = nullptr;
    xcb_connection_t* c = Connect(s);
    if (!c) return Fail("no display");
    TReply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, s->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    TReply<xcb_grab_pointer_reply_t> p(xcb_grab_pointer_reply(
        c, xcb_grab_pointer(c, 0, s->root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    const bool pok = p && p->status == XCB_GRAB_STATUS_SUCCESS;
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_disconnect(c);
    if (Held) return !ok && !pok ? 0 : 1;
    return ok && pok ? 0 : 1;
}

// Same (Percent < 0): every pixel of R alike in both pictures; else at
// least Percent % of them different.
int Same(const char* A, const char* B, const QRect& R, int Percent = -1) {
    const QImage a = QImage(QString::fromLocal8Bit(A)).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromLocal8Bit(B)).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || b.isNull()) return Fail("cannot read the pictures");
    if (R.isEmpty() || !a.rect().contains(R) || !b.rect().contains(R)) return Fail("the rectangle is not in both pictures");
    int differ = 0;
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x) differ += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    const long long total = (long long)R.width() * R.height();
    std::fprintf(stderr, "capture_check: %d of %lld pixels differ\n", differ, total);
    if (Percent >= 0) return (long long)differ * 100 >= total * Percent ? 0 : 1;
    return differ ? 1 : 0;
}

xcb_atom_t Atom(xcb_connection_t* C, const std::string& Name) {
    TReply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, uint16_t(Name.size()), Name.c_str()), nullptr));
    return r ? r->atom : XCB_NONE;
}

// The process id a window gives in _NET_WM_PID, 0 when none.
uint32_t WindowPid(xcb_connection_t* C, xcb_window_t W, xcb_atom_t PidAtom) {
    TReply<xcb_get_property_reply_t> p(
        xcb_get_property_reply(C, xcb_get_property(C, 0, W, PidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!p || p->format != 32 || xcb_get_property_value_length(p.get()) < 4) return 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(p.get()));
}

// Looks below Parent (Depth levels down from a child of the root) for the
// viewable icon window of Pid; InOther: Parent is inside a window of
// another program.
bool FindIcon(xcb_connection_t* C, xcb_window_t Parent, int Depth, uint32_t Pid, xcb_atom_t PidAtom, bool InOther,
              xcb_window_t& Found) {
    TReply<xcb_query_tree_reply_t> q(xcb_query_tree_reply(C, xcb_query_tree(C, Parent), nullptr));
    if (!q) return false;
    const xcb_window_t* kids = xcb_query_tree_children(q.get());
    for (int i = 0; i < xcb_query_tree_children_length(q.get()); ++i) {
        const xcb_window_t w = kids[i];
        TReply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, w), nullptr));
        if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const uint32_t pid = WindowPid(C, w, PidAtom);
        const bool other = InOther || (pid != 0 && pid != Pid);
        if (pid == Pid && other && Depth > 0) {
            TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(C, xcb_get_geometry(C, w), nullptr));
            if (g && g->width <= 64 && g->height <= 64) {
                Found = w;
                return true;
            }
        }
        if (Depth < 12 && FindIcon(C, w, Depth + 1, Pid, PidAtom, other, Found)) return true;
    }
    return false;
}

int Tray(int Argc, char** Argv) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> hold(c, xcb_disconnect);
    if (!c || xcb_connection_has_error(c)) return Fail("no display");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
    xcb_screen_t* s = it.data;
    const xcb_atom_t sel = Atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
    TReply<xcb_get_selection_owner_reply_t> o(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, sel), nullptr));
    if (!o || o->owner == XCB_NONE) return Fail("no tray host");
    if (Argc < 3) return 0;
    xcb_window_t icon = XCB_NONE;
    if (!FindIcon(c, s->root, 0, uint32_t(std::strtoul(Argv[2], nullptr, 10)), Atom(c, "_NET_WM_PID"), false, icon))
        return Fail("no icon of the program in the tray");
    TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, icon), nullptr));
    TReply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, icon, s->root, 0, 0), nullptr));
    if (!g || !t) return Fail("the icon went away");
    std::printf("%d %d\n", t->dst_x + g->width / 2, t->dst_y + g->height / 2);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "pattern" && argc == 5) return Pattern(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (cmd == "compare" && argc >= 5) return Compare(argc, argv);
    if (cmd == "grab" && argc == 2) return Grab();
    if (cmd == "held" && argc == 2) return Grab(true);
    if (cmd == "same" && argc == 8)
        return Same(argv[2], argv[3], QRect(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])));
    if (cmd == "differ" && argc == 9)
        return Same(argv[2], argv[3], QRect(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])),
                    std::atoi(argv[8]));
    if (cmd == "tray" && (argc == 2 || argc == 3)) return Tray(argc, argv);
    return Fail("usage: pattern W H IDFILE | compare FILE WID screen|frame|rect X Y W H | grab | held | same A B X Y W H | "
                "differ A B X Y W H PERCENT | tray [PID]");
}
