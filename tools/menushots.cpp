// Contact sheets of the editor window's menus and property pages in the
// given skins, to look at by eye: every menu of the window (its opening
// handlers run first) and the property row of every tool, one PNG sheet of
// menus and one of property pages per skin.
//
//   QT_QPA_PLATFORM=offscreen varnoti_menushots OUTDIR SKINDIR [SKIN...]
//
// Not run by the build.

#include "EditorShots.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace varnoti;
using namespace varnoti::shots;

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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TShotSession session(argc, argv);
    return session.Run([&](TfrmImageEditor& w, const QString& skin) {
        std::vector<TTile> pages;
        ForEachTool(w, [&](const TShotTool& t) {
            if (auto* row = w.findChild<QWidget*>(QStringLiteral("pnlProperties")))
                pages.push_back({QString::fromLatin1(t.Name), row->grab().toImage()});
            if (auto* p = w.findChild<QWidget*>(QStringLiteral("pnlText")); p && p->isVisible())
                pages.push_back({QString::fromLatin1(t.Name) + QStringLiteral(" text panel"), p->grab().toImage()});
        });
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
        Sheet(menus, 2400).save(QStringLiteral("%1/menus-%2.png").arg(session.Out, skin));
        Sheet(pages, 2400).save(QStringLiteral("%1/pages-%2.png").arg(session.Out, skin));
        std::printf("%s: %zu menus, %zu pages\n", qPrintable(skin), menus.size(), pages.size());
    });
}
