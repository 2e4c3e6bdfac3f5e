// The single-instance handshake: a running editor's server and a second
// start's hand-off, in one process (the hand-off blocks, so it runs on its
// own thread while this thread serves).

#include "desktop/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace varnoti;

namespace {

// Runs the hand-off on a thread and the event loop here until it is done.
// Sends Request as it stands to the server and returns its first reply line
// (the event loop is served meanwhile, for a server of this thread).
QByteArray RawReply(const QString& ServerName, const QByteArray& Request) {
    QLocalSocket s;
    s.connectToServer(ServerName);
    if (!s.waitForConnected(2000)) return QByteArray("no connection");
    s.write(Request);
    s.flush();
    QElapsedTimer t;
    t.start();
    QByteArray reply;
    while (!reply.contains('\n') && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        reply += s.readAll();
    }
    return reply;
}

TInstanceHandOff HandOff(const QString& Name, const TInstanceRequest& Req) {
    auto f = std::async(std::launch::async, [&] { return HandOffToRunningInstance(Name, Req, 3000); });
    QElapsedTimer t;
    t.start();
    while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Deliver what the server emitted after answering.
    QCoreApplication::processEvents();
    return f.get();
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("picture, one.png"));
        QFile f(FFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not really a picture");
    }
    QTemporaryDir FDir;
    QString FFile;
};

TEST_F(SingleInstance, SocketFolderIsPrivateToTheUser) {
    const QString folder = InstanceSocketFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    const QString a = NewInstanceServerName(), b = NewInstanceServerName();
    EXPECT_TRUE(a.startsWith(folder + u'/'));
    EXPECT_NE(a, b);
}

TEST_F(SingleInstance, OpenRequestDeliversTheExistingFile) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(NewInstanceServerName()));
    QSignalSpy open(&server, &TInstanceServer::OpenFileRequested);
    QSignalSpy activate(&server, &TInstanceServer::ActivateRequested);
    // The socket file is for this user only.
    EXPECT_EQ(QFile::permissions(server.ServerName()) &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    EXPECT_EQ(HandOff(server.ServerName(), {true, FFile}), TInstanceHandOff::Delivered);
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), FFile);
    EXPECT_EQ(activate.count(), 0);

    EXPECT_EQ(HandOff(server.ServerName(), {true, QString()}), TInstanceHandOff::Delivered);
    EXPECT_EQ(activate.count(), 1);
    EXPECT_EQ(open.count(), 1);
}

TEST_F(SingleInstance, RefusesPathsThatAreNotExistingRegularFiles) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(NewInstanceServerName()));
    QSignalSpy open(&server, &TInstanceServer::OpenFileRequested);
    QSignalSpy refused(&server, &TInstanceServer::RequestRefused);
    const QString fifo = FDir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = FDir.filePath(QStringLiteral("missing.png"));
    const QString cases[] = {FDir.path(), fifo, missing, QStringLiteral("/dev/null")};
    for (const QString& p : cases) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_EQ(HandOff(server.ServerName(), {true, p}), TInstanceHandOff::Refused);
    }
    EXPECT_EQ(open.count(), 0);
    EXPECT_EQ(refused.count(), int(std::size(cases)));
}

TEST(SingleInstancePaths, AcceptableOnlyAbsoluteExistingRegularFiles) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.png"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString link = dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(file, link));
    const QString dirLink = dir.filePath(QStringLiteral("dirlink"));
    ASSERT_TRUE(QFile::link(dir.path(), dirLink));
    const struct {
        QString Path;
        bool Ok;
    } cases[] = {
        {file, true},          {link, true},
        {dirLink, false},      {dir.path(), false},
        {QString(), false},    {QStringLiteral("a.png"), false},
        {QStringLiteral("/dev/zero"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAcceptablePath(c.Path), c.Ok) << c.Path.toStdString();
}

TEST_F(SingleInstance, GarbageAndUnknownCommandsAreRefused) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(NewInstanceServerName()));
    QSignalSpy refused(&server, &TInstanceServer::RequestRefused);
    QSignalSpy activate(&server, &TInstanceServer::ActivateRequested);
    const QByteArray requests[] = {"HELLO\nACTIVATE\n", "VARNOTI-INSTANCE-1\nRUN /bin/sh\n"};
    for (const QByteArray& r : requests) {
        EXPECT_EQ(RawReply(server.ServerName(), r), QByteArray("NO\n"));
    }
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(activate.count(), 0);
}

TEST_F(SingleInstance, StaleEntriesAreNoServer) {
    // A name whose editor has ended.
    QString name;
    {
        TInstanceServer gone;
        ASSERT_TRUE(gone.Listen(NewInstanceServerName()));
        name = gone.ServerName();
    }
    EXPECT_EQ(HandOff(name, {true, FFile}), TInstanceHandOff::NoServer);
    EXPECT_EQ(HandOff(QString(), {true, FFile}), TInstanceHandOff::NoServer);

    // A socket file left behind by a crash: nobody listens on it.
    const QString left = NewInstanceServerName();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(left);
    ASSERT_LT(size_t(p.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(left));
    EXPECT_EQ(HandOff(left, {true, FFile}), TInstanceHandOff::NoServer);
    // A new editor may take over that very name.
    TInstanceServer fresh;
    EXPECT_TRUE(fresh.Listen(left));
}

TEST_F(SingleInstance, SecondServerFindsTheFirstAndStartsAfterItEnds) {
    auto first = std::make_unique<TInstanceServer>();
    ASSERT_TRUE(first->Listen(NewInstanceServerName()));
    const QString recorded = first->ServerName(); // what Share6.db would hold
    QSignalSpy open(first.get(), &TInstanceServer::OpenFileRequested);
    // The second start finds the first one and hands over its file.
    EXPECT_EQ(HandOff(recorded, {true, FFile}), TInstanceHandOff::Delivered);
    EXPECT_EQ(open.count(), 1);
    first.reset();
    // After the first ended, the entry is stale and the second one listens.
    EXPECT_EQ(HandOff(recorded, {true, FFile}), TInstanceHandOff::NoServer);
    TInstanceServer second;
    ASSERT_TRUE(second.Listen(NewInstanceServerName()));
    EXPECT_EQ(HandOff(second.ServerName(), {true, QString()}), TInstanceHandOff::Delivered);
}

TEST(SingleInstancePeer, SameUserOnASocketPairAndNothingOnABadDescriptor) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    EXPECT_TRUE(PeerIsSameUser(sv[0]));
    ::close(sv[0]);
    ::close(sv[1]);
    EXPECT_FALSE(PeerIsSameUser(-1));
}

// A client of another user is refused by the peer check even when the
// socket file would let it in. Needs root to become another user.
TEST_F(SingleInstance, ForeignUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    QTemporaryDir open;
    ASSERT_TRUE(open.isValid());
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777)));
    TInstanceServer server;
    const QString name = open.filePath(QStringLiteral("s.sock"));
    ASSERT_TRUE(server.Listen(name));
    ::chmod(QFile::encodeName(name).constData(), 0777);
    QSignalSpy refused(&server, &TInstanceServer::RequestRefused);
    QSignalSpy opened(&server, &TInstanceServer::OpenFileRequested);
    ::chmod(QFile::encodeName(FDir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(FFile).constData(), 0644);

    const QByteArray path = QFile::encodeName(name);
    const QByteArray request = "VARNOTI-INSTANCE-1\nOPEN " + FFile.toUtf8() + "\n";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Child: become "nobody", connect, send, report the reply by exit code.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) ::_exit(11);
        (void)!::write(fd, request.constData(), size_t(request.size()));
        char buf[8] = {};
        const ssize_t n = ::read(fd, buf, sizeof(buf) - 1);
        ::_exit(n > 0 && buf[0] == 'O' ? 1 : 0); // "OK" would be a failure
    }
    int status = 0;
    QElapsedTimer t;
    t.start();
    while (::waitpid(pid, &status, WNOHANG) == 0 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(refused.count(), 1);
}

// A second start that names no existing file asks only for the running
// editor to say so: the path is reported, never opened.
TEST_F(SingleInstance, MissingFileIsReportedNotOpened) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(NewInstanceServerName()));
    QSignalSpy open(&server, &TInstanceServer::OpenFileRequested);
    QSignalSpy activate(&server, &TInstanceServer::ActivateRequested);
    QSignalSpy missing(&server, &TInstanceServer::MissingFileRequested);
    const QString gone = FDir.filePath(QStringLiteral("gone, really.png"));
    EXPECT_EQ(HandOff(server.ServerName(), {true, gone, true}), TInstanceHandOff::Delivered);
    EXPECT_EQ(activate.count(), 1);
    ASSERT_EQ(missing.count(), 1);
    EXPECT_EQ(missing.at(0).at(0).toString(), gone);
    EXPECT_EQ(open.count(), 0);
    // Made in the meantime: it is opened after all.
    EXPECT_EQ(HandOff(server.ServerName(), {true, FFile, true}), TInstanceHandOff::Delivered);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(missing.count(), 1);
    // Only absolute paths are taken.
    EXPECT_EQ(RawReply(server.ServerName(), "VARNOTI-INSTANCE-1\nMISSING relative.png\n"), QByteArray("NO\n"));
    EXPECT_EQ(missing.count(), 1);
}

// A capture handed over by `--capture ... --edit` is its own request: the
// editor opens it as a new picture, not as a file; a path that is no
// existing regular file is refused.
TEST_F(SingleInstance, CaptureRequestDeliversTheCaptureFile) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(NewInstanceServerName()));
    QSignalSpy open(&server, &TInstanceServer::OpenFileRequested);
    QSignalSpy capture(&server, &TInstanceServer::CaptureFileRequested);
    TInstanceRequest req;
    req.FilePath = FFile;
    req.Capture = true;
    EXPECT_EQ(HandOff(server.ServerName(), req), TInstanceHandOff::Delivered);
    ASSERT_EQ(capture.count(), 1);
    EXPECT_EQ(capture.at(0).at(0).toString(), FFile);
    EXPECT_EQ(open.count(), 0);
    req.FilePath = FDir.filePath(QStringLiteral("no capture here.png"));
    EXPECT_EQ(HandOff(server.ServerName(), req), TInstanceHandOff::Refused);
    EXPECT_EQ(RawReply(server.ServerName(), "VARNOTI-INSTANCE-1\nCAPTURE relative.png\n"), QByteArray("NO\n"));
    EXPECT_EQ(capture.count(), 1);
}

} // namespace
