// Config.db: first-run defaults, every version step on hand-made older
// tables, escaped sample paths and the crop sizes of row 1 cell 13.

#include "app/ConfigDefaults.h"
#include "app/Global.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Each test gets a temporary directory and a Media folder holding the two sample files. The user
// folder is only a path until an upgrade or a test creates it. The config table starts fresh from
// InitConfigTable, with 1252 and "61 Debian" as its properties.
class ConfigUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // Both folders end in "/", so file names are simply appended to them.
        FMedia = FDir.filePath(QStringLiteral("Media")) + u'/';
        FUser = FDir.filePath(QStringLiteral("Pictures/Quorval")) + u'/';
        QDir().mkpath(FMedia);
        Write(FMedia + QStringLiteral("Sample.jpg"), "sample");
        Write(FMedia + QStringLiteral("WMSample.png"), "watermark");
        // The fresh table has property 0 empty, so the first UpgradeConfig counts it as never
        // upgraded.
        InitConfigTable(FConfig, 1252, QStringLiteral("61 Debian"));
    }
    // The ASSERT leaves only this helper when the file cannot be opened, so the calling test goes
    // on, with the failure recorded.
    static void Write(const QString& Path, const QByteArray& Bytes) {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    }
    // A missing file reads as empty, so a comparison fails instead of crashing.
    static QByteArray Read(const QString& Path) {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns the stored text as it is. Paths in it stay escaped until UnescapeTableText is
    // applied.
    QString Cell(int Row, int C) const { return FConfig.Items(Row)->Items(C)->RawText(); }
    QString Prop(int C) const { return FConfig.Props(C)->RawText(); }
    // The 5 shows up in the copied sample's name, Sample5.jpg, which the tests expect.
    TUpgradeEnvironment Env() const { return {FMedia, FUser, 5}; }

    QTemporaryDir FDir;
    QString FMedia, FUser;
    TDataTable FConfig;
};

// A new table has 10 rows of 50 cells and 100 properties. Property 1 holds the code page and
// property 46 holds the system text.
TEST_F(ConfigUpgrade, FreshTableShape) {
    EXPECT_EQ(FConfig.ItemCount(), 10);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(FConfig.Items(r)->ItemCount(), 50);
    EXPECT_EQ(FConfig.PropCount(), 100);
    EXPECT_EQ(Prop(1), QStringLiteral("1252"));
    EXPECT_EQ(Prop(46), QStringLiteral("61 Debian"));
    EXPECT_EQ(Prop(0), QString());
}

// A first run sets the version in property 0 to 11 and fills the listed cells, while the cells
// marked empty must stay empty.
TEST_F(ConfigUpgrade, FirstRunWritesEveryDefault) {
    UpgradeConfig(FConfig, Env());
    EXPECT_EQ(Prop(0), QStringLiteral("11"));
    EXPECT_EQ(Prop(77), QStringLiteral("-1"));
    EXPECT_FALSE(Prop(49).isEmpty());

    const struct {
        int Row, Cell;
        const char* Text;
    } cells[] = {
        // row 1, general settings
        {1, 0, "600"}, {1, 1, "400"}, {1, 2, "16777215"}, {1, 3, "0"}, {1, 10, "-100000"},
        {1, 12, "-1"}, {1, 13, "120.320.120.240"}, {1, 20, "-1"}, {1, 22, "1"}, {1, 23, "255"},
        {1, 24, "65535"}, {1, 30, "-1"}, {1, 35, "0"}, {1, 46, "-1"}, {1, 47, "-1"},
        // cells the Part leaves to the user stay empty
        {1, 4, ""}, {1, 11, ""}, {1, 17, ""}, {1, 32, ""}, {1, 40, ""}, {1, 48, ""}, {1, 49, ""},
        // row 2, effect dialogs
        {2, 0, ""}, {2, 1, "3"}, {2, 2, "1"}, {2, 3, "3"}, {2, 4, "30"}, {2, 10, "10"}, {2, 25, "120"},
        {2, 26, "12"}, {2, 27, "9"}, {2, 28, "12"}, {2, 29, "1"}, {2, 30, "15"}, {2, 31, "15"},
        {2, 32, "8.140.140.8.8.8.140.140"}, {2, 33, "8.140.140.8.8.8.140.140"},
        {2, 34, "8.140.140.8.8.8.140.140"}, {2, 46, ""}, {2, 47, ""}, {2, 48, ""},
        // row 3, watermark
        {3, 0, "0"}, {3, 2, "0"}, {3, 3, "3"}, {3, 4, "10"}, {3, 5, "10"}, {3, 6, "50"}, {3, 7, "50"},
        {3, 8, "0"}, {3, 9, "127"}, {3, 12, "0"}, {3, 13, "16777215"},
        // row 4, printing and batch
        {4, 0, "0"}, {4, 1, "1"}, {4, 2, "0"}, {4, 3, "0.81"}, {4, 4, "0.81"}, {4, 5, "0.76"},
        {4, 6, "0.76"}, {4, 30, "31"},
        // rows nobody uses
        {0, 0, ""}, {8, 0, ""}, {9, 49, ""},
    };
    for (const auto& c : cells)
        EXPECT_EQ(Cell(c.Row, c.Cell), QString::fromLatin1(c.Text)) << "row " << c.Row << " cell " << c.Cell;

    // The effect brushes start inside their slider ranges.
    const struct {
        // Each row 2 cell must hold a number inside its slider's Min..Max, for example cell 43
        // between -100 and 100. Row 6 cell 2 must fall within 60..200.
        int Cell, Min, Max;
    } brushes[] = {{11, 8, 200}, {10, 2, 50}, {9, 8, 200}, {8, 1, 50}, {42, 8, 200}, {41, 1, 5},
                   {13, 8, 200}, {14, 1, 80}, {12, 8, 200}, {15, 8, 200}, {17, 2, 30}, {20, 8, 200},
                   {21, 0, 100}, {22, 8, 200}, {23, 0, 100}, {35, 8, 200}, {36, 0, 100}, {38, 8, 200},
                   {37, 10, 100}, {40, 8, 200}, {39, 10, 100}, {44, 8, 200}, {43, -100, 100}, {19, 8, 50}};
    for (const auto& b : brushes) {
        const int v = FConfig.Items(2)->Items(b.Cell)->Value();
        EXPECT_GE(v, b.Min) << "row 2 cell " << b.Cell;
        EXPECT_LE(v, b.Max) << "row 2 cell " << b.Cell;
    }
    const int thumb = FConfig.Items(6)->Items(2)->Value();
    EXPECT_GE(thumb, 60);
    EXPECT_LE(thumb, 200);
}

// Sample.jpg is copied as Sample5.jpg and WMSample.png keeps its name. Row 1 cells 31 and 33 store
// the picture's path escaped, row 3 cell 11 stores the watermark's path, and row 1 cell 30 is -1.
TEST_F(ConfigUpgrade, FirstRunCopiesTheSamplesAndStoresTheirPaths) {
    UpgradeConfig(FConfig, Env());
    const QString sample = FUser + QStringLiteral("Sample5.jpg");
    const QString wm = FUser + QStringLiteral("WMSample.png");
    EXPECT_EQ(Read(sample), QByteArray("sample"));
    EXPECT_EQ(Read(wm), QByteArray("watermark"));
    EXPECT_EQ(UnescapeTableText(Cell(1, 31)), sample);
    EXPECT_EQ(UnescapeTableText(Cell(1, 33)), sample);
    EXPECT_EQ(Cell(1, 30), QStringLiteral("-1"));
    EXPECT_EQ(UnescapeTableText(Cell(3, 11)), wm);
}

// A sample already in the user folder keeps its bytes, and cell 30 is still set because a file is
// there.
TEST_F(ConfigUpgrade, AnExistingSampleIsNotOverwritten) {
    QDir().mkpath(FUser);
    Write(FUser + QStringLiteral("Sample5.jpg"), "mine");
    UpgradeConfig(FConfig, Env());
    EXPECT_EQ(Read(FUser + QStringLiteral("Sample5.jpg")), QByteArray("mine"));
    EXPECT_EQ(Cell(1, 30), QStringLiteral("-1")); // the copy exists: it is opened at start
}

// Without the source sample, nothing is copied and the path cells stay empty. The upgrade still
// ends at version 11.
TEST_F(ConfigUpgrade, WithoutSamplesNoRecentPictureIsSet) {
    QFile::remove(FMedia + QStringLiteral("Sample.jpg"));
    UpgradeConfig(FConfig, Env());
    EXPECT_EQ(Cell(1, 30), QString());
    EXPECT_EQ(Cell(1, 31), QString());
    EXPECT_EQ(Cell(1, 33), QString());
    EXPECT_FALSE(QFile::exists(FUser + QStringLiteral("Sample5.jpg")));
    EXPECT_EQ(Prop(0), QStringLiteral("11"));
}

// "," and "|" separate cells and rows in the table's text (see the padding test below). A path
// holding them must be stored with characters 26 and 27 in their place and come back whole after
// unescaping.
TEST_F(ConfigUpgrade, PathsWithSeparatorsAreEscaped) {
    FUser = FDir.filePath(QStringLiteral("a,b|c")) + u'/';
    UpgradeConfig(FConfig, Env());
    const QString sample = FUser + QStringLiteral("Sample5.jpg");
    EXPECT_FALSE(Cell(1, 31).contains(u',')) << Cell(1, 31).toStdString();
    EXPECT_FALSE(Cell(1, 31).contains(u'|'));
    EXPECT_TRUE(Cell(1, 31).contains(QChar(26)));
    EXPECT_TRUE(Cell(1, 31).contains(QChar(27)));
    EXPECT_EQ(UnescapeTableText(Cell(1, 31)), sample);
    // Through the text form and back, the row keeps its 50 cells and the path.
    TDataTable copy;
    // The text form is parsed again, so a separator left unescaped would split row 1 and move cell
    // 33.
    copy.Init(FConfig.ToString());
    ASSERT_EQ(copy.ItemCount(), 10);
    EXPECT_EQ(copy.Items(1)->ItemCount(), 50);
    EXPECT_EQ(UnescapeTableText(copy.Items(1)->Items(33)->RawText()), sample);
    EXPECT_EQ(UnescapeTableText(copy.Items(3)->Items(11)->RawText()), FUser + QStringLiteral("WMSample.png"));
}

// Markers in the cells each step writes; a step runs exactly when the
// table's version is below its number.
TEST_F(ConfigUpgrade, EachVersionStepRunsOnlyAboveTheStoredVersion) {
    // For each stored version v, markers go into cells that later steps write, and a marker
    // survives only when its step is skipped. For example, with v = 3, step 4 resets cell 1,10 to
    // "-100000" and step 9 resets cell 2,1 to "3", while "1234" and "7" stay.
    const int versions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int v : versions) {
        SCOPED_TRACE(v);
        // The user folder is cleared each round, so the sample check reflects only this round's
        // upgrade.
        QDir(FUser).removeRecursively();
        InitConfigTable(FConfig, 936, QString());
        FConfig.Props(0)->SetValue(v);
        FConfig.Items(1)->Items(0)->SetText(QStringLiteral("1234"));  // step 1
        FConfig.Items(1)->Items(22)->SetText(QStringLiteral("7"));    // step 2
        FConfig.Items(1)->Items(10)->SetText(QStringLiteral("55"));   // step 4
        FConfig.Items(2)->Items(1)->SetText(QStringLiteral("99"));    // steps 1, 5, 7, 9
        FConfig.Items(1)->Items(46)->SetText(QStringLiteral("0"));    // step 7
        FConfig.Props(49)->SetText(QStringLiteral("kept"));           // step 8
        FConfig.Items(4)->Items(30)->SetText(QStringLiteral("2"));    // step 11
        FConfig.Items(1)->Items(3)->SetText(QStringLiteral("2"));     // every start
        UpgradeConfig(FConfig, Env());

        EXPECT_EQ(Prop(0), QStringLiteral("11"));
        EXPECT_EQ(Cell(1, 0), v < 1 ? QStringLiteral("600") : QStringLiteral("1234"));
        EXPECT_EQ(Cell(1, 22), v < 2 ? QStringLiteral("1") : QStringLiteral("7"));
        EXPECT_EQ(Cell(1, 10), v < 4 ? QStringLiteral("-100000") : QStringLiteral("55"));
        // Several steps write cell 2,1, and the last of them is step 9, so only v >= 9 keeps "99".
        EXPECT_EQ(Cell(2, 1), v < 9 ? QStringLiteral("3") : QStringLiteral("99"));
        EXPECT_EQ(Cell(1, 46), v < 7 ? QStringLiteral("-1") : QStringLiteral("0"));
        EXPECT_EQ(Prop(49) == QStringLiteral("kept"), v >= 8);
        EXPECT_EQ(Cell(4, 30), v < 11 ? QStringLiteral("31") : QStringLiteral("2"));
        // Cell 1,3 is reset to "0" whatever the version.
        EXPECT_EQ(Cell(1, 3), QStringLiteral("0"));
        // Only the first run copies samples.
        EXPECT_EQ(QFile::exists(FUser + QStringLiteral("Sample5.jpg")), v < 1);
    }
}

// Starting at version 4 skips the first-run step, so its cells and property 77 stay empty, while
// later steps still write cells 2,27 and 1,46.
TEST_F(ConfigUpgrade, LaterStepsAloneLeaveFirstRunCells) {
    // Version 4 to 11: steps 5, 7, 8, 9, 10, 11 only.
    FConfig.Props(0)->SetValue(4);
    UpgradeConfig(FConfig, Env());
    EXPECT_EQ(Cell(1, 0), QString());
    EXPECT_EQ(Cell(1, 13), QString());
    EXPECT_EQ(Cell(3, 9), QString());
    EXPECT_EQ(Cell(4, 3), QString());
    EXPECT_EQ(Prop(77), QString());
    EXPECT_EQ(Cell(2, 27), QStringLiteral("9"));
    EXPECT_EQ(Cell(1, 46), QStringLiteral("-1"));
}

// A version that is no number is treated like an empty one, so the full first run happens again.
TEST_F(ConfigUpgrade, DamagedVersionStartsOver) {
    FConfig.Props(0)->SetText(QStringLiteral("eleven"));
    UpgradeConfig(FConfig, Env());
    EXPECT_EQ(Prop(0), QStringLiteral("11"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("600"));
}

// "#11,1252#a,b|c" gives the properties 11 and 1252 and the rows "a,b" and "c". Normalizing pads
// to 10 rows of at least 50 cells and 100 properties, and keeps what was read.
TEST(ConfigTableShape, ShortTablesArePaddedForTheReaders) {
    TDataTable t;
    t.Init(QStringLiteral("#11,1252#a,b|c"));
    NormalizeConfigTable(t);
    EXPECT_EQ(t.ItemCount(), 10);
    for (int r = 0; r < t.ItemCount(); ++r) EXPECT_GE(t.Items(r)->ItemCount(), 50);
    EXPECT_EQ(t.PropCount(), 100);
    EXPECT_EQ(t.Props(0)->RawText(), QStringLiteral("11"));
    EXPECT_EQ(t.Items(0)->Items(1)->RawText(), QStringLiteral("b"));
    EXPECT_EQ(t.Items(1)->Items(0)->RawText(), QStringLiteral("c"));
}

TEST(CropSizes, LoadAndWriteBack) {
    const auto sizes = ParseCropSizes(QStringLiteral("120.320.120.240"));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], QSize(120, 120));
    EXPECT_EQ(sizes[1], QSize(320, 240));
    EXPECT_EQ(FormatCropSizes(sizes), QStringLiteral("120.320.120.240"));

    TDataTable table;
    LoadCropSizeTable(table, QStringLiteral("120.320.120.240"));
    ASSERT_EQ(table.ItemCount(), 2);
    EXPECT_EQ(table.Items(1)->Items(0)->RawText(), QStringLiteral("320"));
    EXPECT_EQ(table.Items(1)->Items(1)->RawText(), QStringLiteral("240"));
    table.AddItem(QStringLiteral("800,600"));
    EXPECT_EQ(SaveCropSizeTable(table), QStringLiteral("120.320.800.120.240.600"));
}

// The pair count is half the parts, rounded down. Width i pairs with height i+n. A pair with a
// part that is no number, or with a size of zero or below, is dropped: in "-3.4.-3.4" the pair
// -3x-3 goes and 4x4 stays.
TEST(CropSizes, OddAndDamagedTexts) {
    const struct {
        const char* Text;
        std::vector<QSize> Sizes;
    } cases[] = {
        {"", {}},
        {"5", {}},
        {"1.2.3", {QSize(1, 2)}},           // n = 1: parts 0 and 1
        {"10.x.20.30", {QSize(10, 20)}},    // a part that is no number is skipped
        {"0.5.0.5", {QSize(5, 5)}},         // no empty sizes
        {"-3.4.-3.4", {QSize(4, 4)}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCropSizes(QString::fromLatin1(c.Text)), c.Sizes) << c.Text;
    EXPECT_EQ(FormatCropSizes({}), QString());
}

} // namespace
