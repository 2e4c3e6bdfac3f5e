// The window's file commands and menus: save only with changes, save as
// (folder, extension, refusals, questions), dropped files, restore, the
// "More" menu's original-picture and ruler items, the ruler strips and their
// unit, the main menu, and the Alt state after modal dialogs.

#include "EditorWindowTest.h"

#include "app/ApplyLanguage.h"
#include "app/Language.h"
#include "app/OpenFileStrip.h"
#include "app/RulerStrips.h"
#include "app/SaveAsRules.h"
#include "app/Skins.h"
#include "app/ToolController.h"
#include "app/WindowMenus.h"
#include "base/Version.h"
#include "tables/KrDataTable.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

using namespace varnoti;

namespace {

// Reads a whole file, giving an empty array when it cannot be opened, so a comparison with a
// missing file sees empty bytes.
QByteArray FileBytes(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture over a 400x300 grey picture whose dialog and browser hooks are replaced by lambdas that
// record what was asked instead of opening windows.
class FileMenus : public TEditorWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFF808080u)); }
    // The global hooks are reset before the base TearDown, because the lambdas the tests set
    // capture the fixture or locals of a finished test and must not be called afterwards.
    void TearDown() override {
        AskExportFileName = nullptr;
        AskYesNoQuestion = nullptr;
        OpenWebPage = nullptr;
        TEditorWindowTest::TearDown();
    }
    QAction* Action(const char* Name) { return W->findChild<QAction*>(QString::fromLatin1(Name)); }
    QMenu* Menu(const char* Name) { return W->findChild<QMenu*>(QString::fromLatin1(Name)); }
    // Clicking sbShape3 and dragging from (50,40) to (150,120) draws a rectangle, which gives the
    // picture a change to save.
    void DrawRectangle() {
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        Drag(At(50, 40), At(150, 120));
    }
    // Save dialog answers: the name and filter given, counting the calls.
    void AnswerSaveAs(const QString& Name, const QString& Filter = QString()) {
        // The answer records each call and the proposal it was given; it writes *F only when a
        // filter was supplied, so an empty Filter leaves the dialog's choice alone.
        W->Commands()->AskSaveFileName = [this, Name, Filter](const TSaveProposal& P, QString* F) {
            ++Dialogs;
            Proposed = P;
            if (!Filter.isEmpty()) *F = Filter;
            return Name;
        };
    }
    void AnswerQuestions(bool Yes) {
        // Records each question's text and gives the same answer to every one.
        AskYesNoQuestion = [this, Yes](QWidget*, const QString& Text) {
            Questions << Text;
            return Yes;
        };
    }
    // SaveDialogFilter holds its entries joined by ";;", so Filter(2) is the third entry, the one
    // the save-as test maps to .gif.
    QString Filter(int Index) { return SaveDialogFilter().split(QStringLiteral(";;"))[Index]; }
    TRulerStrips* Rulers() { return W->findChild<TRulerStrips*>(QStringLiteral("RulerStrips")); }
    // A cell of configuration row 1.
    TCell* Cell(int C) { return ConfigCell(1, C); }

    // Save dialog calls counted by AnswerSaveAs; Proposed holds the last proposal it was given.
    int Dialogs = 0;
    TSaveProposal Proposed;
    QStringList Questions;
};

TEST_F(FileMenus, SaveButtonAndKeyWriteOnlyAChangedPicture) {
    const QString project = Picture + QStringLiteral(".vtda");
    const QByteArray before = FileBytes(Picture);
    // RefreshIdle updates which buttons are enabled, so it runs before each isEnabled check.
    W->RefreshIdle();
    EXPECT_FALSE(Button("sbSave")->isEnabled());
    View()->setFocus();
    // With nothing changed, neither the key nor the click writes: no project file appears and the
    // picture's bytes stay the same.
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    Button("sbSave")->click();
    EXPECT_FALSE(QFileInfo::exists(project));
    EXPECT_EQ(FileBytes(Picture), before);

    DrawRectangle();
    W->RefreshIdle();
    EXPECT_TRUE(Button("sbSave")->isEnabled());
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    // A changed picture is saved by the key: the project file appears beside it and the picture's
    // bytes change.
    ASSERT_TRUE(QFileInfo::exists(project));
    EXPECT_NE(FileBytes(Picture), before);
    W->RefreshIdle();
    EXPECT_FALSE(Button("sbSave")->isEnabled());

    // Saved and unchanged: neither the key nor the button writes again.
    ASSERT_TRUE(QFile::remove(project));
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    // The button is forced enabled so the click reaches the command, which must itself refuse to
    // save an unchanged picture.
    Button("sbSave")->setEnabled(true);
    Button("sbSave")->click();
    EXPECT_FALSE(QFileInfo::exists(project));

    // A change after the save: the button writes.
    DrawRectangle();
    W->RefreshIdle();
    Button("sbSave")->click();
    EXPECT_TRUE(QFileInfo::exists(project));
}

TEST_F(FileMenus, SaveAsStartsInTheLastSaveFolderAndStoresTheNewOne) {
    const QString last = Home.Path("last");
    ASSERT_TRUE(QDir().mkpath(last));
    // Config path 41 of row 1 holds the last save folder; the dialog is expected to propose it
    // joined with the picture's name, pic.png.
    SetConfigPath(1, 41, last);
    const QString target = Home.Path("out");
    ASSERT_TRUE(QDir().mkpath(target));
    // No extension typed: the GIF filter's one is added.
    AnswerSaveAs(target + QStringLiteral("/drawing"), Filter(2));
    ASSERT_TRUE(Action("muSaveAs"));
    Action("muSaveAs")->trigger();
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(Proposed.FileName, QDir(last).filePath(QStringLiteral("pic.png")));
    // "drawing" with the third filter becomes drawing.gif; the document takes that name, path 41
    // becomes the target folder, cell 31 holds the full path in escaped form, and the title starts
    // with the file name.
    const QString written = target + QStringLiteral("/drawing.gif");
    EXPECT_TRUE(QFileInfo::exists(written));
    EXPECT_EQ(Doc()->FFileName, written);
    EXPECT_EQ(ConfigPath(1, 41), target);
    EXPECT_EQ(UnescapeTableText(Cell(31)->Text()), written);
    EXPECT_EQ(W->windowTitle(), QStringLiteral("drawing.gif - ") + ProductTitle);

    // A folder that has gone: the proposal keeps the picture's own folder.
    ASSERT_TRUE(QDir(target).removeRecursively());
    // An empty answer saves nothing, but the lambda still records the proposal that is checked
    // next.
    AnswerSaveAs(QString());
    W->Commands()->SaveAsDialog();
    EXPECT_EQ(Proposed.FileName, written);
}

TEST(SaveNames, EnsureExtensionByFilterIndex) {
    // The order of exts gives the filter index: 0 jpg, 1 png, 2 gif, 3 bmp. Cases: "/p/a" with 3
    // gets .bmp; a known extension in any case, JPEG included, is kept even when another filter is
    // chosen; an unknown one is kept and the filter's appended ("a.txt" with 1 gives "a.txt.png",
    // "v1.2" with 2 gives "v1.2.gif"); index -1 or 4, outside the list, leaves the name unchanged.
    const QString exts = QStringLiteral("jpg,png,gif,bmp");
    const struct {
        const char* Name;
        int Index;
        const char* Result;
    } cases[] = {
        {"/p/a", 0, "/p/a.jpg"},         {"/p/a", 3, "/p/a.bmp"},      {"/p/a.png", 0, "/p/a.png"},
        {"/p/a.JPEG", 1, "/p/a.JPEG"},   {"/p/a.Gif", 0, "/p/a.Gif"},  {"/p/a.txt", 1, "/p/a.txt.png"},
        {"/p/v1.2", 2, "/p/v1.2.gif"},   {"/p/a", -1, "/p/a"},         {"/p/a", 4, "/p/a"},
        {"/a/b", 1, "/a/b.png"},         {"/a/b.gif", 3, "/a/b.gif"},  {"/a/b.x", 3, "/a/b.x.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnsureExtension(QString::fromUtf8(c.Name), exts, c.Index), QString::fromUtf8(c.Result)) << c.Name;
    // SaveFilterIndex maps a dialog filter entry back to its position (entry 3 gives 3) and gives
    // -1 for an entry not in the list.
    EXPECT_EQ(SaveFilterIndex(SaveDialogFilter().split(QStringLiteral(";;"))[3]), 3);
    EXPECT_EQ(SaveFilterIndex(QStringLiteral("Other (*.xyz)")), -1);
}

TEST_F(FileMenus, SaveAsOverAnExistingFileAsksWithNoMeaningStop) {
    const QString existing = Home.Path("exists.png");
    ASSERT_TRUE(WriteImageFile(TBitmap32(8, 8, 0xFF0000FFu), existing, ifPng, 0));
    const QByteArray before = FileBytes(existing);
    // Saving as over an existing file asks LangText(1, 152); answering No leaves the file's bytes
    // and the document's name unchanged.
    AnswerSaveAs(existing, Filter(1));
    AnswerQuestions(false);
    W->Commands()->SaveAsDialog();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], LangText(1, 152));
    EXPECT_EQ(FileBytes(existing), before);
    EXPECT_EQ(Doc()->FFileName, Picture);

    AnswerQuestions(true);
    // Yes overwrites: SaveAsDialog returns true, the file's bytes change and the document takes
    // the new name.
    EXPECT_TRUE(W->Commands()->SaveAsDialog());
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_NE(FileBytes(existing), before);
    EXPECT_EQ(Doc()->FFileName, existing);

    // A new file asks nothing.
    AnswerSaveAs(Home.Path("fresh.png"), Filter(1));
    EXPECT_TRUE(W->Commands()->SaveAsDialog());
    EXPECT_EQ(Questions.size(), 2);
}

TEST_F(FileMenus, SaveAsOntoAPictureOpenInTheStripIsRefused) {
    const QString other = Home.Path("other.png");
    ASSERT_TRUE(WriteImageFile(TBitmap32(64, 48, 0xFF102030u), other, ifPng, 0));
    // After opening other.png the document's name is other, and Picture is then chosen as the
    // save-as target.
    ASSERT_TRUE(W->Commands()->OpenFile(other));
    ASSERT_EQ(Doc()->FFileName, other);
    const QByteArray before = FileBytes(Picture);
    AnswerSaveAs(Picture, Filter(1));
    AnswerQuestions(true);
    // The refusal comes before any question: SaveAsDialog returns false and LastError wraps the
    // quoted path in two language texts, while neither file nor name changes.
    EXPECT_FALSE(W->Commands()->SaveAsDialog());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(W->Commands()->LastError,
              LangText(1, 174) + QStringLiteral(" \"") + Picture + QStringLiteral("\" ") + LangText(1, 175));
    EXPECT_EQ(FileBytes(Picture), before);
    EXPECT_EQ(Doc()->FFileName, other);
}

TEST_F(FileMenus, SaveAsKeyOpensTheDialogOnceAndTheMenuShowsIt) {
    AnswerSaveAs(QString());
    View()->setFocus();
    // Ctrl+Shift+S must reach the dialog exactly once; the empty answer writes no project file.
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Dialogs, 1);
    EXPECT_FALSE(QFileInfo::exists(Picture + QStringLiteral(".vtda")));
    ASSERT_NE(Menu("pmSave"), nullptr);
    EXPECT_EQ(Button("sbSaveMenu")->menu(), Menu("pmSave"));
    // Menu text carries its shortcut after a tab, as Qt menus show it, while the button's tooltip
    // gives it in parentheses.
    EXPECT_TRUE(Action("muSaveAs")->text().endsWith(QStringLiteral("\tCtrl+Shift+S"))) << Action("muSaveAs")->text().toStdString();
    EXPECT_TRUE(Button("sbSaveMenu")->toolTip().endsWith(QStringLiteral(" (Ctrl+Shift+S)")))
        << Button("sbSaveMenu")->toolTip().toStdString();
}

TEST(DropFiles, ExtensionTestIsExactlyAsWritten) {
    const struct {
        QStringList Paths;
        const char* Accepted;
    } cases[] = {
        {{"/d/a.JPG"}, ""},
        {{"/d/a.jpg"}, "/d/a.jpg"},
        {{"/d/a.Png", "/d/b.gif"}, "/d/b.gif"},
        {{"/d/a.jpeg", "/d/b.png"}, "/d/a.jpeg"},
        {{"/d/a.jpe"}, "/d/a.jpe"},
        {{"/d/a.bmp"}, "/d/a.bmp"},
        {{"/d/a.jp"}, ""},
        {{"/d/a.tif"}, ""},
        {{"/d/noext"}, ""},
        {{"/d/a."}, ""},
        {{"/d/x.png/file"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptedDropFile(c.Paths), QString::fromUtf8(c.Accepted)) << c.Paths.join(QLatin1Char(' ')).toStdString();
}

TEST_F(FileMenus, DropOpensTheFirstAcceptedFileOrSaysNone) {
    // upper.JPG is a real JPEG but is refused for its uppercase extension, so the drop only sets
    // LastError to LangText(1, 253) and keeps Picture open.
    const QString upper = Home.Path("upper.JPG");
    ASSERT_TRUE(WriteImageFile(TBitmap32(16, 16, 0xFF00FF00u), upper, ifJpg, 90));
    const auto drop = [this](const QStringList& Paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : Paths) urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        // As a drag does: entering, then the drop.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(W.get(), &enter);
        // Qt delivers a drop only to a widget that accepted the drag enter, so the enter must be
        // accepted for the drop that follows to mean anything.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent e(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(W.get(), &e);
    };
    W->Commands()->LastError.clear();
    drop({upper});
    EXPECT_EQ(W->Commands()->LastError, LangText(1, 253));
    EXPECT_EQ(Doc()->FFileName, Picture);

    const QString lower = Home.Path("lower.jpg");
    ASSERT_TRUE(QFile::copy(upper, lower));
    W->Commands()->LastError.clear();
    // Of the two paths only lower.jpg passes, so it is opened and no error is set.
    drop({upper, lower});
    EXPECT_TRUE(W->Commands()->LastError.isEmpty()) << W->Commands()->LastError.toStdString();
    EXPECT_EQ(Doc()->FFileName, lower);
}

TEST_F(FileMenus, RestoreGoesBackToThePictureAsOpened) {
    ASSERT_NE(Button("btnRestore"), nullptr);
    ASSERT_NE(Action("muInvert"), nullptr);
    // Inverting changes pixel (10,10) from grey and adds an entry to FActionDT, so restoring has
    // something to take back.
    Action("muInvert")->trigger();
    ASSERT_NE(Doc()->FSrcBmp.Pixel(10, 10), 0xFF808080u);
    ASSERT_GT(Doc()->FActionDT->ItemCount(), 0);
    const int undo = Doc()->UndoCount();
    Button("btnRestore")->click();
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(10, 10), 0xFF808080u);
    EXPECT_EQ(Doc()->FActionDT->ItemCount(), 0);
    // The restore brings back the grey pixel, empties FActionDT and adds exactly one undo step.
    EXPECT_EQ(Doc()->UndoCount(), undo + 1);
    // The restore is one undo step.
    W->Commands()->Undo();
    EXPECT_NE(Doc()->FSrcBmp.Pixel(10, 10), 0xFF808080u);
}

TEST_F(FileMenus, MoreMenuItemsAndTheirRulesOnOpening) {
    QMenu* more = Menu("pmMore");
    ASSERT_NE(more, nullptr);
    for (const char* n : {"muReplaceOriginal", "muExportOriginal", "muShowRulers", "muPixelsTest", "muRGBAdjust"})
        ASSERT_NE(Action(n), nullptr) << n;
    // DeveloperMode is on only while aboutToShow updates the items and is put back at once, so no
    // later test sees it changed.
    const bool dev = DeveloperMode;
    DeveloperMode = true;
    // Emitting aboutToShow runs the menu's update without opening the menu.
    emit more->aboutToShow();
    DeveloperMode = dev;
    // No pixel test in the engine: hidden even for developers.
    EXPECT_FALSE(Action("muPixelsTest")->isVisible());
    EXPECT_FALSE(Action("muRGBAdjust")->isVisible());
    // Without a project file there is no original to replace or export.
    EXPECT_FALSE(Action("muReplaceOriginal")->isEnabled());
    EXPECT_FALSE(Action("muExportOriginal")->isEnabled());
    EXPECT_TRUE(Action("muShowRulers")->isCheckable());
    EXPECT_FALSE(Action("muShowRulers")->isChecked());

    DrawRectangle();
    ASSERT_TRUE(W->Commands()->Save());
    // After a save has written a project file, and with cell 17 set to "-1", reopening enables
    // both original items and checks Show rulers, so "-1" counts as on.
    Cell(17)->SetText(QStringLiteral("-1"));
    emit more->aboutToShow();
    EXPECT_TRUE(Action("muReplaceOriginal")->isEnabled());
    EXPECT_TRUE(Action("muExportOriginal")->isEnabled());
    EXPECT_TRUE(Action("muShowRulers")->isChecked());
}

// The picture is inverted and saved, then ReplaceOriginalCommand asks LangText(1, 127) once.
TEST_F(FileMenus, ReplaceOriginalAsksAndKeepsTheEditedPicture) {
    Action("muInvert")->trigger();
    const TColor32 inverted = Doc()->FSrcBmp.Pixel(10, 10);
    ASSERT_NE(inverted, 0xFF808080u);
    ASSERT_TRUE(W->Commands()->Save());
    AnswerQuestions(false);
    ReplaceOriginalCommand(*W);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], LangText(1, 127));
    // Restoring still goes back to the grey picture.
    RestoreCommand(*W);
    // No keeps the opened picture as the original, so restoring gives grey again.
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(10, 10), 0xFF808080u);

    // Undoing the restore brings the inverted pixel back; with Yes the edited picture becomes the
    // original, and restoring then keeps it inverted.
    W->Commands()->Undo();
    ASSERT_EQ(Doc()->FSrcBmp.Pixel(10, 10), inverted);
    AnswerQuestions(true);
    ReplaceOriginalCommand(*W);
    RestoreCommand(*W);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(10, 10), inverted);
}

TEST_F(FileMenus, ExportOriginalWritesTheOpenedPictureUnderTheChosenName) {
    Action("muInvert")->trigger();
    ASSERT_TRUE(W->Commands()->Save());
    QString start, offered;
    QString answer = Home.Path("orig");
    int asked = 0;
    // The export hook records the start path and the offered filter; "orig" is answered with no
    // extension.
    AskExportFileName = [&](QWidget*, const QString& Start, QString* Filter) {
        ++asked;
        start = Start;
        offered = *Filter;
        return answer;
    };
    AnswerQuestions(false);
    Action("muExportOriginal")->trigger();
    EXPECT_EQ(asked, 1);
    // The dialog starts at Picture with the second filter entry; the answer gets .png, and the
    // file holds the picture as opened, grey, not the inverted one; a new file asks nothing.
    EXPECT_EQ(start, Picture);
    EXPECT_EQ(offered, Filter(1));
    const QString written = Home.Path("orig.png");
    ASSERT_TRUE(QFileInfo::exists(written));
    EXPECT_EQ(DecodeImageFile(written).Bitmap.Pixel(10, 10), 0xFF808080u);
    EXPECT_TRUE(Questions.isEmpty());

    // Over an existing file: No leaves it alone.
    ASSERT_TRUE(WriteImageFile(TBitmap32(4, 4, 0xFF0000FFu), written, ifPng, 0));
    const QByteArray before = FileBytes(written);
    Action("muExportOriginal")->trigger();
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(FileBytes(written), before);
}

TEST_F(FileMenus, ShowRulersStoresTheSettingAndFollowsTheZoom) {
    TRulerStrips* r = Rulers();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->TopStrip()->isVisible());
    EXPECT_FALSE(r->LeftStrip()->isVisible());
    const QPoint viewBefore = View()->mapTo(W.get(), QPoint(0, 0));
    Action("muShowRulers")->trigger();
    QApplication::processEvents();
    // Showing the rulers stores true in cell 17 and shows both strips kRulerStripSize thick.
    EXPECT_TRUE(Cell(17)->AsBool());
    ASSERT_TRUE(r->TopStrip()->isVisible());
    EXPECT_TRUE(r->LeftStrip()->isVisible());
    EXPECT_EQ(r->TopStrip()->height(), kRulerStripSize);
    EXPECT_EQ(r->LeftStrip()->width(), kRulerStripSize);
    // The view moved right and down by the strips; the top strip's column
    // 17 is the view's column 0.
    EXPECT_EQ(View()->mapTo(W.get(), QPoint(0, 0)), viewBefore + QPoint(kRulerStripSize, kRulerStripSize));
    EXPECT_EQ(r->TopStrip()->mapTo(W.get(), QPoint(kRulerStripSize, 0)).x(), View()->mapTo(W.get(), QPoint(0, 0)).x());

    // The spacing follows RulerSpacing of the view's scale; after SetZoom(200) and the event round
    // it follows the new scale, and the spacing at this scale must differ from the spacing at half
    // of it.
    EXPECT_EQ(r->TopStrip()->Spacing, RulerSpacing(View()->Scale()));
    W->ViewCtl()->SetZoom(200);
    QApplication::processEvents();
    EXPECT_EQ(r->TopStrip()->Spacing, RulerSpacing(View()->Scale()));
    EXPECT_NE(RulerSpacing(View()->Scale()), RulerSpacing(View()->Scale() / 2));
    // The picture's origin carries the full-height "0" tick.
    const int origin = qRound(View()->PictureOffset().x()) + kRulerStripSize;
    EXPECT_EQ(r->TopStrip()->Origin, origin);
    const QImage strip = r->TopStrip()->Render();
    ASSERT_GE(origin, kRulerStripSize);
    ASSERT_LT(origin, strip.width());
    // Every row of the origin's column must be dark (gray below 100), which makes the "0" tick
    // span the strip's full height.
    for (int y = 0; y < kRulerStripSize; ++y) EXPECT_LT(qGray(strip.pixel(origin, y)), 100) << y;

    // A second trigger turns the rulers off, stores false and hides both strips.
    Action("muShowRulers")->trigger();
    EXPECT_FALSE(Cell(17)->AsBool());
    EXPECT_FALSE(r->TopStrip()->isVisible());
    EXPECT_FALSE(r->LeftStrip()->isVisible());
}

TEST_F(FileMenus, UnitMenuStoresTheUnitAndKeepsTheSpacingForOtherUnits) {
    ShowRulersCommand(*W, true);
    TRulerStrips* r = Rulers();
    QMenu* unit = Menu("pmUnit");
    ASSERT_NE(unit, nullptr);
    // Spacing at the starting zoom, kept for comparison.
    const TRulerSpacing at100 = r->TopStrip()->Spacing;
    Action("muRulerUnit3")->trigger();
    // Unit item 3 is stored as "2" and unit item 1 as "0"; after aboutToShow only the chosen
    // unit's item is checked.
    EXPECT_EQ(Cell(18)->Text(), QStringLiteral("2"));
    emit unit->aboutToShow();
    EXPECT_FALSE(Action("muRulerUnit1")->isChecked());
    EXPECT_TRUE(Action("muRulerUnit3")->isChecked());
    W->ViewCtl()->SetZoom(400);
    QApplication::processEvents();
    // Under unit 3, zooming to 400 leaves the spacing at its earlier value; back under unit 1 it
    // follows the scale again and so differs from that value.
    EXPECT_EQ(r->TopStrip()->Spacing, at100);
    Action("muRulerUnit1")->trigger();
    EXPECT_EQ(Cell(18)->Text(), QStringLiteral("0"));
    EXPECT_EQ(r->TopStrip()->Spacing, RulerSpacing(View()->Scale()));
    EXPECT_NE(r->TopStrip()->Spacing, at100);
}

TEST_F(FileMenus, RightClickOnEitherStripOpensTheUnitMenu) {
    ShowRulersCommand(*W, true);
    QApplication::processEvents();
    QMenu* unit = Menu("pmUnit");
    ASSERT_NE(unit, nullptr);
    // A context menu event on either strip opens pmUnit; the menu is hidden after each so the next
    // strip must open it again.
    for (QWidget* strip : {static_cast<QWidget*>(Rulers()->TopStrip()), static_cast<QWidget*>(Rulers()->LeftStrip())}) {
        ASSERT_FALSE(unit->isVisible());
        // What the window system sends for a right click.
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(8, 8), strip->mapToGlobal(QPoint(8, 8)));
        QApplication::sendEvent(strip, &e);
        QApplication::processEvents();
        EXPECT_TRUE(unit->isVisible()) << strip->objectName().toStdString();
        unit->hide();
    }
    // A left click opens nothing.
    QTest::mouseClick(Rulers()->TopStrip(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QApplication::processEvents();
    EXPECT_FALSE(unit->isVisible());
}

TEST_F(FileMenus, PointerOverTheViewDrawsTheRedLine) {
    ShowRulersCommand(*W, true);
    QApplication::processEvents();
    TRulerStrip* top = Rulers()->TopStrip();
    // The move as the window system delivers it (a synthetic move to where
    // the test cursor already is would not be sent again).
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 90), View()->mapToGlobal(QPointF(120, 90)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
    QApplication::processEvents();
    // PointerX is in strip coordinates, the view's x plus the strip thickness (120 gives 120 +
    // kRulerStripSize), and row 3 there is drawn pure red.
    EXPECT_EQ(top->PointerX, 120 + kRulerStripSize);
    EXPECT_EQ(top->Render().pixel(120 + kRulerStripSize, 3), qRgb(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View(), &leave);
    // Leaving the view sets PointerX to -1, and then no pixel of row 3 in a new render is red.
    EXPECT_EQ(top->PointerX, -1);
    const QImage after = top->Render();
    for (int x = 0; x < after.width(); ++x) ASSERT_NE(after.pixel(x, 3), qRgb(255, 0, 0)) << x;
}

TEST_F(FileMenus, MainMenuItemsInOrderAndWebPages) {
    QMenu* menu = Menu("pmMenu");
    ASSERT_NE(menu, nullptr);
    QStringList names;
    // Separators are skipped, so the list holds only named items, in menu order.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) names << a->objectName();
    EXPECT_EQ(names, (QStringList{"muLanguage", "muSettings", "muHelp", "muSkin", "muForum", "muAbout"}));
    QStringList opened;
    // The hook records each address instead of opening a browser, and returns true as a successful
    // open.
    OpenWebPage = [&](const QString& A) {
        opened << A;
        return true;
    };
    Action("muHelp")->trigger();
    Action("muForum")->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], HelpPageAddress());
    EXPECT_EQ(opened[1], ForumPageAddress());
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://quorval.com/")));
    EXPECT_NE(opened[0], opened[1]);
    // Addresses from the settings only when they are web pages.
    ConfigTable->Props(90)->SetText(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(HelpPageAddress(), opened[0]);
    ConfigTable->Props(90)->SetText(QStringLiteral("https://example.org/manual"));
    Action("muHelp")->trigger();
    EXPECT_EQ(opened.last(), QStringLiteral("https://example.org/manual"));
}

TEST(WebPageAddress, OnlyAbsoluteWebAddresses) {
    // Accepted: absolute http or https addresses with a host, a port included. Refused: empty
    // text, other schemes, a scheme with no host, a host with no scheme, and an address padded
    // with 3000 characters.
    EXPECT_TRUE(IsWebPageAddress(QStringLiteral("https://quorval.com/varnoti/help")));
    EXPECT_TRUE(IsWebPageAddress(QStringLiteral("http://localhost:8080/x")));
    for (const QString& bad : {QString(), QStringLiteral("javascript:alert(1)"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("https://"), QStringLiteral("quorval.com/help"),
                               QStringLiteral("https://quorval.com/") + QString(3000, QLatin1Char('a'))})
        EXPECT_FALSE(IsWebPageAddress(bad)) << bad.left(40).toStdString();
}

TEST_F(FileMenus, LanguageMenuShowsTheLanguageAndChoosingChangesNothing) {
    QMenu* lang = Menu("muLanguage");
    ASSERT_NE(lang, nullptr);
    // The menu holds three language items; after aboutToShow only the one at CurrentLanguage is
    // checked.
    ASSERT_EQ(lang->actions().size(), 3);
    const int current = CurrentLanguage;
    emit lang->aboutToShow();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lang->actions()[i]->isChecked(), i == current) << i;
    // Item 2 is taken when the current language is 0, else item 0, so the item picked is never the
    // current one; triggering it changes neither CurrentLanguage nor its own check.
    QAction* other = lang->actions()[current == 0 ? 2 : 0];
    other->trigger();
    EXPECT_EQ(CurrentLanguage, current);
    EXPECT_FALSE(other->isChecked());
    EXPECT_EQ(lang->actions()[0]->text(), QStringLiteral("中文简体"));
}

TEST_F(FileMenus, SkinMenuChecksTheCurrentSkin) {
    QMenu* skin = Menu("muSkin");
    ASSERT_NE(skin, nullptr);
    // One item per skin: after aboutToShow each is checked only at CurrentSkinIndex and enabled as
    // SkinMenuItemEnabled gives.
    ASSERT_EQ(skin->actions().size(), kSkinCount);
    emit skin->aboutToShow();
    for (int i = 0; i < kSkinCount; ++i) {
        EXPECT_EQ(skin->actions()[i]->isChecked(), i == CurrentSkinIndex) << i;
        EXPECT_EQ(skin->actions()[i]->isEnabled(), SkinMenuItemEnabled(i)) << i;
    }
}

TEST_F(FileMenus, AboutNamesTheProductAndVersion) {
    // The About text must hold the product title escaped for HTML and the version string.
    const QString t = AboutText();
    EXPECT_TRUE(t.contains(ProductTitle.toHtmlEscaped()));
    EXPECT_TRUE(t.contains(QString::fromLatin1(kVersionString)));
    ASSERT_NE(Action("muAbout"), nullptr);
    // The dialog opens modally and closes.
    bool seen = false;
    // trigger blocks until the modal dialog closes, so this zero-delay timer fires inside the
    // dialog's own loop; it records whether the active modal widget is frmAbout and rejects it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen = box->objectName() == QLatin1String("frmAbout");
            box->reject();
        }
    });
    Action("muAbout")->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(FileMenus, AltStateIsClearedWhenAModalDialogCloses) {
    // SetModifierKey sets Alt in both the tool controller and the document.
    W->Tools()->SetModifierKey(Qt::Key_Alt, true);
    ASSERT_TRUE(Doc()->FPressAlt);
    // A window that is not modal leaves it as it is.
    {
        // Showing and hiding a dialog that is not modal must leave both Alt flags set.
        QDialog loose(W.get());
        loose.show();
        QApplication::processEvents();
        loose.hide();
        QApplication::processEvents();
    }
    EXPECT_TRUE(W->Tools()->PressAlt());
    EXPECT_TRUE(Doc()->FPressAlt);
    QDialog dlg(W.get());
    // The timer, tied to dlg, rejects it from inside exec's loop; the modal dialog's close clears
    // Alt in both places.
    QTimer::singleShot(0, &dlg, &QDialog::reject);
    dlg.exec();
    EXPECT_FALSE(W->Tools()->PressAlt());
    EXPECT_FALSE(Doc()->FPressAlt);
    // Shift and Ctrl are kept: their releases reach the window.
    W->Tools()->SetModifierKey(Qt::Key_Shift, true);
    W->Tools()->SetModifierKey(Qt::Key_Alt, true);
    QDialog again(W.get());
    QTimer::singleShot(0, &again, &QDialog::reject);
    again.exec();
    EXPECT_FALSE(Doc()->FPressAlt);
    EXPECT_TRUE(Doc()->FPressSht);
}

} // namespace
