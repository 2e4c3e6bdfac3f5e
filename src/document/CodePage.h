#pragma once
// Texts of project files and parked documents are stored in the recorded
// ANSI code page (936 for a Chinese locale, else 1252), one byte per
// character where the code page allows. A text the code page cannot hold is
// stored as UTF-8 behind the UTF-8 byte-order mark instead, so nothing the
// user typed is replaced by a default character; the reader recognises the
// mark. Texts every code page can hold are written exactly as before.

#include <QByteArray>
#include <QString>

namespace varnoti {

// The UTF-8 byte-order mark that starts a text stored as UTF-8.
inline const QByteArray& Utf8TextMarker() {
    static const QByteArray m("\xEF\xBB\xBF", 3);
    return m;
}

// The code page texts are written in: the one set by the application (from
// Config.db property cell 1), else the locale's (936 Chinese, else 1252).
int DocumentCodePage();
// 0 returns to the locale's code page.
void SetDocumentCodePage(int CodePage);

// True when every character of S is representable in CodePage.
bool CodePageCanHold(const QString& S, int CodePage);
// S in CodePage; when the code page cannot hold all of it, the marker
// followed by S as UTF-8.
QByteArray EncodeDocumentText(const QString& S, int CodePage);
// The reverse: UTF-8 after the marker, else the bytes in CodePage (bytes the
// code page does not define read as U+FFFD).
QString DecodeDocumentText(const QByteArray& Bytes, int CodePage);

} // namespace varnoti
