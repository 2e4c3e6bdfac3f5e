#pragma once
// Folders the tests read from and write to: the checkout, the build tree and
// the shared test pictures. They are compiled into one small library rather
// than into every test file, so the test files' objects do not depend on
// where the checkout lies and a clone elsewhere reuses them from the cache.

#include <QString>

namespace varnoti::test {

QString SourceDir();   // the checkout
QString BinaryDir();   // the build tree
QString TestDataDir(); // the shared test pictures (normally ../shared/testdata)

// Dir + "/" + Sub.
inline QString InSourceDir(const QString& Sub) { return SourceDir() + QLatin1Char('/') + Sub; }
inline QString InBinaryDir(const QString& Sub) { return BinaryDir() + QLatin1Char('/') + Sub; }

} // namespace varnoti::test
