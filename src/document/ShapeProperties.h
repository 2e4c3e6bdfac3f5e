#pragma once
// Object properties: the keys the window's property controls set on the
// selected objects, copying and pasting properties between objects, the
// default-property table "Property1.db" (one template row per kind) and the
// built-in style catalogue.

#include "objects/DocumentTypes.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <vector>

namespace varnoti {

class TImageDraw;
class TImgShape;

// ---- The default-property table.
constexpr int PropertyTableVersion = 13;
// Property cell holding the table's version.
constexpr int PropertyVersionCell = 9;
inline const QString PropertyFileName = QStringLiteral("Property1.db");

// The built-in default rows (row index = TShapeType ordinal) as first
// shipped, replacing whatever Table held; no version is set, so the version
// steps bring them up to date like an old file. FontName and DefaultText
// fill the font and text cells of the text and callout rows.
void BuildDefaultPropertyRows(TDataTable& Table, const QString& FontName, const QString& DefaultText);
// The version steps for a table read from an older file (version in
// property cell 9); a current table is left alone.
void UpgradePropertyTable(TDataTable& Table);
// Loads "Property1.db" (check bytes, table cipher); a missing, damaged or
// empty file gives the built-in rows. Then the version steps.
void LoadPropertyTable(TDataTable& Table, const QString& FileName, const QString& FontName,
                       const QString& DefaultText);

// ---- The style catalogue: one object-row template per offered style; cell 0
// the style's position in its kind's list, cell 1 the kind, cell 2 the style id.
namespace StyleCell {
constexpr int Position = 0;
constexpr int Kind = 1;
constexpr int StyleId = 2;
} // namespace StyleCell
// Style ids of a kind in list order (empty for kinds without styles).
std::vector<int> StyleIdsOfKind(int ShapeType);
void BuildStyleCatalogue(TDataTable& Table);

// ---- Operations on the selected objects of a document.
class TShapeProperties {
public:
    explicit TShapeProperties(TImageDraw& ADraw) : FDraw(ADraw) {}

    void SetProperty(const QString& AName, int V, bool IsDraw);
    void SetPropertyStr(const QString& AName, const QString& V, bool IsDraw);
    void CopyProperty();
    bool PastePropEnabled() const;
    void PasteProperty(int Mode);

    // The cells PasteProperty takes for Mode from a source row of SourceLength
    // cells into an object of kind TargetKind.
    static std::vector<int> PasteCells(int Mode, int SourceLength, int TargetKind);
    // The property keys the document knows.
    static const std::vector<QString>& PropertyKeys();

private:
    // Selected objects in selection order (ids without a live object skipped).
    std::vector<TImgShape*> SelectedShapes() const;
    TRow* RowOf(const TImgShape& Shape) const;

    TImageDraw& FDraw;
};

} // namespace varnoti
