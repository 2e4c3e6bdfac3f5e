// The shadow, reflection and gradient presets in the window under Qt's
// offscreen platform: the custom dialogs edit the one selected object live
// and take it back on Cancel, OK writes the tool's default row, the preset
// menus copy a preset into the selected object with an undo step, and the
// stop editor keeps its limits.

#include "EditorWindowTest.h"

#include "app/CustomGradientForm.h"
#include "app/CustomShadowForm.h"
#include "app/EditorCommands.h"
#include "app/PresetMenus.h"
#include "app/Skins.h"
#include "app/ToolController.h"
#include "document/ShapePresets.h"
#include "objects/ImageShape.h"
#include "objects/ImageText.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Fixture on a 300×200 white canvas. Its helpers draw a shape with a tool button, reach a tool's
// default property row, and script the custom dialogs that the preset menus open.
class PresetMenusTest : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(300, 200, 0xFFFFFFFFu)); }

    TPresetMenus* Menus() { return W->findChild<TPresetMenus*>(); }
    // Draws an object with the tool of Button; it stays selected.
    TImgShape* DrawWith(const char* Button, QRect Box) {
        QToolButton* b = this->Button(Button);
        EXPECT_NE(b, nullptr);
        // A missing button returns null without drawing, so the caller's ASSERT_NE stops the test.
        if (!b) return nullptr;
        b->click();
        // QRect's right() and bottom() are inclusive, so QRect(40, 40, 80, 60) drags from (40, 40)
        // to (119, 99).
        Drag(At(Box.left(), Box.top()), At(Box.right(), Box.bottom()));
        QApplication::processEvents();
        return Doc()->FCurrentShape;
    }
    // This row is the one the OK paths of the dialogs and the preset items write to, and the next
    // shape drawn with that tool is seen to take its values.
    TRow& DefaultRow(TShapeType T) { return *W->Commands()->PropertyPresets().Items(T); }
    // Runs the next custom dialog with Drive, then closes it with OK or Cancel.
    template <class TForm>
    void Answer(std::function<void(TForm&)> Drive, bool Ok) {
        // Drive and Ok are captured by value because the hook runs later, when the menus show
        // their dialog. The hook returns true only when the dialog was a TForm and got answered.
        Menus()->OnDialogShown = [Drive, Ok](QDialog* D) {
            auto* f = dynamic_cast<TForm*>(D);
            EXPECT_NE(f, nullptr);
            if (!f) return false;
            Drive(*f);
            if (Ok) f->accept();
            else f->reject();
            return true;
        };
    }
};

TEST(PresetOpacity, PercentAndAlphaMeetBothWays) {
    struct Case {
        int Percent, Alpha;
    };
    // The pairs agree with rounding percent × 2.55 to the nearest value: 50 → 127.5 → 128, 69 →
    // 175.95 → 176 and 1 → 2.55 → 3.
    for (const Case c : {Case{50, 128}, Case{0, 0}, Case{100, 255}, Case{69, 176}, Case{1, 3}})
        EXPECT_EQ(PercentToOpacity(c.Percent), c.Alpha) << c.Percent;
    // Going back, both 127 and 128 read as 50, 175 / 2.55 ≈ 68.6 → 69 and 2 → 0.78 → 1.
    for (const Case c : {Case{50, 128}, Case{50, 127}, Case{0, 0}, Case{100, 255}, Case{69, 175}, Case{1, 2}})
        EXPECT_EQ(OpacityToPercent(c.Alpha), c.Percent) << c.Alpha;
    // Out of range values are held.
    EXPECT_EQ(PercentToOpacity(140), 255);
    EXPECT_EQ(OpacityToPercent(-3), 0);
}

TEST_F(PresetMenusTest, ShadowDialogShowsAndStoresHalfOpacityAs128) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    // This is set before the dialog is built, so the dialog shows the selected shape's opacity as
    // 50 percent.
    s->SetShadowOpacity(128);
    {
        TfrmCustomShadow dlg(Doc(), &DefaultRow(shRectangle), W.get());
        EXPECT_EQ(dlg.OpacityPercent(), 50);
        EXPECT_EQ(dlg.findChild<QSlider*>(QStringLiteral("sliderOpacity"))->value(), 50);
        // The dialog edits the shape live: 49 % becomes 49 × 2.55 = 124.95, stored as 125.
        dlg.SetOpacityPercent(49);
        EXPECT_EQ(s->ShadowOpacity(), 125);
        // The slider goes through the same path as the setter.
        dlg.findChild<QSlider*>(QStringLiteral("sliderOpacity"))->setValue(50);
        EXPECT_EQ(s->ShadowOpacity(), 128);
        // The block ends right after this, destroying the dialog, so the check below shows that
        // the written default outlives it.
        dlg.WriteDefaults();
    }
    EXPECT_EQ(RowInt(DefaultRow(shRectangle), ObjCell::ShadowOpacity), 128);
}

TEST_F(PresetMenusTest, ShadowCancelRestoresAllSevenFields) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    s->SetShadowMode(3);
    s->SetShadowOpacity(175);
    s->SetShadowAngle(225);
    s->SetShadowDistance(4);
    s->SetShadowZoomValue(1);
    s->SetShadowBlurSize(3);
    s->SetShadowColor(0x102030);
    s->SetShadowInner(true);
    // These are snapshots of every shadow field, compared as whole structs after the dialog
    // closes.
    const TShadowFields before = TShadowFields::Of(*s);
    const TShadowFields defaultsBefore{RowInt(DefaultRow(shRectangle), ObjCell::ShadowMode),
                                       RowInt(DefaultRow(shRectangle), ObjCell::ShadowOpacity),
                                       RowInt(DefaultRow(shRectangle), ObjCell::ShadowAngle),
                                       RowInt(DefaultRow(shRectangle), ObjCell::ShadowDistance),
                                       RowInt(DefaultRow(shRectangle), ObjCell::ShadowZoomValue),
                                       RowInt(DefaultRow(shRectangle), ObjCell::ShadowBlurSize),
                                       RowInt(DefaultRow(shRectangle), ObjCell::ShadowColor),
                                       RowBool(DefaultRow(shRectangle), ObjCell::ShadowInner)};
    const int states = Doc()->UndoCount();
    TShadowFields live;
    // The hook is set before the click so the modal dialog gets answered with no user. false means
    // Cancel.
    Answer<TfrmCustomShadow>(
        [&](TfrmCustomShadow& D) {
            D.SetOpacityPercent(20);
            D.SetAngle(10);
            D.SetDistance(40);
            D.SetZoomValue(9);
            D.SetBlurSize(25);
            D.SetShadowColor(0x0000FF);
            D.SetInner(false);
            // The snapshot is taken inside the hook, before reject, so it records what the open
            // dialog had written into the shape.
            live = TShadowFields::Of(*s);
        },
        false);
    Menus()->ShadowButton()->click();
    // The dialog did edit the object while it was open ...
    EXPECT_EQ(live.Mode, 0);
    // 20 % × 2.55 = 51.
    EXPECT_EQ(live.Opacity, 51);
    EXPECT_EQ(live.Angle, 10);
    EXPECT_EQ(live.Distance, 40);
    EXPECT_EQ(live.ZoomValue, 9);
    EXPECT_EQ(live.BlurSize, 25);
    EXPECT_EQ(live.Color, 0x0000FF);
    EXPECT_FALSE(live.Inner);
    // ... and Cancel took every field back, leaving defaults and undo alone.
    EXPECT_EQ(TShadowFields::Of(*s), before);
    EXPECT_EQ(Doc()->UndoCount(), states);
    EXPECT_EQ(RowInt(DefaultRow(shRectangle), ObjCell::ShadowAngle), defaultsBefore.Angle);
    EXPECT_EQ(RowInt(DefaultRow(shRectangle), ObjCell::ShadowMode), defaultsBefore.Mode);
}

// sbShape15 is the ellipse tool, so OK must write the ellipse's default row and not the
// rectangle's.
TEST_F(PresetMenusTest, ShadowOkWritesTheToolsDefaultsAndOneUndoStep) {
    TImgShape* s = DrawWith("sbShape15", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(W->Tools()->Tool(), shEllipse);
    const int states = Doc()->UndoCount();
    Answer<TfrmCustomShadow>(
        [](TfrmCustomShadow& D) {
            D.SetEnabledValue(true);
            D.SetInner(true);
            D.SetAngle(300);
            D.SetDistance(12);
            D.SetBlurSize(7);
            D.SetZoomValue(2);
            D.SetOpacityPercent(50);
            D.SetShadowColor(0x00FF00);
        },
        true);
    // ShadowClick is called directly instead of clicking the button; the hook answers the same
    // way.
    Menus()->ShadowClick();
    const TRow& r = DefaultRow(shEllipse);
    EXPECT_EQ(RowInt(r, ObjCell::ShadowMode), 0);
    EXPECT_TRUE(RowBool(r, ObjCell::ShadowInner));
    EXPECT_EQ(RowInt(r, ObjCell::ShadowColor), 0x00FF00);
    EXPECT_EQ(RowInt(r, ObjCell::ShadowAngle), 300);
    // 50 % is stored as 128, the same value as in the dialog test above.
    EXPECT_EQ(RowInt(r, ObjCell::ShadowOpacity), 128);
    EXPECT_EQ(RowInt(r, ObjCell::ShadowDistance), 12);
    EXPECT_EQ(RowInt(r, ObjCell::ShadowZoomValue), 2);
    EXPECT_EQ(RowInt(r, ObjCell::ShadowBlurSize), 7);
    EXPECT_EQ(s->ShadowMode(), 0);
    EXPECT_EQ(s->ShadowAngle(), 300);
    EXPECT_EQ(Doc()->UndoCount(), states + 1);
    // The menu's mirror of the selected shape's shadow mode follows the change.
    EXPECT_EQ(Menus()->ShapeShadowMode(), 0);
    // The next ellipse starts with the custom shadow.
    TImgShape* next = DrawWith("sbShape15", QRect(150, 40, 60, 60));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, s);
    EXPECT_EQ(next->ShadowMode(), 0);
    EXPECT_EQ(next->ShadowAngle(), 300);
    EXPECT_EQ(next->ShadowOpacity(), 128);
}

// Two rectangles are drawn; one round selects both, the other selects none. In each, OK on the
// reflection dialog must leave both objects untouched.
TEST_F(PresetMenusTest, WithoutOneSelectedObjectOnlyTheDefaultsChange) {
    TImgShape* a = DrawWith("sbShape3", QRect(20, 20, 50, 40));
    TImgShape* b = DrawWith("sbShape3", QRect(120, 20, 50, 40));
    ASSERT_TRUE(a && b);
    for (int selected : {2, 0}) {
        SCOPED_TRACE(selected);
        if (selected == 2) W->Commands()->SelectAll();
        else Doc()->SelectShape(selNone, -1);
        QApplication::processEvents();
        ASSERT_EQ(Doc()->ObjectSelectedCount(), selected);
        // Several selected objects leave no tool, and so no defaults to write.
        const TShapeType tool = W->Tools()->Tool();
        // Selecting all leaves no current tool, while clearing the selection keeps the rectangle
        // tool from the last drawing.
        ASSERT_EQ(tool, selected == 2 ? shNone : shRectangle);
        const TReflectFields ra = TReflectFields::Of(*a), rb = TReflectFields::Of(*b);
        const int heightBefore = RowInt(DefaultRow(shRectangle), ObjCell::ReflectHeight);
        // The heights 72 and 70 differ per round, so a value written in one round can't pass for
        // the other.
        const int height = 70 + selected;
        Answer<TfrmCustomReflect>(
            [height](TfrmCustomReflect& D) {
                D.SetEnabledValue(true);
                D.SetHeightPercent(height);
                D.SetDistance(-20);
            },
            true);
        Menus()->ReflectClick();
        EXPECT_EQ(TReflectFields::Of(*a), ra);
        EXPECT_EQ(TReflectFields::Of(*b), rb);
        // Without a tool there is no default row to write, so the rectangle's height stays as it
        // was and the remaining checks are skipped.
        if (tool == shNone) {
            EXPECT_EQ(RowInt(DefaultRow(shRectangle), ObjCell::ReflectHeight), heightBefore);
            continue;
        }
        EXPECT_EQ(RowInt(DefaultRow(shRectangle), ObjCell::ReflectHeight), height);
        EXPECT_EQ(RowInt(DefaultRow(shRectangle), ObjCell::ReflectDistance), -20);
        EXPECT_EQ(RowInt(DefaultRow(shRectangle), ObjCell::ReflectMode), 0);
        EXPECT_EQ(Menus()->ShapeReflectMode(), 0);
    }
}

TEST_F(PresetMenusTest, ReflectionCancelRestoresItsFiveFields) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    const TReflectFields before = TReflectFields::Of(*s);
    // -1 means the fresh rectangle has no reflection.
    ASSERT_EQ(before.Mode, -1);
    // As just saved: a cancelled dialog leaves nothing to save.
    Doc()->FChanged = false;
    Doc()->FModified = false;
    bool edited = false;
    Answer<TfrmCustomReflect>(
        [&](TfrmCustomReflect& D) {
            D.SetEnabledValue(true);
            D.SetOpacityPercent(10);
            D.SetDistance(77);
            D.SetBlurSize(30);
            D.SetHeightPercent(99);
            // 10 % reads back as 26 (25.5 rounded); mode 0 shows the reflection was switched on
            // while the dialog was open.
            edited = s->ReflectMode() == 0 && s->ReflectDistance() == 77 && s->ReflectHeight() == 99 &&
                     s->ReflectOpacity() == 26 && s->ReflectBlurSize() == 30;
        },
        false);
    Menus()->ReflectButton()->click();
    EXPECT_TRUE(edited);
    EXPECT_EQ(TReflectFields::Of(*s), before);
    EXPECT_FALSE(Doc()->Changed());
    EXPECT_FALSE(Doc()->Modified());
}

// ---------------------------------------------------------------- gradient menu

TEST_F(PresetMenusTest, GradientPresetIsCopiedIntoTheObjectWithOneUndoStep) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    const int states = Doc()->UndoCount();
    // Item 5 is preset 4: radial, two stops.
    Menus()->GradientItemChosen(5);
    EXPECT_EQ(s->GradientMode(), 4);
    EXPECT_EQ(s->GradientColor(), QStringLiteral("10962245/16764057"));
    EXPECT_EQ(s->GradientOpacity(), QStringLiteral("100/100"));
    EXPECT_EQ(s->GradientPosition(), QStringLiteral("0/0.802"));
    EXPECT_EQ(s->GradientFillMode(), 1);
    EXPECT_EQ(s->GradientLinearAngle(), 45);
    // The preset also goes into the rectangle tool's default row, in the same action as the object
    // change.
    EXPECT_EQ(RowInt(DefaultRow(shRectangle), ObjCell::GradientMode), 4);
    EXPECT_EQ(Doc()->UndoCount(), states + 1);
    EXPECT_EQ(Menus()->ShapeGradientMode(), 4);
    // The same item again does nothing.
    Menus()->GradientItemChosen(5);
    EXPECT_EQ(Doc()->UndoCount(), states + 1);
    // None.
    Menus()->GradientItemChosen(0);
    EXPECT_EQ(s->GradientMode(), -1);
    EXPECT_EQ(Doc()->UndoCount(), states + 2);
    // The undo step brings the preset back.
    W->Commands()->Undo();
    QApplication::processEvents();
    ASSERT_NE(Doc()->FCurrentShape, nullptr);
    EXPECT_EQ(Doc()->ShapeAt(0)->GradientMode(), 4);
    EXPECT_EQ(Doc()->ShapeAt(0)->GradientColor(), QStringLiteral("10962245/16764057"));
}

// The swatch button muGradient10 and the None action muGradient0 are looked up by object name and
// must lead to the same path as GradientItemChosen: item 10 gives mode 9.
TEST_F(PresetMenusTest, GradientMenuItemsReachTheFlow) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    auto* swatch = W->findChild<QToolButton*>(QStringLiteral("muGradient10"));
    ASSERT_NE(swatch, nullptr);
    swatch->click();
    EXPECT_EQ(s->GradientMode(), 9);
    EXPECT_EQ(s->GradientColor(), QStringLiteral("16558444/10079487"));
    EXPECT_EQ(s->GradientOpacity(), QStringLiteral("100/62"));
    EXPECT_EQ(s->GradientFillMode(), 2);
    // Refresh brings the swatch's checked state in line with the selected shape's mode.
    Menus()->Refresh();
    EXPECT_TRUE(swatch->isChecked());
    auto* none = W->findChild<QAction*>(QStringLiteral("muGradient0"));
    ASSERT_NE(none, nullptr);
    none->trigger();
    EXPECT_EQ(s->GradientMode(), -1);
    EXPECT_FALSE(swatch->isChecked());
}

TEST_F(PresetMenusTest, CustomGradientCancelRestoresTheElevenFields) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    // Item 3 first gives the shape mode 2; Cancel must bring back exactly that, as the last check
    // shows.
    Menus()->GradientItemChosen(3);
    // These hatch and edging values are set by hand so the snapshot also covers fields the preset
    // did not set.
    s->SetGradientHatchMode(5);
    s->SetGradientHatchForeColor(11);
    s->SetGradientHatchBackColor(22);
    s->SetGradientEdgingWidth(9);
    // false selects the object's own gradient fields rather than a text's gradient.
    const TGradientFields before = TGradientFields::Of(*s, false);
    const int states = Doc()->UndoCount();
    Doc()->FChanged = false;
    Doc()->FModified = false;
    TGradientFields live;
    Answer<TfrmCustomGradient>(
        [&](TfrmCustomGradient& D) {
            // One stop is added at 0.25, so the live colour list holds four entries.
            D.AddStopAt(0.25);
            D.SetStopColor(0x00FF00);
            D.SetFillMode(gfmHatch);
            D.SetHatchStyle(7);
            D.SetHatchColors(1, 2);
            D.SetLinearAngle(90);
            D.SetEdgingWidth(25);
            D.SetGammaCorrected(true);
            D.SetTextureFileName(QStringLiteral("/nowhere/t.png"));
            live = TGradientFields::Of(*s, false);
        },
        false);
    Menus()->GradientItemChosen(1);
    // Mode 0 is the custom gradient, and the shape took it while the dialog was open.
    EXPECT_EQ(live.Mode, 0);
    EXPECT_EQ(live.FillMode, gfmHatch);
    EXPECT_EQ(live.HatchMode, 7);
    EXPECT_EQ(live.HatchForeColor, 1);
    EXPECT_EQ(live.LinearAngle, 90);
    EXPECT_EQ(live.EdgingWidth, 25);
    EXPECT_TRUE(live.GammaCorrected);
    EXPECT_EQ(live.Colors.split('/').size(), 4);
    EXPECT_EQ(TGradientFields::Of(*s, false), before);
    EXPECT_EQ(Doc()->UndoCount(), states);
    EXPECT_FALSE(Doc()->Changed());
    EXPECT_EQ(Menus()->ShapeGradientMode(), 2);
}

// Two rounds with angles 100 and 101. The second OK still adds an undo step and rewrites the
// defaults, although the mode was already 0 from the first round.
TEST_F(PresetMenusTest, CustomGradientOkAlwaysAppliesAndWritesTheDefaults) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int states = Doc()->UndoCount();
        const int angle = 100 + round;
        Answer<TfrmCustomGradient>(
            [angle](TfrmCustomGradient& D) {
                D.SetFillMode(gfmLinear);
                D.SetLinearAngle(angle);
                D.SetEdgingWidth(12);
            },
            true);
        Menus()->GradientItemChosen(1);
        EXPECT_EQ(s->GradientMode(), 0);
        EXPECT_EQ(s->GradientLinearAngle(), angle);
        EXPECT_EQ(Doc()->UndoCount(), states + 1);
        const TRow& r = DefaultRow(shRectangle);
        EXPECT_EQ(RowInt(r, ObjCell::GradientMode), 0);
        EXPECT_EQ(RowInt(r, ObjCell::GradientLinearAngle), angle);
        EXPECT_EQ(RowInt(r, ObjCell::GradientEdgingWidth), 12);
        // The default row keeps the same colour text as the shape.
        EXPECT_EQ(RowText(r, ObjCell::GradientColor), s->GradientColor());
    }
}

TEST_F(PresetMenusTest, TextGradientMenuWritesTheTextsOwnGradient) {
    QToolButton* text = Button("sbShape8");
    ASSERT_NE(text, nullptr);
    TImgShape* shape = DrawWith("sbShape8", QRect(40, 40, 120, 50));
    auto* t = dynamic_cast<TImgText*>(shape);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(Menus()->TextGradientButton(), nullptr);
    const int states = Doc()->UndoCount();
    Menus()->TextGradientItemChosen(4); // preset 3
    EXPECT_EQ(t->TextGradientMode(), 3);
    EXPECT_EQ(t->TextGradientColor(), QStringLiteral("10079487/16776960/10079487"));
    EXPECT_EQ(t->TextGradientOpacity(), QStringLiteral("100/50/100"));
    EXPECT_EQ(Doc()->UndoCount(), states + 1);
    // The text gradient's default goes to the text tool's row, in its own TextGradientMode cell.
    EXPECT_EQ(RowInt(DefaultRow(t->ShapeType()), ObjCell::TextGradientMode), 3);
    // Custom, cancelled: the text's gradient comes back.
    const TGradientFields before = TGradientFields::Of(*t, true);
    Answer<TfrmCustomGradient>(
        [](TfrmCustomGradient& D) {
            // The dialog is in text mode because it was opened from the text gradient menu.
            EXPECT_TRUE(D.TextMode());
            D.SetFillMode(gfmRadial);
            D.DeleteStop();
        },
        false);
    Menus()->TextGradientItemChosen(1);
    // true compares the text's gradient fields. The stop deletion and fill-mode change made in the
    // dialog are both undone.
    EXPECT_EQ(TGradientFields::Of(*t, true), before);
}

// ---------------------------------------------------------------- stop editor

TEST_F(PresetMenusTest, StopEditorLimits) {
    // The dialog has no row and no user presets; it starts with two stops, and two is the least it
    // allows, so delete is off.
    TfrmCustomGradient dlg(Doc(), nullptr, false, nullptr, W.get());
    ASSERT_EQ(dlg.Stops().Count(), 2);
    EXPECT_FALSE(dlg.DeleteStopEnabled());
    // Positions are rounded to 3 decimals and kept in order.
    const int i = dlg.AddStopAt(0.123456);
    ASSERT_GE(i, 0);
    EXPECT_EQ(dlg.SelectedStop(), i);
    EXPECT_EQ(dlg.Stops().Stop(i).Position, QStringLiteral("0.123"));
    EXPECT_TRUE(dlg.DeleteStopEnabled());
    // DragStop moves the selected stop; 0.9999 rounds to 1.000, written as "1".
    dlg.DragStop(0.9999);
    EXPECT_EQ(dlg.Stops().Stop(dlg.SelectedStop()).Position, QStringLiteral("1"));
    // Whatever was added or dragged, the stop positions stay in non-decreasing order.
    for (int k = 1; k < dlg.Stops().Count(); ++k)
        EXPECT_LE(dlg.Stops().Stop(k - 1).Pos(), dlg.Stops().Stop(k).Pos());
    // Up to twenty stops; the twenty-first is refused.
    while (dlg.Stops().Count() < TGradientStopList::MaxStops)
        ASSERT_GE(dlg.AddStopAt(0.05 * dlg.Stops().Count()), 0);
    // The colours are saved before the refused add so the check below can show the list did not
    // change at all.
    const QString colors = dlg.Stops().ColorsText();
    // -1 is the refusal; the count stays at 20.
    EXPECT_EQ(dlg.AddStopAt(0.5), -1);
    EXPECT_EQ(dlg.Stops().Count(), 20);
    EXPECT_EQ(dlg.Stops().ColorsText(), colors);
    // Deleting down to two disables delete.
    while (dlg.Stops().Count() > 2) ASSERT_TRUE(dlg.DeleteStop());
    EXPECT_FALSE(dlg.DeleteStopEnabled());
    EXPECT_FALSE(dlg.findChild<QPushButton*>(QStringLiteral("btnDelete"))->isEnabled());
    // At two stops DeleteStop returns false and removes nothing.
    EXPECT_FALSE(dlg.DeleteStop());
    EXPECT_EQ(dlg.Stops().Count(), 2);
}

TEST_F(PresetMenusTest, TextureModeNeedsAFileAndNotesAMissingOne) {
    TfrmCustomGradient dlg(Doc(), &DefaultRow(shRectangle), false, nullptr, W.get());
    dlg.SetFillMode(gfmTexture);
    QString why;
    // Texture mode with no file can't be accepted, and the reason is filled in through the
    // pointer.
    EXPECT_FALSE(dlg.CanAccept(&why));
    EXPECT_FALSE(why.isEmpty());
    // A path to a file that doesn't exist is accepted, but the missing-file note shows.
    dlg.SetTextureFileName(Home.Path("missing.png"));
    EXPECT_TRUE(dlg.CanAccept());
    EXPECT_TRUE(dlg.TextureMissingShown());
    // Picture is a file that exists, so the note goes away.
    dlg.SetTextureFileName(Picture);
    EXPECT_FALSE(dlg.TextureMissingShown());
    dlg.SetFillMode(gfmLinear);
    // Outside texture mode an empty file name is acceptable.
    dlg.SetTextureFileName(QString());
    EXPECT_TRUE(dlg.CanAccept());
}

TEST_F(PresetMenusTest, UserPresetsLoadNewAndDelete) {
    TUserGradientPresets& presets = Menus()->UserGradientPresets();
    ASSERT_EQ(presets.Count(), 10);
    TfrmCustomGradient dlg(Doc(), nullptr, false, &presets, W.get());
    // Preset 2 loads three stops at 0, 0.5 and 1, as its colour and opacity texts show.
    dlg.ChoosePreset(2);
    EXPECT_EQ(dlg.Stops().ColorsText(), QStringLiteral("10079487/16776960/10079487"));
    EXPECT_EQ(dlg.Stops().OpacitiesText(), QStringLiteral("100/50/100"));
    // Adding 0.75 gives 0/0.5/0.75/1, which NewPreset saves as row 10, after the ten existing
    // rows.
    dlg.AddStopAt(0.75);
    const int row = dlg.NewPreset();
    EXPECT_EQ(row, 10);
    EXPECT_EQ(dlg.ChosenPreset(), 10);
    EXPECT_EQ(presets.Count(), 11);
    EXPECT_EQ(presets.Positions(10), QStringLiteral("0/0.5/0.75/1"));
    // Deleting row 0 shifts every row up, so the chosen preset follows its data from 10 to 9.
    EXPECT_TRUE(dlg.DeletePreset(0));
    EXPECT_EQ(presets.Count(), 10);
    EXPECT_EQ(dlg.ChosenPreset(), 9);
    EXPECT_EQ(presets.Positions(9), QStringLiteral("0/0.5/0.75/1"));
}

TEST_F(PresetMenusTest, PicturesFollowTheModes) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    // The icon is rendered at 24×24 before and after the mode changes; different images show that
    // the picture follows the shadow mode.
    const QImage off = Menus()->ShadowButton()->icon().pixmap(24, 24).toImage();
    s->SetShadowMode(0);
    Menus()->Refresh();
    const QImage on = Menus()->ShadowButton()->icon().pixmap(24, 24).toImage();
    EXPECT_NE(off, on);
    EXPECT_TRUE(Menus()->ShadowButton()->isVisible());
    EXPECT_TRUE(Menus()->GradientButton()->isVisible());
    EXPECT_TRUE(Menus()->ShadowButton()->isEnabled());
}

} // namespace

// ---------------------------------------------------------------- looks

namespace {

// Every visible named control of a window lies inside it with a usable size.
void ExpectControlsInside(QWidget* Window, const QStringList& Names) {
    const QRect inside = Window->rect();
    for (const QString& n : Names) {
        SCOPED_TRACE(n.toStdString());
        auto* w = Window->findChild<QWidget*>(n);
        ASSERT_NE(w, nullptr);
        // Only explicitly hidden controls are skipped; every other control must fit.
        if (w->isHidden()) continue;
        // mapTo turns the child's origin into window coordinates, so the rectangle can be tested
        // against the window's own rect.
        const QRect r(w->mapTo(Window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GE(r.width(), 8);
        EXPECT_GE(r.height(), 8);
    }
}

void Shoot(QWidget* W, const QString& Name) {
    // Screenshots are saved only when VARNOTI_SCREENSHOT_DIR is set; otherwise nothing is written.
    const QString out = qEnvironmentVariable("VARNOTI_SCREENSHOT_DIR");
    if (!out.isEmpty()) W->grab().save(out + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

} // namespace

TEST_F(PresetMenusTest, DialogsAndMenusFitTheirControlsInTwoSkins) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    // The Charm sheet is read from the source tree, while Dawn comes from SkinStyleSheet.
    QFile charm(test::InSourceDir(QStringLiteral("data/skins/Charm.qss")));
    ASSERT_TRUE(charm.open(QIODevice::ReadOnly));
    const QString charmSheet = QString::fromUtf8(charm.readAll());
    const struct {
        const char* Name;
        QString Sheet;
    } skins[] = {{"Dawn", SkinStyleSheet(QStringLiteral("Dawn"))}, {"Charm", charmSheet}};
    for (const auto& skin : skins) {
        SCOPED_TRACE(skin.Name);
        // The sheet is set for the whole application and events are processed, so every dialog
        // built below is styled before it is measured.
        qApp->setStyleSheet(skin.Sheet);
        QApplication::processEvents();
        const QString tag = QString::fromLatin1(skin.Name);
        {
            TfrmCustomShadow d(Doc(), &DefaultRow(shRectangle), W.get());
            d.SetEnabledValue(true);
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            ExpectControlsInside(&d, {"chkEnable", "chkInner", "clShadowColor", "sliderOpacity", "editAngle",
                                      "imgAngle", "sliderDistance", "sliderBlurSize", "sliderZoom", "btnOK",
                                      "btnCancel"});
            Shoot(&d, QStringLiteral("shadow_dialog_") + tag);
        }
        {
            TfrmCustomReflect d(Doc(), &DefaultRow(shRectangle), W.get());
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            ExpectControlsInside(&d, {"chkEnable", "sliderOpacity", "sliderDistance", "sliderBlurSize",
                                      "sliderHeight", "btnOK", "btnCancel"});
            Shoot(&d, QStringLiteral("reflect_dialog_") + tag);
        }
        {
            TfrmCustomGradient d(Doc(), &DefaultRow(shRectangle), false, &Menus()->UserGradientPresets(),
                                 W.get());
            // A third stop, texture mode and a missing file make the texture controls and the
            // missing-file label part of the layout being checked.
            d.AddStopAt(0.3);
            d.SetFillMode(gfmTexture);
            d.SetTextureFileName(QStringLiteral("/nowhere/texture.png"));
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            ExpectControlsInside(&d, {"imgGradientBar", "clPointColor", "sliderPointOpacity", "btnDelete",
                                      "rbLinear", "rbRadial", "rbElliptic", "rbEdging", "rbHatch", "rbTexture",
                                      "editAngle", "imgAngle", "sliderEdgingWidth", "cbHatchStyle",
                                      "clHatchForeColor", "clHatchBackColor", "editTexture", "btnTexture",
                                      "lblTextureMissing", "chkGamma", "lvPreset", "btnNewPreset", "btnOK",
                                      "btnCancel"});
            EXPECT_TRUE(d.TextureMissingShown());
            Shoot(&d, QStringLiteral("gradient_dialog_") + tag);
        }
        Menus()->Refresh();
        for (QToolButton* b : {Menus()->GradientButton(), Menus()->TextGradientButton()}) {
            ASSERT_NE(b, nullptr);
            QMenu* m = b->menu();
            ASSERT_NE(m, nullptr);
            // Each menu pops up near the window's top-left corner and must show at least three
            // actions and be at least 60 pixels high.
            m->popup(W->mapToGlobal(QPoint(20, 20)));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
            EXPECT_GE(m->actions().size(), 3);
            EXPECT_GE(m->height(), 60);
            Shoot(m, b->objectName() + QStringLiteral("_menu_") + tag);
            m->close();
        }
        // The property row is shot only when a widget with that name exists.
        if (QWidget* row = W->findChild<QWidget*>(QStringLiteral("pnlProperties")))
            Shoot(row, QStringLiteral("property_row_") + tag);
    }
    // The application-wide sheet is cleared, so later tests don't run under the last skin.
    qApp->setStyleSheet(QString());
}

// The shadow and reflection dialogs share one flow: OK on each reaches its
// own mode field and default cell, never the other's, with one undo step.
TEST_F(PresetMenusTest, ShadowAndReflectionOkEachKeepToTheirOwnFields) {
    for (const bool reflect : {false, true}) {
        SCOPED_TRACE(reflect ? "reflection" : "shadow");
        // The second round draws at x 150, so the two rectangles don't overlap.
        TImgShape* s = DrawWith("sbShape3", QRect(reflect ? 150 : 20, 20, 60, 40));
        ASSERT_NE(s, nullptr);
        const TRow& r = DefaultRow(shRectangle);
        const int otherCellBefore = RowInt(r, reflect ? ObjCell::ShadowMode : ObjCell::ReflectMode, -1);
        const int otherFieldBefore = reflect ? Menus()->ShapeShadowMode() : Menus()->ShapeReflectMode();
        // The second object starts with the first dialog's default.
        const int otherObjectBefore = reflect ? s->ShadowMode() : s->ReflectMode();
        const int states = Doc()->UndoCount();
        if (reflect) {
            // The dialog is only switched on; OK must set this dialog's mode to 0 and leave the
            // other dialog's cell, menu mirror and object field as they were.
            Answer<TfrmCustomReflect>([](TfrmCustomReflect& D) { D.SetEnabledValue(true); }, true);
            Menus()->ReflectClick();
        } else {
            Answer<TfrmCustomShadow>([](TfrmCustomShadow& D) { D.SetEnabledValue(true); }, true);
            Menus()->ShadowClick();
        }
        EXPECT_EQ(reflect ? s->ReflectMode() : s->ShadowMode(), 0);
        EXPECT_EQ(reflect ? s->ShadowMode() : s->ReflectMode(), otherObjectBefore);
        EXPECT_EQ(RowInt(r, reflect ? ObjCell::ReflectMode : ObjCell::ShadowMode, -1), 0);
        EXPECT_EQ(RowInt(r, reflect ? ObjCell::ShadowMode : ObjCell::ReflectMode, -1), otherCellBefore);
        EXPECT_EQ(reflect ? Menus()->ShapeReflectMode() : Menus()->ShapeShadowMode(), 0);
        EXPECT_EQ(reflect ? Menus()->ShapeShadowMode() : Menus()->ShapeReflectMode(), otherFieldBefore);
        EXPECT_EQ(Doc()->UndoCount(), states + 1);
    }
}

// The object gradient and text gradient menus share one flow: each writes
// only its own mode, cells and default cell on a text.
TEST_F(PresetMenusTest, ObjectAndTextGradientMenusKeepToTheirOwnCells) {
    // Text objects carry two separate gradients, the object's and the text's, each with its own
    // cells in the same default row.
    auto* t = dynamic_cast<TImgText*>(DrawWith("sbShape8", QRect(40, 40, 120, 50)));
    ASSERT_NE(t, nullptr);
    const TRow& r = DefaultRow(t->ShapeType());
    const TGradientFields objectBefore = TGradientFields::Of(*t, false);
    const int objectCell = RowInt(r, ObjCell::GradientMode, -1);
    Menus()->TextGradientItemChosen(3); // preset 2
    EXPECT_EQ(t->TextGradientMode(), 2);
    EXPECT_EQ(Menus()->ShapeTextGradientMode(), 2);
    EXPECT_EQ(TGradientFields::Of(*t, false), objectBefore);
    // The object gradient's default cell is unchanged by the text preset.
    EXPECT_EQ(RowInt(r, ObjCell::GradientMode, -1), objectCell);

    const TGradientFields textBefore = TGradientFields::Of(*t, true);
    Menus()->GradientItemChosen(5); // preset 4
    EXPECT_EQ(t->GradientMode(), 4);
    EXPECT_EQ(Menus()->ShapeGradientMode(), 4);
    EXPECT_EQ(RowInt(r, ObjCell::GradientMode), 4);
    EXPECT_EQ(TGradientFields::Of(*t, true), textBefore);
    // The text gradient default from the first step, mode 2, survives the object preset.
    EXPECT_EQ(RowInt(r, ObjCell::TextGradientMode), 2);
    EXPECT_EQ(Menus()->ShapeTextGradientMode(), 2);

    // A cancelled custom text gradient takes back only the text's cells.
    const TGradientFields objectNow = TGradientFields::Of(*t, false);
    // Cancelling the custom text gradient must restore the text's cells without touching the
    // object gradient set just before.
    Answer<TfrmCustomGradient>([](TfrmCustomGradient& D) { D.SetFillMode(gfmRadial); }, false);
    Menus()->TextGradientItemChosen(1);
    EXPECT_EQ(TGradientFields::Of(*t, true), textBefore);
    EXPECT_EQ(TGradientFields::Of(*t, false), objectNow);
}

// On an object that is no text the text gradient menu leaves its gradient alone.
TEST_F(PresetMenusTest, TextGradientPresetLeavesOtherObjectsAlone) {
    TImgShape* s = DrawWith("sbShape3", QRect(40, 40, 80, 60));
    ASSERT_NE(s, nullptr);
    const TGradientFields object = TGradientFields::Of(*s, false);
    // Item 4 is a text preset; on a rectangle the object's gradient stays as it was.
    Menus()->TextGradientItemChosen(4);
    EXPECT_EQ(TGradientFields::Of(*s, false), object);
}
