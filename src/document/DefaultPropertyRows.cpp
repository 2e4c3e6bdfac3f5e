// Data: the built-in default rows of the default-property table and the
// built-in style catalogue.

#include "document/ObjectRows.h"
#include "document/ShapeProperties.h"

#include <initializer_list>
#include <utility>

namespace varnoti {

namespace {

using TCellList = std::initializer_list<std::pair<int, const char*>>;

// Shadow, reflection and gradient details of the long default rows.
const TCellList kDetails = {
    {70, "45"}, {71, "4"},   {72, "0"},  {73, "3"},  {74, "0"},  {75, "175"},
    {80, "0"},  {81, "0"},   {82, "0"},  {83, "0"},  {84, "0"},  {85, "175"},
    {86, "66"}, {90, "26367/65535/26367"}, {91, "100/100/100"}, {92, "0/0.5/1"},
    {95, "0"},  {96, "45"},  {99, "0"},
};
const TCellList kNoEffects = {{27, "-1"}, {28, "-1"}, {29, "-1"}, {30, "-1"}, {31, "-1"}};
// Text cells of rows 9 and 13 besides the font name (40) and text (54).
const TCellList kTextCells = {{41, "24"}, {42, "255"}, {46, "1"}, {47, "1"}, {50, "16711680"}, {55, "0"}, {56, "1"}};

struct TDefaultRow {
    int Kind;
    int Length;
    TCellList Cells;
    bool Details;
    bool Text;
};

const TDefaultRow kDefaultRows[] = {
    {shNone, 70, {{19, "0"}, {24, "0"}}, false, false},
    {shCrop, 70, {{19, "0"}, {24, "0"}}, false, false},
    {shArrow, 100, {{14, "255"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {24, "0"}}, true, false},
    {shRectangle, 100, {{14, "255"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {24, "0"}}, true, false},
    {shLines, 100, {{14, "255"}, {16, "255"}, {18, "3"}, {19, "0"}, {20, "-1"}, {24, "0"}}, true, false},
    {shLine, 100, {{14, "255"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {24, "0"}}, true, false},
    {shZoom, 70, {{19, "0"}, {24, "0"}}, false, false},
    {shEraser, 70, {{18, "5"}, {19, "0"}, {24, "0"}}, false, false},
    {shSmall, 100, {{16, "255"}, {19, "0"}, {24, "0"}}, true, false},
    {shText, 100, {{16, "255"}, {17, "0"}, {18, "3"}, {19, "0"}, {24, "0"}}, true, true},
    {shPolygon, 100, {{14, "255"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {24, "0"}}, true, false},
    {shFill, 70, {{15, "255"}, {19, "0"}, {21, "-1"}, {24, "0"}}, false, false},
    {shHLRect, 70, {{15, "4259839"}, {16, "255"}, {19, "0"}, {21, "-1"}, {24, "0"}}, false, false},
    {shCallout, 100,
     {{14, "901312"}, {15, "8454143"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {21, "-1"}, {24, "0"}},
     true, true},
    {shSelection, 70, {{16, "255"}, {19, "0"}, {24, "0"}}, false, false},
    {shEllipse, 100, {{14, "255"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {24, "0"}}, true, false},
    {shFreeShape, 100,
     {{14, "255"}, {15, "901312"}, {16, "255"}, {18, "2"}, {19, "0"}, {20, "-1"}, {21, "0"}, {24, "0"}}, true, false},
    {shPencil, 70, {{15, "255"}, {16, "255"}, {18, "5"}, {19, "0"}, {21, "-1"}, {24, "0"}}, false, false},
    {shBrush, 70, {{15, "255"}, {16, "255"}, {18, "35"}, {19, "0"}, {20, "0"}, {21, "-1"}, {24, "0"}, {40, "100"}},
     false, false},
    {shHand, 70, {{19, "0"}, {24, "0"}}, false, false},
    {shRuler, 70, {{19, "0"}, {24, "0"}}, false, false},
    {shCloneStamp, 70, {{15, "255"}, {16, "255"}, {18, "35"}, {19, "0"}, {20, "0"}, {21, "-1"}, {24, "0"}, {40, "100"}},
     false, false},
};

void PutCells(TRow& Row, const TCellList& Cells) {
    for (const auto& [cell, text] : Cells) SetRowText(Row, cell, QString::fromUtf8(text));
}

// Style lists per kind, style ids in list order.
struct TStyleList {
    int Kind;
    std::initializer_list<int> Ids;
};
const TStyleList kStyleLists[] = {
    {shCrop, {0, 1}},
    {shArrow, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    {shRectangle, {0, 1, 3, 6, 4, 2, 7, 5, 8, 9, 10, 11}},
    {shLines, {0, 1, 2, 3}},
    {shLine, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {shText, {0, 1, 4, 5, 2, 3}},
    {shPolygon, {0, 5, 1, 8, 9, 2, 3, 10, 11, 12, 6, 4, 7, 13, 14}},
    {shCallout, {0, 1, 2, 4, 3, 5, 8, 9, 11, 6, 7, 10}},
    {shEllipse, {0, 1, 2, 3}},
};
// Callout styles take these outline / fill / font colours in turn.
const char* const kCalloutColors[][3] = {
    {"901312", "8454143", "255"},
    {"5734655", "11467515", "255"},
    {"14470546", "16777215", "255"},
};

} // namespace

void BuildDefaultPropertyRows(TDataTable& Table, const QString& FontName, const QString& DefaultText) {
    Table.Clear();
    for (const TDefaultRow& d : kDefaultRows) {
        auto row = std::make_unique<TRow>();
        for (int i = 0; i < d.Length; ++i) row->AddItem(QString());
        PutCells(*row, d.Cells);
        PutCells(*row, kNoEffects);
        if (d.Text) {
            SetRowText(*row, ObjCell::FontName, FontName);
            PutCells(*row, kTextCells);
            SetRowText(*row, ObjCell::Text, EscapeTableText(DefaultText));
        }
        if (d.Details) PutCells(*row, kDetails);
        Table.AddItem(row.release(), false);
    }
}

std::vector<int> StyleIdsOfKind(int ShapeType) {
    for (const TStyleList& l : kStyleLists)
        if (l.Kind == ShapeType) return std::vector<int>(l.Ids);
    return {};
}

void BuildStyleCatalogue(TDataTable& Table) {
    Table.Clear();
    for (const TStyleList& l : kStyleLists) {
        int position = 0;
        for (int id : l.Ids) {
            auto row = std::make_unique<TRow>();
            for (int i = 0; i < ObjectRowLength(l.Kind); ++i) row->AddItem(QString());
            SetRowInt(*row, StyleCell::Position, position);
            SetRowInt(*row, StyleCell::Kind, l.Kind);
            SetRowInt(*row, StyleCell::StyleId, id);
            SetRowInt(*row, ObjCell::StyleId, id);
            const bool text = l.Kind == shText || l.Kind == shCallout;
            PutCells(*row, {{14, "255"}, {16, "255"}, {19, "0"}, {20, "-1"}});
            SetRowText(*row, ObjCell::OutWidth, l.Kind == shLines ? QStringLiteral("5") : QStringLiteral("2"));
            if (text) {
                PutCells(*row, {{40, "Tahoma"}, {41, "18"}, {42, "255"}, {46, "1"}, {47, "1"}, {54, "Ab"}});
            }
            if (l.Kind == shCallout) {
                const auto& c = kCalloutColors[position % 3];
                PutCells(*row, {{14, c[0]}, {15, c[1]}, {42, c[2]}, {21, "-1"}});
            }
            PutCells(*row, kNoEffects);
            Table.AddItem(row.release(), false);
            ++position;
        }
    }
}

} // namespace varnoti
