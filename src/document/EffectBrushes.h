#pragma once
// The effect brushes of a document: an effect painted onto the picture with
// a round soft brush (mosaic, blur, sharpen, bokeh, colouring, colourise,
// dodge, burn, saturation, red eye), the highlighter and the warp brushes.
//
// One object lives for one run of a brush, from EffectDrawBegin to
// EffectDrawOver, with strokes (EffectDrawDo on press and moves,
// EffectDrawEnd on release) in between. It works on its document's picture
// (FSrcBmp) and the document's scratch bitmaps FSrcBmp_T and FSrcBmp_T2,
// and keeps the brush outline in the document's FEffectDrawRect. The brush
// is the document's FEffectMode and FEffectDrawColor.

#include "document/ImageDraw.h"
#include "objects/ImageLines.h"
#include "objects/ImageWarping.h"

#include <QPoint>

#include <memory>

namespace varnoti {

// "No last dab", and the largest radius a dab may have.
constexpr int NoEffectDab = -10000;
constexpr int MaxEffectDrawRadius = 100;

class TEffectBrushes {
public:
    explicit TEffectBrushes(TImageDraw& Doc) : FDoc(Doc) {}
    TEffectBrushes(const TEffectBrushes&) = delete;
    TEffectBrushes& operator=(const TEffectBrushes&) = delete;
    // A run still open when the object goes is ended as by EffectDrawOver.
    ~TEffectBrushes();

    // Prepares the layer the brush paints from (once for the whole
    // picture). Value: the strength, or the colour (TColor) of colourise.
    void EffectDrawBegin(int Value);
    // The strength changed.
    void EffectDrawReBegin(int Value, bool bFirstBegin);
    // Pointer down of a warp brush.
    void EffectDrawPrepare(TShiftState Shift, int X, int Y);
    // Pointer down and moves; IsDo false only moves the outline.
    void EffectDrawDo(bool IsDo, TShiftState Shift, int X, int Y);
    // Pointer up.
    void EffectDrawEnd();
    // The run ends (IsUndo: the window undoes next).
    void EffectDrawOver(bool IsUndo);

    // The warp brushes push, zoom or twirl by their mode; with the flower
    // on they ripple the picture instead (the next strokes of this run).
    void UseFlower(bool On);
    bool Flower() const { return FFlower; }

    // Alpha at the centre of a dab of the current brush.
    int EffectDrawPeak() const;
    // FEffectDrawRadius limited to 0..MaxEffectDrawRadius.
    int Radius() const;
    TImageDraw& Document() const { return FDoc; }

    bool FEffectDrawing = false;
    bool FEffectDrawDone = false;
    bool FEffectDrawErase = false;
    int FEffectDrawLastX = NoEffectDab;
    int FEffectDrawLastY = NoEffectDab;
    int FEffectDrawRadius = 10;
    int FEffectDrawStyle = 0; // highlighter pen style 0..3
    int FEffectDrawValue = 0; // the strength in use
    std::unique_ptr<TImgLines> FHighlightPen;
    QPoint FHighlightLastPoint;
    std::unique_ptr<TImgWarping> FImgWarping;

private:
    TBrushTool CurrentWarpTool() const;

    TImageDraw& FDoc;
    bool FFlower = false;
};

} // namespace varnoti
