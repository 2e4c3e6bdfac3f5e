#pragma once
// The effect catalogue: the table of effects shown as thumbnails beside the
// picture (four tabs), its built-in rows, which dialog each mode opens, and
// the fixed-value previews of its thumbnails.

#include "gfx/Bitmap32.h"
#include "objects/DocumentTypes.h"
#include "tables/KrDataTable.h"

#include <QString>

namespace varnoti {

// Cells of a catalogue row.
namespace CatCell {
constexpr int Category = 1;
constexpr int NameZh = 2;
constexpr int NameEn = 4;
constexpr int Mode = 5;
constexpr int ThumbWidth = 6;
constexpr int ThumbHeight = 7;
constexpr int Hover = 9;
constexpr int PreviewValue = 10;
constexpr int Texture = 14;
constexpr int TextureSize = 15;
constexpr int SecondSize = 16;
constexpr int Count = 17;
} // namespace CatCell

// Property cells of the catalogue.
namespace CatProp {
constexpr int CategoriesZh = 0;
constexpr int CategoriesEn = 2;
constexpr int LastTab = 8;
constexpr int ShowCaptions = 9;
} // namespace CatProp

constexpr int EffectCategoryCount = 4;
constexpr int BuiltInEffectRowCount = 28;
// Above this many pixels the slow effects ask before they start.
constexpr qint64 LargeEffectPixels = 8000000;

// Adds the built-in rows (and the property cells) to Catalog.
void AddBuiltInEffectRows(TDataTable& Catalog);
// Fills Catalog from MediaDir's catalogue file, or with the built-in rows
// when that gives none. Rows without a texture picture get the built-in one
// of their texture name, when there is one.
void LoadEffectCatalogue(TDataTable& Catalog, const QString& MediaDir);

// The texture picture a row carries (first data object); null when none.
const TBitmap32* EffectRowTexture(const TRow& Row);
void SetEffectRowTexture(TRow& Row, TBitmap32 Texture);
// A texture drawn in code for a built-in scene row ("sunshine.jpg", ...);
// empty for an unknown name.
TBitmap32 BuiltInEffectTexture(const QString& FileName, int Width = 480, int Height = 360);

// How the editor offers a mode chosen in the catalogue.
enum class TEffectDialogKind { None, Immediate, OneValue, MultiValue, Edge, ColorAdjust };
TEffectDialogKind EffectDialogOf(TEffectMode Mode);
// Whether the mode asks before working on more than LargeEffectPixels.
bool EffectAsksForLargePictures(TEffectMode Mode);

// The thumbnail preview of a row: the mode applied to T with the fixed
// values of the catalogue (V = the row's preview value). Texture may be null.
void ApplyEffectPreview(TBitmap32& T, TEffectMode Mode, int V, const TBitmap32* Texture);

} // namespace varnoti
