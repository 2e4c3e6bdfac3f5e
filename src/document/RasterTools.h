#pragma once
// The raster tools of the document: pencil, eraser, brush and clone stamp.
// A stroke runs from ProcessBitmapBegin to ProcessBitmapEnd (TImageDraw);
// this collaborator keeps its state: the snapshot of the picture at stroke
// start, the stroke's scratch layer, the dab bitmap and the brush shape,
// the stroke and dab points and the Shift axis lock.
//
// The snapshot and the scratch layer are picture-sized but kept in tiles
// that come into being when a dab first reaches them, so that a pointer
// step costs what its dabs cover, never the whole picture.

#include "gfx/Bitmap32.h"

#include <QRect>

#include <memory>
#include <vector>

namespace varnoti {

class TDataTable;

// One row of the brush catalogue as the brush and the clone stamp read it.
struct TBrushRow {
    bool FixedSpacing = false; // cell 8
    int Spacing = 4;           // cell 9: the spacing, or the divisor of the width
    int SpacingAdd = 1;        // cell 10: added to width div Spacing
    // The brush shape (a grey picture, dark where the brush paints); null
    // gives a square dab of full strength.
    const TBitmap32* Shape = nullptr;
};

// Row StyleIndex of the brush catalogue. Without a catalogue, or for a row
// it does not have, a square brush spaced a quarter of its width plus one.
// Cells that are not numbers keep those defaults.
TBrushRow BrushCatalogueRow(const TDataTable* Catalogue, int StyleIndex);

// The spacing of dabs for a brush row and width: the fixed spacing, or
// Width div Spacing + SpacingAdd. Never below 1 (a divisor of 0 or less
// counts as 1).
int BrushDabStep(const TBrushRow& Row, int Width);

// A picture-sized layer kept in square tiles made on first use: copied from
// a source picture (the state of the picture when the layer was reset), or
// transparent (0) without one.
class TTileLayer {
public:
    static constexpr int TileSize = 64;

    // A new layer of W x H. With Source, a tile copies Source's pixels when
    // it is first used; Source must not change there before that.
    void Reset(int W, int H, const TBitmap32* Source);
    // Frees every tile; the layer is then empty.
    void Free();
    bool Empty() const { return FW <= 0 || FH <= 0; }
    QRect BoundsRect() const { return QRect(0, 0, FW, FH); }
    // Tiles made so far.
    int TileCount() const;

    // R (inside the layer) into Out, which becomes R's size.
    void Read(const QRect& R, TBitmap32& Out);
    // In (R's size) into the layer at R (inside the layer).
    void Write(const QRect& R, const TBitmap32& In);

private:
    TColor32* Tile(int Tx, int Ty);

    int FW = 0, FH = 0, FCols = 0, FRows = 0;
    const TBitmap32* FSource = nullptr;
    std::vector<std::unique_ptr<TColor32[]>> FTiles;
};

// The stroke state of the raster tools.
struct TRasterTools {
    int FProcessOpacity = 255;
    TColor32 FProcessFillColor = 0;
    int FProcessStyleIndex = -1;
    // The dab (brush: the tool colour with the shape as alpha) and the
    // shape stretched to the dab's size with R, G, B inverted.
    TBitmap32 FProcessBrush;
    TBitmap32 FProcessBrushMask;
    int FProcessBrushOffset = 0;
    int FProcessStep = 1;
    // Last dab point (NoPosition: none in this stroke).
    int FProcessLastX = -100000;
    int FProcessLastY = -100000;
    // The stroke's last point, where the next segment starts (NoPosition:
    // no stroke yet; Shift then has no line to continue).
    int FStrokeX = -100000;
    int FStrokeY = -100000;
    int FProcessDownX = 0;
    int FProcessDownY = 0;
    // Axis lock with Shift: 0 none, 1 horizontal, 2 vertical.
    int FProcessDirection = 0;
    // The picture at stroke start, and the stroke's scratch layer.
    TTileLayer FSrcBmp_T;
    TTileLayer FSrcBmp_T2;
    // The clone source: the picture as it was at the Alt-click, and the
    // clicked point.
    TBitmap32 FCloneBmp;
    int FCloneX = -100000;
    int FCloneY = -100000;
    // A stroke is under way; its edit has begun (the first dab that
    // changed pixels opens it).
    bool FStroking = false;
    bool FEditing = false;
    // What the current pointer step painted, and the whole stroke.
    QRect FStepRect;
    // Where the brush outline was last painted on the control layer (view
    // pixels), so a move repaints only the old and the new outline.
    QRect FOutlineArea;
    QRect FStrokeRect;
    // Dabs drawn in this stroke (brush and stamp dabs that were not skipped).
    int FDabCount = 0;

    bool CloneSourceExists() const { return !FCloneBmp.Empty(); }
};

// Tool sizes are kept within this range (a dab costs its area).
constexpr int kMaxProcessWidth = 1000;

} // namespace varnoti
