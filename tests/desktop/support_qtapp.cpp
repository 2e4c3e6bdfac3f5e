// The desktop tests need an application object: local sockets deliver
// through its event loop, hot keys ask it for the platform.
#include "support/QtTestEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const gQtEnv =
    ::testing::AddGlobalTestEnvironment(new varnoti::test::TQtAppEnvironment<QGuiApplication>("desktop_test"));

} // namespace
