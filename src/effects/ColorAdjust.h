#pragma once
// The colour-adjustment chain (brightness, contrast, hue and saturation,
// lightness, midtone colour balance) in one pass over the pixels. It gives the
// bytes of the filters run one after the other:
//   AdjustBrightness, AdjustContrast, AdjustHueSaturation, AdjustLightness and
//   TColorBalance (midtones) each only when its values are not all 0.

#include "gfx/Bitmap32.h"

namespace varnoti {

struct TColorAdjustment {
    int Brightness = 0;
    int Contrast = 0;
    int Lightness = 0;
    int Saturation = 0;
    int Hue = 0;
    int BalanceRed = 0;   // cyan-red
    int BalanceGreen = 0; // magenta-green
    int BalanceBlue = 0;  // yellow-blue
    bool PreserveLuminosity = true;
};

// Best: the widest vector kernel the processor has; Portable: the loop for
// any processor (the same bytes; kept selectable so both can be checked).
enum class TAdjustPath { Best, Portable };

void AdjustColors(TBitmap32& bmp, const TColorAdjustment& a, TAdjustPath Path = TAdjustPath::Best);

} // namespace varnoti
