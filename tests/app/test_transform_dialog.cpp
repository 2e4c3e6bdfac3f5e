// The four-corner transform dialog: handles sliding along the square's edges
// with their gaps, preset texts (the settings' ones untrusted), the corner
// fractions handed to the picture, presets followed by drags, the scales
// and their Reset, and what OK remembers.

#include "EditorWindowTest.h"

#include "app/ConfigDefaults.h"
#include "app/EffectCommands.h"
#include "document/CanvasOps.h"
#include "document/ImageDraw.h"
#include "effects/ui/TransformDialog.h"
#include "tables/RowCells.h"

#include "PaintedDocument.h"
#include "WorkerGates.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace varnoti;

namespace {

TTransformCorners Corners(const char* Text) {
    TTransformCorners c;
    EXPECT_TRUE(ParseTransformCorners(QString::fromLatin1(Text), c)) << Text;
    return c;
}

// A picture of varied colours with undo and action tables and a settings row
// standing in for ConfigTable row 2.
struct TTransformFixture : test::TPaintedDocument {
    // The default picture is 40 by 30. Each pixel packs red = x*6 mod 256, green = y*8 mod 256 and
    // blue 90, with no alpha byte set. For example, (10, 3) gives 0x3C185A.
    explicit TTransformFixture(int W = 40, int H = 30)
        : TPaintedDocument(W, H, [](int x, int y) {
              return static_cast<uint32_t>((x * 6 % 256) << 16 | (y * 8 % 256) << 8 | 90);
          }) {
        // Fifty empty cells, so any cell a test does not set reads back as an empty text.
        Settings.Init(QStringList(50));
        Commands = std::make_unique<TEffectCommands>(nullptr, QString());
        // Both lambdas capture this, so the commands may be used only while the fixture that owns
        // them lives.
        Commands->Document = [this] { return Doc.get(); };
        Commands->Settings = [this] { return &Settings; };
    }
    // Runs the transform command; Drive works the shown dialog (not shown:
    // no first preview).
    bool Run(const std::function<int(TfrmImageTransform&)>& Drive, bool Show = true) {
        // Drive is captured by reference, so this lambda is valid only during the Transform call
        // below. With Show false, nothing runs before Drive, which lets worker tests install their
        // gates before the first preview starts.
        Commands->ExecDialog = [&Drive, Show](QDialog& D) {
            auto* t = dynamic_cast<TfrmImageTransform*>(&D);
            EXPECT_NE(t, nullptr);
            // Any other dialog type the command opens is rejected without being driven.
            if (!t) return int(QDialog::Rejected);
            if (Show) {
                t->show();
                QApplication::processEvents(); // the first preview
            }
            const int r = Drive(*t);
            t->hide();
            return r;
        };
        // Returns what Transform returns. The tests expect true after OK and false after Cancel.
        return Commands->Transform();
    }
    // The picture as the engine makes it from Before for these corners.
    TBitmap32 Expected(const TTransformCorners& C, int Sx = 100, int Sy = 100) const {
        TImageDrawSource s;
        s.W = Before.Width();
        s.H = Before.Height();
        TImageDraw d(nullptr, s);
        d.FSrcBmp = Before;
        const auto f = TransformFractions(C);
        // The eight fractions are taken in the order top-left x, y, then top-right, bottom-right
        // and bottom-left. For the identity square this is 0,0, 1,0, 1,1, 0,1.
        EXPECT_TRUE(EffectDoTransform(d, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], Sx, Sy));
        return d.FSrcBmp;
    }
    TRow Settings;
    std::unique_ptr<TEffectCommands> Commands;
};

// Drags a handle of the shown square with the mouse from its centre by
// (Dx, Dy), in two moves.
void DragHandle(TTransformSquare& S, int Handle, int Dx, int Dy) {
    // The press starts on the handle's current position, so the drag moves the handle rather than
    // missing it.
    const QPoint from = S.Corners().At(Handle);
    QTest::mousePress(&S, Qt::LeftButton, Qt::NoModifier, from);
    // A half-way move before the final one makes the press, move and release sequence carry an
    // intermediate motion event.
    QTest::mouseMove(&S, from + QPoint(Dx / 2, Dy / 2));
    QTest::mouseMove(&S, from + QPoint(Dx, Dy));
    QTest::mouseRelease(&S, Qt::LeftButton, Qt::NoModifier, from + QPoint(Dx, Dy));
}

// Returns the dialog's result after the click, which ExecDialog passes back as the exec result.
int Click(QPushButton* B, QDialog& D) {
    B->click();
    return D.result();
}

} // namespace

// Corner texts list the four x values (top-left, top-right, bottom-right, bottom-left) and then
// the four y values, inside a square running from 8 to 140. For example,
// "40.140.140.8.8.8.140.140" puts top-left at (40, 8). Each case drags one handle to Target and
// expects it at Result.
TEST(TransformHandles, EachHandleSlidesAlongOneOfItsEdgesAndKeepsItsGaps) {
    const char* const identity = kTransformIdentityText;
    const struct {
        const char* Start;
        int Handle;
        QPoint Target;
        QPoint Result;
        const char* Why;
    } cases[] = {
        // Top-left: from its corner the drag's direction picks the edge.
        {identity, thTopLeft, {50, 10}, {50, 8}, "corner, mostly horizontal: top edge"},
        {identity, thTopLeft, {10, 50}, {8, 50}, "corner, mostly vertical: left edge"},
        {identity, thTopLeft, {30, 30}, {8, 30}, "corner, as much down as across: left edge"},
        {"40.140.140.8.8.8.140.140", thTopLeft, {30, 90}, {30, 8}, "away from the left edge: stays on top"},
        {"8.140.140.8.40.8.140.140", thTopLeft, {60, 42}, {8, 42}, "below the top edge: stays on the left"},
        {"40.140.140.8.8.8.140.140", thTopLeft, {-20, 8}, {8, 8}, "stops at the square's corner"},
        {"8.100.140.8.8.8.140.140", thTopLeft, {130, 8}, {93, 8}, "top edge: 7 before the top-right handle"},
        {"8.140.140.8.8.8.140.90", thTopLeft, {9, 120}, {8, 83}, "left edge: 7 above the bottom-left handle"},
        // Top-right: top and right edges.
        {identity, thTopRight, {100, 12}, {100, 8}, "corner, mostly horizontal: top edge"},
        {identity, thTopRight, {135, 60}, {140, 60}, "corner, mostly vertical: right edge"},
        {"50.140.140.8.8.8.140.140", thTopRight, {20, 8}, {57, 8}, "top edge: 7 after the top-left handle"},
        {"8.140.140.8.8.8.100.140", thTopRight, {140, 130}, {140, 93}, "right edge: 7 above the bottom-right handle"},
        {"8.140.140.8.8.60.140.140", thTopRight, {140, 500}, {140, 133}, "far below the square"},
        {"8.90.140.8.8.8.140.140", thTopRight, {95, 100}, {95, 8}, "away from the right edge: stays on top"},
        // Bottom-right: bottom and right edges.
        {identity, thBottomRight, {90, 138}, {90, 140}, "corner, mostly horizontal: bottom edge"},
        {identity, thBottomRight, {137, 90}, {140, 90}, "corner, mostly vertical: right edge"},
        {"8.140.140.60.8.8.140.140", thBottomRight, {10, 140}, {67, 140}, "bottom edge: 7 after the bottom-left handle"},
        {"8.140.140.8.8.50.140.140", thBottomRight, {140, 0}, {140, 57}, "right edge: 7 below the top-right handle"},
        // Bottom-left: bottom and left edges.
        {identity, thBottomLeft, {60, 139}, {60, 140}, "corner, mostly horizontal: bottom edge"},
        {identity, thBottomLeft, {9, 60}, {8, 60}, "corner, mostly vertical: left edge"},
        {"8.140.140.8.40.8.140.140", thBottomLeft, {8, 10}, {8, 47}, "left edge: 7 below the top-left handle"},
        {"8.140.100.8.8.8.140.140", thBottomLeft, {130, 140}, {93, 140}, "bottom edge: 7 before the bottom-right handle"},
        {"8.140.140.8.8.8.140.70", thBottomLeft, {80, 75}, {8, 75}, "above the bottom edge: stays on the left"},
    };
    // For each case, only the dragged handle may move, and the corners must stay valid afterwards.
    for (const auto& c : cases) {
        const TTransformCorners start = Corners(c.Start);
        // A handle off its corner stays on its edge, and it is clamped 7 short of its neighbour.
        // For example, top-left dragged to x 130 with top-right at x 100 stops at 100 - 7 = 93.
        const TTransformCorners r = DragTransformHandle(start, c.Handle, c.Target);
        EXPECT_EQ(r.At(c.Handle), c.Result) << c.Why;
        for (int h = 0; h < 4; ++h) {
            if (h != c.Handle) {
                EXPECT_EQ(r.At(h), start.At(h)) << c.Why << ": handle " << h << " moved";
            }
        }
        EXPECT_TRUE(TransformCornersValid(r)) << c.Why;
    }
}

// Starting at (60, 8), the handle is away from the left edge, so (20, 40) snaps onto the top edge
// at (20, 8).
TEST(TransformHandles, AHandleGoesRoundItsCornerInSteps) {
    // Along the top edge back to the corner, then down the left edge.
    TTransformCorners c = Corners("60.140.140.8.8.8.140.140");
    c = DragTransformHandle(c, thTopLeft, {20, 40});
    EXPECT_EQ(c.At(thTopLeft), QPoint(20, 8));
    // Dragging past the corner clamps the handle at (8, 8).
    c = DragTransformHandle(c, thTopLeft, {0, 12});
    EXPECT_EQ(c.At(thTopLeft), QPoint(8, 8));
    // From the corner, a mostly vertical drag chooses the left edge, so the x of 6 is snapped to
    // 8.
    c = DragTransformHandle(c, thTopLeft, {6, 70});
    EXPECT_EQ(c.At(thTopLeft), QPoint(8, 70));
}

// The identity text is the settings default, and it parses to a default-constructed corner set.
TEST(TransformPresets, BuiltInTextsReadBackAndTheIdentityIsTheSettingsDefault) {
    EXPECT_EQ(QString::fromLatin1(kTransformIdentityText), QString::fromLatin1(kDefaultTransformCorners));
    EXPECT_EQ(Corners(kTransformIdentityText), TTransformCorners());
    // Built-in presets 0 to 6 must each parse, format back to the same text, and differ from the
    // identity.
    for (int i = 0; i < 7; ++i) {
        const QString t = TransformPresetText(i);
        TTransformCorners c;
        ASSERT_TRUE(ParseTransformCorners(t, c)) << i;
        EXPECT_EQ(FormatTransformCorners(c), t);
        EXPECT_NE(c, TTransformCorners()) << i;
    }
    // Index 7 has no built-in text.
    EXPECT_TRUE(TransformPresetText(7).isEmpty());
    // Decodes by the x-then-y order: x values 64, 140, 66, 8 and y values 8, 67, 140, 82.
    const TTransformCorners p0 = Corners("64.140.66.8.8.67.140.82");
    EXPECT_EQ(p0.At(thTopLeft), QPoint(64, 8));
    EXPECT_EQ(p0.At(thTopRight), QPoint(140, 67));
    EXPECT_EQ(p0.At(thBottomRight), QPoint(66, 140));
    EXPECT_EQ(p0.At(thBottomLeft), QPoint(8, 82));
}

// Each bad text must be refused, covering wrong counts, empty fields, signs, spaces, other
// separators, leading zeros, huge numbers, points outside the square, handles off their edges, and
// gaps under 7.
TEST(TransformPresets, BadTextsAreRefusedAndChangeNothing) {
    const char* const bad[] = {
        "",
        "8.140.140.8.8.8.140",             // seven numbers
        "8.140.140.8.8.8.140.140.8",       // nine
        "8.140.140.8.8.8.140.140.",        // empty ninth
        "8..140.8.8.8.140.140",            // empty field
        "8.140.140.8.8.8.140.141",         // outside the square
        "7.140.140.8.8.8.140.140",
        "-8.140.140.8.8.8.140.140",
        "+8.140.140.8.8.8.140.140",
        " 8.140.140.8.8.8.140.140",
        "8.140.140.8.8.8.140.140 ",
        "0x8.140.140.8.8.8.140.140",
        "8,140,140,8,8,8,140,140",
        "50.140.140.8.50.8.140.140",       // top-left on neither of its edges
        "8.12.140.8.8.8.140.140",          // top-right too close to top-left
        "8.140.140.136.8.8.140.140",       // bottom-left too close to bottom-right
        "8.140.140.8.8.136.140.140",       // top-right too close to bottom-right
        "0008.140.140.8.8.8.140.140",      // more digits than a corner has
        "99999999999.140.140.8.8.8.140.140",
        "a.b.c.d.e.f.g.h",
    };
    for (const char* t : bad) {
        // The start is deliberately not the identity, so a parser that reset the corners on
        // failure would be caught.
        TTransformCorners c = Corners("41.107.140.8.8.8.140.140");
        const TTransformCorners before = c;
        EXPECT_FALSE(ParseTransformCorners(QString::fromLatin1(t), c)) << t;
        EXPECT_EQ(c, before) << t;
    }
    // A long text is refused before it is split, and other scripts' digits
    // are no digits.
    TTransformCorners c;
    // One hundred thousand digits with no separator.
    EXPECT_FALSE(ParseTransformCorners(QString(100000, u'8'), c));
    // A digit from a non-Latin script in the first field must not count as a digit.
    EXPECT_FALSE(ParseTransformCorners(QStringLiteral("\u0668.140.140.8.8.8.140.140"), c));
}

TEST(TransformFractions, TheSquaresCornersGiveZeroAndOneAndOthersTheirShare) {
    // The square's own corners map exactly to 0 and 1, so exact equality is checked here, unlike
    // the float comparison below.
    const std::array<float, 8> id = TransformFractions(TTransformCorners());
    const std::array<float, 8> want = {0, 0, 1, 0, 1, 1, 0, 1};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(id[i], want[i]) << i;
    // Preset 0: (64, 8), (140, 67), (66, 140), (8, 82).
    const std::array<float, 8> p = TransformFractions(Corners("64.140.66.8.8.67.140.82"));
    // Shares are of 133. For example, top-left x 64 gives (64 - 8) / 133 = 56/133, and top-right y
    // 67 gives 59/133.
    const float s = 133;
    const std::array<float, 8> pw = {56 / s, 0, 133 / s, 59 / s, 59 / s, 133 / s, 0, 75 / s};
    for (size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(p[i], pw[i]) << i;
}

// The dialog takes its start from the last-corners settings cell. No preset is chosen yet, so
// ChosenPreset is -1.
TEST(TransformDialog, OpensWithTheLastCornersAndAppliesThemOnOk) {
    TTransformFixture f;
    SetRowText(f.Settings, kTransformLastCell, QStringLiteral("41.107.140.8.8.8.140.140"));
    TTransformCorners seen;
    ASSERT_TRUE(f.Run([&](TfrmImageTransform& d) {
        seen = d.Corners();
        EXPECT_EQ(d.ChosenPreset(), -1);
        EXPECT_EQ(d.lstPresets->count(), kTransformPresetCount);
        EXPECT_EQ(d.sliderScaleHorz->value(), 100);
        EXPECT_EQ(d.sliderScaleVert->maximum(), 300);
        EXPECT_EQ(d.lblScaleHorz->text(), QStringLiteral("100%"));
        // Reset is disabled while both scales are at 100.
        EXPECT_FALSE(d.btnResetScale->isEnabled());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Transform"));
        return Click(d.btnOk, d);
    }));
    EXPECT_EQ(seen, Corners("41.107.140.8.8.8.140.140"));
    // OK leaves exactly the engine's picture for those corners, and then the effect mode returns
    // to none.
    EXPECT_EQ(f.Doc->FSrcBmp, f.Expected(seen));
    EXPECT_EQ(f.Doc->FEffectMode, emNone);
    // One undo step: undo gives the picture back.
    f.Doc->Undo();
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
}

// A cancelled preview must restore both the picture and the saved-state flags, which are cleared
// here to look freshly saved.
TEST(TransformDialog, CancelLeavesAPictureWithNothingToSaveSoAfterItsPreview) {
    TTransformFixture f;
    SetRowText(f.Settings, kTransformLastCell, QStringLiteral("41.107.140.8.8.8.140.140"));
    // As just saved.
    f.Doc->FChanged = false;
    f.Doc->FModified = false;
    // This runs with Show true, so the first preview has already run when Drive starts.
    EXPECT_FALSE(f.Run([&](TfrmImageTransform& d) {
        // The preview has replaced the picture.
        EXPECT_NE(f.Doc->FSrcBmp, f.Before);
        return Click(d.btnCancel, d);
    }));
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    EXPECT_FALSE(f.Doc->Changed());
    EXPECT_FALSE(f.Doc->Modified());
    // A changed picture stays changed.
    f.Doc->SetChanged(true);
    EXPECT_FALSE(f.Run([&](TfrmImageTransform& d) { return Click(d.btnCancel, d); }));
    EXPECT_TRUE(f.Doc->Changed());
}

TEST(TransformDialog, UntrustedSettingsFallBackToTheSquare) {
    TTransformFixture f;
    // A y of 999 is outside the square, so this last-corners text is refused.
    SetRowText(f.Settings, kTransformLastCell, QStringLiteral("8.140.140.8.8.8.140.999"));
    SetRowText(f.Settings, kTransformUserCell1, QStringLiteral("junk"));
    SetRowText(f.Settings, kTransformUserCell1 + 1, QStringLiteral("74.140.73.8.8.8.140.140"));
    f.Run([&](TfrmImageTransform& d) {
        // A refused last text falls back to the identity, as does the junk user preset 7. The
        // valid user preset 8 is read as it stands.
        EXPECT_EQ(d.Corners(), TTransformCorners());
        EXPECT_EQ(d.PresetCorners(7), TTransformCorners());
        EXPECT_EQ(d.PresetCorners(8), Corners("74.140.73.8.8.8.140.140"));
        return Click(d.btnCancel, d);
    });
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    // Cancel stores nothing.
    EXPECT_EQ(RowText(f.Settings, kTransformLastCell), QStringLiteral("8.140.140.8.8.8.140.999"));
}

TEST(TransformDialog, APresetThenADragStartsFromThePresetsCorners) {
    TTransformFixture f;
    TTransformCorners result;
    ASSERT_TRUE(f.Run([&](TfrmImageTransform& d) {
        // Choosing a preset row sets the corners and recomputes the preview at once.
        d.lstPresets->setCurrentRow(4); // 41.107.140.8.8.8.140.140
        EXPECT_EQ(d.Corners(), Corners("41.107.140.8.8.8.140.140"));
        EXPECT_EQ(f.Doc->FSrcBmp, f.Expected(d.Corners()));
        // From top-right at (107, 8), the handle moves -20 along the top. The 3 down is absorbed
        // by the snap, giving x 87.
        DragHandle(*d.pbTransform, thTopRight, -20, 3); // along the top edge
        result = d.Corners();
        EXPECT_EQ(f.Doc->FSrcBmp, f.Expected(result)); // recomputed on release
        return Click(d.btnOk, d);
    }));
    EXPECT_EQ(result, Corners("41.87.140.8.8.8.140.140"));
    // OK writes the current corners, not the preset's, to the last-corners cell.
    EXPECT_EQ(RowText(f.Settings, kTransformLastCell), QStringLiteral("41.87.140.8.8.8.140.140"));
    // A built-in preset is not changed by OK.
    EXPECT_TRUE(RowText(f.Settings, kTransformUserCell1).isEmpty());
    EXPECT_TRUE(RowText(f.Settings, kTransformUserCell1 + 1).isEmpty());
}

TEST(TransformDialog, OkStoresTheCornersAsTheChosenUserPreset) {
    // Presets 7 and 8 are the user presets, kept in cells kTransformUserCell1 and
    // kTransformUserCell1 + 1.
    for (int preset : {7, 8}) {
        TTransformFixture f;
        SetRowText(f.Settings, kTransformUserCell1, QStringLiteral("8.140.140.8.8.8.140.140"));
        SetRowText(f.Settings, kTransformUserCell1 + 1, QStringLiteral("8.140.140.8.8.8.140.140"));
        ASSERT_TRUE(f.Run([&](TfrmImageTransform& d) {
            d.lstPresets->setCurrentRow(preset);
            // Bottom-left starts at (8, 140). Moving up 40 on the left edge gives (8, 100), and
            // the 2 across is dropped.
            DragHandle(*d.pbTransform, thBottomLeft, 2, -40); // up the left edge
            EXPECT_EQ(d.Corners().At(thBottomLeft), QPoint(8, 100));
            return Click(d.btnOk, d);
        }));
        const QString text = QStringLiteral("8.140.140.8.8.8.140.100");
        EXPECT_EQ(RowText(f.Settings, kTransformLastCell), text);
        // Only the chosen preset's cell is written. Preset 7 writes cell + 0, preset 8 writes cell
        // + 1, and the other cell keeps the identity.
        EXPECT_EQ(RowText(f.Settings, kTransformUserCell1 + preset - 7), text) << preset;
        EXPECT_EQ(RowText(f.Settings, kTransformUserCell1 + 8 - preset), QStringLiteral("8.140.140.8.8.8.140.140"));
        // The next opening offers the stored preset and starts from it.
        f.Run([&](TfrmImageTransform& d) {
            EXPECT_EQ(d.PresetCorners(preset), Corners("8.140.140.8.8.8.140.100"));
            EXPECT_EQ(d.Corners(), Corners("8.140.140.8.8.8.140.100"));
            return Click(d.btnCancel, d);
        });
    }
}

TEST(TransformDialog, ScalesShowPercentAndResetOnlyWhenChanged) {
    TTransformFixture f;
    ASSERT_TRUE(f.Run([&](TfrmImageTransform& d) {
        // Moving a slider updates its percent label, enables Reset and recomputes the preview.
        d.sliderScaleHorz->setValue(150);
        EXPECT_EQ(d.lblScaleHorz->text(), QStringLiteral("150%"));
        EXPECT_TRUE(d.btnResetScale->isEnabled());
        EXPECT_EQ(f.Doc->FSrcBmp, f.Expected(d.Corners(), 150, 100));
        // 150% of the width 40 gives 60.
        EXPECT_EQ(f.Doc->FSrcBmp.Width(), 60);
        const int before = d.Cycle().RecomputeCount();
        d.btnResetScale->click();
        // Reset puts both sliders back with exactly one recompute, not one per slider.
        EXPECT_EQ(d.Cycle().RecomputeCount(), before + 1);
        EXPECT_EQ(d.sliderScaleHorz->value(), 100);
        EXPECT_EQ(d.sliderScaleVert->value(), 100);
        EXPECT_FALSE(d.btnResetScale->isEnabled());
        EXPECT_EQ(d.lblScaleHorz->text(), QStringLiteral("100%"));
        // Identity corners at 100% reproduce the original picture.
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
        d.sliderScaleVert->setValue(50);
        return Click(d.btnOk, d);
    }));
    // After OK, 50% of the height 30 gives 15, while the width stays 40 because of the earlier
    // reset.
    EXPECT_EQ(f.Doc->FSrcBmp.Height(), 15);
    EXPECT_EQ(f.Doc->FSrcBmp.Width(), 40);
}

TEST(TransformDialog, AScaleTheEngineRefusesShowsThePictureAndCannotBeApplied) {
    TTransformFixture f;
    f.Run([&](TfrmImageTransform& d) {
        // A 0% scale is refused by the engine. The dialog then shows the unchanged picture and
        // disables OK.
        d.sliderScaleVert->setValue(0);
        EXPECT_FALSE(d.ValuesAccepted());
        EXPECT_FALSE(d.btnOk->isEnabled());
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
        d.sliderScaleVert->setValue(200);
        EXPECT_TRUE(d.ValuesAccepted());
        EXPECT_TRUE(d.btnOk->isEnabled());
        // 200% of the height 30 gives 60.
        EXPECT_EQ(f.Doc->FSrcBmp.Height(), 60);
        return Click(d.btnCancel, d);
    });
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
}

TEST(TransformDialog, PreviewOffShowsThePictureAndOkStillApplies) {
    TTransformFixture f;
    const TTransformCorners c = Corners("8.140.140.8.41.8.140.107");
    ASSERT_TRUE(f.Run([&](TfrmImageTransform& d) {
        // Row 2's corners move top-right down to (140, 41) and bottom-left up to (8, 107).
        d.lstPresets->setCurrentRow(2);
        EXPECT_EQ(d.Corners(), c);
        d.chkPreview->setChecked(false);
        // Turning the preview off puts the original picture back, but OK below still applies the
        // corners.
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
        return Click(d.btnOk, d);
    }));
    EXPECT_EQ(f.Doc->FSrcBmp, f.Expected(c));
}

TEST(TransformDialog, TheDialogOpensWhereItWasLastClosed) {
    TTransformFixture f;
    QPoint first;
    f.Run([&](TfrmImageTransform& d) {
        // The position is kept in the command object, so the next Run on the same fixture reopens
        // at it.
        d.move(123, 77);
        first = d.pos();
        return Click(d.btnCancel, d);
    });
    QPoint second;
    f.Run([&](TfrmImageTransform& d) {
        second = d.pos();
        return Click(d.btnCancel, d);
    });
    EXPECT_EQ(second, first);
}

TEST(TransformDialog, PresetPicturesShowTheirCorners) {
    // Inside the quadrilateral is tinted, outside stays white.
    const QImage a = TransformPresetPicture(Corners("8.140.140.8.8.8.140.140"), 40);
    const QImage b = TransformPresetPicture(Corners("74.140.73.8.8.8.140.140"), 40);
    EXPECT_NE(a.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(b.pixel(8, 8), qRgb(255, 255, 255)); // left of the top-left corner, which moved right
    EXPECT_NE(b.pixel(20, 20), qRgb(255, 255, 255));
}

// ---------------------------------------------------------------- previews on the worker

namespace {

using test::EventsUntil;
using test::TGatesScope;

// Just over the size that previews on the worker.
constexpr int kWorkerW = 1100, kWorkerH = 1000;
// 1100 * 1000 = 1,100,000 pixels must exceed the limit, so that these fixtures take the worker
// path.
static_assert(qint64(kWorkerW) * kWorkerH > TEffectPreviewCycle::WorkerPixelLimit);

} // namespace

// The run passes Show false, so the helper controls when the first preview, for row 1, starts.
TEST(TransformPreviewWorker, ASettingMadeDuringARunningPreviewShowsOnlyTheNewerResult) {
    TTransformFixture f(kWorkerW, kWorkerH);
    const TGatesScope gates;
    bool checked = false;
    EXPECT_FALSE(f.Run(
        [&](TfrmImageTransform& d) {
            EXPECT_TRUE(test::NewerSettingsWin(
                d.Cycle(), gates, [&] { d.lstPresets->setCurrentRow(1); },
                [&] {
                    // Row 4, and then a vertical scale of 80, are set while row 1's preview is
                    // still held.
                    d.lstPresets->setCurrentRow(4);  // newer, while the first runs
                    d.sliderScaleVert->setValue(80); // and newer still
                },
                [&] { return f.Doc->FSrcBmp == f.Before; }));
            // The shown picture is row 4's corners at 100 by 80, so the older run's result was
            // never put in place.
            EXPECT_EQ(f.Doc->FSrcBmp, f.Expected(Corners("41.107.140.8.8.8.140.140"), 100, 80));
            checked = true;
            return Click(d.btnCancel, d);
        },
        false));
    EXPECT_TRUE(checked);
    EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
}

TEST(TransformPreviewWorker, CancelDuringARunningPreviewLeavesThePictureAndItsStateAlone) {
    TTransformFixture f(kWorkerW, kWorkerH);
    // The document is marked as saved. The returned state is checked against it after Cancel and
    // again after the worker ends.
    const int states = f.MarkSaved();
    const TGatesScope gates;
    bool running = false;
    EXPECT_FALSE(f.Run(
        [&](TfrmImageTransform& d) {
            // Row 3's preview is held on the worker, and Cancel comes while it is still running.
            running = test::HeldPreviewRuns(d.Cycle(), gates, [&] { d.lstPresets->setCurrentRow(3); });
            return Click(d.btnCancel, d);
        },
        false));
    EXPECT_TRUE(running);
    f.ExpectAsSaved(states);
    // The worker let go after the run ended puts nothing anywhere.
    EXPECT_TRUE(test::HeldWorkersFinish(gates));
    f.ExpectAsSaved(states);
}

// OK keeps exactly the picture the transform makes at once, whether the
// worker's preview is in place or still running when OK comes, as one undo
// step.
TEST(TransformPreviewWorker, OkKeepsTheSamePixelsAsTransformingAtOnce) {
    for (const bool waitForPreview : {true, false}) {
        SCOPED_TRACE(waitForPreview ? "preview in place" : "preview still running");
        TTransformFixture f(kWorkerW, kWorkerH);
        const int states = f.Doc->UndoCount();
        const TGatesScope gates;
        TTransformCorners chosen;
        ASSERT_TRUE(f.Run(
            [&](TfrmImageTransform& d) {
                // Holding the worker before any setting keeps the preview running, so OK meets it
                // unfinished.
                if (!waitForPreview) d.Cycle().BeforeWork = gates.Hold();
                d.lstPresets->setCurrentRow(5);
                d.sliderScaleHorz->setValue(120);
                chosen = d.Corners();
                // In the other branch, the events are run until the worker's preview is actually
                // in place before OK.
                if (waitForPreview) EXPECT_TRUE(EventsUntil([&] { return d.Cycle().InPlace(); }));
                else EXPECT_TRUE(d.Cycle().Working());
                return Click(d.btnOk, d);
            },
            false));
        EXPECT_EQ(chosen, Corners("74.140.73.8.8.8.140.140"));
        // Both branches must end on the engine's direct result for preset 5 at 120% horizontally.
        EXPECT_EQ(f.Doc->FSrcBmp, f.Expected(chosen, 120, 100));
        EXPECT_NE(f.Doc->FSrcBmp, f.Before);
        // Exactly one undo step is added, however the preview ended.
        EXPECT_EQ(f.Doc->UndoCount(), states + 1);
        f.Doc->Undo();
        EXPECT_EQ(f.Doc->FSrcBmp, f.Before);
    }
}

namespace {

class TransformWindowTest : public TEditorWindowTest {
protected:
    // Each window test opens a 120 by 80 editor filled with the opaque colour 0xFF3060C0.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(120, 80, 0xFF3060C0u)); }
};

} // namespace

TEST_F(TransformWindowTest, TheMoreMenuEntryTransformsThePictureAsOneUndoStep) {
    auto* effects = W->findChild<TEffectCommands*>();
    ASSERT_NE(effects, nullptr);
    auto* entry = W->findChild<QAction*>(QStringLiteral("muImageTransform"));
    ASSERT_NE(entry, nullptr);
    bool shown = false;
    // The dialog is never shown here. Preset 5 is chosen and OK clicked directly, and a dialog of
    // another type is rejected without being marked as shown.
    effects->ExecDialog = [&shown](QDialog& D) {
        auto* d = dynamic_cast<TfrmImageTransform*>(&D);
        if (!d) return int(QDialog::Rejected);
        shown = true;
        d->lstPresets->setCurrentRow(5); // the top-left corner moved half way right
        d->btnOk->click();
        return d->result();
    };
    // The undo count is read before the menu action, so exactly one added step can be checked.
    const int undo = Doc()->UndoCount();
    entry->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(Doc()->FEffectMode, emNone);
    EXPECT_FALSE(Doc()->EffectRunning());
    EXPECT_EQ(Doc()->UndoCount(), undo + 1);
    // Left of the slanted top edge the picture is now transparent; the
    // right and the bottom are still the picture.
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(2, 2) >> 24, 0u);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(90, 10), 0xFF3060C0u);
    // OK stores the chosen corners in the window's settings row 2.
    EXPECT_EQ(RowText(*ConfigTable->Items(2), kTransformLastCell), QStringLiteral("74.140.73.8.8.8.140.140"));
    ASSERT_TRUE(Button("sbUndo")->isEnabled());
    Button("sbUndo")->click();
    // Undo brings back the original opaque colour at the uncovered pixel.
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(2, 2), 0xFF3060C0u);
}

// The first opening in the window puts the dialog over the right part of
// the picture area; a later one where it was last closed.
TEST_F(TransformWindowTest, TheDialogFirstOpensBesideThePictureAreasRightEdge) {
    auto* effects = W->findChild<TEffectCommands*>();
    ASSERT_NE(effects, nullptr);
    auto* image = W->findChild<QWidget*>(QStringLiteral("pnlImage"));
    ASSERT_NE(image, nullptr);
    const QPoint area = image->mapToGlobal(QPoint(0, 0));
    QPoint opened;
    // The dialog is shown, moved by (-30, 12) and hidden, so the position at closing differs from
    // the one it opened at.
    effects->ExecDialog = [&opened](QDialog& D) {
        opened = D.pos();
        D.show();
        D.move(opened + QPoint(-30, 12));
        D.hide();
        return int(QDialog::Rejected);
    };
    effects->Transform();
    // The first opening goes 200 left of the picture area's right edge and 55 below its top.
    EXPECT_EQ(opened, QPoint(area.x() + image->width() - 200, area.y() + 55));
    const QPoint first = opened;
    effects->Transform();
    // The second opening reuses the closing position instead of recomputing it from the picture
    // area.
    EXPECT_EQ(opened, first + QPoint(-30, 12));
}
