#pragma once
// The effect dialogs: one value (TfrmImageMosaic), several values
// (TfrmImageEffects), edges (TfrmImageDirection), feather radius
// (TfrmFeatherAmount) and colour adjustment (TfrmImageColorAdjust). The
// editor wraps each in EffectBegin ... EffectEnd(result == Accepted); the
// dialogs only preview through the shared cycle and remember their values in
// the settings row they are given (ConfigTable row 2; null remembers
// nothing). Controls carry their usual object names.

#include "effects/EffectTable.h"
#include "effects/ui/EffectPreview.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace varnoti {

class TImageDraw;
class TRow;

// A remembered integer of a settings row: Fallback when the row, the cell or
// its text is missing.
int SettingInt(const TRow* Settings, int Cell, int Fallback);
void SetSettingInt(TRow* Settings, int Cell, int Value);

// Common frame: title, Preview box, OK and Cancel, the preview cycle.
class TEffectDialogBase : public QDialog {
    Q_OBJECT
public:
    TEffectDialogBase(QWidget* Parent, TImageDraw* Doc, TEffectMode Mode, const QString& Title);
    TEffectPreviewCycle& Cycle() { return *FCycle; }
    // Whether the dialog has been on screen (its position means something).
    bool WasShown() const { return FWasShown; }
    QCheckBox* chkPreview = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    // Puts Preview, the extra buttons and OK/Cancel under the body.
    void FinishLayout(QWidget* Body, QPushButton* Extra = nullptr);
    // Stores the values the dialog remembers (OK).
    virtual void Remember() {}
    bool Chinese() const { return FChinese; }
    QString Tr(const char* Zh, const char* En) const;

    TEffectPreviewCycle* FCycle = nullptr;
    const TEffectEntry* FEntry = nullptr;
    bool FChinese = false;
    bool FWasShown = false;
};

class TfrmImageMosaic : public TEffectDialogBase {
    Q_OBJECT
public:
    TfrmImageMosaic(QWidget* Parent, TImageDraw* Doc, TEffectMode Mode, const QString& Title, TRow* Settings);
    QSlider* sliderSize = nullptr;
    QLabel* lblCaption = nullptr;
    QCheckBox* chkOption1 = nullptr;
    QLabel* imgHue = nullptr;
    QLabel* imgAttemper = nullptr;

protected:
    void Remember() override;

private:
    void UpdateCaption();
    TRow* FSettings;
    QString FHint;
};

class TfrmImageEffects : public TEffectDialogBase {
    Q_OBJECT
public:
    TfrmImageEffects(QWidget* Parent, TImageDraw* Doc, TEffectMode Mode, const QString& Title, TRow* Settings);
    std::array<QSlider*, 4> sliderValue{};
    std::array<QLabel*, 4> lblParam{};
    QPushButton* cbColor = nullptr;
    QLabel* lblParam5 = nullptr;
    QComboBox* cbBlendMode = nullptr;
    QLabel* lblParam6 = nullptr;
    QCheckBox* chkOption1 = nullptr;
    QPushButton* btnDefault = nullptr;
    TColor Color() const { return FColor; }
    void SetColor(TColor C);

private:
    void ResetToStart();
    void StoreOnChange();
    TRow* FSettings;
    TColor FColor = clWhite;
    // The values the dialog opened with (Default goes back to them).
    std::array<int, 4> FStart{};
    TColor FStartColor = clWhite;
    int FStartBlend = 0;
    std::array<int, 4> FParamOf{{-1, -1, -1, -1}}; // entry parameter of each slider
};

class TfrmImageDirection : public TEffectDialogBase {
    Q_OBJECT
public:
    TfrmImageDirection(QWidget* Parent, TImageDraw* Doc, TEffectMode Mode, const QString& Title, TRow* Settings);
    QSlider* sliderSize = nullptr;
    QLabel* lblParam = nullptr;
    QLabel* lblParamValue = nullptr;
    QToolButton* sbLeft = nullptr;
    QToolButton* sbTop = nullptr;
    QToolButton* sbRight = nullptr;
    QToolButton* sbBottom = nullptr;
    QCheckBox* chkOption1 = nullptr;
    int Edges() const;

protected:
    void Remember() override;

private:
    TRow* FSettings;
};

class TfrmFeatherAmount : public QDialog {
    Q_OBJECT
public:
    TfrmFeatherAmount(QWidget* Parent, int Amount, bool Chinese);
    QSpinBox* editFeatherAmount = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    int Amount() const;
};

class TfrmImageColorAdjust : public TEffectDialogBase {
    Q_OBJECT
public:
    // Pictures up to this many pixels recompute while a slider is dragged.
    static constexpr qint64 FastPixelLimit = 1049088;

    TfrmImageColorAdjust(QWidget* Parent, TImageDraw* Doc);
    QSlider* sliderHue = nullptr;
    QSlider* sliderSaturation = nullptr;
    QSlider* sliderLightness = nullptr;
    QSlider* sliderBrightness = nullptr;
    QSlider* sliderContrast = nullptr;
    QSlider* sliderBalanceRed = nullptr;
    QSlider* sliderBalanceGreen = nullptr;
    QSlider* sliderBalanceBlue = nullptr;
    QCheckBox* chkPreserveLuminosity = nullptr;
    QPushButton* btnDefault = nullptr;
    QLabel* imgHue = nullptr;
    // The ImageAdjust call of the current values.
    void Apply(TImageDraw& Doc) const;
    // The hue strip for the current saturation and lightness.
    QImage HueStrip(int Width, int Height) const;

private:
    void UpdateHueStrip();
};

} // namespace varnoti
