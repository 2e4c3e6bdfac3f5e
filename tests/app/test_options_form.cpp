// The settings dialog: row 1 cells it reads and writes, and the capture hot
// keys it registers at once, against a registrar that can refuse keys.

#include "AppTestEnv.h"

#include "app/AppHotKeys.h"
#include "app/Global.h"
#include "app/Language.h"
#include "app/OptionsForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace varnoti;

namespace {

// Registrar whose keys can be made "taken by another program".
class TRefusingRegistrar : public IHotKeyRegistrar {
public:
    // Returns the stored id for a known name; each new name gets a distinct id counted up from
    // 0xD000 by the map's size, so a row's atom stays the same across calls.
    uint32_t FindOrAddAtom(const QString& Name) override {
        auto it = FAtoms.find(Name);
        if (it != FAtoms.end()) return it->second;
        return FAtoms[Name] = 0xD000u + uint32_t(FAtoms.size());
    }
    void DeleteAtom(uint32_t) override {}
    // A key in FTaken is refused whatever its modifiers. On success the entry for Id is
    // overwritten, so registering a row again replaces its old key instead of adding a second one.
    bool RegisterHotKey(uint32_t Id, int Modifiers, int Key) override {
        if (FTaken.count(Key)) return false;
        FRegistered[Id] = {Modifiers, Key};
        return true;
    }
    void UnregisterHotKey(uint32_t Id) override { FRegistered.erase(Id); }
    bool Available() const override { return true; }
    // Key registered for a hot-key row, 0 when none.
    int KeyOfRow(int Row) const {
        // The row's atom name is looked up first; an atom that was never made, or one whose id is
        // not currently registered, both yield 0.
        auto a = FAtoms.find(QStringLiteral("Quorval_HK_%1").arg(Row));
        if (a == FAtoms.end()) return 0;
        auto r = FRegistered.find(a->second);
        return r == FRegistered.end() ? 0 : r->second.second;
    }
    // Atom name to id, as handed out by FindOrAddAtom.
    std::map<QString, uint32_t> FAtoms;
    // Registered id to its (modifiers, key) pair; KeyOfRow reads the key half.
    std::map<uint32_t, std::pair<int, int>> FRegistered;
    // Key codes that RegisterHotKey refuses, so a test can make a key unavailable.
    std::set<int> FTaken;
};

// Each test gets fresh globals in a temporary home. The registrar is installed before InitHotKeys
// loads the hot-key table, so registrations from then on reach Reg.
class Options : public ::testing::Test {
protected:
    void SetUp() override {
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        SetHotKeyRegistrar(&Reg);
        InitHotKeys(Home.Path("Hotkey.db"));
    }
    // The table is dropped while Reg is still installed, and only then is the registrar detached,
    // because Reg dies with the fixture. EditionCode is restored because one test changes it.
    void TearDown() override {
        HotKeyTable.reset();
        SetHotKeyRegistrar(nullptr);
        EditionCode = kEditionCode;
        FreeAppGlobals();
    }
    // Joins every row's text with '|' into one snapshot, so two snapshots show whether any hot-key
    // cell changed.
    static QString Table() {
        QStringList rows;
        for (int i = 0; i < HotKeyTable->ItemCount(); ++i) rows << HotKeyTable->Items(i)->ToString();
        return rows.join(u'|');
    }
    // Column 2 holds the key code as decimal text (e.g. "81" for Q), and column 0 holds the
    // enabled flag.
    QString Key(int Row) const { return HotKeyTable->Items(Row)->Items(2)->RawText(); }
    bool Enabled(int Row) const { return HotKeyTable->Items(Row)->Items(0)->AsBool(); }
    // Messages are collected into Messages instead of being shown, and yes/no questions answer no
    // unless a test replaces AskYesNo. The dialog is shown so its widgets can take the key events
    // that QTest sends.
    std::unique_ptr<TfrmOption> Dialog() {
        auto d = std::make_unique<TfrmOption>();
        d->ShowMessage = [this](const QString& T) { Messages << T; };
        d->AskYesNo = [](const QString&) { return false; };
        d->show();
        return d;
    }
    template <class T>
    static T* Child(QWidget* W, const QString& Name) {
        // A missing widget records a failure naming it, but null is still returned.
        T* c = W->findChild<T*>(Name);
        EXPECT_NE(c, nullptr) << Name.toStdString();
        return c;
    }

    TTempHome Home;
    TRefusingRegistrar Reg;
    QStringList Messages;
};

} // namespace

// Letters map to their uppercase code whatever their case, digits to their own code, and the three
// bracket keys to named constants; anything else gives 0. The second loop checks that HotKeyCharOf
// gives back a character that maps to the same code. 91, the character code of '[', has no text,
// so the brackets work only through their constants.
TEST(HotKeyChars, TypedCharactersBecomeKeyCodes) {
    const struct {
        int Char, Key;
    } cases[] = {{'s', 83}, {'S', 83}, {'a', 65}, {'z', 90}, {'0', 48}, {'9', 57}, {'[', kKeyBracketLeft},
                 {'\\', kKeyBackslash}, {']', kKeyBracketRight}, {'-', 0}, {' ', 0}, {'^', 0}, {'`', 0},
                 {'@', 0}, {8, 0}, {0xE9, 0}, {'{', 0}};
    for (const auto& c : cases) EXPECT_EQ(HotKeyCodeOfChar(c.Char), c.Key) << c.Char;
    for (int key : {83, 48, kKeyBracketLeft, kKeyBackslash, kKeyBracketRight})
        EXPECT_EQ(HotKeyCodeOfChar(HotKeyCharOf(key).at(0).unicode()), key) << key;
    EXPECT_TRUE(HotKeyCharOf(0).isEmpty());
    EXPECT_TRUE(HotKeyCharOf(91).isEmpty());
    // The bracket keys are grabbed as themselves, and the menus name them.
    EXPECT_EQ(KeyCodeToKeySym(kKeyBracketLeft), 0x5bu);
    EXPECT_EQ(KeyCodeToKeySym(kKeyBackslash), 0x5cu);
    EXPECT_EQ(KeyCodeToKeySym(kKeyBracketRight), 0x5du);
    EXPECT_EQ(HotKeyText(hkCtrl | hkShift, kKeyBracketLeft), QStringLiteral("Ctrl+Shift+["));
    EXPECT_EQ(HotKeyText(hkCtrl | hkShift, kKeyBackslash), QStringLiteral("Ctrl+Shift+\\"));
}

// Row 5 starts enabled. Typing 'q' returns 81, registers it at once and stores "81". Typing '-'
// returns 0 and leaves both the registration and the stored key as they were. No message is shown
// at any step.
TEST_F(Options, ChangingTheKeyOfAnEnabledRowRegistersItAtOnce) {
    ASSERT_TRUE(Enabled(5));
    EXPECT_EQ(ChangeAppHotKey(5, 'q', [&](const QString& T) { Messages << T; }), 81);
    EXPECT_EQ(Reg.KeyOfRow(5), 81);
    EXPECT_EQ(Key(5), QStringLiteral("81"));
    EXPECT_EQ(ChangeAppHotKey(5, '[', [&](const QString& T) { Messages << T; }), kKeyBracketLeft);
    EXPECT_EQ(Reg.KeyOfRow(5), kKeyBracketLeft);
    // Not a key: nothing changes.
    EXPECT_EQ(ChangeAppHotKey(5, '-', [&](const QString& T) { Messages << T; }), 0);
    EXPECT_EQ(Reg.KeyOfRow(5), kKeyBracketLeft);
    EXPECT_EQ(Key(5), QString::number(kKeyBracketLeft));
    EXPECT_TRUE(Messages.isEmpty());
}

// 'K' is refused, so the call returns 0 and shows message 107 once. The row stays enabled with its
// old key 77 ('M') still registered.
TEST_F(Options, ATakenKeyIsReportedAndTheOldKeyKeepsWorking) {
    Reg.FTaken.insert('K');
    EXPECT_EQ(ChangeAppHotKey(6, 'k', [&](const QString& T) { Messages << T; }), 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], LangText(0, 107));
    EXPECT_TRUE(Enabled(6));
    EXPECT_EQ(Key(6), QStringLiteral("77")); // still M
    EXPECT_EQ(Reg.KeyOfRow(6), 77);
    // When even the old key is gone the row is marked off.
    Reg.FTaken.insert('M');
    EXPECT_EQ(ChangeAppHotKey(6, 'k', [&](const QString& T) { Messages << T; }), 0);
    EXPECT_FALSE(Enabled(6));
    EXPECT_EQ(Reg.KeyOfRow(6), 0);
}

// Disabling returns false and unregisters the row. Changing the key of a disabled row stores 80
// for 'p' but registers nothing.
TEST_F(Options, DisabledRowsOnlyStoreTheKey) {
    EXPECT_FALSE(EnableAppHotKey(7, false));
    EXPECT_EQ(Reg.KeyOfRow(7), 0);
    EXPECT_FALSE(Enabled(7));
    EXPECT_EQ(ChangeAppHotKey(7, 'p'), 80);
    EXPECT_EQ(Key(7), QStringLiteral("80"));
    EXPECT_EQ(Reg.KeyOfRow(7), 0);
    // Enabling registers the stored key; a taken one is refused with a message.
    EXPECT_TRUE(EnableAppHotKey(7, true));
    EXPECT_EQ(Reg.KeyOfRow(7), 80);
    EXPECT_FALSE(EnableAppHotKey(7, false));
    Reg.FTaken.insert(80);
    EXPECT_FALSE(EnableAppHotKey(7, true, [&](const QString& T) { Messages << T; }));
    EXPECT_EQ(Messages, QStringList{LangText(0, 106)});
    EXPECT_FALSE(Enabled(7));
}

TEST_F(Options, CaptureTabListsTheKeysInTrayOrderAndTypingRegisters) {
    auto d = Dialog();
    auto* grid = qobject_cast<QGridLayout*>(Child<QWidget>(d.get(), QStringLiteral("tabCapture"))->layout());
    ASSERT_NE(grid, nullptr);
    // The grid lists rows in tray order 5, 7, 6, 8, not in row order.
    const int order[4] = {5, 7, 6, 8};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->itemAtPosition(i, 0)->widget()->objectName(), QStringLiteral("chkHotKey%1").arg(order[i]));
    auto* edit = Child<QLineEdit>(d.get(), QStringLiteral("editHotKey5"));
    EXPECT_EQ(edit->text(), QStringLiteral("S"));
    EXPECT_TRUE(Child<QCheckBox>(d.get(), QStringLiteral("chkHotKey5"))->isChecked());
    // A typed key is registered at once: D gives 68. Minus is no key, so the edit keeps "D".
    QTest::keyClick(edit, Qt::Key_D);
    EXPECT_EQ(edit->text(), QStringLiteral("D"));
    EXPECT_EQ(Reg.KeyOfRow(5), 68);
    QTest::keyClick(edit, Qt::Key_Minus, Qt::NoModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("D"));
    QTest::keyClicks(edit, QStringLiteral("]"));
    EXPECT_EQ(edit->text(), QStringLiteral("]"));
    EXPECT_EQ(Reg.KeyOfRow(5), kKeyBracketRight);
    // A taken key: the message, the edit keeps its key.
    Reg.FTaken.insert('T');
    QTest::keyClicks(edit, QStringLiteral("t"));
    EXPECT_EQ(edit->text(), QStringLiteral("]"));
    EXPECT_EQ(Messages, QStringList{LangText(0, 107)});
}

TEST_F(Options, HotKeyBoxesRegisterAndUncheckThemselvesOnFailure) {
    auto d = Dialog();
    // Row 8 starts checked, so the first click disables it and unregisters its key.
    auto* box = Child<QCheckBox>(d.get(), QStringLiteral("chkHotKey8"));
    ASSERT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(Enabled(8));
    EXPECT_EQ(Reg.KeyOfRow(8), 0);
    // With 'F' taken, the click that enables fails, and the box unchecks itself with message 106.
    // After FTaken is cleared, the same click registers 70.
    Reg.FTaken.insert('F');
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(Enabled(8));
    EXPECT_EQ(Messages, QStringList{LangText(0, 106)});
    Reg.FTaken.clear();
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(Reg.KeyOfRow(8), 70);
}

TEST_F(Options, WithoutCaptureTheDialogLeavesTheHotKeysAlone) {
    // With edition code 3 the capture and other tabs are hidden. Accepting must then leave every
    // hot-key cell as the snapshot recorded it.
    EditionCode = 3;
    const QString before = Table();
    auto d = Dialog();
    auto* tabs = Child<QTabWidget>(d.get(), QStringLiteral("pgOptions"));
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(Child<QWidget>(d.get(), QStringLiteral("tabCapture")))));
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(Child<QWidget>(d.get(), QStringLiteral("tabOther")))));
    d->accept();
    EXPECT_EQ(Table(), before);
}

TEST_F(Options, OpenAndCloseRewritesTheCellsWithTheirValues) {
    const struct {
        int Cell;
        const char* Value;
    } cells[] = {{30, "-1"}, {32, "0"}, {35, "2"}, {45, "-1"}, {47, "0"}, {48, "-1"}, {49, "0"}};
    // "-1" and "0" are the on and off texts of row 1 cells, as ChoicesAreStored shows. Cell 30 on
    // selects the last-image radio, cell 35 "2" selects scaling, and cell 32 off disables the
    // default path edit.
    for (const auto& c : cells) ConfigCell(1, c.Cell)->SetText(QString::fromLatin1(c.Value));
    auto d = Dialog();
    EXPECT_TRUE(Child<QRadioButton>(d.get(), QStringLiteral("rdoOpenLastImage"))->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(d.get(), QStringLiteral("rdoScalingImage"))->isChecked());
    // Checked means the JPEG question is asked: the inverse of cell 48.
    EXPECT_FALSE(Child<QCheckBox>(d.get(), QStringLiteral("chkNotUseJpgOption"))->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(d.get(), QStringLiteral("chkAutoFitWindow"))->isChecked());
    EXPECT_FALSE(Child<QLineEdit>(d.get(), QStringLiteral("editDefaultImagePath"))->isEnabled());
    d->accept();
    // Accepting writes each cell back with exactly the text it was opened with.
    for (const auto& c : cells) EXPECT_EQ(ConfigCell(1, c.Cell)->RawText(), QString::fromLatin1(c.Value)) << c.Cell;
}

TEST_F(Options, ChoicesAreStored) {
    auto d = Dialog();
    // Radio choices are written at once, without waiting for accept: the default-image choice sets
    // cell 32 on and cell 30 off, and it enables the select button.
    Child<QRadioButton>(d.get(), QStringLiteral("rdoOpenDefaultImage"))->setChecked(true);
    // Start choices are stored at once.
    EXPECT_EQ(ConfigCell(1, 32)->RawText(), QStringLiteral("-1"));
    EXPECT_EQ(ConfigCell(1, 30)->RawText(), QStringLiteral("0"));
    EXPECT_TRUE(Child<QPushButton>(d.get(), QStringLiteral("btnSelectDefaultImage"))->isEnabled());
    // The path holds a comma and a space, and ConfigPath must read it back unchanged from cell 33.
    const QString path = Home.Path("pics, mine/start.png");
    d->AskDefaultImage = [&] { return path; };
    d->btnSelectDefaultImageClick();
    EXPECT_EQ(Child<QLineEdit>(d.get(), QStringLiteral("editDefaultImagePath"))->text(), path);
    EXPECT_EQ(ConfigPath(1, 33), path);
    Child<QRadioButton>(d.get(), QStringLiteral("rdoScrollingImage"))->setChecked(true);
    Child<QCheckBox>(d.get(), QStringLiteral("chkNotUseJpgOption"))->setChecked(false);
    // On accept, scrolling stores "1" in cell 35, and the unchecked JPEG box stores cell 48 as on.
    d->accept();
    EXPECT_EQ(ConfigCell(1, 35)->RawText(), QStringLiteral("1"));
    EXPECT_EQ(ConfigCell(1, 48)->RawText(), QStringLiteral("-1"));
}

TEST_F(Options, GalleryRepairWaitsForTheGalleryAndItsBackup) {
    const QString gallery = Home.Path("gallery");
    QDir().mkpath(gallery);
    // The gallery folder comes from cell 14 of the share row, stored in escaped form.
    ShareRow->Items(14)->SetText(EscapeTableText(gallery));
    SetGalleryBackupUnpacker({});
    // With no unpacker installed the repair button is disabled even though the gallery exists.
    EXPECT_FALSE(Child<QPushButton>(Dialog().get(), QStringLiteral("btnRepairGallery"))->isEnabled());
    QStringList unpacked;
    SetGalleryBackupUnpacker([&](const QString& Backup, const QString& Dir) {
        unpacked << Backup << Dir;
        return true;
    });
    // No backup archive yet.
    EXPECT_FALSE(Child<QPushButton>(Dialog().get(), QStringLiteral("btnRepairGallery"))->isEnabled());
    // Any file named Backup.db in the gallery folder counts, even an empty one.
    const QString backup = QDir(gallery).filePath(QStringLiteral("Backup.db"));
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    auto d = Dialog();
    EXPECT_TRUE(Child<QPushButton>(d.get(), QStringLiteral("btnRepairGallery"))->isEnabled());
    d->AskYesNo = [](const QString&) { return false; };
    // Answering no leaves the unpacker uncalled. Answering yes passes it the backup path and the
    // gallery folder, then shows message (5, 21).
    d->btnRepairGalleryClick();
    EXPECT_TRUE(unpacked.isEmpty()); // No is the answer
    d->AskYesNo = [](const QString&) { return true; };
    d->btnRepairGalleryClick();
    EXPECT_EQ(unpacked, (QStringList{backup, gallery}));
    EXPECT_EQ(Messages, QStringList{LangText(5, 21)});
    // The unpacker is cleared because it captures the local list, which must not be used after the
    // test ends.
    SetGalleryBackupUnpacker({});
}
