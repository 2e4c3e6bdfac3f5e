// X11 key grabs on a private Xvfb server: registration, a key another
// client holds, and a real key press read back through the event filter.
// Skipped where Xvfb is not installed.

#include "desktop/HotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace varnoti;

namespace {

class XvfbHotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        // GTEST_SKIP in SetUp stops the test body, but TearDown still runs, which is why it checks
        // each connection and the process state before acting.
        if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        // The server picks a free display itself and tells us its number,
        // so that tests running side by side never share one.
        FServer.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("320x240x24")});
        // With -displayfd 1 the server picks its own display and writes the display number as one
        // line on its standard output, which is read below.
        ASSERT_TRUE(FServer.waitForStarted(30000));
        QByteArray out;
        QElapsedTimer w;
        w.start();
        // Reads in 100 ms slices until a whole line has arrived, 30 s have passed or the server
        // has exited, so a server that dies early does not cost the full wait.
        while (!out.contains('\n') && w.elapsed() < 30000 && FServer.state() == QProcess::Running) {
            FServer.waitForReadyRead(100);
            out += FServer.readAllStandardOutput();
        }
        bool ok = false;
        // Output such as "3\n" gives the display ":3"; anything that is not a number fails the
        // test here.
        const int n = out.trimmed().toInt(&ok);
        ASSERT_TRUE(ok) << "Xvfb gave no display: " << out.toStdString();
        FDisplay = QStringLiteral(":%1").arg(n);
        QElapsedTimer t;
        t.start();
        // The display may not accept clients the moment its number is printed, so connecting is
        // retried every 50 ms for up to 30 s.
        while (t.elapsed() < 30000) {
            FConnA = Connect();
            if (FConnA) break;
            QThread::msleep(50);
        }
        ASSERT_NE(FConnA, nullptr) << "Xvfb did not come up";
        FConnB = Connect();
        ASSERT_NE(FConnB, nullptr);
    }
    // Connections are closed first, while the server still answers; the server is asked to
    // terminate and is killed only if it is still running after 5 s.
    void TearDown() override {
        if (FConnA) xcb_disconnect(FConnA);
        if (FConnB) xcb_disconnect(FConnB);
        if (FServer.state() != QProcess::NotRunning) {
            FServer.terminate();
            if (!FServer.waitForFinished(5000)) {
                FServer.kill();
                FServer.waitForFinished(5000);
            }
        }
    }
    // xcb_connect hands back a connection object even when it fails, and that object must still be
    // released, so an errored one is disconnected and nullptr is returned.
    xcb_connection_t* Connect() {
        const QByteArray d = FDisplay.toLatin1();
        xcb_connection_t* c = xcb_connect(d.constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        return c;
    }
    // Returns the first key code the server maps to the keysym, or 0 when there is none; the code
    // list is allocated by the library and freed here.
    xcb_keycode_t KeyCode(xcb_connection_t* C, uint32_t Sym) {
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(C);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, Sym);
        const xcb_keycode_t k = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(syms);
        return k;
    }

    // Display name such as ":3", used for both connections and as DISPLAY for child processes.
    QString FDisplay;
    QProcess FServer;
    // Two separate clients of the same server, so that a grab held through one can be seen
    // blocking the other.
    xcb_connection_t* FConnA = nullptr;
    xcb_connection_t* FConnB = nullptr;
};

TEST_F(XvfbHotKeys, GrabsAndKeysTakenByAnotherClient) {
    THotKeySource sa, sb;
    auto a = CreateX11HotKeyRegistrar(FConnA, &sa);
    auto b = CreateX11HotKeyRegistrar(FConnB, &sb);
    ASSERT_TRUE(a->Available());
    // Atoms belong to the server, so looking up the same name through b yields id5 again.
    const uint32_t id5 = a->FindOrAddAtom(QStringLiteral("Quorval_HK_5"));
    const uint32_t id6 = a->FindOrAddAtom(QStringLiteral("Quorval_HK_6"));
    EXPECT_NE(id5, 0u);
    EXPECT_NE(id5, id6);
    EXPECT_EQ(b->FindOrAddAtom(QStringLiteral("Quorval_HK_5")), id5); // atoms are server-wide

    EXPECT_TRUE(a->RegisterHotKey(id5, hkCtrl | hkShift, 'S'));
    // The same key and modifiers are already grabbed through a, so b's grab fails.
    EXPECT_FALSE(b->RegisterHotKey(id5, hkCtrl | hkShift, 'S')); // held by a
    EXPECT_TRUE(b->RegisterHotKey(id6, hkCtrl | hkShift, 'M'));
    // Ctrl+Alt+S is a different grab and succeeds, even under the same id.
    EXPECT_TRUE(b->RegisterHotKey(id5, hkCtrl | hkAlt, 'S'));     // other modifiers, other key
    EXPECT_FALSE(a->RegisterHotKey(id6, hkCtrl | hkShift, 0));     // no key
    // Both registrations under id5 are released, a's Ctrl+Shift+S and b's Ctrl+Alt+S, so
    // Ctrl+Shift+S is free for b afterwards.
    a->UnregisterHotKey(id5);
    b->UnregisterHotKey(id5);
    EXPECT_TRUE(b->RegisterHotKey(id5, hkCtrl | hkShift, 'S')); // free again
}

TEST_F(XvfbHotKeys, PressesComeBackAsTheRegisteredId) {
    THotKeySource source;
    auto reg = CreateX11HotKeyRegistrar(FConnA, &source);
    const uint32_t id = reg->FindOrAddAtom(QStringLiteral("Quorval_HK_8"));
    ASSERT_TRUE(reg->RegisterHotKey(id, hkCtrl | hkShift, 'F'));
    // The registrar itself is the native event filter; events are fed to it directly because no
    // event loop reads this connection.
    auto* filter = dynamic_cast<QAbstractNativeEventFilter*>(reg.get());
    ASSERT_NE(filter, nullptr);
    QSignalSpy pressed(&source, &THotKeySource::HotKeyPressed);

    // Synthetic presses: lock keys do not matter, other modifiers do.
    const xcb_keycode_t f = KeyCode(FConnA, 'f');
    // Each case is a zero-filled key press with only detail and state set; Hit says whether the
    // filter takes it and emits HotKeyPressed. The Lock and Mod2 bits are ignored, while an extra
    // Mod1 or a neighbouring key code is a miss.
    const struct {
        xcb_keycode_t Code;
        uint16_t State;
        bool Hit;
    } cases[] = {
        {f, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, true},
        {f, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK, true},
        {f, XCB_MOD_MASK_CONTROL, false},
        {f, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1, false},
        {xcb_keycode_t(f + 1), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, false},
    };
    int hits = 0;
    for (const auto& c : cases) {
        xcb_key_press_event_t ev{};
        ev.response_type = XCB_KEY_PRESS;
        ev.detail = c.Code;
        ev.state = c.State;
        EXPECT_EQ(filter->nativeEventFilter("xcb_generic_event_t", &ev, nullptr), c.Hit) << c.State;
        if (c.Hit) ++hits;
    }
    // Each accepted case emits exactly once, and the first emission carries the registered id.
    ASSERT_EQ(pressed.count(), hits);
    EXPECT_EQ(pressed.at(0).at(0).toUInt(), id);
    // Events of another platform's type are passed on untouched.
    EXPECT_FALSE(filter->nativeEventFilter("windows_generic_MSG", nullptr, nullptr));

    // A real key press through the server.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    // Without xdotool the test ends after the synthetic presses and still passes.
    if (xdotool.isEmpty()) return;
    QProcess press;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DISPLAY points xdotool at the private server rather than at any desktop.
    env.insert(QStringLiteral("DISPLAY"), FDisplay);
    press.setProcessEnvironment(env);
    press.start(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+shift+f")});
    ASSERT_TRUE(press.waitForFinished(30000));
    QElapsedTimer t;
    t.start();
    bool seen = false;
    // Events are polled straight from FConnA every 10 ms for up to 30 s, since nothing else reads
    // that connection.
    while (!seen && t.elapsed() < 30000) {
        xcb_generic_event_t* ev = xcb_poll_for_event(FConnA);
        if (!ev) {
            QThread::msleep(10);
            continue;
        }
        // The mask drops the high bit of response_type, which marks events sent by another client,
        // so sent and real key presses both count; each polled event is freed after the filter has
        // seen it.
        if ((ev->response_type & 0x7f) == XCB_KEY_PRESS) seen = filter->nativeEventFilter("xcb_generic_event_t", ev, nullptr);
        std::free(ev);
    }
    EXPECT_TRUE(seen);
    // The real press adds exactly one more emission, with the same id.
    EXPECT_EQ(pressed.count(), hits + 1);
    EXPECT_EQ(pressed.last().at(0).toUInt(), id);
}

} // namespace
