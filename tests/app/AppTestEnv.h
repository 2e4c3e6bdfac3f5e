#pragma once
// Points every folder the editor uses (XDG data, configuration, home,
// runtime) into a temporary folder for the life of a test.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <string>

class TTempHome {
public:
    TTempHome() {
        EXPECT_TRUE(FDir.isValid());
        const QString runtime = FDir.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Set("HOME", FDir.path());
        Set("XDG_DATA_HOME", FDir.filePath(QStringLiteral("share")));
        Set("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")));
        Set("XDG_RUNTIME_DIR", runtime);
        Unset("VARNOTI_DATA_DIR");
    }
    ~TTempHome() {
        for (const auto& [name, value] : FSaved) {
            if (value.second) qputenv(name.c_str(), value.first);
            else qunsetenv(name.c_str());
        }
    }
    QString Path(const QString& Rel = QString()) const { return Rel.isEmpty() ? FDir.path() : FDir.filePath(Rel); }
    void Set(const char* Name, const QString& Value) {
        Save(Name);
        qputenv(Name, Value.toLocal8Bit());
    }
    void Unset(const char* Name) {
        Save(Name);
        qunsetenv(Name);
    }

private:
    void Save(const char* Name) {
        if (FSaved.count(Name)) return;
        FSaved[Name] = {qgetenv(Name), qEnvironmentVariableIsSet(Name)};
    }
    QTemporaryDir FDir;
    std::map<std::string, std::pair<QByteArray, bool>> FSaved;
};

// Runs Fn on another thread while this thread serves its event loop (a
// client on the thread talks to a server of this one); Fn's result.
template <class F>
auto OnThreadWhileServing(F Fn) {
    auto f = std::async(std::launch::async, Fn);
    QElapsedTimer t;
    t.start();
    while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return f.get();
}
