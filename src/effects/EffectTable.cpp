// Lookup, value limits and application of the effect table; the entries
// themselves are in EffectTableData.cpp.

#include "effects/EffectTable.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

// Defined in EffectTableData.cpp.
std::vector<TEffectEntry> BuildEffectTable();

// Scans Params in order and returns the first parameter whose Name matches exactly (QString
// equality, so case counts). An entry with no parameters, or an unknown name, gives -1.
int TEffectEntry::ParamIndex(const QString& name) const {
    for (size_t i = 0; i < Params.size(); ++i)
        if (Params[i].Name == name) return static_cast<int>(i);
    return -1;
}

// The vector follows Params order and has exactly ParamCount values, so it always passes the
// length check in ClampEffectValues.
TEffectValues TEffectEntry::Defaults() const {
    TEffectValues v;
    v.reserve(Params.size());
    for (const TEffectParam& p : Params) v.push_back(p.Default);
    return v;
}

// A function-local static: BuildEffectTable runs once, on the first call. The vector is never
// changed afterwards, so pointers that FindEffect returns into it stay valid for the rest of the
// program.
const std::vector<TEffectEntry>& EffectTable() {
    static const std::vector<TEffectEntry> table = BuildEffectTable();
    return table;
}

// emNone is refused before the scan, so filters without an effect mode can only be reached by
// name. Otherwise the first entry with that mode is returned.
const TEffectEntry* FindEffect(TEffectMode mode) {
    if (mode == emNone) return nullptr;
    for (const TEffectEntry& e : EffectTable())
        if (e.Mode == mode) return &e;
    return nullptr;
}

const TEffectEntry* FindEffect(const QString& name) {
    for (const TEffectEntry& e : EffectTable())
        if (e.Name == name) return &e;
    return nullptr;
}

// NaN is tested first because std::clamp compares with <, and NaN fails every comparison, so it
// would pass through unchanged. Infinities need no case of their own: clamping sends them to Min
// or Max.
double ClampEffectValue(const TEffectParam& param, double value) {
    if (std::isnan(value)) return param.Default;
    switch (param.Kind) {
    case TEffectParamKind::Bool:
        // Any non-zero value, including an infinity, becomes 1.
        return value != 0 ? 1.0 : 0.0;
    case TEffectParamKind::Real:
        return std::clamp(value, param.Min, param.Max);
    // These three kinds leave the switch and share the clamp-then-round below. For example, Radius
    // 1..80 given 80.6 clamps to 80 and stays 80, and -1e300 becomes 1.
    case TEffectParamKind::Integer:
    case TEffectParamKind::Color:
    case TEffectParamKind::Choice:
        break;
    }
    // Clamp before rounding: Round saturates at the int range, and the limits
    // themselves are whole numbers.
    return static_cast<double>(Round(std::clamp(value, param.Min, param.Max)));
}

TEffectValues ClampEffectValues(const TEffectEntry& entry, const TEffectValues& values) {
    // The length is checked before anything else, so a wrong vector raises before any value is
    // read or any pixel touched.
    if (values.size() != entry.Params.size())
        throw EEffectParamError(QStringLiteral("Effect \"%1\" takes %2 parameter(s), not %3")
                                    .arg(entry.Name)
                                    .arg(entry.Params.size())
                                    .arg(values.size()));
    TEffectValues out(values.size());
    for (size_t i = 0; i < values.size(); ++i) out[i] = ClampEffectValue(entry.Params[i], values[i]);
    return out;
}

void ApplyEffect(const TEffectEntry& entry, TBitmap32& bmp, const TEffectValues& values, const TEffectContext& context,
                 std::optional<QRect> rect) {
    // Clamping comes before the empty and no-function checks, so a wrong-length vector raises even
    // when nothing would be drawn.
    const TEffectValues v = ClampEffectValues(entry, values);
    if (!entry.Function || bmp.Empty()) return;
    // A rectangle that covers the whole bitmap is treated like no rectangle: the function works in
    // place, with no copy.
    if (!rect || rect->normalized().contains(bmp.BoundsRect())) {
        entry.Function(bmp, v, context);
        return;
    }
    // Only the part inside the bitmap is kept. For example, (-10,-10)-(49,49) on 100 x 100 gives
    // (0,0)-(49,49).
    const QRect r = rect->normalized() & bmp.BoundsRect();
    if (r.isEmpty()) return;
    // The part is worked on as a picture of its own (edges, vignettes and
    // blurs see its borders), then copied back.
    TBitmap32 part(r.width(), r.height());
    for (int y = 0; y < r.height(); ++y) {
        const TColor32* s = bmp.ScanLine(r.top() + y) + r.left();
        std::copy(s, s + r.width(), part.ScanLine(y));
    }
    entry.Function(part, v, context);
    // If the function resized the part, its pixels no longer line up with r. The copy-back is then
    // skipped and bmp keeps its old pixels and size.
    if (part.Width() != r.width() || part.Height() != r.height()) return;
    for (int y = 0; y < r.height(); ++y) {
        const TColor32* s = part.ScanLine(y);
        std::copy(s, s + r.width(), bmp.ScanLine(r.top() + y) + r.left());
    }
}

// cell is called only for parameters that have an ActionCell. The result is clamped, so a NaN from
// a record becomes the default, and a wrong count cannot arise.
TEffectValues EffectValuesFromAction(const TEffectEntry& entry, const std::function<double(int cell)>& cell) {
    TEffectValues v;
    v.reserve(entry.Params.size());
    for (const TEffectParam& p : entry.Params) v.push_back(p.ActionCell >= 0 ? cell(p.ActionCell) : p.Default);
    return ClampEffectValues(entry, v);
}

} // namespace varnoti
