// Copy, cut and paste of objects and pixels: the application's copy stores
// and the document's clipboard operations.

#include "document/Clipboard.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/ObjectRows.h"
#include "document/SystemClipboard.h"
#include "objects/ImageSmall.h"
#include "tables/RowCells.h"

#include <QStringList>

#include <algorithm>
#include <climits>

namespace varnoti {

// A function-local static gives one pair of stores for the whole application, created on first
// use, so a copy made in one document can be pasted into another.
TClipboardStores& ClipboardStores() {
    static TClipboardStores stores;
    return stores;
}

// Resetting CopiedBitmap frees its pixels, so CopiedBitmap() returns null afterwards and
// PasteEnabled stops counting it.
void ClearClipboardStores() {
    ClipboardStores().ShapeClipboard.Clear();
    ClipboardStores().CopiedBitmap.reset();
}

// The cast holds for the rows this file puts into ShapeClipboard, since CopyShape and Paste only
// ever give them a TBitmap32 as IData.
const TBitmap32* ClipboardRowPixels(const TRow& Row) { return static_cast<const TBitmap32*>(Row.IData().get()); }

namespace {

// ORing kOpaque into a colour fills its top byte, the byte OpaqueBounds tests; kTransparentWhite
// has that byte zero and kOpaqueWhite has it full.
constexpr TColor32 kOpaque = 0xFF000000u;
constexpr TColor32 kTransparentWhite = 0x00FFFFFFu;
constexpr TColor32 kOpaqueWhite = 0xFFFFFFFFu;

// Source drawn onto a bitmap of its size filled with Background (opaque).
std::shared_ptr<const TBitmap32> Flattened(const TBitmap32& Source, TColor32 Background) {
    // The OR keeps the fill opaque even when the canvas colour is transparent, so the flattened
    // picture never shows through.
    auto out = std::make_shared<TBitmap32>(Source.Width(), Source.Height(), Background | kOpaque);
    // Row by row, without a copy of a possibly large source.
    for (int y = 0; y < Source.Height(); ++y)
        TBitmap32::CombineRow(Source.ScanLine(y), out->ScanLine(y), Source.Width(), dmBlend, cmBlend, 255, 0, nullptr);
    return out;
}

void PublishPicture(std::shared_ptr<const TBitmap32> Picture) {
    SystemClipboard().SetMimeData(std::make_unique<TEditorMimeData>(std::move(Picture)));
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect OpaqueBounds(const TBitmap32& B) {
    // The start values make the first visible pixel set all four bounds, and x2 still at -1 means
    // none was found; visible pixels only at (2,3) and (5,7) give a rectangle 4 wide and 5 high.
    int x1 = B.Width(), y1 = B.Height(), x2 = -1, y2 = -1;
    for (int y = 0; y < B.Height(); ++y) {
        const TColor32* row = B.ScanLine(y);
        for (int x = 0; x < B.Width(); ++x) {
            if ((row[x] >> 24) == 0) continue;
            x1 = std::min(x1, x);
            x2 = std::max(x2, x);
            y1 = std::min(y1, y);
            y2 = std::max(y2, y);
        }
    }
    if (x2 < 0) return QRect();
    // QRect built from two corner points includes both, so the width is x2 - x1 + 1.
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// The picture row of a pasted picture: an old-format row with the default
// shadow, reflection and gradient details.
QString PictureRowText(int X, int Y, int W, int H) {
    // All LongLength cells exist before any is set, so every ObjCell index written below is in
    // range.
    QStringList c;
    for (int i = 0; i < ObjCell::LongLength; ++i) c << QString();
    c[ObjCell::ShapeType] = QString::number(shSmall);
    c[ObjCell::Left] = QString::number(X);
    c[ObjCell::Top] = QString::number(Y);
    c[ObjCell::Right] = QString::number(X + W);
    c[ObjCell::Bottom] = QString::number(Y + H);
    c[ObjCell::Opacity] = QStringLiteral("255");
    c[ObjCell::Angle] = QStringLiteral("0");
    c[ObjCell::StyleId] = QStringLiteral("0");
    // The centre can fall on a half pixel: X = 10 and W = 5 give 12.5, which is why it is written
    // as a real.
    c[ObjCell::CenterX] = RealCellText(X + W / 2.0);
    c[ObjCell::CenterY] = RealCellText(Y + H / 2.0);
    for (int i = ObjCell::ShadowMode; i <= ObjCell::Reserved31; ++i) c[i] = QStringLiteral("-1");
    // Cells 70 to 99 as the project reader completes rows of the older format.
    const QStringList details =
        QStringLiteral("45,3,0,3,0,175,,,,,0,0,0,0,0,175,66,,,,26367/65535/26367,100/100/100,0/0.5/1,,,0,45,,15,0")
            .split(u',');
    // The second test stops the detail list from writing past the end of the row.
    for (int i = 0; i < details.size() && ObjCell::ShortLength + i < c.size(); ++i)
        c[ObjCell::ShortLength + i] = details[i];
    // Init and ToString turn the cell list into the single row text that CreateShapeAuto takes.
    TRow row;
    row.Init(c);
    return row.ToString();
}

} // namespace

// ---------------------------------------------------------------- copy

void CopyShape(TImageDraw& D) {
    // Runs before the rows of FDT are read, because the copies below are taken from those rows and
    // not from the objects themselves.
    D.ShapesToRows();
    TClipboardStores& st = ClipboardStores();
    // Cleared before filling, so a selection with nothing copyable leaves ShapeClipboard empty.
    st.ShapeClipboard.Clear();
    std::vector<TClipboardObject> published;
    std::vector<int> copiedIds;
    for (int i = 0; i < D.FDT->ItemCount(); ++i) {
        TImgShape* s = D.ShapeAt(i);
        if (!s || !D.IsSelected(s->Id())) continue;
        // The crop frame and the selection are never copied, even when selected.
        if (s->ShapeType() == shCrop || s->ShapeType() == shSelection) continue;
        auto row = std::make_unique<TRow>();
        row->CopyFrom(*D.FDT->Items(i));
        TClipboardObject o;
        // The published text is taken before SetIData, so it carries no pixels; those travel
        // separately in o.Pixels.
        o.RowText = row->ToString();
        if (const auto* pic = dynamic_cast<const TImgSmall*>(s)) {
            // One copy of the object's pixels is shared by the stored row and the published
            // object.
            auto px = std::make_shared<TBitmap32>(pic->SrcBmp());
            o.Pixels = px;
            row->SetIData(px);
        }
        st.ShapeClipboard.AddItem(row.release(), false);
        published.push_back(std::move(o));
        copiedIds.push_back(s->Id());
    }
    // CopiedBitmap is freed even when nothing was copied.
    st.CopiedBitmap.reset();
    if (published.empty()) return;

    // Other programs get the objects' look: a single picture object as its
    // turned pixels on white, other objects painted on transparency and cut
    // to what they cover.
    std::shared_ptr<const TBitmap32> look;
    // The picture-only look is used only when exactly one object was copied and it is a picture
    // object.
    auto* small = published.size() == 1 ? dynamic_cast<TImgSmall*>(D.FShapeList->ShapeById(copiedIds.front())) : nullptr;
    if (small) {
        // Drawing at Left - m.left puts the turned object's bounding corner at 0,0: Left 100 with
        // m.left 80 draws at x 20.
        const QRect m = small->GetMaxRect();
        // std::max keeps the bitmap at least 1 x 1 when the rectangle is degenerate.
        TBitmap32 b(std::max(m.width(), 1), std::max(m.height(), 1), kOpaqueWhite);
        small->DrawByRect(b, small->Left() - m.left(), small->Top() - m.top(), -1);
        look = std::make_shared<const TBitmap32>(std::move(b));
    } else {
        TBitmap32 all(D.Width(), D.Height(), kTransparentWhite);
        std::vector<TImgShape*> hidden;
        for (int i = 0; i < D.FDT->ItemCount(); ++i) {
            TImgShape* s = D.ShapeAt(i);
            // Objects that were already hidden are left alone, so restoring the flags does not
            // reveal them.
            if (!s || s->Hided() || std::find(copiedIds.begin(), copiedIds.end(), s->Id()) != copiedIds.end()) continue;
            s->SetHided(true);
            hidden.push_back(s);
        }
        // If DrawTo throws, the hidden objects are shown again before the exception leaves.
        try {
            D.DrawTo(all, 0);
        } catch (...) {
            for (TImgShape* s : hidden) s->SetHided(false);
            throw;
        }
        for (TImgShape* s : hidden) s->SetHided(false);
        const QRect r = OpaqueBounds(all);
        // When nothing drawn is visible, look stays null and only the object payload is published.
        if (!r.isEmpty()) {
            auto b = std::make_shared<TBitmap32>(r.width(), r.height(), kTransparentWhite);
            b->Draw(0, 0, r, all);
            look = std::move(b);
        }
    }
    // The payload is held by a shared pointer captured in the encoder, so it outlives this
    // function however long the clipboard keeps the function.
    auto payload = std::make_shared<std::vector<TClipboardObject>>(std::move(published));
    SystemClipboard().SetMimeData(
        std::make_unique<TEditorMimeData>(look, [payload] { return EncodeClipboardObjects(*payload); }));
}

void CutShape(TImageDraw& D) {
    CopyShape(D);
    // The copy comes first, so the rows are stored before the objects are deleted.
    D.DeleteShapes(nullptr);
}

void CopyPixels(TImageDraw& D, const TBitmap32& Src) {
    TClipboardStores& st = ClipboardStores();
    // The stores swap over here: CopiedBitmap is filled and ShapeClipboard emptied, so Paste takes
    // its picture branch.
    st.CopiedBitmap = std::make_unique<TBitmap32>(Src);
    // Only the system clipboard gets the flattened version; CopiedBitmap keeps the transparency.
    PublishPicture(Flattened(Src, D.FCanvasColor));
    st.ShapeClipboard.Clear();
}

void CopyImage(TImageDraw& D) {
    TClipboardStores& st = ClipboardStores();
    // Unlike CopyPixels, nothing is published to the system clipboard.
    st.CopiedBitmap = std::make_unique<TBitmap32>(*D.FBitmap);
    st.ShapeClipboard.Clear();
}

void CopyImageToClipboard(TImageDraw& D, bool bMerged) {
    SystemClipboard().Clear();
    // bMerged picks FBitmap; otherwise FSrcBmp is flattened.
    PublishPicture(Flattened(bMerged ? *D.FBitmap : D.FSrcBmp, D.FCanvasColor));
}

void CopySmallToClipboard(TImageDraw& D) {
    auto* small = dynamic_cast<TImgSmall*>(D.FCurrentShape);
    // Nothing happens unless the current object is a picture object.
    if (!small) return;
    SystemClipboard().Clear();
    const QRect m = small->GetMaxRect();
    auto b = std::make_shared<TBitmap32>(std::max(m.width(), 1), std::max(m.height(), 1), kOpaqueWhite);
    small->DrawByRect(*b, small->Left() - m.left(), small->Top() - m.top(), -1);
    PublishPicture(std::move(b));
}

void CopyText(const QString& S) {
    auto m = std::make_unique<QMimeData>();
    m->setText(S);
    SystemClipboard().SetMimeData(std::move(m));
}

// ---------------------------------------------------------------- paste

bool PasteEnabled(const TImageDraw&) {
    const TClipboardStores& st = ClipboardStores();
    // The stores are checked first, so the system clipboard is read only when both are empty.
    if (st.ShapeClipboard.ItemCount() > 0 || st.CopiedBitmap) return true;
    TSystemClipboard& clip = SystemClipboard();
    const QMimeData* m = clip.MimeData();
    // Objects on the clipboard count only when another owner put them there; this window's own
    // copy is already in the stores.
    return MimeHasPicture(m) || (!clip.OwnsContent() && MimeHasObjects(m));
}

bool Paste(TImageDraw& D, int X, int Y, const TBitmap32* ABmp, bool IsFromClipboard, bool IsCenterXY) {
    // Cleared first so a message from an earlier failure does not outlive a successful paste.
    D.FMsgString.clear();
    TClipboardStores& st = ClipboardStores();
    TSystemClipboard& clip = SystemClipboard();

    // What another program (or another editor window) copied after this one
    // is newer than the stores: its objects replace the copied ones, its
    // picture is pasted from the clipboard.
    if (!ABmp && !IsFromClipboard && !clip.OwnsContent()) {
        const QMimeData* m = clip.MimeData();
        if (MimeHasObjects(m)) {
            std::vector<TClipboardObject> objects;
            try {
                // A decoding failure returns before the stores are touched, so the last local copy
                // survives.
                objects = DecodeClipboardObjects(m->data(QLatin1String(kObjectsMimeType)));
            } catch (const EVarnotiError& e) {
                D.FMsgString = e.Message();
                return false;
            }
            // The stores are replaced only once every object decoded.
            st.ShapeClipboard.Clear();
            st.CopiedBitmap.reset();
            for (TClipboardObject& o : objects) {
                auto row = std::make_unique<TRow>();
                row->Init(o.RowText);
                if (o.Pixels) row->SetIData(std::const_pointer_cast<TBitmap32>(o.Pixels));
                st.ShapeClipboard.AddItem(row.release(), false);
            }
        } else if (MimeHasPicture(m)) {
            // A picture from another program forces the picture path even though the stores may
            // hold objects.
            IsFromClipboard = true;
        }
    }

    if (st.ShapeClipboard.ItemCount() == 0 || ABmp || IsFromClipboard) {
        // Declared in this scope so pic can point at it until CreateShapeAuto has used it.
        TBitmap32 fromClipboard;
        const TBitmap32* pic = ABmp;
        // Order of sources: ABmp, then the system clipboard when CopiedBitmap is absent or
        // IsFromClipboard, then CopiedBitmap.
        if (!pic && (!st.CopiedBitmap || IsFromClipboard)) {
            TClipboardPicture p = ReadClipboardPicture(clip.MimeData());
            if (!p.Ok()) {
                D.FMsgString = p.Error;
                return false;
            }
            fromClipboard = std::move(p.Bitmap);
            pic = &fromClipboard;
        }
        if (!pic) pic = st.CopiedBitmap.get();
        if (!pic || pic->Empty()) {
            D.FMsgString = QStringLiteral("There is no picture to paste.");
            return false;
        }
        if (IsCenterXY) {
            X -= Div(pic->Width(), 2);
            Y -= Div(pic->Height(), 2);
        }
        // The offsets are 0 because the position is already in the row text.
        if (!D.CreateShapeAuto(PictureRowText(X, Y, pic->Width(), pic->Height()), pic, 0, 0)) return false;
    } else {
        // The group's corner is the smallest Left and Top over all rows: rows at Left 30 and 50,
        // Top 10 and 40, pasted at (100,100) shift by (70,90), landing at (100,100) and (120,130).
        int minLeft = INT_MAX, minTop = INT_MAX;
        const TDataTable& rows = st.ShapeClipboard;
        for (int i = 0; i < rows.ItemCount(); ++i) {
            minLeft = std::min(minLeft, RowInt(*rows.Items(i), ObjCell::Left));
            minTop = std::min(minTop, RowInt(*rows.Items(i), ObjCell::Top));
        }
        bool any = false;
        for (int i = 0; i < rows.ItemCount(); ++i) {
            const TRow& r = *rows.Items(i);
            // The call comes before || any so every row is tried even after one succeeds.
            any = D.CreateShapeAuto(r.ToString(), ClipboardRowPixels(r), X - minLeft, Y - minTop) || any;
        }
        if (!any) {
            D.FMsgString = QStringLiteral("The copied objects cannot be pasted.");
            return false;
        }
    }
    // The document is marked changed only after something was pasted.
    D.SetChanged(true);
    D.ShapeSelectStateChanged(true);
    return true;
}

// ---------------------------------------------------------------- picture objects

void SmallReplaceBy(TImageDraw& D, const TBitmap32& B32) {
    auto* small = dynamic_cast<TImgSmall*>(D.FCurrentShape);
    // An empty bitmap is ignored, so the object keeps its pixels and size.
    if (!small || B32.Empty()) return;
    small->SetSrcBmp(B32);
    // The source rectangle keeps its top-left and takes the new width and height before the points
    // are recomputed.
    const QRect r = small->SRect();
    small->SetSRect(QRect(r.left(), r.top(), B32.Width(), B32.Height()));
    small->CalcPoints(false);
    small->SetDataChanged(true);
    small->SetChanged2(true);
    D.SetChanged(true);
}

void FlipShape(TImageDraw& D, int Mode) {
    auto* small = dynamic_cast<TImgSmall*>(D.FCurrentShape);
    if (!small) return;
    // The flip works on a copy that is then handed back through SetSrcBmp.
    TBitmap32 b = small->SrcBmp();
    if (Mode != 0) b.FlipVert();
    else b.FlipHorz();
    small->SetSrcBmp(b);
    small->SetDataChanged(true);
    small->SetChanged2(true);
    D.SetChanged(true);
}

} // namespace varnoti
