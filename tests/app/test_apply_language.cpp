// Texts put on the controls of a window by object name, in both languages.

#include "app/ApplyLanguage.h"
#include "app/Global.h"
#include "app/Language.h"
#include "app/StartUp.h"
#include "app/WindowTexts.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Fixture that builds a window holding named children: a text button, a picture button with preset
// text, a label, a slider, a label whose name is not looked up, and a menu with one action. Tests
// change the global CurrentLanguage, so SetUp saves it and TearDown puts it back for the tests
// that follow.
class ApplyLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = CurrentLanguage;
        FNew = new QToolButton(&FWindow);
        FNew->setObjectName(QStringLiteral("sbNew"));
        FShape = new QToolButton(&FWindow);
        FShape->setObjectName(QStringLiteral("sbShape2"));
        // The preset "keep" text lets the test show that this button's text is left alone, since
        // only its hint is written.
        FShape->setText(QStringLiteral("keep"));
        FCaption = new QLabel(&FWindow);
        FCaption->setObjectName(QStringLiteral("lblFile"));
        FZoom = new QSlider(&FWindow);
        FZoom->setObjectName(QStringLiteral("trbZoom"));
        FOther = new QLabel(QStringLiteral("untouched"), &FWindow);
        FOther->setObjectName(QStringLiteral("lblSomethingElse"));
        FLanguage = new QMenu(&FWindow);
        FLanguage->setObjectName(QStringLiteral("muLanguage"));
        // The action starts with empty text, so any text it shows later was written by
        // ApplyWindowTexts.
        FLang2 = FLanguage->addAction(QString());
        FLang2->setObjectName(QStringLiteral("muLang2"));
    }
    void TearDown() override { CurrentLanguage = FSaved; }
    // Looks up an entry in the window-text section of the language table for whatever
    // CurrentLanguage is at the time of the call.
    QString Text(int Index) const { return LangText(kWindowTextSection, Index); }

    int FSaved = 0;
    QWidget FWindow;
    QToolButton* FNew = nullptr;
    QToolButton* FShape = nullptr;
    QLabel* FCaption = nullptr;
    QSlider* FZoom = nullptr;
    QLabel* FOther = nullptr;
    QMenu* FLanguage = nullptr;
    QAction* FLang2 = nullptr;
};

// Applies the texts once per language and checks each control against the table entry found for
// its object name: caption and hint for sbNew, hint only for the picture button and the slider,
// caption for the label, and title for the menu.
TEST_F(ApplyLanguageTest, CaptionsAndHintsByName) {
    for (int lang : {kLangEnglish, kLangChinese}) {
        SCOPED_TRACE(lang);
        CurrentLanguage = lang;
        ApplyWindowTexts(&FWindow);
        const TWindowText* n = FindWindowText(QStringLiteral("sbNew"));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(FNew->text(), Text(n->Caption));
        EXPECT_EQ(FNew->toolTip(), Text(n->Hint));
        EXPECT_FALSE(FNew->text().isEmpty());
        EXPECT_EQ(FShape->text(), QStringLiteral("keep")); // picture button: hint only
        EXPECT_EQ(FShape->toolTip(), WindowHint(QStringLiteral("sbShape2")));
        EXPECT_EQ(FCaption->text(), WindowCaption(QStringLiteral("lblFile")));
        EXPECT_EQ(FZoom->toolTip(), WindowHint(QStringLiteral("trbZoom")));
        EXPECT_EQ(FOther->text(), QStringLiteral("untouched"));
        EXPECT_EQ(FLanguage->title(), WindowCaption(QStringLiteral("muLanguage")));
        // The language action reads "English" in both interface languages.
        EXPECT_EQ(FLang2->text(), QStringLiteral("English"));
    }
    // Applying again after a language switch replaces the earlier text, so the label changes from
    // "File" to "文件". The call with a null window must return without crashing.
    CurrentLanguage = kLangEnglish;
    ApplyWindowTexts(&FWindow);
    EXPECT_EQ(FCaption->text(), QStringLiteral("File"));
    CurrentLanguage = kLangChinese;
    ApplyWindowTexts(&FWindow);
    EXPECT_EQ(FCaption->text(), QStringLiteral("文件"));
    ApplyWindowTexts(nullptr);
}

// The open filter starts with a language-table entry and lists every readable extension. The save
// filter, split on ";;", has four entries, with JPEG first and Bitmap last.
TEST(DialogFilters, OpenAndSave) {
    const int saved = CurrentLanguage;
    CurrentLanguage = kLangEnglish;
    const QString open = OpenDialogFilter();
    EXPECT_TRUE(open.startsWith(LangText(0, 199)));
    for (const char* ext : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif", "*.tif"})
        EXPECT_TRUE(open.contains(QLatin1String(ext))) << ext;
    const QStringList save = SaveDialogFilter().split(QStringLiteral(";;"));
    ASSERT_EQ(save.size(), 4);
    EXPECT_EQ(save[0], QStringLiteral("JPEG Image (*.jpg *.jpe *.jpeg)"));
    EXPECT_EQ(save[3], QStringLiteral("Bitmap Image (*.bmp)"));
    CurrentLanguage = saved;
}

TEST(LanguageFonts, SizesAndLabelTops) {
    EXPECT_EQ(LanguageFont(kLangChinese).pointSize(), 9);
    EXPECT_EQ(LanguageFont(kLangEnglish, true).pointSize(), 8);
    EXPECT_EQ(LanguageFont(kLangChinese).families().value(0), QStringLiteral("微软雅黑"));
    EXPECT_EQ(LanguageFont(kLangEnglish).families().value(0), QStringLiteral("Tahoma"));
    EXPECT_EQ(OptionLabelTop(kLangEnglish), 2);
    EXPECT_EQ(OptionLabelTop(kLangChinese), 3);
}

// The widget is minimised but never shown. BringToFront must both show it and clear the minimised
// flag, and a null window must be accepted.
TEST(BringToFrontTest, ShowsAHiddenAndMinimisedWindow) {
    QWidget w;
    w.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(w.isVisible());
    BringToFront(&w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    BringToFront(nullptr);
}

} // namespace
