// The object base: what it does on its own and what it asks of its host.

#include "objects/ImageShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace varnoti;

namespace {

// A host that records what objects ask of it.
class TRecordingHost : public TImageShapeHost {
public:
    // A scale of 1 and zero offsets make view and image coordinates the same.
    float Scale() const override { return 1.0f; }
    int OffsetHorz() const override { return 0; }
    int OffsetVert() const override { return 0; }
    // Every bitmap query returns the same 10 by 10 bitmap.
    TBitmap32& ComposedBitmap() override { return FBitmap; }
    const TBitmap32& BackgroundBitmap() const override { return FBitmap; }
    QSize ImageSize() const override { return QSize(FBitmap.Width(), FBitmap.Height()); }
    TColor32 CanvasColor() const override { return clWhite32; }
    bool CanvasTransparent() const override { return false; }
    const TBitmap32& CtrGlyph(TCtrGlyph) const override { return FBitmap; }
    const TBitmap32& AntsPattern() const override { return FBitmap; }
    bool PressCtl() const override { return false; }
    bool PressSht() const override { return false; }
    bool PressAlt() const override { return false; }
    // A crop rate of -1 means free sizing, as the crop test above shows.
    float CropFixedRate() const override { return -1.0f; }
    int CropRateIndex() const override { return -2; }
    bool SelectionExpanding() const override { return false; }
    bool PencilDebounce() const override { return false; }
    bool Busing() const override { return false; }
    int LanguageIndex() const override { return 0; }
    // Ids records the order of selection, so tests can compare it directly.
    void AddSelectedId(int id) override { Ids.push_back(id); }
    // The erase-remove removes every copy of the id, not just the first.
    void RemoveSelectedId(int id) override { Ids.erase(std::remove(Ids.begin(), Ids.end(), id), Ids.end()); }
    void ShapeStateChanged() override { ++StateChanges; }
    void RepaintControlLayer() override {}

    TBitmap32 FBitmap{10, 10};
    std::vector<int> Ids;
    int StateChanges = 0;
};

// TBox overrides the virtual drawing and handle members with empty bodies, so the base can be
// tested alone. It also exposes the box, the current index and the handle points.
class TBox : public TImgShape {
public:
    using TImgShape::TImgShape;
    void Draw(TBitmap32*) override {}
    void DrawControlPoint(TBitmap32*) override {}
    bool PtInControl(int, int) override { return false; }
    void Click() override {}
    void AdjustShape(int, int, int, int) override {}
    void MoveShape(int, int, int, int) override {}
    void CalcControlPoints() override {}
    void SetBox(QRect r) { FRect = r; }
    int CurrentCtrIndex() const { return FCurrentCtrIndex; }
    QPoint PointA(int i) const { return FPointsA[static_cast<size_t>(i)]; }
};

TEST(ImageShape, StartsAsTheDocumentExpects) {
    TRecordingHost host;
    TBox s(&host, 7);
    EXPECT_EQ(s.Parent(), &host);
    EXPECT_EQ(s.Id(), 7);
    // With a host, the paint target is the host's composed bitmap.
    EXPECT_EQ(s.Bitmap32(), &host.FBitmap);
    // A new object starts out creating, with both change flags set, unselected and with no current
    // handle.
    EXPECT_TRUE(s.Creating());
    EXPECT_TRUE(s.Changed2());
    EXPECT_TRUE(s.DataChanged());
    EXPECT_FALSE(s.Rotated2());
    EXPECT_FALSE(s.Adjusting());
    EXPECT_FALSE(s.Selected());
    EXPECT_EQ(s.CurrentCtrIndex(), -1);
    // Without a host the given bitmap is the paint target.
    TBitmap32 own(3, 3);
    TBox preview(nullptr, 0, &own);
    EXPECT_EQ(preview.Bitmap32(), &own);
    // With no host there is no one to notify on Select, and the selection still takes effect.
    preview.Select(); // no host to tell: still selected, no fault
    EXPECT_TRUE(preview.Selected());
}

TEST(ImageShape, SelectAndUnselectKeepTheHostsIdsInStep) {
    TRecordingHost host;
    TBox a(&host, 3);
    TBox b(&host, 5);
    a.Select();
    a.Select();
    b.Select();
    // A second Select of the same object adds nothing, and ids keep their order of selection.
    EXPECT_EQ(host.Ids, (std::vector<int>{3, 5}));
    a.UnSelect();
    a.UnSelect();
    // Unselecting an object that is not selected also changes nothing.
    EXPECT_EQ(host.Ids, std::vector<int>{5});
    EXPECT_FALSE(a.Selected());
    EXPECT_TRUE(b.Selected());
}

TEST(ImageShape, ControlModeChangeNotifiesOnlyOutsideCreatingAndLoading) {
    TRecordingHost host;
    TBox s(&host, 1);
    // No notice is sent while creating, while loading, or when the mode is set to its current
    // value.
    s.SetControlMode(3); // creating
    EXPECT_EQ(host.StateChanges, 0);
    s.SetCreating(false);
    s.SetLoading(true);
    s.SetControlMode(2);
    EXPECT_EQ(host.StateChanges, 0);
    s.SetLoading(false);
    s.SetControlMode(2); // same value
    EXPECT_EQ(host.StateChanges, 0);
    s.SetControlMode(4);
    EXPECT_EQ(host.StateChanges, 1);
    EXPECT_EQ(s.ControlMode(), 4);
}

TEST(ImageShape, PtInShapeUsesInclusiveLeftTopExclusiveRightBottom) {
    TRecordingHost host;
    TBox s(&host, 1);
    // QRect takes a width and height, so the sides are 2 + 4 = 6 and 3 + 5 = 8.
    s.SetBox(QRect(2, 3, 4, 5)); // sides 2, 3, 6, 8
    struct Case {
        int x, y;
        bool in;
    } cases[] = {{2, 3, true}, {5, 7, true}, {6, 7, false}, {5, 8, false}, {1, 4, false}, {3, 2, false}};
    for (const Case& c : cases) EXPECT_EQ(s.PtInShape(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(ImageShape, OffsetAndCentre) {
    TRecordingHost host;
    TBox s(&host, 1);
    s.SetBox(QRect(1, 2, 5, 4)); // right 6, bottom 6
    s.CalcCenterPoint();
    // The centre is the middle of the sides: (1 + 6) / 2 = 3.5 and (2 + 6) / 2 = 4.
    EXPECT_EQ(s.CenterPoint(), QPointF(3.5, 4.0));
    s.OffsetShape(-3, 10);
    EXPECT_EQ(s.SRect(), QRect(-2, 12, 5, 4));
    EXPECT_EQ(s.CenterPoint(), QPointF(0.5, 14.0));
    // The nine handle points start at (0, 0), since TBox computes none, and OffsetShape shifts
    // them all by (-3, 10).
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.PointA(i), QPoint(-3, 10));
    EXPECT_EQ(s.Width(), 5);
    // Offsetting leaves the width and height unchanged.
    EXPECT_EQ(s.Height(), 4);
}

TEST(ShapeTypes, OrdinalsAndObjectKinds) {
    // The ordinals are fixed here, so reordering any of these enums fails the test.
    EXPECT_EQ(shCustomStyle, 23);
    EXPECT_EQ(emRedEye, 49);
    EXPECT_EQ(selSame, 6);
    EXPECT_EQ(pmEffects, 6);
    EXPECT_EQ(pbmStamp, 3);
    EXPECT_EQ(cmEffectDraw, 2);
    std::vector<int> kinds;
    for (int t = 0; t < ShapeTypeCount; ++t)
        if (IsObjectShapeType(t)) kinds.push_back(t);
    // Exactly these 13 of the shape types count as object kinds.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4, 5, 8, 9, 10, 12, 13, 14, 15, 16}));
}

TEST(ShapeTypes, ImageFormatFromExtension) {
    struct Case {
        const char* name;
        TImageFormat f;
    } cases[] = {{"a.BMP", ifBmp},  {"a.png", ifPng},  {"x/y.Jpg", ifJpg}, {"a.jpe", ifJpg},  {"a.jpeg", ifJpg},
                 {"a.gif", ifGif},  {"a.emf", ifEmf},  {"a.tif", ifTiff}, {"a.TIFF", ifTiff}, {"a.webp", ifUnknown},
                 {"noext", ifUnknown}, {"a.wmf", ifUnknown}, {"a.ico", ifUnknown}};
    // Extensions match regardless of case and after a directory. jpe and jpeg map to ifJpg, tif
    // and tiff map to ifTiff, and other or missing extensions give ifUnknown.
    for (const Case& c : cases) EXPECT_EQ(GetImageFormat(QString::fromLatin1(c.name)), c.f) << c.name;
}

} // namespace
