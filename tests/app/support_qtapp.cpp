// The app tests run with a QApplication: skins are applied to widgets,
// sockets need an event loop.
#include "support/QtTestEnvironment.h"

#include <QApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const gQtEnv =
    ::testing::AddGlobalTestEnvironment(new varnoti::test::TQtAppEnvironment<QApplication>("app_test"));

} // namespace
