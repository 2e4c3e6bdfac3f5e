// Every document test runs with a QGuiApplication, because text and
// QPainter paths need fonts.
#include "support/QtTestEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const gQtEnv =
    ::testing::AddGlobalTestEnvironment(new varnoti::test::TQtAppEnvironment<QGuiApplication>("doc_test"));

} // namespace
