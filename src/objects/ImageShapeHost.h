#pragma once
// What an object may ask of the document that holds it. Objects never include
// the document engine; TImageDraw implements this interface, and previews or
// tests can supply their own.

#include "gfx/Bitmap32.h"

#include <QSize>

namespace varnoti {

// The control-point glyphs the document builds once and objects paint.
enum class TCtrGlyph {
    Y,  // 7 x 7 yellow square
    Y2, // 7 x 7 yellow disc
    G,  // 7 x 7 green square
    G2, // 7 x 7 green disc
    W,  // 6 x 6 white square
    W2, // 7 x 7 white disc
    B,  // 7 x 7 sky-blue square
    Y3, // 9 x 9 yellow diamond
    AH, // 15 x 7 horizontal double arrow
    AV, // 7 x 15 vertical double arrow
};
constexpr int CtrGlyphCount = 10;

class TImageShapeHost {
public:
    virtual ~TImageShapeHost() = default;

    // View transform: view = Round(image * Scale) + offset.
    virtual float Scale() const = 0;
    virtual int OffsetHorz() const = 0;
    virtual int OffsetVert() const = 0;

    // The composed picture (the objects' default paint target) and the
    // working background under the objects.
    virtual TBitmap32& ComposedBitmap() = 0;
    virtual const TBitmap32& BackgroundBitmap() const = 0;
    virtual QSize ImageSize() const = 0;
    virtual TColor32 CanvasColor() const = 0;
    virtual bool CanvasTransparent() const = 0;

    virtual const TBitmap32& CtrGlyph(TCtrGlyph glyph) const = 0;
    // 8 x 8 two-colour hatch, the selection outline's pattern.
    virtual const TBitmap32& AntsPattern() const = 0;

    // Modifier keys and button state as last reported by the window.
    virtual bool PressCtl() const = 0;
    virtual bool PressSht() const = 0;
    virtual bool PressAlt() const = 0;

    virtual float CropFixedRate() const = 0;
    virtual int CropRateIndex() const = 0;
    virtual bool SelectionExpanding() const = 0;
    virtual bool PencilDebounce() const = 0;
    // Pencil strokes stay movable after drawing (otherwise they are fixed).
    virtual bool PencilEditable() const { return true; }
    // A long operation runs: skip costly previews and timer work.
    virtual bool Busing() const = 0;
    virtual int LanguageIndex() const = 0;

    // The selected-id list kept by the document.
    virtual void AddSelectedId(int id) = 0;
    virtual void RemoveSelectedId(int id) = 0;

    // Notifications back to the document.
    virtual void ShapeStateChanged() = 0;
    virtual void RepaintControlLayer() = 0;
};

} // namespace varnoti
