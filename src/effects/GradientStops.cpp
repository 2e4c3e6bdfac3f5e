/*
 * Reads, edits and writes the stop lists of gradient catalogue rows. FromTexts splits the three
 * "/" texts and mends them in order: colours first, which fix the stop count, then opacities, then
 * positions, then sorting. The edit methods insert each stop where its Pos() sorts, so a list that
 * starts in order stays in order. The three *Text methods join the fields back, and Build resolves
 * the list into the colour stops the fill paints with, padded out to 0 and 1.
 */
#include "effects/GradientStops.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {

constexpr QChar kSep = u'/';

// A list text split at "/"; an empty text is an empty list.
QStringList SplitList(const QString& S) {
    // A blank or whitespace-only text is an empty list; otherwise "a//b" gives three items, the
    // middle one empty.
    if (S.trimmed().isEmpty()) return {};
    return S.split(kSep);
}

// Only finite numbers are accepted, and V is left untouched on failure.
bool ParsePosition(const QString& S, double& V) {
    bool ok = false;
    const double d = S.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    V = d;
    return true;
}

double Held01(double V) { return std::isfinite(V) ? std::clamp(V, 0.0, 1.0) : 0.0; }

// Stops ordered by position; equal positions keep their order.
void SortByPosition(std::vector<TGradientStop>& Stops) {
    std::stable_sort(Stops.begin(), Stops.end(),
                     [](const TGradientStop& A, const TGradientStop& B) { return A.Pos() < B.Pos(); });
}

} // namespace

// Held to 0..1 first, then rounded to thousandths with trailing zeros chopped: 0.1284 gives
// "0.128", 0.5 gives "0.500" and then "0.5", 1.7 gives "1", and NaN gives "0".
QString GradientPositionText(double Position) {
    const int thousandths = Round(Held01(Position) * 1000.0);
    QString s = QString::number(thousandths / 1000.0, 'f', 3);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

// A position text that does not parse counts as 0 here; the stored text is not changed.
double TGradientStop::Pos() const {
    double v = 0.0;
    return ParsePosition(Position, v) ? Held01(v) : 0.0;
}

TColor TGradientStop::ColorWith(TColor Fore, TColor Back) const {
    switch (Kind) {
    case TStopColorKind::Fore: return Fore;
    case TStopColorKind::Back: return Back;
    case TStopColorKind::Fixed: break;
    }
    return Color;
}

TGradientStopList TGradientStopList::FromTexts(const QString& Colors, const QString& Opacities,
                                               const QString& Positions, QStringList* Problems) {
    auto problem = [Problems](const QString& Text) {
        if (Problems) Problems->append(Text);
    };
    QStringList colors = SplitList(Colors);
    const QStringList opacities = SplitList(Opacities);
    const QStringList positions = SplitList(Positions);

    if (colors.isEmpty()) {
        problem(QStringLiteral("the gradient has no colours; it goes from the foreground to the background colour"));
        // The two words become two stops, which then take the default opacities and evenly spread
        // positions.
        colors = {kForeColorWord, kBackColorWord};
    }
    if (colors.size() > MaxStops) {
        problem(QStringLiteral("the gradient has %1 colours; the first %2 are kept").arg(colors.size()).arg(MaxStops));
        colors = colors.mid(0, MaxStops);
    }
    const int n = static_cast<int>(colors.size());

    std::vector<TGradientStop> stops(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TGradientStop& s = stops[static_cast<size_t>(i)];
        const QString c = colors[i].trimmed();
        if (c == kForeColorWord) {
            s.Kind = TStopColorKind::Fore;
        } else if (c == kBackColorWord) {
            s.Kind = TStopColorKind::Back;
        } else {
            bool ok = false;
            // toInt reads a decimal integer; a value above 0xFFFFFF keeps only its low 24 bits, so
            // 0x1FF0000 becomes 0xFF0000.
            const int v = c.toInt(&ok);
            if (!ok) {
                problem(QStringLiteral("colour %1 (\"%2\") is no colour; it is black").arg(i + 1).arg(c.left(40)));
                s.Color = clBlack;
            } else if (v > 0xFFFFFF) {
                problem(QStringLiteral("colour %1 is out of range").arg(i + 1));
                s.Color = v & 0xFFFFFF;
            } else {
                // A negative value names a system colour.
                s.Color = v;
            }
        }
    }

    // A missing opacity stays 100, and extra opacities are ignored once the count mismatch has
    // been told.
    if (opacities.size() != n)
        problem(QStringLiteral("%1 opacities for %2 colours").arg(opacities.size()).arg(n));
    for (int i = 0; i < n; ++i) {
        TGradientStop& s = stops[static_cast<size_t>(i)];
        s.Opacity = 100;
        if (i >= opacities.size()) continue;
        bool ok = false;
        const double v = opacities[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            problem(QStringLiteral("opacity %1 is no number; it is 100").arg(i + 1));
        } else {
            // Rounded before the range check, so 100.4 becomes 100 and raises no problem.
            const int p = Round(v);
            if (p < 0 || p > 100) problem(QStringLiteral("opacity %1 is out of 0..100").arg(i + 1));
            s.Opacity = std::clamp(p, 0, 100);
        }
    }

    // A count mismatch, or the first position that does not parse, makes every position even; for
    // example, n = 3 gives "0", "0.5", "1", and n = 1 gives "0".
    bool spread = positions.size() != n;
    if (spread) problem(QStringLiteral("%1 positions for %2 colours; they are spread evenly").arg(positions.size()).arg(n));
    for (int i = 0; i < n && !spread; ++i) {
        double v = 0.0;
        if (!ParsePosition(positions[i], v)) {
            problem(QStringLiteral("position %1 is no number; the positions are spread evenly").arg(i + 1));
            spread = true;
            break;
        }
        if (v < 0.0 || v > 1.0) {
            problem(QStringLiteral("position %1 is out of 0..1").arg(i + 1));
            // An out-of-range value is rewritten held and rounded; a valid one keeps its trimmed
            // text as written.
            stops[static_cast<size_t>(i)].Position = GradientPositionText(v);
        } else {
            stops[static_cast<size_t>(i)].Position = positions[i].trimmed();
        }
    }
    if (spread) {
        for (int i = 0; i < n; ++i)
            stops[static_cast<size_t>(i)].Position = GradientPositionText(n > 1 ? double(i) / (n - 1) : 0.0);
    }
    // Compares by Pos(), and SortByPosition's stable sort keeps stops at equal positions in their
    // stored order.
    if (!std::is_sorted(stops.begin(), stops.end(),
                        [](const TGradientStop& A, const TGradientStop& B) { return A.Pos() < B.Pos(); })) {
        problem(QStringLiteral("the positions are not in order; the stops are sorted"));
        SortByPosition(stops);
    }
    return TGradientStopList(std::move(stops));
}

QString TGradientStopList::ColorsText() const {
    QStringList l;
    for (const TGradientStop& s : FStops) {
        switch (s.Kind) {
        case TStopColorKind::Fore: l << kForeColorWord; break;
        case TStopColorKind::Back: l << kBackColorWord; break;
        case TStopColorKind::Fixed: l << QString::number(s.Color); break;
        }
    }
    return l.join(kSep);
}

QString TGradientStopList::OpacitiesText() const {
    QStringList l;
    for (const TGradientStop& s : FStops) l << QString::number(s.Opacity);
    return l.join(kSep);
}

QString TGradientStopList::PositionsText() const {
    QStringList l;
    for (const TGradientStop& s : FStops) l << s.Position;
    return l.join(kSep);
}

int TGradientStopList::AddStop(double Position, TStopColorKind Kind, TColor Color, int Opacity) {
    if (Count() >= MaxStops) return -1;
    TGradientStop s;
    s.Kind = Kind;
    s.Color = Color;
    s.Opacity = std::clamp(Opacity, 0, 100);
    s.Position = GradientPositionText(Position);
    const double p = s.Pos();
    // upper_bound puts the new stop after those at the same position; with stops at 0, 0.5 and 1,
    // a new stop at 0.5 gets index 2.
    auto at = std::upper_bound(FStops.begin(), FStops.end(), p,
                               [](double V, const TGradientStop& S) { return V < S.Pos(); });
    at = FStops.insert(at, s);
    return static_cast<int>(at - FStops.begin());
}

bool TGradientStopList::DeleteStop(int Index) {
    // Refuses while only two stops remain, as CanDelete says.
    if (!CanDelete() || Index < 0 || Index >= Count()) return false;
    FStops.erase(FStops.begin() + Index);
    return true;
}

// The stop is erased before counting so it does not count itself. With stops at 0, 0.3, 0.6 and 1,
// moving index 1 to 0.6 gives index 1, before the old 0.6. Moving index 2 to 0.3 gives index 2,
// after the old 0.3.
int TGradientStopList::MoveStop(int Index, double Position) {
    if (Index < 0 || Index >= Count()) return Index;
    TGradientStop s = FStops[static_cast<size_t>(Index)];
    s.Position = GradientPositionText(Position);
    FStops.erase(FStops.begin() + Index);
    const double p = s.Pos();
    // Stops at the same position keep their order with the moved one: a
    // stop dragged onto a neighbour does not jump over it.
    int to = 0;
    for (int j = 0; j < Count(); ++j) {
        const double q = FStops[static_cast<size_t>(j)].Pos();
        if (q < p || (q == p && j < Index)) ++to;
    }
    auto at = FStops.begin() + to;
    at = FStops.insert(at, s);
    return static_cast<int>(at - FStops.begin());
}

void TGradientStopList::SetFixedColor(int Index, TColor Color) {
    if (Index < 0 || Index >= Count()) return;
    // Setting a colour also makes the stop Fixed, so it no longer follows the tool's colours.
    FStops[static_cast<size_t>(Index)].Kind = TStopColorKind::Fixed;
    FStops[static_cast<size_t>(Index)].Color = Color;
}

void TGradientStopList::SetColorKind(int Index, TStopColorKind Kind) {
    if (Index < 0 || Index >= Count()) return;
    FStops[static_cast<size_t>(Index)].Kind = Kind;
}

void TGradientStopList::SetOpacity(int Index, int Percent) {
    if (Index < 0 || Index >= Count()) return;
    FStops[static_cast<size_t>(Index)].Opacity = std::clamp(Percent, 0, 100);
}

TGradientColorStops TGradientStopList::Build(TColor Fore, TColor Back, int ToolOpacity) const {
    TGradientColorStops out;
    if (FStops.empty()) return out;
    // The tool opacity scales each stop's percent; for example, ToolOpacity 255 with opacity 40
    // gives alpha 102, and ToolOpacity 128 with opacity 100 gives 128.
    const double tool = std::clamp(ToolOpacity, 0, 255) / 255.0;
    for (const TGradientStop& s : FStops) {
        const int alpha = std::clamp(Round(tool * s.Opacity * 2.55), 0, 255);
        out.Colors.push_back(Color32(s.ColorWith(Fore, Back), static_cast<uint8_t>(alpha)));
        out.Positions.push_back(static_cast<float>(s.Pos()));
    }
    // Pos() holds positions to 0..1, so an exact compare is enough. The padding repeats the end
    // colour, which the fill shows flat beyond the outer stops.
    if (out.Positions.front() != 0.0f) {
        out.Colors.insert(out.Colors.begin(), out.Colors.front());
        out.Positions.insert(out.Positions.begin(), 0.0f);
    }
    if (out.Positions.back() != 1.0f) {
        out.Colors.push_back(out.Colors.back());
        out.Positions.push_back(1.0f);
    }
    return out;
}

// Equality compares the written texts, so lists differing only in how a position is spelled ("0.5"
// against "0.50") are unequal.
bool TGradientStopList::operator==(const TGradientStopList& O) const {
    return ColorsText() == O.ColorsText() && OpacitiesText() == O.OpacitiesText() &&
           PositionsText() == O.PositionsText();
}

} // namespace varnoti
