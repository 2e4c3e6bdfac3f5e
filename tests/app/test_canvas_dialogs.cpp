// The size dialogs and the canvas commands: units and their conversions,
// the 30,000,000-pixel limit, presets and the clipboard choice of a new
// picture, margin and size mode of the canvas, keeping the proportions when
// resampling, and objects keeping their place on the picture.

#include "AppTestEnv.h"

#include "app/CanvasCommands.h"
#include "app/CanvasDialogs.h"
#include "app/Global.h"
#include "app/SizeUnits.h"
#include "document/CanvasOps.h"
#include "document/ImageDraw.h"
#include "objects/ShapeKinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Program globals in a private folder, so the dialogs read and write row 1.
class SizeDialogs : public ::testing::Test {
protected:
    // Puts the program globals in a data folder under the temporary home, so ConfigCell reads and
    // writes only that folder's settings.
    void SetUp() override {
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
    }
    void TearDown() override {
        // The pattern a dialog loads is freed along with the globals, so no test sees a pattern
        // left by another.
        FreeNewImagePattern();
        FreeAppGlobals();
    }
    // Collects every message the dialog would show, so refusals can be counted and read instead of
    // blocking on a box.
    template <class D>
    void Quiet(D& Dlg) {
        Dlg.Inform = [this](const QString& T) { Messages << T; };
    }
    TTempHome Home;
    QStringList Messages;
};

// Values convert at 72 px per inch and 2.8346 px per mm, and halves round to even: 2.5 becomes 2
// and 3.5 becomes 4. 8.333 in is 599.976 px, which rounds to 600. 100 mm is 283.46 px, which
// rounds to 283. A value too large to hold, such as 1e300 in, gives 0.
TEST(SizeUnits, PixelsFromEditValuesRoundHalvesToEven) {
    const struct {
        double Value;
        int Unit, Pixels;
    } cases[] = {{2.5, kUnitPixels, 2},  {3.5, kUnitPixels, 4},        {5, kUnitInches, 360},
                 {8.333, kUnitInches, 600}, {100, kUnitMillimetres, 283}, {0.5, kUnitInches, 36},
                 {1e300, kUnitInches, 0}};
    for (const auto& c : cases) EXPECT_EQ(UnitToPixels(c.Value, c.Unit), c.Pixels) << c.Value << " unit " << c.Unit;
}

TEST(SizeUnits, ConversionsFollowTheFactors) {
    EXPECT_DOUBLE_EQ(ConvertUnitValue(600, kUnitPixels, kUnitInches), 600 / 72.0);
    EXPECT_DOUBLE_EQ(ConvertUnitValue(254, kUnitMillimetres, kUnitInches), 10);
    EXPECT_DOUBLE_EQ(ConvertUnitValue(2.8346, kUnitPixels, kUnitMillimetres), 1);
    EXPECT_DOUBLE_EQ(ConvertUnitValue(2, kUnitInches, kUnitMillimetres), 50.8);
    EXPECT_DOUBLE_EQ(ConvertUnitValue(2, kUnitInches, kUnitPixels), 144);
    EXPECT_DOUBLE_EQ(ConvertUnitValue(10, kUnitMillimetres, kUnitPixels), 28.346);
    EXPECT_DOUBLE_EQ(ConvertUnitValue(7, kUnitInches, kUnitInches), 7);
}

// Settings row 1 holds width in cell 0, height in cell 1 and unit in cell 4. In inches, 600 px
// shows as 600 / 72 = 8.333 and 400 px as 5.556, at three decimals, while PixelSize keeps the
// exact pixels.
TEST_F(SizeDialogs, NewPictureUnitsAndPresets) {
    ConfigCell(1, 0)->SetValue(600);
    ConfigCell(1, 1)->SetValue(400);
    ConfigCell(1, 4)->SetValue(0);
    TfrmImageNew dlg(nullptr, QSize());
    EXPECT_EQ(dlg.editWidth->value(), 600);
    dlg.cbUnit->setCurrentIndex(kUnitInches); // from code: converts as a choice does
    EXPECT_DOUBLE_EQ(dlg.editWidth->value(), 8.333);
    EXPECT_DOUBLE_EQ(dlg.editHeight->value(), 5.556);
    EXPECT_EQ(dlg.PixelSize(), QSize(600, 400));
    // The preset switches the unit back to pixels before setting the size.
    dlg.cbPresetsChange(9); // "1024×768"
    EXPECT_EQ(dlg.cbUnit->currentIndex(), kUnitPixels);
    EXPECT_EQ(dlg.editWidth->value(), 1024);
    EXPECT_EQ(dlg.editHeight->value(), 768);
    dlg.cbUnit->setCurrentIndex(kUnitMillimetres);
    EXPECT_DOUBLE_EQ(dlg.editWidth->value(), 361.25); // 1024 / 2.8346, two decimals
    EXPECT_EQ(dlg.PixelSize(), QSize(1024, 768));
}

// A size stored as 720 x 144 px with the unit set to inches opens showing 10 x 2.
TEST_F(SizeDialogs, NewPictureStoredUnitConvertsOnOpening) {
    ConfigCell(1, 0)->SetValue(720);
    ConfigCell(1, 1)->SetValue(144);
    ConfigCell(1, 4)->SetValue(kUnitInches);
    TfrmImageNew dlg(nullptr, QSize());
    EXPECT_EQ(dlg.cbUnit->currentIndex(), kUnitInches);
    EXPECT_DOUBLE_EQ(dlg.editWidth->value(), 10);
    EXPECT_DOUBLE_EQ(dlg.editHeight->value(), 2);
}

// The limit is 30,000,000 pixels, with the limit itself allowed. 5477 x 5477 = 29,997,529 and
// 30000 x 1000 = 30,000,000 pass, while 5478 x 5477 = 30,003,006 and 30000 x 1001 fail. Each
// refusal shows one message naming the limit, and each accepted size is stored in cells 0 and 1.
TEST_F(SizeDialogs, PixelLimitOfTheNewPicture) {
    const struct {
        int W, H;
        bool Accepted;
    } cases[] = {{5477, 5477, true}, {5478, 5477, false}, {30000, 1000, true}, {30000, 1001, false}};
    for (const auto& c : cases) {
        Messages.clear();
        TfrmImageNew dlg(nullptr, QSize());
        Quiet(dlg);
        dlg.editWidth->setValue(c.W);
        dlg.editHeight->setValue(c.H);
        dlg.btnOkClick();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.Accepted) << c.W << "x" << c.H;
        EXPECT_EQ(Messages.size(), c.Accepted ? 0 : 1) << c.W << "x" << c.H;
        if (!c.Accepted) {
            EXPECT_TRUE(Messages.value(0).contains(QLatin1String("30000000")));
        } else {
            EXPECT_EQ(ConfigCell(1, 0)->Value(), c.W);
            EXPECT_EQ(ConfigCell(1, 1)->Value(), c.H);
        }
    }
}

// The colour choice stores 0 in cell 3 and the transparent choice stores 2. The colour goes to
// cell 2 either way. A pointer to member lets one loop check both radio buttons.
TEST_F(SizeDialogs, NewPictureBackgroundChoicesAreStored) {
    const struct {
        QRadioButton* TfrmImageNew::*Button;
        int Cell3;
    } cases[] = {{&TfrmImageNew::rbColor, 0}, {&TfrmImageNew::rbTransparent, 2}};
    for (const auto& c : cases) {
        TfrmImageNew dlg(nullptr, QSize());
        Quiet(dlg);
        (dlg.*c.Button)->setChecked(true);
        dlg.cbNewColor->SetColor(0x123456);
        dlg.btnOkClick();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(ConfigCell(1, 3)->Value(), c.Cell3);
        EXPECT_EQ(ConfigCell(1, 2)->Value(), 0x123456);
    }
    // A pattern must be chosen first.
    TfrmImageNew dlg(nullptr, QSize());
    Quiet(dlg);
    dlg.rbPattern->setChecked(true);
    dlg.btnOkClick();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(Messages.size(), 1);
    // A picture file that cannot be read chooses no pattern.
    EXPECT_FALSE(dlg.LoadPatternFile(Home.Path("missing.png")));
    EXPECT_EQ(NewImagePattern(), nullptr);
    TBitmap32 tile(3, 2, 0xFF00FF00u);
    ASSERT_TRUE(tile.ToImage().save(Home.Path("tile.png")));
    ASSERT_TRUE(dlg.LoadPatternFile(Home.Path("tile.png")));
    ASSERT_NE(NewImagePattern(), nullptr);
    EXPECT_EQ(NewImagePattern()->Width(), 3);
    dlg.btnOkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ConfigCell(1, 3)->Value(), 1);
}

// The clipboard box is disabled when the clipboard size passed in is empty. Otherwise, checking it
// forces pixels, takes the given 321 x 123 as the size, disables the size and background controls
// and hides the colour. Unchecking it restores them.
TEST_F(SizeDialogs, FromTheClipboardDisablesSizeAndBackground) {
    TfrmImageNew none(nullptr, QSize());
    EXPECT_FALSE(none.chkFromClipboard->isEnabled());
    TfrmImageNew dlg(nullptr, QSize(321, 123));
    dlg.cbUnit->setCurrentIndex(kUnitInches);
    dlg.chkFromClipboard->setChecked(true);
    // The click handler is called right after setChecked, as a real click would do.
    dlg.chkFromClipboardClick();
    EXPECT_EQ(dlg.cbUnit->currentIndex(), kUnitPixels);
    EXPECT_EQ(dlg.PixelSize(), QSize(321, 123));
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.cbPresets, dlg.editWidth, dlg.editHeight, dlg.rbColor,
                                                      dlg.rbPattern, dlg.rbTransparent})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(dlg.cbNewColor->isHidden());
    dlg.chkFromClipboard->setChecked(false);
    dlg.chkFromClipboardClick();
    EXPECT_TRUE(dlg.editWidth->isEnabled());
    EXPECT_FALSE(dlg.cbNewColor->isHidden());
}

// The dialog opens with margin editors. Unchecking relative position swaps them for absolute width
// and height editors. FCanvasWidth and FCanvasHeight keep pixels whatever the shown unit: 101 px
// shows as 1.403 in, and 2 in becomes 144 px.
TEST_F(SizeDialogs, CanvasDialogOpensInMarginModeAndTracksPixels) {
    TfrmImageCanvas dlg(nullptr, QSize(100, 100), clWhite, false);
    Quiet(dlg);
    EXPECT_TRUE(dlg.MarginMode());
    EXPECT_FALSE(dlg.editLeft->isHidden());
    EXPECT_TRUE(dlg.editCanvasWidth->isHidden());
    dlg.chkRelativePosition->setChecked(false);
    EXPECT_TRUE(dlg.editLeft->isHidden());
    EXPECT_FALSE(dlg.editCanvasWidth->isHidden());
    dlg.editCanvasWidth->setValue(101);
    EXPECT_EQ(dlg.FCanvasWidth, 101);
    dlg.cbCanvasUnit->setCurrentIndex(kUnitInches);
    EXPECT_DOUBLE_EQ(dlg.editCanvasWidth->value(), 1.403);
    EXPECT_EQ(dlg.FCanvasWidth, 101); // 1.403 in = 101.016 px
    dlg.editCanvasHeight->setValue(2);
    EXPECT_EQ(dlg.FCanvasHeight, 144);
    // Colour and transparency go together.
    dlg.chkCanvasTransparent->setChecked(true);
    // Checking transparent hides the colour marker. Choosing a colour unchecks transparent and
    // shows the marker again.
    EXPECT_FALSE(dlg.cbCanvasColor->MarkerVisible());
    dlg.cbCanvasColor->SetColor(0x00FF00);
    EXPECT_FALSE(dlg.chkCanvasTransparent->isChecked());
    EXPECT_TRUE(dlg.cbCanvasColor->MarkerVisible());
}

// The canvas dialog uses the same limit: a 5477 square with no margins passes, but a 1 px right
// margin makes it 5478 x 5477 and it is refused. Messages belongs to the fixture, so it still
// holds the earlier refusal, which is why the third block expects 2.
TEST_F(SizeDialogs, CanvasDialogLimit) {
    {
        TfrmImageCanvas dlg(nullptr, QSize(5477, 5477), clWhite, false);
        Quiet(dlg);
        dlg.btnOkClick();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    {
        // Margins that would take the picture over the limit are refused too.
        TfrmImageCanvas dlg(nullptr, QSize(5477, 5477), clWhite, false);
        Quiet(dlg);
        dlg.editRight->setValue(1);
        dlg.btnOkClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(Messages.size(), 1);
    }
    {
        TfrmImageCanvas dlg(nullptr, QSize(100, 100), clWhite, false);
        Quiet(dlg);
        dlg.chkRelativePosition->setChecked(false);
        dlg.editCanvasWidth->setValue(5478);
        dlg.editCanvasHeight->setValue(5477);
        dlg.btnOkClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(Messages.size(), 2);
    }
}

// With proportions kept on a 400 x 300 picture, width 200 gives height 150, and height 30 gives
// width 40. In inches, width 5 is 360 px, so height becomes 270 px, shown as 3.75. With the box
// unchecked, width 2 in changes only the width, to 144. Accepting stores the unit in cell 6.
TEST_F(SizeDialogs, PictureSizeKeepsTheProportions) {
    TfrmImageSize dlg(nullptr, QSize(400, 300));
    Quiet(dlg);
    EXPECT_TRUE(dlg.chkPreserveRatio->isChecked());
    dlg.editImageWidth->setValue(200);
    EXPECT_EQ(dlg.FImageWidth, 200);
    EXPECT_EQ(dlg.FImageHeight, 150);
    EXPECT_EQ(dlg.editImageHeight->value(), 150);
    dlg.editImageHeight->setValue(30);
    EXPECT_EQ(dlg.FImageWidth, 40);
    dlg.cbImageUnit->setCurrentIndex(kUnitInches);
    // A unit change converts the shown values, not the pixels.
    EXPECT_EQ(dlg.FImageWidth, 40);
    dlg.editImageWidth->setValue(5);
    EXPECT_EQ(dlg.FImageWidth, 360);
    EXPECT_EQ(dlg.FImageHeight, 270);
    EXPECT_DOUBLE_EQ(dlg.editImageHeight->value(), 3.75);
    // Checking the box again: the picture's size, in pixels.
    dlg.chkPreserveRatio->setChecked(false);
    dlg.editImageWidth->setValue(2);
    EXPECT_EQ(dlg.FImageWidth, 144);
    EXPECT_EQ(dlg.FImageHeight, 270);
    dlg.chkPreserveRatio->setChecked(true);
    EXPECT_EQ(dlg.cbImageUnit->currentIndex(), kUnitPixels);
    EXPECT_EQ(dlg.FImageWidth, 400);
    EXPECT_EQ(dlg.FImageHeight, 300);
    EXPECT_EQ(dlg.editImageWidth->value(), 400);
    dlg.btnOkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ConfigCell(1, 6)->Value(), kUnitPixels);
}

// The first try, 5478 x 5477, is refused with one message. The same dialog then accepts 5477 x
// 5477 once the width is lowered.
TEST_F(SizeDialogs, PictureSizeLimit) {
    TfrmImageSize dlg(nullptr, QSize(100, 100));
    Quiet(dlg);
    dlg.chkPreserveRatio->setChecked(false);
    dlg.editImageWidth->setValue(5478);
    dlg.editImageHeight->setValue(5477);
    dlg.btnOkClick();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Messages.size(), 1);
    dlg.editImageWidth->setValue(5477);
    dlg.btnOkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A 100 x 100 document with one object at (40, 30).
struct TCanvasDoc {
    TNullImageView View;
    TDataTable Undo;
    TImageDraw Doc{&View, [] {
                       TImageDrawSource s;
                       s.W = 100;
                       s.H = 100;
                       return s;
                   }()};
    TImgShape* Obj = nullptr;
    // Stores the first undo state, adds rectangle 7, and saves again, so each fresh document
    // starts with two undo states.
    TCanvasDoc() {
        Doc.InitBitmap();
        Doc.FUndoDT = &Undo;
        Doc.SaveUndoFirst();
        auto s = CreateShapeOfType(&Doc, shRectangle, 7);
        s->SetSRect(QRect(40, 30, 10, 10));
        s->SetCreating(false);
        Obj = s.get();
        Doc.AddShapeRow(std::move(s));
        Doc.SetChanged(true);
        Doc.SaveUndo();
    }
};

// Margins are passed as left, right, top and bottom. With 10, 10, -5 and 0, the 100 x 100 picture
// becomes 120 x 95, and the object moves by (10, -5) from (40, 30) to (50, 25). The change adds
// one undo state, which a single Undo reverts.
TEST(CanvasCommands, MarginsMoveObjectsWithThePicture) {
    TCanvasDoc d;
    ASSERT_TRUE(ApplyCanvasMargins(d.Doc, 10, 10, -5, 0));
    EXPECT_EQ(d.Doc.Width(), 120);
    EXPECT_EQ(d.Doc.Height(), 95);
    EXPECT_EQ(d.Obj->SRect(), QRect(50, 25, 10, 10));
    EXPECT_EQ(d.Doc.UndoCount(), 3);
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.Width(), 100);
    EXPECT_EQ(d.Doc.ShapeAt(0)->SRect(), QRect(40, 30, 10, 10));
    // A margin clamped to the picture moves objects by what was removed.
    TCanvasDoc e;
    ASSERT_TRUE(ApplyCanvasMargins(e.Doc, -500, 0, 0, 0));
    EXPECT_EQ(e.Doc.Width(), 1);
    // A left margin of -500 is clamped so that 1 column remains: 99 columns are removed and the
    // object moves left by 99.
    EXPECT_EQ(e.Obj->SRect().left(), 40 - 99);
}

// Width changes are split between both sides, so objects move by (W - 100) / 2 rounded toward
// zero: 101 gives 0, 102 gives 1, 98 gives -1 and 140 gives 20. The unchanged size returns false
// and adds no undo state.
TEST(CanvasCommands, CanvasSizeCentresTheObjects) {
    const struct {
        int W, Dx;
    } cases[] = {{101, 0}, {102, 1}, {98, -1}, {140, 20}};
    for (const auto& c : cases) {
        TCanvasDoc d;
        ASSERT_TRUE(ApplyCanvasSize(d.Doc, c.W, 100));
        EXPECT_EQ(d.Doc.Width(), c.W);
        EXPECT_EQ(d.Obj->SRect(), QRect(40 + c.Dx, 30, 10, 10)) << c.W;
    }
    TCanvasDoc same;
    EXPECT_FALSE(ApplyCanvasSize(same.Doc, 100, 100));
    EXPECT_EQ(same.Doc.UndoCount(), 2);
}

// Resize, rotate and flip each add one undo state, 2 + 3 = 5. The quarter turn swaps 50 x 40 into
// 40 x 50. A resize to the current size and a NaN angle are both refused and leave the count at 5.
// Three undos bring back the 100-wide picture.
TEST(CanvasCommands, ImageSizeAndTurnsAreOneUndoStepEach) {
    TCanvasDoc d;
    ASSERT_TRUE(ApplyImageSize(d.Doc, 50, 40));
    EXPECT_EQ(d.Doc.Width(), 50);
    RotateCommand(d.Doc, 1);
    EXPECT_EQ(d.Doc.Width(), 40);
    FlipCommand(d.Doc, 0);
    EXPECT_EQ(d.Doc.UndoCount(), 5);
    EXPECT_FALSE(ApplyImageSize(d.Doc, 40, 50)); // the same size
    EXPECT_FALSE(RotateAngleCommand(d.Doc, std::nan("")));
    EXPECT_EQ(d.Doc.UndoCount(), 5);
    d.Doc.Undo();
    d.Doc.Undo();
    d.Doc.Undo();
    EXPECT_EQ(d.Doc.Width(), 100);
}

// A frame entirely outside the picture is refused, and cancelling removes it; cancelling again
// finds nothing and returns false. Cropping to (30, 20, 40, 20) leaves a picture 40 wide, removes
// the frame, and moves the object from (40, 30) to (10, 10).
TEST(CanvasCommands, CropRemovesTheFrameAndEscapeCancelsIt) {
    TCanvasDoc d;
    auto frame = [&](QRect R) {
        auto c = CreateShapeOfType(&d.Doc, shCrop, 99);
        c->SetSRect(R);
        c->SetCreating(false);
        d.Doc.AddShapeRow(std::move(c));
    };
    frame(QRect(200, 200, 10, 10));
    EXPECT_FALSE(CropCommand(d.Doc)); // outside: refused, nothing changes
    EXPECT_EQ(d.Doc.Width(), 100);
    EXPECT_TRUE(CancelCropCommand(d.Doc));
    EXPECT_FALSE(d.Doc.CropExists());
    EXPECT_FALSE(CancelCropCommand(d.Doc));
    frame(QRect(30, 20, 40, 20));
    ASSERT_TRUE(CropCommand(d.Doc));
    EXPECT_FALSE(d.Doc.CropExists());
    EXPECT_EQ(d.Doc.Width(), 40);
    EXPECT_EQ(d.Obj->SRect(), QRect(10, 10, 10, 10));
}

// With 16:9, the width of 64 is kept and the height becomes 64 x 9 / 16 = 36. With 2:3, the height
// of 36 is kept and the width becomes 36 x 2 / 3 = 24. Choosing -1 leaves the frame as it is and
// stores -1 as the fixed rate.
TEST(CanvasCommands, CropRatioResizesTheFrame) {
    TCanvasDoc d;
    auto c = CreateShapeOfType(&d.Doc, shCrop, 99);
    c->SetSRect(QRect(0, 0, 64, 20));
    c->SetCreating(false);
    TImgShape* crop = c.get();
    d.Doc.AddShapeRow(std::move(c));
    d.Doc.SetCurrentShapeId(99);
    CropRatioCommand(d.Doc, 8); // 16:9 keeps the width
    EXPECT_EQ(crop->Width(), 64);
    EXPECT_EQ(crop->Height(), 36);
    CropRatioCommand(d.Doc, 2); // 2:3 keeps the height
    EXPECT_EQ(crop->Height(), 36);
    EXPECT_EQ(crop->Width(), 24);
    const int states = d.Doc.UndoCount();
    CropRatioCommand(d.Doc, 2); // the active ratio again: nothing
    EXPECT_EQ(d.Doc.UndoCount(), states);
    CropRatioCommand(d.Doc, -1);
    EXPECT_EQ(crop->Width(), 24);
    EXPECT_FLOAT_EQ(d.Doc.FCropFixedRate, -1.0f);
}

// At most eight sizes are kept, newest first, so nine additions drop (1, 10). Adding a size
// already in the list moves it to the front without a duplicate. A size with zero width is
// ignored.
TEST(CanvasCommands, RememberedCropSizesMostRecentFirst) {
    std::vector<QSize> s;
    for (int i = 1; i <= 9; ++i) RememberCropSize(s, QSize(i, i * 10));
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s.front(), QSize(9, 90));
    EXPECT_EQ(s.back(), QSize(2, 20)); // the oldest dropped
    RememberCropSize(s, QSize(5, 50));
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s.front(), QSize(5, 50));
    EXPECT_EQ(std::count(s.begin(), s.end(), QSize(5, 50)), 1);
    RememberCropSize(s, QSize(0, 5)); // not a size
    EXPECT_EQ(s.front(), QSize(5, 50));
}

} // namespace
