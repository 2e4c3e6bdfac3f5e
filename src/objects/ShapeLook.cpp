/*
 * Moves an object's look between its fields and object-table row cells through one static table of
 * TLookProperty entries. Each entry ties a cell and a member pointer to a codec, paste data and an
 * optional read fix. Writing and reading walk the table, visit the member pointer and pick the
 * cell conversion by the field's type, so one entry drives both directions. Entries whose
 * LongOnly() holds are skipped on rows of ShortLength cells or fewer. Only keyed entries can be
 * set by name through FindKey and SetLookKey.
 */
#include "objects/ShapeLook.h"

#include "base/Numbers.h"
#include "tables/RowCells.h"

#include <cmath>

namespace varnoti {

// 12.3456 becomes 12346 thousandths and reads "12.346", 1.5 reads "1.5", and -0.25 reads "-0.25".
// NaN and infinities write "0".
QString AngleCellText(double V) {
    if (!std::isfinite(V)) return QStringLiteral("0");
    // Thousandths as an exact integer, so the text never shows binary noise.
    const int64_t k = Round64(V * 1000.0);
    const bool neg = k < 0;
    const int64_t a = neg ? -k : k;
    QString s = QString::number(a / 1000);
    int64_t frac = a % 1000;
    if (frac != 0) {
        // Padding to three digits keeps leading zeros: 0.05 has fraction 50, which becomes "050"
        // and, once trailing zeros go, "05".
        QString f = QStringLiteral("%1").arg(frac, 3, 10, QChar(u'0'));
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.' + f;
    }
    // The sign is added to the whole text afterward, because the integer part of -0.25 is 0 and
    // would not carry a minus by itself.
    return neg ? u'-' + s : s;
}

namespace {
// A stored 0 reads back as the default edging width; other values pass through unchanged.
int EdgingWidthRead(int V) { return V == 0 ? ObjCell::DefaultEdgingWidth : V; }
} // namespace

const std::vector<TLookProperty>& TShapeLook::Properties() {
    using C = TLookCodec;
    using L = TShapeLook;
    namespace K = ObjCell;
    // Table order is the order in which cells are written, read and, within one paste mode,
    // collected.
    static const std::vector<TLookProperty> table = {
        {"Color", K::Color, C::Int, 1, 0, &L::FColor},
        {"FillColor", K::FillColor, C::Int, 4, 0, &L::FFillColor},
        {"Opacity", K::Opacity, C::Int, 5, 0, &L::FOpacity},
        {"OutWidth", K::OutWidth, C::Int, 2, 0, &L::FOutWidth},
        {"Angle", K::Angle, C::Angle, 0, 0, &L::FAngle},
        {"IsOutline", K::IsOutline, C::Bool, 1, 0, &L::FIsOutline},
        {"IsFill", K::IsFill, C::Bool, 4, 0, &L::FIsFill},
        {"PenStyle", K::PenStyle, C::Int, 3, 0, &L::FPenStyle},
        {"ShadowMode", K::ShadowMode, C::Int, 6, 0, &L::FShadowMode},
        {"ReflectMode", K::ReflectMode, C::Int, 7, 0, &L::FReflectMode},
        {"GradientMode", K::GradientMode, C::Int, 8, 0, &L::FGradientMode},
        {nullptr, K::ShadowAngle, C::Int, 6, 70, &L::FShadowAngle},
        {nullptr, K::ShadowDistance, C::Int, 6, 70, &L::FShadowDistance},
        {nullptr, K::ShadowZoomValue, C::Int, 6, 70, &L::FShadowZoomValue},
        {nullptr, K::ShadowBlurSize, C::Int, 6, 70, &L::FShadowBlurSize},
        {nullptr, K::ShadowColor, C::Int, 6, 70, &L::FShadowColor},
        {nullptr, K::ShadowOpacity, C::Int, 6, 70, &L::FShadowOpacity},
        {nullptr, K::ShadowInner, C::Bool, 6, 70, &L::FShadowInner},
        {nullptr, K::ReflectDistance, C::Int, 7, 80, &L::FReflectDistance},
        {nullptr, K::ReflectBlurSize, C::Int, 7, 80, &L::FReflectBlurSize},
        {nullptr, K::ReflectOpacity, C::Int, 7, 80, &L::FReflectOpacity},
        {nullptr, K::ReflectHeight, C::Int, 7, 80, &L::FReflectHeight},
        {nullptr, K::GradientHatchMode, C::Int, 8, 90, &L::FGradientHatchMode},
        {nullptr, K::GradientHatchForeColor, C::Int, 8, 90, &L::FGradientHatchForeColor},
        {nullptr, K::GradientHatchBackColor, C::Int, 8, 90, &L::FGradientHatchBackColor},
        {nullptr, K::GradientColor, C::Text, 8, 90, &L::FGradientColor},
        {nullptr, K::GradientOpacity, C::Text, 8, 90, &L::FGradientOpacity},
        {nullptr, K::GradientPosition, C::Text, 8, 90, &L::FGradientPosition},
        {nullptr, K::GradientFillMode, C::Int, 8, 90, &L::FGradientFillMode},
        {nullptr, K::GradientLinearAngle, C::Int, 8, 90, &L::FGradientLinearAngle},
        {nullptr, K::GradientTextureFileName, C::EscapedText, 8, 90, &L::FGradientTextureFileName},
        {nullptr, K::GradientEdgingWidth, C::Int, 8, 90, &L::FGradientEdgingWidth, &EdgingWidthRead},
        {nullptr, K::GradientGammaCorrected, C::Bool, 8, 90, &L::FGradientGammaCorrected},
    };
    return table;
}

// A linear, case-sensitive search; entries without a key are never matched, and the first equal
// key wins.
const TLookProperty* TShapeLook::FindKey(const QString& Key) {
    for (const TLookProperty& p : Properties())
        if (p.Key && Key == QLatin1String(p.Key)) return &p;
    return nullptr;
}

// Mode 0 gathers modes 1 to 8 in turn, and any other mode gathers only its own entries. An entry
// is added only when the source row is longer than its minimum source length. Cells are appended
// to what Cells already holds, without removing duplicates.
void TShapeLook::AddPasteCells(int Mode, int SourceLength, std::vector<int>& Cells) {
    for (int m = 1; m <= 8; ++m) {
        if (Mode != 0 && Mode != m) continue;
        for (const TLookProperty& p : Properties())
            if (p.PasteMode == m && SourceLength > p.PasteSourceLength) Cells.push_back(p.Cell);
    }
}

void TShapeLook::WriteLookCells(TRow& Row) const {
    const bool longRow = Row.ItemCount() > ObjCell::ShortLength;
    for (const TLookProperty& p : Properties()) {
        if (p.LongOnly() && !longRow) continue;
        // The branch is chosen at compile time from the field's type. A float goes through
        // AngleCellText, a QString is escaped only for the EscapedText codec, and any other type
        // is written as an int.
        std::visit(
            [&](auto field) {
                const auto& v = this->*field;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    SetRowBool(Row, p.Cell, v);
                } else if constexpr (std::is_same_v<T, float>) {
                    SetRowText(Row, p.Cell, AngleCellText(v));
                } else if constexpr (std::is_same_v<T, QString>) {
                    SetRowText(Row, p.Cell, p.Codec == TLookCodec::EscapedText ? EscapeTableText(v) : v);
                } else {
                    SetRowInt(Row, p.Cell, v);
                }
            },
            p.Field);
    }
}

void TShapeLook::ReadLookCells(const TRow& Row) {
    const bool longRow = Row.ItemCount() > ObjCell::ShortLength;
    for (const TLookProperty& p : Properties()) {
        if (p.LongOnly() && !longRow) continue;
        std::visit(
            [&](auto field) {
                auto& v = this->*field;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    v = RowBool(Row, p.Cell);
                } else if constexpr (std::is_same_v<T, float>) {
                    v = static_cast<float>(RowReal(Row, p.Cell));
                } else if constexpr (std::is_same_v<T, QString>) {
                    const QString s = RowText(Row, p.Cell);
                    v = p.Codec == TLookCodec::EscapedText ? UnescapeTableText(s) : s;
                } else {
                    // The read fix applies only to int fields, and after the raw cell is read.
                    const int i = RowInt(Row, p.Cell);
                    v = p.ReadFix ? p.ReadFix(i) : i;
                }
            },
            p.Field);
    }
}

// Fields of bool, float or int type are set: a bool takes any non-zero V as true, and a float
// takes whole values. A field of another type, such as a QString, is left as it was, yet the call
// still returns true because the key exists.
bool TShapeLook::SetLookKey(const QString& Key, int V) {
    const TLookProperty* p = FindKey(Key);
    if (!p) return false;
    std::visit(
        [&](auto field) {
            auto& v = this->*field;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) v = V != 0;
            else if constexpr (std::is_same_v<T, float>) v = static_cast<float>(V);
            else if constexpr (std::is_same_v<T, int>) v = V;
        },
        p->Field);
    return true;
}

} // namespace varnoti
