#pragma once
// A document with an undo table for the undo tests: what it shows (rows,
// selection, background, picture pixels) and small edits of each kind.

#include "DocTestSupport.h"

#include "document/AvailableMemory.h"
#include "document/ObjectRows.h"
#include "document/UndoRedo.h"
#include "objects/ImageSelection.h"
#include "objects/ImageSmall.h"

#include <map>
#include <ostream>
#include <string>

namespace varnoti::test {

constexpr int64_t kPlenty = int64_t{8} << 30;

// What a document shows: its object rows, selection, background and the
// pixels of its picture objects.
struct TShown {
    std::string Rows;
    std::string Selected;
    TBitmap32 Background;
    std::map<int, TBitmap32> Pictures;
    bool operator==(const TShown& o) const {
        return Rows == o.Rows && Selected == o.Selected && Background == o.Background && Pictures == o.Pictures;
    }
};

inline std::ostream& operator<<(std::ostream& os, const TShown& s) {
    return os << "rows:\n" << s.Rows << "selected: " << s.Selected << " background " << s.Background.Width()
              << "x" << s.Background.Height() << " pictures " << s.Pictures.size();
}

class TUndoDoc {
public:
    TUndoDoc(int W = 40, int H = 30) : F(BlankSource(W, H, clWhite)), Doc(F.Doc) {
        SetAvailableMemoryProvider([this] { return Memory; });
        Doc.FUndoDT = &Undo;
        Doc.FActionDT = &Actions;
        Doc.SaveUndoFirst();
    }
    ~TUndoDoc() { SetAvailableMemoryProvider({}); }

    TShown Shown() {
        Doc.ShapesToRows();
        TShown s;
        for (int i = 0; i < Doc.DT()->ItemCount(); ++i) {
            s.Rows += Doc.DT()->Items(i)->ToString().toStdString() + "\n";
            if (auto* p = dynamic_cast<TImgSmall*>(Doc.ShapeAt(i))) s.Pictures[p->Id()] = p->SrcBmp();
        }
        s.Selected = Doc.FSelectedIds->ToString().toStdString();
        s.Background = Doc.FSrcBmp;
        return s;
    }

    TImgShape* Add(int Kind, QRect Box) {
        auto s = CreateShapeOfType(&Doc, Kind, NextId++);
        s->SetSRect(Box);
        s->CalcCenterPoint();
        s->SetGradientEdgingWidth(15); // the default rows' value
        s->SetCreating(false);
        if (Kind == shSmall) {
            TBitmap32 b(3, 2);
            for (int i = 0; i < 6; ++i) b.Bits()[i] = 0xFF000000u | static_cast<uint32_t>(NextId * 977 + i * 31);
            static_cast<TImgSmall*>(s.get())->SetSrcBmp(b);
        }
        TImgShape* raw = s.get();
        Doc.AddShapeRow(std::move(s));
        Doc.SetChanged(true);
        return raw;
    }
    void Delete(int Index) {
        TImgShape* s = Doc.ShapeAt(Index);
        if (s && s->Selected()) s->UnSelect();
        Doc.DT()->RemoveItemByIndex(Index); // the row owns the object
        Doc.SetChanged(true);
    }
    void PaintBackground(QRect R, TColor32 C) {
        for (int y = R.top(); y <= R.bottom(); ++y)
            for (int x = R.left(); x <= R.right(); ++x)
                if (x >= 0 && y >= 0 && x < Doc.FSrcBmp.Width() && y < Doc.FSrcBmp.Height()) Doc.FSrcBmp.SetPixel(x, y, C);
        Doc.FSrcBmpChanged = true;
        Doc.SetChanged(true);
    }
    void Select(TImgShape* S) {
        S->Select();
    }
    // A rectangle selection from A to B drawn as the selection tool draws it,
    // one undo step; false when no selection resulted.
    bool SelectRect(QPoint A, QPoint B) {
        Doc.FLeftMouseDown = true;
        if (!Doc.CreateShape(shSelection)) return false;
        Doc.FCurrentShape->SetStyleId(selStyleRect);
        Doc.DrawShape(A.x(), A.y(), B.x(), B.y());
        Doc.FLeftMouseDown = false;
        Doc.CreateShapeOver(false);
        Doc.SaveUndo();
        return Doc.SelectionExists();
    }
    void SelectOnly(TImgShape* S) {
        for (int i = 0; i < Doc.ShapeRowCount(); ++i)
            if (Doc.ShapeAt(i) && Doc.ShapeAt(i) != S) Doc.ShapeAt(i)->UnSelect();
        S->Select();
    }

    TDataTable Undo;
    TDataTable Actions;
    int64_t Memory = kPlenty;
    TDocFixture F;
    TImageDraw& Doc;
    int NextId = 1;
};

} // namespace varnoti::test
