#pragma once
// System-wide hot keys. The editor's hot-key table talks to an
// IHotKeyRegistrar; the X11 one grabs keys on the root window, tests use a
// fake, and a desktop without a way to grab keys gets the null registrar,
// which refuses every key so the table stores them as disabled.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace varnoti {

// Modifier bits as the hot-key table stores them.
enum : int { hkAlt = 1, hkCtrl = 2, hkShift = 4 };

class IHotKeyRegistrar {
public:
    virtual ~IHotKeyRegistrar() = default;
    // Id for a named hot key (the same name gives the same id); 0 on failure.
    virtual uint32_t FindOrAddAtom(const QString& Name) = 0;
    virtual void DeleteAtom(uint32_t Atom) = 0;
    // Modifiers are hkAlt/hkCtrl/hkShift bits; Key a capital letter, digit,
    // 91..93 (left/right logo key, menu key) or 219..221 ("[", "\", "]").
    // False when the key is taken or cannot be grabbed.
    virtual bool RegisterHotKey(uint32_t Id, int Modifiers, int Key) = 0;
    virtual void UnregisterHotKey(uint32_t Id) = 0;
    // False when this desktop offers no global keys at all.
    virtual bool Available() const = 0;
};

// Registrar that refuses everything (offscreen, Wayland without a portal).
class TNullHotKeyRegistrar : public IHotKeyRegistrar {
public:
    uint32_t FindOrAddAtom(const QString&) override { return 0; }
    void DeleteAtom(uint32_t) override {}
    bool RegisterHotKey(uint32_t, int, int) override { return false; }
    void UnregisterHotKey(uint32_t) override {}
    bool Available() const override { return false; }
};

// Delivers presses of registered keys as a signal, whatever the back end.
class THotKeySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void HotKeyPressed(quint32 Id);
};

// The registrar for the running desktop: X11 key grabs when the application
// runs on xcb, else the null registrar. Presses arrive through Source.
std::unique_ptr<IHotKeyRegistrar> CreateHotKeyRegistrar(THotKeySource* Source);

// X11 key grabs on the first screen's root window of Conn (not owned).
// The registrar also filters Qt's native events for the key presses and is
// a QAbstractNativeEventFilter for that reason.
std::unique_ptr<IHotKeyRegistrar> CreateX11HotKeyRegistrar(xcb_connection_t* Conn, THotKeySource* Source);

// X11 keysym for a key code as the table stores it; 0 for an unknown code.
uint32_t KeyCodeToKeySym(int Key);

} // namespace varnoti
