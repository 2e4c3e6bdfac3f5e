// The watermark: its picture object, its layer and its settings row.

#include "document/Watermark.h"

#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"
#include "objects/ImageSmall.h"
#include "objects/ObjectCells.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {

// Zero alpha, so any layer pixel that no copy covers adds nothing when the layer is blended.
constexpr TColor32 kTransparentWhite = 0x00FFFFFFu;

// FLanguageIndex 0 selects the first text; every other value selects the second.
QString Tr(const TImageDraw& D, const char* Zh, const char* En) {
    return D.FLanguageIndex == 0 ? QString::fromUtf8(Zh) : QString::fromUtf8(En);
}

} // namespace

// ---------------------------------------------------------------- settings

TWatermarkSettings ReadWatermarkSettings(const TRow* Row3) {
    // s starts with the struct's defaults, and each read passes its default as the fallback, so a
    // null row or a missing cell keeps that value.
    TWatermarkSettings s;
    if (!Row3) return s;
    const TRow& r = *Row3;
    s.Enabled = RowBool(r, WatermarkCell::Enabled, s.Enabled);
    s.LocationType = std::clamp(RowInt(r, WatermarkCell::LocationType, s.LocationType), 0, 1);
    s.Location = std::clamp(RowInt(r, WatermarkCell::Location, s.Location), 0, 4);
    s.ED1 = std::clamp(RowInt(r, WatermarkCell::ED1, s.ED1), 1, 99);
    s.ED2 = std::clamp(RowInt(r, WatermarkCell::ED2, s.ED2), 1, 99);
    s.SD1 = std::clamp(RowInt(r, WatermarkCell::SD1, s.SD1), 0, 999);
    s.SD2 = std::clamp(RowInt(r, WatermarkCell::SD2, s.SD2), 0, 999);
    // Angles are stored as 0..359. For example, 300 reads as -60, while 200 reads as -160 and is
    // then clamped to -90.
    int a = RowInt(r, WatermarkCell::Angle, s.Angle);
    if (a > 180) a -= 360;
    s.Angle = std::clamp(a, -90, 90);
    s.Opacity = std::clamp(RowInt(r, WatermarkCell::Opacity, s.Opacity), 0, 255);
    s.File = UnescapeTableText(RowText(r, WatermarkCell::File));
    s.UseTC = RowBool(r, WatermarkCell::UseTC, s.UseTC);
    // TC is taken as stored, with no range check.
    s.TC = static_cast<TColor>(RowInt(r, WatermarkCell::TC, s.TC));
    return s;
}

void WriteWatermarkSettings(TRow& Row3, const TWatermarkSettings& S) {
    SetRowBool(Row3, WatermarkCell::Enabled, S.Enabled);
    SetRowInt(Row3, WatermarkCell::LocationType, S.LocationType);
    SetRowInt(Row3, WatermarkCell::Location, S.Location);
    SetRowInt(Row3, WatermarkCell::ED1, S.ED1);
    SetRowInt(Row3, WatermarkCell::ED2, S.ED2);
    SetRowInt(Row3, WatermarkCell::SD1, S.SD1);
    SetRowInt(Row3, WatermarkCell::SD2, S.SD2);
    // This is the inverse of the read: -60 is written as 300, and 0..90 are written unchanged.
    SetRowInt(Row3, WatermarkCell::Angle, S.Angle < 0 ? S.Angle + 360 : S.Angle);
    SetRowInt(Row3, WatermarkCell::Opacity, S.Opacity);
    SetRowText(Row3, WatermarkCell::File, EscapeTableText(S.File));
    SetRowBool(Row3, WatermarkCell::UseTC, S.UseTC);
    SetRowInt(Row3, WatermarkCell::TC, S.TC);
}

// Cell 1 takes row 3's File text still escaped; ApplyWatermarkRow unescapes it. Cells 2..9 keep
// their row 3 index, so RowInt(Row, 2..9) meets the same values as WatermarkCell
// LocationType..Opacity. Row 3 cells 1 and 10 are not carried, and no value is clamped here.
std::unique_ptr<TRow> WatermarkRowOf(const TRow& Row3) {
    auto r = std::make_unique<TRow>();
    QStringList cells;
    for (int i = 0; i < 12; ++i) cells << QString();
    cells[0] = RowText(Row3, WatermarkCell::Enabled);
    cells[1] = RowText(Row3, WatermarkCell::File);
    for (int i = 2; i <= 9; ++i) cells[i] = RowText(Row3, i);
    cells[10] = RowText(Row3, WatermarkCell::UseTC);
    cells[11] = RowText(Row3, WatermarkCell::TC);
    r->Init(cells);
    return r;
}

// ---------------------------------------------------------------- the object

int RemoveWatermarkObjects(TImageDraw& D) {
    const QString name = QString::fromLatin1(WatermarkObjectName);
    TDataTable& dt = *D.FDT;
    int removed = 0;
    // By row, not by id: a damaged file may repeat ids. The row owns its
    // live object; both go.
    for (int i = dt.ItemCount() - 1; i >= 0; --i) {
        const TRow* r = dt.Items(i);
        // A row too short to have a name cell is kept. The name is compared after unescaping.
        if (r->ItemCount() > ObjCell::Name && UnescapeTableText(r->Items(ObjCell::Name)->RawText()) == name) {
            dt.RemoveItemByIndex(i);
            ++removed;
        }
    }
    // The current object may have been one of them.
    if (removed > 0) D.ShapeList().SetCurrentShapeId(D.FShapeId);
    return removed;
}

// Deleting a null FWMShape does nothing, so this can run when no watermark exists. FWMBmp becomes
// an empty bitmap.
void RemoveWatermark(TImageDraw& D) {
    delete D.FWMShape;
    D.FWMShape = nullptr;
    D.FWMEnabled = false;
    D.FWMBmp = TBitmap32();
}

bool AddWatermark(TImageDraw& D, const QString& FileName, int LocationType, int Location, int ED1, int ED2, int SD1,
                  int SD2, int WMAngle, int WMOpacity, bool WMUseTC, TColor WMTC, QString* Error) {
    // The old watermark goes first, so every failure below leaves the watermark off rather than
    // the previous one in place.
    RemoveWatermark(D);
    auto fail = [&](const QString& Why) {
        if (Error) *Error = Why;
        D.SetChanged(false);
        return false;
    };
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return fail(Tr(D, "水印图片文件不存在。", "The watermark picture file does not exist."));
    TBitmap32 picture;
    try {
        // The header check rejects an oversized picture before decoding it. A header without a
        // valid size skips this check and relies on the check after decoding. An exception from
        // probing or decoding gives the "not a picture" message.
        const TImageHeader h = ProbeImageFile(FileName);
        if (h.Size.isValid() && int64_t(h.Size.width()) * h.Size.height() > MaxWatermarkPixels)
            return fail(Tr(D, "水印图片太大。", "The watermark picture is too large."));
        picture = DecodeImageFile(FileName).Bitmap;
    } catch (const std::exception&) {
        return fail(Tr(D, "水印文件不是可以打开的图片。", "The watermark file is not a picture that can be opened."));
    }
    if (picture.Empty()) return fail(Tr(D, "水印图片是空的。", "The watermark picture is empty."));
    // Products are taken in 64 bits. For example, 6000 x 6000 = 36,000,000 exceeds 30,000,000 and
    // is refused.
    if (int64_t(picture.Width()) * picture.Height() > MaxWatermarkPixels)
        return fail(Tr(D, "水印图片太大。", "The watermark picture is too large."));
    // Colour key: a pixel whose RGB equals WMTC becomes that RGB with alpha 0. With TC 16777215,
    // the pixel 0xFFFFFFFF becomes 0x00FFFFFF.
    if (WMUseTC) {
        const TColor32 key = Color32(WMTC) & 0x00FFFFFFu;
        picture.MakeUnique();
        for (int y = 0; y < picture.Height(); ++y) {
            TColor32* p = picture.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x)
                if ((p[x] & 0x00FFFFFFu) == key) p[x] = key;
        }
    }
    auto* s = new TImgSmall(&D, -1);
    s->SetOpacity(std::clamp(WMOpacity, 0, 255));
    // The angle is clamped to -360..360, wider than the -90..90 the settings reader allows.
    s->SetAngle(static_cast<float>(std::clamp(WMAngle, -360, 360)));
    s->SetSRect(QRect(0, 0, picture.Width(), picture.Height()));
    s->CalcCenterPoint();
    s->SetSrcBmp(picture);
    s->SetCreating(false);
    D.FWMShape = s;
    D.FWMLocationType = LocationType;
    D.FWMLocation = Location;
    D.FWMLocationED1 = ED1;
    D.FWMLocationED2 = ED2;
    // Negative gaps become 0. Location and margins are stored as passed; only
    // ReadWatermarkSettings clamps them.
    D.FWMLocationSD1 = std::max(0, SD1);
    D.FWMLocationSD2 = std::max(0, SD2);
    // FWMEnabled turns on only after every check has passed.
    D.FWMEnabled = true;
    D.SetChanged(false);
    return true;
}

bool AddWatermark(TImageDraw& D, const TWatermarkSettings& S, QString* Error) {
    // A disabled setting is not an error: the watermark is removed and the call reports success.
    if (!S.Enabled) {
        RemoveWatermark(D);
        D.SetChanged(false);
        return true;
    }
    return AddWatermark(D, S.File, S.LocationType, S.Location, S.ED1, S.ED2, S.SD1, S.SD2, S.Angle, S.Opacity,
                        S.UseTC, S.TC, Error);
}

bool ApplyWatermarkRow(TImageDraw& D, const TRow& Row) {
    // When cell 0 is false, the existing watermark is left as it is and false is returned.
    if (!RowBool(Row, 0)) return false;
    int angle = RowInt(Row, 8);
    if (angle > 180) angle -= 360;
    // The fallbacks 127 and 16777215 match the TWatermarkSettings defaults for opacity and key
    // colour.
    return AddWatermark(D, UnescapeTableText(RowText(Row, 1)), RowInt(Row, 2), RowInt(Row, 3), RowInt(Row, 4),
                        RowInt(Row, 5), RowInt(Row, 6), RowInt(Row, 7), angle, RowInt(Row, 9, 127), RowBool(Row, 10),
                        static_cast<TColor>(RowInt(Row, 11, 16777215)));
}

// ---------------------------------------------------------------- the layer

void PaintWatermarkLayer(TImageDraw& D, TBitmap32& Layer) {
    // The clear and the modes are set before any early return, so a disabled or empty watermark
    // still yields a fully transparent layer.
    Layer.Clear(kTransparentWhite);
    Layer.SetDrawMode(dmBlend);
    Layer.SetCombineMode(cmMerge);
    auto* s = dynamic_cast<TImgSmall*>(D.FWMShape);
    if (!D.FWMEnabled || !s || s->SrcBmp().Empty() || Layer.Empty()) return;
    // Opacity is carried by the layer's master alpha; each copy itself is drawn at 255.
    Layer.SetMasterAlpha(static_cast<uint8_t>(std::clamp(s->Opacity(), 0, 255)));
    const int w = s->PictureWidth(), h = s->PictureHeight();
    // The source rect is reset to the whole picture on every paint, so GetMaxRect gives the turned
    // bounds of the full picture.
    s->SetSRect(QRect(0, 0, w, h));
    s->CalcCenterPoint();
    const QRect turned = s->GetMaxRect();
    // Keeping both at least 1 keeps the tile steps positive, so the loops advance.
    const int dw = std::max(1, turned.width()), dh = std::max(1, turned.height());
    const int width = Layer.Width(), height = Layer.Height();
    // Paints one copy whose turned bounds start at (X, Y).
    auto put = [&](int X, int Y) { s->DrawByRect(Layer, X + Div(dw - w, 2), Y + Div(dh - h, 2), 255); };
    if (D.FWMLocationType != 0) {
        const int64_t stepX = int64_t(dw) + D.FWMLocationSD1, stepY = int64_t(dh) + D.FWMLocationSD2;
        // The first copy always goes at (0, 0); the next ones while at least
        // two thirds of a copy would still show.
        int64_t y = 0;
        do {
            int64_t x = 0;
            do {
                put(int(x), int(y));
                x += stepX;
            } while (x < width - dw / 3.0);
            y += stepY;
        } while (y < height - dh / 3.0);
        return;
    }
    // Margins are percentages of the layer. For example, width 1000 and ED1 10 give b = 100;
    // bottom-right then puts x at 1000 - dw - 100.
    const int b = Round(width * D.FWMLocationED1 / 100.0), c = Round(height * D.FWMLocationED2 / 100.0);
    int x = 0, y = 0;
    switch (D.FWMLocation) {
    case 0: x = b; y = c; break;
    case 1: x = width - dw - b; y = c; break;
    case 2: x = b; y = height - dh - c; break;
    case 3: x = width - dw - b; y = height - dh - c; break;
    case 4: x = Div(width - dw, 2); y = Div(height - dh, 2); break;
    // An unknown location places the copy at (0, 0).
    default: break;
    }
    put(x, y);
}

void PaintWatermarkLayer(TImageDraw& D) {
    if (!D.FWMEnabled || !D.FWMShape) {
        D.FWMBmp = TBitmap32();
        return;
    }
    // The layer follows FBitmap's current size, so it must be repainted whenever that size
    // changes.
    D.FWMBmp.SetSize(D.FBitmap->Width(), D.FBitmap->Height());
    PaintWatermarkLayer(D, D.FWMBmp);
}

void DrawWatermarkTo(TImageDraw& D, TBitmap32& Target) {
    if (!D.FWMEnabled || !D.FWMShape || Target.Empty()) return;
    // A fresh layer is made for each target and laid out for its size; FWMBmp is not used.
    TBitmap32 layer(Target.Width(), Target.Height());
    PaintWatermarkLayer(D, layer);
    Target.Draw(0, 0, layer);
}

} // namespace varnoti
