#pragma once
// Undo and redo over whole document states. Each row of the undo table (5
// cells, cell 4 the state's name) owns one state: a copy of the object table
// with its property row, the background when it changed since the previous
// state, and in the rows of picture objects their pixels when they changed.
// A state is completed by the nearest earlier states that hold what it lacks.

#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <cstdint>
#include <memory>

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

// One state, owned by its undo row (IData). The row's Data() points at DT
// for callers that read the object table of a state.
struct TUndoState {
    std::unique_ptr<TDataTable> DT;
    // The background, only when it changed since the previous state.
    std::shared_ptr<const TBitmap32> SrcBmp;
};

// The state an undo row holds, or null.
TUndoState* UndoStateOf(const TRow& UndoRow);
// Pixels stored in a state's picture-object row, or null.
std::shared_ptr<const TBitmap32> UndoRowPixels(const TRow& StateRow);
// Bytes of pixels and cell texts held by one state (not counting what
// other states hold).
int64_t UndoStateBytes(const TRow& UndoRow);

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
    std::unique_ptr<TDataTable> TakeSnapshot();
    // Drops the oldest state, handing what later states rely on (the
    // background, picture pixels) to the next state.
    void DropOldestState();

    TImageDraw& FDraw;
};

} // namespace varnoti
