#pragma once
// Shared pieces of object painting: gradient stops from the gradient texts
// and the application-wide texture table. The paint recipe and the effect
// images themselves are TImgShape members (ObjectPainting.cpp).

#include "base/Colors.h"
#include "gfx/Bitmap32.h"
#include "gfx/Painter.h"

#include <QString>

#include <vector>

namespace varnoti {

class TDataTable;

// Turns the colour, opacity and position texts ("/"-separated) into stops.
// Opacity (0..255) scales every stop's own opacity. A first position other
// than "0" and a last one other than "1" get a repeated end stop. Lists
// of unequal length or unreadable items come from damaged files: a missing
// or unreadable opacity counts as 100, a missing or unreadable position is
// spread evenly, an unreadable colour is black. No colours give no stops.
void BuildGradientStops(const QString& Colors, const QString& Opacities, const QString& Positions, int Opacity,
                        std::vector<TColor32>& OutColors, std::vector<float>& OutPositions, TColor ForeColor = 0,
                        TColor BackColor = 0);
std::vector<TGradientStop32> BuildGradientStops(const QString& Colors, const QString& Opacities,
                                                const QString& Positions, int Opacity, TColor ForeColor = 0,
                                                TColor BackColor = 0);

// The texture table: one row per texture, cell 0 the file name, the row's
// data the file's bytes and the decoded picture. Lives as long as the
// program (the window creates it at start; first use creates it too).
TDataTable& TextureTable();
// Row index of FileName in the texture table, loading it on first use; -1
// when the file is missing or is not a picture with pixels. A texture in
// the table is never reloaded.
int TextureIndex(const QString& FileName);
// The decoded picture of a texture row; null for a bad index.
const TBitmap32* TextureBitmap(int Index);

// Hatch style index as painted: stored indexes 10 and above skip eight
// styles that are never used.
int HatchStyleOf(int GradientHatchMode);

// The radial fill's ellipse: the box inflated by 10 pixels at a time until
// the box's top-left corner lies inside the ellipse inscribed in it.
QRectF RadialGradientRect(const QRect& Box, const QPointF& Center);

} // namespace varnoti
