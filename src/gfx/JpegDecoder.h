#pragma once
// Colour JPEG pictures decoded with libjpeg straight into a TBitmap32: the
// decoder writes its blue, green, red, alpha output into the bitmap's rows,
// which hold exactly that byte order, so no row is converted or copied. The
// decoder's own DCT scaling gives the picture at 1/2, 1/4 or 1/8 of its size
// for much less work, for a first look at a large picture.

#include "gfx/Bitmap32.h"

#include <QByteArray>
#include <QSize>

namespace varnoti {

// Decodes Data at 1/Denominator of its size (1, 2, 4 or 8; a side of n
// pixels gives ceil(n / Denominator)) into Out. Only clean three-component
// colour pictures are taken: false, with Out untouched, for grey and CMYK
// pictures, damaged or cut-off data, a picture over the editor's size limit
// and anything the decoder complains about, which the caller then decodes
// the general way (and reports as that way does).
bool DecodeJpegDirect(const QByteArray& Data, TBitmap32& Out, int Denominator = 1);

// A first look at a JPEG picture to be shown fitted into Room: the picture
// decoded at the JpegScaleForRoom denominator, with the picture's own size
// in FullSize. False (nothing decoded) when the picture needs no scaling
// for that room, and for everything DecodeJpegDirect does not take.
bool DecodeJpegPreview(const QByteArray& Data, QSize Room, TBitmap32& Out, QSize& FullSize);

// The JPEG scaling denominator (1, 2, 4 or 8) for showing a Picture-sized
// picture fitted into Room: the largest at which the scaled picture still
// has at least one pixel per pixel of the fitted picture; 1 when Picture
// fits Room as it is or either size is empty.
int JpegScaleForRoom(QSize Picture, QSize Room);

// True when Data starts as a JPEG file does.
bool IsJpegData(const QByteArray& Data);

} // namespace varnoti
