#pragma once
// Frames around the picture (or around a selected picture object, or around
// a lent bitmap during batch replay): pad frames (plain and multi-colour
// margins with a shaped opening), band frames (a shaped opening outlined by
// a wide pen, plain or textured), pattern frames (bands of solid colour or
// tiled pictures) and edge masks.
//
// The pure Make* functions compute one frame from a picture; TFrames runs
// the interactive cycle on a document: FrameBegin takes the snapshot, each
// FrameDo recomputes from it (objects follow the margins by the difference
// from the previous preview), FrameEnd keeps the result as one undo step with
// an action record, or puts everything back.
//
// Sizes: a frame that would make a picture larger than MaxDialogPixels
// pixels or a side longer than MaxCanvasSide is refused (the Make functions
// give false, the target keeps its picture and LastRefusal says why). Modes
// outside the families' tables leave the picture unchanged.

#include "gfx/Bitmap32.h"
#include "objects/DocumentTypes.h"

#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace varnoti {

class TDataTable;
class TImageDraw;
class TRow;

// The action record kinds of frames (cell 1 of a record whose cell 14 is 2).
namespace FrameAction {
constexpr int Pad = 1;
constexpr int Band = 2;
constexpr int Pattern = 3;
constexpr int Edge = 4;
} // namespace FrameAction

// Cells of a pattern-frame band row (innermost band first, at most six).
namespace BandCell {
constexpr int Enabled = 0;
constexpr int Solid = 1;
constexpr int Color = 2;
constexpr int Placement = 3;
constexpr int Shaded = 5;
constexpr int Rings = 6;
constexpr int Top = 10;
constexpr int Left = 11;
constexpr int Right = 12;
constexpr int Bottom = 13;
constexpr int MaxBands = 6;
} // namespace BandCell

// A computed frame: the new picture and where the old one sits in it.
struct TFrameResult {
    TBitmap32 Bmp;
    int Left = 0;
    int Top = 0;
};

// Whether a framed picture of W x H may be made from one of OldW x OldH: within
// the side limit, and within MaxDialogPixels unless it is no larger than
// the picture it comes from.
bool FrameSizeAllowed(int64_t W, int64_t H, int64_t OldW, int64_t OldH);
// The text shown when a frame size is refused.
QString FrameSizeRefusal(bool Chinese);

// The opening of a band frame of Mode in a W2 x H2 target with margin D and
// shape amount A (percent), in pixel-edge coordinates; empty for modes
// outside the table.
QPainterPath BandFrameOpening(int Mode, int W2, int H2, int D, int A);

// Pad frame of Mode (1..10).
bool MakePadFrame(const TBitmap32& S, int Mode, int Value1, TColor Color1, int Value2, TColor Color2, int Value3,
                  TColor Color3, TFrameResult& R);
// Band frame of Mode (1..16). Texture: the picture that fills the band
// instead of Color1 (null: plain).
bool MakeBandFrame(const TBitmap32& S, int Mode, int Value1, TColor Color1, int Value2, const TBitmap32* Texture,
                   TColor32 CanvasColor, bool CanvasTransparent, TFrameResult& R);
// Pattern frame from a band table (rows as BandCell; solid bands shaded
// with DrawShadedBorder, pattern bands tiled with TileTexture of Filters.h; a pattern band's
// picture is its row's media picture, else the bitmap its data slot holds).
bool MakePatternFrame(const TBitmap32& S, const TDataTable& DT, TColor32 CanvasColor, TFrameResult& R);
// Edge frame: Mask (white shows the picture) inverted and stretched over the
// picture, Color1 laid on through it at Value1 percent.
bool MakeEdgeFrame(const TBitmap32& S, const TBitmap32& Mask, int Value1, TColor Color1, TFrameResult& R);

// The process-wide texture cache of band frames: the picture of FileName,
// read and kept on first use; null when the file is missing or is no
// picture.
std::shared_ptr<const TBitmap32> FrameTexture(const QString& FileName);
// Whether a texture file name can be used (exists and loads).
bool FrameTextureUsable(const QString& FileName);

// The picture a pattern band row carries, or null.
const TBitmap32* BandPicture(const TRow& Band);
// A copy of a band table with copies of its pictures (kept by the copy's
// rows); the table is owned by the returned pointer.
std::shared_ptr<TDataTable> CopyBandTable(const TDataTable& DT);

// The values the frames dialog starts from for a pad (FrameType 0) or band
// (1) mode when nothing is remembered: numbers separated by "." in the order
// slider 1, colour 1, slider 2, colour 2, slider 3, colour 3.
QString FrameDefaultText(int FrameType, int Mode);

// Replays a frame action record (cell 14 = 2) on Target alone, as batch
// processing does: no object moves, no undo state, no record. False when the
// record is no frame or its frame was refused (Target then unchanged).
bool ReplayFrameRecord(TImageDraw& D, const TRow& Record, TBitmap32& Target);

class TFrames {
public:
    explicit TFrames(TImageDraw& D) : FDoc(D) {}
    ~TFrames();
    TFrames(const TFrames&) = delete;
    TFrames& operator=(const TFrames&) = delete;

    // The selected picture object is framed instead of the picture.
    bool FFrameSmall = false;
    // 0 pad, 1 band, 2 pattern, 3 edge.
    int FFrameType = 0;
    // The shape number (catalogue cell 5).
    int FFrameMode = 0;
    // The edge mask of the chosen catalogue row.
    TBitmap32 FFrameMaskBmp;
    bool FChinese = false;

    void FrameBegin();
    // Each gives false when the frame was refused (LastRefusal set; the
    // target shows its picture without a frame).
    bool FrameDo0(int Value1, TColor Color1, int Value2, TColor Color2, int Value3, TColor Color3,
                  bool OptionChecked);
    bool FrameDo1(int Value1, TColor Color1, int Value2, const QString& TextureFileName);
    bool FrameDo2(const TDataTable& DT);
    bool FrameDo3(int Value1, TColor Color1);
    void FrameEnd(bool IsApply);

    bool Running() const { return FRunning; }
    const QString& LastRefusal() const { return FLastRefusal; }

private:
    // Makes a frame of the snapshot (any thread).
    using TFrameMaker = std::function<bool(const TBitmap32& Snapshot, TFrameResult& R)>;
    // Makes the frame and puts it in place (or refuses it) with its action
    // record; under a job capture it records the job instead.
    bool Run(TFrameMaker Make, std::function<void(TRow&)> Record);
    // Puts R into the target and moves what follows the margins.
    void Place(TFrameResult&& R);
    // Back to the snapshot with no margins (a refused frame).
    void Refuse();
    class TImgSmall* Small() const;
    TRow* Action() const;

    TImageDraw& FDoc;
    bool FRunning = false;
    int FSmallId = -1;
    bool FSrcBmpChangedBefore = false;
    QString FLastRefusal;
};

} // namespace varnoti
