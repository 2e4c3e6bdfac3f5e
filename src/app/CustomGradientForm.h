#pragma once
// The custom gradient dialog ("自定义渐变") of an object's gradient fill, or
// of a text's own gradient (text mode). Its stop editor is the gradient
// editor's stop bar over the same stop list (at most
// TGradientStopList::MaxStops stops, positions rounded to 3 decimals and
// kept in order, at least two). The mode page chooses linear (with an
// angle), radial, elliptic, edging (with a width), hatch (style and two
// colours; not for texts) or texture (a picture file); the preset page
// holds the user's own gradients.
//
// Every change goes at once to the one selected object (its gradient mode
// becoming 0, custom); OK writes the values into the current tool's default
// row. Taking the live changes back on Cancel is the caller's (TGradientFields).

#include "base/Colors.h"
#include "effects/GradientStops.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace varnoti {

class TAngleDial;
class TGradientStopBar;
class TImageDraw;
class TImgShape;
class TRow;
class TUserGradientPresets;

// The gradient fields of an object (the eleven of an object gradient, or
// the nine of a text's own gradient).
struct TGradientFields {
    int Mode = -1;
    QString Colors, Opacities, Positions;
    int FillMode = 0, LinearAngle = 0, EdgingWidth = 15, HatchMode = 0;
    QString TextureFileName;
    TColor HatchForeColor = 0, HatchBackColor = 0;
    bool GammaCorrected = false;
    static TGradientFields Of(const TImgShape& S, bool TextGradient);
    void WriteTo(TImgShape& S, bool TextGradient) const;
    bool operator==(const TGradientFields&) const = default;
};

class TfrmCustomGradient : public QDialog {
    Q_OBJECT
public:
    // DefaultRow: the current tool's default row (null: OK stores nothing).
    // Presets: the user's gradient presets (may be null: no preset page).
    TfrmCustomGradient(TImageDraw* Doc, TRow* DefaultRow, bool TextMode, TUserGradientPresets* Presets,
                       QWidget* Parent = nullptr);

    bool TextMode() const { return FTextMode; }
    const TGradientStopList& Stops() const { return FStops; }
    int SelectedStop() const { return FSelected; }
    int FillMode() const { return FFillMode; }
    int LinearAngle() const { return FAngle; }
    int EdgingWidth() const { return FEdgingWidth; }
    int HatchStyle() const { return FHatchStyle; }
    TColor HatchForeColor() const { return FHatchFore; }
    TColor HatchBackColor() const { return FHatchBack; }
    QString TextureFileName() const { return FTexture; }
    bool GammaCorrected() const { return FGamma; }
    bool DeleteStopEnabled() const;
    bool TextureMissingShown() const;

    // What the controls do (the tests call them too).
    // A stop at Position (current colour, opacity 100), selected; its index,
    // or -1 when the bar holds MaxStops stops already.
    int AddStopAt(double Position);
    void SelectStop(int Index);
    void DragStop(double Position);
    bool DeleteStop();
    void SetStopColor(TColor Color);
    void SetStopOpacity(int Percent);
    void PickColorAt(double Position);
    void SetFillMode(int Mode);
    void SetLinearAngle(int Degrees);
    void SetEdgingWidth(int Width);
    void SetHatchStyle(int Style);
    void SetHatchColors(TColor Fore, TColor Back);
    void SetTextureFileName(const QString& FileName);
    void SetGammaCorrected(bool V);
    // Preset page: load a preset's stops; the current stops as a new preset
    // (selected); delete a preset.
    void ChoosePreset(int Row);
    int NewPreset();
    bool DeletePreset(int Row);
    int ChosenPreset() const { return FChosenPreset; }

    // False, with the reason, when OK must not close (texture mode without
    // a file name).
    bool CanAccept(QString* Why = nullptr) const;
    // OK: cells 90, 91, 92, 95, 98, 96, 97, 87, 88, 89, 99 of the default
    // row, or 60 to 67 in text mode.
    void WriteDefaults();
    void accept() override;

private:
    void BuildControls();
    QWidget* BuildEditorPage();
    QWidget* BuildModePage();
    QWidget* BuildPresetPage();
    void FillPresets();
    void ShowValues();
    void Changed();

    TImageDraw* FDoc;
    TRow* FDefaultRow;
    bool FTextMode;
    TUserGradientPresets* FPresets;
    bool FPending = false;
    TGradientStopList FStops;
    int FSelected = 0;
    int FFillMode = 0;
    int FAngle = 45;
    int FEdgingWidth = 5;
    int FHatchStyle = 0;
    TColor FHatchFore = 255;
    TColor FHatchBack = 65535;
    QString FTexture;
    bool FGamma = false;
    int FChosenPreset = -1;

    TGradientStopBar* imgBar = nullptr;
    QToolButton* clPointColor = nullptr;
    QSlider* sliderPointOpacity = nullptr;
    QLabel* lblPointOpacity = nullptr;
    QLabel* lblPointPosition = nullptr;
    QPushButton* btnDelete = nullptr;
    QButtonGroup* FModeGroup = nullptr;
    QSpinBox* editAngle = nullptr;
    TAngleDial* imgAngle = nullptr;
    QSlider* sliderEdgingWidth = nullptr;
    QLabel* lblEdgingWidth = nullptr;
    QComboBox* cbHatchStyle = nullptr;
    QToolButton* clHatchForeColor = nullptr;
    QToolButton* clHatchBackColor = nullptr;
    QLineEdit* editTexture = nullptr;
    QToolButton* btnTexture = nullptr;
    QLabel* lblTextureMissing = nullptr;
    QCheckBox* chkGamma = nullptr;
    QListWidget* lvPreset = nullptr;
    QMenu* pmPreset = nullptr;
};

} // namespace varnoti
