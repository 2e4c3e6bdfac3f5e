// Data: the built-in default rows of the default-property table and the
// built-in style catalogue.

#include "document/ObjectRows.h"
#include "document/ShapeProperties.h"

#include <initializer_list>
#include <utility>

namespace varnoti {

namespace {

// Shadow, reflection and gradient details of the long default rows.
const TCellList kDetails = {
    {70, "45"}, {71, "4"},   {72, "0"},  {73, "3"},  {74, "0"},  {75, "175"},
    {80, "0"},  {81, "0"},   {82, "0"},  {83, "0"},  {84, "0"},  {85, "175"},
    {86, "66"}, {90, "26367/65535/26367"}, {91, "100/100/100"}, {92, "0/0.5/1"},
    {95, "0"},  {96, "45"},  {99, "0"},
};
// Applied after the kind's or tool's cells, so it overrides anything those set in cells 27 to 31.
const TCellList kNoEffects = {{27, "-1"}, {28, "-1"}, {29, "-1"}, {30, "-1"}, {31, "-1"}};
// Text cells of rows 9 and 13 besides the font name (40) and text (54).
const TCellList kTextCells = {{41, "24"}, {42, "255"}, {46, "1"}, {47, "1"}, {50, "16711680"}, {55, "0"}, {56, "1"}};

// Default rows of the tools (the object kinds carry theirs, ShapeKinds.cpp).
struct TToolRow {
    int Type;
    TCellList Cells;
};
// Types with neither an object kind nor an entry here get rows of empty cells plus kNoEffects.
const TToolRow kToolRows[] = {
    {shNone, {{19, "0"}, {24, "0"}}},
    {shZoom, {{19, "0"}, {24, "0"}}},
    {shEraser, {{18, "5"}, {19, "0"}, {24, "0"}}},
    {shFill, {{15, "255"}, {19, "0"}, {21, "-1"}, {24, "0"}}},
    {shPencil, {{15, "255"}, {16, "255"}, {18, "5"}, {19, "0"}, {21, "-1"}, {24, "0"}}},
    {shBrush, {{15, "255"}, {16, "255"}, {18, "35"}, {19, "0"}, {20, "0"}, {21, "-1"}, {24, "0"}, {40, "100"}}},
    {shHand, {{19, "0"}, {24, "0"}}},
    {shRuler, {{19, "0"}, {24, "0"}}},
    {shCloneStamp, {{15, "255"}, {16, "255"}, {18, "35"}, {19, "0"}, {20, "0"}, {21, "-1"}, {24, "0"}, {40, "100"}}},
};
// The built-in table has a row for every type up to the clone stamp.
constexpr int kBuiltInRowCount = shCloneStamp + 1;

// Linear search over the table; the first match wins and a type without an entry gives null.
const TCellList* ToolCells(int Type) {
    for (const TToolRow& t : kToolRows)
        if (t.Type == Type) return &t.Cells;
    return nullptr;
}

// A later call overwrites an earlier one for the same cell, so the order of calls decides the
// result.
void PutCells(TRow& Row, const TCellList& Cells) {
    for (const auto& [cell, text] : Cells) SetRowText(Row, cell, QString::fromUtf8(text));
}

} // namespace

void BuildDefaultPropertyRows(TDataTable& Table, const QString& FontName, const QString& DefaultText) {
    Table.Clear();
    // One row per type from 0 up to shCloneStamp in type order, so the row index equals the type.
    for (int type = 0; type < kBuiltInRowCount; ++type) {
        const TShapeKind* kind = FindShapeKind(type);
        const TCellList* tool = ToolCells(type);
        auto row = std::make_unique<TRow>();
        // The row is sized by ObjectRowLength first so every cell written below exists.
        for (int i = 0; i < ObjectRowLength(type); ++i) row->AddItem(QString());
        // A kind's default cells win over a tool entry.
        PutCells(*row, kind ? kind->DefaultCells : tool ? *tool : TCellList{});
        PutCells(*row, kNoEffects);
        // Text-taking kinds get the font name, the fixed text cells and the escaped default text.
        if (kind && kind->TakesText) {
            SetRowText(*row, ObjCell::FontName, FontName);
            PutCells(*row, kTextCells);
            SetRowText(*row, ObjCell::Text, EscapeTableText(DefaultText));
        }
        // Long rows carry the effect details.
        if (row->ItemCount() > ObjCell::ShortLength) PutCells(*row, kDetails);
        Table.AddItem(row.release(), false);
    }
}

std::vector<int> StyleIdsOfKind(int ShapeType) {
    const TShapeKind* kind = FindShapeKind(ShapeType);
    // Returns a copy of the kind's ids; an unknown type gives an empty list.
    return kind ? std::vector<int>(kind->StyleIds) : std::vector<int>();
}

void BuildStyleCatalogue(TDataTable& Table) {
    Table.Clear();
    for (const TShapeKind* kind : ShapeKinds()) {
        // Position restarts at 0 for each kind, and kinds come in ShapeKinds order.
        int position = 0;
        for (int id : kind->StyleIds) {
            auto row = std::make_unique<TRow>();
            for (int i = 0; i < kind->RowLength; ++i) row->AddItem(QString());
            SetRowInt(*row, StyleCell::Position, position);
            SetRowInt(*row, StyleCell::Kind, kind->Type);
            SetRowInt(*row, StyleCell::StyleId, id);
            SetRowInt(*row, ObjCell::StyleId, id);
            // The shared cells go first so StyleCells may override them; kNoEffects goes last and
            // overrides both.
            PutCells(*row, {{14, "255"}, {16, "255"}, {19, "0"}, {20, "-1"}, {18, "2"}});
            if (kind->StyleCells) kind->StyleCells(*row, position);
            PutCells(*row, kNoEffects);
            Table.AddItem(row.release(), false);
            ++position;
        }
    }
}

} // namespace varnoti
