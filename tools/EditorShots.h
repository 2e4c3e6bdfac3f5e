// Shared set-up of the screenshot tools: arguments, a scratch home with a
// blank picture, the editor window per skin and the walk over the tools.
#pragma once

#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/ImageViewWidget.h"
#include "app/Skins.h"
#include "app/TextEditing.h"
#include "app/ViewController.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <memory>

namespace varnoti::shots {

struct TShotTool {
    const char* Name;
    const char* Button;
    bool DrawOne; // draw one object so that it is selected
};

inline constexpr TShotTool kTools[] = {
    {"arrow", "sbShape2", true},       {"rectangle", "sbShape3", true},   {"pencil-line", "sbShape4", false},
    {"line", "sbShape5", true},        {"text", "sbShape8", true},        {"polygon", "sbShape10", false},
    {"highlight", "sbShape12", true},  {"callout", "sbShape13", true},    {"ellipse", "sbShape15", true},
    {"freeshape", "sbShape16", false}, {"eraser", "sbToolEraser", false}, {"pencil", "sbToolPencil", false},
    {"brush", "sbToolBrush", false},   {"stamp", "sbToolCloneStamp", false}, {"fill", "sbToolFill", false},
    {"selection", "sbSelection0", false}, {"wand", "sbSelection5", false}, {"gradient", "sbSelection6", false},
};

inline void Drag(TfrmImageEditor& W, QPoint A, QPoint B) {
    TImageDraw* d = W.Document();
    auto at = [d](QPoint P) { return QPoint(d->ViewX(P.x()), d->ViewY(P.y())); };
    QTest::mousePress(W.Image(), Qt::LeftButton, Qt::NoModifier, at(A));
    QTest::mouseMove(W.Image(), at((A + B) / 2));
    QTest::mouseMove(W.Image(), at(B));
    QTest::mouseRelease(W.Image(), Qt::LeftButton, Qt::NoModifier, at(B));
    QApplication::processEvents();
}

// Reads "OUTDIR SKINDIR [SKIN...]", sets up the program's tables in a
// scratch home and writes a blank 400 x 300 picture there. Run() opens the
// picture at 100 % in an editor window per skin and hands the window over.
class TShotSession {
public:
    TShotSession(int argc, char** argv) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s OUTDIR SKINDIR [SKIN...]\n", argv[0]);
            return;
        }
        Out = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(Out);
        for (int i = 3; i < argc; ++i) Skins << QString::fromLocal8Bit(argv[i]);
        if (Skins.isEmpty()) Skins = {QStringLiteral("Dawn"), QStringLiteral("Charm")};
        InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode,
                       TAppGlobalsOptions{Home.path() + QStringLiteral("/data"), 0});
        SkinDir = QString::fromLocal8Bit(argv[2]) + u'/';
        Picture = Home.path() + QStringLiteral("/pic.png");
        WriteImageFile(TBitmap32(400, 300, 0xFFFFFFFFu), Picture, ifPng, 0);
        Ready = true;
    }
    ~TShotSession() {
        if (Ready) FreeAppGlobals();
    }

    // Exit code: 2 for bad arguments, 1 when the picture does not open.
    int Run(const std::function<void(TfrmImageEditor&, const QString& Skin)>& PerSkin) {
        if (!Ready) return 2;
        for (const QString& skin : Skins) {
            if (!ApplySkin(*ConfigTable, skin)) std::fprintf(stderr, "skin %s not applied\n", qPrintable(skin));
            TfrmImageEditor w;
            w.Commands()->Quiet = true;
            w.resize(1300, 800);
            w.show();
            (void)QTest::qWaitForWindowExposed(&w);
            if (!w.Commands()->OpenFile(Picture)) return 1;
            w.ViewCtl()->SetZoom(100);
            QApplication::processEvents();
            PerSkin(w, skin);
        }
        return 0;
    }

    QString Out;

private:
    QTemporaryDir Home;
    QStringList Skins;
    QString Picture;
    bool Ready = false;
};

// Chooses every tool in turn (drawing one object where the tool is a kind
// that shows its page only with an object selected) and calls Shot.
inline void ForEachTool(TfrmImageEditor& W, const std::function<void(const TShotTool&)>& Shot) {
    for (const TShotTool& t : kTools) {
        auto* b = W.findChild<QToolButton*>(QString::fromLatin1(t.Button));
        if (!b) {
            std::fprintf(stderr, "no button %s\n", t.Button);
            continue;
        }
        W.Document()->SelectShape(selNone, -1);
        b->click();
        QApplication::processEvents();
        if (t.DrawOne) {
            Drag(W, QPoint(60, 60), QPoint(220, 160));
            if (QTextEdit* e = W.TextEditing()->Editor()) QTest::keyClick(e, Qt::Key_Escape);
            W.TextEditing()->Refresh();
        }
        QApplication::processEvents();
        Shot(t);
    }
}

} // namespace varnoti::shots
