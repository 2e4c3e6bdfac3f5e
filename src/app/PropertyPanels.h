#pragma once
// The look controls of the property row: the width buttons (pnlWidth1:
// sbWidthPx1..sbWidthPx5; pnlWidth2: sbWidthPageUp, sbWidthPageDown), the
// opacity slider (sliderOpacity, lblOpacity), the pen style button
// (btnPenStyle with pmPenStyle) and the outline and fill colour buttons
// (cbColor, cbFillColor with their palettes).
//
// Every control does the same: it keeps the value as the window's current
// one, writes it into the current tool's row of the default-property table
// (so the next object of that kind starts with it), applies it to the
// selected objects through the document and leaves one undo step.

#include "app/PropertyControls.h"
#include "base/Colors.h"
#include "objects/DocumentTypes.h"

#include <QObject>

#include <functional>

class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class QWidget;

namespace varnoti {

class TColorDropDown;
class TImageDraw;
class TRow;

// Texts of section 1 of the language table for the colour palettes.
inline constexpr int kTextNoColor = 162;
inline constexpr int kTextMoreColors = 163;

class TPropertyPanels : public QObject {
    Q_OBJECT
public:
    // Builds the controls (laid out by the caller) as children of Parent.
    explicit TPropertyPanels(QWidget* Parent);

    QWidget* WidthButtons() const { return FWidth1; }
    QWidget* WidthPages() const { return FWidth2; }
    QLabel* OpacityLabel() const { return lblOpacity; }
    QSlider* OpacitySlider() const { return sliderOpacity; }
    QToolButton* PenStyleButton() const { return btnPenStyle; }
    QToolButton* OutlineColorButton() const { return cbColor; }
    QToolButton* FillColorButton() const { return cbFillColor; }

    std::function<TImageDraw*()> Document;
    std::function<TShapeType()> Tool;

    // The controls show the selected object's look (one object of the
    // current tool's kind selected), else the current tool's defaults.
    void Refresh();

    // What the controls hold now (the window's values for the current tool).
    int OutWidth() const { return FValues.FShapeOutWidth; }
    int WidthPageIndex() const { return FValues.FWidthPageIndex; }
    int Opacity() const { return FValues.FShapeOpacity; }
    int PenStyle() const { return FValues.FShapePenStyle; }
    TColor Color() const { return FValues.FShapeColor; }
    bool IsOutline() const { return FValues.FShapeIsOutline; }
    TColor FillColor() const { return FValues.FShapeFillColor; }
    bool IsFill() const { return FValues.FShapeIsFill; }
    // The window's fields, shared with the other panels of the row.
    TToolValues& Values() { return FValues; }
    const TToolValues& Values() const { return FValues; }
    // True while the controls are being filled (their handlers do nothing).
    bool Pending() const { return FPending; }
    // The colour drop-downs of the outline and fill buttons.
    TColorDropDown* ColorDropDown(bool Fill) const { return Fill ? FFillDrop : FColorDrop; }

    // The palette's colours (TColor), in the order of the swatches.
    static const std::vector<TColor>& PaletteColors();

private:
    void BuildWidth(QWidget* Parent);
    // Fits the width buttons to their widest caption in their current look.
    void FitWidthButtons();
    void BuildPenStyle(QWidget* Parent);
    QToolButton* BuildColorButton(QWidget* Parent, const char* Name, bool Fill);
    // Runs the table row of the control with V for the current tool.
    bool Control(const char* Name, const TControlValue& V);
    void ShowWidthPage();
    void ShowColorButton(bool Fill);
    void ShowOpacity(int V);

    void WidthClicked(int Tag);
    void WidthPage(int Delta);
    void PenStyleChosen(int Style);
    void OpacityChanged(int V);
    void OpacityDone();
    // A colour (Marker) or no colour (!Marker) chosen on a colour button.
    void ColorChosen(bool Fill, TColor C, bool Marker);
    // Live preview while a drop-down is open (the item under the pointer,
    // the colour in the colour dialog), and taking it back.
    void ColorMenuOpened(bool Fill);
    void ColorHovered(bool Fill, TColor C, int Index);
    void ColorDialogPreview(bool Fill, TColor C);
    void ColorMenuClosed(bool Fill);

    // The current tool's default row; null for no tool.
    TRow* PresetRow() const;
    // Applies the look key to the selected objects (no undo step).
    void Apply(const char* Key, int V, bool Draw);

    QWidget* FWidth1 = nullptr;
    QWidget* FWidth2 = nullptr;
    QToolButton* FWidthPx[5] = {};
    bool FFittingWidth = false;
    QLabel* lblOpacity = nullptr;
    QSlider* sliderOpacity = nullptr;
    QToolButton* btnPenStyle = nullptr;
    QMenu* pmPenStyle = nullptr;
    QToolButton* cbColor = nullptr;
    QToolButton* cbFillColor = nullptr;
    TColorDropDown* FColorDrop = nullptr;
    TColorDropDown* FFillDrop = nullptr;

    TToolValues FValues;
    bool FPending = false;
};

} // namespace varnoti
