/*
 * Hands a start of the editor over to the copy already running for the same user, through a local
 * socket. The running editor's TInstanceServer checks each client's user with SO_PEERCRED, gathers
 * its bytes until the magic line and one command line are complete, answers "OK\n" or "NO\n",
 * closes the connection and only then emits one signal for the request. A second start calls
 * HandOffToRunningInstance, which writes the same line format and waits for that one-line answer.
 * Bytes gathered so far and whether a socket was already answered live as dynamic properties on
 * each socket, so no per-client table is kept.
 */
#include "desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace varnoti {

namespace {

// Request: magic line, then "ACTIVATE", "OPEN" + path or "MISSING" + path
// (a file the second start could not find), each line ended by '\n'. Paths are UTF-8 and may not contain a line feed (refused).
constexpr char kMagic[] = "VARNOTI-INSTANCE-1";
// Cap on the bytes buffered from one client; a request past it is refused instead of growing
// without end.
constexpr qint64 kMaxRequest = 64 * 1024;
constexpr char kAccepted[] = "OK\n";
constexpr char kRefused[] = "NO\n";
constexpr int kRequestTimeoutMs = 5000;

// lstat does not follow links, so a symbolic link is refused even when it points to a private
// folder; the folder must belong to this user and carry no group or other permission bits.
bool PrivateFolderOk(const QString& Path) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(Path);
    if (::lstat(p.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString InstanceSocketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it passes the same check as the fallback folder.
    if (!runtime.isEmpty() && PrivateFolderOk(QFile::decodeName(runtime))) return QFile::decodeName(runtime);
    const QString dir = QDir::tempPath() + QStringLiteral("/varnoti-%1").arg(::getuid());
    const QByteArray d = QFile::encodeName(dir);
    // EEXIST is accepted because the folder may remain from an earlier run; the check that follows
    // decides whether it is usable.
    if (::mkdir(d.constData(), 0700) != 0 && errno != EEXIST) return QString();
    return PrivateFolderOk(dir) ? dir : QString();
}

QString NewInstanceServerName() {
    const QString folder = InstanceSocketFolder();
    if (folder.isEmpty()) return QString();
    // The pid plus the first eight hex digits of a random UUID keeps names apart even when a pid
    // is reused.
    return folder + QStringLiteral("/varnoti-%1-%2.sock")
                        .arg(QCoreApplication::applicationPid())
                        .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
}

// SO_PEERCRED gives the credentials of the process at the other end of a Unix socket; a negative
// descriptor, a failed call or a short result all count as another user.
bool PeerIsSameUser(qintptr SocketDescriptor) {
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (SocketDescriptor < 0 ||
        ::getsockopt(int(SocketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    return cred.uid == ::getuid();
}

bool IsAcceptablePath(const QString& Path) {
    // A relative path is refused whatever the current folder, and a NUL is refused before
    // QFileInfo sees the path.
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path) || Path.contains(QChar(0))) return false;
    const QFileInfo fi(Path);
    return fi.exists() && fi.isFile(); // isFile follows links: a link to a regular file is that file
}

TInstanceServer::TInstanceServer(QObject* Parent) : QObject(Parent) {}

TInstanceServer::~TInstanceServer() { Close(); }

// Any earlier server is closed first, so a second Listen switches names; UserAccessOption limits
// the socket file to this user.
bool TInstanceServer::Listen(const QString& ServerName) {
    Close();
    if (ServerName.isEmpty()) return false;
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed editor would block the name.
    QLocalServer::removeServer(ServerName);
    if (!FServer->listen(ServerName)) {
        FServer.reset();
        return false;
    }
    connect(FServer.get(), &QLocalServer::newConnection, this, &TInstanceServer::OnNewConnection);
    return true;
}

QString TInstanceServer::ServerName() const { return FServer ? FServer->fullServerName() : QString(); }

void TInstanceServer::Close() {
    if (!FServer) return;
    FServer->close();
    FServer.reset();
}

// Drains every pending connection; each must pass the peer check before any byte is read, and each
// deletes itself once disconnected.
void TInstanceServer::OnNewConnection() {
    while (FServer && FServer->hasPendingConnections()) {
        QLocalSocket* s = FServer->nextPendingConnection();
        if (!PeerIsSameUser(s->socketDescriptor())) {
            emit RequestRefused(QStringLiteral("peer of another user"));
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::readyRead, this, [this, s] { OnReadyRead(s); });
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        // A client that connects and says nothing is dropped after a while.
        QTimer::singleShot(kRequestTimeoutMs, s, [s] { s->abort(); });
        // Bytes that arrived before readyRead was connected will not signal again, so they are
        // read now.
        if (s->bytesAvailable() > 0) OnReadyRead(s);
    }
}

void TInstanceServer::OnReadyRead(QLocalSocket* Socket) {
    // varnotiDone marks a socket already answered, so later data is ignored; varnotiBuf keeps a
    // request that has not yet reached its second line feed.
    if (Socket->property("varnotiDone").toBool()) return;
    QByteArray buf = Socket->property("varnotiBuf").toByteArray();
    buf += Socket->readAll();
    const auto refuse = [&](const QString& why) {
        Socket->setProperty("varnotiDone", true);
        Socket->write(kRefused);
        Socket->flush();
        Socket->disconnectFromServer();
        emit RequestRefused(why);
    };
    // The cap is checked on everything buffered so far, before any parsing.
    if (buf.size() > kMaxRequest) return refuse(QStringLiteral("request too long"));
    // "M\nACTIVATE\n" splits into three pieces, the last one empty; with only two pieces the
    // command line is unfinished, so the bytes are kept for the next readyRead.
    const QList<QByteArray> lines = buf.split('\n');
    // Need the magic line and the command line, both ended by '\n'.
    if (lines.size() < 3) {
        Socket->setProperty("varnotiBuf", buf);
        return;
    }
    if (lines[0] != kMagic) return refuse(QStringLiteral("unknown request"));
    const QByteArray& cmd = lines[1];
    QString path;
    QString missing;
    bool capture = false;
    if (cmd == "ACTIVATE") {
    } else if (cmd.startsWith("MISSING ")) {
        // "MISSING " and "CAPTURE " are 8 bytes long and "OPEN " 5; the rest of the line is the
        // path.
        missing = QString::fromUtf8(cmd.mid(8));
        if (missing.isEmpty() || !QDir::isAbsolutePath(missing) || missing.contains(QChar(0)))
            return refuse(QStringLiteral("not an absolute path: %1").arg(missing));
        // Made in the meantime: then it is opened like any other.
        if (IsAcceptablePath(missing)) path = std::exchange(missing, QString());
    } else if (cmd.startsWith("CAPTURE ")) {
        path = QString::fromUtf8(cmd.mid(8));
        if (!IsAcceptablePath(path)) return refuse(QStringLiteral("not an existing regular file: %1").arg(path));
        capture = true;
    } else if (cmd.startsWith("OPEN ")) {
        path = QString::fromUtf8(cmd.mid(5));
        if (!IsAcceptablePath(path)) return refuse(QStringLiteral("not an existing regular file: %1").arg(path));
    } else {
        return refuse(QStringLiteral("unknown request"));
    }
    // The answer is written and the connection closed before any signal, so the client gets its
    // reply however long the slots take.
    Socket->setProperty("varnotiDone", true);
    Socket->write(kAccepted);
    Socket->flush();
    Socket->disconnectFromServer();
    if (capture) {
        emit CaptureFileRequested(path);
        return;
    }
    if (!path.isEmpty()) {
        emit OpenFileRequested(path);
        return;
    }
    // For MISSING the window is activated first, then told about the file.
    emit ActivateRequested();
    if (!missing.isEmpty()) emit MissingFileRequested(missing);
}

// Each wait gets its own TimeoutMs, so the whole hand-off can take several of them.
TInstanceHandOff HandOffToRunningInstance(const QString& ServerName, const TInstanceRequest& Request,
                                          int TimeoutMs) {
    if (ServerName.isEmpty()) return TInstanceHandOff::NoServer;
    QLocalSocket s;
    s.connectToServer(ServerName);
    if (!s.waitForConnected(TimeoutMs)) return TInstanceHandOff::NoServer;
    // Someone else's socket at that name is not our editor.
    if (!PeerIsSameUser(s.socketDescriptor())) return TInstanceHandOff::Refused;
    QByteArray msg = QByteArray(kMagic) + '\n';
    if (!Request.FilePath.isEmpty()) {
        const QString abs = QFileInfo(Request.FilePath).absoluteFilePath();
        // A line feed would split the request into extra lines, so such a path is refused before
        // anything is sent.
        if (abs.contains(QChar(u'\n'))) return TInstanceHandOff::Refused;
        // Capture wins over Missing when both are set; the path is sent absolute so the server's
        // check does not depend on either process's current folder.
        msg += (Request.Capture ? "CAPTURE " : Request.Missing ? "MISSING " : "OPEN ") + abs.toUtf8() + '\n';
    } else {
        msg += "ACTIVATE\n";
    }
    s.write(msg);
    if (!s.waitForBytesWritten(TimeoutMs)) return TInstanceHandOff::NoServer;
    QByteArray reply;
    // Reads until a line feed arrives or a wait times out; a partial answer is still judged below.
    while (!reply.contains('\n')) {
        if (!s.waitForReadyRead(TimeoutMs)) break;
        reply += s.readAll();
    }
    if (reply.isEmpty()) return TInstanceHandOff::NoServer; // a listener that never answers is not an editor
    // Only a reply starting with "OK\n" counts as Delivered; "NO\n" or anything else is Refused.
    return reply.startsWith(kAccepted) ? TInstanceHandOff::Delivered : TInstanceHandOff::Refused;
}

} // namespace varnoti
