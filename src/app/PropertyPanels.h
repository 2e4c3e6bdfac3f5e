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
    int OutWidth() const { return FShapeOutWidth; }
    int WidthPageIndex() const { return FWidthPageIndex; }
    int Opacity() const { return FShapeOpacity; }
    int PenStyle() const { return FShapePenStyle; }
    TColor Color() const { return FShapeColor; }
    bool IsOutline() const { return FShapeIsOutline; }
    TColor FillColor() const { return FShapeFillColor; }
    bool IsFill() const { return FShapeIsFill; }

    // The palette's colours (TColor), in the order of the swatches.
    static const std::vector<TColor>& PaletteColors();

private:
    void BuildWidth(QWidget* Parent);
    void BuildPenStyle(QWidget* Parent);
    QToolButton* BuildColorButton(QWidget* Parent, const char* Name, bool Fill);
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
    // Live preview while a palette is open, and taking it back.
    void ColorMenuOpened(bool Fill);
    void ColorPreview(bool Fill, TColor C);
    void ColorMenuClosed(bool Fill);
    void MoreColors(bool Fill);

    // The current tool's default row; null for no tool.
    TRow* PresetRow() const;
    // Applies the look key to the selected objects and leaves an undo step.
    void Apply(const char* Key, int V, bool Draw);
    void SaveUndo();

    QWidget* FWidth1 = nullptr;
    QWidget* FWidth2 = nullptr;
    QToolButton* FWidthPx[5] = {};
    QLabel* lblOpacity = nullptr;
    QSlider* sliderOpacity = nullptr;
    QToolButton* btnPenStyle = nullptr;
    QMenu* pmPenStyle = nullptr;
    QToolButton* cbColor = nullptr;
    QToolButton* cbFillColor = nullptr;

    int FShapeOutWidth = 2;
    int FWidthPageIndex = 0;
    int FShapeOpacity = 255;
    int FShapePenStyle = 0;
    TColor FShapeColor = 255;
    bool FShapeIsOutline = true;
    TColor FShapeFillColor = 255;
    bool FShapeIsFill = false;
    // The colour button whose palette is open, with the colour and marker
    // it had then (taken back when the palette closes without a choice).
    QString FColorButtonName;
    TColor FColorButtonColor = 0;
    bool FColorButtonDrawColorMaker = false;
    bool FPending = false;
};

} // namespace varnoti
