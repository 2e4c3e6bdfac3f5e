// Hotkey.db and the registration rules, with a registrar that the test
// controls.

#include "app/AppHotKeys.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace varnoti;

namespace {

// Stands in for the system hotkey calls. Atoms are numbered upward from 0xC000 in the order names
// are first asked for, any key in FTaken is refused, and FRegistered records each id's modifiers
// and key for the tests to check.
class TFakeRegistrar : public IHotKeyRegistrar {
public:
    uint32_t FindOrAddAtom(const QString& Name) override {
        // With FNoAtoms every request returns 0, the value these tests treat as no id.
        if (FNoAtoms) return 0;
        auto it = FAtoms.find(Name);
        if (it != FAtoms.end()) return it->second;
        // Since C++17 the right side is evaluated before the map entry is made. So the first name
        // gets 0xC000 and the second 0xC001, and no atom is ever 0.
        return FAtoms[Name] = 0xC000u + uint32_t(FAtoms.size());
    }
    void DeleteAtom(uint32_t Atom) override { FDeleted.insert(Atom); }
    bool RegisterHotKey(uint32_t Id, int Modifiers, int Key) override {
        // A refused key leaves FRegistered untouched.
        if (FTaken.count(Key)) return false;
        FRegistered[Id] = {Modifiers, Key};
        return true;
    }
    void UnregisterHotKey(uint32_t Id) override { FRegistered.erase(Id); }
    bool Available() const override { return true; }

    std::map<QString, uint32_t> FAtoms;
    std::map<uint32_t, std::pair<int, int>> FRegistered;
    std::set<uint32_t> FDeleted;
    std::set<int> FTaken;
    bool FNoAtoms = false;
};

class AppHotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("Hotkey.db"));
        // From here on the hotkey code calls FReg. TearDown drops the table and the registrar so
        // that no test sees another's state.
        SetHotKeyRegistrar(&FReg);
    }
    void TearDown() override {
        HotKeyTable.reset();
        SetHotKeyRegistrar(nullptr);
    }
    QString Cell(int Row, int C) const { return HotKeyTable->Items(Row)->Items(C)->RawText(); }

    QTemporaryDir FDir;
    QString FFile;
    TFakeRegistrar FReg;
};

// A missing file gives 10 rows of 4 cells. Rows 5 to 8 are enabled (-1) with modifiers 6 (hkCtrl |
// hkShift) and keys 83, 77, 65, 70, and each is registered under the atom for its row name.
TEST_F(AppHotKeys, FirstStartRegistersCtrlShiftSMAF) {
    InitHotKeys(FFile);
    ASSERT_EQ(HotKeyTable->ItemCount(), 10);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(HotKeyTable->Items(r)->ItemCount(), 4);
    const int keys[] = {83, 77, 65, 70};
    for (int i = 0; i < 4; ++i) {
        const int row = 5 + i;
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(row, 0), QStringLiteral("-1"));
        EXPECT_EQ(Cell(row, 1), QStringLiteral("6"));
        EXPECT_EQ(Cell(row, 2), QString::number(keys[i]));
        const uint32_t atom = FReg.FAtoms.at(QStringLiteral("Quorval_HK_%1").arg(row));
        EXPECT_EQ(Cell(row, 3), QString::number(atom));
        EXPECT_EQ(FReg.FRegistered.at(atom), std::make_pair(hkCtrl | hkShift, keys[i]));
        EXPECT_EQ(HotKeyRowOfId(atom), row);
    }
    for (int row : {0, 4, 9}) EXPECT_EQ(HotKeyTable->Items(row)->ToString(), QStringLiteral("0,0,0,0"));
    // Id 0 and unknown ids map to row -1.
    EXPECT_EQ(HotKeyRowOfId(0), -1);
    EXPECT_EQ(HotKeyRowOfId(12345), -1);
}

TEST_F(AppHotKeys, ATakenKeyIsStoredDisabledAndTheOthersStillWork) {
    // 'M' is 77, row 6's key. Only that row is stored disabled.
    FReg.FTaken = {'M'};
    InitHotKeys(FFile);
    EXPECT_EQ(Cell(6, 0), QStringLiteral("0"));
    EXPECT_EQ(Cell(6, 2), QStringLiteral("77")); // the key is kept for later
    EXPECT_NE(Cell(6, 3), QStringLiteral("0"));  // the id was made before the attempt
    for (int row : {5, 7, 8}) EXPECT_EQ(Cell(row, 0), QStringLiteral("-1")) << row;
    EXPECT_EQ(FReg.FRegistered.size(), 3u);
}

TEST_F(AppHotKeys, WithoutGlobalKeysEveryRowIsDisabled) {
    SetHotKeyRegistrar(nullptr); // the null registrar of a desktop without grabs
    InitHotKeys(FFile);
    for (int row = 5; row <= 8; ++row) {
        EXPECT_EQ(Cell(row, 0), QStringLiteral("0"));
        EXPECT_EQ(Cell(row, 3), QStringLiteral("0"));
    }
    // Even with a registrar, an atom request that returns 0 stops RegisterAppHotKey before any key
    // is registered.
    FReg.FNoAtoms = true; // no id: no registration at all
    SetHotKeyRegistrar(&FReg);
    EXPECT_FALSE(RegisterAppHotKey(5, 0));
    EXPECT_TRUE(FReg.FRegistered.empty());
}

// A framed file in which row 5 holds key 88 with modifier 1, row 7 holds modifier 4 and no key,
// and row 8 is already enabled.
TEST_F(AppHotKeys, StoredKeysAreKeptAndModifiersReset) {
    TDataTable old;
    old.SetIsAddVerifyCode(true);
    old.Init(QStringLiteral("0,0,0,0|0,0,0,0|0,0,0,0|0,0,0,0|0,0,0,0|0,1,88,0|0,0,0,0|0,4,0,0|-1,6,70,0|0,0,0,0"));
    old.SaveAs(FFile);
    InitHotKeys(FFile);
    EXPECT_EQ(Cell(5, 1), QStringLiteral("6")); // modifiers are always Ctrl+Shift
    EXPECT_EQ(Cell(5, 2), QStringLiteral("88")); // the user's X stays
    EXPECT_EQ(Cell(7, 2), QStringLiteral("65")); // no key stored: the default
    EXPECT_EQ(Cell(8, 2), QStringLiteral("70"));
    const uint32_t id5 = Cell(5, 3).toUInt();
    EXPECT_EQ(FReg.FRegistered.at(id5), std::make_pair(hkCtrl | hkShift, 88));
}

// Only 3 rows, all shorter than 4 cells or holding non-numbers. Loading pads the table to 10 rows
// of at least 4 cells and gives row 5 its default, enabled.
TEST_F(AppHotKeys, ShortOrDamagedTablesArePadded) {
    TDataTable old;
    old.SetIsAddVerifyCode(true);
    old.Init(QStringLiteral("0|0,0|x,y,z,w"));
    old.SaveAs(FFile);
    InitHotKeys(FFile);
    ASSERT_EQ(HotKeyTable->ItemCount(), 10);
    for (int r = 0; r < 10; ++r) EXPECT_GE(HotKeyTable->Items(r)->ItemCount(), 4) << r;
    EXPECT_EQ(Cell(5, 0), QStringLiteral("-1"));
}

TEST_F(AppHotKeys, ChangingKeysAndReleasingAtTheEnd) {
    InitHotKeys(FFile);
    const uint32_t id5 = Cell(5, 3).toUInt();
    // A new key for an enabled row: unregister, register with the key.
    UnregisterAppHotKey(5);
    EXPECT_EQ(Cell(5, 3), QStringLiteral("0"));
    EXPECT_TRUE(FReg.FDeleted.count(id5));
    EXPECT_FALSE(FReg.FRegistered.count(id5));
    EXPECT_TRUE(RegisterAppHotKey(5, '1'));
    EXPECT_EQ(Cell(5, 2), QStringLiteral("49"));
    // A taken key leaves the stored key as it was.
    FReg.FTaken = {'2'};
    UnregisterAppHotKey(5);
    EXPECT_FALSE(RegisterAppHotKey(5, '2'));
    EXPECT_EQ(Cell(5, 2), QStringLiteral("49"));
    EXPECT_FALSE(RegisterAppHotKey(10, 'S')); // no such row
    EXPECT_FALSE(RegisterAppHotKey(-1, 'S'));
    UnregisterAppHotKey(42);                  // harmless

    // Key 0 keeps the stored key, so row 5 is registered again with 49 and is saved enabled.
    ASSERT_TRUE(RegisterAppHotKey(5, 0));
    FreeHotKeys();
    // FreeHotKeys unregisters every key, drops the table and writes the file.
    EXPECT_FALSE(HotKeyTable);
    EXPECT_TRUE(FReg.FRegistered.empty());
    // Saved with the check code, ids cleared, keys kept.
    TDataTable saved;
    saved.SetIsAddVerifyCode(true);
    // The frame flag must be set before Load, so that the three check bytes on each side are
    // checked and stripped.
    saved.Load(FFile);
    ASSERT_EQ(saved.ItemCount(), 10);
    EXPECT_EQ(saved.Items(5)->ToString(), QStringLiteral("-1,6,49,0"));
    EXPECT_EQ(saved.Items(8)->ToString(), QStringLiteral("-1,6,70,0"));
}

// Modifier bits, as these cases show: 1 Alt, 2 Ctrl, 4 Shift, named in the order Ctrl, Shift, Alt.
// Modifiers 0 with key 0 give an empty text.
TEST(HotKeyTexts, MenuShortcutTexts) {
    const struct {
        int Mods, Key;
        const char* Text;
    } cases[] = {{6, 'S', "Ctrl+Shift+S"}, {1, '5', "Alt+5"}, {7, 'F', "Ctrl+Shift+Alt+F"},
                 {2, 91, "Ctrl+Win"},     {4, 93, "Shift+Menu"}, {0, 0, ""}};
    for (const auto& c : cases) EXPECT_EQ(HotKeyText(c.Mods, c.Key), QLatin1String(c.Text));
}

} // namespace
