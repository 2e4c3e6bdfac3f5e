// InitAppGlobals: folders, the first Config.db, the shared table of the
// maker's programs, and the language chosen from the recorded code page.

#include "AppTestEnv.h"

#include "app/Global.h"
#include "app/Language.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// TearDown frees the globals after every test, so each InitAppGlobals starts from nothing inside
// its own temporary home.
class Globals : public ::testing::Test {
protected:
    void TearDown() override { FreeAppGlobals(); }
    TTempHome FHome;
};

TEST_F(Globals, FoldersFollowTheDesktopLocations) {
    // The arguments are the program id, the edition code, and the options: a data folder, where an
    // empty one means the default, and the recorded code page.
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    EXPECT_EQ(MakerDataDir, FHome.Path(QStringLiteral("share/Quorval/")));
    EXPECT_EQ(DataDir, MakerDataDir + QStringLiteral("VarnotiStd/"));
    // The share file sits in the maker folder, next to the folders of each program, rather than in
    // DataDir.
    EXPECT_EQ(ShareFileName, MakerDataDir + QStringLiteral("Share6.db"));
    EXPECT_TRUE(QFileInfo(DataDir).isDir());
    EXPECT_TRUE(UserDir.endsWith(QStringLiteral("/Quorval/")));
    EXPECT_TRUE(UserDir.startsWith(FHome.Path()));
    EXPECT_TRUE(TempDir.endsWith(u'/'));
    EXPECT_TRUE(ExeDir.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(ExeDir).isDir());
    EXPECT_EQ(AppId, QStringLiteral("VarnotiStd"));
    EXPECT_EQ(EditionCode, 5);
    EXPECT_FALSE(ExeVersionText.isEmpty());
}

TEST_F(Globals, DataFolderOverrideByOptionAndEnvironment) {
    const QString viaOption = FHome.Path(QStringLiteral("opt/data"));
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {viaOption, 1252});
    // The chosen folder gets a trailing slash, and a Config.db is created in it.
    EXPECT_EQ(DataDir, viaOption + u'/');
    EXPECT_TRUE(QFile::exists(viaOption + QStringLiteral("/Config.db")));

    const QString viaEnv = FHome.Path(QStringLiteral("env/data"));
    FHome.Set(kDataDirEnv, viaEnv);
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    EXPECT_EQ(DataDir, viaEnv + u'/');
    // The option wins over the environment.
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {viaOption, 1252});
    EXPECT_EQ(DataDir, viaOption + u'/');
}

TEST_F(Globals, FirstRunCreatesAndSavesConfig) {
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 936});
    ASSERT_TRUE(ConfigTable);
    // A first-run table has 10 rows, 50 cells in row 9, and 100 properties. Property 1 holds the
    // code page as text and property 46 the OS version.
    EXPECT_EQ(ConfigTable->ItemCount(), 10);
    EXPECT_EQ(ConfigTable->Items(9)->ItemCount(), 50);
    EXPECT_EQ(ConfigTable->PropCount(), 100);
    EXPECT_EQ(ConfigTable->Props(1)->RawText(), QStringLiteral("936"));
    EXPECT_EQ(ConfigTable->Props(46)->RawText(), OSVersionText);
    EXPECT_TRUE(ConfigTable->IsAddVerifyCode());

    // Saved at once, with the check code: a table without it cannot read it.
    TDataTable reread;
    // The check code must be switched on before Load for the saved file to read back.
    reread.SetIsAddVerifyCode(true);
    reread.Load(DataDir + QStringLiteral("Config.db"));
    EXPECT_EQ(reread.ItemCount(), 10);
    EXPECT_EQ(reread.Props(1)->RawText(), QStringLiteral("936"));
    TDataTable plain;
    plain.Load(DataDir + QStringLiteral("Config.db"));
    // A table without the check code does not end up with the 10 rows.
    EXPECT_NE(plain.ItemCount(), 10);

    // A second start keeps what is stored, whatever the code page now is.
    ConfigTable->Props(2)->SetText(QStringLiteral("Cool"));
    ConfigTable->Save(true);
    // On the second start the stored 936 survives a 1252 argument, and the language follows the
    // stored page.
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    EXPECT_EQ(ConfigTable->Props(1)->RawText(), QStringLiteral("936"));
    EXPECT_EQ(ConfigTable->Props(2)->RawText(), QStringLiteral("Cool"));
    EXPECT_EQ(CurrentLanguage, kLangChinese);
}

TEST_F(Globals, DamagedConfigIsRebuiltQuietly) {
    const QString data = FHome.Path(QStringLiteral("d"));
    QDir().mkpath(data);
    // Three ways to damage the file: text that is no table, an empty file, and seven 0xFF bytes.
    const QByteArray contents[] = {QByteArray("garbage that is no table"), QByteArray(), QByteArray(7, '\xff')};
    for (const QByteArray& bytes : contents) {
        QFile f(data + QStringLiteral("/Config.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {data, 1252});
        EXPECT_EQ(ConfigTable->ItemCount(), 10);
        // Each time, a new table is built with the code page given to this call.
        EXPECT_EQ(ConfigTable->Props(1)->RawText(), QStringLiteral("1252"));
    }
    // A folder in the place of the file does not stop the start either.
    QFile::remove(data + QStringLiteral("/Config.db"));
    // A directory named Config.db stands where the file should be.
    QDir().mkpath(data + QStringLiteral("/Config.db"));
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {data, 1252});
    EXPECT_EQ(ConfigTable->ItemCount(), 10);
}

TEST_F(Globals, ShareRowIsCreatedOnceAndKeptByOthers) {
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    ASSERT_TRUE(ShareRow);
    EXPECT_EQ(ShareRow->ItemCount(), 15);
    EXPECT_EQ(ShareRow->Items(0)->RawText(), QStringLiteral("VarnotiStd"));
    auto stored = LoadShareRow(QStringLiteral("VarnotiStd"));
    ASSERT_TRUE(stored);
    // The stored row is the id followed by 14 commas, that is, 15 cells with all but the first
    // empty.
    EXPECT_EQ(stored->ToString(), QStringLiteral("VarnotiStd") + QString(14, u','));

    // Another program's row and ours live side by side.
    SetShareValue(QStringLiteral("Gallery"), 1, QStringLiteral("gallery-handle"));
    // This five-argument call sets two cells at once: cell 14 to the path, and cell 1 to "srv"
    // from the trailing pair.
    SetShareValue(QStringLiteral("VarnotiStd"), 14, QStringLiteral("/pics, mine"), QStringLiteral("srv"), 1);
    EXPECT_EQ(GetShareValue(QStringLiteral("Gallery"), 1), QStringLiteral("gallery-handle"));
    EXPECT_EQ(GetShareValue(QStringLiteral("VarnotiStd"), 1), QStringLiteral("srv"));
    EXPECT_EQ(GetShareValue(QStringLiteral("VarnotiStd"), 14), QStringLiteral("/pics, mine"));
    // Writing through SetShareValue also updates the in-memory ShareRow.
    EXPECT_EQ(ShareRow->Items(1)->Text(), QStringLiteral("srv")); // our copy follows
    // An unknown program reads as an empty string and has no row at all.
    EXPECT_EQ(GetShareValue(QStringLiteral("Holtrax"), 1), QString());
    EXPECT_FALSE(LoadShareRow(QStringLiteral("Holtrax")));
    // Out-of-row cells are ignored, never written past the row.
    SetShareValue(QStringLiteral("VarnotiStd"), 15, QStringLiteral("x"));
    SetShareValue(QStringLiteral("VarnotiStd"), -1, QStringLiteral("x"));
    EXPECT_EQ(LoadShareRow(QStringLiteral("VarnotiStd"))->ItemCount(), 15);

    // The next start finds its row instead of adding one.
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    TDataTable share;
    share.Load(ShareFileName);
    // The file holds exactly two rows, ours and Gallery's, so a restart did not add a third.
    EXPECT_EQ(share.ItemCount(), 2);
    EXPECT_GE(share.IndexOfText(0, QStringLiteral("VarnotiStd")), 0);
    EXPECT_GE(share.IndexOfText(0, QStringLiteral("Gallery")), 0);
    // The comma in the value is kept escaped in the row's text, and UnescapeTableText gives back
    // the original.
    EXPECT_EQ(UnescapeTableText(ShareRow->Items(14)->Text()), QStringLiteral("/pics, mine"));
}

TEST_F(Globals, LanguageFromTheRecordedCodePage) {
    const struct {
        int CodePage, Language, MenuIndex;
    } cases[] = {{936, 0, 0}, {950, 2, 0}, {1252, 2, 2}, {1251, 2, 2}, {0, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageOfCodePage(c.CodePage), c.Language) << c.CodePage;
        EXPECT_EQ(LanguageIndexOfCodePage(c.CodePage, LanguageOfCodePage(c.CodePage)), c.MenuIndex) << c.CodePage;
    }
    const struct {
        QLocale Locale;
        int CodePage;
    } locales[] = {
        {QLocale(QLocale::Chinese, QLocale::China), 936},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 936},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1252},
        {QLocale(QLocale::German, QLocale::Germany), 1252},
        {QLocale::c(), 1252},
    };
    for (const auto& l : locales) EXPECT_EQ(AnsiCodePageOf(l.Locale), l.CodePage) << l.Locale.name().toStdString();

    for (int cp : {936, 1252}) {
        // A separate folder per code page makes each start a first run, so the given page is the
        // one recorded.
        InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {FHome.Path(QString::number(cp)), cp});
        EXPECT_EQ(CurrentLanguage, cp == 936 ? kLangChinese : kLangEnglish);
        EXPECT_EQ(ProductTitle, LangText(0, 163));
        // For 936 the suffix is "- " plus the language text 163, and for 1252 it is the English
        // title.
        EXPECT_EQ(TitleSuffix(), cp == 936 ? QStringLiteral("- ") + LangText(0, 163)
                                           : QStringLiteral("- Quorval Varnoti Standard"));
    }
}

TEST_F(Globals, ProductTitleByEdition) {
    InitAppGlobals(QStringLiteral("VarnotiStd"), 5, {QString(), 1252});
    const struct {
        int Edition, Index;
    } cases[] = {{3, 161}, {4, 162}, {5, 163}, {2, 160}, {0, 160}, {9, 160}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProductTitleFor(c.Edition), LangText(0, c.Index)) << c.Edition;
        EXPECT_FALSE(ProductTitleFor(c.Edition).isEmpty());
    }
    EXPECT_EQ(ProductTitleFor(5), QStringLiteral("Quorval Varnoti Standard"));
}

TEST(CodePages, NamesAndConversions) {
    EXPECT_EQ(CodePageName(936), QByteArray("CP936"));
    EXPECT_EQ(CodePageName(1252), QByteArray("CP1252"));
    EXPECT_EQ(EncodeAnsi(QStringLiteral("中文"), 936), QByteArray("\xD6\xD0\xCE\xC4"));
    EXPECT_EQ(EncodeAnsi(QStringLiteral("é€"), 1252), QByteArray("\xE9\x80"));
    EXPECT_EQ(DecodeAnsi(QByteArray("\xD6\xD0\xCE\xC4"), 936), QStringLiteral("中文"));
    EXPECT_EQ(DecodeAnsi(QByteArray("caf\xE9"), 1252), QStringLiteral("café"));
    // What a code page cannot hold becomes '?', and the rest survives.
    EXPECT_EQ(EncodeAnsi(QStringLiteral("a中b"), 1252), QByteArray("a?b"));
    // A lead byte with nothing after it can't form a character and turns into '?'.
    EXPECT_EQ(DecodeAnsi(QByteArray("a\xD6"), 936), QStringLiteral("a?"));
    EXPECT_EQ(EncodeAnsi(QString(), 936), QByteArray());
}

} // namespace
