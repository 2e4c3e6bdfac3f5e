// Pictures of the property row for every tool group in the given skins, to
// look at by eye: the editor window on the offscreen platform, one picture
// per tool (and per object kind selected), PNG files in the output folder.
//
//   QT_QPA_PLATFORM=offscreen varnoti_panelshots OUTDIR SKINDIR [SKIN...]
//
// Not run by the build.

#include "EditorShots.h"

using namespace varnoti;
using namespace varnoti::shots;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TShotSession session(argc, argv);
    return session.Run([&](TfrmImageEditor& w, const QString& skin) {
        ForEachTool(w, [&](const TShotTool& t) {
            const QString name = QString::fromLatin1(t.Name);
            // The top of the window: tool groups and the property row.
            w.grab(QRect(0, 0, w.width(), 200)).toImage().save(QStringLiteral("%1/%2-%3.png").arg(session.Out, skin, name));
            // The floating text panel on its own.
            if (auto* p = w.findChild<QWidget*>(QStringLiteral("pnlText")); p && p->isVisible())
                p->grab().toImage().save(QStringLiteral("%1/%2-%3-panel.png").arg(session.Out, skin, name));
        });
    });
}
