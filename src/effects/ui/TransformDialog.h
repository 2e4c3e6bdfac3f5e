#pragma once
// The four-corner transform dialog (TfrmImageTransform): a 133 x 133 square
// whose four corner handles the user slides along the square's edges, nine
// preset pictures (seven built in, two the user's own), horizontal and
// vertical scales, and the shared preview cycle calling EffectDoTransform.
//
// Corners are kept in dialog pixels inside the square (8, 8)-(140, 140), in
// the order top-left, top-right, bottom-right, bottom-left. A preset text is
// the four x values, then the four y values, separated by ".".

#include "effects/ui/EffectDialogs.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>

class QListWidget;

namespace varnoti {

inline constexpr int kTransformSquareMin = 8;
inline constexpr int kTransformSquareMax = 140;
// Handles sharing an edge stay at least this far apart.
inline constexpr int kTransformHandleGap = 7;
inline constexpr int kTransformHandleSize = 7;
// Presets 0..6 are built in, 7 and 8 are the user's (settings cells 33, 34).
inline constexpr int kTransformPresetCount = 9;
inline constexpr int kTransformUserPreset1 = 7;
inline constexpr const char* kTransformIdentityText = "8.140.140.8.8.8.140.140";

// Settings cells (ConfigTable row 2): the last corners and the user presets.
inline constexpr int kTransformLastCell = 32;
inline constexpr int kTransformUserCell1 = 33;

enum TTransformHandle { thTopLeft = 0, thTopRight = 1, thBottomRight = 2, thBottomLeft = 3 };

struct TTransformCorners {
    std::array<int, 4> X{{kTransformSquareMin, kTransformSquareMax, kTransformSquareMax, kTransformSquareMin}};
    std::array<int, 4> Y{{kTransformSquareMin, kTransformSquareMin, kTransformSquareMax, kTransformSquareMax}};
    QPoint At(int Handle) const { return {X[static_cast<size_t>(Handle)], Y[static_cast<size_t>(Handle)]}; }
    bool operator==(const TTransformCorners&) const = default;
};

// The text of built-in preset 0..6 (empty for other indices).
QString TransformPresetText(int Index);
// Reads a preset text. Texts come from the settings file and are not
// trusted: anything but eight whole numbers giving corners the handles could
// have reached (each on one of its two edges, inside the square, the gaps
// kept) is refused and Out is left alone.
bool ParseTransformCorners(const QString& Text, TTransformCorners& Out);
QString FormatTransformCorners(const TTransformCorners& C);
bool TransformCornersValid(const TTransformCorners& C);
// Handle dragged so that its centre would be at Target. It slides along the
// horizontal edge of its own square corner while it is away from the
// vertical one, or while it lies on the horizontal edge and the move from
// where it is to Target is mostly horizontal; otherwise along the vertical
// edge. It keeps kTransformHandleGap from the handle sharing that edge.
TTransformCorners DragTransformHandle(const TTransformCorners& C, int Handle, QPoint Target);
// The corners as fractions of the picture for EffectDoTransform, in its
// argument order X0, Y0, X1, Y1, X2, Y2, X3, Y3: the square's corners give 0
// and 1.
std::array<float, 8> TransformFractions(const TTransformCorners& C);
// A picture of the corners in a square of Size pixels (the preset list).
QImage TransformPresetPicture(const TTransformCorners& C, int Size);

// The square with its four handles.
class TTransformSquare : public QWidget {
    Q_OBJECT
public:
    explicit TTransformSquare(QWidget* Parent);
    TTransformCorners Corners() const { return FCorners; }
    void SetCorners(const TTransformCorners& C);
    // The handle whose 7 x 7 box holds P, or -1.
    int HandleAt(QPoint P) const;
    QSize sizeHint() const override;

signals:
    // While a handle is dragged.
    void CornersMoved();
    // A handle was released after moving.
    void CornersChanged();

protected:
    void paintEvent(QPaintEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    TTransformCorners FCorners;
    int FDragHandle = -1;
    QPoint FGrabOffset; // handle centre minus the press point
    bool FMoved = false;
};

class TfrmImageTransform : public TEffectDialogBase {
    Q_OBJECT
public:
    // Settings: ConfigTable row 2 (cells 32..34); null remembers nothing.
    TfrmImageTransform(QWidget* Parent, TImageDraw* Doc, const QString& Title, TRow* Settings);
    TTransformSquare* pbTransform = nullptr;
    QListWidget* lstPresets = nullptr;
    QSlider* sliderScaleHorz = nullptr;
    QSlider* sliderScaleVert = nullptr;
    QLabel* lblScaleHorz = nullptr;
    QLabel* lblScaleVert = nullptr;
    QPushButton* btnResetScale = nullptr;

    TTransformCorners Corners() const;
    // The corners of preset Index (user presets as read from the settings).
    TTransformCorners PresetCorners(int Index) const;
    // The chosen preset, -1 for none.
    int ChosenPreset() const;
    // Whether the engine accepted the last values (scale 0 or corners it
    // refuses leave the picture as it was and OK disabled).
    bool ValuesAccepted() const { return FAccepted; }

protected:
    void Remember() override;

private:
    void ChoosePreset(int Index);
    void ScaleChanged();
    TRow* FSettings;
    std::array<TTransformCorners, kTransformPresetCount> FPresets;
    bool FAccepted = true;
};

} // namespace varnoti
