#pragma once
// The custom shadow ("自定义阴影") and custom reflection dialogs. They show
// the values of the one selected object (when exactly one is selected),
// else those of the current tool's default row. Every change goes at once
// to that one object (mode 0 while enabled, -1 when not); OK writes the
// values into the tool's default row, so the next object starts with them.
// Taking back the live changes on Cancel is the caller's: it remembers the
// object's fields before (TShadowFields, TReflectFields).

#include "base/Colors.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

namespace varnoti {

class TAngleDial;
class TImageDraw;
class TImgShape;
class TRow;

// The one selected object that carries shadows and reflections, or null.
TImgShape* SinglePresetTarget(TImageDraw* Doc);

// Opacity 0..255 as the dialogs show it (percent) and back: 128 <-> 50 %.
int OpacityToPercent(int Opacity);
int PercentToOpacity(int Percent);

// The eight shadow fields and the five reflection fields of an object.
struct TShadowFields {
    int Mode = -1, Opacity = 0, Angle = 0, Distance = 0, ZoomValue = 0, BlurSize = 0;
    TColor Color = 0;
    bool Inner = false;
    static TShadowFields Of(const TImgShape& S);
    void WriteTo(TImgShape& S) const;
    bool operator==(const TShadowFields&) const = default;
};

struct TReflectFields {
    int Height = 0, Mode = -1, Opacity = 0, Distance = 0, BlurSize = 0;
    static TReflectFields Of(const TImgShape& S);
    void WriteTo(TImgShape& S) const;
    bool operator==(const TReflectFields&) const = default;
};

// Shows a colour in a button's icon.
void ShowColorOnButton(QToolButton* B, TColor C);

class TfrmCustomShadow : public QDialog {
    Q_OBJECT
public:
    // DefaultRow: the current tool's row of the property presets (null when
    // no tool is set: then OK stores nothing).
    TfrmCustomShadow(TImageDraw* Doc, TRow* DefaultRow, QWidget* Parent = nullptr);

    bool IsEnabled() const { return FEnabled; }
    bool Inner() const { return FInner; }
    TColor ShadowColor() const { return FColor; }
    int OpacityPercent() const { return FOpacityPercent; }
    int Angle() const { return FAngle; }
    int Distance() const { return FDistance; }
    int BlurSize() const { return FBlurSize; }
    int ZoomValue() const { return FZoomValue; }

    // What the controls do (the tests call them too); values are held to
    // their ranges.
    void SetEnabledValue(bool V);
    void SetInner(bool V);
    void SetShadowColor(TColor C);
    void SetOpacityPercent(int V);
    void SetAngle(int V);
    void SetDistance(int V);
    void SetBlurSize(int V);
    void SetZoomValue(int V);

    // OK: the values into the default row (cells 27, 76, 74, 70, 75, 71, 72, 73).
    void WriteDefaults();
    void accept() override;

private:
    void BuildControls();
    void ShowValues();
    // The values into the one selected object, redrawn.
    void Changed();

    TImageDraw* FDoc;
    TRow* FDefaultRow;
    bool FPending = false;
    bool FEnabled = false;
    bool FInner = false;
    TColor FColor = 0;
    int FOpacityPercent = 69;
    int FAngle = 45;
    int FDistance = 5;
    int FBlurSize = 3;
    int FZoomValue = 0;

    QCheckBox* chkEnable = nullptr;
    QCheckBox* chkInner = nullptr;
    QToolButton* clShadowColor = nullptr;
    QSlider* sliderOpacity = nullptr;
    QLabel* lblOpacityValue = nullptr;
    QSpinBox* editAngle = nullptr;
    TAngleDial* imgAngle = nullptr;
    QSlider* sliderDistance = nullptr;
    QLabel* lblDistanceValue = nullptr;
    QSlider* sliderBlurSize = nullptr;
    QLabel* lblBlurValue = nullptr;
    QSlider* sliderZoom = nullptr;
    QLabel* lblZoomValue = nullptr;
};

class TfrmCustomReflect : public QDialog {
    Q_OBJECT
public:
    TfrmCustomReflect(TImageDraw* Doc, TRow* DefaultRow, QWidget* Parent = nullptr);

    bool IsEnabled() const { return FEnabled; }
    int OpacityPercent() const { return FOpacityPercent; }
    int Distance() const { return FDistance; }
    int BlurSize() const { return FBlurSize; }
    int HeightPercent() const { return FHeight; }

    void SetEnabledValue(bool V);
    void SetOpacityPercent(int V);
    void SetDistance(int V);
    void SetBlurSize(int V);
    void SetHeightPercent(int V);

    // OK: cells 28, 85, 81, 83, 86 of the default row.
    void WriteDefaults();
    void accept() override;

private:
    void BuildControls();
    void ShowValues();
    void Changed();

    TImageDraw* FDoc;
    TRow* FDefaultRow;
    bool FPending = false;
    bool FEnabled = false;
    int FOpacityPercent = 69;
    int FDistance = 0;
    int FBlurSize = 0;
    int FHeight = 50;

    QCheckBox* chkEnable = nullptr;
    QSlider* sliderOpacity = nullptr;
    QLabel* lblOpacityValue = nullptr;
    QSlider* sliderDistance = nullptr;
    QLabel* lblDistanceValue = nullptr;
    QSlider* sliderBlurSize = nullptr;
    QLabel* lblBlurValue = nullptr;
    QSlider* sliderHeight = nullptr;
    QLabel* lblHeightValue = nullptr;
};

} // namespace varnoti
