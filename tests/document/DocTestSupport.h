#pragma once
// Small objects and helpers for the document tests.

#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace varnoti::test {

// An object that fills its box with one colour (blended by the target's
// rules when the colour is translucent), paints the yellow glyph at its
// top-left handle, and logs the calls the document makes.
class TTestShape : public TImgShape {
public:
    TTestShape(TImageShapeHost* Host, int Id, TShapeType Type, QRect Box, TColor32 Fill,
               QStringList* Log = nullptr)
        : TImgShape(Host, Id), FFill(Fill), FLog(Log) {
        FShapeType = Type;
        FRect = Box;
        FCreating = false;
        CalcCenterPoint();
    }

    void Draw(TBitmap32* ToBitmap) override {
        Note("Draw");
        TBitmap32* b = ToBitmap ? ToBitmap : FBitmap;
        b->SetCombineMode(cmMerge);
        b->FillRectT(FRect.x(), FRect.y(), FRect.x() + FRect.width(), FRect.y() + FRect.height(), FFill);
    }
    void DrawControlPoint(TBitmap32* ToBitmap) override {
        Note("DrawControlPoint");
        const TBitmap32& g = FParent->CtrGlyph(TCtrGlyph::Y);
        const QPoint p = FCtrPoints[1];
        FCtrRect[1] = QRect(p.x() - 3, p.y() - 3, 7, 7);
        ToBitmap->Draw(FCtrRect[1].x(), FCtrRect[1].y(), g);
    }
    bool PtInControl(int, int) override { return false; }
    void Click() override {}
    void AdjustShape(int, int, int, int) override {}
    void MoveShape(int, int, int, int) override {}
    void CalcControlPoints() override {
        Note("CalcControlPoints");
        FPointsA[1] = FRect.topLeft();
        const float s = FParent->Scale();
        FCtrPoints[1] = QPoint(FParent->OffsetHorz() + Round(FRect.x() * static_cast<double>(s)),
                               FParent->OffsetVert() + Round(FRect.y() * static_cast<double>(s)));
    }
    void BuildEdgingBitmap() override { Note("BuildEdgingBitmap"); }
    void BuildShadow() override { Note("BuildShadow"); }
    void DrawShadowReflection(TBitmap32*) override { Note("DrawShadowReflection"); }
    void DrawReflection(TBitmap32*) override { Note("DrawReflection"); }
    void DrawShadow(TBitmap32*) override { Note("DrawShadow"); }

    void SetFill(TColor32 c) { FFill = c; }

private:
    void Note(const char* what) {
        if (FLog) FLog->append(QStringLiteral("%1:%2").arg(FId).arg(QLatin1String(what)));
    }
    TColor32 FFill;
    QStringList* FLog;
};

// A crop frame that offers a dimmed background copy.
class TTestCrop : public TTestShape, public TCropBackgroundSource {
public:
    TTestCrop(TImageShapeHost* Host, int Id, QRect Box, const TBitmap32& Dimmed, int Style)
        : TTestShape(Host, Id, shCrop, Box, 0xFFFF00FFu), FDimmed(Dimmed) {
        SetStyleId(Style);
    }
    const TBitmap32& AdjustSrcBmp() const override { return FDimmed; }

private:
    TBitmap32 FDimmed;
};

// A selection that may hold lifted pixels.
class TTestSelection : public TTestShape, public TSelectionFacet {
public:
    TTestSelection(TImageShapeHost* Host, int Id, QRect Box, bool HasBitmap)
        : TTestShape(Host, Id, shSelection, Box, 0xFF00FFFFu), FHasBitmap(HasBitmap) {}
    bool SelBitmapExists() const override { return FHasBitmap; }
    void ScaleChanged() override { ++FScaleChanges; }
    int FScaleChanges = 0;

private:
    bool FHasBitmap;
};

inline TImageDrawSource BlankSource(int W, int H, TColor C = clWhite, bool T = false) {
    TImageDrawSource s;
    s.W = W;
    s.H = H;
    s.C = C;
    s.T = T;
    return s;
}

// A document over a null view with the window's start sequence done.
struct TDocFixture {
    explicit TDocFixture(const TImageDrawSource& Source, QSize Viewport = QSize(200, 150))
        : View(Viewport), Doc(&View, Source) {
        Doc.InitBitmap();
    }
    TNullImageView View;
    TImageDraw Doc;
};

// A picture file opened as the window opens it: decoded, then a document
// with its project file, composed once.
struct TOpened {
    explicit TOpened(const QString& file, QSize view = QSize(64, 48)) : View(view) {
        QByteArray bytes;
        Picture = DecodeImageFile(file, bytes);
        TImageDrawSource s;
        s.ImageFile = file;
        s.B32 = &Picture.Bitmap;
        s.Bpp = -1;
        Doc = std::make_unique<TImageDraw>(&View, s);
        Doc->InitBitmap();
        Doc->Draw();
    }
    TDecodedImage Picture;
    TNullImageView View;
    std::unique_ptr<TImageDraw> Doc;
};

} // namespace varnoti::test
