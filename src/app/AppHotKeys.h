#pragma once
// The hot-key table "Hotkey.db": 10 rows of four value cells (enabled,
// modifier bits, key code, registration id); rows 5 to 8 are the capture keys.

#include "desktop/HotKeys.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <memory>
#include <vector>

namespace varnoti {

extern std::unique_ptr<TDataTable> HotKeyTable;
// The registrar in use; the null registrar until SetHotKeyRegistrar.
IHotKeyRegistrar& HotKeyRegistrar();
// Not owned; nullptr returns to the null registrar.
void SetHotKeyRegistrar(IHotKeyRegistrar* Registrar);

inline constexpr int kHotKeyRowCount = 10;
inline constexpr int kHotKeyCellCount = 4;

// The capture keys: rows 5 to 8, Ctrl+Shift with S, M, A, F.
struct THotKeyDefaults {
    int RowCount = kHotKeyRowCount;
    std::vector<int> Rows{5, 6, 7, 8};
    std::vector<int> Modifiers{hkCtrl | hkShift, hkCtrl | hkShift, hkCtrl | hkShift, hkCtrl | hkShift};
    std::vector<int> Keys{83, 77, 65, 70};
};

// Loads FileName (check code on) into HotKeyTable, creates the rows when it
// has none, and registers each listed row: modifiers always the default,
// key the default only when none is stored, enabled = registration result.
void InitHotKeys(const QString& FileName, const THotKeyDefaults& Defaults = {});
// Registers row Row with Key (0: the stored key). False, with nothing
// changed but the id, when the key cannot be had.
bool RegisterAppHotKey(int Row, int Key);
void UnregisterAppHotKey(int Row);
// Unregisters every enabled row, saves and frees the table.
void FreeHotKeys();
// Row whose registration id is Id, or -1.
int HotKeyRowOfId(quint32 Id);
// "Ctrl+Shift+S" for the menus.
QString HotKeyText(int Modifiers, int Key);

} // namespace varnoti
