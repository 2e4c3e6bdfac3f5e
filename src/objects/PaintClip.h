#pragma once
// Narrowing of object painting while the document recomposes part of its
// picture: objects painted straight into that target only need the pixels
// of the part; what lies outside it is never copied to the picture. Cached
// layers and effect images (other targets) are always painted whole.
//
// Objects that can tell which part of them a drag step changes offer
// TStepAreaFacet, so that a step repaints that part rather than the union
// of everything they paint before and after.

#include "gfx/Bitmap32.h"

#include <QRect>

namespace varnoti {

struct TPaintClip {
    const TBitmap32* Target = nullptr;
    QRect Rect;
};

// Target null: no narrowing.
void SetPaintClip(const TBitmap32* Target, const QRect& Rect);
const TPaintClip& PaintClip();

// Sets the clip for a scope and takes it away again, even on a throw.
class TPaintClipScope {
public:
    TPaintClipScope(const TBitmap32* Target, const QRect& Rect) { SetPaintClip(Target, Rect); }
    ~TPaintClipScope() { SetPaintClip(nullptr, QRect()); }
    TPaintClipScope(const TPaintClipScope&) = delete;
    TPaintClipScope& operator=(const TPaintClipScope&) = delete;
};

class TStepAreaFacet {
public:
    virtual ~TStepAreaFacet() = default;
    // Picture pixels the last drag step can have changed, when the object
    // knows them (an empty rectangle: it does not). Only asked of an object
    // that was already being dragged before the step.
    virtual QRect StepArea() const = 0;
};

} // namespace varnoti
