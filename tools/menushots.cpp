// Contact sheets of the editor window's menus and property pages in the
// given skins, to look at by eye: every menu of the window (its opening
// handlers run first) and the property row of every tool, one PNG sheet of
// menus and one of property pages per skin.
//
//   QT_QPA_PLATFORM=offscreen varnoti_menushots OUTDIR SKINDIR [SKIN...]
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
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace varnoti;

namespace {

struct TTile {
    QString Caption;
    QImage Picture;
};

// Tiles in rows no wider than Width, each with its caption above it.
QImage Sheet(const std::vector<TTile>& Tiles, int Width) {
    constexpr int kGap = 12;
    constexpr int kCaption = 16;
    int x = kGap, y = kGap, rowH = 0, height = kGap;
    std::vector<QPoint> at;
    for (const TTile& t : Tiles) {
        const QSize s = t.Picture.size() + QSize(0, kCaption);
        if (x > kGap && x + s.width() > Width) {
            x = kGap;
            y += rowH + kGap;
            rowH = 0;
        }
        at.emplace_back(x, y);
        x += s.width() + kGap;
        rowH = std::max(rowH, s.height());
        height = y + rowH + kGap;
    }
    QImage out(Width, height, QImage::Format_RGB32);
    out.fill(QColor(128, 128, 128));
    QPainter p(&out);
    for (size_t i = 0; i < Tiles.size(); ++i) {
        p.setPen(Qt::white);
        p.drawText(at[i] + QPoint(0, 12), Tiles[i].Caption);
        p.drawImage(at[i] + QPoint(0, kCaption), Tiles[i].Picture);
    }
    return out;
}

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

    const struct {
        const char* Name;
        const char* Button;
        bool DrawOne;
    } tools[] = {
        {"arrow", "sbShape2", true},       {"rectangle", "sbShape3", true},   {"pencil-line", "sbShape4", false},
        {"line", "sbShape5", true},        {"text", "sbShape8", true},        {"polygon", "sbShape10", false},
        {"highlight", "sbShape12", true},  {"callout", "sbShape13", true},    {"ellipse", "sbShape15", true},
        {"freeshape", "sbShape16", false}, {"eraser", "sbToolEraser", false}, {"pencil", "sbToolPencil", false},
        {"brush", "sbToolBrush", false},   {"stamp", "sbToolCloneStamp", false}, {"fill", "sbToolFill", false},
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

        std::vector<TTile> pages;
        for (const auto& t : tools) {
            auto* b = w.findChild<QToolButton*>(QString::fromLatin1(t.Button));
            if (!b) continue;
            w.Document()->SelectShape(selNone, -1);
            b->click();
            QApplication::processEvents();
            if (t.DrawOne) {
                Drag(w, QPoint(60, 60), QPoint(220, 160));
                if (QTextEdit* e = w.TextEditing()->Editor()) QTest::keyClick(e, Qt::Key_Escape);
                w.TextEditing()->Refresh();
            }
            QApplication::processEvents();
            if (auto* row = w.findChild<QWidget*>(QStringLiteral("pnlProperties")))
                pages.push_back({QString::fromLatin1(t.Name), row->grab().toImage()});
            if (auto* p = w.findChild<QWidget*>(QStringLiteral("pnlText")); p && p->isVisible())
                pages.push_back({QString::fromLatin1(t.Name) + QStringLiteral(" text panel"), p->grab().toImage()});
        }
        // A rectangle selected: the edit menu shows its object items.
        w.findChild<QToolButton*>(QStringLiteral("sbShape3"))->click();
        Drag(w, QPoint(60, 60), QPoint(220, 160));
        std::vector<TTile> menus;
        for (QMenu* m : w.findChildren<QMenu*>()) {
            if (m->objectName().isEmpty()) continue;
            emit m->aboutToShow();
            m->ensurePolished();
            m->adjustSize();
            QImage img(m->sizeHint(), QImage::Format_RGB32);
            img.fill(Qt::magenta);
            m->render(&img);
            emit m->aboutToHide();
            menus.push_back({m->objectName(), img});
        }
        Sheet(menus, 2400).save(QStringLiteral("%1/menus-%2.png").arg(out, skin));
        Sheet(pages, 2400).save(QStringLiteral("%1/pages-%2.png").arg(out, skin));
        std::printf("%s: %zu menus, %zu pages\n", qPrintable(skin), menus.size(), pages.size());
    }
    FreeAppGlobals();
    return 0;
}
