// The Chinese interface shows no English text the language table has a
// Chinese text for: every caption of the window comes from the table.

#include "AppTestEnv.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/Language.h"
#include "app/WindowTexts.h"
#include "app/ViewController.h"
#include "tables/KrDataTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMap>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// A caption as compared: without accelerator marks, trailing colons and
// surrounding blanks.
QString Bare(QString S) {
    S.remove(u'&');
    S = S.trimmed();
    while (S.endsWith(u':') || S.endsWith(u'\uFF1A')) S.chop(1);
    return S.trimmed();
}

// English texts of the table whose Chinese text differs, each with that
// Chinese text.
QMap<QString, QString> EnglishWithChinese() {
    LoadLangTable();
    QMap<QString, QString> out;
    QSet<QString> chinese;
    for (int i = 0; i < LangTable->ItemCount(); ++i) {
        const TRow* r = LangTable->Items(i);
        if (r->ItemCount() <= kLangEnglish) continue;
        const QString zh = Bare(UnescapeTableText(r->Items(kLangChinese)->RawText()));
        const QString en = Bare(UnescapeTableText(r->Items(kLangEnglish)->RawText()));
        chinese.insert(zh);
        if (!en.isEmpty() && !zh.isEmpty() && en != zh) out.insert(en, zh);
    }
    // Words both columns use (names, units) are no sign of a missed text.
    for (const QString& z : chinese) out.remove(z);
    return out;
}

// The panels shown by a tool (free shape, effect brush, text, polygon
// figures) and the picture's menu included.
TEST(WindowLanguage, ChineseWindowShowsNoEnglishCaption) {
    TTempHome home;
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{home.Path("data"), 0});
    const int saved = CurrentLanguage;
    CurrentLanguage = kLangChinese;
    const QMap<QString, QString> english = EnglishWithChinese();
    ASSERT_TRUE(english.contains(QStringLiteral("Opacity"))); // the table is read
    {
        TfrmImageEditor w;
        w.Commands()->Quiet = true;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QStringList found;
        const auto check = [&](const QObject* O, const QString& Text, const char* What) {
            const QString b = Bare(Text);
            if (english.contains(b))
                found << QStringLiteral("%1 %2 \"%3\" (table: \"%4\")")
                             .arg(O->objectName(), QLatin1String(What), Text, english.value(b));
        };
        // Hidden panels too: they show when their tool is chosen.
        for (const QLabel* l : w.findChildren<QLabel*>()) check(l, l->text(), "label");
        for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) check(b, b->text(), "button");
        for (const QGroupBox* g : w.findChildren<QGroupBox*>()) check(g, g->title(), "group");
        for (const QAction* a : w.findChildren<QAction*>()) check(a, a->text(), "action");
        for (const QWidget* x : w.findChildren<QWidget*>()) check(x, x->toolTip(), "hint");
        // Every menu's items, also those a menu adds when it opens and those
        // it does not own.
        for (QMenu* m : w.findChildren<QMenu*>()) {
            emit m->aboutToShow();
            check(m, m->title(), "menu");
            for (const QAction* a : m->actions()) check(a, a->text().section(QLatin1Char('\t'), 0, 0), "menu item");
        }
        found.removeDuplicates();
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }
    CurrentLanguage = saved;
    FreeAppGlobals();
}

// A caption without the dots of an item that opens a dialog (the dots are
// added to the table's text).
QString WithoutDots(QString S) {
    while (S.endsWith(u'.') || S.endsWith(u'\u2026')) S.chop(1);
    return S.trimmed();
}

// Texts of the table in one language column, as compared.
QSet<QString> TableTexts(int Language) {
    LoadLangTable();
    QSet<QString> out;
    for (int i = 0; i < LangTable->ItemCount(); ++i) {
        const TRow* r = LangTable->Items(i);
        if (r->ItemCount() <= Language) continue;
        const QString t = Bare(UnescapeTableText(r->Items(Language)->RawText()));
        if (!t.isEmpty()) out.insert(WithoutDots(t));
    }
    return out;
}

bool HasLetter(const QString& S) {
    for (const QChar c : S)
        if (c.isLetter()) return true;
    return false;
}

// Every worded menu item of the window reads its caption from the language
// table, in both languages: no caption is built in beside the table.
TEST(WindowLanguage, MenuCaptionsComeFromTheTable) {
    const int saved = CurrentLanguage;
    for (const int language : {kLangEnglish, kLangChinese}) {
        SCOPED_TRACE(language);
        TTempHome home;
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{home.Path("data"), 0});
        CurrentLanguage = language;
        const QSet<QString> table = TableTexts(language);
        ASSERT_TRUE(table.contains(Bare(LangText(kWindowTextSection, 245)))); // "Cut"
        {
            TfrmImageEditor w;
            w.Commands()->Quiet = true;
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            QStringList missing;
            int checked = 0;
            for (QMenu* m : w.findChildren<QMenu*>()) {
                emit m->aboutToShow();
                for (const QAction* a : m->actions()) {
                    if (a->isSeparator() || a->objectName().isEmpty()) continue;
                    // Catalogue rows (brush names) name themselves.
                    if (a->objectName().startsWith(QLatin1String("muBrush"))) continue;
                    // The developer's item is never shown.
                    if (a->objectName() == QLatin1String("muPixelsTest")) continue;
                    const QString text = WithoutDots(Bare(a->text().section(QLatin1Char('\t'), 0, 0)));
                    if (!HasLetter(text)) continue; // ratios and sizes
                    ++checked;
                    if (!table.contains(text))
                        missing << QStringLiteral("%1 in %2: \"%3\"").arg(a->objectName(), m->objectName(), text);
                }
            }
            missing.removeDuplicates();
            EXPECT_GT(checked, 60);
            EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
        }
        FreeAppGlobals();
    }
    CurrentLanguage = saved;
}

// A hint gets its control's key once: language texts that end with the key
// already are kept as they are.
TEST(WindowLanguage, HintsNameTheirKeyOnce) {
    const struct {
        const char* Hint;
        const char* Control;
        const char* Want;
    } cases[] = {
        {"保存图像 (Ctrl+S)", "sbSave", "保存图像 (Ctrl+S)"},
        {"Save the picture", "sbSave", "Save the picture (Ctrl+S)"},
        {"重做 (Ctrl+Shift+Z)", "sbRedo", "重做 (Ctrl+Shift+Z) (Ctrl+Y)"},
        {"Ctrl+S in the middle", "sbSave", "Ctrl+S in the middle (Ctrl+S)"},
        {"", "sbOpen", "Ctrl+O"},
        {"No key", "sbShape2", "No key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HintWithShortcut(QString::fromUtf8(c.Hint), QString::fromLatin1(c.Control)), QString::fromUtf8(c.Want))
            << c.Hint;
}

} // namespace
