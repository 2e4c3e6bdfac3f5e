/*
 * Loads a language table from a Qt resource, looks up its text by section, index and language, and
 * converts text between Unicode and legacy code pages through iconv. The table is built once, on
 * the first lookup through LangText, and kept in LangTable. LangTextIn finds a row by adding up
 * the row counts of the sections before it. Convert serves both EncodeAnsi and DecodeAnsi, writing
 * a replacement for each unit it cannot convert.
 */
#include "app/Language.h"

#include "app/Global.h"

#include <QFile>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

static void InitLanguageResource() { Q_INIT_RESOURCE(app); }

namespace varnoti {

// Null until LoadLangTable builds it; it is never rebuilt after that.
std::unique_ptr<TDataTable> LangTable;

QString LangTableText() {
    InitLanguageResource();
    QFile f(QStringLiteral(":/lang/Lang.txt"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString text = QString::fromUtf8(f.readAll());
    // One row per line in the file; the line breaks are not part of the table.
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

void LoadLangTable() {
    if (LangTable) return;
    LangTable = std::make_unique<TDataTable>();
    LangTable->Init(LangTableText());
}

// Each section's header prop holds its row count, and rows of all sections follow one another:
// with counts 3 and 5, section 1 index 2 is row 3+2=5. A non-numeric or negative count in an
// earlier section, or any index out of range, gives an empty string.
QString LangTextIn(const TDataTable& Table, int Section, int Index, int Language) {
    if (Section < 0 || Index < 0 || Language < 0 || Section >= Table.PropCount()) return QString();
    int row = 0;
    for (int s = 0; s < Section; ++s) {
        bool ok = false;
        const int n = Table.Props(s)->RawText().toInt(&ok);
        if (!ok || n < 0) return QString();
        row += n;
    }
    bool ok = false;
    const int count = Table.Props(Section)->RawText().toInt(&ok);
    if (!ok || Index >= count) return QString();
    row += Index;
    if (row >= Table.ItemCount()) return QString();
    const TRow* r = Table.Items(row);
    if (Language >= r->ItemCount()) return QString();
    return UnescapeTableText(r->Items(Language)->RawText());
}

QString LangText(int Section, int Index, bool AddColon) {
    LoadLangTable();
    QString s = LangTextIn(*LangTable, Section, Index, CurrentLanguage);
    if (AddColon) s += u':';
    return s;
}

// LangText is called without the colon so that an empty lookup is still seen as empty; the colon
// is then added once, after the fallback.
QString LangTextOr(int Section, int Index, const char* Fallback, bool AddColon) {
    QString s = LangText(Section, Index);
    if (s.isEmpty()) s = QString::fromUtf8(Fallback);
    if (AddColon) s += u':';
    return s;
}

QString ZhEn(const char* Zh, const char* En) { return QString::fromUtf8(CurrentLanguage == 0 ? Zh : En); }

int AnsiCodePageOf(const QLocale& Locale) { return Locale.language() == QLocale::Chinese ? 936 : 1252; }

int SystemAnsiCodePage() { return AnsiCodePageOf(QLocale::system()); }

int LanguageOfCodePage(int CodePage) { return CodePage == 936 ? kLangChinese : kLangEnglish; }

// Code pages 936 and 950 always use column 0, whatever Language is.
int LanguageIndexOfCodePage(int CodePage, int Language) {
    return (CodePage == 936 || CodePage == 950) ? 0 : Language;
}

QByteArray CodePageName(int CodePage) { return "CP" + QByteArray::number(CodePage); }

namespace {

// Returns an empty array when iconv cannot open this pair of encodings.
QByteArray Convert(const QByteArray& In, const char* To, const char* From, const QByteArray& Fallback) {
    iconv_t cd = iconv_open(To, From);
    if (cd == iconv_t(-1)) return QByteArray();
    QByteArray out;
    QByteArray buf(4096, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(In.constData());
    size_t inLeft = size_t(In.size());
    while (inLeft > 0) {
        char* outPtr = buf.data();
        size_t outLeft = size_t(buf.size());
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // The output written before an error is kept; E2BIG only means the buffer is full, so the
        // loop converts the rest into a fresh buffer.
        out.append(buf.constData(), buf.size() - qsizetype(outLeft));
        if (r == size_t(-1)) {
            if (errno == E2BIG) continue;
            // An unconvertible or broken sequence: one replacement, then skip
            // one unit of the source (2 bytes of UTF-16, 1 byte otherwise).
            out.append(Fallback);
            const size_t step = std::min<size_t>(inLeft, std::strcmp(From, "UTF-16LE") == 0 ? 2 : 1);
            inPtr += step;
            inLeft -= step;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray EncodeAnsi(const QString& Text, int CodePage) {
    const QByteArray utf16(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    return Convert(utf16, CodePageName(CodePage).constData(), "UTF-16LE", "?");
}

QString DecodeAnsi(const QByteArray& Bytes, int CodePage) {
    // The replacement is a two-byte UTF-16LE question mark, so the output keeps an even length for
    // fromUtf16.
    const QByteArray utf16 = Convert(Bytes, "UTF-16LE", CodePageName(CodePage).constData(), QByteArray("?\0", 2));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
}

} // namespace varnoti
