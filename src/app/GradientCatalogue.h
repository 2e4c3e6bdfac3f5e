#pragma once
// The catalogue of named gradients of the gradient tool, kept in
// "Gradient.db" of the data folder. Table cells: 1 the chosen gradient's
// row, 2 the tool's shape (0 linear, 1 radial, 3 reflected, 4 diamond),
// 9 the table's version (10). Row cells: 1 colours, 2 opacities, 3
// positions (lists joined by "/", see GradientStops.h), 10 the Chinese and
// 12 the English name (the name of language column L is cell 10 + L).
//
// No widgets here: the gradient tool's panel and the gradient editor work
// through this class.

#include "effects/GradientStops.h"
#include "tables/KrDataTable.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace varnoti {

class TGradientCatalogue {
public:
    static constexpr int CellColors = 1;
    static constexpr int CellOpacities = 2;
    static constexpr int CellPositions = 3;
    static constexpr int CellName = 10; // + language column (0 or 2)
    static constexpr int RowCellCount = 13;
    static constexpr int PropIndex = 1;
    static constexpr int PropMode = 2;
    static constexpr int PropVersion = 9;
    static constexpr int PropCount = 10;
    static constexpr int Version = 10;
    static constexpr int BuiltInCount = 12;
    // A stored catalogue longer than this is cut (untrusted file).
    static constexpr int MaxRows = 1000;
    static inline const QString FileName = QStringLiteral("Gradient.db");

    TGradientCatalogue();
    TGradientCatalogue(const TGradientCatalogue& O);
    TGradientCatalogue& operator=(const TGradientCatalogue& O);

    // Reads the file. A missing, damaged or empty file gives the built-in
    // gradients. Rows and table cells that do not fit are mended; what was
    // mended is in Problems() (a damaged file itself is not reported).
    void Load(const QString& Path);
    // Writes the file (raises on failure).
    void Save(const QString& Path);
    // The twelve built-in gradients and the first-run table cells.
    void BuildDefaults();
    const QStringList& Problems() const { return FProblems; }

    int Count() const { return FTable->ItemCount(); }
    // The chosen row, always within 0..Count() - 1.
    int ChosenIndex() const;
    void SetChosenIndex(int Row);
    // The tool's shape; a value that is no shape reads as linear.
    int Mode() const;
    void SetMode(int Mode);

    TGradientStopList Stops(int Row) const;
    void SetStops(int Row, const TGradientStopList& Stops);
    // Name in a language column (0 Chinese, 2 English; others read as 0).
    QString Name(int Row, int Language) const;
    void SetName(int Row, int Language, const QString& Name);
    // Appends a gradient named Name in both languages; its row.
    int Append(const TGradientStopList& Stops, const QString& Name);
    // Deletes a row, never the only one. The chosen row stays the same
    // gradient; when the chosen row itself goes, the one after it is chosen,
    // or the one before when it was the last.
    bool Delete(int Row);

    const TDataTable& Table() const { return *FTable; }

private:
    static std::unique_ptr<TDataTable> NewTable();
    TRow* RowAt(int Row) const;
    void Mend();

    std::unique_ptr<TDataTable> FTable;
    QStringList FProblems;
};

// The catalogue of the editor window (null while no window has one): the
// gradient tool takes its stops from there.
TGradientCatalogue* WindowGradientCatalogue();
void SetWindowGradientCatalogue(TGradientCatalogue* Catalogue);

} // namespace varnoti
