#pragma once
// Engine failures are exceptions; the window catches them at the event
// boundary and shows the message with the product title.

#include <QString>
#include <stdexcept>

namespace varnoti {

class EVarnotiError : public std::runtime_error {
public:
    explicit EVarnotiError(const QString& message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// An index outside a list of rows, cells, tables or objects.
class EListError : public EVarnotiError {
public:
    using EVarnotiError::EVarnotiError;
};

// A text that is not the number or boolean it should be.
class EConvertError : public EVarnotiError {
public:
    using EVarnotiError::EVarnotiError;
};

// A stream that ends early or holds something it cannot hold.
class EReadError : public EVarnotiError {
public:
    using EVarnotiError::EVarnotiError;
};

// A file that cannot be created, opened, written or replaced.
class EFileError : public EVarnotiError {
public:
    using EVarnotiError::EVarnotiError;
};

class EDivByZero : public EVarnotiError {
public:
    EDivByZero();
};

// Raises EListError with the standard wording for an index outside 0..count-1.
[[noreturn]] void RaiseListIndexError(qsizetype index, qsizetype count);
// Checks index against count and raises EListError when outside.
inline void CheckListIndex(qsizetype index, qsizetype count) {
    if (index < 0 || index >= count) RaiseListIndexError(index, count);
}

} // namespace varnoti
