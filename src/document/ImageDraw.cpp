// TImageDraw: construction, document settings, state and counts.

#include "document/ImageDraw.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "document/DocumentComposer.h"
#include "document/ProjectFile.h"
#include "document/RasterTools.h"
#include "document/Watermark.h"
#include "gfx/ImageFiles.h"
#include "objects/ShapeKinds.h"
#include "tables/RowCells.h"

#include <QFile>
#include <QFileInfo>


namespace varnoti {

namespace {

// Cleared into a transparent new canvas and into a freshly sized watermark layer.
constexpr TColor32 kTransparentWhite = 0x00FFFFFFu;

} // namespace

TImageDraw::TImageDraw(TImageView* AOwner, const TImageDrawSource& Source) : FRaster(std::make_unique<TRasterTools>()) {
    // A null owner gets a screenless view owned here, so FOwner is never null afterwards; the
    // destructor and InitBitmap use it without a check.
    if (!AOwner) {
        FOwnView = std::make_unique<TNullImageView>();
        AOwner = FOwnView.get();
    }
    FOwner = AOwner;
    // The document draws into the view's bitmap, not one of its own; with FOwnView that bitmap
    // lives exactly as long as this document.
    FBitmap = &FOwner->Bitmap();
    FLanguageIndex = Source.LangIndex;
    // Every table and row exists before any source is read, because the loaders and CreateBlank or
    // CreateFromPicture fill them.
    FSelectedIds = std::make_unique<TRow>();
    FCopyProp = std::make_unique<TRow>();
    FHorzGuidesRow = std::make_unique<TRow>();
    FVertGuidesRow = std::make_unique<TRow>();
    FSelectionDT = std::make_unique<TDataTable>();
    FDT = std::make_unique<TDataTable>();
    FFileDT = std::make_unique<TDataTable>();

    bool fromParked = false;
    bool newPicture = false;
    // The sources are tried in order: parked stream, then an existing image file, then the
    // clipboard, then a blank canvas. An ImageFile naming a missing file or a folder falls through
    // to the clipboard or blank case.
    if (Source.P) {
        LoadFromParkedStream(*Source.P);
        fromParked = true;
    } else if (!Source.ImageFile.isEmpty() && QFileInfo(Source.ImageFile).isFile()) {
        FFileName = Source.ImageFile;
        FFileType = GetImageFormat(Source.ImageFile);
        // The project sits beside the picture under the full name plus ".vtda", e.g. "a.png" gives
        // "a.png.vtda".
        FProfile = Source.ImageFile + QStringLiteral(".vtda");
        MigrateOldProjectNames(Source.ImageFile);
        // A project that cannot be read leaves the picture to open alone.
        if (!(QFileInfo(FProfile).isFile() && LoadFromProfile(FProfile))) {
            // A caller that leaves the picture to the document has it decoded
            // here, only now that no project file restores the document.
            const TBitmap32* given = Source.SharedB32 ? Source.SharedB32.get() : Source.B32;
            // Pixels come from SharedB32, else B32, else the file when DecodeFile allows it; with
            // none of these there is nothing to show.
            if (!given && !Source.DecodeFile)
                throw EReadError(QStringLiteral("No decoded picture for \"%1\"").arg(Source.ImageFile));
            TDecodedImage own;
            QByteArray ownBytes;
            if (!given) own = DecodeImageFile(Source.ImageFile, ownBytes);
            CreateFromPicture(given ? *given : own.Bitmap, Source);
            // Stays null when the pixels came from B32 or were decoded here.
            FOpenedPicture = Source.SharedB32;
            if (!given && Source.Bpp == -1)
                FFileDT->Items(0)->Items(FileHeader::BitsPerPixel)->SetValue(own.BitsPerPixel);
            // The bytes already read are the ones decoded; a second read
            // could even see a file changed in between.
            if (!given) {
                // The original file bytes come from the decode here, else from the caller, else
                // from one fresh read.
                FOriBmpFileMS = ownBytes;
            } else if (Source.FileBytes) {
                FOriBmpFileMS = *Source.FileBytes;
            } else {
                QFile f(Source.ImageFile);
                if (!f.open(QIODevice::ReadOnly))
                    throw EFileError(QStringLiteral("Cannot open \"%1\"").arg(Source.ImageFile));
                FOriBmpFileMS = f.readAll();
            }
            // Only the file's name, escaped for the table, is stored, not its folder.
            FDT->Props(DocProp::OriBmpFileName)->SetText(EscapeTableText(QFileInfo(Source.ImageFile).fileName()));
            // A picture decoded here keeps the transparency its decoder reports.
            FDT->Props(DocProp::CanvasTransparent)->SetText(BoolCellText(Source.T || (!given && own.HasAlpha)));
        }
    } else if (Source.FromClipboard) {
        if (!Source.B) throw EReadError(QStringLiteral("No picture on the clipboard"));
        CreateFromPicture(*Source.B, Source);
        newPicture = true;
    } else {
        CreateBlank(Source);
        newPicture = true;
    }

    // The header cell wins over Source.Bpp only for -1; 32 is the fallback given to CellInt.
    if (Source.Bpp == -1)
        FSrcBmpBitsPixelPer = CellInt(FFileDT->Items(0)->Items(FileHeader::BitsPerPixel), 32);
    else
        FSrcBmpBitsPixelPer = Source.Bpp;

    // A selection survives switching documents, not reopening a file.
    if (!fromParked && SelectionExists()) {
        // The row owns the live object; both go.
        FDT->RemoveItemByIndex(FDT->ItemCount() - 1);
    }

    // The watermark comes from the settings below, never from a stored object.
    RemoveWatermarkObjects(*this);
    // Runs after loading because it reads cells 17 to 19 of the table just filled.
    ReadGuidesAndRuler();
    // Short-circuits: without a watermark row nothing is applied and watermarked stays false.
    const bool watermarked = Source.WatermarkRow && ApplyWatermarkRow(*this, *Source.WatermarkRow);
    FComposer = std::make_unique<TDocumentComposer>(*this);
    // The painter captures this; the destructor clears it with the same key, so the view never
    // calls into a destroyed document.
    FOwner->SetControlLayerPainter([this](TBitmap32& Layer) { PaintControlLayer(Layer); }, this);
    TFont32 viewFont;
    viewFont.Name = QStringLiteral("Tahoma");
    viewFont.Size = 9;
    FBitmap->SetFont(viewFont);

    // An image file opened without a watermark starts unchanged; a clipboard paste, a blank canvas
    // or a parked document starts changed.
    FChanged = fromParked || newPicture || watermarked;
    FAntialiasing = true;
    FOriBmpThumbChanged = true;
    FCropRateIndex = -2;
    FGradientStartX = NoPosition;
    FProcessStampStartX = NoPosition;
    FCanvasCtrIndex = 0;
    FNotSaveDataFile = false;
    FCount = 0;
    FHorzGuidesIndex = -1;
    FVertGuidesIndex = -1;
    FRulerPickMode = -1;
}

TImageDraw::~TImageDraw() {
    // The overlay painter is detached first, before the watermark and objects it would paint are
    // torn down.
    FOwner->SetControlLayerPainter(TControlLayerPainter(), this);
    RemoveWatermark(*this);
    FreeShapes();
}

void TImageDraw::FreeShapes() {
    // The live objects go before the rest of the document they point at.
    if (!FDT) return;
    // Detaching each live object frees it while its row stays; without FDT (a throw during
    // construction) there is nothing to free.
    for (int i = 0; i < FDT->ItemCount(); ++i) SetRowShape(*FDT->Items(i), nullptr);
}

void TImageDraw::InitTables() {
    FDT->SetPropCount(DocProp::Count);
    FFileDT->Init(FileHeader::RowCount, FileHeader::CellCount);
}

void TImageDraw::CreateBlank(const TImageDrawSource& Source) {
    InitTables();
    // Sizes below 1 are raised to 1, so W = 0 gives a 1-pixel-wide canvas.
    const int w = std::max(Source.W, 1);
    const int h = std::max(Source.H, 1);
    FSrcBmp.SetSize(w, h);
    if (Source.CanvasPattern && !Source.CanvasPattern->Empty()) {
        const TBitmap32& pat = *Source.CanvasPattern;
        // Pattern row y mod height feeds canvas row y; each row is filled in pattern-width steps
        // with the last copy clipped, e.g. width 10 with a 4-pixel tile copies 4, 4 and 2 pixels
        // at x 0, 4 and 8.
        for (int y = 0; y < h; ++y) {
            const TColor32* src = pat.ScanLine(y % pat.Height());
            TColor32* dst = FSrcBmp.ScanLine(y);
            for (int x = 0; x < w; x += pat.Width())
                std::copy_n(src, std::min(pat.Width(), w - x), dst + x);
        }
    } else if (Source.T) {
        // Transparency wins over Source.C, though the colour is still stored in the canvas colour
        // cell below.
        FSrcBmp.Clear(kTransparentWhite);
    } else {
        FSrcBmp.Clear(Color32(Source.C));
    }
    // The original background starts as the blank canvas itself.
    FOriBmp = FSrcBmp;
    FDT->Props(DocProp::CanvasColor)->SetValue(Source.C);
    FDT->Props(DocProp::CanvasTransparent)->SetText(BoolCellText(Source.T));
}

void TImageDraw::CreateFromPicture(const TBitmap32& Picture, const TImageDrawSource& Source) {
    InitTables();
    // The working and the original background share the picture's pixels
    // (and the first undo state keeps them too): the first edit of the
    // working background gives it its own copy, so an opened picture costs
    // one copy of its pixels until it is changed.
    FSrcBmp = Picture;
    // Drawing settings of the caller's bitmap are not part of the picture.
    FSrcBmp.SetDrawMode(dmOpaque);
    FSrcBmp.SetMasterAlpha(255);
    FOriBmp = FSrcBmp;
    // An opened picture records white as its canvas colour whatever Source.C holds.
    FDT->Props(DocProp::CanvasColor)->SetValue(clWhite);
    FDT->Props(DocProp::CanvasTransparent)->SetText(BoolCellText(Source.T));
}

void TImageDraw::InitBitmap() {
    // The next composition writes every pixel: a bitmap of the right size
    // is not cleared first (at 24 megapixels that alone took 10 ms).
    if (FBitmap->Width() != FSrcBmp.Width() || FBitmap->Height() != FSrcBmp.Height())
        FBitmap->SetSize(FSrcBmp.Width(), FSrcBmp.Height());
    // A transparent canvas always composes over white; the stored canvas colour is used only when
    // opaque, with white as CellInt's fallback.
    FCanvasTransparent = CellBool(FDT->Props(DocProp::CanvasTransparent), false);
    if (FCanvasTransparent)
        FCanvasColor = clWhite32;
    else
        FCanvasColor = Color32(static_cast<TColor>(CellInt(FDT->Props(DocProp::CanvasColor), clWhite)));
    FSrcBmpRect = FSrcBmp.BoundsRect();
    // A full-size layer only when a watermark is shown; otherwise none is held.
    PaintWatermarkLayer(*this);
    // The whole bitmap is reported changed, since size and canvas colour may both have changed.
    FOwner->BitmapChanged(FBitmap->BoundsRect());
}

TBitmap32& TImageDraw::WatermarkLayer() {
    // Resized and cleared only on a size mismatch; at the right size the layer keeps what was
    // painted on it.
    if (FWMBmp.Width() != FBitmap->Width() || FWMBmp.Height() != FBitmap->Height()) {
        FWMBmp.SetSize(FBitmap->Width(), FBitmap->Height());
        FWMBmp.Clear(kTransparentWhite);
    }
    // Set on every call, so callers always get a blending layer whatever mode it was left in.
    FWMBmp.SetDrawMode(dmBlend);
    return FWMBmp;
}

// FChanged is set by every call; FModified only when an undo state is taken (SrcBmpToOriBmp passes
// false).
void TImageDraw::SetChanged(bool IsSaveUndo) {
    FChanged = true;
    if (IsSaveUndo) FModified = true;
    if (OnChanged) OnChanged(this);
}

void TImageDraw::ShapeStateChanged() {
    // Listeners hear of the state change before OnChanged fires from SetChanged.
    if (OnShapeStateChanged) OnShapeStateChanged(this);
    SetChanged(true);
}

void TImageDraw::MakeThumbOfOriBmp(int ThumbWidth, int ThumbHeight) {
    // The thumbnail is rebuilt only after the original changed; the flag starts true, so the first
    // call always builds one.
    if (!FOriBmpThumbChanged) return;
    MakeThumbnail(OriginalPicture(*this), FOriBmpThumb, ThumbWidth, ThumbHeight);
    FOriBmpThumbChanged = false;
}

void TImageDraw::SrcBmpToOriBmp() {
    FOriBmp = FSrcBmp;
    FOriBmpThumbChanged = true;
    SetChanged(false);
    // The original no longer matches a file once it comes from the working background, so the
    // stored file name is emptied.
    FDT->Props(DocProp::OriBmpFileName)->SetText(QString());
    if (OnOriBmpChanged) OnOriBmpChanged(this);
}

void TImageDraw::SetControlMode(TControlMode Value) {
    if (Value == FControlMode) return;
    FControlMode = Value;
    // A mode change can alter any part of the overlay, so the whole viewport repaints.
    FOwner->RepaintControlLayer(QRect(QPoint(0, 0), FOwner->ViewportSize()));
}

void TImageDraw::SetScale(float Value) {
    if (Value == FScale) return;
    FScale = Value;
    // Only a current selection is told of the new scale; other objects read Scale() when they
    // paint.
    if (FCurrentShape && FCurrentShape->ShapeType() == shSelection)
        if (auto* sel = dynamic_cast<TSelectionFacet*>(FCurrentShape)) sel->ScaleChanged();
}

void TImageDraw::SetTimeString(const QString& Value) {
    FTimeString = Value;
    if (OnTimeStringChanged) OnTimeStringChanged(this);
}

TRow* TImageDraw::AddShapeRow(std::unique_ptr<TImgShape> Shape) {
    if (!Shape) throw EListError(QStringLiteral("No object to add"));
    auto row = std::make_unique<TRow>();
    row->AddItem(Shape->Id());
    row->AddItem(static_cast<int>(Shape->ShapeType()));
    // The table takes the row; the live object is attached after it is in place, and the returned
    // pointer is lent from the table.
    TRow* added = FDT->AddItem(row.release(), false);
    SetRowShape(*added, std::move(Shape));
    return added;
}

TImgShape* TImageDraw::ShapeAt(int Index) const {
    return RowShape(*FDT->Items(Index));
}

namespace {
// Shown objects (not hidden) that add to the count C; Any: all but the crop
// frame and the selection. Fixed objects only when WithFixed.
enum class TCountOf { Any, Vector, Bitmap };
// Objects whose CountOf is None never count, whatever C is; fixed objects count only for
// ShapeCount, which passes WithFixed.
int CountObjects(const TImageDraw& D, TCountOf C, bool WithFixed) {
    int n = 0;
    for (int i = 0; i < D.ShapeRowCount(); ++i) {
        const TImgShape* s = D.ShapeAt(i);
        if (!s || s->Hided() || (s->Fixed() && !WithFixed)) continue;
        const TObjectCount c = CountOf(*s);
        if (c == TObjectCount::None) continue;
        const bool counts = C == TCountOf::Any || (C == TCountOf::Vector && c == TObjectCount::Vector) ||
                            (C == TCountOf::Bitmap && c == TObjectCount::Bitmap);
        if (counts) ++n;
    }
    return n;
}
} // namespace

int TImageDraw::ShapeCount() const { return CountObjects(*this, TCountOf::Any, true); }
int TImageDraw::ShapeEditableCount() const { return CountObjects(*this, TCountOf::Any, false); }
int TImageDraw::VectorObjectCount() const { return CountObjects(*this, TCountOf::Vector, false); }
int TImageDraw::BitmapObjectCount() const { return CountObjects(*this, TCountOf::Bitmap, false); }

bool TImageDraw::CropExists() const {
    const int n = FDT->ItemCount();
    if (n == 0) return false;
    // A crop frame or a selection is recognised only in the last row.
    const TImgShape* s = ShapeAt(n - 1);
    return s && s->ShapeType() == shCrop;
}

bool TImageDraw::SelectionExists() const {
    const int n = FDT->ItemCount();
    if (n == 0) return false;
    const TImgShape* s = ShapeAt(n - 1);
    return s && s->ShapeType() == shSelection;
}

bool TImageDraw::SelectionBitmapExists() const {
    if (!SelectionExists()) return false;
    const auto* sel = dynamic_cast<const TSelectionFacet*>(ShapeAt(FDT->ItemCount() - 1));
    return sel && sel->SelBitmapExists();
}

QSize TImageDraw::SelectionSize() const {
    // The size of the current object of any kind, not only a selection; 0 x 0 without one.
    if (!FCurrentShape) return QSize(0, 0);
    return QSize(FCurrentShape->Width(), FCurrentShape->Height());
}

int TImageDraw::ShapeSelectedCount() const {
    int n = FSelectedIds->ItemCount();
    // A crop frame or selection in the last row takes one off the selected ids, e.g. 3 ids with a
    // crop gives 2.
    if (n > 0 && (CropExists() || SelectionExists())) --n;
    return n;
}

// Round of width times scale, e.g. 800 at scale 1.5 gives 1200.
int TImageDraw::ScaleWidth() const { return Round(FBitmap->Width() * static_cast<double>(FScale)); }
int TImageDraw::ScaleHeight() const { return Round(FBitmap->Height() * static_cast<double>(FScale)); }
int TImageDraw::OffsetHorz() const { return Round(FOwner->PictureOffset().x()); }
int TImageDraw::OffsetVert() const { return Round(FOwner->PictureOffset().y()); }
// E.g. offset 10, scale 2, x 3.4: 10 + Round(6.8) = 17.
int TImageDraw::ViewX(double x) const { return OffsetHorz() + Round(x * FScale); }
int TImageDraw::ViewY(double y) const { return OffsetVert() + Round(y * FScale); }

void TImageDraw::AddSelectedId(int id) {
    // An id already listed is not added again.
    if (FSelectedIds->IndexOf(id) < 0) FSelectedIds->AddItem(id);
}

void TImageDraw::RemoveSelectedId(int id) { FSelectedIds->RemoveItemByValue(id); }

void TImageDraw::RepaintControlLayer() { FOwner->RepaintControlLayer(); }

// Composition and overlay painting are the composer's work; FComposer exists only from the end of
// construction on.
void TImageDraw::Draw(const QRect& Dirty) { FComposer->Draw(Dirty); }

void TImageDraw::DrawTo(TBitmap32& ABitmap, int Mode) { FComposer->DrawTo(ABitmap, Mode); }

void TImageDraw::PaintControlLayer(TBitmap32& Layer) { FComposer->PaintControlLayer(Layer); }

QSize TImageDraw::CanvasDragSize() const { return FComposer->CanvasDragSize(); }

} // namespace varnoti
