#include "tables/KrDataTable.h"

#include "base/Errors.h"

namespace varnoti {

QString EscapeTableText(const QString& S) {
    QString r = S;
    for (QChar& c : r) {
        if (c == u',')
            c = QChar(0x1A);
        else if (c == u'|')
            c = QChar(0x1B);
    }
    return r;
}

QString UnescapeTableText(const QString& S) {
    QString r = S;
    for (QChar& c : r) {
        if (c.unicode() == 0x1A)
            c = u',';
        else if (c.unicode() == 0x1B)
            c = u'|';
    }
    return r;
}

} // namespace varnoti
