// Skins: the skin table, the fallback to "Dawn", the style sheets that ship
// and how they look on real widgets.

#include "app/Global.h"
#include "support/TestPaths.h"
#include "app/Skins.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// The message handler is a plain function, so collected warnings go into this global. Every
// message except debug ones is kept.
QString gWarnings;
void CollectWarnings(QtMsgType Type, const QMessageLogContext&, const QString& Msg) {
    if (Type != QtDebugMsg) gWarnings += Msg + u'\n';
}

// A TColor keeps red in the low byte, then green, then blue. 13880261 is 0xD3CBC5, so red 0xC5,
// green 0xCB, blue 0xD3, which is the "#c5cbd3" checked in ChoosingFromTheMenu.
QRgb Rgb(TColor C) { return qRgb(C & 0xff, (C >> 8) & 0xff, (C >> 16) & 0xff); }

// Colour of a widget's middle after styling.
QRgb MiddlePixel(QWidget& W) {
    // Polishing first makes the style sheet take effect before the widget is grabbed.
    W.ensurePolished();
    const QImage img = W.grab().toImage();
    // The alpha byte is forced on, so only the RGB values take part in the comparison.
    return img.pixel(img.width() / 2, img.height() / 2) | 0xff000000u;
}

// SkinDir points at a temporary folder, so a skin exists only once CopySkin copies its shipped
// sheet in. TearDown restores the folder and clears the application's style sheet, so one test's
// look never reaches another.
class Skins : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FSavedSkinDir = SkinDir;
        SkinDir = FDir.path() + u'/';
        FConfig.Init(10, 50);
        FConfig.SetPropCount(100);
    }
    void TearDown() override {
        SkinDir = FSavedSkinDir;
        qApp->setStyleSheet(QString());
    }
    void CopySkin(const char* Name) {
        ASSERT_TRUE(QFile::copy(varnoti::test::InSourceDir(QStringLiteral("data/skins/%1.qss")).arg(QLatin1String(Name)),
                                SkinDir + QLatin1String(Name) + QStringLiteral(".qss")));
    }
    QTemporaryDir FDir;
    QString FSavedSkinDir;
    TDataTable FConfig;
};

TEST_F(Skins, TableRowsAndColours) {
    TDataTable t;
    BuildSkinTable(t);
    ASSERT_EQ(t.ItemCount(), 4);
    const char* names[] = {"Charm", "Laconic", "Dawn", "Cool"};
    const char* chinese[] = {"魅力淡蓝", "简明银灰", "曙光银白", "凉爽浅青"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.Items(i)->Items(0)->RawText(), QLatin1String(names[i]));
        EXPECT_EQ(t.Items(i)->Items(1)->RawText(), QString::fromUtf8(chinese[i]));
        // Every row has 30 cells: name, Chinese name, then colours.
        EXPECT_EQ(t.Items(i)->ItemCount(), 30);
    }
    EXPECT_EQ(t.Items(0)->Items(2)->RawText(), QStringLiteral("15656669"));
    EXPECT_EQ(t.Items(3)->Items(13)->RawText(), QStringLiteral("0"));
    const TColor captions[] = {15324873, 12632256, 14077897, 13880261};
    const TColor panels[] = {15656929, 15132390, 15263459, 15394787};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SkinCaptionColor(i), captions[i]);
        EXPECT_EQ(SkinPanelColor(i), panels[i]);
    }
    // Before any skin is chosen the index is -1, and the caption colour falls back to Dawn's at
    // index 2.
    EXPECT_EQ(SkinCaptionColor(-1), captions[2]); // no skin yet: Dawn's
}

TEST_F(Skins, EmptyCellBecomesDawnAndMissingFilesFallBack) {
    InitSkins(FConfig);
    // An empty skin cell becomes "Dawn".
    EXPECT_EQ(FConfig.Props(2)->RawText(), QStringLiteral("Dawn"));
    ASSERT_TRUE(SkinTable);
    EXPECT_EQ(SkinTable->ItemCount(), 4);

    CopySkin("Charm");
    const struct {
        const char* Stored;
        const char* After;
    } cases[] = {
        {"Charm", "Charm"},        // its file exists
        {"Cool", "Dawn"},          // its file has gone
        {"Dawn", "Dawn"},          // built in
        {"../Charm", "Dawn"},      // never a path
        {"Unknown", "Dawn"},
    };
    for (const auto& c : cases) {
        FConfig.Props(2)->SetText(QLatin1String(c.Stored));
        InitSkins(FConfig); // a stored name is kept by InitSkins
        EXPECT_EQ(FConfig.Props(2)->RawText(), QLatin1String(c.Stored));
        // InitSkins leaves the stored name alone. CheckSkinFile replaces it with Dawn when the
        // name is unknown, holds a path, or names a skin whose file is missing.
        CheckSkinFile(FConfig);
        EXPECT_EQ(FConfig.Props(2)->RawText(), QLatin1String(c.After)) << c.Stored;
    }
    // Menu items: Dawn always, the others only with their file.
    const bool enabled[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SkinMenuItemEnabled(i), enabled[i]) << i;
    EXPECT_FALSE(SkinMenuItemEnabled(4));
}

TEST_F(Skins, ApplySkinRecordsTheNameAndStylesTheApplication) {
    CopySkin("Cool");
    const int before = CurrentSkinIndex;
    // An unknown name is refused and touches neither the config cell nor the current index.
    EXPECT_FALSE(ApplySkin(FConfig, QStringLiteral("Nope")));
    EXPECT_EQ(FConfig.Props(2)->RawText(), QString());
    EXPECT_EQ(CurrentSkinIndex, before);

    ASSERT_TRUE(ApplySkin(FConfig, QStringLiteral("Cool")));
    EXPECT_EQ(FConfig.Props(2)->RawText(), QStringLiteral("Cool"));
    EXPECT_EQ(CurrentSkinIndex, 3);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("skin \"Cool\"")));

    ASSERT_TRUE(ApplySkin(FConfig, QStringLiteral("Dawn")));
    EXPECT_EQ(CurrentSkinIndex, 2);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("skin \"Dawn\"")));

    // A skin whose file is gone is still a known skin: the application
    // falls back to Dawn's look instead of the bare platform style.
    ASSERT_TRUE(ApplySkin(FConfig, QStringLiteral("Laconic")));
    EXPECT_EQ(CurrentSkinIndex, 1);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("skin \"Dawn\"")));
}

// Every shipped sheet parses and gives the widgets its own palette, with a
// distinct look for hovering and pressing.
TEST_F(Skins, ShippedSheetsParseAndColourTheWidgets) {
    const struct {
        const char* Name;
        QRgb Window, Checked;
    } skins[] = {
        {"Dawn", qRgb(0xee, 0xf0, 0xf2), qRgb(0xd3, 0xe2, 0xf3)},
        {"Charm", qRgb(0xe8, 0xee, 0xf7), qRgb(0xc9, 0xdc, 0xf6)},
        {"Laconic", qRgb(0xec, 0xec, 0xec), qRgb(0xd2, 0xd6, 0xda)},
        {"Cool", qRgb(0xe7, 0xf1, 0xf2), qRgb(0xc3, 0xe8, 0xeb)},
    };
    // Dawn needs no copy: its sheet is built into the program.
    for (const char* n : {"Charm", "Laconic", "Cool"}) CopySkin(n);
    std::set<QRgb> windows;
    for (const auto& s : skins) {
        SCOPED_TRACE(s.Name);
        const QString sheet = SkinStyleSheet(QLatin1String(s.Name));
        ASSERT_FALSE(sheet.isEmpty());
        for (const char* part : {"QToolButton:hover", "QToolButton:pressed", "QToolButton:checked", "QMenu::item:selected",
                                 "QStatusBar", "QPushButton:hover", "QScrollBar", "QTabBar::tab:selected"})
            EXPECT_TRUE(sheet.contains(QLatin1String(part))) << part;

        gWarnings.clear();
        // The handler is installed only while the skin is applied and the widgets are painted. It
        // is restored before the expectations, so their own output is not collected.
        const QtMessageHandler old = qInstallMessageHandler(CollectWarnings);
        ASSERT_TRUE(ApplySkin(FConfig, QLatin1String(s.Name)));
        QWidget window;
        window.resize(60, 40);
        QToolButton tool;
        tool.setCheckable(true);
        tool.setChecked(true);
        tool.resize(40, 40);
        const QRgb windowColour = MiddlePixel(window);
        const QRgb checkedColour = MiddlePixel(tool);
        qInstallMessageHandler(old);
        EXPECT_FALSE(gWarnings.contains(QStringLiteral("Could not parse"))) << gWarnings.toStdString();
        EXPECT_EQ(windowColour, s.Window);
        EXPECT_EQ(checkedColour, s.Checked);
        // A checked tool button has to look different from the plain window.
        EXPECT_NE(checkedColour, windowColour);
        windows.insert(windowColour);
    }
    // Each of the four skins gives its own window colour.
    EXPECT_EQ(windows.size(), 4u); // four different looks
}

TEST_F(Skins, SkinColoursPaintCaptionsAndPanelsByName) {
    const int saved = CurrentSkinIndex;
    QWidget window;
    auto* caption = new QLabel(&window);
    caption->setObjectName(QStringLiteral("lblMagicTools"));
    caption->resize(40, 16);
    auto* panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("pnlStyles"));
    panel->resize(40, 40);
    auto* other = new QLabel(&window);
    other->setObjectName(QStringLiteral("lblXY"));
    for (int skin = 0; skin < 4; ++skin) {
        CurrentSkinIndex = skin;
        // Colours are given by object name: lblMagicTools is painted as a caption and pnlStyles as
        // a panel. Other names get no style sheet.
        ApplySkinColours(&window);
        EXPECT_EQ(MiddlePixel(*caption), Rgb(SkinCaptionColor(skin))) << skin;
        EXPECT_EQ(MiddlePixel(*panel), Rgb(SkinPanelColor(skin))) << skin;
        EXPECT_TRUE(other->styleSheet().isEmpty());
    }
    ApplySkinColours(nullptr); // nothing to paint
    // CurrentSkinIndex is a global, so it is restored for the tests that follow.
    CurrentSkinIndex = saved;
}

TEST_F(Skins, ChoosingFromTheMenu) {
    CopySkin("Cool");
    ASSERT_TRUE(ApplySkin(FConfig, QStringLiteral("Dawn")));
    QWidget window;
    auto* caption = new QLabel(&window);
    caption->setObjectName(QStringLiteral("lblStyles"));
    window.show();
    // Choosing fails, and changes nothing, for the current skin, for a skin whose file is missing,
    // and for an index past the table.
    EXPECT_FALSE(ChooseSkin(FConfig, 2, &window)); // already the current one
    EXPECT_FALSE(ChooseSkin(FConfig, 0, &window)); // Charm's file is missing
    EXPECT_EQ(FConfig.Props(2)->RawText(), QStringLiteral("Dawn"));
    EXPECT_TRUE(ChooseSkin(FConfig, 3, &window));
    EXPECT_EQ(FConfig.Props(2)->RawText(), QStringLiteral("Cool"));
    EXPECT_EQ(CurrentSkinIndex, 3);
    EXPECT_TRUE(window.isVisible());
    // Cool's caption colour, 13880261, turns into the sheet colour #c5cbd3, with the red byte
    // first.
    EXPECT_TRUE(caption->styleSheet().contains(QStringLiteral("#c5cbd3"))) << caption->styleSheet().toStdString(); // Cool: 13880261
    EXPECT_FALSE(ChooseSkin(FConfig, 7, &window));
}

TEST(SkinFiles, InstalledBesideTheProgramInTheBuildTree) {
    for (const char* n : {"Charm", "Laconic", "Cool"}) {
        // The build copies the three file-based sheets into the Skin folder beside the program.
        // Dawn is built in, so it has no file there.
        const QString built = varnoti::test::InBinaryDir(QStringLiteral("src/app/Skin/%1.qss")).arg(QLatin1String(n));
        EXPECT_TRUE(QFile::exists(built)) << built.toStdString();
    }
    // Dawn lives inside the program, not in the folder.
    EXPECT_FALSE(QFile::exists(varnoti::test::InBinaryDir(QStringLiteral("src/app/Skin/Dawn.qss"))));
}

} // namespace
