// The readers under test draw text and decode pictures: a QGuiApplication.
#include "support/QtTestEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const gQtEnv =
    ::testing::AddGlobalTestEnvironment(new varnoti::test::TQtAppEnvironment<QGuiApplication>("fuzz_test"));

} // namespace
