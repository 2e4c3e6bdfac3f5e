// The screen through xcb: MIT-SHM (or GetImage) of the root window, the
// XFixes cursor image, RandR monitors and the EWMH window properties.
// Every reply and shared-memory segment is owned by a guard, so an error
// half-way leaves nothing behind.

#include "desktop/ScreenGrabber.h"
#include "desktop/WindowWatch.h"
#include "desktop/Portal.h"

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace varnoti {

namespace {

// Deleter for the replies and errors that xcb hands back; the caller owns each one and must
// release it with free, not delete.
struct TFree {
    void operator()(void* P) const { std::free(P); }
};
// Owning pointer for an xcb reply or error; it is null when the request failed, so every use tests
// it before reading fields.
template <class T> using TReply = std::unique_ptr<T, TFree>;

// Pixels of 32 bits, as every true-colour server of today sends them.
bool IsPlainFormat(const xcb_setup_t* Setup, uint8_t Depth) {
    // Both checks matter because Grab and CopyPixels read each pixel as one little-endian
    // uint32_t; MSB-first images or packed 24-bit pixels would be misread, so they are refused.
    if (Setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    // The first pixmap format listed for the root depth decides; when no format for that depth is
    // listed the answer is false.
    xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(Setup);
    for (; f.rem; xcb_format_next(&f))
        if (f.data->depth == Depth) return f.data->bits_per_pixel == 32;
    return false;
}

// A System V shared-memory segment attached to us and to the server.
class TShmSegment {
public:
    // Each step runs only if the one before succeeded: create a private segment, map it here, mark
    // it for removal, then have the server attach it under a fresh id; any failure leaves Ok
    // false.
    TShmSegment(xcb_connection_t* Conn, size_t Bytes) : FConn(Conn) {
        FId = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
        if (FId < 0) return;
        void* p = shmat(FId, nullptr, 0);
        // Removed at once: the segment lives until both sides detach.
        shmctl(FId, IPC_RMID, nullptr);
        // shmat reports failure as (void*)-1, not null; FAddr then stays null so the destructor
        // skips shmdt.
        if (p == reinterpret_cast<void*>(-1)) return;
        FAddr = static_cast<uint8_t*>(p);
        FSeg = xcb_generate_id(FConn);
        // A checked request waits for the server's answer, so Ok is false when the server cannot
        // map the segment, for example when it runs on another host; the last argument 0 attaches
        // it read-write.
        TReply<xcb_generic_error_t> err(
            xcb_request_check(FConn, xcb_shm_attach_checked(FConn, FSeg, uint32_t(FId), 0)));
        FAttached = !err;
    }
    // Undoes only the steps that succeeded; the flush sends the detach now instead of leaving it
    // queued in the client's output buffer.
    ~TShmSegment() {
        if (FAttached) xcb_shm_detach(FConn, FSeg);
        if (FAddr) shmdt(FAddr);
        xcb_flush(FConn);
    }
    TShmSegment(const TShmSegment&) = delete;
    TShmSegment& operator=(const TShmSegment&) = delete;
    // True only when both this process and the server have the segment mapped; Grab uses GetImage
    // otherwise.
    bool Ok() const { return FAttached; }
    xcb_shm_seg_t Seg() const { return FSeg; }
    const uint8_t* Data() const { return FAddr; }

private:
    xcb_connection_t* FConn;
    int FId = -1;
    uint8_t* FAddr = nullptr;
    xcb_shm_seg_t FSeg = 0;
    bool FAttached = false;
};

// Serves both the capture interface and the window-watch interface over one xcb connection, which
// it owns and closes in its destructor.
class TX11ScreenGrabber : public IScreenGrabber, public IWindowWatch {
public:
    // Takes ownership of Conn; ScreenNo is the screen xcb_connect reported. XFixes must be asked
    // its version before any other XFixes request, and cursor images need major version 1 or
    // later.
    explicit TX11ScreenGrabber(xcb_connection_t* Conn, int ScreenNo) : FConn(Conn), FScreenNo(ScreenNo) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(FConn));
        // The roots iterator has one entry per screen, so advancing ScreenNo times reaches that
        // screen's root window and size.
        for (int i = 0; i < ScreenNo && it.rem; ++i) xcb_screen_next(&it);
        FScreen = it.data;
        FRoot = FScreen->root;
        FScreenRect = QRect(0, 0, FScreen->width_in_pixels, FScreen->height_in_pixels);
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(FConn, &xcb_shm_id);
        FHasShm = shm && shm->present;
        const xcb_query_extension_reply_t* fx = xcb_get_extension_data(FConn, &xcb_xfixes_id);
        if (fx && fx->present) {
            TReply<xcb_xfixes_query_version_reply_t> v(xcb_xfixes_query_version_reply(
                FConn, xcb_xfixes_query_version(FConn, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
            FHasXFixes = v && v->major_version >= 1;
        }
    }
    // The segment goes first because its destructor sends a detach over FConn.
    ~TX11ScreenGrabber() override {
        FShm.reset(); // detached while the connection lives
        xcb_disconnect(FConn);
    }

    QRect ScreenRect() const override { return FScreenRect; }

    // GetMonitors with get_active set lists active monitors only; zero-sized entries are skipped
    // and the primary one is moved to the front. Without RandR or any usable monitor the whole
    // screen is the single entry.
    std::vector<QRect> Monitors() const override {
        std::vector<QRect> r;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(FConn, &xcb_randr_id);
        if (ext && ext->present) {
            TReply<xcb_randr_get_monitors_reply_t> m(
                xcb_randr_get_monitors_reply(FConn, xcb_randr_get_monitors(FConn, FRoot, 1), nullptr));
            if (m) {
                for (auto it = xcb_randr_get_monitors_monitors_iterator(m.get()); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    const QRect q(it.data->x, it.data->y, it.data->width, it.data->height);
                    if (q.isEmpty()) continue;
                    if (it.data->primary) r.insert(r.begin(), q);
                    else r.push_back(q);
                }
            }
        }
        if (r.empty()) r.push_back(FScreenRect);
        return r;
    }

    // Checks the area and pixel format, tries MIT-SHM into a segment kept between calls, and after
    // any SHM failure turns SHM off for this object and reads with plain GetImage in bands. On
    // failure LastError is set and Out may be emptied.
    bool Grab(const QRect& R, TBitmap32& Out) override {
        const QRect r = R.intersected(FScreenRect);
        // r != R rejects an area that only partly lies on the screen, so callers clip first: R =
        // (1900, 0, 40, 40) on a 1920-wide screen gives r 20 wide and fails.
        if (r.isEmpty() || r != R) {
            LastError = QStringLiteral("the area is not on the screen");
            return false;
        }
        if (!IsPlainFormat(xcb_get_setup(FConn), FScreen->root_depth)) {
            LastError = QStringLiteral("the screen's pixel format is not supported (depth %1)").arg(FScreen->root_depth);
            return false;
        }
        // Four bytes per pixel, as the 32-bit format above guarantees; 1920x1080 needs 8,294,400
        // bytes.
        const size_t bytes = size_t(r.width()) * size_t(r.height()) * 4;
        if (FHasShm) {
            // One segment, kept from capture to capture: the screen is read
            // straight into memory the server already knows.
            if (!FShm || FShmBytes < bytes) {
                // The old segment is released before the larger one is made, so at most one
                // exists; a later smaller grab keeps reusing the larger segment.
                FShm.reset();
                FShm = std::make_unique<TShmSegment>(FConn, bytes);
                FShmBytes = bytes;
            }
            TShmSegment& seg = *FShm;
            if (seg.Ok()) {
                TReply<xcb_generic_error_t> err;
                xcb_generic_error_t* e = nullptr;
                // ~0u asks for all planes; the pixels land in the segment at offset 0 and the
                // reply carries only metadata.
                TReply<xcb_shm_get_image_reply_t> rep(xcb_shm_get_image_reply(
                    FConn,
                    xcb_shm_get_image(FConn, FRoot, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                                      uint16_t(r.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg.Seg(), 0),
                    &e));
                err.reset(e);
                // Success needs a reply and no error; the pixels are copied out at once because
                // the next grab writes over the same shared memory.
                if (rep && !err) {
                    CopyPixels(seg.Data(), r.width(), r.height(), Out);
                    return true;
                }
            }
            // Shared memory refused (another host, a sandbox): the plain way.
            FHasShm = false;
            // With FHasShm false every later grab on this object goes straight to GetImage.
            FShm.reset();
        }
        // One GetImage per band keeps each reply under the request limit.
        Out.SetSize(r.width(), r.height());
        // Rows per band so one reply holds at most 16 MiB: an 8000-pixel-wide area has 32,000
        // bytes per row, giving 524 rows per request, while a 1920-wide area fits 2184 rows, so a
        // full-HD grab is one request.
        const int bandRows = std::max(1, int((size_t(16) << 20) / (size_t(r.width()) * 4)));
        for (int y = 0; y < r.height(); y += bandRows) {
            const int h = std::min(bandRows, r.height() - y);
            xcb_generic_error_t* e = nullptr;
            TReply<xcb_get_image_reply_t> rep(xcb_get_image_reply(
                FConn,
                xcb_get_image(FConn, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot, int16_t(r.x()), int16_t(r.y() + y),
                              uint16_t(r.width()), uint16_t(h), ~0u),
                &e));
            TReply<xcb_generic_error_t> err(e);
            // The length check guards the copy below, which reads width*h words with no row
            // padding; a short reply aborts the whole grab and empties Out.
            if (!rep || err || size_t(xcb_get_image_data_length(rep.get())) < size_t(r.width()) * size_t(h) * 4) {
                LastError = QStringLiteral("the X server refused to give the screen's pixels");
                Out.SetSize(0, 0);
                return false;
            }
            const auto* src = reinterpret_cast<const uint32_t*>(xcb_get_image_data(rep.get()));
            for (int row = 0; row < h; ++row) {
                TColor32* d = Out.ScanLine(y + row);
                const uint32_t* s = src + size_t(row) * size_t(r.width());
                // The top byte is forced to 0xFF so every pixel is opaque, whatever the server put
                // in it.
                for (int x = 0; x < r.width(); ++x) d[x] = s[x] | 0xFF000000u;
            }
        }
        return true;
    }

    // Needs XFixes 1 or later, checked in the constructor; a cursor image of zero width or height
    // gives false.
    bool Cursor(TCursorShape& Out) override {
        if (!FHasXFixes) return false;
        TReply<xcb_xfixes_get_cursor_image_reply_t> c(
            xcb_xfixes_get_cursor_image_reply(FConn, xcb_xfixes_get_cursor_image(FConn), nullptr));
        if (!c || c->width == 0 || c->height == 0) return false;
        Out.Image.SetSize(c->width, c->height);
        const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(c.get());
        for (int y = 0; y < c->height; ++y) {
            TColor32* d = Out.Image.ScanLine(y);
            for (int x = 0; x < c->width; ++x) {
                // The server sends premultiplied alpha.
                const uint32_t p = px[size_t(y) * c->width + x];
                // Each pixel is ARGB in one 32-bit word; alpha 0 is stored as zero, which also
                // avoids dividing by zero below.
                const uint32_t a = p >> 24;
                if (a == 0) {
                    d[x] = 0;
                    continue;
                }
                // Un-premultiplies with rounding and clamps to 255: with a = 128, a stored channel
                // of 64 becomes (64*255 + 64) / 128 = 128.
                const auto un = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
                d[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
            }
        }
        // x and y are the pointer's place on the root and the hot spot is the pixel of Image that
        // sits there, so the image's top left is Position - HotSpot.
        Out.Position = QPoint(c->x, c->y);
        Out.HotSpot = QPoint(c->xhot, c->yhot);
        return true;
    }

    QPoint PointerPos() override {
        TReply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(FConn, xcb_query_pointer(FConn, FRoot), nullptr));
        // A failed query returns (0, 0).
        return p ? QPoint(p->root_x, p->root_y) : QPoint();
    }

    void MovePointer(const QPoint& P) override {
        // Source window None moves the pointer unconditionally to P in root coordinates; the flush
        // sends it now because no reply is awaited to push it out.
        xcb_warp_pointer(FConn, XCB_NONE, FRoot, 0, 0, 0, 0, int16_t(P.x()), int16_t(P.y()));
        xcb_flush(FConn);
    }

    // QueryTree lists the root's children bottom-most first; attributes and geometry for all are
    // requested before any reply is read, InputOnly windows and windows gone in between are
    // dropped, and the list is reversed so the top comes first.
    std::vector<TScreenWindow> Windows() override {
        std::vector<TScreenWindow> r;
        TReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(FConn, xcb_query_tree(FConn, FRoot), nullptr));
        if (!tree) return r;
        const int n = xcb_query_tree_children_length(tree.get());
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        // All requests first, then the replies: one round trip for the lot.
        std::vector<xcb_get_window_attributes_cookie_t> attrs(static_cast<size_t>(n));
        std::vector<xcb_get_geometry_cookie_t> geoms(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            attrs[size_t(i)] = xcb_get_window_attributes(FConn, kids[i]);
            geoms[size_t(i)] = xcb_get_geometry(FConn, kids[i]);
        }
        std::vector<TScreenWindow> bottomUp;
        for (int i = 0; i < n; ++i) {
            TReply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(FConn, attrs[size_t(i)], nullptr));
            TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(FConn, geoms[size_t(i)], nullptr));
            if (!a || !g || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;
            TScreenWindow w;
            w.Handle = kids[i];
            // Geometry x and y give the outer corner while width and height exclude the border, so
            // the border is added on both sides: 800x600 with border 1 becomes 802x602.
            w.Rect = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
            w.Viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            w.OverrideRedirect = a->override_redirect;
            bottomUp.push_back(w);
        }
        for (TScreenWindow& w : bottomUp)
            if (w.Viewable) w.Type = WindowType(w.Handle);
        r.assign(bottomUp.rbegin(), bottomUp.rend());
        return r;
    }

    // Maps a window to its top-level ancestor, the frame of a managed client; 0 stays 0, and 0
    // also comes back when the walk fails.
    uint32_t FrameOf(uint32_t Window) override { return Window ? TopLevelOf(Window) : 0; }

    TWindowShown WindowShown(uint32_t Window, uint32_t Frame) override {
        // Both asked at once: one round trip. A window that no longer
        // exists (an error, no reply) is gone.
        const xcb_get_window_attributes_cookie_t cw = xcb_get_window_attributes(FConn, Window);
        // The frame is asked about only when it is a different window, so a window that is its own
        // frame is checked once.
        const bool frame = Frame && Frame != Window;
        xcb_get_window_attributes_cookie_t cf{};
        if (frame) cf = xcb_get_window_attributes(FConn, Frame);
        // An error reply, as for a destroyed window, is freed and counts as not viewable, like a
        // missing reply.
        const auto viewable = [this](xcb_get_window_attributes_cookie_t C) {
            xcb_generic_error_t* e = nullptr;
            TReply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(FConn, C, &e));
            TReply<xcb_generic_error_t> err(e);
            return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        };
        const bool shown = viewable(cw);
        const bool frameShown = frame && viewable(cf);
        // A broken connection would make every window look Gone, so it is reported as Unknown
        // instead.
        if (xcb_connection_has_error(FConn)) return TWindowShown::Unknown;
        // Shown when the client or its frame is viewable; Gone otherwise.
        return shown || frameShown ? TWindowShown::Shown : TWindowShown::Gone;
    }

    // A compositing manager owns the selection _NET_WM_CM_S<n> for the screen it manages, n being
    // this connection's screen number, e.g. _NET_WM_CM_S0; an unknown atom or no owner means none
    // runs.
    bool CompositorRunning() override {
        const std::string name = "_NET_WM_CM_S" + std::to_string(FScreenNo);
        const xcb_atom_t a = Atom(name.c_str());
        if (a == XCB_ATOM_NONE) return false;
        TReply<xcb_get_selection_owner_reply_t> o(
            xcb_get_selection_owner_reply(FConn, xcb_get_selection_owner(FConn, a), nullptr));
        return o && o->owner != XCB_NONE;
    }

    // _NET_ACTIVE_WINDOW names the focused client, not its frame, so it is walked up to the root's
    // child to match the handles Windows returns.
    uint32_t ActiveWindow() override {
        const uint32_t client = RootWindowProperty(Atom("_NET_ACTIVE_WINDOW"));
        if (!client || client == FRoot) return 0;
        return TopLevelOf(client);
    }

private:
    // W*H pixels are copied as one run, because 32-bit pixels leave the server's rows back to back
    // in the segment.
    static void CopyPixels(const uint8_t* Src, int W, int H, TBitmap32& Out) {
        Out.SetSize(W, H);
        const auto* s = reinterpret_cast<const uint32_t*>(Src);
        TColor32* d = Out.Bits();
        const size_t n = size_t(W) * size_t(H);
        for (size_t i = 0; i < n; ++i) d[i] = s[i] | 0xFF000000u;
    }

    // Names are cached, failed lookups included; only_if_exists is 1, so an atom the server does
    // not know comes back as None instead of being created.
    xcb_atom_t Atom(const char* Name) {
        auto it = FAtoms.find(Name);
        if (it != FAtoms.end()) return it->second;
        TReply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(FConn, xcb_intern_atom(FConn, 1, uint16_t(std::strlen(Name)), Name), nullptr));
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        FAtoms[Name] = a;
        return a;
    }

    // Atom or window values of a property (at most 32).
    std::vector<uint32_t> Property32(xcb_window_t W, xcb_atom_t Prop, xcb_atom_t Type) {
        std::vector<uint32_t> v;
        if (Prop == XCB_ATOM_NONE) return v;
        TReply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(FConn, xcb_get_property(FConn, 0, W, Prop, Type, 0, 32), nullptr));
        if (!p || p->format != 32) return v;
        // The value length is in bytes, hence the division by four.
        const int len = xcb_get_property_value_length(p.get()) / 4;
        const auto* d = static_cast<const uint32_t*>(xcb_get_property_value(p.get()));
        v.assign(d, d + len);
        return v;
    }

    // The first window value of a root property, or 0 when the property is missing or empty.
    uint32_t RootWindowProperty(xcb_atom_t Prop) {
        const std::vector<uint32_t> v = Property32(FRoot, Prop, XCB_ATOM_WINDOW);
        return v.empty() ? 0 : v[0];
    }

    // The child of the root that holds W.
    uint32_t TopLevelOf(xcb_window_t W) {
        // One QueryTree per level, stopping at a window whose parent is the root or None; a failed
        // query, or 64 levels without reaching the root, gives 0.
        for (int depth = 0; depth < 64 && W; ++depth) {
            TReply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(FConn, xcb_query_tree(FConn, W), nullptr));
            if (!t) return 0;
            if (t->parent == FRoot || t->parent == XCB_NONE) return W;
            W = t->parent;
        }
        return 0;
    }

    // The EWMH type of a top-level window, or of the client inside its frame.
    TScreenWindowType WindowType(xcb_window_t W) {
        // When W itself has no type, as with a frame around a client, its first eight children are
        // searched and the first one that has the property decides.
        const xcb_atom_t prop = Atom("_NET_WM_WINDOW_TYPE");
        std::vector<uint32_t> types = Property32(W, prop, XCB_ATOM_ATOM);
        if (types.empty()) {
            TReply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(FConn, xcb_query_tree(FConn, W), nullptr));
            if (t) {
                const int n = std::min(xcb_query_tree_children_length(t.get()), 8);
                const xcb_window_t* kids = xcb_query_tree_children(t.get());
                for (int i = 0; i < n && types.empty(); ++i) types = Property32(kids[i], prop, XCB_ATOM_ATOM);
            }
        }
        // The first known atom in the property's own order decides, so a list holding an unknown
        // type and then DIALOG still gives Normal.
        for (uint32_t a : types) {
            if (a == Atom("_NET_WM_WINDOW_TYPE_DOCK")) return TScreenWindowType::Dock;
            if (a == Atom("_NET_WM_WINDOW_TYPE_DESKTOP")) return TScreenWindowType::Desktop;
            if (a == Atom("_NET_WM_WINDOW_TYPE_POPUP_MENU") || a == Atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU") ||
                a == Atom("_NET_WM_WINDOW_TYPE_MENU"))
                return TScreenWindowType::Menu;
            if (a == Atom("_NET_WM_WINDOW_TYPE_TOOLTIP")) return TScreenWindowType::Tooltip;
            if (a == Atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")) return TScreenWindowType::Notification;
            if (a == Atom("_NET_WM_WINDOW_TYPE_NORMAL") || a == Atom("_NET_WM_WINDOW_TYPE_DIALOG"))
                return TScreenWindowType::Normal;
        }
        // No property anywhere counts as Normal; a property whose atoms are all unknown gives
        // Other.
        return types.empty() ? TScreenWindowType::Normal : TScreenWindowType::Other;
    }

    xcb_connection_t* FConn;
    int FScreenNo = 0;
    // Points into the setup data owned by the connection; valid while FConn is.
    xcb_screen_t* FScreen = nullptr;
    xcb_window_t FRoot = 0;
    QRect FScreenRect;
    bool FHasShm = false;
    std::unique_ptr<TShmSegment> FShm;
    // Size of FShm in bytes; a grab needing more replaces the segment.
    size_t FShmBytes = 0;
    bool FHasXFixes = false;
    std::map<std::string, xcb_atom_t> FAtoms;
};

} // namespace

// xcb_connect always returns a connection object, which must be disconnected even when it reports
// an error; on success it passes to the grabber.
std::unique_ptr<IScreenGrabber> CreateX11ScreenGrabber(const char* DisplayName, QString* Error) {
    int screenNo = 0;
    xcb_connection_t* c = xcb_connect(DisplayName, &screenNo);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        if (Error) *Error = QStringLiteral("cannot connect to the X display");
        return nullptr;
    }
    return std::make_unique<TX11ScreenGrabber>(c, screenNo);
}

// The portal is used when forced, or in a Wayland session unless x11 is forced; a Wayland session
// without the portal falls back to X11 when DISPLAY is set, while a forced portal never falls
// back.
std::unique_ptr<IScreenGrabber> CreateScreenGrabber(QString* Error) {
    // On Wayland the X server shows only its own clients: the portal reads
    // the real screen. VARNOTI_SCREEN_BACKEND=portal or x11 chooses.
    const QString backend = qEnvironmentVariable("VARNOTI_SCREEN_BACKEND");
    if (backend == QLatin1String("portal") || (backend != QLatin1String("x11") && WaylandSession())) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (PortalHas(bus, QString::fromLatin1(kPortalScreenshot))) return std::make_unique<TPortalScreenGrabber>(bus);
        if (backend == QLatin1String("portal") || qEnvironmentVariableIsEmpty("DISPLAY")) {
            if (Error) *Error = QStringLiteral("this desktop offers no screenshot portal (org.freedesktop.portal.Screenshot)");
            return nullptr;
        }
    }
    // The X11 path needs DISPLAY because the grabber is created with a null name, which makes xcb
    // read $DISPLAY.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (Error) *Error = QStringLiteral("no X display (DISPLAY is not set); screen capture needs X11");
        return nullptr;
    }
    return CreateX11ScreenGrabber(nullptr, Error);
}

} // namespace varnoti
