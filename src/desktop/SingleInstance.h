#pragma once
// One editor per user. The running editor listens on a local socket in the
// user's runtime folder; a second start connects, hands over its file path
// (or only asks to be shown) and ends. Only processes of the same user are
// served, and a received path is acted on only when it names an existing
// regular file.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace varnoti {

// Folder for the sockets: $XDG_RUNTIME_DIR, else a private folder of this
// user under the temporary folder (created with mode 0700; refused when it
// belongs to someone else or others may enter it). Empty when none is safe.
QString InstanceSocketFolder();

// A fresh server name (full socket path) for this process.
QString NewInstanceServerName();

// True when the peer of the connected socket descriptor runs as this user.
bool PeerIsSameUser(qintptr SocketDescriptor);

// What a second start asks of the running editor.
struct TInstanceRequest {
    bool Activate = true;
    QString FilePath; // absolute; empty: only show the window
    // FilePath names no existing file: the editor only reports that.
    bool Missing = false;
    // FilePath is a screen capture written for the editor: it opens as a
    // new picture without a name, and the editor removes the file.
    bool Capture = false;
};

class TInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(QObject* Parent = nullptr);
    ~TInstanceServer() override;

    // Listens on ServerName (a socket path); false when that fails.
    bool Listen(const QString& ServerName);
    QString ServerName() const;
    void Close();

signals:
    // The window shows itself, restores and comes to the front.
    void ActivateRequested();
    // An existing regular file that the window opens (then comes to the front).
    void OpenFileRequested(const QString& FilePath);
    // A second start named a file that does not exist: the window tells the
    // user (after ActivateRequested). The path is only shown, never opened.
    void MissingFileRequested(const QString& FilePath);
    // A screen capture written to FilePath (an existing regular file) to be
    // opened as a new picture; the file is the receiver's to remove.
    void CaptureFileRequested(const QString& FilePath);
    // A request that was refused (foreign user, bad path, bad message).
    void RequestRefused(const QString& Reason);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* Socket);

    std::unique_ptr<QLocalServer> FServer;
};

// Outcome of handing a start over to a running editor.
enum class TInstanceHandOff { Delivered, NoServer, Refused };

// Connects to ServerName and hands the request over. NoServer when nothing
// answers there (a stale entry: start normally); Refused when the server
// answered but did not accept, or does not run as this user.
TInstanceHandOff HandOffToRunningInstance(const QString& ServerName, const TInstanceRequest& Request,
                                          int TimeoutMs = 3000);

// The server's check of a received path: absolute, existing, regular file.
bool IsAcceptablePath(const QString& Path);

} // namespace varnoti
