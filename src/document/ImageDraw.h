#pragma once
// TImageDraw: one open document. It owns the picture's bitmaps, the object
// table FDT (one row per object, the row owning the live object, RowShape),
// the file header table and the document settings, composes everything into
// the view's bitmap and paints the interaction overlay on the view's control
// layer. Work is split by area into collaborators; this class is the façade
// the window, batch processing and the tests call.

#include "document/ControlGlyphs.h"
#include "document/EditJournal.h"
#include "document/ImageView.h"
#include "document/ShapeList.h"
#include "gfx/Bitmap32.h"
#include "objects/DocumentTypes.h"
#include "objects/ImageShape.h"
#include "objects/SelectionHost.h"
#include "objects/ImageShapeHost.h"
#include "objects/ShapeKinds.h"
#include "tables/KrDataTable.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QIODevice;

namespace varnoti {

class TImageDraw;
class TDocumentComposer;
class TImgSelection;

using TNotifyEvent = std::function<void(TImageDraw* Sender)>;
using TShapeSelectedEvent = std::function<void(TImageDraw* Sender)>;
using TShapeModifiedEvent = std::function<void(TImageDraw* Sender)>;
using TShapeStateChangedEvent = std::function<void(TImageDraw* Sender)>;
using TGodoEvent = std::function<void(TImageDraw* Sender, const QString& StateName)>;
using TProcessingDoneEvent =
    std::function<void(TImageDraw* Sender, TProcessingMode ProcessingMode, bool BoolData)>;
using TRulerChangedEvent = std::function<void(TImageDraw* Sender, int X1, int Y1, int X2, int Y2)>;

// Cells of the document settings in FDT's property row.
namespace DocProp {
constexpr int Count = 50;
constexpr int FormatVersion = 0;
constexpr int SrcBmpLength = 2;
constexpr int OriBmpLength = 3;
constexpr int OriBmpFileName = 4;
constexpr int CanvasColor = 10;
constexpr int CanvasTransparent = 14;
constexpr int Ruler = 17;
constexpr int HorzGuides = 18;
constexpr int VertGuides = 19;
constexpr int SelectionLength = 47;
} // namespace DocProp

// The file header table: 5 rows of 20 cells; row 0 holds the format facts.
namespace FileHeader {
constexpr int RowCount = 5;
constexpr int CellCount = 20;
constexpr int FormatVersion = 0;
constexpr int BitsPerPixel = 9;
constexpr int JpegQuality = 10;
constexpr int BmpBitsPerPixel = 12;
} // namespace FileHeader

// Sentinel of "no point" for gradient starts, the clone source and drags.
constexpr int NoPosition = -100000;
// Canvas side handles show only when the side is longer than this on screen.
constexpr int CanvasSideHandleMinLength = 20;
// Guide lines on the overlay.
constexpr TColor32 GuideColor32 = 0xFF4A84FFu;
// Background of the size label while the canvas is dragged (TColor 0x80FFFF).
constexpr TColor CanvasSizeLabelColor = 0x80FFFF;

// Where a document comes from. Exactly the construction arguments of the
// engine, named; the window fills what it has.
struct TImageDrawSource {
    const TBitmap32* B = nullptr;             // clipboard picture
    const TBitmap32* B32 = nullptr;           // the decoded image file
    const TBitmap32* CanvasPattern = nullptr; // tile of a new canvas
    const TRow* WatermarkRow = nullptr;
    QString ImageFile;
    int LangIndex = 0;
    bool FromClipboard = false;
    bool FromScreenCapture = false; // accepted; the engine does not use it
    QIODevice* P = nullptr;         // parked document stream
    int W = 0;
    int H = 0;
    TColor C = clWhite;
    bool T = false;
    int Bpp = 32;
    // Without B32: the document decodes ImageFile itself, and only when no
    // project file restores it (a caller checks the size with ProbeImageFile).
    bool DecodeFile = false;
    // As B32, handed over shared (B32 then unused): the document keeps it
    // unchanged as the first undo state's background instead of copying it
    // once more.
    std::shared_ptr<const TBitmap32> SharedB32;
    // The bytes of ImageFile when the caller has read them already.
    const QByteArray* FileBytes = nullptr;
};

// The arrow keys that move the selected objects one pixel.
enum class TArrowKey { Left, Up, Right, Down };

class TImageDraw : public TImageShapeHost, public TSelectionHost {
public:
    // AOwner may be null: the document then keeps a view of its own without
    // a screen (batch processing).
    TImageDraw(TImageView* AOwner, const TImageDrawSource& Source);
    ~TImageDraw() override;
    TImageDraw(const TImageDraw&) = delete;
    TImageDraw& operator=(const TImageDraw&) = delete;

    // ---- Composition.
    // Composes the document into FBitmap. An empty rectangle (the default)
    // recomposes the whole picture; otherwise only Dirty is recomposed.
    void Draw(const QRect& Dirty = QRect());
    // Recomposes Dirty (picture pixels, not empty) and repaints the control
    // layer only inside ControlArea (view pixels; empty = no overlay change).
    void DrawArea(const QRect& Dirty, const QRect& ControlArea);
    // Paints the objects onto ABitmap for export: Mode 0 all objects, 1 only
    // picture objects, 2 all but picture objects. Hidden objects, crop frames
    // and selections never.
    void DrawTo(TBitmap32& ABitmap, int Mode);
    // Paints the interaction overlay onto Layer, which covers the viewport
    // (screen pixels). The view calls this when its control layer repaints.
    void PaintControlLayer(TBitmap32& Layer);
    // The picture size shown while canvas handle FCanvasCtrIndex is dragged
    // by (FCanvasDx, FCanvasDy); each side at least 1.
    QSize CanvasDragSize() const;

    // ---- State.
    void InitBitmap();
    // The watermark layer (FWMBmp): made the composed picture's size and
    // cleared when first asked for, so a document without a watermark holds
    // none.
    TBitmap32& WatermarkLayer();
    // Guides from property cells 18 and 19, the ruler from cell 17. Texts
    // that are not lists of integers give no guide or no ruler.
    void ReadGuidesAndRuler();
    // ---- Guides and ruler (GuidesRuler.cpp). Changes mark the document
    // changed and take no undo state.
    void CreateGuides(int X, int Y, bool IsHorzGuides);
    // Moves the picked guide (FHorzGuidesIndex, else FVertGuidesIndex);
    // nothing when none is picked.
    void SetGuidesPosition(int X, int Y);
    void ClearGuides();
    void CreateRuler(int X, int Y, int X2, int Y2);
    void BackupRulerPosition();
    // A drag from (X, Y) to (X2, Y2) of the part FRulerPickMode holds.
    void SetRulerPosition(int X, int Y, int X2, int Y2);
    void ClearRuler();
    void RulerChanged();
    // Property cells 17 to 19 of DT from the live guides and ruler.
    void WriteGuidesAndRuler(TDataTable& DT) const;
    void SetChanged(bool IsSaveUndo);
    void ShapeStateChanged() override;
    void MakeThumbOfOriBmp(int ThumbWidth, int ThumbHeight);
    void SrcBmpToOriBmp();

    TControlMode GetControlMode() const { return FControlMode; }
    void SetControlMode(TControlMode Value);
    void SetScale(float Value);
    const QString& TimeString() const { return FTimeString; }
    void SetTimeString(const QString& Value);

    // ---- Objects. Each row owns its live object (RowShape, ShapeKinds.h).
    // Appends an object row (cell 0 the id, cell 1 the type) holding Shape.
    TRow* AddShapeRow(std::unique_ptr<TImgShape> Shape);
    TImgShape* ShapeAt(int Index) const;
    int ShapeRowCount() const { return FDT->ItemCount(); }

    // ---- Object list and pointer interaction (ShapeList.cpp; the work
    // is done by TShapeList).
    bool CreateShape(TShapeType AType);
    void DrawShape(int X1, int Y1, int X2, int Y2);
    void CreateShapeOver(bool bInvalid);
    void AdjustShapeOver();
    bool CreateShapeAuto(const QString& S, const TBitmap32* ABitmap, int OffsetX, int OffsetY);
    bool LocateShape(int XA, int YA, int X, int Y);
    void ClickShape(TSelectMode SelectMode, int ShapeId);
    void SelectShape(TSelectMode SelectMode, int ShapeId);
    void ShapeSelectStateChanged(bool IsSetAsCurrentShape);
    bool IsSelected(int ShapeId) const;
    void MovePrepare();
    void MoveShape(int X1, int Y1, int X2, int Y2);
    void MoveShapes(int X1, int Y1, int X2, int Y2);
    void MoveShapesOver(int DX, int DY);
    void MoveShapeByArrowKey(TArrowKey Key);
    void ResetShapeLocation(int dx, int dy);
    void ShapeSetSize(int W, int H);
    void AlignShape(int Mode);
    void BringToFront();
    void BringForward();
    void SendBackward();
    void SendToBack();
    void DeleteShapes(const TRow* IdRow);
    bool DeleteCropShape();
    bool DeleteSelectionCropShape(bool IsFlattenSelection);
    int GetShapeIdByName(const QString& ShapeName) const;
    TImgShape* GetShapeByName(const QString& ShapeName) const;
    TCursor GetShapeCursor(int XA, int YA, int X, int Y);
    void SetCropRateIndex(int Value);
    // -1 clears the current object; otherwise the first row with that id.
    void SetCurrentShapeId(int Id);
    TShapeList& ShapeList() const { return *FShapeList; }
    std::unique_ptr<TShapeList> FShapeList = std::make_unique<TShapeList>(*this);
    // ---- end of the object list block.

    // ---- The pixel selection (SelectionEdit.cpp).
    // The selection object of the last row, or null.
    TImgSelection* Selection() const;
    bool MakeBitmapOfSelection(QRect& DestRect) override;
    void TempBmpZ_To_SrcBmp(const QRect& ARect) override;
    void StampSelectionBitmap(const TBitmap32& B, const QPoint& P) override;
    void RepaintControlArea(const QRect& Area) override;
    bool LeftButtonDown() const override { return FLeftMouseDown; }
    // The selected background pixels become what stays behind (one undo
    // step); false when the selection holds no pixels.
    bool DeleteSelection();
    // Drops lifted pixels into the background (they stay lifted no more).
    void FlattenSelection();
    // The pixels a copy of the selection takes: the lifted ones (From
    // empty), else the selected background pixels (with the objects over
    // them when bMerged) and the rectangle they came from. False without
    // pixels.
    bool SelectionCopySource(bool bMerged, TBitmap32& Out, QRect& From);
    // The background part of cutting: TempBmpZ_To_SrcBmp(From) as one undo step.
    void CutSelectionBackground(const QRect& From);
    void SelectImage(bool bAll);
    void CalcSelectionWandPoints(int X, int Y, int Tolerance, bool Continuous);
    void SaveSelection(const QString& sName);
    // False (nothing changes) when no saved selection has the name or its
    // region is unusable.
    bool LoadSelection(const QString& sName);
    // End of drawing a selection (CreateShapeOver): combines it into an
    // earlier selection or builds its region; null when it was discarded.
    TImgShape* FinishSelectionDrawing(TImgShape* New);

    // ---- Read-only counts (hidden objects never count).
    int ShapeCount() const;
    int ShapeEditableCount() const;
    int VectorObjectCount() const;
    int BitmapObjectCount() const;
    bool CropExists() const;
    bool SelectionExists() const;
    bool SelectionBitmapExists() const;
    QSize SelectionSize() const;
    int ShapeSelectedCount() const;
    int ObjectSelectedCount() const { return FSelectedIds->ItemCount(); }
    int Width() const { return FBitmap->Width(); }
    int Height() const { return FBitmap->Height(); }
    int ScaleWidth() const;
    int ScaleHeight() const;
    int UndoCount() const { return FUndoDT ? FUndoDT->ItemCount() : 0; }

    // ---- TImageShapeHost.
    float Scale() const override { return FScale; }
    int OffsetHorz() const override;
    int OffsetVert() const override;
    TBitmap32& ComposedBitmap() override { return *FBitmap; }
    const TBitmap32& BackgroundBitmap() const override { return FSrcBmp; }
    QSize ImageSize() const override { return QSize(FBitmap->Width(), FBitmap->Height()); }
    TColor32 CanvasColor() const override { return FCanvasColor; }
    bool CanvasTransparent() const override { return FCanvasTransparent; }
    const TBitmap32& CtrGlyph(TCtrGlyph glyph) const override { return FGlyphs.Glyph(glyph); }
    const TBitmap32& AntsPattern() const override { return FGlyphs.BrushBitmap(); }
    bool PressCtl() const override { return FPressCtl; }
    bool PressSht() const override { return FPressSht; }
    bool PressAlt() const override { return FPressAlt; }
    float CropFixedRate() const override { return FCropFixedRate; }
    int CropRateIndex() const override { return FCropRateIndex; }
    bool SelectionExpanding() const override { return FSelectionExpanding; }
    bool PencilDebounce() const override { return FPencilDebounce; }
    bool PencilEditable() const override { return FPencilEditable; }
    // Pencil strokes (polylines) become movable, or fixed again.
    void SetPencilEditable(bool Value);
    bool Busing() const override { return FBusing; }
    int LanguageIndex() const override { return FLanguageIndex; }
    void AddSelectedId(int id) override;
    void RemoveSelectedId(int id) override;
    void RepaintControlLayer() override;

    // ---- Properties, styles and undo (ShapeProperties.cpp, UndoRedo.cpp,
    // ObjectRows.cpp). Row writer and reader of the object table.
    void ShapesToRows();
    // Index -1: every row; else that row only.
    void RowsToShapes(int Index = -1);
    void SetProperty(const QString& AName, int V, bool IsDraw);
    void SetPropertyStr(const QString& AName, const QString& V, bool IsDraw);
    void CopyProperty();
    bool PastePropEnabled() const;
    void PasteProperty(int Mode);
    void SaveUndoFirst();
    void SaveUndo();
    // Out of range (nothing to undo or redo) they do nothing.
    void Undo();
    void Redo();
    void Godo(bool NotSetChanged);
    // Frees the state an undo row holds (the row stays in the table).
    static void ClearUndo(TRow* UndoRow);
    void ClearUndoStateName(const QString& S);
    static void ClearActionData(TRow* ARow);
    int UndoIndex() const { return FUndoIndex; }
    void SetUndoIndex(int Value) { FUndoIndex = Value; }
    TRow* FActionRow = nullptr; // the action being recorded; lent by its table
    // ---- end of properties, styles and undo.

    // ---- Edits (EditJournal.cpp). Every change of the background runs
    // between BeginEdit and EndEdit and announces the rectangles it paints
    // with Touch before painting there; the undo state then keeps only those
    // rectangles. Object changes are found by comparing rows when the state
    // is taken; TouchObject marks an object whose data beyond its row (a
    // picture's pixels) changes. Edits nest; the outermost EndEdit sets the
    // changed mark and takes the undo state (named Name when given).
    void BeginEdit(const QString& Name = QString());
    void Touch(const QRect& R);
    void TouchObject(int Id);
    void EndEdit();
    // Ends the edit under way, putting back the touched pixels and the
    // objects as the shown state holds them.
    void CancelEdit();
    bool Editing() const;
    std::unique_ptr<TEditJournal> FEdit = std::make_unique<TEditJournal>();
    // ---- end of edits.

    // ---- Flood fill (DocumentFill.cpp). The fill tool's click: the region
    // of the background around (X, Y) whose colours match the pixel there
    // under FFillTolerance (0..255) takes Color, opaque, as one edit that
    // keeps only the region's bounding rectangle. A seed outside the
    // picture, or a region that has the colour already, changes nothing.
    // Gives the rectangle it painted (empty when nothing changed).
    QRect Fill(int X, int Y, TColor Color);
    TColor32 FFillSrcColor = 0;
    TColor32 FFillColor = 0;
    int FFillTolerance = 0;
    // ---- end of flood fill.

    // ---- Image files and project files (DocumentFiles.cpp, ProjectFile.cpp).
    // Writes the picture file in FFileType (flattened) and then, unless
    // FNotSaveDataFile, the project file FProfile, both atomically. Raises
    // EFileError when a file cannot be written; FChanged then stays set.
    void Save();
    void SaveAs(const QString& FileName);
    // The parked form of the document in a new memory stream that replaces
    // any previous one in P (positioned at its start).
    void SaveToStream(std::unique_ptr<QIODevice>& P);
    void ExportOriBmpAs(const QString& FileName);
    int ExportGetFilterIndex() const;
    int64_t CalcJpgFileSize(int Quality) const;
    // Frees the live objects before a project replaces the tables.
    void FreeShapesForReading() { FreeShapes(); }
    // ---- end of image files and project files.

    TImageView* Owner() const { return FOwner; }
    TDataTable* DT() const { return FDT.get(); }
    TDataTable* FileDT() const { return FFileDT.get(); }
    TDataTable* SelectionDT() const { return FSelectionDT.get(); }
    bool Changed() const { return FChanged; }
    bool Modified() const { return FModified; }

    // Fields are public like the rest of the façade's state: the window's
    // pointer routing reads and sets them directly (modifier keys, tool,
    // canvas drag offsets).
    TImageView* FOwner = nullptr;
    TControlMode FControlMode = cmObject;
    std::array<QRect, 8> FCanvasCtrRect{};
    int FCanvasCtrIndex = 0;
    int FCanvasCtrDx = 0;
    int FCanvasCtrDy = 0;
    int FCanvasDx = 0;
    int FCanvasDy = 0;
    bool FPressCtl = false;
    bool FPressSht = false;
    bool FPressAlt = false;
    bool FLeftMouseDown = false;
    int FLanguageIndex = 0;
    QString FFileName;
    TImageFormat FFileType = ifUnknown;
    QString FProfile;
    bool FChanged = false;
    bool FModified = false;
    // Borrowed from the window; never freed here.
    TDataTable* FPropDT = nullptr;
    TDataTable* FShadowDT = nullptr;
    TDataTable* FReflectDT = nullptr;
    TDataTable* FObjGradientDT = nullptr;
    TDataTable* FActionDT = nullptr;
    TDataTable* FUndoDT = nullptr;
    std::unique_ptr<TDataTable> FSelectionDT;
    std::unique_ptr<TDataTable> FDT;
    std::unique_ptr<TDataTable> FFileDT;
    int FUndoIndex = 0;
    bool FUndoRedoing = false;
    int FUndoTempCount = 0;
    bool FSaveUndoDone = false;
    const TBitmap32* FCustomBmp = nullptr; // lent by the window
    QByteArray FOriBmpFileMS;
    TBitmap32 FOriBmp;
    bool FOriBmpChanged = false;
    TBitmap32 FOriBmpThumb;
    bool FOriBmpThumbChanged = true;
    TBitmap32 FSrcBmp_T;
    TBitmap32 FSrcBmp_T2;
    TBitmap32 FSrcBmp;
    bool FSrcBmpChanged = false;
    // The opened picture as handed over, until the first undo state takes it
    // (when FSrcBmp still holds the same pixels).
    std::shared_ptr<const TBitmap32> FOpenedPicture;
    QRect FSrcBmpRect;
    int FSrcBmpBitsPixelPer = 32;
    TBitmap32 FWMBmp;
    TImgShape* FWMShape = nullptr;
    bool FWMEnabled = false;
    int FWMLocationType = 0;
    int FWMLocation = 0;
    int FWMLocationED1 = 0;
    int FWMLocationED2 = 0;
    int FWMLocationSD1 = 0;
    int FWMLocationSD2 = 0;
    TBitmap32* FBitmap = nullptr; // the view's bitmap
    TColor32 FCanvasColor = clWhite32;
    bool FCanvasTransparent = false;
    float FScale = 1.0f;
    int FShapeId = -1;
    bool FShapeCreating = false;
    TImgShape* FCurrentShape = nullptr;
    TShapeType FObjectType = shNone;
    TShapeType FToolType = shNone;
    std::unique_ptr<TRow> FSelectedIds;
    std::unique_ptr<TRow> FCopyProp;
    int FMovedX = 0;
    int FMovedY = 0;
    // Pixel brush state used by the overlay.
    int FProcessX = 0;
    int FProcessY = 0;
    TProcessBitmapMode FProcessMode = pbmPencil;
    int FProcessWidth = 1;
    int FProcessStampStartX = NoPosition;
    int FProcessStampStartY = NoPosition;
    int FGradientStartX = NoPosition;
    int FGradientStartY = NoPosition;
    bool FPencilEditable = false;
    bool FPencilDebounce = false;
    bool FAntialiasing = true;
    bool FSelectionExpanding = false;
    int FCropRateIndex = -2;
    float FCropFixedRate = -1.0f;
    int FLastMoveOffsetX = 0;
    int FLastMoveOffsetY = 0;
    std::unique_ptr<TRow> FHorzGuidesRow;
    std::unique_ptr<TRow> FVertGuidesRow;
    int FHorzGuidesIndex = -1;
    int FVertGuidesIndex = -1;
    bool FLockGuides = false;
    bool FRulerCreating = false;
    bool FRulerEnabled = false;
    int FRulerPickMode = -1;
    QPoint FRulerP1;
    QPoint FRulerP2;
    QPoint FRulerP1_B;
    QPoint FRulerP2_B;
    // Effect brush state used by the overlay.
    TEffectMode FEffectMode = emNone;
    QRect FEffectDrawRect;
    TColor FEffectDrawColor = clRed;
    bool FBusing = false;
    bool FPixelsTesting = false;
    bool FNotSaveDataFile = false;
    QString FMsgString;
    QString FTimeString;
    int FCount = 0;

    TShapeSelectedEvent OnShapeSelected;
    TShapeModifiedEvent OnShapeModified;
    TShapeStateChangedEvent OnShapeStateChanged;
    TNotifyEvent OnOriBmpChanged;
    TGodoEvent OnGodoStart;
    TProcessingDoneEvent OnProcessingDone;
    TNotifyEvent OnTimeStringChanged;
    TRulerChangedEvent OnRulerChanged;
    TNotifyEvent OnChanged;
    TNotifyEvent OnCountChanged;

    // Screen position of a picture position: offset + Round(p * Scale).
    int ViewX(double x) const;
    int ViewY(double y) const;

private:
    friend class TDocumentComposer;

    void CreateBlank(const TImageDrawSource& Source);
    void CreateFromPicture(const TBitmap32& Picture, const TImageDrawSource& Source);
    void InitTables();
    // A parked stream that cannot be read raises EReadError. A project file
    // that cannot be read gives false with the reason in FMsgString: the
    // picture then opens without objects.
    void LoadFromParkedStream(QIODevice& Stream);
    bool LoadFromProfile(const QString& ProfileName);
    void FreeShapes();

    std::unique_ptr<TNullImageView> FOwnView;
    TControlGlyphs FGlyphs;
    std::unique_ptr<TDocumentComposer> FComposer;
};

} // namespace varnoti
