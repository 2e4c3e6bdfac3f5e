// Global hot keys on X11: passive key grabs on the root window, read back
// by a native event filter. Every grab is also made with Num Lock and Caps
// Lock held, because X matches the modifier state exactly.

#include "desktop/HotKeys.h"
#include "desktop/Portal.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace varnoti {

// Maps the table's key code to an X keysym. Capitals become lower-case letter keysyms, so 'Q' (81)
// gives 'q' (113), and digits keep their code. Any other code outside the listed cases gives 0,
// which RegisterHotKey treats as failure.
uint32_t KeyCodeToKeySym(int Key) {
    if (Key >= 'A' && Key <= 'Z') return uint32_t(Key - 'A' + 'a'); // keysyms of letters are lower case
    if (Key >= '0' && Key <= '9') return uint32_t(Key);
    switch (Key) {
    case 91: return 0xffeb; // left logo key (Super_L)
    case 92: return 0xffec; // right logo key (Super_R)
    case 93: return 0xff67; // menu key
    case 219: return 0x5b;  // bracketleft
    case 220: return 0x5c;  // backslash
    case 221: return 0x5d;  // bracketright
    default: return 0;
    }
}

namespace {

// Alt is taken as Mod1. The result never holds Mod4 or a lock bit, so a grab can only ask for Alt,
// Ctrl and Shift.
uint16_t X11Modifiers(int Modifiers) {
    uint16_t m = 0;
    if (Modifiers & hkAlt) m |= XCB_MOD_MASK_1;
    if (Modifiers & hkCtrl) m |= XCB_MOD_MASK_CONTROL;
    if (Modifiers & hkShift) m |= XCB_MOD_MASK_SHIFT;
    return m;
}

constexpr uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// These bits are cleared from a key event's state before matching, so a press matches whatever Num
// Lock and Caps Lock are set to.
constexpr uint16_t kIgnoredMasks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

class TX11HotKeyRegistrar : public IHotKeyRegistrar, public QAbstractNativeEventFilter {
public:
    TX11HotKeyRegistrar(xcb_connection_t* Conn, THotKeySource* Source) : FConn(Conn), FSource(Source) {
        const xcb_setup_t* setup = xcb_get_setup(FConn);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        // FRoot stays 0 when the setup lists no screen. Available then reports false and every
        // RegisterHotKey fails.
        FRoot = it.data ? it.data->root : 0;
        FSyms = xcb_key_symbols_alloc(FConn);
        // Without an application object nothing is filtered, so grabs can still succeed while no
        // press reaches FSource.
        if (QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TX11HotKeyRegistrar() override {
        // The filter goes before the grabs, so no press is dispatched into an object being torn
        // down. The flush sends the ungrabs because nothing afterwards waits on the server.
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
        for (auto& [id, grab] : FGrabs) Ungrab(grab);
        xcb_flush(FConn);
        if (FSyms) xcb_key_symbols_free(FSyms);
    }

    // Interning with only_if_exists 0 makes the server create the atom on first use and return the
    // same one for the same name. A missing reply gives 0, which RegisterHotKey rejects.
    uint32_t FindOrAddAtom(const QString& Name) override {
        const QByteArray n = Name.toUtf8();
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(FConn, xcb_intern_atom(FConn, 0, uint16_t(n.size()), n.constData()), nullptr);
        if (!r) return 0;
        const uint32_t atom = r->atom;
        std::free(r);
        return atom;
    }
    // X atoms live as long as the server; there is nothing to delete.
    void DeleteAtom(uint32_t) override {}

    bool RegisterHotKey(uint32_t Id, int Modifiers, int Key) override {
        if (Id == 0 || !FRoot || !FSyms) return false;
        const uint32_t sym = KeyCodeToKeySym(Key);
        if (!sym) return false;
        // The lookup returns a list ended by XCB_NO_SYMBOL, and only the first key code that
        // carries the keysym is grabbed.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(FSyms, sym);
        if (!codes || codes[0] == XCB_NO_SYMBOL) {
            std::free(codes);
            return false;
        }
        TGrab grab{codes[0], X11Modifiers(Modifiers)};
        std::free(codes);
        // Any earlier grab of Id is released before the new one, so when the new grab fails Id is
        // left with none.
        UnregisterHotKey(Id);
        bool ok = true;
        std::vector<xcb_void_cookie_t> cookies;
        for (uint16_t lock : kLockMasks)
            cookies.push_back(xcb_grab_key_checked(FConn, 1, FRoot, uint16_t(grab.Mods | lock), grab.Code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        for (auto c : cookies) {
            if (xcb_generic_error_t* e = xcb_request_check(FConn, c)) { // BadAccess: another client holds it
                ok = false;
                std::free(e);
            }
        }
        // Ungrab releases all four lock combinations, including those that succeeded, so a partly
        // grabbed key keeps no grab of this client.
        if (!ok) {
            Ungrab(grab);
            xcb_flush(FConn);
            return false;
        }
        FGrabs[Id] = grab;
        return true;
    }

    void UnregisterHotKey(uint32_t Id) override {
        auto it = FGrabs.find(Id);
        if (it == FGrabs.end()) return;
        Ungrab(it->second);
        FGrabs.erase(it);
        Sync();
    }

    bool Available() const override { return FRoot != 0; }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override {
        if (EventType != "xcb_generic_event_t") return false;
        auto* ev = static_cast<xcb_generic_event_t*>(Message);
        // Masking with 0x7f clears the bit X sets on events delivered through SendEvent, so such
        // presses match too.
        if ((ev->response_type & 0x7f) != XCB_KEY_PRESS) return false;
        auto* kp = reinterpret_cast<xcb_key_press_event_t*>(ev);
        // Example: Ctrl+Alt+K pressed with Num Lock on gives Control|Mod1|Mod2. Mod2 is cleared,
        // leaving Control|Mod1, which equals the Mods of a grab made for hkCtrl|hkAlt. The second
        // mask drops mouse-button bits.
        const uint16_t state = kp->state & uint16_t(~kIgnoredMasks) &
                               (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        // The first matching grab emits its id, and returning true keeps Qt from also delivering
        // the press.
        for (const auto& [id, grab] : FGrabs) {
            if (grab.Code == kp->detail && grab.Mods == state) {
                emit FSource->HotKeyPressed(id);
                return true;
            }
        }
        return false;
    }

private:
    struct TGrab {
        xcb_keycode_t Code = 0;
        uint16_t Mods = 0;
    };
    // A round trip: the server has done our requests before the key is
    // offered again, to this program or another one.
    void Sync() { std::free(xcb_get_input_focus_reply(FConn, xcb_get_input_focus(FConn), nullptr)); }
    void Ungrab(const TGrab& G) {
        for (uint16_t lock : kLockMasks) xcb_ungrab_key(FConn, G.Code, FRoot, uint16_t(G.Mods | lock));
    }

    xcb_connection_t* FConn;
    THotKeySource* FSource;
    xcb_window_t FRoot = 0;
    xcb_key_symbols_t* FSyms = nullptr;
    std::map<uint32_t, TGrab> FGrabs;
};

} // namespace

// No connection, no Source or a failed connection gives the null registrar, so the caller still
// gets an object that refuses every key.
std::unique_ptr<IHotKeyRegistrar> CreateX11HotKeyRegistrar(xcb_connection_t* Conn, THotKeySource* Source) {
    if (!Conn || !Source || xcb_connection_has_error(Conn)) return std::make_unique<TNullHotKeyRegistrar>();
    return std::make_unique<TX11HotKeyRegistrar>(Conn, Source);
}

std::unique_ptr<IHotKeyRegistrar> CreateHotKeyRegistrar(THotKeySource* Source) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // On Wayland X key grabs see only keys typed into X windows: the
    // portal's shortcuts reach the whole desktop.
    const QString backend = qEnvironmentVariable("VARNOTI_SCREEN_BACKEND");
    // With VARNOTI_SCREEN_BACKEND set to "x11" the portal is skipped even on Wayland, and with
    // "portal" it is tried on any desktop. A portal that is not available falls through to X11 or
    // to the null registrar.
    if (Source && (backend == QLatin1String("portal") || (backend != QLatin1String("x11") && WaylandSession()))) {
        auto portal = std::make_unique<TPortalHotKeyRegistrar>(QDBusConnection::sessionBus(), Source);
        if (portal->Available()) return portal;
    }
    if (app && Source && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
            if (xcb_connection_t* conn = x11->connection()) return CreateX11HotKeyRegistrar(conn, Source);
        }
    }
    return std::make_unique<TNullHotKeyRegistrar>();
}

} // namespace varnoti
