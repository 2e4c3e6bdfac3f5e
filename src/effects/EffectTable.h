#pragma once
// The effect table: one entry per effect or filter, with its mode, its name,
// its parameters (kind, range, default, step) and the function that applies
// it to a picture. Dialogs, previews, the catalogue, batch replay and the
// bad-input sweep iterate this table instead of knowing each effect.
//
// A parameter vector holds one number per parameter, in the entry's order:
// integers and choices as whole numbers, booleans as 0 or 1, colours as
// TColor values (blue-green-red, 0..0xFFFFFF). ApplyEffect limits every value
// to its parameter's range first (ClampEffectValues), so an entry's function
// never sees a value outside it.

#include "base/Colors.h"
#include "base/Errors.h"
#include "gfx/Bitmap32.h"
#include "objects/DocumentTypes.h" // TEffectMode (a header-only enumeration)

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace varnoti {

enum class TEffectParamKind { Integer, Real, Bool, Color, Choice };

// Where the editor offers an effect.
enum class TEffectOffer {
    Immediate,   // applied at once from the catalogue (no dialog)
    OneValue,    // one-value dialog (EffectDo)
    MultiValue,  // multi-value dialog (EffectDo2)
    Edge,        // edge dialog (EffectDoDirection)
    ColorAdjust, // colour-adjustment dialog (ImageAdjust)
    Brush,       // effect brush: the entry computes the picture the brush paints from
    Object,      // used by object painting (shadow and reflection blur)
};

struct TEffectParam {
    QString Name; // stable key ("Radius", "Edges", ...)
    TEffectParamKind Kind = TEffectParamKind::Integer;
    double Min = 0;
    double Max = 0;
    double Default = 0;
    double Step = 1;
    QString CaptionZh; // slider label, Chinese
    QString CaptionEn; // slider label, English
    // Cell of the action record that keeps this value (3 and up), -1 when the
    // record does not keep it.
    int ActionCell = -1;
    // Cell of ConfigTable row 2 where the dialog or brush remembers the last
    // value, -1 when it starts from Default every time.
    int ConfigCell = -1;
    // Item names of a Choice parameter (Min 0, Max = count - 1).
    QStringList Choices;
};

using TEffectValues = std::vector<double>;

// What some effects need besides the picture and the values.
struct TEffectContext {
    // The catalogue row's texture picture (scene effects). Without one those
    // effects leave out their texture layer.
    const TBitmap32* Texture = nullptr;
};

// Applies an effect to the whole bitmap with values already limited to their ranges.
using TEffectFunction = void (*)(TBitmap32& bmp, const TEffectValues& values, const TEffectContext& context);

struct TEffectEntry {
    TEffectMode Mode = emNone; // emNone for a filter that has no effect mode
    QString Name;              // stable key, unique ("Blur", "Smooth", ...)
    // Language-table text of the dialog title (section, index); -1 when the
    // title is the caption below.
    int LangSection = -1;
    int LangIndex = -1;
    QString CaptionZh;
    QString CaptionEn;
    TEffectOffer Offer = TEffectOffer::OneValue;
    std::vector<TEffectParam> Params;
    TEffectFunction Function = nullptr;
    bool NeedsTexture = false; // scene effects: the texture comes from the catalogue row
    bool UsesRandom = false;   // noise or torn edges: results depend on the filter generator

    int ParamCount() const { return static_cast<int>(Params.size()); }
    // Index of the parameter with that name, -1 when there is none.
    int ParamIndex(const QString& name) const;
    // Every parameter at its default.
    TEffectValues Defaults() const;
};

// A vector that does not fit an entry (wrong length).
class EEffectParamError : public EVarnotiError {
public:
    using EVarnotiError::EVarnotiError;
};

// Every effect and filter, in a fixed order: the effect modes by ordinal, then
// the filters without a mode.
const std::vector<TEffectEntry>& EffectTable();

// nullptr when no entry has that mode (emNone, or a mode applied elsewhere:
// rotate, skew, transform, highlighter and the warp brushes).
const TEffectEntry* FindEffect(TEffectMode mode);
const TEffectEntry* FindEffect(const QString& name);

// One value limited to its parameter: integers, colours and choices rounded
// (halves to even) and clamped; reals clamped; booleans 0 or 1 (any value
// other than 0 is 1). NaN gives the default; infinities the nearer limit.
double ClampEffectValue(const TEffectParam& param, double value);
// The whole vector limited; raises EEffectParamError when its length is not
// the entry's parameter count.
TEffectValues ClampEffectValues(const TEffectEntry& entry, const TEffectValues& values);

// Applies the entry to bmp with the values limited first (wrong length
// raises EEffectParamError before anything changes). With a rectangle only
// that part of bmp (clipped to it) is worked on, as if it were a picture of
// its own; the rest stays. The picture's size never changes.
void ApplyEffect(const TEffectEntry& entry, TBitmap32& bmp, const TEffectValues& values,
                 const TEffectContext& context = {}, std::optional<QRect> rect = std::nullopt);

// The values a stored action record gives the entry: each parameter with an
// ActionCell takes cell(ActionCell), the others their defaults. Batch replay
// reads records this way.
TEffectValues EffectValuesFromAction(const TEffectEntry& entry, const std::function<double(int cell)>& cell);

} // namespace varnoti
