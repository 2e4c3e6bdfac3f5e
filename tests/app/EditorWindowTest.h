#pragma once
// Base fixture of the window tests: private folders and globals, an editor
// window on the offscreen platform showing a one-coloured picture at 100 %,
// and the view operations the tests drive it with.

#include "AppTestEnv.h"

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

class TEditorWindowTest : public ::testing::Test {
protected:
    // Call from SetUp inside ASSERT_NO_FATAL_FAILURE. Writes a PicW x PicH
    // picture of Fill as FileName, opens it in a window of WindowSize and
    // shows it at 100 %; Activate also waits for the window to be active.
    void OpenEditor(int PicW, int PicH, varnoti::TColor32 Fill, QSize WindowSize = QSize(1200, 800),
                    const char* FileName = "pic.png", bool Activate = false) {
        using namespace varnoti;
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{Home.Path("data"), 0});
        TBitmap32 b(PicW, PicH, Fill);
        Picture = Home.Path(QString::fromLatin1(FileName));
        ASSERT_TRUE(WriteImageFile(b, Picture, ifPng, 0));
        W = std::make_unique<TfrmImageEditor>();
        W->Commands()->Quiet = true;
        // The new-picture dialog is answered with the stored size and colour.
        W->Commands()->AskNewImage = [](varnoti::TNewImageChoice&) { return true; };
        W->resize(WindowSize);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
        if (Activate) {
            W->activateWindow();
            (void)QTest::qWaitForWindowActive(W.get());
        }
        ASSERT_TRUE(W->Commands()->OpenFile(Picture));
        W->ViewCtl()->SetZoom(100);
        QApplication::processEvents();
    }
    void TearDown() override {
        W.reset();
        varnoti::FreeAppGlobals();
    }

    QToolButton* Button(const char* Name) { return W->findChild<QToolButton*>(QString::fromLatin1(Name)); }
    varnoti::TImageViewWidget* View() { return W->Image(); }
    varnoti::TImageDraw* Doc() { return W->Document(); }
    // View point of a picture point.
    QPoint At(int X, int Y) { return QPoint(Doc()->ViewX(X), Doc()->ViewY(Y)); }
    void Drag(QPoint From, QPoint To, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QTest::mousePress(View(), Qt::LeftButton, Mods, From);
        QTest::mouseMove(View(), (From + To) / 2);
        QTest::mouseMove(View(), To);
        QTest::mouseRelease(View(), Qt::LeftButton, Mods, To);
    }

    TTempHome Home;
    QString Picture;
    std::unique_ptr<varnoti::TfrmImageEditor> W;
};
