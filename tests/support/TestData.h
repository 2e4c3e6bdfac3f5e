#pragma once
// The shared test pictures (VARNOTI_TESTDATA_DIR, normally ../shared/testdata
// beside the checkout). A clone without them still builds and passes: tests
// that need a file from there skip with a message.

#include <QFileInfo>
#include "support/TestPaths.h"
#include <QString>

#include <gtest/gtest.h>

namespace varnoti::test {

inline QString SharedTestData(const QString& Sub) {
    return varnoti::test::TestDataDir() + QLatin1Char('/') + Sub;
}

inline bool HasSharedTestData(const QString& Sub) { return QFileInfo::exists(SharedTestData(Sub)); }

} // namespace varnoti::test

// Skips the calling test when Sub (a file or folder of the shared test
// pictures) is missing.
#define VARNOTI_REQUIRE_SHARED_TESTDATA(Sub)                                                                   \
    do {                                                                                                       \
        if (!::varnoti::test::HasSharedTestData(Sub))                                                         \
            GTEST_SKIP() << "Shared test pictures not found at "                                              \
                         << ::varnoti::test::SharedTestData(Sub).toStdString()                                \
                         << " (a checkout without ../shared/testdata; set VARNOTI_TESTDATA_DIR)";              \
    } while (0)
