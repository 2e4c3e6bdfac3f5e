// The gallery tests decode pictures and run worker threads whose results come
// back through the event loop: they need an application object.
#include "support/QtTestEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const gQtEnv =
    ::testing::AddGlobalTestEnvironment(new varnoti::test::TQtAppEnvironment<QGuiApplication>("gallery_test"));

} // namespace
