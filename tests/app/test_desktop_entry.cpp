// The installed desktop entry and the program agree: every action's command
// line is a capture command the program accepts, and every picture type
// the entry offers to file managers is one the editor opens.

#include "app/CaptureCommand.h"
#include "app/EditorCommands.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace varnoti;

namespace {

// Group name -> key -> value of a desktop entry file.
std::map<QString, std::map<QString, QString>> ReadEntry() {
    std::map<QString, std::map<QString, QString>> out;
    QFile f(test::InSourceDir(QStringLiteral("data/desktop/com.quorval.varnoti.desktop")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QString group;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0) out[group][line.left(eq)] = line.mid(eq + 1);
    }
    return out;
}

TEST(DesktopEntry, EveryActionIsACaptureCommandIntoTheEditor) {
    auto entry = ReadEntry();
    const QStringList actions = entry[QStringLiteral("Desktop Entry")][QStringLiteral("Actions")].split(
        u';', Qt::SkipEmptyParts);
    ASSERT_GE(actions.size(), 4);
    for (const QString& a : actions) {
        SCOPED_TRACE(a.toStdString());
        const auto& group = entry[QStringLiteral("Desktop Action ") + a];
        ASSERT_TRUE(group.count(QStringLiteral("Name")));
        ASSERT_TRUE(group.count(QStringLiteral("Exec")));
        QStringList args = group.at(QStringLiteral("Exec")).split(u' ', Qt::SkipEmptyParts);
        ASSERT_FALSE(args.isEmpty());
        EXPECT_EQ(args.takeFirst(), QStringLiteral("varnoti"));
        const TCaptureRequest r = ParseCaptureCommand(args);
        EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_GE(r.Mode, 0);
        // Into the editor, not into a file or onto the clipboard.
        EXPECT_TRUE(r.Edit);
        EXPECT_TRUE(r.Output.isEmpty());
    }
}

TEST(DesktopEntry, OffersOnlyPictureTypesTheEditorOpens) {
    auto entry = ReadEntry();
    const auto& main = entry[QStringLiteral("Desktop Entry")];
    // One file per start: a second start hands its file to the running
    // editor, and a second file on one command line would be taken for the
    // caller's id.
    EXPECT_EQ(main.at(QStringLiteral("Exec")), QStringLiteral("varnoti %f"));
    const QStringList types = main.at(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    ASSERT_TRUE(types.contains(QStringLiteral("application/x-varnoti-project")));
    QMimeDatabase db;
    int pictures = 0;
    for (const QString& t : types) {
        if (!t.startsWith(QLatin1String("image/"))) continue;
        ++pictures;
        const QMimeType m = db.mimeTypeForName(t);
        ASSERT_TRUE(m.isValid()) << t.toStdString();
        // A file of this type, by the name it usually has, is one the
        // editor opens.
        ASSERT_FALSE(m.preferredSuffix().isEmpty()) << t.toStdString();
        EXPECT_TRUE(IsOpenableImageFile(QStringLiteral("/tmp/x.") + m.preferredSuffix()))
            << t.toStdString() << " ." << m.preferredSuffix().toStdString();
    }
    EXPECT_GE(pictures, 5);
}

} // namespace
