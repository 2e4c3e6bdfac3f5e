#pragma once
// The stops of a named gradient as a catalogue row keeps them: three texts
// joined by "/" (colours, opacities in percent, positions 0..1), a colour
// being a TColor number or one of the words "ForeColor" / "BackColor" that
// follow the gradient tool's two colours. TGradientStopList reads them
// (mending what does not fit), edits them the way the gradient editor does
// and builds the colour stops the gradient fill paints with.

#include "base/Colors.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace varnoti {

inline const QString kForeColorWord = QStringLiteral("ForeColor");
inline const QString kBackColorWord = QStringLiteral("BackColor");

enum class TStopColorKind { Fixed, Fore, Back };

struct TGradientStop {
    TStopColorKind Kind = TStopColorKind::Fixed;
    TColor Color = clBlack; // used when Kind is Fixed
    int Opacity = 100;      // percent, 0..100
    // The position as stored (kept as written, so "0.128" stays "0.128").
    QString Position = QStringLiteral("0");
    double Pos() const;
    // The stop's colour with the tool's colours for the two words.
    TColor ColorWith(TColor Fore, TColor Back) const;
};

// What the gradient fill takes: ARGB colours with their positions 0..1,
// ascending, the first at 0 and the last at 1.
struct TGradientColorStops {
    std::vector<TColor32> Colors;
    std::vector<float> Positions;
};

class TGradientStopList {
public:
    // The editor offers no more stops than this; longer stored lists are cut.
    static constexpr int MaxStops = 20;

    TGradientStopList() = default;
    explicit TGradientStopList(std::vector<TGradientStop> Stops) : FStops(std::move(Stops)) {}

    // Reads the three lists of a row. What does not fit is mended and told
    // in Problems (when given): no colours give ForeColor to BackColor; a
    // colour that is no number becomes black; a missing or bad opacity is
    // 100 and others are held to 0..100; when the positions are not one
    // number per colour they are spread evenly; positions are held to 0..1
    // and the stops put in order of position (equal ones keep their order);
    // stops past MaxStops are dropped.
    static TGradientStopList FromTexts(const QString& Colors, const QString& Opacities, const QString& Positions,
                                       QStringList* Problems = nullptr);

    QString ColorsText() const;
    QString OpacitiesText() const;
    QString PositionsText() const;

    int Count() const { return static_cast<int>(FStops.size()); }
    const TGradientStop& Stop(int Index) const { return FStops.at(static_cast<size_t>(Index)); }
    const std::vector<TGradientStop>& Stops() const { return FStops; }

    // Adds a stop at Position (held to 0..1, rounded to 3 decimals) after
    // the stops at or before it; its index, or -1 when MaxStops are there.
    int AddStop(double Position, TStopColorKind Kind, TColor Color, int Opacity = 100);
    // Deleting is offered only while more than two stops remain.
    bool CanDelete() const { return Count() > 2; }
    bool DeleteStop(int Index);
    // Moves a stop to Position (held to 0..1, rounded to 3 decimals),
    // keeping the order by position; the stop's new index (Index when it is
    // out of range).
    int MoveStop(int Index, double Position);
    void SetFixedColor(int Index, TColor Color);
    void SetColorKind(int Index, TStopColorKind Kind);
    void SetOpacity(int Index, int Percent);

    // The stops for the fill: colours resolved with the tool's colours,
    // alpha = clamp(Round(ToolOpacity / 255 * opacity * 2.55), 0, 255), and
    // a stop at 0 (1) repeating the first (last) colour in front (at the
    // end) when the first (last) position is not 0 (1). Empty without stops.
    TGradientColorStops Build(TColor Fore, TColor Back, int ToolOpacity) const;

    bool operator==(const TGradientStopList& O) const;

private:
    std::vector<TGradientStop> FStops;
};

// Position text of a value: rounded to 3 decimals, without trailing zeros
// ("0", "0.5", "0.128", "1").
QString GradientPositionText(double Position);

} // namespace varnoti
