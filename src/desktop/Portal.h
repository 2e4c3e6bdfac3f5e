#pragma once
// The desktop portal on the session bus: how a program reads the screen and
// binds global keys on a desktop (Wayland) that lets no client do either by
// itself. A portal call is a request: the method returns the path of a
// request object at once and the answer arrives later as that object's
// Response signal (0 granted, 1 cancelled by the user, 2 failed).
#include "desktop/HotKeys.h"
#include "desktop/ScreenGrabber.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <map>
#include <memory>

namespace varnoti {

inline constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kPortalScreenshot = "org.freedesktop.portal.Screenshot";
inline constexpr const char* kPortalShortcuts = "org.freedesktop.portal.GlobalShortcuts";
inline constexpr const char* kPortalRequest = "org.freedesktop.portal.Request";

// One entry of a shortcuts list: its id and its properties (description,
// preferred_trigger; the desktop answers with trigger_description).
struct TPortalShortcut {
    QString Id;
    QVariantMap Properties;
};
using TPortalShortcutList = QList<TPortalShortcut>;
const QDBusArgument& operator>>(const QDBusArgument& A, TPortalShortcut& S);
QDBusArgument& operator<<(QDBusArgument& A, const TPortalShortcut& S);
// Makes the shortcut types known to the bus (once).
void RegisterPortalTypes();

struct TPortalAnswer {
    bool Answered = false; // a Response arrived (else Error says why not)
    uint Response = 2;
    QVariantMap Results;
    QString Error;
};

// The request path the portal gives a call of this connection with Token.
QString PortalRequestPath(const QDBusConnection& Bus, const QString& Token);

// Calls Method of Interface on the portal with Args followed by Options (a
// fresh "handle_token" added) and waits, running events, until the request
// answers or TimeoutMs passes.
TPortalAnswer CallPortal(QDBusConnection Bus, const QString& Interface, const QString& Method,
                         const QVariantList& Args, QVariantMap Options, int TimeoutMs);

// True when the portal on Bus offers Interface (its "version" property reads).
bool PortalHas(QDBusConnection Bus, const QString& Interface);

// The screen through the portal's screenshot: one picture of the whole
// desktop, taken when a grab asks for the whole of it or the last picture is
// older than a second, and cut from there. The portal shows no pointer and
// no window list, so window capture falls back to rectangles.
class TPortalScreenGrabber : public IScreenGrabber {
public:
    explicit TPortalScreenGrabber(QDBusConnection Bus, int TimeoutMs = 60000);
    QRect ScreenRect() const override;
    std::vector<QRect> Monitors() const override;
    bool Grab(const QRect& R, TBitmap32& Out) override;
    bool Cursor(TCursorShape& Out) override;
    QPoint PointerPos() override;
    void MovePointer(const QPoint&) override {}
    std::vector<TScreenWindow> Windows() override { return {}; }
    uint32_t ActiveWindow() override { return 0; }
    // Takes a new picture of the desktop; false with LastError when the
    // portal refuses, is cancelled or hands over something unreadable.
    bool Refresh();

private:
    QDBusConnection FBus;
    int FTimeoutMs;
    TBitmap32 FShot;
    qint64 FShotAt = 0;
};

// Global keys through the portal's shortcuts session. The keys are bound
// as one list: every change binds the whole list again; the desktop may ask
// the user and may give other triggers than the ones proposed.
class TPortalHotKeyRegistrar : public QObject, public IHotKeyRegistrar {
    Q_OBJECT
public:
    TPortalHotKeyRegistrar(QDBusConnection Bus, THotKeySource* Source, int TimeoutMs = 60000);
    uint32_t FindOrAddAtom(const QString& Name) override;
    void DeleteAtom(uint32_t Atom) override;
    bool RegisterHotKey(uint32_t Id, int Modifiers, int Key) override;
    void UnregisterHotKey(uint32_t Id) override;
    bool Available() const override { return FAvailable; }
    QString LastError;

private slots:
    void OnActivated(const QDBusObjectPath& Session, const QString& ShortcutId, qulonglong Timestamp,
                     const QVariantMap& Options);

private:
    bool EnsureSession();
    bool Bind();

    QDBusConnection FBus;
    THotKeySource* FSource;
    int FTimeoutMs;
    bool FAvailable = false;
    QString FSession;
    std::map<QString, uint32_t> FAtoms;
    uint32_t FNextAtom = 1;
    std::map<uint32_t, QString> FTriggers; // registered keys: id -> proposed trigger
};

// The portal's name for a key as the hot-key table stores it ("CTRL+SHIFT+a");
// empty for a key it cannot name.
QString PortalTrigger(int Modifiers, int Key);

// Whether this session is Wayland (the X server there shows only X clients).
bool WaylandSession();

} // namespace varnoti

Q_DECLARE_METATYPE(varnoti::TPortalShortcut)
