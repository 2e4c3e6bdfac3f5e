// What a new user meets first in the editor window: work is never dropped
// without asking, pictures keep their transparency, saving in a type that
// cannot be written asks for another, presets survive a restart, messages
// and hints are clear, the layout keeps its place, Save As and the status
// bar follow the picture.

#include "EditorWindowTest.h"

#include "app/ApplyLanguage.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/Language.h"
#include "app/OpenFileStrip.h"
#include "app/StartUp.h"
#include "app/ToolController.h"
#include "app/WindowTexts.h"
#include "document/ImageDraw.h"
#include "document/ShapeProperties.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace varnoti;

namespace {

// Each test gets a new fixture, so SetUp opens the editor afresh on a 400 by 300 grey picture and
// Asked starts at zero.
class WorkKept : public TEditorWindowTest {
protected:
    // If OpenEditor fails fatally, SetUp returns here and gtest skips the test body instead of
    // running it against a missing window.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFF808080u)); }

    // Draws a rectangle: the document then has unsaved changes.
    void DrawRectangle(QPoint From = QPoint(50, 40), QPoint To = QPoint(150, 120)) {
        // The tool button is clicked on every call, so the drag draws a rectangle whatever tool an
        // earlier step left active.
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
    }
    // Each call writes the same 64 by 48 file again and returns its path.
    QString OtherPicture() {
        const QString other = Home.Path("other.png");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(WriteImageFile(TBitmap32(64, 48, 0xFF102030u), other, ifPng, 0));
        return other;
    }
    // Answers the save question with A and counts the questions.
    void Answer(TSaveChangesAnswer A) {
        // A is captured by value, so each handler keeps the answer it was given. Calling Answer
        // again replaces the handler but does not reset Asked, so the count keeps adding up across
        // answers, as DiscardDropsAndSaveSavesFirst relies on when it expects 2.
        W->Commands()->AskSaveChanges = [this, A](const QString&) {
            ++Asked;
            return A;
        };
    }
    void DropFile(const QString& File) {
        // The mime data lives on the stack until both events have been sent, because both events
        // point to it.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(File)});
        // The drop goes to the window that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(W.get(), &enter);
        // A failing ASSERT here only leaves DropFile; the calling test goes on and fails later on
        // its own checks.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent ev(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(W.get(), &ev);
        ASSERT_TRUE(ev.isAccepted());
    }
    // Returns nullptr when no label has that name; callers dereference the result directly.
    QLabel* Label(const char* Name) { return W->findChild<QLabel*>(QString::fromLatin1(Name)); }
    // Where the view is once the layouts have settled (each level of the
    // nested layouts answers its own posted request).
    int PictureTop() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        return View()->mapTo(W.get(), QPoint(0, 0)).y();
    }

    // Number of save questions put to the handler installed by Answer.
    int Asked = 0;
};

// ---- No work is lost without asking.

TEST_F(WorkKept, CancelKeepsTheDrawingWhateverWouldDropIt) {
    const QString other = OtherPicture();
    DrawRectangle();
    ASSERT_EQ(Doc()->ShapeRowCount(), 1);
    // Cancel is installed so that any question asked by mistake would keep the drawing; the test
    // still fails on Asked.
    Answer(TSaveChangesAnswer::Cancel);
    // Other pictures open beside it in the open-files strip: nothing is
    // dropped, so nothing is asked, and the drawing is there to go back to.
    const struct {
        const char* Way;
        std::function<void()> Do;
    } ways[] = {
        {"open", [&] { W->Commands()->OpenFileAsking(other); }},
        {"drop", [&] { DropFile(other); }},
        {"second start", [&] { W->OpenFileRequested(other); }},
        {"new", [&] { QTest::mouseClick(Button("sbNew"), Qt::LeftButton); }},
    };
    // After each way, Picture is opened again. The unsaved rectangle must still be there, which
    // shows that the strip entry's document was kept and the file was not reloaded from disk.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.Way);
        w.Do();
        EXPECT_EQ(Asked, 0);
        EXPECT_NE(Doc()->FFileName, Picture);
        ASSERT_TRUE(W->Commands()->OpenFile(Picture));
        EXPECT_EQ(Doc()->ShapeRowCount(), 1);
        EXPECT_TRUE(W->Commands()->HasUnsavedChanges());
    }
    // Closing the window asks; Cancel keeps it open with the drawing.
    QCloseEvent ev;
    QApplication::sendEvent(W.get(), &ev);
    EXPECT_FALSE(ev.isAccepted());
    // Exactly one question: the four ways above asked nothing, and the close asked once.
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Doc()->FFileName, Picture);
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    EXPECT_TRUE(W->Commands()->HasUnsavedChanges());
    EXPECT_TRUE(W->isVisible());
}

TEST_F(WorkKept, DiscardDropsAndSaveSavesFirst) {
    const QString other = OtherPicture();
    // Closing a changed entry of the strip asks; Discard drops the changes.
    DrawRectangle();
    // Switching to another picture keeps the changed one in the strip and asks nothing. Only
    // closing its entry asks.
    ASSERT_TRUE(W->Commands()->OpenFile(other));
    EXPECT_EQ(Asked, 0);
    Answer(TSaveChangesAnswer::Discard);
    ASSERT_TRUE(W->Strip()->CloseStripEntry(W->Strip()->IndexOf(Picture), false));
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Doc()->FFileName, other);
    // The project file sits next to the picture under the picture's name plus ".vtda". Its absence
    // shows that Discard wrote nothing.
    EXPECT_FALSE(QFileInfo::exists(Picture + QStringLiteral(".vtda"))) << "discarded work was written";
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    // Reopened from disk after Discard, the picture has no shapes.
    EXPECT_EQ(Doc()->ShapeRowCount(), 0);

    // Save saves before the entry goes.
    DrawRectangle();
    Answer(TSaveChangesAnswer::Save);
    ASSERT_TRUE(W->Commands()->OpenFile(other));
    ASSERT_TRUE(W->Strip()->CloseStripEntry(W->Strip()->IndexOf(Picture), false));
    // The second Answer added one question to the first, so the count is 2.
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(Doc()->FFileName, other);
    ASSERT_TRUE(QFileInfo::exists(Picture + QStringLiteral(".vtda")));
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    EXPECT_EQ(Doc()->ShapeRowCount(), 1) << "the rectangle was saved before the entry closed";
}

TEST_F(WorkKept, AFailedSaveGoesNoFurther) {
    // A new image has no file name, so answering Save has to ask for one.
    W->Commands()->NewImage();
    DrawRectangle();
    Answer(TSaveChangesAnswer::Save);
    // The new picture has no name; the save dialog is cancelled.
    int dialogs = 0;
    // An empty string returned from the name dialog counts as a cancelled dialog.
    W->Commands()->AskSaveFileName = [&](const TSaveProposal&, QString*) {
        ++dialogs;
        return QString();
    };
    const int entries = W->Strip()->Count();
    // The close fails and the entry stays, still unnamed and still holding its rectangle.
    EXPECT_FALSE(W->Strip()->CloseStripEntry(W->Strip()->CurrentIndex(), false));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(W->Strip()->Count(), entries);
    EXPECT_TRUE(Doc()->FFileName.isEmpty());
    EXPECT_EQ(Doc()->ShapeRowCount(), 1);
    QCloseEvent ev;
    QApplication::sendEvent(W.get(), &ev);
    EXPECT_FALSE(ev.isAccepted());
    // Closing the window runs the same save path again: one more dialog, and the close is refused.
    EXPECT_EQ(dialogs, 2);
}

// ---- Transparency.

TEST_F(WorkKept, TransparentPictureShowsAndSavesItsTransparency) {
    // Fully transparent 80 by 60 bitmap whose right half, columns 40 to 79, is opaque red.
    TBitmap32 b(80, 60, 0x00000000u);
    for (int y = 0; y < 60; ++y)
        for (int x = 40; x < 80; ++x) b.ScanLine(y)[x] = 0xFFFF0000u;
    const QString alpha = Home.Path("alpha.png");
    ASSERT_TRUE(WriteImageFile(b, alpha, ifPng, 1));
    ASSERT_TRUE(W->Commands()->OpenFile(alpha));
    // Zoom is fixed so the sample points below fall on known parts of the view.
    W->ViewCtl()->SetZoom(100);
    QApplication::processEvents();
    EXPECT_TRUE(Doc()->FCanvasTransparent);
    // The view shows the checkerboard in the transparent half.
    const QImage shown = View()->grab().toImage();
    // Both samples lie in the transparent left half. They must show two different checkerboard
    // colours, grey 204 and white, rather than the bitmap's black.
    EXPECT_EQ(QColor(shown.pixel(At(1, 1))), QColor(204, 204, 204));
    EXPECT_EQ(QColor(shown.pixel(At(9, 1))), QColor(Qt::white));

    // This rectangle lies in the red half, above row 50. It only gives the document a change for
    // Save to write, and leaves the sampled pixels alone.
    DrawRectangle(QPoint(50, 10), QPoint(70, 30));
    ASSERT_TRUE(W->Commands()->Save());
    const TBitmap32 saved = DecodeImageFile(alpha).Bitmap;
    // Row 50, column 5 must still be fully transparent after saving, and column 75 still opaque
    // red.
    EXPECT_EQ(saved.ScanLine(50)[5] >> 24, 0u);
    EXPECT_EQ(saved.ScanLine(50)[75], 0xFFFF0000u);
}

// ---- Read against the design: presets, unwritable types, language index.

TEST_F(WorkKept, PresetRowsSurviveARestart) {
    // The presets are a table of rows by shape kind, checked below to reach shCallout, each
    // holding property cells.
    TDataTable& p = W->Commands()->PropertyPresets();
    ASSERT_GT(p.ItemCount(), shCallout);
    p.Items(shText)->Items(41)->SetValue(37);
    p.Items(shCallout)->Items(41)->SetValue(29);
    // Destroying the window must write the presets file into the data folder, as the next line
    // checks.
    W.reset();
    EXPECT_TRUE(QFileInfo::exists(DataDir + PropertyFileName));
    // A new window has to read the values back from that file, and they come back as their text.
    W = std::make_unique<TfrmImageEditor>();
    TDataTable& again = W->Commands()->PropertyPresets();
    EXPECT_EQ(again.Items(shText)->Items(41)->RawText(), QStringLiteral("37"));
    EXPECT_EQ(again.Items(shCallout)->Items(41)->RawText(), QStringLiteral("29"));
}

TEST_F(WorkKept, SavingATypeThatCannotBeWrittenAsksForAnother) {
    // Both files are written through QImage and then opened, so the editor reads a type it is
    // expected to be unable to write back.
    for (const char* ext : {"tiff", "ico"}) {
        SCOPED_TRACE(ext);
        const QString src = Home.Path(QStringLiteral("photo.") + QLatin1String(ext));
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(QColor(10, 200, 30));
        ASSERT_TRUE(img.save(src));
        ASSERT_TRUE(W->Commands()->OpenFile(src));
        DrawRectangle(QPoint(4, 4), QPoint(20, 20));
        TSaveProposal asked;
        int dialogs = 0;
        QString answer;
        W->Commands()->AskSaveFileName = [&](const TSaveProposal& P, QString* Filter) {
            ++dialogs;
            asked = P;
            *Filter = P.Filter;
            return answer;
        };
        // Cancelled: nothing is written and nothing is reported as saved.
        View()->setFocus();
        QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(dialogs, 1);
        // The proposal keeps the folder and base name but switches to .png.
        EXPECT_EQ(asked.FileName, Home.Path("photo.png"));
        EXPECT_TRUE(asked.Filter.contains(QLatin1String("*.png")));
        EXPECT_FALSE(QFileInfo::exists(src + QStringLiteral(".vtda")));
        EXPECT_TRUE(W->Commands()->HasUnsavedChanges());
        // A writable name saves the picture there.
        answer = Home.Path(QStringLiteral("photo-") + QLatin1String(ext) + QStringLiteral(".png"));
        EXPECT_TRUE(W->Commands()->Save());
        EXPECT_EQ(dialogs, 2);
        EXPECT_EQ(Doc()->FFileName, answer);
        EXPECT_EQ(DecodeImageFile(answer).Bitmap.Width(), 32);
        EXPECT_FALSE(W->Commands()->HasUnsavedChanges());
        // The handler holds asked, dialogs and answer by reference; clearing it keeps it from
        // outliving them at the end of this loop pass.
        W->Commands()->AskSaveFileName = nullptr;
    }
}

// No fixture here: each case builds its own home and globals with the given code page, and a
// window without showing it.
TEST(WindowLanguageIndex, TraditionalChineseDrawsChineseTexts) {
    const struct {
        int CodePage;
        int Language;
        int Index;
    } cases[] = {{950, kLangEnglish, 0}, {936, kLangChinese, 0}, {1252, kLangEnglish, kLangEnglish}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CodePage);
        TTempHome home;
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{home.Path("data"), c.CodePage});
        {
            TfrmImageEditor w;
            w.Commands()->Quiet = true;
            w.Commands()->NewImage();
            EXPECT_EQ(CurrentLanguage, c.Language);
            EXPECT_EQ(w.Document()->LanguageIndex(), c.Index);
            const QString f = home.Path("p.png");
            ASSERT_TRUE(WriteImageFile(TBitmap32(8, 8, 0xFFFFFFFFu), f, ifPng, 0));
            ASSERT_TRUE(w.Commands()->OpenFile(f));
            // Opening a file must keep the same index that the new image had.
            EXPECT_EQ(w.Document()->LanguageIndex(), c.Index);
        }
        FreeAppGlobals();
    }
}

// ---- Clear messages.

TEST_F(WorkKept, MissingStartFileIsReportedAndTheStartPictureShown) {
    // With these two config cells set, FirstShow is expected to show Picture when the given start
    // file is missing, as the checks below show. The path is escaped because it is stored as table
    // text.
    ConfigCell(1, 30)->SetText(QStringLiteral("-1"));
    ConfigCell(1, 31)->SetText(EscapeTableText(Picture));
    const QString missing = Home.Path("missing.png");
    // Cleared so that only messages from this call are counted.
    W->Commands()->LastError.clear();
    W->FirstShow(missing);
    EXPECT_EQ(Doc()->FFileName, Picture);
    // The message is the language table's "file missing" text followed by the file name.
    EXPECT_TRUE(W->Commands()->LastError.contains(LangText(1, kTextFileMissing))) << W->Commands()->LastError.toStdString();
    EXPECT_TRUE(W->Commands()->LastError.contains(QStringLiteral("missing.png")));
    // An existing file says nothing.
    W->Commands()->LastError.clear();
    W->FirstShow(Picture);
    EXPECT_TRUE(W->Commands()->LastError.isEmpty());
}

TEST_F(WorkKept, MissingFileOfASecondStartIsReported) {
    ASSERT_TRUE(StartInstanceServer());
    W->ListenTo(Instance.get());
    W->Commands()->LastError.clear();
    const QString missing = Home.Path("gone.png");
    // The missing file is reported with its full path, and the picture already open stays current.
    EXPECT_TRUE(OnThreadWhileServing([&] { return ActivatePreviousInstance(missing); }));
    EXPECT_TRUE(W->Commands()->LastError.contains(missing)) << W->Commands()->LastError.toStdString();
    EXPECT_EQ(Doc()->FFileName, Picture);
    // An existing file opens without a message.
    W->Commands()->LastError.clear();
    const QString other = OtherPicture();
    EXPECT_TRUE(OnThreadWhileServing([&] { return ActivatePreviousInstance(other); }));
    EXPECT_EQ(Doc()->FFileName, other);
    EXPECT_TRUE(W->Commands()->LastError.isEmpty());
    // The server is stopped at the end of the test.
    StopInstanceServer();
}

TEST_F(WorkKept, PropertyRowHintsComeFromTheLanguageTable) {
    const char* named[] = {"sbGradient", "imgShadow", "imgReflect", "btnPenStyle", "cbColor", "cbFillColor",
                           "sbWidthPx1", "sbWidthPx3", "sbWidthPx5", "sbWidthPageUp", "sbWidthPageDown",
                           "sliderOpacity"};
    const int saved = CurrentLanguage;
    // The texts are applied for each language in turn, and every hint must equal its table entry.
    // A hint that merely repeats the object name fails.
    for (int lang : {kLangChinese, kLangEnglish}) {
        CurrentLanguage = lang;
        ApplyWindowTexts(W.get());
        for (const char* n : named) {
            SCOPED_TRACE(std::string(n) + (lang == kLangChinese ? " zh" : " en"));
            auto* w = W->findChild<QWidget*>(QString::fromLatin1(n));
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->toolTip().isEmpty());
            EXPECT_NE(w->toolTip(), QString::fromLatin1(n));
            EXPECT_EQ(w->toolTip(), WindowHint(QString::fromLatin1(n)));
        }
        EXPECT_EQ(Label("lblOpacity")->text(), WindowCaption(QStringLiteral("lblOpacity")));
    }
    // CurrentLanguage is global and is put back for later tests. The window keeps the English
    // texts applied last.
    CurrentLanguage = saved;
    // The two languages differ.
    const TWindowText* t = FindWindowText(QStringLiteral("cbColor"));
    ASSERT_NE(t, nullptr);
    EXPECT_NE(LangTextIn(*LangTable, kWindowTextSection, t->Hint, kLangChinese),
              LangTextIn(*LangTable, kWindowTextSection, t->Hint, kLangEnglish));
}

// ---- Layout.

TEST_F(WorkKept, PictureStaysInPlaceWhateverTheToolShows) {
    // The checks run at two window widths. At each width the rectangle tool sets the reference
    // position of the picture.
    for (const int width : {1200, 900}) {
        SCOPED_TRACE(width);
        W->resize(width, 800);
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        QApplication::processEvents();
        const int top = PictureTop();
        for (const char* tool : {"sbShape2", "sbShape4", "sbShape12", "sbToolPencil", "sbToolCrop", "sbSelection0",
                                 "sbToolHand"}) {
            QTest::mouseClick(Button(tool), Qt::LeftButton);
            EXPECT_EQ(PictureTop(), top) << tool;
        }
        DrawRectangle(QPoint(20, 20), QPoint(60, 60));
        DrawRectangle(QPoint(100, 100), QPoint(160, 150));
        View()->setFocus();
        // Ctrl+A selects every shape, which shows selection handles and may change the property
        // row, and still must not move the picture.
        QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_GE(Doc()->ObjectSelectedCount(), 2);
        EXPECT_EQ(PictureTop(), top) << "select all";
    }
}

TEST_F(WorkKept, SmallestWindowLeavesThePictureRoom) {
    // Qt does not shrink a window below its minimum size, so a request of 200 by 150 leaves it at
    // the minimum.
    W->resize(200, 150);
    QApplication::processEvents();
    EXPECT_GE(W->width(), W->minimumWidth());
    EXPECT_GT(W->minimumWidth(), 200);
    EXPECT_GE(View()->height(), 200);
    EXPECT_GE(View()->width(), 400);
    // The status bar's zoom controls are all inside the window.
    QToolButton* zoom = Button("sbZoom");
    // The zoom button's right edge, mapped into window coordinates, must not pass the window's
    // width.
    EXPECT_LE(zoom->mapTo(W.get(), QPoint(zoom->width(), 0)).x(), W->width());
}

// ---- Save As and the status bar.

TEST_F(WorkKept, SaveAsProposesTheTypeOfTheCurrentName) {
    const struct {
        const char* Name;
        TImageFormat Format;
        const char* Filter;
    } cases[] = {{"a.png", ifPng, "*.png"}, {"b.gif", ifGif, "*.gif"}, {"c.bmp", ifBmp, "*.bmp"},
                 {"d.jpg", ifJpg, "*.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString f = Home.Path(QString::fromLatin1(c.Name));
        // The last argument is 90 for JPEG, 24 for BMP and 0 otherwise.
        ASSERT_TRUE(WriteImageFile(TBitmap32(16, 16, 0xFF336699u), f, c.Format, c.Format == ifJpg ? 90 : c.Format == ifBmp ? 24 : 0));
        ASSERT_TRUE(W->Commands()->OpenFile(f));
        TSaveProposal asked;
        W->Commands()->AskSaveFileName = [&](const TSaveProposal& P, QString*) {
            asked = P;
            return QString();
        };
        // The handler returns an empty name, so Save As reports failure; only the proposal it made
        // is checked.
        EXPECT_FALSE(W->Commands()->SaveAsDialog());
        EXPECT_EQ(asked.FileName, f);
        EXPECT_TRUE(asked.Filter.contains(QLatin1String(c.Filter))) << asked.Filter.toStdString();
    }
}

TEST_F(WorkKept, TitleFollowsTheNewName) {
    // The title is the file name followed by " - " and further text.
    EXPECT_TRUE(W->windowTitle().startsWith(QStringLiteral("pic.png - ")));
    const QString renamed = Home.Path("renamed.png");
    W->Commands()->AskSaveFileName = [&](const TSaveProposal&, QString* Filter) {
        *Filter = QStringLiteral("Portable Network Graphics (*.png)");
        return renamed;
    };
    ASSERT_TRUE(W->Commands()->SaveAsDialog());
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_TRUE(W->windowTitle().startsWith(QStringLiteral("renamed.png - "))) << W->windowTitle().toStdString();
}

TEST_F(WorkKept, StatusBarForgetsThePreviousPicturesObject) {
    DrawRectangle();
    ASSERT_FALSE(Label("lblObject")->text().isEmpty());
    // Discard is set only in case a question comes; opening beside the changed picture is not
    // expected to ask.
    Answer(TSaveChangesAnswer::Discard);
    ASSERT_TRUE(W->Commands()->OpenFileAsking(OtherPicture()));
    EXPECT_TRUE(Label("lblObject")->text().isEmpty());
    EXPECT_TRUE(Label("lblAngle")->text().isEmpty());
}

TEST_F(WorkKept, SelectAllShowsTheHandlesOfWhatItSelected) {
    DrawRectangle(QPoint(40, 40), QPoint(120, 100));
    DrawRectangle(QPoint(200, 150), QPoint(300, 250));
    // A click on the empty picture with the hand tool deselects.
    QTest::mouseClick(Button("sbToolHand"), Qt::LeftButton);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, At(350, 30));
    // The selection is also cleared in code and redrawn, so the "before" grab surely shows no
    // handles.
    Doc()->SelectShape(selNone, -1);
    Doc()->Draw();
    QApplication::processEvents();
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 0);
    const QImage before = View()->grab().toImage();
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(Doc()->ObjectSelectedCount(), 2);
    const QImage after = View()->grab().toImage();
    // Around every corner of both rectangles the handles appeared.
    for (const QPoint corner : {QPoint(40, 40), QPoint(120, 100), QPoint(200, 150), QPoint(300, 250)}) {
        SCOPED_TRACE(corner.x());
        const QPoint v = At(corner.x(), corner.y());
        int changed = 0;
        // A 7 by 7 square of 49 pixels around each corner is compared, and more than 10 of them
        // must change once select all has run.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                changed += before.pixel(v + QPoint(dx, dy)) != after.pixel(v + QPoint(dx, dy));
        EXPECT_GT(changed, 10);
    }
}

} // namespace
