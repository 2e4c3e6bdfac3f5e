// The desktop portal client against a stand-in portal on a private session
// bus: screenshots handed over as files, refusals, hostile answers, and the
// global-shortcuts session with its key activations.
#include "desktop/Portal.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>
#include <zlib.h>

namespace varnoti {
namespace {

// What the stand-in portal answers and what it was asked.
struct TFakeState {
    // Response code the Screenshot request answers with; only 0 also puts Uri into the results.
    uint ScreenshotResponse = 0;
    QString Uri;
    // Options of the latest Screenshot call, for the tests to inspect.
    QVariantMap LastScreenshotOptions;
    // Response for BindShortcuts on the current session; only 0 also records the shortcuts in
    // Bound.
    uint BindResponse = 0;
    TPortalShortcutList Bound;
    // Path of the session made by the latest CreateSession; binds naming any other path are
    // answered 2.
    QString Session;
    // Counts every BindShortcuts call, whatever its answer.
    int Binds = 0;
};

// Builds the request object path from the caller's unique bus name and handle_token: sender
// ":1.42" with token "t7" gives ".../request/1_42/t7". The client must compute the same path,
// because the Response signal is emitted on it.
QString RequestPathFor(const QDBusMessage& M, const QVariantMap& Options) {
    QString sender = M.service();
    if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
        .arg(sender, Options.value(QStringLiteral("handle_token")).toString());
}

// Answers a request after its method call has returned, as a portal does.
void RespondLater(QDBusConnection Bus, const QString& Path, uint Response, const QVariantMap& Results) {
    // The zero-delay timer sends Response from the event loop after the slot's reply has gone out,
    // so the client knows its request path before the signal arrives.
    QTimer::singleShot(0, [Bus, Path, Response, Results]() mutable {
        QDBusMessage sig = QDBusMessage::createSignal(Path, QString::fromLatin1(kPortalRequest), QStringLiteral("Response"));
        sig << Response << Results;
        Bus.send(sig);
    });
}

// Answers Screenshot by recording the options and scheduling a Response with the configured code,
// and with the uri on success, on the request path.
class TFakeScreenshot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
    Q_PROPERTY(uint version READ version)
public:
    TFakeScreenshot(QObject* Parent, QDBusConnection Bus, TFakeState* State)
        : QDBusAbstractAdaptor(Parent), FBus(Bus), FState(State) {}
    uint version() const { return 2; }

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& Options, const QDBusMessage& M) {
        FState->LastScreenshotOptions = Options;
        const QString path = RequestPathFor(M, Options);
        QVariantMap results;
        // A uri is sent only with response 0; for other codes the results stay empty.
        if (FState->ScreenshotResponse == 0) results.insert(QStringLiteral("uri"), FState->Uri);
        RespondLater(FBus, path, FState->ScreenshotResponse, results);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection FBus;
    TFakeState* FState;
};

// Answers CreateSession and BindShortcuts; the session path it creates is kept in the shared state
// so later binds can be checked against it and tests can send activations on it.
class TFakeShortcuts : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    TFakeShortcuts(QObject* Parent, QDBusConnection Bus, TFakeState* State)
        : QDBusAbstractAdaptor(Parent), FBus(Bus), FState(State) {}
    uint version() const { return 1; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& Options, const QDBusMessage& M) {
        const QString path = RequestPathFor(M, Options);
        // The session path ends in the client's session_handle_token and is returned to it as
        // session_handle in the Response.
        FState->Session = QStringLiteral("/org/freedesktop/portal/desktop/session/fake/%1")
                              .arg(Options.value(QStringLiteral("session_handle_token")).toString());
        RespondLater(FBus, path, 0, {{QStringLiteral("session_handle"), FState->Session}});
        return QDBusObjectPath(path);
    }
    // The list type is spelt out: the bus looks slot parameters up by name.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& Session, const QList<varnoti::TPortalShortcut>& Shortcuts, const QString&,
                                  const QVariantMap& Options, const QDBusMessage& M) {
        const QString path = RequestPathFor(M, Options);
        ++FState->Binds;
        // Bound is replaced wholesale on success, which lets the tests see the registrar send its
        // entire list each time.
        if (Session.path() == FState->Session && FState->BindResponse == 0) FState->Bound = Shortcuts;
        // A bind naming an unknown session is answered 2 whatever BindResponse holds.
        RespondLater(FBus, path, Session.path() == FState->Session ? FState->BindResponse : 2, {});
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection FBus;
    TFakeState* FState;
};

// A session bus of the test's own, with the stand-in portal on it.
class PortalTest : public ::testing::Test {
protected:
    // Starts a private session bus and opens two named connections to it, one to serve the portal
    // objects and one for the client under test; the test is skipped when dbus-daemon is absent.
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        FDaemon.setProgram(daemon);
        // --print-address=1 writes the bus address as a line on standard output; --nofork keeps
        // the daemon itself as the process QProcess controls and stops.
        FDaemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        FDaemon.start();
        ASSERT_TRUE(FDaemon.waitForStarted(30000));
        QByteArray line;
        QElapsedTimer t;
        t.start();
        // Reads in one-second slices until a whole line has arrived or 20 s have passed.
        while (!line.contains('\n') && t.elapsed() < 20000) {
            FDaemon.waitForReadyRead(1000);
            line += FDaemon.readAllStandardOutput();
        }
        FAddress = QString::fromUtf8(line).trimmed();
        ASSERT_FALSE(FAddress.isEmpty()) << "dbus-daemon printed no address";
        // Named connections are kept per process until disconnected by name, so each test takes
        // fresh names from a counter and TearDown disconnects them.
        static int n = 0;
        FServiceName = QStringLiteral("portal-service-%1").arg(++n);
        FClientName = QStringLiteral("portal-client-%1").arg(n);
        FService = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(FAddress, FServiceName));
        FClient = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(FAddress, FClientName));
        ASSERT_TRUE(FService->isConnected());
        ASSERT_TRUE(FClient->isConnected());
    }
    // The portal object goes first so its adaptors are gone before the service connection; both
    // connections are then closed by name and the daemon is stopped, killed if it has not ended
    // after 5 s.
    void TearDown() override {
        FPortal.reset();
        FService.reset();
        FClient.reset();
        QDBusConnection::disconnectFromBus(FServiceName);
        QDBusConnection::disconnectFromBus(FClientName);
        if (FDaemon.state() != QProcess::NotRunning) {
            FDaemon.terminate();
            if (!FDaemon.waitForFinished(5000)) FDaemon.kill();
        }
    }
    // Puts the stand-in portal on the bus.
    void StartPortal() {
        // Portal types are registered before the adaptors are exported, as BindShortcuts takes a
        // list of TPortalShortcut.
        RegisterPortalTypes();
        FPortal = std::make_unique<QObject>();
        // Both adaptors are children of FPortal and are deleted with it.
        new TFakeScreenshot(FPortal.get(), *FService, &FState);
        new TFakeShortcuts(FPortal.get(), *FService, &FState);
        ASSERT_TRUE(FService->registerObject(QString::fromLatin1(kPortalPath), FPortal.get(),
                                             QDBusConnection::ExportAdaptors));
        ASSERT_TRUE(FService->registerService(QString::fromLatin1(kPortalService)));
    }
    // A screenshot file the stand-in hands over: a gradient with a
    // translucent pixel at (1, 1).
    QString WriteShot(int W, int H) {
        QImage img(W, H, QImage::Format_ARGB32);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) img.setPixel(x, y, qRgba(x * 4 % 256, y * 4 % 256, 77, 255));
        img.setPixel(1, 1, qRgba(10, 20, 30, 40));
        const QString f = FDir.filePath(QStringLiteral("shot.png"));
        EXPECT_TRUE(img.save(f));
        return f;
    }

    QProcess FDaemon;
    QString FAddress, FServiceName, FClientName;
    std::unique_ptr<QDBusConnection> FService, FClient;
    std::unique_ptr<QObject> FPortal;
    TFakeState FState;
    QTemporaryDir FDir;
};

TEST_F(PortalTest, ScreenshotFileIsReadAndCutOpaque) {
    StartPortal();
    FState.Uri = QUrl::fromLocalFile(WriteShot(64, 48)).toString();
    TPortalScreenGrabber g(*FClient, 20000);
    ASSERT_TRUE(g.Refresh()) << g.LastError.toStdString();
    // The grabber asks for a picture without user interaction and always sends a handle_token.
    EXPECT_EQ(FState.LastScreenshotOptions.value(QStringLiteral("interactive")).toBool(), false);
    EXPECT_FALSE(FState.LastScreenshotOptions.value(QStringLiteral("handle_token")).toString().isEmpty());
    EXPECT_EQ(g.ScreenRect(), QRect(0, 0, 64, 48));
    TBitmap32 out;
    ASSERT_TRUE(g.Grab(QRect(10, 5, 20, 10), out)) << g.LastError.toStdString();
    ASSERT_EQ(out.Width(), 20);
    ASSERT_EQ(out.Height(), 10);
    // Row 0, column 0 of the grab is pixel (10, 5): red 10 * 4 = 40, green 5 * 4 = 20, blue 77,
    // alpha 0xFF. Row 9, column 19 is pixel (29, 14): red 116, green 56.
    EXPECT_EQ(out.ScanLine(0)[0], TColor32(0xFF000000u | (40u << 16) | (20u << 8) | 77u));
    EXPECT_EQ(out.ScanLine(9)[19], TColor32(0xFF000000u | (116u << 16) | (56u << 8) | 77u));
    // The screen is opaque even where the file was not.
    ASSERT_TRUE(g.Grab(QRect(0, 0, 4, 4), out));
    // Pixel (1, 1) was saved with alpha 40 and comes back with alpha 255.
    EXPECT_EQ(out.ScanLine(1)[1] >> 24, 255u);
    // A rectangle reaching off the screen is refused.
    EXPECT_FALSE(g.Grab(QRect(60, 40, 10, 10), out));
    // The pointer's image is not to be had from the portal.
    TCursorShape c;
    EXPECT_FALSE(g.Cursor(c));
    EXPECT_TRUE(g.Windows().empty());
}

// Each case builds a new grabber, so no picture from an earlier case carries over, and each
// refusal must leave a message in LastError.
TEST_F(PortalTest, RefusedOrHostileAnswersGiveNoPicture) {
    StartPortal();
    const QString good = WriteShot(8, 8);
    const QString text = FDir.filePath(QStringLiteral("not-a-picture.png"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture");
    }
    // A header that claims a picture far beyond any desktop.
    const QString bomb = FDir.filePath(QStringLiteral("bomb.png"));
    {
        // A valid 1x1 PNG is saved, then the width and height in its header are overwritten in
        // place.
        QImage small(1, 1, QImage::Format_ARGB32);
        small.fill(0);
        ASSERT_TRUE(small.save(bomb));
        QFile f(bomb);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray b = f.readAll();
        // IHDR width and height at offsets 16 and 20, its CRC after them.
        const char big[4] = {0x00, 0x01, 0x00, 0x00};
        b.replace(16, 4, big, 4);
        b.replace(20, 4, big, 4);
        // The CRC covers the 4-byte chunk type at offset 12 and the 13 header data bytes, 17 bytes
        // in all, so it is written at 12 + 17 = 29; recomputing it keeps the header consistent, so
        // the case rests on the claimed size alone.
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(b.constData() + 12), 17);
        const char c[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        b.replace(29, 4, c, 4);
        f.seek(0);
        f.write(b);
    }
    struct Case {
        uint Response;
        QString Uri;
        const char* Why;
    } cases[] = {
        {1, QUrl::fromLocalFile(good).toString(), "cancelled"},
        {2, QUrl::fromLocalFile(good).toString(), "refused"},
        {0, QStringLiteral("https://example.invalid/shot.png"), "not a local file"},
        {0, QUrl::fromLocalFile(FDir.filePath(QStringLiteral("missing.png"))).toString(), "missing file"},
        {0, QUrl::fromLocalFile(text).toString(), "not a picture"},
        {0, QUrl::fromLocalFile(bomb).toString(), "65536 x 65536 header"},
        {0, QString(), "no uri"},
    };
    for (const Case& c : cases) {
        FState.ScreenshotResponse = c.Response;
        FState.Uri = c.Uri;
        TPortalScreenGrabber g(*FClient, 20000);
        TBitmap32 out;
        EXPECT_FALSE(g.Grab(QRect(0, 0, 4, 4), out)) << c.Why;
        EXPECT_FALSE(g.LastError.isEmpty()) << c.Why;
    }
}

// No portal is registered on this bus. The 25 s bound, below the 30 s timeout, shows the grabber
// gives up as soon as the call fails instead of waiting for a Response.
TEST_F(PortalTest, MissingPortalIsReportedWithoutWaitingForTheTimeout) {
    // No stand-in on the bus: the call itself fails.
    EXPECT_FALSE(PortalHas(*FClient, QString::fromLatin1(kPortalScreenshot)));
    QElapsedTimer t;
    t.start();
    TPortalScreenGrabber g(*FClient, 30000);
    EXPECT_FALSE(g.Refresh());
    EXPECT_FALSE(g.LastError.isEmpty());
    EXPECT_LT(t.elapsed(), 25000);
    THotKeySource source;
    TPortalHotKeyRegistrar r(*FClient, &source, 20000);
    EXPECT_FALSE(r.Available());
    // Without the portal, registration fails even for an id handed out by FindOrAddAtom.
    EXPECT_FALSE(r.RegisterHotKey(r.FindOrAddAtom(QStringLiteral("capture")), hkCtrl, 'A'));
}

TEST_F(PortalTest, ShortcutsAreBoundAndActivationsArrive) {
    StartPortal();
    THotKeySource source;
    TPortalHotKeyRegistrar r(*FClient, &source, 20000);
    ASSERT_TRUE(r.Available());
    // Ids are derived from names: the same name yields the same id, different names different ids.
    const uint32_t a = r.FindOrAddAtom(QStringLiteral("CaptureRegion"));
    const uint32_t b = r.FindOrAddAtom(QStringLiteral("CaptureScreen"));
    EXPECT_EQ(r.FindOrAddAtom(QStringLiteral("CaptureRegion")), a);
    EXPECT_NE(a, b);
    ASSERT_TRUE(r.RegisterHotKey(a, hkCtrl | hkShift, 'A')) << r.LastError.toStdString();
    ASSERT_TRUE(r.RegisterHotKey(b, hkAlt, '5')) << r.LastError.toStdString();
    // The whole list is bound each time.
    ASSERT_EQ(FState.Bound.size(), 2);
    // Collects id to preferred_trigger from what the portal received; shortcut ids take the form
    // "hotkey-<id>", and triggers give modifiers in upper case and letters in lower case.
    std::map<QString, QString> triggers;
    for (const TPortalShortcut& s : FState.Bound)
        triggers[s.Id] = s.Properties.value(QStringLiteral("preferred_trigger")).toString();
    EXPECT_EQ(triggers[QStringLiteral("hotkey-%1").arg(a)], QStringLiteral("CTRL+SHIFT+a"));
    EXPECT_EQ(triggers[QStringLiteral("hotkey-%1").arg(b)], QStringLiteral("ALT+5"));

    QSignalSpy spy(&source, &THotKeySource::HotKeyPressed);
    // Emits Activated from the portal object over the service connection, with a session path, a
    // shortcut id, timestamp 0 and empty options, the way the portal reports a key press.
    auto activate = [&](const QString& Session, const QString& Id) {
        QDBusMessage sig = QDBusMessage::createSignal(QString::fromLatin1(kPortalPath),
                                                      QString::fromLatin1(kPortalShortcuts), QStringLiteral("Activated"));
        sig << QVariant::fromValue(QDBusObjectPath(Session)) << Id << qulonglong(0) << QVariantMap();
        FService->send(sig);
    };
    activate(FState.Session, QStringLiteral("hotkey-%1").arg(b));
    // spy.wait runs the event loop until HotKeyPressed arrives or 30 s pass.
    ASSERT_TRUE(spy.wait(30000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), b);
    // Another session's keys and unknown ids are not ours; the key that is
    // delivered after them proves they were seen and dropped.
    activate(QStringLiteral("/org/freedesktop/portal/desktop/session/other/x"), QStringLiteral("hotkey-%1").arg(a));
    activate(FState.Session, QStringLiteral("hotkey-99"));
    activate(FState.Session, QStringLiteral("hotkey-%1").arg(a));
    ASSERT_TRUE(spy.wait(30000));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toUInt(), a);

    // Unregistering binds the rest.
    r.UnregisterHotKey(a);
    // After a is removed, the portal is sent a list holding only b.
    ASSERT_EQ(FState.Bound.size(), 1);
    EXPECT_EQ(FState.Bound.front().Id, QStringLiteral("hotkey-%1").arg(b));
}

TEST_F(PortalTest, RefusedBindingKeepsTheKeysThatWereBound) {
    StartPortal();
    THotKeySource source;
    TPortalHotKeyRegistrar r(*FClient, &source, 20000);
    ASSERT_TRUE(r.Available());
    const uint32_t a = r.FindOrAddAtom(QStringLiteral("one"));
    const uint32_t b = r.FindOrAddAtom(QStringLiteral("two"));
    ASSERT_TRUE(r.RegisterHotKey(a, hkCtrl, 'Q'));
    // From here on, binds on the session are answered 2.
    FState.BindResponse = 2;
    // The refused bind must not drop "one", as the final count of two shows.
    EXPECT_FALSE(r.RegisterHotKey(b, hkCtrl, 'W'));
    // A key the portal has no name for is refused before asking.
    const int binds = FState.Binds;
    // Key 200 has no trigger name, so the registrar refuses it without a bind call and Binds stays
    // unchanged.
    EXPECT_FALSE(r.RegisterHotKey(b, hkCtrl, 200));
    EXPECT_EQ(FState.Binds, binds);
    FState.BindResponse = 0;
    ASSERT_TRUE(r.RegisterHotKey(b, hkCtrl, 'E'));
    ASSERT_EQ(FState.Bound.size(), 2); // "one" stayed, "two" bound with its new key
}

// Letters become lower case, digits stay as they are, keys 91 and 93 get names, and keys without a
// name give an empty trigger; modifiers come in the order CTRL, ALT, SHIFT.
TEST(PortalNames, TriggersOfTheKeyTable) {
    struct Case {
        int Mods, Key;
        const char* Want;
    } cases[] = {
        {hkCtrl | hkShift, 'A', "CTRL+SHIFT+a"},
        {hkAlt, '0', "ALT+0"},
        {hkCtrl | hkAlt | hkShift, 'Z', "CTRL+ALT+SHIFT+z"},
        {0, 91, "Super_L"},
        {hkCtrl, 93, "CTRL+Menu"},
        {hkCtrl, 200, ""},
        {hkCtrl, '-', ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PortalTrigger(c.Mods, c.Key), QString::fromLatin1(c.Want)) << c.Key;
}

} // namespace
} // namespace varnoti

#include "test_portal.moc"
