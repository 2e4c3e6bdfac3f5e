/*
 * Each function returns one compile-time folder macro as a QString literal.
 */
#include "support/TestPaths.h"

namespace varnoti::test {

QString SourceDir() { return QStringLiteral(VARNOTI_SOURCE_DIR); }
QString BinaryDir() { return QStringLiteral(VARNOTI_BINARY_DIR); }
QString TestDataDir() { return QStringLiteral(VARNOTI_TESTDATA_DIR); }

} // namespace varnoti::test
