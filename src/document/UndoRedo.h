#pragma once
// Undo and redo over document states. Each row of the undo table (5 cells,
// cell 4 the state's name) owns one state: the object table with its property
// row (unchanged rows shared with the previous state), the background
// rectangles that changed since the previous state (or the whole background
// when the change was not announced by rectangles), and in the rows of
// picture objects their pixels when they changed. A state is completed by the
// nearest earlier states that hold what it lacks.

#include "document/EditJournal.h"
#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace varnoti {

class TImageDraw;

namespace UndoCell {
constexpr int Count = 5;
constexpr int Name = 4;
// Property cells of a state's object table.
constexpr int ToolType = 39;
constexpr int SelectedIds = 40;
} // namespace UndoCell

namespace ActionCell {
constexpr int UndoIndex = 0;
constexpr int Type = 1;
constexpr int Kind = 14; // 1 effect, 2 frame
constexpr int KindEffect = 1;
constexpr int KindFrame = 2;
} // namespace ActionCell

inline const QString EffectDrawStateName = QStringLiteral("EffectDraw");
// Below this much available memory the oldest state goes (one per state
// taken, and only when more than MinUndoStatesKept states exist).
constexpr int64_t UndoMemoryLimit = 0x16800000;
constexpr int MinUndoStatesKept = 4;

// The object table of one state. Rows are immutable once stored; a row that
// did not change since the previous state is the same row, shared, so a state
// costs its changed rows and one pointer for each unchanged one.
class TUndoRows {
public:
    int ItemCount() const { return static_cast<int>(FRows.size()); }
    const TRow* Items(int Index) const { return FRows.at(static_cast<size_t>(Index)).get(); }
    const std::shared_ptr<TRow>& SharedItem(int Index) const { return FRows.at(static_cast<size_t>(Index)); }
    const TRow* PropertyRow() const { return FProps.get(); }
    const TCell* Props(int Index) const { return FProps->Items(Index); }
    // Index of the first row whose cell ColIndex holds Value, or -1.
    int IndexOfValue(int ColIndex, int Value) const;
    // Replaces DT's rows and property row by copies of these.
    void CopyTo(TDataTable& DT) const;

    std::vector<std::shared_ptr<TRow>> FRows;
    std::shared_ptr<TRow> FProps;
};

// One state, owned by its undo row (IData). The row's Data() points at DT
// for callers that read the object table of a state.
struct TUndoState {
    std::unique_ptr<TUndoRows> DT;
    // The whole background, only when it was stored whole: the first state,
    // a change not announced by rectangles, or the oldest state after a trim.
    std::shared_ptr<const TBitmap32> SrcBmp;
    // Otherwise the background rectangles changed since the previous state,
    // with their pixels before and after, in the order they were touched.
    std::vector<TPixelPatch> Patches;
};

// The state an undo row holds, or null.
TUndoState* UndoStateOf(const TRow& UndoRow);
// Pixels stored in a state's picture-object row, or null.
std::shared_ptr<const TBitmap32> UndoRowPixels(const TRow& StateRow);
// Bytes of pixels and cell texts held by one state. A row shared by several
// states counts its share in each, so the states' sum is what the table holds.
int64_t UndoStateBytes(const TRow& UndoRow);
// Bytes held by every state of an undo table.
int64_t UndoTableBytes(const TDataTable& UndoDT);

class TUndoRedo {
public:
    explicit TUndoRedo(TImageDraw& ADraw) : FDraw(ADraw) {}

    void SaveUndoFirst();
    void SaveUndo();
    void Undo();
    void Redo();
    void Godo(bool NotSetChanged);
    void ClearUndoStateName(const QString& S);

    // Frees the state of an undo row (the row stays).
    static void ClearUndo(TRow& UndoRow);
    // Frees an action row's resources: for a frame action of type 3 holding
    // a table, first the resources of that table's rows whose cell 0 is
    // true and cell 1 false, then the row's own. A row's resources are its
    // IData, with Data() pointing at them.
    static void ClearActionData(TRow& ARow);

private:
    // The object table now, sharing rows that equal the previous state's.
    std::unique_ptr<TUndoRows> TakeSnapshot(const TUndoState* Previous);
    // Brings FSrcBmp to the background of state Index.
    void RestoreBackground(int Index);
    bool StepBackground(int From, int To);
    bool RebuildBackground(int Index);
    // Drops the oldest state, handing what later states rely on (the
    // background, picture pixels) to the next state.
    void DropOldestState();

    TImageDraw& FDraw;
};

} // namespace varnoti
