/*
 * Builds the engine's exception messages. The base class passes the std::string form of the same
 * QString to std::runtime_error, so what() carries that text.
 */
#include "base/Errors.h"

namespace varnoti {

EVarnotiError::EVarnotiError(const QString& message)
    : std::runtime_error(message.toStdString()), FMessage(message) {}

EDivByZero::EDivByZero() : EVarnotiError(QStringLiteral("Division by zero")) {}

void RaiseListIndexError(qsizetype index, qsizetype count) {
    throw EListError(QStringLiteral("List index out of bounds (%1); the list holds %2 item(s)")
                         .arg(index)
                         .arg(count));
}

} // namespace varnoti
