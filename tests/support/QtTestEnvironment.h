#pragma once
// A Qt application object for the whole run of a test executable (offscreen
// unless the caller chose a platform). Each test folder's support_qtapp.cpp
// registers one, with the application class its tests need.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace varnoti::test {

template <class TApp> class TQtAppEnvironment : public ::testing::Environment {
public:
    explicit TQtAppEnvironment(const char* Name) { std::strncpy(FName, Name, sizeof(FName) - 1); }
    void SetUp() override {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!QCoreApplication::instance()) FApp = std::make_unique<TApp>(FArgc, FArgv);
    }
    void TearDown() override { FApp.reset(); }

private:
    int FArgc = 1;
    char FName[32] = {};
    char* FArgv[2] = {FName, nullptr};
    std::unique_ptr<TApp> FApp;
};

} // namespace varnoti::test
