// The frame every dialog effect runs in: a snapshot of the target at
// EffectBegin, previews recomputed from it, and EffectEnd keeping the result
// (one undo step holding only the changed rectangle) or putting the snapshot
// back bit for bit. The filter chains themselves are the effect table's.

#include "document/ImageDraw.h"
#include "document/ProjectFile.h"

#include "document/EffectJob.h"
#include "document/PixelWork.h"
#include "document/UndoRedo.h"
#include "effects/EffectTable.h"
#include "effects/Parallel.h"
#include "objects/ImageSelection.h"
#include "objects/ImageSmall.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace varnoti {

namespace {

// Kinds of action records (cell 1).
constexpr int kActionEffectDo = 1;
// EffectEnd keeps an action record only when its Type cell is above 0, which happens only once
// RecordAction has written one of these kinds.
constexpr int kActionEffectDo2 = 2;
constexpr int kActionDirection = 3;
constexpr int kActionAdjust = 4;
constexpr int kActionCells = 15;

using TActionCells = std::array<double, kActionCells>;

// EffectBegin never sets a selection or selection-bitmap target for these modes, so they always
// work on the whole picture.
bool IsCanvasMode(TEffectMode m) { return m == emRotate || m == emSkew || m == emTransform; }

bool IsTextureMode(TEffectMode m) { return m >= emStyleSunshine && m <= emStyleHeart; }

// The bounding rectangle of the pixels where A and B differ (same size).
QRect DiffRect(const TBitmap32& A, const TBitmap32& B) {
    // Different sizes count the whole of both bitmaps as changed.
    if (A.Width() != B.Width() || A.Height() != B.Height()) return A.BoundsRect() | B.BoundsRect();
    const int w = A.Width();
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < A.Height(); ++y) {
        const TColor32* a = A.ScanLine(y);
        const TColor32* b = B.ScanLine(y);
        // Rows that are equal cost one memcmp; only differing rows are scanned from both ends.
        if (std::memcmp(a, b, sizeof(TColor32) * static_cast<size_t>(w)) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int x0 = 0;
        while (x0 < w && a[x0] == b[x0]) ++x0;
        // x1 stops at x0, so a row differing only at x 7 gives left and right 7.
        int x1 = w - 1;
        while (x1 > x0 && a[x1] == b[x1]) --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    // Identical bitmaps give an empty QRect, which EffectEnd treats as nothing to record.
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void CopyRect(const TBitmap32& From, TBitmap32& To, const QRect& R) {
    // R is clipped to both bitmaps; an empty result makes the loop copy nothing.
    const QRect r = R & From.BoundsRect() & To.BoundsRect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(To.ScanLine(y) + r.left(), From.ScanLine(y) + r.left(), sizeof(TColor32) * r.width());
}

} // namespace

qint64 TImageDraw::EffectTargetPixels() const {
    if (FEffectSelection)
        if (const TImgSelection* sel = Selection()) {
            const QRect r = sel->RegionRect() & FSrcBmp.BoundsRect();
            return static_cast<qint64>(r.width()) * r.height();
        }
    if (FEffectRunning) return static_cast<qint64>(FSrcBmp_T.Width()) * FSrcBmp_T.Height();
    return static_cast<qint64>(FSrcBmp.Width()) * FSrcBmp.Height();
}

void TImageDraw::EffectBegin() {
    // A run still open is cancelled first, so its snapshot is restored before a new one is taken.
    if (FEffectRunning) EffectEnd(false);
    FActionRowHolder = std::make_unique<TRow>();
    // Each run gets its own action row; EffectEnd reads its Type cell to decide whether to keep
    // it.
    FActionRowHolder->Init(QStringLiteral(",,,,,,,,,,,,,,1"));
    FActionRow = FActionRowHolder.get();
    FEffectSelection = false;
    FEffectSelectionBitmap = false;
    FEffectSmallId = -1;
    FEffectRunning = true;

    // Batch replay takes no snapshot and sets no target.
    if (FCustomBmp) return; // batch replay works on the lent bitmap alone

    // The target is the first selected picture object in table order; without one, FEffectSmall is
    // cleared and the selection or picture is used.
    if (FEffectSmall) {
        // The one selected picture object.
        for (int i = 0; i < FDT->ItemCount(); ++i) {
            auto* small = dynamic_cast<TImgSmall*>(ShapeAt(i));
            if (small && small->Selected()) {
                FEffectSmallId = small->Id();
                FSrcBmp_T = small->SrcBmp();
                return;
            }
        }
        FEffectSmall = false;
    }
    TImgSelection* sel = Selection();
    // A floating selection bitmap is the target, except in canvas modes.
    if (!IsCanvasMode(FEffectMode) && sel && sel->SelBitmap()) {
        FSrcBmp_T = *sel->SelBitmap();
        FEffectSelectionBitmap = true;
        return;
    }
    FSrcBmp_T = FSrcBmp;
    // The snapshot is the whole picture; with a selection, FEffectSelection limits the work to its
    // region.
    FEffectSelection = !IsCanvasMode(FEffectMode) && SelectionExists() && sel;
}

namespace {

// The whole-picture run's action record (batch replay reads it).
void RecordAction(TImageDraw& D, int Kind, const TActionCells& Cells) {
    TRow* a = D.FActionRow;
    // Outside a run there is no action row, and nothing is recorded.
    if (!a) return;
    SetRowInt(*a, ActionCell::UndoIndex, D.FUndoIndex + 1);
    SetRowInt(*a, ActionCell::Type, Kind);
    SetRowInt(*a, 2, static_cast<int>(D.FEffectMode));
    // Only cells 3 to 13 that were set are written, truncated to int (2.7 becomes 2); NaN cells
    // stay as they are.
    for (int c = 3; c < kActionCells - 1; ++c) {
        if (std::isnan(Cells[static_cast<size_t>(c)])) continue;
        SetRowInt(*a, c, static_cast<int>(Cells[static_cast<size_t>(c)]));
    }
    // The texture mask is attached once per record.
    if (IsTextureMode(D.FEffectMode) && !a->IData() && !D.FEffectMaskBmp.Empty())
        a->SetIData(std::make_shared<TBitmap32>(D.FEffectMaskBmp));
}

TImgSmall* SmallById(TImageDraw& D, int Id) {
    // Looked up by id each time, so an object deleted during the run gives null rather than a
    // stale pointer.
    const int r = D.FDT->IndexOfValue(ObjCell::Id, Id);
    return r >= 0 ? dynamic_cast<TImgSmall*>(D.ShapeAt(r)) : nullptr;
}

// thread_local: a capture applies only to runs on the thread that created it; nested captures
// chain through FOuter.
thread_local TEffectJobCapture* tCapture = nullptr;

// Runs Entry with Values on the effect's target, as the frame says.
struct TEffectRunner {
    TImageDraw& D;

    TImgSmall* Small() const { return SmallById(D, D.FEffectSmallId); }

    // What the run starts from; nothing when its target has gone.
    std::optional<TEffectJob> Prepare(const TEffectEntry& Entry, const TEffectValues& Values, int Kind,
                                      const TActionCells& Cells) const {
        // The job carries copies of the values, texture and generator, so it can be computed
        // without touching D.
        TEffectJob j;
        j.Entry = &Entry;
        j.Values = Values;
        j.Kind = Kind;
        j.Cells = Cells;
        j.Texture = D.FEffectMaskBmp;
        j.Generator = FilterGenerator();
        using T = TEffectJob::TTarget;
        if (D.FEffectSmall) {
            if (!Small()) return std::nullopt;
            j.Target = T::PictureObject;
            j.SmallId = D.FEffectSmallId;
            j.Pixels = D.FSrcBmp_T;
            return j;
        }
        TImgSelection* sel = D.Selection();
        if (D.FEffectSelectionBitmap) {
            if (!sel) return std::nullopt;
            j.Target = T::SelectionBitmap;
            j.Pixels = D.FSrcBmp_T;
            return j;
        }
        if (D.FEffectSelection) {
            if (!sel) return std::nullopt;
            // The region's rectangle is clipped to the snapshot; an empty overlap gives no job.
            const QRect r = sel->RegionRect() & D.FSrcBmp_T.BoundsRect();
            if (r.isEmpty()) return std::nullopt;
            j.Target = T::SelectionRect;
            j.Rect = r;
            j.Pixels = CopyPixels(D.FSrcBmp_T, r);
            return j;
        }
        // A picture resized since the snapshot gives no job.
        if (D.FSrcBmp.Width() != D.FSrcBmp_T.Width() || D.FSrcBmp.Height() != D.FSrcBmp_T.Height()) return std::nullopt;
        j.Target = T::Whole;
        j.Pixels = D.FSrcBmp_T; // shared: copied at the filter's first write
        return j;
    }

    void Run(const TEffectEntry& Entry, const TEffectValues& Values, int Kind, const TActionCells& Cells) {
        // Batch replay applies the effect straight to the lent bitmap and records nothing.
        if (D.FCustomBmp) {
            TEffectContext context;
            if (!D.FEffectMaskBmp.Empty()) context.Texture = &D.FEffectMaskBmp;
            ApplyEffect(Entry, *D.FCustomBmp, Values, context);
            return;
        }
        TEffectJobCapture* capture = tCapture;
        if (!capture && !PixelWorkRunnerSet() && !D.FEffectSmall && !D.FEffectSelectionBitmap && !D.FEffectSelection) {
            // The whole picture here: start again from the snapshot and work
            // in place (no second full-size copy).
            if (D.FSrcBmp.Width() != D.FSrcBmp_T.Width() || D.FSrcBmp.Height() != D.FSrcBmp_T.Height()) return;
            TEffectContext context;
            if (!D.FEffectMaskBmp.Empty()) context.Texture = &D.FEffectMaskBmp;
            // Copying the whole snapshot back first means each new value is applied to the
            // original pixels, not to the last preview.
            CopyRect(D.FSrcBmp_T, D.FSrcBmp, D.FSrcBmp.BoundsRect());
            ApplyEffect(Entry, D.FSrcBmp, Values, context);
            RecordAction(D, Kind, Cells);
            return;
        }
        std::optional<TEffectJob> job = Prepare(Entry, Values, Kind, Cells);
        if (!job) return;
        if (capture) {
            // Under a capture the job is handed over instead of run, and D is left untouched.
            capture->Record(std::move(*job));
            return;
        }
        // Off the document's thread when a runner is in place: on pixels of
        // the work's own, put in place here.
        RunPixelWork([&] { ComputeEffectJob(*job); });
        // The result is placed on the calling thread after the work finishes.
        PlaceEffectJob(D, *job);
    }
};

TActionCells NoCells() {
    // NaN marks cells the caller did not set, so RecordAction and ValuesOf skip them.
    TActionCells c;
    c.fill(std::numeric_limits<double>::quiet_NaN());
    return c;
}

// The entry's values from the action cells; a choice without a cell takes Choice.
TEffectValues ValuesOf(const TEffectEntry& E, const TActionCells& Cells, int Choice) {
    TEffectValues v;
    // For each parameter in order: its action cell when set within 3 to 14, else Choice for a
    // choice, else its default; the list is then clamped.
    for (const TEffectParam& p : E.Params) {
        if (p.ActionCell >= 3 && p.ActionCell < kActionCells && !std::isnan(Cells[static_cast<size_t>(p.ActionCell)]))
            v.push_back(Cells[static_cast<size_t>(p.ActionCell)]);
        else if (p.Kind == TEffectParamKind::Choice) v.push_back(Choice);
        else v.push_back(p.Default);
    }
    return ClampEffectValues(E, v);
}

} // namespace

// Pushes itself as the thread's current capture and the destructor restores the outer one, so
// captures must end in reverse order.
TEffectJobCapture::TEffectJobCapture() : FOuter(tCapture) { tCapture = this; }

TEffectJobCapture::~TEffectJobCapture() { tCapture = FOuter; }

TEffectJobCapture* TEffectJobCapture::Current() { return tCapture; }

// Take empties the slot, so a second call returns nullopt.
std::optional<TEffectJob> TEffectJobCapture::Take() { return std::exchange(FJob, std::nullopt); }

void ComputeEffectJob(TEffectJob& Job) {
    if (Job.Compute) {
        Job.Compute(Job);
        return;
    }
    if (!Job.Entry) return;
    // The shared generator is set to the state the job captured, so results do not depend on which
    // thread computes them.
    FilterGenerator() = Job.Generator;
    TEffectContext context;
    if (!Job.Texture.Empty()) context.Texture = &Job.Texture;
    ApplyEffect(*Job.Entry, Job.Pixels, Job.Values, context);
}

bool PlaceEffectJob(TImageDraw& D, const TEffectJob& Job) {
    if (D.FCustomBmp) return false;
    // A job's own Place runs before the check for a running effect.
    if (Job.Place) return Job.Place(D, Job);
    // A result that arrives after EffectEnd is dropped.
    if (!D.FEffectRunning) return false;
    using T = TEffectJob::TTarget;
    switch (Job.Target) {
    case T::PictureObject: {
        TImgSmall* small = SmallById(D, Job.SmallId);
        if (!small) return false;
        small->SetSrcBmp(Job.Pixels);
        small->SetDataChanged(true);
        return true;
    }
    case T::SelectionBitmap: {
        TImgSelection* sel = D.Selection();
        if (!sel) return false;
        // The selection keeps its bitmap offsets; only the pixels change.
        sel->SetSelBitmap(std::make_unique<TBitmap32>(Job.Pixels), sel->SelBitmapOX(), sel->SelBitmapOY());
        sel->SetBitmapChanged(true);
        return true;
    }
    case T::SelectionRect:
        if (!D.Selection()) return false;
        // Only pixels inside the selection's region are written back.
        D.SrcInRegionAssignToDest(Job.Pixels, D.FSrcBmp, Job.Rect.topLeft());
        return true;
    case T::Whole:
        if (D.FSrcBmp.Width() != Job.Pixels.Width() || D.FSrcBmp.Height() != Job.Pixels.Height()) return false;
        CopyRect(Job.Pixels, D.FSrcBmp, D.FSrcBmp.BoundsRect());
        // Recording here matches the in-place path, so whole-picture runs are recorded whichever
        // way they run.
        RecordAction(D, Job.Kind, Job.Cells);
        return true;
    }
    return false;
}

void TImageDraw::EffectDo(int Value, bool OptionChecked) {
    if (!FEffectRunning) return;
    const TEffectEntry* e = FindEffect(FEffectMode);
    // Only entries offered one value or run immediately take this call.
    if (!e || (e->Offer != TEffectOffer::OneValue && e->Offer != TEffectOffer::Immediate)) return;
    TActionCells c = NoCells();
    c[3] = Value;
    c[4] = OptionChecked ? -1 : 0;
    TEffectValues v = ValuesOf(*e, c, 0);
    // The option reads as a boolean whatever its cell text.
    for (size_t i = 0; i < e->Params.size(); ++i)
        if (e->Params[i].Kind == TEffectParamKind::Bool && e->Params[i].ActionCell == 4) v[i] = OptionChecked ? 1 : 0;
    TEffectRunner{*this}.Run(*e, v, kActionEffectDo, c);
}

void TImageDraw::EffectDo2(int Value1, int Value2, int Value3, int Value4, TColor ValueColor, int ValueBlendMode,
                           bool OptionChecked) {
    if (!FEffectRunning) return;
    const TEffectEntry* e = FindEffect(FEffectMode);
    if (!e || e->Offer != TEffectOffer::MultiValue) return;
    TActionCells c = NoCells();
    c[3] = Value1;
    c[4] = Value2;
    c[5] = Value3;
    c[6] = Value4;
    // The blend mode has no cell; ValuesOf passes it as the Choice.
    c[7] = ValueColor;
    c[8] = OptionChecked ? -1 : 0;
    TEffectRunner{*this}.Run(*e, ValuesOf(*e, c, ValueBlendMode), kActionEffectDo2, c);
}

void TImageDraw::EffectDoDirection(int Value, int Direction, bool OptionChecked) {
    if (!FEffectRunning) return;
    const TEffectEntry* e = FindEffect(FEffectMode);
    if (!e || e->Offer != TEffectOffer::Edge) return;
    TActionCells c = NoCells();
    c[3] = Value;
    c[4] = Direction;
    c[5] = OptionChecked ? -1 : 0;
    TEffectValues v = ValuesOf(*e, c, 0);
    for (size_t i = 0; i < e->Params.size(); ++i)
        if (e->Params[i].Kind == TEffectParamKind::Bool) v[i] = OptionChecked ? 1 : 0;
    TEffectRunner{*this}.Run(*e, v, kActionDirection, c);
}

void TImageDraw::ImageAdjust(int BrightnessAmount, int ContrastAmount, int LightnessAmount, int SaturationAmount,
                             int HueAmount, int BalanceRedAmount, int BalanceGreenAmount, int BalanceBlueAmount,
                             bool BalanceLuminosity) {
    if (!FEffectRunning) return;
    const TEffectEntry* e = FindEffect(emColorAdjust);
    if (!e) return;
    TActionCells c = NoCells();
    c[3] = BrightnessAmount;
    c[4] = ContrastAmount;
    c[5] = LightnessAmount;
    c[6] = SaturationAmount;
    c[7] = HueAmount;
    c[8] = BalanceRedAmount;
    c[9] = BalanceGreenAmount;
    c[10] = BalanceBlueAmount;
    c[11] = BalanceLuminosity ? -1 : 0;
    TEffectValues v = ValuesOf(*e, c, 0);
    // The last value is set to the luminosity flag, as 1 or 0.
    v.back() = BalanceLuminosity ? 1 : 0;
    TEffectRunner{*this}.Run(*e, v, kActionAdjust, c);
    SetChanged(false);
}

void TImageDraw::SrcInRegionAssignToDest(const TBitmap32& Src, TBitmap32& Dest, const QPoint& SrcOriginPoint) {
    const TImgSelection* sel = Selection();
    if (!sel) return;
    // Src placed at SrcOriginPoint and clipped to Dest: Src 50 x 40 at (100,200) with a region
    // rectangle (90,210)-(119,219) copies row 210 from Src row 10, columns 0 to 19.
    const QRect placed = QRect(SrcOriginPoint, QSize(Src.Width(), Src.Height())) & Dest.BoundsRect();
    if (placed.isEmpty()) return;
    // The region's rectangles, clipped to where Src lands: whole runs are
    // copied at once.
    for (const QRect& rr : sel->Region().Rects()) {
        const QRect r = rr & placed;
        if (r.isEmpty()) continue;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(Dest.ScanLine(y) + r.left(),
                        Src.ScanLine(y - SrcOriginPoint.y()) + (r.left() - SrcOriginPoint.x()),
                        sizeof(TColor32) * r.width());
    }
}

void TImageDraw::EffectEnd(bool IsApply) {
    if (!FEffectRunning) return;
    // Cleared first so a job placed later is refused.
    FEffectRunning = false;
    std::unique_ptr<TRow> action = std::move(FActionRowHolder);
    FActionRow = nullptr;
    // The record is kept only on apply and only when a run recorded a Type above 0.
    const bool keepAction = IsApply && action && RowInt(*action, ActionCell::Type) > 0;

    if (FCustomBmp) {
        // Batch replay: nothing of the document was touched.
    } else if (FEffectSmall || FEffectSelectionBitmap) {
        TImgSmall* small = FEffectSmall ? TEffectRunner{*this}.Small() : nullptr;
        TImgSelection* sel = FEffectSelectionBitmap ? Selection() : nullptr;
        // Cancel puts the snapshot back into the object or the selection bitmap.
        if (!IsApply) {
            if (small) {
                small->SetSrcBmp(FSrcBmp_T);
                small->SetDataChanged(true);
            } else if (sel) {
                sel->SetSelBitmap(std::make_unique<TBitmap32>(FSrcBmp_T), sel->SelBitmapOX(), sel->SelBitmapOY());
                sel->SetBitmapChanged(true);
            }
            Draw();
        } else {
            SetChanged(true);
            // Applying to an object or selection bitmap saves a full undo step.
            SaveUndo();
        }
    } else if (!IsApply) {
        // When FEffectUndoOnCancel is set, cancel undoes instead of restoring the snapshot.
        if (FEffectUndoOnCancel) {
            Undo();
        } else if (FSrcBmp.Width() == FSrcBmp_T.Width() && FSrcBmp.Height() == FSrcBmp_T.Height()) {
            // Same size: only the differing rectangle is copied back.
            CopyRect(FSrcBmp_T, FSrcBmp, DiffRect(FSrcBmp, FSrcBmp_T));
        } else {
            // A changed size takes the whole snapshot back and rebuilds the composed picture.
            FSrcBmp = FSrcBmp_T;
            InitBitmap();
        }
        // Canvas modes also rebuild and report pmTransform as not done.
        if (IsCanvasMode(FEffectMode)) {
            InitBitmap();
            if (OnProcessingDone) OnProcessingDone(this, pmTransform, false);
        }
        Draw();
    } else {
        // One undo step holding only what changed: the journal takes the
        // previous pixels from the snapshot.
        const QRect changed = DiffRect(FSrcBmp, FSrcBmp_T);
        BeginEdit();
        if (!changed.isEmpty()) {
            if (FSrcBmp.Width() == FSrcBmp_T.Width() && FSrcBmp.Height() == FSrcBmp_T.Height()) {
                // Parts already in Covered are skipped, so the journal keeps the earliest pixels
                // of each area.
                const QRegion fresh = QRegion(changed).subtracted(FEdit->Covered);
                for (const QRect& part : fresh)
                    FEdit->Pending.push_back({part, CopyPixels(FSrcBmp_T, part), TBitmap32()});
                FEdit->Covered += changed;
            } else {
                // When the size differs, the whole picture is flagged as changed rather than
                // journalled by rectangle.
                FSrcBmpChanged = true;
            }
        }
        SetChanged(true);
        EndEdit();
    }
    // A kept record goes to FActionDT; otherwise its data is cleared.
    if (keepAction && FActionDT) FActionDT->AddItem(action.release(), false);
    else if (action) ClearActionData(action.get());
    // The snapshot is freed at the end of every run.
    FSrcBmp_T = TBitmap32();
    FEffectSelection = false;
    FEffectSelectionBitmap = false;
    FEffectSmallId = -1;
}

void TImageDraw::ImageRestore() {
    // Without an original picture nothing happens; otherwise FOriBmp replaces the picture in one
    // full undo step.
    if (OriginalPicture(*this).Empty()) return;
    FSrcBmp = FOriBmp;
    FSrcBmpChanged = true;
    InitBitmap();
    SetChanged(true);
    SaveUndo();
    Draw();
}

} // namespace varnoti
