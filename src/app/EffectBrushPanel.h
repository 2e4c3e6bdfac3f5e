#pragma once
// The magic tools of the editor window: choosing an effect brush, its panel
// (pnlDrawEffect: brush or eraser, brush size, strength, colour, highlighter
// styles, colour swatches) and the pointer events on the view while a brush
// is in use. The settings are remembered in ConfigTable row 2.

#include "base/Colors.h"
#include "objects/DocumentTypes.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace varnoti {

class TEffectBrushes;
class TImageDraw;
class TfrmImageEditor;

// Brush size range, strength range and configuration cells (row 2) of a
// brush; Strength cell -1 when the brush has no strength slider.
struct TEffectBrushSettings {
    TEffectMode Mode;
    int SizeMin, SizeMax, SizeCell;
    int StrengthMin, StrengthMax, StrengthCell;
    int StrengthDefault = 0; // when the configuration holds none
};
// The settings of an effect brush; null for a mode that is none.
const TEffectBrushSettings* EffectBrushSettings(TEffectMode Mode);

class TEffectBrushController : public QObject {
    Q_OBJECT
public:
    // Builds pnlDrawEffect (hidden) in Form and takes the magic buttons'
    // clicks and the view's pointer events.
    explicit TEffectBrushController(TfrmImageEditor* Form);
    ~TEffectBrushController() override;

    // A magic button was clicked (its tag names the brush).
    void MagicButtonClick(QToolButton* Button);
    void StartEffectDrawing(TEffectMode Effect);
    void EndEffectDrawing(bool IsUndo);
    bool Active() const { return FBrushes != nullptr; }
    TEffectBrushes* Brushes() const { return FBrushes.get(); }
    QWidget* Panel() const { return FPanel; }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void BuildPanel();
    void SizeChanged(int Value);
    void StrengthChanged(int Value);
    void SetBrushColor(TColor Color);
    // The run's document is gone (another picture): drop the run.
    bool DocumentGone();

    TfrmImageEditor* FForm;
    QObject* FView; // the picture view whose pointer events a run takes
    TImageDraw* FDoc = nullptr;
    std::unique_ptr<TEffectBrushes> FBrushes;
    TEffectMode FMode = emNone;
    bool FPending = false;
    bool FWillReStart = false; // another brush follows at once
    bool FKeepTool = false;    // the user chose another tool: keep it
    bool FPressed = false;
    Qt::MouseButton FButton = Qt::NoButton;
    QPointer<QToolButton> FButtonDown;
    QWidget* FPanel = nullptr;
    QToolButton* sbDrawEffectBrush = nullptr;
    QToolButton* sbDrawEffectEraser = nullptr;
    QSlider* sliderDrawEffectSize = nullptr;
    QLabel* lblDrawEffectSize = nullptr;
    QWidget* pnlDrawEffectData1 = nullptr;
    QSlider* sliderDrawEffectData1 = nullptr;
    QLabel* lblDrawEffectData1 = nullptr;
    QWidget* pnlDrawEffectPair = nullptr;
    QWidget* pnlDrawEffectColor = nullptr;
    QToolButton* cbDrawEffectBrushColor = nullptr;
    QWidget* pnlDrawEffectHLStyle = nullptr;
    QWidget* pnlDrawEffectSwatches = nullptr;
    QToolButton* sbDrawEffectFlower = nullptr; // the warp brushes' ripple
    TColor FBrushColor = 0;
};

} // namespace varnoti
