#pragma once
// The language table: one row per text with a Chinese (column 0) and an
// English (column 2) text; its property cells give the number of rows of
// each section. Compiled in from data/lang/Lang.txt (table text form).

#include "tables/KrDataTable.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <memory>

namespace varnoti {

extern std::unique_ptr<TDataTable> LangTable;

inline constexpr int kLangChinese = 0;
inline constexpr int kLangEnglish = 2;

// Loads the compiled-in table into LangTable (once; later calls reuse it).
void LoadLangTable();
// Table text of the compiled-in language table.
QString LangTableText();
// Text of (Section, Index) in the column Language; empty when the table has
// no such text. Unescapes ',' and '|'.
QString LangTextIn(const TDataTable& Table, int Section, int Index, int Language);
// Text of the current language, with ":" appended when AddColon is set.
QString LangText(int Section, int Index, bool AddColon = false);
// As LangText, with Fallback (UTF-8) where the table has no text.
QString LangTextOr(int Section, int Index, const char* Fallback, bool AddColon = false);
// Zh in the Chinese interface, else En (texts that have no table row).
QString ZhEn(const char* Zh, const char* En);

// ANSI code page of a locale: 936 for Chinese, else 1252.
int AnsiCodePageOf(const QLocale& Locale);
int SystemAnsiCodePage();
// Language column for the code page recorded at first run.
int LanguageOfCodePage(int CodePage);
// Index of the language menu's check mark (0 also for traditional Chinese).
int LanguageIndexOfCodePage(int CodePage, int Language);
// iconv name of a code page ("CP936", "CP1252", ...).
QByteArray CodePageName(int CodePage);
// Text to and from a code page; characters it cannot hold become '?'.
QByteArray EncodeAnsi(const QString& Text, int CodePage);
QString DecodeAnsi(const QByteArray& Bytes, int CodePage);

} // namespace varnoti
