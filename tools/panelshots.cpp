// Pictures of the property row for every tool group in the given skins, to
// look at by eye: the editor window on the offscreen platform, one picture
// per tool (and per object kind selected), PNG files in the output folder.
//
//   QT_QPA_PLATFORM=offscreen varnoti_panelshots OUTDIR SKINDIR [SKIN...]
//
// Not run by the build.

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

using namespace varnoti;

namespace {

void Drag(TfrmImageEditor& W, QPoint A, QPoint B) {
    TImageDraw* d = W.Document();
    auto at = [d](QPoint P) { return QPoint(d->ViewX(P.x()), d->ViewY(P.y())); };
    QTest::mousePress(W.Image(), Qt::LeftButton, Qt::NoModifier, at(A));
    QTest::mouseMove(W.Image(), at((A + B) / 2));
    QTest::mouseMove(W.Image(), at(B));
    QTest::mouseRelease(W.Image(), Qt::LeftButton, Qt::NoModifier, at(B));
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SKINDIR [SKIN...]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QStringList skins;
    for (int i = 3; i < argc; ++i) skins << QString::fromLocal8Bit(argv[i]);
    if (skins.isEmpty()) skins = {QStringLiteral("Dawn"), QStringLiteral("Charm")};

    QTemporaryDir home;
    InitAppGlobals(QString::fromLatin1(kAppId), kEditionCode, TAppGlobalsOptions{home.path() + QStringLiteral("/data"), 0});
    SkinDir = QString::fromLocal8Bit(argv[2]) + u'/';
    const QString pic = home.path() + QStringLiteral("/pic.png");
    WriteImageFile(TBitmap32(400, 300, 0xFFFFFFFFu), pic, ifPng, 0);

    struct Shot {
        const char* Name;
        const char* Button;
        bool DrawOne; // draw one object so that it is selected
    };
    const Shot shots[] = {
        {"arrow", "sbShape2", true},      {"rectangle", "sbShape3", true}, {"pencil-line", "sbShape4", false},
        {"line", "sbShape5", true},       {"text", "sbShape8", true},      {"polygon", "sbShape10", false},
        {"highlight", "sbShape12", true}, {"callout", "sbShape13", true},  {"ellipse", "sbShape15", true},
        {"freeshape", "sbShape16", false}, {"eraser", "sbToolEraser", false}, {"pencil", "sbToolPencil", false},
        {"brush", "sbToolBrush", false},  {"stamp", "sbToolCloneStamp", false}, {"fill", "sbToolFill", false},
        {"selection", "sbSelection0", false}, {"wand", "sbSelection5", false}, {"gradient", "sbSelection6", false},
    };
    for (const QString& skin : skins) {
        if (!ApplySkin(*ConfigTable, skin)) std::fprintf(stderr, "skin %s not applied\n", qPrintable(skin));
        TfrmImageEditor w;
        w.Commands()->Quiet = true;
        w.resize(1300, 800);
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        if (!w.Commands()->OpenFile(pic)) return 1;
        w.ViewCtl()->SetZoom(100);
        QApplication::processEvents();
        for (const Shot& s : shots) {
            auto* b = w.findChild<QToolButton*>(QString::fromLatin1(s.Button));
            if (!b) {
                std::fprintf(stderr, "no button %s\n", s.Button);
                continue;
            }
            w.Document()->SelectShape(selNone, -1);
            b->click();
            QApplication::processEvents();
            if (s.DrawOne) {
                Drag(w, QPoint(60, 60), QPoint(220, 160));
                if (QTextEdit* e = w.TextEditing()->Editor()) QTest::keyClick(e, Qt::Key_Escape);
                w.TextEditing()->Refresh();
            }
            QApplication::processEvents();
            const QString file = QStringLiteral("%1/%2-%3.png").arg(out, skin, QString::fromLatin1(s.Name));
            // The top of the window: tool groups and the property row.
            const QImage img = w.grab(QRect(0, 0, w.width(), 200)).toImage();
            img.save(file);
            // The floating text panel on its own.
            if (auto* t = w.findChild<QWidget*>(QStringLiteral("pnlText")); t && t->isVisible())
                t->grab().toImage().save(QStringLiteral("%1/%2-%3-panel.png").arg(out, skin, QString::fromLatin1(s.Name)));
        }
    }
    FreeAppGlobals();
    return 0;
}
