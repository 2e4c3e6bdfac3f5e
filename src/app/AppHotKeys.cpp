/*
 * Holds the hot-key table in a global and registers its rows through a registrar that can be
 * swapped. InitHotKeys must run first; ValidRow makes every later call a no-op when the table is
 * missing, i.e. before init or after FreeHotKeys. Each row's cells are enabled (0), modifier bits
 * (1), key code (2) and registration id (3). RegisterAppHotKey and UnregisterAppHotKey keep the id
 * cell in step with the registrar, HotKeyRowOfId maps ids back to rows, and FreeHotKeys
 * unregisters, saves and drops the table.
 */
#include "app/AppHotKeys.h"

#include <exception>

namespace varnoti {

std::unique_ptr<TDataTable> HotKeyTable;

namespace {

IHotKeyRegistrar* gRegistrar = nullptr;

// Callers check ValidRow first; only the cell lookup may throw, and a throw reads as 0.
int CellValue(int Row, int Cell) {
    try {
        return HotKeyTable->Items(Row)->Items(Cell)->Value();
    } catch (const std::exception&) {
        return 0; // a damaged cell counts as unset
    }
}

bool ValidRow(int Row) { return HotKeyTable && Row >= 0 && Row < HotKeyTable->ItemCount(); }

} // namespace

IHotKeyRegistrar& HotKeyRegistrar() {
    // A function-local static, so the fallback exists without any setup and outlives every caller.
    static TNullHotKeyRegistrar none;
    return gRegistrar ? *gRegistrar : none;
}

void SetHotKeyRegistrar(IHotKeyRegistrar* Registrar) { gRegistrar = Registrar; }

void InitHotKeys(const QString& FileName, const THotKeyDefaults& D) {
    HotKeyTable = std::make_unique<TDataTable>();
    HotKeyTable->SetIsAddVerifyCode(true);
    try {
        HotKeyTable->Load(FileName);
    } catch (const std::exception&) {
        // A failed load may leave rows half read; clearing lets the default rows below be built
        // from scratch.
        HotKeyTable->Clear();
    }
    // Set after loading so the Save in FreeHotKeys writes back to FileName even when the load
    // failed.
    HotKeyTable->SetFileName(FileName);
    // Empty and short tables both end with at least RowCount rows, and every row is then padded to
    // four cells.
    if (HotKeyTable->ItemCount() == 0) {
        for (int i = 0; i < D.RowCount; ++i) HotKeyTable->AddItem(QStringLiteral("0,0,0,0"));
    }
    // Rows from an older or damaged file get the missing rows and cells.
    while (HotKeyTable->ItemCount() < D.RowCount) HotKeyTable->AddItem(QStringLiteral("0,0,0,0"));
    for (int i = 0; i < HotKeyTable->ItemCount(); ++i) {
        TRow* r = HotKeyTable->Items(i);
        while (r->ItemCount() < kHotKeyCellCount) r->AddItem(0);
    }
    // The shortest of the three lists decides how many defaults apply; extra entries in the longer
    // lists are ignored.
    const size_t n = std::min({D.Rows.size(), D.Modifiers.size(), D.Keys.size()});
    for (size_t k = 0; k < n; ++k) {
        const int row = D.Rows[k];
        // Row numbers outside the table are skipped rather than added.
        if (!ValidRow(row)) continue;
        TRow* r = HotKeyTable->Items(row);
        r->Items(1)->SetValue(D.Modifiers[k]);
        if (CellValue(row, 2) == 0) r->Items(2)->SetValue(D.Keys[k]);
        // Key 0 makes RegisterAppHotKey use the key just stored in cell 2; the enabled cell
        // records whether registration worked.
        r->Items(0)->SetAsBool(RegisterAppHotKey(row, 0));
    }
}

bool RegisterAppHotKey(int Row, int Key) {
    if (!ValidRow(Row)) return false;
    TRow* r = HotKeyTable->Items(Row);
    IHotKeyRegistrar& reg = HotKeyRegistrar();
    // The atom name comes from the row, e.g. row 5 gives "Quorval_HK_5". Its id is written to cell
    // 3 before any check, so cell 3 is set even when the atom or the registration fails.
    const uint32_t atom = reg.FindOrAddAtom(QStringLiteral("Quorval_HK_%1").arg(Row));
    r->Items(3)->SetText(QString::number(atom));
    if (atom == 0) return false;
    if (Key == 0) Key = CellValue(Row, 2);
    // On failure the stored key is left as it was; only a registered key is written to cell 2.
    if (!reg.RegisterHotKey(atom, CellValue(Row, 1), Key)) return false;
    r->Items(2)->SetValue(Key);
    return true;
}

void UnregisterAppHotKey(int Row) {
    if (!ValidRow(Row)) return;
    TRow* r = HotKeyTable->Items(Row);
    bool ok = false;
    // A non-numeric or zero id means the row is not registered, and nothing is done.
    const quint32 id = r->Items(3)->Text().toUInt(&ok);
    if (!ok || id == 0) return;
    HotKeyRegistrar().UnregisterHotKey(id);
    HotKeyRegistrar().DeleteAtom(id);
    // Zero marks the row unregistered; HotKeyRowOfId never matches id 0.
    r->Items(3)->SetValue(0);
}

void FreeHotKeys() {
    if (!HotKeyTable) return;
    for (int i = 0; i < HotKeyTable->ItemCount(); ++i) {
        bool enabled = false;
        try {
            // A damaged enabled cell counts as off, so that row is not unregistered.
            enabled = HotKeyTable->Items(i)->Items(0)->AsBool();
        } catch (const std::exception&) {
        }
        if (enabled) UnregisterAppHotKey(i);
    }
    try {
        HotKeyTable->Save(true);
    } catch (const std::exception&) {
        // Losing the hot-key choice is not worth stopping the exit for.
    }
    // After the reset ValidRow is false everywhere, so the other functions do nothing until
    // InitHotKeys runs again.
    HotKeyTable.reset();
}

int HotKeyRowOfId(quint32 Id) {
    if (!HotKeyTable || Id == 0) return -1;
    for (int i = 0; i < HotKeyTable->ItemCount(); ++i)
        if (HotKeyTable->Items(i)->ItemCount() > 3 && HotKeyTable->Items(i)->Items(3)->Text().toUInt() == Id) return i;
    return -1;
}

QString HotKeyText(int Modifiers, int Key) {
    QString s;
    if (Modifiers & hkCtrl) s += QStringLiteral("Ctrl+");
    if (Modifiers & hkShift) s += QStringLiteral("Shift+");
    if (Modifiers & hkAlt) s += QStringLiteral("Alt+");
    // Letters and digits appear as themselves, e.g. hkCtrl | hkShift with 83 gives "Ctrl+Shift+S";
    // the listed codes get names, and any other key adds nothing after the modifiers.
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) s += QChar(Key);
    else if (Key == 91 || Key == 92) s += QStringLiteral("Win");
    else if (Key == 93) s += QStringLiteral("Menu");
    else if (Key == 219) s += QStringLiteral("[");
    else if (Key == 220) s += QStringLiteral("\\");
    else if (Key == 221) s += QStringLiteral("]");
    return s;
}

} // namespace varnoti
