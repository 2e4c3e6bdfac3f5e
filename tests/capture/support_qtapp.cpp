// The capture tests draw text into the picker's overlay: fonts need an
// application object.
#include "support/QtTestEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const gQtEnv =
    ::testing::AddGlobalTestEnvironment(new varnoti::test::TQtAppEnvironment<QGuiApplication>("capture_test"));

} // namespace
