// The compiled-in language table: its shape, the lookup by section and
// index, and a text in both languages for every lookup the code makes.

#include "app/Global.h"
#include "support/TestPaths.h"
#include "app/Language.h"
#include "app/WindowTexts.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

using namespace varnoti;

namespace {

const TDataTable& Table() {
    LoadLangTable();
    return *LangTable;
}

bool HasCjk(const QString& S) {
    for (QChar c : S)
        if (c.unicode() >= 0x2E80) return true;
    return false;
}

void ExpectBothLanguages(int Section, int Index) {
    const QString zh = LangTextIn(Table(), Section, Index, kLangChinese);
    const QString en = LangTextIn(Table(), Section, Index, kLangEnglish);
    EXPECT_FALSE(zh.isEmpty()) << "no Chinese text for (" << Section << ", " << Index << ")";
    EXPECT_FALSE(en.isEmpty()) << "no English text for (" << Section << ", " << Index << ")";
}

TEST(LanguageTable, ShapeMatchesItsSectionCounts) {
    const TDataTable& t = Table();
    ASSERT_GE(t.PropCount(), 8); // sections 0 to 7
    int rows = 0;
    for (int s = 0; s < t.PropCount(); ++s) {
        bool ok = false;
        const int n = t.Props(s)->RawText().toInt(&ok);
        ASSERT_TRUE(ok) << "section " << s;
        ASSERT_GT(n, 0) << "section " << s;
        rows += n;
    }
    EXPECT_EQ(t.ItemCount(), rows);
    // Exactly three cells: Chinese, an unused column, English. A separator
    // left unescaped in a text would add a cell or split the row.
    for (int r = 0; r < t.ItemCount(); ++r) {
        ASSERT_EQ(t.Items(r)->ItemCount(), 3) << "row " << r;
        const QString zh = t.Items(r)->Items(0)->RawText(), en = t.Items(r)->Items(2)->RawText();
        EXPECT_EQ(zh.isEmpty(), en.isEmpty()) << "row " << r << " is in one language only";
        EXPECT_TRUE(t.Items(r)->Items(1)->RawText().isEmpty()) << "row " << r;
        // Swapped columns would put English first.
        if (!zh.isEmpty() && zh != en) {
            EXPECT_TRUE(HasCjk(zh)) << "row " << r << ": " << zh.toStdString();
        }
        EXPECT_FALSE(HasCjk(en) && en != zh) << "row " << r << ": " << en.toStdString();
    }
}

TEST(LanguageTable, LookupSumsTheSectionsBefore) {
    TDataTable t;
    t.Init(QStringLiteral("#2,3,1#a0,,A0|a1,,A1|b0,,B0|b1,,B1|b2,,B\x1a" "2|c0"));
    const struct {
        int Section, Index, Language;
        const char* Text;
    } cases[] = {
        {0, 0, 0, "a0"}, {0, 1, 2, "A1"}, {1, 0, 0, "b0"}, {1, 2, 2, "B,2"}, {2, 0, 0, "c0"},
        {2, 0, 2, ""},   // the row has no English cell
        {0, 2, 0, ""},   // beyond its section
        {3, 0, 0, ""},   // no such section
        {-1, 0, 0, ""},  {0, -1, 0, ""}, {0, 0, 1, ""}, {0, 0, 7, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangTextIn(t, c.Section, c.Index, c.Language), QString::fromLatin1(c.Text))
            << c.Section << "/" << c.Index << "/" << c.Language;
    // Section counts that are no numbers give nothing rather than wrong rows.
    TDataTable bad;
    bad.Init(QStringLiteral("#x,2#a,,A|b,,B|c,,C"));
    EXPECT_EQ(LangTextIn(bad, 1, 0, 0), QString());
}

TEST(LanguageTable, CurrentLanguageAndColon) {
    const int saved = CurrentLanguage;
    CurrentLanguage = kLangEnglish;
    EXPECT_EQ(LangText(1, 47), QStringLiteral("OK"));
    EXPECT_EQ(LangText(1, 83, true), QStringLiteral("Size:"));
    CurrentLanguage = kLangChinese;
    EXPECT_EQ(LangText(1, 47), QStringLiteral("确定"));
    EXPECT_EQ(LangText(1, 83, true), QStringLiteral("尺寸:"));
    EXPECT_EQ(LangText(99, 0), QString());
    CurrentLanguage = saved;
}

// Every LangText(section, index ...) written in the sources has both texts.
TEST(LanguageTable, EveryTextTheCodeUsesExists) {
    const QRegularExpression call(QStringLiteral(R"(LangText\s*\(\s*(\d+)\s*,\s*(\d+)\s*[,)])"));
    std::set<std::pair<int, int>> used;
    QDirIterator it(varnoti::test::InSourceDir(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            used.insert({hit.captured(1).toInt(), hit.captured(2).toInt()});
        }
    }
    EXPECT_FALSE(used.empty()); // the scan itself works: the product titles are looked up
    EXPECT_TRUE(used.count({0, 163}));
    for (const auto& [s, i] : used) ExpectBothLanguages(s, i);
}

// The window's controls find their captions and hints in section 2.
TEST(LanguageTable, WindowTextsExist) {
    std::set<QString> names;
    std::set<int> indexes;
    for (const TWindowText& t : WindowTexts()) {
        EXPECT_TRUE(names.insert(QString::fromLatin1(t.Name)).second) << "twice: " << t.Name;
        EXPECT_TRUE(t.Caption >= 0 || t.Hint >= 0) << t.Name;
        for (int i : {t.Caption, t.Hint}) {
            if (i < 0) continue;
            EXPECT_TRUE(indexes.insert(i).second) << t.Name << " shares index " << i;
            ExpectBothLanguages(kWindowTextSection, i);
        }
    }
    // The status bar, the tool groups and the two menus the start-up owns.
    for (const char* n : {"lblFile", "lblMagicTools", "sbZoomInc", "sbFittoWindow", "lblARGB", "sbToolPencil",
                          "sbSelection5", "muLang0", "muLang2", "muSkin2"})
        EXPECT_NE(FindWindowText(QString::fromLatin1(n)), nullptr) << n;
    const int saved = CurrentLanguage;
    CurrentLanguage = kLangEnglish;
    EXPECT_EQ(WindowCaption(QStringLiteral("muLang0")), QStringLiteral("中文简体"));
    EXPECT_EQ(WindowCaption(QStringLiteral("muLang2")), QStringLiteral("English"));
    EXPECT_EQ(WindowHint(QStringLiteral("sbActualSize")), QStringLiteral("Actual size (F3)"));
    EXPECT_EQ(WindowCaption(QStringLiteral("sbShape2")), QString()); // picture button, hint only
    EXPECT_EQ(WindowCaption(QStringLiteral("noSuchControl")), QString());
    CurrentLanguage = saved;
}

// Texts that the start-up, the view and the file and table messages name.
TEST(LanguageTable, NamedTextsOfStartUpViewAndMessages) {
    const struct {
        int Section;
        std::vector<int> Indexes;
    } named[] = {
        {0, {105, 106, 107, 160, 161, 162, 163, 194, 195, 196, 197}},
        {1, {1, 16, 47, 48, 80, 81, 82, 83, 84, 85, 118, 119, 120, 121, 123, 125, 127, 130, 131, 132, 133, 134,
             137, 152, 155, 156, 169, 174, 175, 253, 254, 260, 261, 262, 263, 264, 265, 272, 273, 280, 281, 282,
             283, 284, 285, 286, 287, 290, 384, 385, 387, 388, 395}},
        {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
             28}},
        {7, {25, 26, 27, 28, 29, 31, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47}},
    };
    for (const auto& n : named)
        for (int i : n.Indexes) ExpectBothLanguages(n.Section, i);
    // The one text whose Chinese wording is given.
    EXPECT_EQ(LangTextIn(Table(), 7, 8, kLangChinese), QStringLiteral("下次通过按住Ctrl键显示该窗口"));
}

} // namespace
