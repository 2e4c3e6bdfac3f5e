// Code-page conversion through iconv.

#include "document/CodePage.h"

#include <QLocale>

#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace varnoti {

namespace {

std::atomic<int> gCodePage{0};

const char* IconvName(int CodePage) { return CodePage == 936 ? "CP936" : "CP1252"; }

// Converts In from one charset to another; false when a character cannot be
// converted (Strict) or the converter is missing. Not strict: undefined
// input bytes become U+FFFD (only used towards UTF-8).
bool Convert(const char* From, const char* To, const QByteArray& In, QByteArray& Out, bool Strict) {
    iconv_t cd = iconv_open(To, From);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    Out.clear();
    Out.reserve(In.size() * 2 + 16);
    char* inPtr = const_cast<char*>(In.constData());
    size_t inLeft = static_cast<size_t>(In.size());
    char buf[4096];
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        Out.append(buf, static_cast<qsizetype>(outPtr - buf));
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (Strict) {
            ok = false;
            break;
        }
        // An undefined or cut byte sequence: one replacement character per byte.
        Out.append("\xEF\xBF\xBD", 3);
        ++inPtr;
        --inLeft;
    }
    iconv_close(cd);
    return ok;
}

} // namespace

int DocumentCodePage() {
    const int cp = gCodePage.load();
    if (cp > 0) return cp;
    return QLocale::system().language() == QLocale::Chinese ? 936 : 1252;
}

void SetDocumentCodePage(int CodePage) { gCodePage.store(CodePage > 0 ? CodePage : 0); }

bool CodePageCanHold(const QString& S, int CodePage) {
    QByteArray out;
    return Convert("UTF-8", IconvName(CodePage), S.toUtf8(), out, true);
}

QByteArray EncodeDocumentText(const QString& S, int CodePage) {
    QByteArray out;
    if (Convert("UTF-8", IconvName(CodePage), S.toUtf8(), out, true) && !out.startsWith(Utf8TextMarker()))
        return out;
    return Utf8TextMarker() + S.toUtf8();
}

QString DecodeDocumentText(const QByteArray& Bytes, int CodePage) {
    if (Bytes.startsWith(Utf8TextMarker())) return QString::fromUtf8(Bytes.mid(Utf8TextMarker().size()));
    QByteArray out;
    if (!Convert(IconvName(CodePage), "UTF-8", Bytes, out, false)) return QString::fromLatin1(Bytes);
    return QString::fromUtf8(out);
}

} // namespace varnoti
