#pragma once
// The texts a picked screen colour is shown and copied as.

#include "base/Colors.h"

#include <QString>
#include <QStringList>

namespace varnoti {

// The stored colour (blue, green, red) of an opaque pixel.
TColor ColorOfPixel(TColor32 Pixel);
// The five copyable forms: "r, g, b", the integer, "#RRGGBB", "0xBBGGRR",
// "$00BBGGRR".
QStringList ColorPickerTexts(TColor C);
// The magnifier's four lines for the colour view.
QStringList PickColorPanelTexts(TColor C);

} // namespace varnoti
