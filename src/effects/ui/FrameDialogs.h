#pragma once
// The frames dialog (TfrmImageFrames) and the watermark dialog
// (TfrmImageWatermark). The frames dialog previews through the shared cycle
// on a running TFrames (the editor wraps it in FrameBegin ... FrameEnd) and
// remembers pad and band values in the frames settings row (ConfigTable row
// 5); pattern frames edit the chosen row's band table in place. The
// watermark dialog edits the watermark settings row (ConfigTable row 3).

#include "base/Colors.h"
#include "effects/ui/EffectDialogs.h"

#include <QDialog>
#include <QPushButton>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace varnoti {

class TDataTable;
class TFrames;
class TRow;

// Settings row 5: pad mode n in cell n - 1, band mode n in cell n + 19.
namespace FrameSettingCell {
constexpr int TextureOption = 48;
constexpr int TextureFile = 49;
int OfMode(int FrameType, int Mode); // -1 for other frames
} // namespace FrameSettingCell

// A button showing a colour; a click asks for another.
class TColorButton : public QPushButton {
    Q_OBJECT
public:
    TColorButton(QWidget* Parent, const QString& Name);
    TColor Color() const { return FColor; }
    void SetColor(TColor C);
signals:
    void ColorChanged();

private:
    TColor FColor = clWhite;
};

class TfrmImageFrames : public TEffectDialogBase {
    Q_OBJECT
public:
    // Bands: the chosen pattern row's band table (pattern frames only).
    TfrmImageFrames(QWidget* Parent, TImageDraw* Doc, TFrames* Frames, const QString& Title, TRow* Settings,
                    TDataTable* Bands = nullptr);
    std::array<QLabel*, 3> lblParam{};
    std::array<QSlider*, 3> slider{};
    std::array<QLabel*, 3> lblValue{};
    std::array<TColorButton*, 3> clColor{};
    std::array<QCheckBox*, 3> chkStereo{};
    std::array<QComboBox*, 3> cbStereoWidth{};
    std::array<QWidget*, 3> pnlParam{};
    QWidget* pnlTexture = nullptr;
    QCheckBox* chkOption1 = nullptr;
    QLineEdit* editTexture = nullptr;
    QToolButton* btnTexture = nullptr;
    QLabel* lblTextureMissing = nullptr;
    QLabel* lblMessage = nullptr;

    // A refusal of OK (texture option without a file); the default shows a
    // message box.
    std::function<void(const QString& Text)> ShowMessage;
    // Calls the frame routine of the current values (the cycle's routine).
    void Apply();

protected:
    void Remember() override;

private:
    void Setup();
    void UpdateLabels();
    void UpdateTextureNote();
    // The message of the frame in place: why it was refused, or none.
    void ShowRefusal();
    TRow* BandRow(int Panel) const; // pattern: panel 0 outer (row 2), 1 middle (row 1), 2 inner (row 0)

    TFrames* FFrames;
    TRow* FSettings;
    TDataTable* FBands;
    std::array<bool, 3> FPercent{};
};

class TfrmImageWatermark : public QDialog {
    Q_OBJECT
public:
    TfrmImageWatermark(QWidget* Parent, TRow* Settings, bool Chinese);
    QCheckBox* chkEnabled = nullptr;
    QRadioButton* rbFixed = nullptr;
    QRadioButton* rbTiled = nullptr;
    QComboBox* cbLocation = nullptr;
    QSpinBox* editMarginH = nullptr;
    QSpinBox* editMarginV = nullptr;
    QSpinBox* editGapH = nullptr;
    QSpinBox* editGapV = nullptr;
    QSlider* sliderAngle = nullptr;
    QLabel* lblAngle = nullptr;
    QSlider* sliderOpacity = nullptr;
    QLabel* lblOpacity = nullptr;
    QLineEdit* editFile = nullptr;
    QToolButton* btnFile = nullptr;
    QCheckBox* chkTransColor = nullptr;
    TColorButton* clWMTransColor = nullptr;
    QCheckBox* chkText = nullptr; // the text watermark: present, hidden
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    std::function<void(const QString& Text)> ShowMessage;
    // OK: refuses an enabled watermark whose file does not exist; otherwise
    // stores the settings and accepts.
    void OkClick();

private:
    void UpdateLabels();
    TRow* FSettings;
    bool FChinese;
};

} // namespace varnoti
