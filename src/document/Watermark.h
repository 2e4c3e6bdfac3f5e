#pragma once
// The watermark: a picture laid over the composed picture, once at one of
// five places or tiled, turned and translucent. The document keeps it as a
// picture object (FWMShape, owned here: made by AddWatermark, freed by
// RemoveWatermark and with the document) and a layer of the composed
// picture's size (FWMBmp, painted by InitBitmap).
//
// The settings live in row 3 of the configuration (TWatermarkSettings); a
// document is built with the 12-cell watermark row taken from it.

#include "base/Colors.h"

#include <QString>

#include <memory>

namespace varnoti {

class TBitmap32;
class TImageDraw;
class TRow;

// The name of the watermark object (object row cell 2, compared exactly).
// The document draws the watermark from the settings and never stores it
// as an object; a stored object of this name is dropped when a document is
// built (RemoveWatermarkObjects).
inline constexpr char WatermarkObjectName[] = "Watermark";

// Deletes every object named WatermarkObjectName; the number deleted.
int RemoveWatermarkObjects(TImageDraw& D);

// The most pixels a watermark picture may have.
constexpr int64_t MaxWatermarkPixels = 30000000;

// Row 3 of the configuration.
namespace WatermarkCell {
constexpr int Enabled = 0;
constexpr int LocationType = 2;
constexpr int Location = 3;
constexpr int ED1 = 4;
constexpr int ED2 = 5;
constexpr int SD1 = 6;
constexpr int SD2 = 7;
constexpr int Angle = 8;
constexpr int Opacity = 9;
constexpr int File = 11;
constexpr int UseTC = 12;
constexpr int TC = 13;
} // namespace WatermarkCell

struct TWatermarkSettings {
    bool Enabled = false;
    int LocationType = 0; // 0 fixed, 1 tiled
    int Location = 3;     // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 centre
    int ED1 = 10, ED2 = 10; // fixed margins, percent 1..99
    int SD1 = 50, SD2 = 50; // tile gaps, pixels 0..999
    int Angle = 0;          // -90..90
    int Opacity = 127;      // 0..255
    QString File;
    bool UseTC = false;
    TColor TC = 16777215;
};

// Reads row 3 (null or missing cells: the defaults), values clamped to
// their ranges; an angle stored above 180 reads as that minus 360.
TWatermarkSettings ReadWatermarkSettings(const TRow* Row3);
// Writes row 3 (a negative angle is stored plus 360; the file escaped).
void WriteWatermarkSettings(TRow& Row3, const TWatermarkSettings& S);
// The 12-cell row a document is built with: 0 enabled, 1 file, 2..9 row 3
// cells 2..9, 10 and 11 row 3 cells 12 and 13.
std::unique_ptr<TRow> WatermarkRowOf(const TRow& Row3);

// Sets up the watermark of D from a picture file; false (and the watermark
// off) when the file does not give a usable picture, with the reason in
// Error when given.
bool AddWatermark(TImageDraw& D, const QString& FileName, int LocationType, int Location, int ED1, int ED2, int SD1,
                  int SD2, int WMAngle, int WMOpacity, bool WMUseTC, TColor WMTC, QString* Error = nullptr);
// The same from the settings; a disabled setting removes the watermark.
bool AddWatermark(TImageDraw& D, const TWatermarkSettings& S, QString* Error = nullptr);
// Adds the watermark a document's 12-cell row describes (when its cell 0 is true).
bool ApplyWatermarkRow(TImageDraw& D, const TRow& Row);
void RemoveWatermark(TImageDraw& D);

// Paints the watermark of D into Layer (cleared to transparent white first)
// with the placement rules for Layer's size; the layer's master alpha
// becomes the watermark's opacity.
void PaintWatermarkLayer(TImageDraw& D, TBitmap32& Layer);
// InitBitmap's part: FWMBmp the composed picture's size, painted when the
// watermark is on.
void PaintWatermarkLayer(TImageDraw& D);
// Blends the watermark of D onto Target (laid out for Target's size), as
// batch processing does; nothing when no watermark is on.
void DrawWatermarkTo(TImageDraw& D, TBitmap32& Target);

} // namespace varnoti
