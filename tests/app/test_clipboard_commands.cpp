// Cut, copy and paste in the editor window: the keys, where a paste lands
// (pointer or view centre), one undo step per paste, the edit menu's items
// and their enabling, paste as new picture, refused clipboard pictures, and
// the selection pixels handed to the copy.

#include "EditorWindowTest.h"

#include "document/FakeClipboard.h"

#include "app/ClipboardCommands.h"
#include "app/ToolController.h"
#include "document/Clipboard.h"
#include "document/SystemClipboard.h"
#include "objects/ImageSmall.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>

using namespace varnoti;
using namespace varnoti::test;

namespace {

// Fixture with an editor window open on a picture. The helpers drive it through the keyboard, the
// mouse and the clipboard commands object the window holds.
class ClipboardWindowTest : public TEditorWindowTest {
protected:
    // A 400 x 300 grey picture in a 1200 x 800 window.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenEditor(400, 300, 0xFF808080u, QSize(1200, 800), "pic.png", true)); }

    // Looks up the window's clipboard commands child; tests call through it directly for methods
    // that have no key.
    TClipboardCommands* Cmd() { return W->findChild<TClipboardCommands*>(); }
    // sbShape3 selects the rectangle tool; the drag is given in picture coordinates and At
    // converts them to view coordinates.
    void DrawRectangle(QPoint From, QPoint To) {
        QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
        Drag(At(From.x(), From.y()), At(To.x(), To.y()));
    }
    // The view is focused first so the shortcut reaches it; Ctrl is the default modifier, and F5
    // passes NoModifier.
    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::ControlModifier) {
        View()->setFocus();
        QTest::keyClick(View(), K, Mods);
    }
    void PointerAt(int X, int Y) { QTest::mouseMove(View(), At(X, Y)); }
    // A Leave event makes the view forget the pointer, so a paste then has no pointer position and
    // falls back to the view centre.
    void PointerGone() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(View(), &leave);
    }
    // Each object is one row of the document table.
    int Rows() { return Doc()->DT()->ItemCount(); }
    QAction* Item(const char* Name) { return Cmd()->EditMenu()->findChild<QAction*>(QString::fromLatin1(Name)); }

    TFakeClipboard Clip;
};

// The offset between the two rectangles' corners is kept so the test can check that pasting keeps
// the group's layout.
TEST_F(ClipboardWindowTest, CopiedObjectsPasteAtThePointerAsOneUndoStep) {
    DrawRectangle(QPoint(20, 20), QPoint(60, 50));
    DrawRectangle(QPoint(100, 40), QPoint(130, 90));
    ASSERT_EQ(Rows(), 2);
    const QPoint gap = Doc()->ShapeAt(1)->SRect().topLeft() - Doc()->ShapeAt(0)->SRect().topLeft();
    Key(Qt::Key_A);
    Key(Qt::Key_C);
    EXPECT_EQ(ShapeClipboard().ItemCount(), 2);

    // The first pasted object's corner lands on the pointer at (200,150), and the second keeps its
    // original offset from the first.
    PointerAt(200, 150);
    const int undo = Doc()->UndoIndex();
    Key(Qt::Key_V);
    ASSERT_EQ(Rows(), 4);
    EXPECT_EQ(Doc()->ShapeAt(2)->SRect().topLeft(), QPoint(200, 150));
    EXPECT_EQ(Doc()->ShapeAt(3)->SRect().topLeft() - Doc()->ShapeAt(2)->SRect().topLeft(), gap);
    // Only the pasted objects are selected.
    EXPECT_EQ(Doc()->ObjectSelectedCount(), 2);
    EXPECT_TRUE(Doc()->ShapeAt(2)->Selected());
    EXPECT_FALSE(Doc()->ShapeAt(0)->Selected());
    // Both objects come from one paste, so they count as a single undo step, and one Ctrl+Z
    // removes both.
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    Key(Qt::Key_Z);
    EXPECT_EQ(Rows(), 2);
}

// The clipboard holds a foreign 40 x 20 PNG, and the pointer has left the view before the paste.
TEST_F(ClipboardWindowTest, PasteWithThePointerAwayLandsCentredInTheView) {
    auto m = std::make_unique<QMimeData>();
    m->setData(QStringLiteral("image/png"), EncodeImage(TBitmap32(40, 20, 0xFF00FF00u), ifPng, 1));
    Clip.SetForeign(std::move(m));
    PointerAt(10, 10);
    PointerGone();
    Key(Qt::Key_V);
    ASSERT_EQ(Rows(), 1);
    const QPoint c = Cmd()->ViewCentre();
    EXPECT_EQ(Doc()->ShapeAt(0)->ShapeType(), shSmall);
    // The picture is pasted as a small-image object centred on the view centre, so its corner is
    // the centre minus (20,10).
    EXPECT_EQ(Doc()->ShapeAt(0)->SRect(), QRect(c.x() - 20, c.y() - 10, 40, 20));
    // The view centre is the picture point shown in the middle of the view.
    const QSize v = View()->ViewportSize();
    const QPoint mid = View()->ViewToImage(QPoint(v.width() / 2, v.height() / 2));
    // A tolerance of 2 allows for rounding between view and picture coordinates.
    EXPECT_LE((c - mid).manhattanLength(), 2) << c.x() << "," << c.y() << " " << mid.x() << "," << mid.y();
}

// A point on the left edge (x = 0) counts as outside, so the paste goes to the view centre; x = 1
// counts as inside and is used as given.
TEST_F(ClipboardWindowTest, PasteOnThePictureEdgeCountsAsOutside) {
    DrawRectangle(QPoint(20, 20), QPoint(60, 50));
    Key(Qt::Key_A);
    Key(Qt::Key_C);
    // x = 0 is not inside: the group goes to the view centre.
    Cmd()->PasteAt(QPoint(0, 100), true);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Doc()->ShapeAt(1)->SRect().topLeft(), Cmd()->ViewCentre());
    Cmd()->PasteAt(QPoint(1, 100), true);
    EXPECT_EQ(Doc()->ShapeAt(2)->SRect().topLeft(), QPoint(1, 100));
}

// A cut is one undo step and empties the document; the cut object pastes back with its corner at
// the pointer.
TEST_F(ClipboardWindowTest, CutRemovesAndPasteBrings) {
    DrawRectangle(QPoint(20, 20), QPoint(60, 50));
    Key(Qt::Key_A);
    const int undo = Doc()->UndoIndex();
    Key(Qt::Key_X);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Doc()->UndoIndex(), undo + 1);
    PointerAt(150, 100);
    Key(Qt::Key_V);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Doc()->ShapeAt(0)->SRect().topLeft(), QPoint(150, 100));
}

// On an empty document all four items are disabled but still visible. Drawing enables cut and
// copy, and paste becomes enabled only after a copy.
TEST_F(ClipboardWindowTest, EditMenuItemsFollowTheRules) {
    Cmd()->UpdateItems();
    for (const char* name : {"muCut", "muCopy", "muPaste", "muPasteAsNew"}) ASSERT_NE(Item(name), nullptr) << name;
    EXPECT_FALSE(Item("muCut")->isEnabled());
    EXPECT_FALSE(Item("muCopy")->isEnabled());
    EXPECT_FALSE(Item("muPaste")->isEnabled());
    EXPECT_FALSE(Item("muPasteAsNew")->isEnabled());
    EXPECT_TRUE(Item("muCut")->isVisible());

    DrawRectangle(QPoint(20, 20), QPoint(60, 50));
    Cmd()->UpdateItems();
    EXPECT_TRUE(Item("muCut")->isEnabled());
    EXPECT_TRUE(Item("muCopy")->isEnabled());
    EXPECT_FALSE(Item("muPaste")->isEnabled());
    Item("muCopy")->trigger();
    Cmd()->UpdateItems();
    EXPECT_TRUE(Item("muPaste")->isEnabled());
    // Copied objects paste, but make no new picture; a picture on the
    // clipboard does.
    Clip.Clear();
    Cmd()->UpdateItems();
    EXPECT_FALSE(Item("muPasteAsNew")->isEnabled());
    EXPECT_TRUE(Item("muPaste")->isEnabled());
    auto m = std::make_unique<QMimeData>();
    m->setData(QStringLiteral("image/png"), EncodeImage(TBitmap32(4, 4, 0xFF000000u), ifPng, 1));
    Clip.SetForeign(std::move(m));
    Cmd()->UpdateItems();
    EXPECT_TRUE(Item("muPasteAsNew")->isEnabled());
}

// A right click with the shape tool opens the edit menu at the press; waiting for it to show
// allows up to 30 s. Paste then puts the copy's corner at (250,200).
TEST_F(ClipboardWindowTest, RightClickOpensTheEditMenuAndPasteGoesToThePress) {
    DrawRectangle(QPoint(20, 20), QPoint(60, 50));
    Key(Qt::Key_A);
    Key(Qt::Key_C);
    QTest::mouseClick(Button("sbShape3"), Qt::LeftButton);
    QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, At(250, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cmd()->EditMenu()->isVisible(); }, 30000));
    EXPECT_TRUE(Item("muPaste")->isEnabled());
    Item("muPaste")->trigger();
    Cmd()->EditMenu()->close();
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Doc()->ShapeAt(1)->SRect().topLeft(), QPoint(250, 200));
}

// F5 opens the clipboard picture as a new unsaved document: a new document with the same size and
// pixels and no file name.
TEST_F(ClipboardWindowTest, F5OpensTheClipboardPictureAsANewPicture) {
    TBitmap32 pic(33, 17, 0xFF123456u);
    auto m = std::make_unique<QMimeData>();
    m->setData(QStringLiteral("image/png"), EncodeImage(pic, ifPng, 1));
    Clip.SetForeign(std::move(m));
    TImageDraw* before = Doc();
    Key(Qt::Key_F5, Qt::NoModifier);
    ASSERT_NE(Doc(), before);
    EXPECT_EQ(Doc()->Width(), 33);
    EXPECT_EQ(Doc()->Height(), 17);
    EXPECT_EQ(Doc()->FSrcBmp.Pixel(5, 5), 0xFF123456u);
    EXPECT_TRUE(Doc()->FFileName.isEmpty());
}

// Data marked as PNG that does not decode adds no object on paste and opens no new document on F5,
// and each attempt sets LastError.
TEST_F(ClipboardWindowTest, RefusedClipboardPictureIsReported) {
    auto m = std::make_unique<QMimeData>();
    m->setData(QStringLiteral("image/png"), QByteArray("garbage, no picture"));
    Clip.SetForeign(std::move(m));
    W->Commands()->LastError.clear();
    PointerAt(100, 100);
    Key(Qt::Key_V);
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(W->Commands()->LastError.isEmpty());
    W->Commands()->LastError.clear();
    TImageDraw* before = Doc();
    Key(Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(Doc(), before);
    EXPECT_FALSE(W->Commands()->LastError.isEmpty());
}

// The copy and paste toolbar menus work on the whole picture, not only the selected objects.
TEST_F(ClipboardWindowTest, ToolbarCopyAndPasteMenusWorkOnTheWholePicture) {
    auto* pmCopy = W->findChild<QMenu*>(QStringLiteral("pmCopy"));
    auto* pmPaste = W->findChild<QMenu*>(QStringLiteral("pmPaste"));
    ASSERT_NE(pmCopy, nullptr);
    ASSERT_NE(pmPaste, nullptr);
    EXPECT_TRUE(Button("sbCopy")->isEnabled());
    DrawRectangle(QPoint(20, 20), QPoint(60, 50));
    auto act = [&](QMenu* M, const char* Name) { return M->findChild<QAction*>(QString::fromLatin1(Name)); };

    // The picture with its objects on the clipboard, for other programs.
    act(pmCopy, "muCopyImageToClipboard")->trigger();
    // The clipboard carries the editor's own data type with the full picture, so other programs
    // can read it.
    const auto* own = qobject_cast<const TEditorMimeData*>(Clip.MimeData());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Picture()->Width(), 400);
    EXPECT_EQ(own->Picture()->Pixel(200, 200), 0xFF808080u);

    // "Copy picture" keeps it for "Paste picture", centred in the view.
    act(pmCopy, "muCopyImage")->trigger();
    emit pmPaste->aboutToShow();
    ASSERT_TRUE(act(pmPaste, "muPasteImage")->isEnabled());
    act(pmPaste, "muPasteImage")->trigger();
    ASSERT_EQ(Rows(), 2);
    const QPoint c = Cmd()->ViewCentre();
    EXPECT_EQ(Doc()->ShapeAt(1)->ShapeType(), shSmall);
    // "Copy picture" then "Paste picture" adds the 400 x 300 picture as a small-image object
    // centred on the view.
    EXPECT_EQ(Doc()->ShapeAt(1)->SRect(), QRect(c.x() - 200, c.y() - 150, 400, 300));

    // A file that is no picture is refused with the message.
    const QString bad = Home.Path(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    f.close();
    W->Commands()->LastError.clear();
    // A file that does not decode adds no row and sets LastError; the editor's own picture file
    // pastes as a third object.
    Cmd()->PasteImageFromFile(bad);
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(W->Commands()->LastError.isEmpty());
    Cmd()->PasteImageFromFile(Picture);
    EXPECT_EQ(Rows(), 3);
}

TEST_F(ClipboardWindowTest, SelectionPixelsAreCopiedAndCutFromTheirRectangle) {
    TBitmap32 px(4, 3, 0x80FF0000u);
    QRect fromRect(10, 20, 4, 3);
    std::vector<QRect> cleared;
    // Both hooks are replaced so the test decides which pixels and rectangle a copy gets and
    // records which rectangles a cut clears.
    Cmd()->SelectionCopySource = [&](TImageDraw&, bool, TBitmap32& Out, QRect& From) {
        Out = px;
        From = fromRect;
        return true;
    };
    Cmd()->CutSelectionBackground = [&](TImageDraw&, const QRect& R) { cleared.push_back(R); };

    // The copy returns the source rectangle and stores the pixels; the cut then clears exactly
    // that rectangle, once.
    EXPECT_EQ(Cmd()->CopySelection(false), fromRect);
    ASSERT_NE(CopiedBitmap(), nullptr);
    EXPECT_EQ(*CopiedBitmap(), px);
    Cmd()->CutSelection();
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0], fromRect);
    // Lifted pixels: copied, the background is left alone.
    fromRect = QRect();
    Cmd()->CutSelection();
    EXPECT_EQ(cleared.size(), 1u);
    // No selected pixels: nothing is copied.
    ClearClipboardStores();
    Cmd()->SelectionCopySource = [&](TImageDraw&, bool, TBitmap32&, QRect&) { return false; };
    // When the hook reports no selected pixels, the copy returns an empty rectangle and stores no
    // bitmap.
    EXPECT_TRUE(Cmd()->CopySelection(true).isEmpty());
    EXPECT_EQ(CopiedBitmap(), nullptr);
}

} // namespace
