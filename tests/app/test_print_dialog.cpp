// The print dialog under the offscreen platform, printing into PDF files
// that pdftoppm turns back into pictures.

#include "AppTestEnv.h"

#include "app/Global.h"
#include "app/ImagePrintForm.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/SystemClipboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QtPrintSupport/QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Each test starts from fresh app globals in its own temporary home, with the remembered printer
// choice cleared, so a printer or setting picked in one test cannot leak into the next.
class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override {
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        // Cleared after the globals exist, so a new dialog opens on its default entry; the first
        // test checks that this is the PDF printer.
        TfrmImagePrint::ForgetPrinterChoice();
    }
    void TearDown() override {
        // Cleared before the globals go, the same order as in SetUp.
        TfrmImagePrint::ForgetPrinterChoice();
        FreeAppGlobals();
    }

    // A picture whose top half is red and bottom half blue.
    static QImage TwoColours(int W, int H) {
        // With an odd H the blue half gets the extra row: H = 5 gives red rows 0 to 1 and blue
        // rows 2 to 4.
        QImage img(W, H, QImage::Format_RGB32);
        img.fill(QColor(255, 0, 0));
        for (int y = H / 2; y < H; ++y)
            for (int x = 0; x < W; ++x) img.setPixel(x, y, qRgb(0, 0, 255));
        return img;
    }
    std::unique_ptr<TfrmImagePrint> Dialog(const QImage& Picture) {
        // 96 is the picture's resolution in ppi, which the geometry checks below build on (300 px
        // at 96 ppi is 3.125 inches).
        auto d = std::make_unique<TfrmImagePrint>(Picture, nullptr, 96);
        d->PagePauseMs = 0;
        // Messages are collected rather than shown, so a test can require that none came up.
        d->ShowMessage = [this](const QString& T) { Messages << T; };
        // The PDF target is always the fixture's file, so no file dialog opens during a test.
        d->AskPdfFileName = [this] { return Pdf; };
        return d;
    }
    template <class T>
    static T* Child(QWidget* W, const char* Name) {
        T* c = W->findChild<T*>(QString::fromLatin1(Name));
        // EXPECT rather than ASSERT: a missing child is recorded with its name and null is
        // returned to the caller.
        EXPECT_NE(c, nullptr) << Name;
        return c;
    }
    // The PDF's pages as pictures at Dpi.
    QList<QImage> Pages(int Dpi) {
        QList<QImage> pages;
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        EXPECT_FALSE(tool.isEmpty()) << "pdftoppm (poppler-utils) is needed";
        // Without the tool the failure is recorded and an empty list returned, so the callers'
        // page count checks fail too.
        if (tool.isEmpty()) return pages;
        QProcess p;
        // pdftoppm writes one PNG per page, named with the prefix "page" and the page number, into
        // the home folder.
        p.start(tool, {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), Pdf, Home.Path("page")});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Name order puts the pages in print order.
        const QStringList files = QDir(Home.Path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
        for (const QString& f : files) pages << QImage(Home.Path(f));
        return pages;
    }

    TTempHome Home;
    // Home is declared first because members are set up in declaration order, and Pdf needs Home's
    // path.
    QString Pdf = Home.Path("out.pdf");
    QStringList Messages;
};

} // namespace

TEST_F(PrintDialog, TallPictureAtOriginalSizePrintsItsBandsOnSeveralPdfPages) {
    // Cell (4, 1) holds the size mode; psOriginal prints the picture at its own resolution rather
    // than scaled.
    ConfigCell(4, 1)->SetValue(psOriginal);
    auto d = Dialog(TwoColours(300, 1800));
    ASSERT_EQ(d->findChild<QComboBox*>(QStringLiteral("cbPrinter"))->currentText(), PdfPrinterEntry());
    const TPrintGeometry& g = d->Geometry();
    ASSERT_EQ(g.PrintWidth, 1875); // 300 px at 96 ppi on the 600 dpi PDF printer
    ASSERT_EQ(g.PageCount, 2);
    std::vector<int> sent;
    // PageSent reports the index of each page as it goes out; two pages must arrive as 0 then 1.
    QObject::connect(d.get(), &TfrmImagePrint::PageSent, [&](int Page, int) { sent.push_back(Page); });
    d->btnOkClick();
    EXPECT_EQ(d->LastResult(), TPrintResult::Printed);
    EXPECT_EQ(sent, (std::vector<int>{0, 1}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    const int dpi = 30;
    const QList<QImage> pages = Pages(dpi);
    ASSERT_EQ(pages.size(), 2);
    // Inside the picture near the top margin: the first page starts with the
    // red rows, the second continues with the blue ones.
    const QPoint probe(Round(2.0 / 2.54 * dpi), Round(2.0 / 2.54 * dpi));
    const QColor first = pages[0].pixelColor(probe), second = pages[1].pixelColor(probe);
    EXPECT_GT(first.red(), 200);
    EXPECT_LT(first.blue(), 60);
    EXPECT_GT(second.blue(), 200);
    EXPECT_LT(second.red(), 60);
    // Left of the picture's margin the paper stays white.
    EXPECT_EQ(pages[1].pixelColor(QPoint(2, probe.y())), QColor(Qt::white));
}

TEST_F(PrintDialog, FittedPicturePrintsOnOnePage) {
    ConfigCell(4, 1)->SetValue(psAutoFit);
    // 5000 px is 52 inches at 96 ppi; auto fit has to shrink it to a single page.
    auto d = Dialog(TwoColours(200, 5000));
    EXPECT_EQ(d->Geometry().PageCount, 1);
    d->btnOkClick();
    EXPECT_EQ(d->LastResult(), TPrintResult::Printed);
    EXPECT_EQ(Pages(10).size(), 1);
}

TEST_F(PrintDialog, StopDuringTheJobDropsItAndRestoresTheButtons) {
    ConfigCell(4, 1)->SetValue(psOriginal);
    auto d = Dialog(TwoColours(100, 4000));
    // 4000 px at 96 ppi is about 41.7 inches, more than two pages, so stopping after the first
    // leaves pages unsent.
    ASSERT_GT(d->Geometry().PageCount, 2);
    auto* ok = Child<QPushButton>(d.get(), "btnOk");
    auto* cancel = Child<QPushButton>(d.get(), "btnCancel");
    const QString printCaption = ok->text();
    int pages = 0;
    QObject::connect(d.get(), &TfrmImagePrint::PageSent, [&](int, int) {
        ++pages;
        // While pages go out, the print button is the stop button.
        EXPECT_EQ(ok->text(), cancel->text());
        EXPECT_TRUE(cancel->isHidden());
        // A click on the print button while it acts as the stop button ends the job after the
        // first page.
        if (pages == 1) ok->click();
    });
    d->btnOkClick();
    EXPECT_EQ(d->LastResult(), TPrintResult::Stopped);
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(QFileInfo::exists(Pdf)); // no half-written file left behind
    EXPECT_EQ(ok->text(), printCaption);
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_TRUE(Child<QLabel>(d.get(), "lblMsg")->isHidden());
    // The busy cursor must have been popped again once the job stopped.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(d->Printing());
}

TEST_F(PrintDialog, NoFileChosenPrintsNothing) {
    auto d = Dialog(TwoColours(10, 10));
    // An empty name stands for a cancelled file choice.
    d->AskPdfFileName = [] { return QString(); };
    d->btnOkClick();
    EXPECT_FALSE(QFileInfo::exists(Pdf));
    EXPECT_FALSE(d->Printing());
}

TEST_F(PrintDialog, SeveralPagesHideTheLowerPositionsAndPageThroughTheBands) {
    ConfigCell(4, 1)->SetValue(psOriginal);
    // Position 7 is bottom centre; with several pages it falls back to 0, top left.
    ConfigCell(4, 0)->SetValue(7);
    auto d = Dialog(TwoColours(100, 3000));
    ASSERT_GT(d->Geometry().PageCount, 1);
    EXPECT_EQ(ConfigCell(4, 0)->RawText(), QStringLiteral("0")); // bottom centre became top left
    // Shape1 to Shape3 are the top row and stay visible; Shape4 to Shape9 hide while the picture
    // spans pages.
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(Child<QWidget>(d.get(), QStringLiteral("Shape%1").arg(i).toLatin1().constData())->isHidden(), i > 3)
            << i;
    auto* left = Child<QToolButton>(d.get(), "sbPageLeft");
    auto* right = Child<QToolButton>(d.get(), "sbPageRight");
    EXPECT_FALSE(left->isEnabled());
    EXPECT_TRUE(right->isEnabled());
    const QImage first = d->PreviewImage();
    right->click();
    EXPECT_EQ(d->PageIndex(), 1);
    EXPECT_TRUE(left->isEnabled());
    EXPECT_EQ(Child<QLabel>(d.get(), "lblPageInfo")->text(),
              QStringLiteral("2/%1").arg(d->Geometry().PageCount));
    // The second page shows the blue band, so its preview differs from the red first one.
    EXPECT_NE(d->PreviewImage(), first);
    // Back to automatic fit: one page, all nine positions.
    Child<QRadioButton>(d.get(), "rdoSizeAuto")->setChecked(true);
    EXPECT_EQ(d->Geometry().PageCount, 1);
    EXPECT_EQ(d->PageIndex(), 0);
    EXPECT_FALSE(Child<QWidget>(d.get(), "Shape9")->isHidden());
    EXPECT_EQ(ConfigCell(4, 1)->RawText(), QStringLiteral("1"));
}

TEST_F(PrintDialog, PreviewSitsInItsAreaWithTheShadowBehind) {
    auto d = Dialog(TwoColours(400, 300));
    const TPreviewPage& p = d->Geometry().Page;
    auto* image = Child<QLabel>(d.get(), "Image");
    auto* shadow = Child<QWidget>(d.get(), "Panel1");
    // The label sits on the page rectangle, moved from dialog coordinates into the preview area's
    // own.
    EXPECT_EQ(image->geometry(), QRect(p.Left - kPreviewAreaLeft, p.Top - kPreviewAreaTop, p.Width, p.Height));
    // The shadow panel is the same rectangle shifted 5 px right and down.
    EXPECT_EQ(shadow->geometry(), image->geometry().translated(5, 5));
    EXPECT_EQ(d->PreviewImage().size(), QSize(p.Width, p.Height));
    // Landscape turns the page.
    Child<QRadioButton>(d.get(), "rdoLandscape")->setChecked(true);
    EXPECT_EQ(d->Printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(d->Geometry().Page.Width, d->Geometry().Page.Height);
}

// The first dialog is destroyed before the second opens, so orientation and copies must outlive a
// dialog.
TEST_F(PrintDialog, OrientationAndCopiesLastForTheRun) {
    {
        auto d = Dialog(TwoColours(40, 30));
        Child<QRadioButton>(d.get(), "rdoLandscape")->setChecked(true);
        Child<QSpinBox>(d.get(), "seCopies")->setValue(3);
    }
    auto d = Dialog(TwoColours(40, 30));
    EXPECT_TRUE(Child<QRadioButton>(d.get(), "rdoLandscape")->isChecked());
    EXPECT_EQ(d->Printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(Child<QSpinBox>(d.get(), "seCopies")->value(), 3);
    EXPECT_EQ(d->Printer().copyCount(), 3);
}

TEST_F(PrintDialog, SettingsGoToTheConfigurationAndMarginsUseTheLocale) {
    const QLocale saved;
    // The German locale writes decimals with a comma, so "1,5" must read as 1.5 and 2.25 be stored
    // as "2,25"; only EXPECT checks follow, so the locale is always restored.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ConfigCell(4, 3)->SetText(QStringLiteral("1,5"));
    {
        auto d = Dialog(TwoColours(40, 30));
        auto* top = Child<QDoubleSpinBox>(d.get(), "seMarginTop");
        EXPECT_DOUBLE_EQ(top->value(), 1.5);
        EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(d.get(), "seMarginLeft")->value(), 0.76); // default
        top->setValue(2.25);
        // Shape5 is the fifth box and stores position 4, counting from 0.
        QTest::mousePress(Child<QWidget>(d.get(), "Shape5"), Qt::LeftButton);
        EXPECT_EQ(ConfigCell(4, 0)->RawText(), QStringLiteral("4"));
        // The chosen box is aqua, the others white.
        EXPECT_EQ(Child<QWidget>(d.get(), "Shape5")->grab().toImage().pixelColor(10, 10), QColor(0, 255, 255));
        EXPECT_EQ(Child<QWidget>(d.get(), "Shape1")->grab().toImage().pixelColor(10, 10), QColor(Qt::white));
        EXPECT_EQ(d->Geometry().Settings.Position, 4);
        Child<QRadioButton>(d.get(), "rdoSizeFitToWidth")->setChecked(true);
        // Fit to width is stored in cell (4, 2).
        EXPECT_EQ(ConfigCell(4, 2)->RawText(), QStringLiteral("1"));
        // Rejecting the dialog does not undo the settings: they reach the configuration as they
        // change.
        d->reject();
    }
    EXPECT_EQ(ConfigCell(4, 3)->RawText(), QStringLiteral("2,25"));
    // The untouched left margin is still written out, in the German form of its default.
    EXPECT_EQ(ConfigCell(4, 5)->RawText(), QStringLiteral("0,76"));
    QLocale::setDefault(saved);
}

TEST_F(PrintDialog, CustomSizeKeepsTheProportionsWhenAsked) {
    auto d = Dialog(TwoColours(200, 100));
    Child<QRadioButton>(d.get(), "rdoSizeCustom")->setChecked(true);
    auto* w = Child<QDoubleSpinBox>(d.get(), "seCustomWidth");
    auto* h = Child<QDoubleSpinBox>(d.get(), "seCustomHeight");
    // 200 px at 96 ppi is 200 / 96 * 2.54 = 5.29 cm; the tolerance allows for the spin box
    // rounding.
    EXPECT_NEAR(w->value(), 200 / 96.0 * 2.54, 0.006);
    w->setValue(10);
    // With the ratio kept, a 2:1 picture 10 cm wide is 5 cm high.
    EXPECT_DOUBLE_EQ(h->value(), 5);
    EXPECT_EQ(d->Geometry().PrintWidth, CmToPixels(10, 600));
    Child<QCheckBox>(d.get(), "chkPreserveRatio")->setChecked(false);
    h->setValue(8);
    // With the ratio released, changing the height leaves the width as it was.
    EXPECT_DOUBLE_EQ(w->value(), 10);
    EXPECT_EQ(d->Geometry().PrintHeight, CmToPixels(8, 600));
}

TEST_F(PrintDialog, PrintingTheDocumentLeavesTheClipboardAlone) {
    auto mime = std::make_unique<QMimeData>();
    mime->setText(QStringLiteral("what the user copied"));
    SystemClipboard().SetMimeData(std::move(mime));
    TImageDrawSource s;
    s.W = 30;
    s.H = 20;
    TImageDraw doc(nullptr, s);
    doc.InitBitmap();
    QSize shown;
    // The timer fires inside the modal dialog's event loop; it records the picture size the dialog
    // got and closes it.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<TfrmImagePrint*>(QApplication::activeModalWidget())) {
            shown = dlg->Geometry().Image;
            dlg->reject();
        }
    });
    PrintDocument(nullptr, doc);
    EXPECT_EQ(shown, QSize(30, 20));
    ASSERT_NE(SystemClipboard().MimeData(), nullptr);
    // The clipboard text the test placed before printing must still be there afterwards.
    EXPECT_EQ(SystemClipboard().MimeData()->text(), QStringLiteral("what the user copied"));
}
