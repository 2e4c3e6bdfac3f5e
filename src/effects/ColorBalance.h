#pragma once
// Colour balance: three sliders (cyan-red, magenta-green, yellow-blue, each
// -100..100) per tonal range (shadows, midtones, highlights), applied through
// per-channel transfer tables, optionally keeping each pixel's HSL lightness.

#include "gfx/Bitmap32.h"

#include <array>
#include <cstdint>

namespace varnoti {

enum TTransferMode { tmShadows = 0, tmMidtones = 1, tmHighlights = 2 };

class TColorBalance {
public:
    TColorBalance() { Reset(); }

    // The range the slider setters act on; midtones by default.
    TTransferMode TransferMode() const { return FTransferMode; }
    void SetTransferMode(TTransferMode m) { FTransferMode = m; }

    // Slider values of the current range, limited to -100..100.
    void SetCyanRed(int v);
    void SetMagentaGreen(int v);
    void SetYellowBlue(int v);
    int CyanRed(TTransferMode m) const { return FCyanRed[m]; }
    int MagentaGreen(TTransferMode m) const { return FMagentaGreen[m]; }
    int YellowBlue(TTransferMode m) const { return FYellowBlue[m]; }

    bool PreserveLuminosity() const { return FPreserveLuminosity; }
    void SetPreserveLuminosity(bool on) { FPreserveLuminosity = on; }

    // All sliders of all ranges to 0, midtones, preserve luminosity on.
    void Reset();

    // The lookup tables the current settings give (index 0 red, 1 green, 2 blue).
    std::array<std::array<uint8_t, 256>, 3> Lookup() const;
    // Runs the balance over every pixel; alpha is kept.
    void Execute(TBitmap32& bmp) const;

private:
    TTransferMode FTransferMode = tmMidtones;
    std::array<int, 3> FCyanRed{};
    std::array<int, 3> FMagentaGreen{};
    std::array<int, 3> FYellowBlue{};
    bool FPreserveLuminosity = true;
};

// Keeps a pixel's HSL lightness: the colour of `changed` with the lightness of
// `original` (alpha of `changed`).
TColor32 WithLightnessOf(TColor32 changed, TColor32 original);

} // namespace varnoti
