// What the window says about an opened document and the code page it sets
// at start: a damaged project file is reported once, without blocking, in
// the status bar and a warning box; Config.db property cell 1 decides the
// code page of document texts.

#include "AppTestEnv.h"

#include "app/DocumentNotices.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "document/CodePage.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"
#include "tables/KrDataTable.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace varnoti;

namespace {

class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        TBitmap32 b(120, 90, 0xFF406080u);
        Picture = Home.Path("pic.png");
        ASSERT_TRUE(WriteImageFile(b, Picture, ifPng, 0));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) box->close();
        W.reset();
        FreeAppGlobals();
        SetDocumentCodePage(0);
    }
    void OpenWindow() {
        W = std::make_unique<TfrmImageEditor>();
        W->Commands()->Quiet = true;
        W->resize(900, 600);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    }
    void DamageProject() {
        QFile prof(Picture + QStringLiteral(".vtda"));
        ASSERT_TRUE(prof.open(QIODevice::WriteOnly));
        prof.write("not a project file");
    }
    QMessageBox* Box() const { return W->findChild<QMessageBox*>(QStringLiteral("mbDocumentMessage")); }

    TTempHome Home;
    QString Picture;
    std::unique_ptr<TfrmImageEditor> W;
};

TEST_F(NoticeTest, DamagedProjectIsReportedOnceWithoutBlocking) {
    DamageProject();
    OpenWindow();
    // OpenFile returns at once: nothing waits for the user.
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    const QString bar = W->statusBar()->currentMessage();
    EXPECT_TRUE(bar.contains(QStringLiteral("could not be restored"))) << bar.toStdString();
    EXPECT_TRUE(bar.contains(QStringLiteral("pic.png")));
    // The box comes up once the event loop runs, over the window, and
    // leaves the window usable.
    QMessageBox* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, 30000));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(), bar);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The message was taken: it is not shown again.
    EXPECT_TRUE(W->Document()->FMsgString.isEmpty());
    box->close();
    QApplication::processEvents();
    EXPECT_EQ(Box(), nullptr);
}

TEST_F(NoticeTest, APictureThatOpensCleanlyShowsNothing) {
    OpenWindow();
    ASSERT_TRUE(W->Commands()->OpenFile(Picture));
    QApplication::processEvents();
    EXPECT_EQ(Box(), nullptr);
    EXPECT_TRUE(W->statusBar()->currentMessage().isEmpty());
}

TEST_F(NoticeTest, ConfigCellOneSetsTheDocumentCodePage) {
    // Table of recorded cells and the code page documents then use; an
    // unreadable cell leaves the locale's.
    const int locale = [] {
        SetDocumentCodePage(0);
        return DocumentCodePage();
    }();
    struct Case {
        QString Cell;
        int Expect;
    };
    for (const Case& c : {Case{QStringLiteral("936"), 936}, Case{QStringLiteral("1252"), 1252},
                          Case{QStringLiteral("950"), 950}, Case{QStringLiteral("0"), locale},
                          Case{QStringLiteral("abc"), locale}}) {
        SetDocumentCodePage(0);
        ConfigTable->Props(1)->SetText(c.Cell);
        OpenWindow();
        EXPECT_EQ(DocumentCodePage(), c.Expect) << c.Cell.toStdString();
        W.reset();
    }
}

TEST(ApplyConfigCodePage, WithoutATableTheLocaleDecides) {
    SetDocumentCodePage(1250);
    ApplyConfigCodePage(nullptr);
    const int cp = DocumentCodePage();
    EXPECT_TRUE(cp == 936 || cp == 1252) << cp;
}

} // namespace
