/*
 * Keeps the gradient tool's catalogue as a table with one row per gradient, plus property cells
 * for the chosen row, the shape and the format version. A new catalogue starts from twelve
 * built-in gradients. Load replaces them with the file's rows, falls back to the built-ins when
 * the file is missing, damaged or empty, and otherwise mends rows and property cells, recording
 * each repair in FProblems. Row accessors go through RowAt, which rejects out-of-range rows and
 * pads short ones to 13 cells, so the fixed cell indices always exist. A catalogue pointer is also
 * kept here for the editor window to publish.
 */
#include "app/GradientCatalogue.h"

#include "effects/GradientPaint.h"
#include "effects/GradientStopRows.h"
#include "tables/RowCells.h"

#include <algorithm>

namespace varnoti {

namespace {

// One built-in row in stored form: colours, opacities and positions as '/'-joined lists with one
// entry per stop, and the two names. The words ForeColor and BackColor take the place of a numeric
// colour.
struct TBuiltInGradient {
    const char* Colors;
    const char* Opacities;
    const char* Positions;
    const char* Chinese;
    const char* English;
};

const TBuiltInGradient kBuiltIn[TGradientCatalogue::BuiltInCount] = {
    {"ForeColor/BackColor", "100/100", "0/1", "前景到背景", "Foreground to Background"},
    {"ForeColor/BackColor", "100/0", "0/1", "前景到透明", "Foreground to Transparent"},
    {"0/16777215", "100/100", "0/1", "黑色到白色", "Black to White"},
    {"8388736/26367", "100/100", "0/1", "紫色到橙色", "Purple to Orange"},
    {"16711680/255/65535", "100/100/100", "0/0.5/1", "蓝色，红色，黄色", "Blue, Red, Yellow"},
    {"16711680/65535/16711680", "100/100/100", "0.15/0.5/0.85", "蓝色，黄色，蓝色", "Blue, Yellow, Blue"},
    {"26367/65535/26367", "100/100/100", "0/0.5/1", "橙色，黄色，橙色", "Orange, Yellow, Orange"},
    {"16711935/32768/26367", "100/100/100", "0/0.5/1", "紫色，绿色，橙色", "Purple, Green, Orange"},
    {"65535/16711935/26367/16711680", "100/100/100/100", "0/0.33/0.66/1", "黄色，紫色，橙色，蓝色",
     "Yellow, Purple, Orange, Blue"},
    {"255/16711935/16711680/16776960/65280/65535/255", "100/100/100/100/100/100/100", "0/0.16/0.34/0.52/0.69/0.85/1",
     "色谱", "Spectrum"},
    {"255/255/255/65535/65280/16776960/16711680/16711935/16711935/16711935", "0/79/100/100/100/100/100/100/80/0",
     "0/0.07/0.12/0.27/0.42/0.58/0.74/0.88/0.93/1", "透明彩虹", "Transparent Rainbow"},
    {"ForeColor/ForeColor/ForeColor/ForeColor/ForeColor/ForeColor/ForeColor/ForeColor/ForeColor/ForeColor/"
     "ForeColor/ForeColor/ForeColor/ForeColor",
     "100/0/0/100/100/0/0/100/100/0/0/100/100/0",
     "0.128/0.128/0.253/0.253/0.383/0.383/0.503/0.503/0.633/0.633/0.764/0.764/0.883/0.886", "透明条纹",
     "Transparent Stripes"},
};

// Language 2 maps to cell 12 and every other value to cell 10, so an unknown language reads the
// Chinese name.
int NameCell(int Language) { return TGradientCatalogue::CellName + (Language == 2 ? 2 : 0); }

// Not owned here; it is only a pointer handed in through SetWindowGradientCatalogue.
TGradientCatalogue* gWindowCatalogue = nullptr;

} // namespace

TGradientCatalogue* WindowGradientCatalogue() { return gWindowCatalogue; }
void SetWindowGradientCatalogue(TGradientCatalogue* Catalogue) { gWindowCatalogue = Catalogue; }

std::unique_ptr<TDataTable> TGradientCatalogue::NewTable() {
    // The name cells hold free text: ',' and '|' are stored escaped.
    TColumnSet names;
    names.set(CellName);
    names.set(CellName + 1);
    names.set(CellName + 2);
    auto t = std::make_unique<TDataTable>(QString(), names);
    t->SetIsAddVerifyCode(true);
    return t;
}

TGradientCatalogue::TGradientCatalogue() : FTable(NewTable()) { BuildDefaults(); }

// Builds its own table with the same free-text columns and copies rows and cells into it, so the
// two catalogues never share a table; no defaults are built first.
TGradientCatalogue::TGradientCatalogue(const TGradientCatalogue& O) : FTable(NewTable()), FProblems(O.FProblems) {
    FTable->CopyFrom(*O.FTable);
}

TGradientCatalogue& TGradientCatalogue::operator=(const TGradientCatalogue& O) {
    if (this != &O) {
        FTable->CopyFrom(*O.FTable);
        FProblems = O.FProblems;
    }
    return *this;
}

void TGradientCatalogue::BuildDefaults() {
    // The property count is shrunk to zero before growing to PropCount, so no property value of
    // the previous table can carry over into the defaults.
    FTable->Clear();
    FTable->SetPropCount(0);
    FTable->SetPropCount(PropCount);
    FTable->Props(PropVersion)->SetValue(Version);
    FTable->Props(PropIndex)->SetValue(0);
    FTable->Props(PropMode)->SetValue(GradientLinear);
    for (const TBuiltInGradient& g : kBuiltIn) {
        auto row = std::make_unique<TRow>();
        TRow* r = FTable->AddItem(row.release(), false);
        // All 13 cells are created empty before the lists and names are filled, so cells 0, 4 to 9
        // and 11 stay empty.
        for (int i = 0; i < RowCellCount; ++i) r->AddItem(QString());
        r->Items(CellColors)->SetText(QString::fromUtf8(g.Colors));
        r->Items(CellOpacities)->SetText(QString::fromUtf8(g.Opacities));
        r->Items(CellPositions)->SetText(QString::fromUtf8(g.Positions));
        r->Items(NameCell(0))->SetText(QString::fromUtf8(g.Chinese));
        r->Items(NameCell(2))->SetText(QString::fromUtf8(g.English));
    }
}

void TGradientCatalogue::Load(const QString& Path) {
    // Problems are reset on each load, so they describe only this file.
    FProblems.clear();
    try {
        FTable->Load(Path);
    } catch (const std::exception&) {
        // A damaged file gives the built-in gradients, as a missing one.
        FTable->Clear();
    }
    // An empty or unreadable file gives the built-ins and skips mending, so Problems stays empty
    // in that case.
    if (FTable->ItemCount() == 0) {
        BuildDefaults();
        return;
    }
    Mend();
}

// Rows are mended with the catalogue's cell layout and cut to MaxRows, with findings appended to
// FProblems. Property cells are then only grown, and the version is rewritten to the current one
// whatever the file held.
void TGradientCatalogue::Mend() {
    // The rows first: the chosen row below is checked against what is kept.
    MendGradientRows(*FTable, {CellColors, CellOpacities, CellPositions, RowCellCount, QStringLiteral("gradient")},
                     MaxRows, false, FProblems);
    if (FTable->PropCount() < PropCount) FTable->AddPropCount(PropCount - FTable->PropCount());
    FTable->Props(PropVersion)->SetValue(Version);
    int v = 0;
    // An index that is not a number or lies outside 0..Count() - 1 becomes 0: index 15 in a file
    // of 12 rows is reset. An empty cell is reset without a report, and a report quotes at most 20
    // characters.
    if (!TryCellTextToInt(FTable->Props(PropIndex)->RawText(), v) || v < 0 || v >= Count()) {
        if (!FTable->Props(PropIndex)->RawText().isEmpty())
            FProblems << QStringLiteral("the chosen gradient %1 does not exist; the first is chosen")
                             .arg(FTable->Props(PropIndex)->RawText().left(20));
        FTable->Props(PropIndex)->SetValue(0);
    }
    // A mode that is not a number or paints no shape becomes linear, reported unless the cell was
    // empty.
    if (!TryCellTextToInt(FTable->Props(PropMode)->RawText(), v) || !GradientModePaints(v)) {
        if (!FTable->Props(PropMode)->RawText().isEmpty())
            FProblems << QStringLiteral("gradient shape %1 is unknown; it is linear")
                             .arg(FTable->Props(PropMode)->RawText().left(20));
        FTable->Props(PropMode)->SetValue(GradientLinear);
    }
}

void TGradientCatalogue::Save(const QString& Path) {
    FTable->SetIsAddVerifyCode(true);
    FTable->SaveAs(Path);
}

// Pads short rows as they are read. The method is const but can still change rows, because the
// table lives behind a pointer.
TRow* TGradientCatalogue::RowAt(int Row) const {
    if (Row < 0 || Row >= Count()) return nullptr;
    TRow* r = FTable->Items(Row);
    while (r->ItemCount() < RowCellCount) r->AddItem(QString());
    return r;
}

int TGradientCatalogue::ChosenIndex() const {
    // Gives 0 for an empty catalogue, a table without property cell 1 or a non-numeric cell.
    // Otherwise it clamps: 15 in 12 rows gives 11, and -2 gives 0.
    if (Count() == 0 || FTable->PropCount() <= PropIndex) return 0;
    int v = 0;
    if (!TryCellTextToInt(FTable->Props(PropIndex)->RawText(), v)) return 0;
    return std::clamp(v, 0, Count() - 1);
}

void TGradientCatalogue::SetChosenIndex(int Row) {
    if (FTable->PropCount() < PropCount) FTable->AddPropCount(PropCount - FTable->PropCount());
    // Clamps as well: 20 in 12 rows stores 11, and an empty catalogue stores 0.
    FTable->Props(PropIndex)->SetValue(Count() > 0 ? std::clamp(Row, 0, Count() - 1) : 0);
}

int TGradientCatalogue::Mode() const {
    if (FTable->PropCount() <= PropMode) return GradientLinear;
    int v = 0;
    if (!TryCellTextToInt(FTable->Props(PropMode)->RawText(), v) || !GradientModePaints(v)) return GradientLinear;
    return v;
}

void TGradientCatalogue::SetMode(int Mode) {
    // A value that paints no shape is ignored, and the stored mode stays as it was.
    if (!GradientModePaints(Mode)) return;
    if (FTable->PropCount() < PropCount) FTable->AddPropCount(PropCount - FTable->PropCount());
    FTable->Props(PropMode)->SetValue(Mode);
}

TGradientStopList TGradientCatalogue::Stops(int Row) const {
    const TRow* r = RowAt(Row);
    // A missing row gives a list built from empty texts rather than an error.
    if (!r) return TGradientStopList::FromTexts(QString(), QString(), QString());
    return TGradientStopList::FromTexts(r->Items(CellColors)->Text(), r->Items(CellOpacities)->Text(),
                                        r->Items(CellPositions)->Text());
}

void TGradientCatalogue::SetStops(int Row, const TGradientStopList& Stops) {
    TRow* r = RowAt(Row);
    if (!r) return;
    r->Items(CellColors)->SetText(Stops.ColorsText());
    r->Items(CellOpacities)->SetText(Stops.OpacitiesText());
    r->Items(CellPositions)->SetText(Stops.PositionsText());
}

QString TGradientCatalogue::Name(int Row, int Language) const {
    const TRow* r = RowAt(Row);
    return r ? r->Items(NameCell(Language))->Text() : QString();
}

void TGradientCatalogue::SetName(int Row, int Language, const QString& Name) {
    if (TRow* r = RowAt(Row)) r->Items(NameCell(Language))->SetText(Name);
}

int TGradientCatalogue::Append(const TGradientStopList& Stops, const QString& Name) {
    auto row = std::make_unique<TRow>();
    TRow* r = FTable->AddItem(row.release(), false);
    for (int i = 0; i < RowCellCount; ++i) r->AddItem(QString());
    // The new row is last, so its index is Count() - 1; the name goes into both language cells.
    const int index = Count() - 1;
    SetStops(index, Stops);
    SetName(index, 0, Name);
    SetName(index, 2, Name);
    return index;
}

bool TGradientCatalogue::Delete(int Row) {
    // Refuses to remove the last remaining gradient, so this call never leaves the catalogue
    // empty. Example with chosen 5: deleting 2 chooses 4 (the same gradient), and deleting 5 keeps
    // 5, now the following gradient. Deleting the chosen last row 11 of 12 chooses 10.
    if (Count() <= 1 || Row < 0 || Row >= Count()) return false;
    // Read before removal, because ChosenIndex clamps against the current Count().
    const int chosen = ChosenIndex();
    FTable->RemoveItemByIndex(Row);
    SetChosenIndex(Row < chosen ? chosen - 1 : std::min(chosen, Count() - 1));
    return true;
}

} // namespace varnoti
