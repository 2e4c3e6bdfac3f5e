#pragma once
// A document for the dialog tests: W x H pixels of varied colours, undo and
// action tables, and its first state saved as one undo step (as after
// opening a picture and painting on it).

#include "document/ImageDraw.h"
#include "tables/KrDataTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace varnoti::test {

struct TPaintedDocument {
    TPaintedDocument(int W, int H, const std::function<uint32_t(int X, int Y)>& Colour, bool Composed = false) {
        TImageDrawSource s;
        s.W = W;
        s.H = H;
        Doc = std::make_unique<TImageDraw>(nullptr, s);
        Doc->FUndoDT = &Undo;
        Doc->FActionDT = &Actions;
        Doc->SaveUndoFirst();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) Doc->FSrcBmp.SetPixel(x, y, 0xFF000000u | Colour(x, y));
        Doc->FSrcBmpChanged = true;
        if (Composed) Doc->InitBitmap();
        Doc->SetChanged(true);
        Doc->SaveUndo();
        Before = Doc->FSrcBmp;
    }
    // As just saved: returns the undo steps so far.
    int MarkSaved() {
        Doc->FChanged = false;
        Doc->FModified = false;
        return Doc->UndoCount();
    }
    // Still as MarkSaved left it: the pixels as painted, no effect running,
    // nothing changed, no new undo step or action record.
    void ExpectAsSaved(int States) const {
        EXPECT_EQ(Doc->FSrcBmp, Before);
        EXPECT_EQ(Doc->FEffectMode, emNone);
        EXPECT_FALSE(Doc->FChanged);
        EXPECT_FALSE(Doc->FModified);
        EXPECT_EQ(Doc->UndoCount(), States);
        EXPECT_EQ(Actions.ItemCount(), 0);
    }
    // Declared before the document, which refers to them until it goes.
    TDataTable Undo;
    TDataTable Actions;
    std::unique_ptr<TImageDraw> Doc;
    // The picture as painted.
    TBitmap32 Before;
};

} // namespace varnoti::test
