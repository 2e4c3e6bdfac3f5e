#pragma once
// The controls of the property panels in one table. Every control that sets
// one look property of the current tool and of the selected objects does the
// same four things: it keeps the value in the window's field, writes it into
// the current tool's default row (so that the next object of that kind starts
// with it), applies it to the selected objects through the document, and
// records an undo step. A row of the table says which field, which cell, which
// property key, whether an undo step is taken and whether the control is quiet
// while the panels are being filled; ApplyControl is the one path that does it.

#include "base/Colors.h"
#include "objects/DocumentTypes.h"

#include <QString>
#include <QAnyStringView>

#include <utility>
#include <vector>

namespace varnoti {

class TImageDraw;

// The window's values of the current tool (and the state of the colour
// drop-down that is open).
struct TToolValues {
    TColor FShapeColor = 255;
    bool FShapeIsOutline = true;
    TColor FShapeFillColor = 255;
    bool FShapeIsFill = false;
    int FShapeOutWidth = 2;
    int FWidthPageIndex = 0;
    int FShapeOpacity = 255;
    int FShapePenStyle = 0;
    QString FShapeTextStr;
    int FShapeTextAlign = 1;
    int FShapeTextLayout = 1;
    int FShapeArrowType = 0;
    // The colour button whose drop-down is open, with the colour and marker
    // it had when it opened; cleared when a colour is chosen.
    QString FColorButtonName;
    TColor FColorButtonColor = 0;
    bool FColorButtonDrawColorMaker = false;
    // The document's changed flags when that drop-down opened: taking its
    // preview back leaves a picture with nothing to save as it was.
    bool FColorButtonDocChanged = false;
    bool FColorButtonDocModified = false;
};

// Which window field a control keeps its value in.
enum class TControlField {
    None,
    OutWidth,  // FShapeOutWidth
    PenStyle,  // FShapePenStyle
    TextStr,   // FShapeTextStr
    TextAlign, // FShapeTextAlign
    TextLayout,
    ArrowType,
    Color,     // FShapeColor and FShapeIsOutline
    FillColor, // FShapeFillColor and FShapeIsFill
    Opacity,   // FShapeOpacity
};

// When the control writes its cell of the current tool's default row.
enum class TPresetWhen {
    Never,
    ToolSet,    // a tool is set (not shNone)
    BrushTools, // the tool is shBrush or shCloneStamp
};

struct TPropertyControl {
    const char* Name;    // the control, or the group of controls
    TControlField Field; // window field
    int PresetCell;      // cell of the current tool's default row, -1 none
    TPresetWhen Preset;
    const char* Key;       // property key of the selected objects, null none
    bool TextValue;        // the key takes a text (SetPropertyStr)
    bool BoolValue;        // the cell holds a switch (-1 or 0)
    const char* MarkerKey; // colour buttons: the outline or fill switch
    int MarkerCell;        // and its cell, -1 none
    bool Undo;             // records an undo step
    bool UnlessPending;    // does nothing while the panels are being filled
    bool ProcessWidth;     // also the document's FProcessWidth
    bool ProcessFlow;      // also the document's FProcessBrushFlow
    bool ClearsColorButton; // a colour was chosen: FColorButtonName is cleared
};

// Every control of the property panels that sets one property.
const std::vector<TPropertyControl>& PropertyControls();
// The row of a control by its name ("sbWidthPx3" finds the row of the
// width buttons "sbWidthPx"); null for a control not in the table.
const TPropertyControl* FindPropertyControl(QAnyStringView Name);

// A value a control hands over: a number or a text, and for the colour
// buttons whether the colour marker is shown (no marker: no outline or fill).
struct TControlValue {
    TControlValue() = default;
    TControlValue(int I, bool M = true) : Int(I), Marker(M) {}
    explicit TControlValue(QString T) : Text(std::move(T)) {}
    TControlValue(int I, QString T, bool M) : Int(I), Text(std::move(T)), Marker(M) {}
    int Int = 0;
    QString Text;
    bool Marker = true;
};

// What a control acts on.
struct TControlTarget {
    TImageDraw* Doc = nullptr;
    TShapeType Tool = shNone;        // the default row written is this tool's
    TToolValues* Values = nullptr;   // the window's fields (may be null)
    bool Pending = false;            // the panels are being filled
};

// Does what the row says with V; false when the control does nothing now
// (pending). Writes the field even without a document.
bool ApplyControl(const TPropertyControl& Control, const TControlTarget& Target, const TControlValue& V);
// The same by control name; false also for a name not in the table.
bool ApplyControl(QAnyStringView Name, const TControlTarget& Target, const TControlValue& V);

} // namespace varnoti
