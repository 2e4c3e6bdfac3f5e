/*
 * Reaches the desktop portal over D-Bus to take screenshots and bind global keys. CallPortal sends
 * a method call with a fresh handle_token, listens on the request path it predicts, and runs a
 * local event loop until the Response arrives, the call fails or the timeout passes.
 * TPortalScreenGrabber keeps one picture of the whole desktop and cuts each requested rectangle
 * from it. TPortalHotKeyRegistrar gives out local ids for names, keeps a map from id to trigger,
 * and binds the whole map again in one shortcuts session on every change. It turns Activated
 * signals back into HotKeyPressed.
 */
#include "desktop/Portal.h"

#include <QCursor>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusArgument>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace varnoti {

namespace {

// A screenshot larger than this is not a desktop any monitor shows.
constexpr int kMaxShotSide = 32768;
// Both limits are checked against the size read from the file before any pixel is decoded.
constexpr qint64 kMaxShotPixels = qint64(16384) * 16384;
constexpr qint64 kShotFreshMs = 1000;

// Tokens count up from 1 for the whole process ("varnoti1", "varnoti2"), so no two calls share a
// request path.
QString NextToken() {
    static std::atomic<int> counter{0};
    return QStringLiteral("varnoti%1").arg(++counter);
}

// Waits for the Response of one request path.
class TResponseWaiter : public QObject {
    Q_OBJECT
public:
    // Answer starts unanswered with Response 2. OnResponse overwrites it and stops Loop.
    TPortalAnswer Answer;
    QEventLoop Loop;

public slots:
    void OnResponse(uint Response, const QVariantMap& Results) {
        Answer.Answered = true;
        Answer.Response = Response;
        Answer.Results = Results;
        Loop.quit();
    }
};

bool ConnectResponse(QDBusConnection& Bus, const QString& Path, TResponseWaiter* W) {
    return Bus.connect(QString::fromLatin1(kPortalService), Path, QString::fromLatin1(kPortalRequest),
                       QStringLiteral("Response"), W, SLOT(OnResponse(uint, QVariantMap)));
}

void DisconnectResponse(QDBusConnection& Bus, const QString& Path, TResponseWaiter* W) {
    Bus.disconnect(QString::fromLatin1(kPortalService), Path, QString::fromLatin1(kPortalRequest),
                   QStringLiteral("Response"), W, SLOT(OnResponse(uint, QVariantMap)));
}

// The desktop's monitors in device pixels, the primary one first.
std::vector<QRect> ScreenMonitors() {
    std::vector<QRect> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    // Logical geometry is scaled by each screen's ratio and fractions are truncated. A screen at
    // (1920,0) of 1920x1080 with ratio 2 becomes (3840,0) of 3840x2160.
    auto add = [&](QScreen* s) {
        const QRect g = s->geometry();
        const qreal r = s->devicePixelRatio();
        out.push_back(QRect(QPoint(int(g.x() * r), int(g.y() * r)), QSize(int(g.width() * r), int(g.height() * r))));
    };
    if (primary) add(primary);
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) add(s);
    return out;
}

// The portal's name of a keysym the hot-key table can hold.
QString KeySymName(uint32_t Sym) {
    switch (Sym) {
    case 0xffeb: return QStringLiteral("Super_L");
    case 0xffec: return QStringLiteral("Super_R");
    case 0xff67: return QStringLiteral("Menu");
    case '[': return QStringLiteral("bracketleft");
    case ']': return QStringLiteral("bracketright");
    case '\\': return QStringLiteral("backslash");
    default: break;
    }
    if ((Sym >= 'a' && Sym <= 'z') || (Sym >= '0' && Sym <= '9')) return QString(QChar(char16_t(Sym)));
    return {};
}

} // namespace

// A shortcut travels as a structure of the id string followed by the property map, and both
// operators keep that order.
const QDBusArgument& operator>>(const QDBusArgument& A, TPortalShortcut& S) {
    A.beginStructure();
    A >> S.Id >> S.Properties;
    A.endStructure();
    return A;
}

QDBusArgument& operator<<(QDBusArgument& A, const TPortalShortcut& S) {
    A.beginStructure();
    A << S.Id << S.Properties;
    A.endStructure();
    return A;
}

void RegisterPortalTypes() {
    // A function-local static is initialised once, on the first call, so the registrations run
    // only once.
    static const bool done = [] {
        // Slots connected to the bus are matched by their parameter type
        // names, which must be known before the first connection.
        qRegisterMetaType<QDBusObjectPath>();
        qRegisterMetaType<QVariantMap>();
        qDBusRegisterMetaType<TPortalShortcut>();
        qDBusRegisterMetaType<TPortalShortcutList>();
        return true;
    }();
    (void)done;
}

// Example: a connection named ":1.42" with token "varnoti3" gives ".../request/1_42/varnoti3". The
// leading colon is dropped and dots become underscores.
QString PortalRequestPath(const QDBusConnection& Bus, const QString& Token) {
    QString sender = Bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, Token);
}

TPortalAnswer CallPortal(QDBusConnection Bus, const QString& Interface, const QString& Method,
                         const QVariantList& Args, QVariantMap Options, int TimeoutMs) {
    TPortalAnswer none;
    if (!Bus.isConnected()) {
        none.Error = QStringLiteral("no session bus");
        return none;
    }
    RegisterPortalTypes();
    const QString token = NextToken();
    Options.insert(QStringLiteral("handle_token"), token);
    // Listening before the call: the answer may come before the call returns.
    QString path = PortalRequestPath(Bus, token);
    TResponseWaiter waiter;
    ConnectResponse(Bus, path, &waiter);

    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
                                                      QString::fromLatin1(kPortalPath), Interface, Method);
    QVariantList args = Args;
    args << Options;
    msg.setArguments(args);
    // The call is asynchronous so the loop below can take the reply and the Response signal in
    // either order.
    QDBusPendingCallWatcher watcher(Bus.asyncCall(msg, TimeoutMs));
    QString callError;
    // A call error ends the wait at once. A normal reply moves the listener only when the portal
    // returned a path other than the predicted one and no Response has arrived yet.
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &waiter, [&](QDBusPendingCallWatcher* w) {
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            callError = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
            waiter.Loop.quit();
            return;
        }
        // Older portals chose the path themselves.
        const QList<QVariant> out = reply.arguments();
        if (!out.isEmpty()) {
            const QString given = qvariant_cast<QDBusObjectPath>(out.first()).path();
            if (!given.isEmpty() && given != path && !waiter.Answer.Answered) {
                DisconnectResponse(Bus, path, &waiter);
                path = given;
                ConnectResponse(Bus, path, &waiter);
            }
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &waiter.Loop, &QEventLoop::quit);
    timer.start(TimeoutMs);
    // If the Response has already been recorded, the loop is not entered.
    if (!waiter.Answer.Answered) waiter.Loop.exec();
    DisconnectResponse(Bus, path, &waiter);
    TPortalAnswer a = waiter.Answer;
    // A call error takes precedence over the timeout text. For example, TimeoutMs 60000 reports
    // "within 60 s".
    if (!a.Answered)
        a.Error = !callError.isEmpty() ? callError
                                       : QStringLiteral("the desktop portal did not answer within %1 s").arg(TimeoutMs / 1000);
    return a;
}

// Reads the interface's "version" through the Properties interface, and any non-error reply counts
// as present. The call waits up to 3 s while still handling GUI events.
bool PortalHas(QDBusConnection Bus, const QString& Interface) {
    if (!Bus.isConnected()) return false;
    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService),
                                                      QString::fromLatin1(kPortalPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    msg << Interface << QStringLiteral("version");
    const QDBusMessage reply = Bus.call(msg, QDBus::BlockWithGui, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The environment test also catches a program that runs on Wayland through an X server, where Qt's
// platform is xcb.
bool WaylandSession() {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) return true;
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") &&
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// ---- screenshots

TPortalScreenGrabber::TPortalScreenGrabber(QDBusConnection Bus, int TimeoutMs) : FBus(Bus), FTimeoutMs(TimeoutMs) {}

// Once a picture exists its size is the screen. Before that, the monitors' bounding box moved to
// the origin is used: monitors (0,0,1920x1080) and (1920,0,1280x1024) give (0,0,3200x1080).
QRect TPortalScreenGrabber::ScreenRect() const {
    if (!FShot.Empty()) return QRect(0, 0, FShot.Width(), FShot.Height());
    QRect all;
    for (const QRect& m : ScreenMonitors()) all |= m;
    return all.isEmpty() ? QRect() : QRect(QPoint(0, 0), all.size());
}

std::vector<QRect> TPortalScreenGrabber::Monitors() const {
    // The picture's top left is the desktop's: monitors are shifted there.
    std::vector<QRect> m = ScreenMonitors();
    QRect all;
    for (const QRect& r : m) all |= r;
    const QRect screen = ScreenRect();
    std::vector<QRect> out;
    for (QRect r : m) {
        // Example: monitors at (-1280,0) and (0,0) shift by (1280,0) to (0,0) and (1280,0).
        // Monitors wholly outside the picture are dropped, and if none remain the whole screen
        // stands as one monitor.
        r.translate(-all.topLeft());
        r &= screen;
        if (!r.isEmpty()) out.push_back(r);
    }
    if (out.empty() && !screen.isEmpty()) out.push_back(screen);
    return out;
}

bool TPortalScreenGrabber::Refresh() {
    QVariantMap options;
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), true);
    const TPortalAnswer a = CallPortal(FBus, QString::fromLatin1(kPortalScreenshot), QStringLiteral("Screenshot"),
                                       {QString()}, options, FTimeoutMs);
    if (!a.Answered) {
        LastError = a.Error;
        return false;
    }
    // Response 1 means the user cancelled. Any other nonzero value is reported as a refusal.
    if (a.Response != 0) {
        LastError = a.Response == 1 ? QStringLiteral("the screenshot was cancelled")
                                    : QStringLiteral("the desktop refused the screenshot");
        return false;
    }
    // The portal names a file it wrote; only a local file is read, and only
    // as a picture of a sane size.
    const QUrl url(a.Results.value(QStringLiteral("uri")).toString());
    if (!url.isValid() || !url.isLocalFile()) {
        LastError = QStringLiteral("the desktop portal gave no local screenshot file");
        return false;
    }
    const QString file = url.toLocalFile();
    QImageReader reader(file);
    const QSize size = reader.size();
    if (!QFileInfo(file).isFile() || !size.isValid() || size.isEmpty() || size.width() > kMaxShotSide ||
        size.height() > kMaxShotSide || qint64(size.width()) * size.height() > kMaxShotPixels) {
        LastError = QStringLiteral("the screenshot file of the desktop portal cannot be read: %1").arg(file);
        return false;
    }
    QImage image;
    if (!reader.read(&image)) {
        LastError = QStringLiteral("the screenshot file of the desktop portal cannot be read: %1").arg(file);
        return false;
    }
    FShot = TBitmap32::FromImage(image);
    // The screen is opaque whatever the file says.
    for (int y = 0; y < FShot.Height(); ++y) {
        TColor32* row = FShot.ScanLine(y);
        for (int x = 0; x < FShot.Width(); ++x) row[x] |= 0xFF000000u;
    }
    FShotAt = QDateTime::currentMSecsSinceEpoch();
    return true;
}

bool TPortalScreenGrabber::Grab(const QRect& R, TBitmap32& Out) {
    // A request for the whole screen always takes a new picture, and any other request reuses a
    // picture younger than kShotFreshMs. A failed refresh fails the grab even when an older
    // picture is still held.
    const bool stale = FShot.Empty() || QDateTime::currentMSecsSinceEpoch() - FShotAt > kShotFreshMs;
    if ((stale || R == ScreenRect()) && !Refresh()) return false;
    const QRect r = R & ScreenRect();
    // R must lie wholly inside the picture. A rectangle that crosses an edge is refused, not
    // clipped.
    if (r.isEmpty() || r != R) {
        LastError = QStringLiteral("the rectangle lies outside the screen");
        return false;
    }
    Out.SetSize(r.width(), r.height());
    // Example: R at (100,50) of 200x100 copies 200 pixels from column 100 of rows 50..149 into
    // rows 0..99 of Out.
    for (int y = 0; y < r.height(); ++y)
        std::copy_n(FShot.ScanLine(r.y() + y) + r.x(), r.width(), Out.ScanLine(y));
    return true;
}

bool TPortalScreenGrabber::Cursor(TCursorShape&) {
    LastError = QStringLiteral("the desktop portal gives no pointer image");
    return false;
}

// QCursor::pos is in logical pixels and is scaled by the ratio of the screen under it. (500,300)
// at ratio 1.5 gives (750,450), and off every screen the ratio is 1.
QPoint TPortalScreenGrabber::PointerPos() {
    const QPoint p = QCursor::pos();
    QScreen* s = QGuiApplication::screenAt(p);
    const qreal r = s ? s->devicePixelRatio() : 1.0;
    return QPoint(int(p.x() * r), int(p.y() * r));
}

// ---- global keys

QString PortalTrigger(int Modifiers, int Key) {
    // Modifiers always come in the order CTRL, ALT, SHIFT, then the key. hkAlt with key 219 gives
    // "ALT+bracketleft", and a key with no name gives an empty trigger.
    const QString key = KeySymName(KeyCodeToKeySym(Key));
    if (key.isEmpty()) return {};
    QStringList parts;
    if (Modifiers & hkCtrl) parts << QStringLiteral("CTRL");
    if (Modifiers & hkAlt) parts << QStringLiteral("ALT");
    if (Modifiers & hkShift) parts << QStringLiteral("SHIFT");
    parts << key;
    return parts.join(QLatin1Char('+'));
}

TPortalHotKeyRegistrar::TPortalHotKeyRegistrar(QDBusConnection Bus, THotKeySource* Source, int TimeoutMs)
    : FBus(Bus), FSource(Source), FTimeoutMs(TimeoutMs) {
    RegisterPortalTypes();
    // The registrar is available only with a Source and a portal that offers the shortcuts
    // interface. Only then is Activated subscribed, so an unavailable registrar never emits.
    FAvailable = FSource && PortalHas(FBus, QString::fromLatin1(kPortalShortcuts));
    if (FAvailable)
        FBus.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                     QString::fromLatin1(kPortalShortcuts), QStringLiteral("Activated"), this,
                     SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

// Ids are local and start at 1, so 0 is not returned unless the counter wraps. A name asked for
// again gets its old id, and deleted ids are not reused.
uint32_t TPortalHotKeyRegistrar::FindOrAddAtom(const QString& Name) {
    auto it = FAtoms.find(Name);
    if (it != FAtoms.end()) return it->second;
    const uint32_t id = FNextAtom++;
    FAtoms.emplace(Name, id);
    return id;
}

// Removes only the name mapping. A trigger registered under that id stays in FTriggers, and the
// next Bind describes it by its "hotkey-N" id.
void TPortalHotKeyRegistrar::DeleteAtom(uint32_t Atom) {
    for (auto it = FAtoms.begin(); it != FAtoms.end(); ++it)
        if (it->second == Atom) {
            FAtoms.erase(it);
            return;
        }
}

// The session is created on first need and reused by every later Bind. Its handle may arrive as an
// object path or a plain string.
bool TPortalHotKeyRegistrar::EnsureSession() {
    if (!FSession.isEmpty()) return true;
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), NextToken());
    const TPortalAnswer a = CallPortal(FBus, QString::fromLatin1(kPortalShortcuts), QStringLiteral("CreateSession"),
                                       {}, options, FTimeoutMs);
    if (!a.Answered || a.Response != 0) {
        LastError = a.Answered ? QStringLiteral("the desktop refused a shortcuts session") : a.Error;
        return false;
    }
    const QVariant handle = a.Results.value(QStringLiteral("session_handle"));
    FSession = handle.canConvert<QDBusObjectPath>() ? qvariant_cast<QDBusObjectPath>(handle).path() : handle.toString();
    if (FSession.isEmpty()) LastError = QStringLiteral("the desktop portal gave no shortcuts session");
    return !FSession.isEmpty();
}

bool TPortalHotKeyRegistrar::Bind() {
    if (!EnsureSession()) return false;
    RegisterPortalTypes();
    TPortalShortcutList list;
    // Every Bind sends all of FTriggers, so the desktop always gets the complete list. An empty
    // map binds an empty list.
    for (const auto& [id, trigger] : FTriggers) {
        TPortalShortcut s;
        s.Id = QStringLiteral("hotkey-%1").arg(id);
        QString name;
        for (const auto& [atomName, atom] : FAtoms)
            if (atom == id) name = atomName;
        s.Properties.insert(QStringLiteral("description"), name.isEmpty() ? s.Id : name);
        s.Properties.insert(QStringLiteral("preferred_trigger"), trigger);
        list.push_back(s);
    }
    const TPortalAnswer a = CallPortal(FBus, QString::fromLatin1(kPortalShortcuts), QStringLiteral("BindShortcuts"),
                                       {QVariant::fromValue(QDBusObjectPath(FSession)), QVariant::fromValue(list),
                                        QString()},
                                       {}, FTimeoutMs);
    if (!a.Answered || a.Response != 0) {
        LastError = a.Answered ? QStringLiteral("the desktop refused the keys") : a.Error;
        return false;
    }
    return true;
}

bool TPortalHotKeyRegistrar::RegisterHotKey(uint32_t Id, int Modifiers, int Key) {
    if (!FAvailable) return false;
    const QString trigger = PortalTrigger(Modifiers, Key);
    if (trigger.isEmpty()) return false;
    // On failure FTriggers is restored, so it holds only keys that a successful Bind included.
    // Registering an existing Id replaces its trigger.
    const auto before = FTriggers;
    FTriggers[Id] = trigger;
    if (!Bind()) {
        FTriggers = before;
        return false;
    }
    return true;
}

void TPortalHotKeyRegistrar::UnregisterHotKey(uint32_t Id) {
    // The list is bound again only when Id was registered and a session exists. A failure there is
    // recorded only in LastError.
    if (FTriggers.erase(Id) && !FSession.isEmpty()) Bind();
}

void TPortalHotKeyRegistrar::OnActivated(const QDBusObjectPath& Session, const QString& ShortcutId, qulonglong,
                                         const QVariantMap&) {
    if (Session.path() != FSession || !FSource) return;
    bool ok = false;
    // mid(7) skips the seven characters of "hotkey-", so "hotkey-12" gives 12. Activations from
    // another session, with another prefix or for an id no longer registered are ignored.
    const uint id = ShortcutId.mid(7).toUInt(&ok); // "hotkey-N"
    if (ok && ShortcutId.startsWith(QLatin1String("hotkey-")) && FTriggers.count(id)) emit FSource->HotKeyPressed(id);
}

} // namespace varnoti

#include "Portal.moc"
