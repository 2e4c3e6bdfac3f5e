/*
 * Turns a stored colour into the text forms a colour picker shows and copies. The stored colour
 * has red in its low byte, then green, then blue. Hex fields are always two uppercase digits.
 */
#include "capture/ColorCodes.h"

namespace varnoti {

namespace {
int RedOf(TColor C) { return C & 0xFF; }
int GreenOf(TColor C) { return (C >> 8) & 0xFF; }
int BlueOf(TColor C) { return (C >> 16) & 0xFF; }
// Three zero-padded, uppercase two-digit hex fields: 1, 2, 255 gives "0102FF".
QString Hex6(int A, int B, int C) {
    return QStringLiteral("%1%2%3")
        .arg(A, 2, 16, QLatin1Char('0'))
        .arg(B, 2, 16, QLatin1Char('0'))
        .arg(C, 2, 16, QLatin1Char('0'))
        .toUpper();
}
} // namespace

TColor ColorOfPixel(TColor32 Pixel) {
    // Swaps the pixel's lowest and third bytes and drops the top byte: 0xFF112233 becomes
    // 0x332211, which reads as red 0x11, green 0x22, blue 0x33.
    return TColor(((Pixel & 0xFF) << 16) | (Pixel & 0xFF00) | ((Pixel >> 16) & 0xFF));
}

QStringList ColorPickerTexts(TColor C) {
    const int r = RedOf(C), g = GreenOf(C), b = BlueOf(C);
    // The integer and the 0x and $00 forms put blue first: r 1, g 2, b 255 gives 16712193,
    // "0xFF0201" and "$00FF0201".
    return {QStringLiteral("%1, %2, %3").arg(r).arg(g).arg(b), QString::number(C & 0xFFFFFF),
            QStringLiteral("#") + Hex6(r, g, b), QStringLiteral("0x") + Hex6(b, g, r),
            QStringLiteral("$00") + Hex6(b, g, r)};
}

QStringList PickColorPanelTexts(TColor C) {
    const int r = RedOf(C), g = GreenOf(C), b = BlueOf(C);
    return {QStringLiteral("RGB  (%1, %2, %3)").arg(r).arg(g).arg(b),
            QStringLiteral("INT  %1").arg(C & 0xFFFFFF), QStringLiteral("Delphi  $00") + Hex6(b, g, r),
            QStringLiteral("HTML  #") + Hex6(r, g, b)};
}

} // namespace varnoti
