// The icon theme a session without one gets, and that a configured theme
// is kept.

#include "app/Skins.h"

#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace varnoti;

namespace {

// Icon folders are Qt's theme search paths plus "icons" inside each generic data location of the
// system.
QStringList IconFolders() {
    QStringList dirs = QIcon::themeSearchPaths();
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dirs << d + QStringLiteral("/icons");
    return dirs;
}

// A theme counts as installed when any of those folders holds its index.theme.
bool Installed(const QString& Theme) {
    for (const QString& dir : IconFolders())
        if (QFileInfo::exists(dir + u'/' + Theme + QStringLiteral("/index.theme"))) return true;
    return false;
}

// The theme name and search paths are saved before each test and put back after it, so changes
// made by ChooseIconTheme do not leak into other tests.
struct IconTheme : ::testing::Test {
    void SetUp() override {
        Saved = QIcon::themeName();
        SavedPaths = QIcon::themeSearchPaths();
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(SavedPaths);
        QIcon::setThemeName(Saved);
    }
    QString Saved;
    QStringList SavedPaths;
};

// An empty theme name and hicolor are both treated as having no theme: ChooseIconTheme must pick
// Breeze when it is installed, otherwise Adwaita, and the chosen theme must supply document-new
// and edit-undo.
TEST_F(IconTheme, ASessionWithoutThemeGetsAnInstalledOne) {
    if (!Installed(QStringLiteral("breeze")) && !Installed(QStringLiteral("Adwaita")))
        GTEST_SKIP() << "neither Breeze nor Adwaita icons are installed";
    for (const QString& none : {QString(), QStringLiteral("hicolor")}) {
        QIcon::setThemeName(none);
        ChooseIconTheme();
        const QString got = QIcon::themeName();
        // Breeze first when it is there.
        EXPECT_EQ(got, Installed(QStringLiteral("breeze")) ? QStringLiteral("breeze") : QStringLiteral("Adwaita"));
        EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("document-new")));
        EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("edit-undo")));
    }
}

// The search paths are set to every icon folder so the chosen theme can be found; the test is
// skipped when that theme lacks document-new.
TEST_F(IconTheme, AConfiguredThemeIsKept) {
    const QString other = Installed(QStringLiteral("Adwaita")) ? QStringLiteral("Adwaita") : QStringLiteral("breeze");
    if (!Installed(other)) GTEST_SKIP() << "no icon theme installed";
    QIcon::setThemeSearchPaths(IconFolders());
    QIcon::setThemeName(other);
    if (!QIcon::hasThemeIcon(QStringLiteral("document-new"))) GTEST_SKIP() << other.toStdString() << " lacks the icon";
    ChooseIconTheme();
    EXPECT_EQ(QIcon::themeName(), other);
}

// With the XDG data variables and the search path all pointing to folders that do not exist,
// ChooseIconTheme must leave both the name and the search paths unchanged.
TEST_F(IconTheme, NothingInstalledLeavesTheSessionAlone) {
    // No icon folder anywhere: the data folders point at an empty place.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS"), dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_DIRS", "/nonexistent-data-folder");
    qputenv("XDG_DATA_HOME", "/nonexistent-data-home");
    QIcon::setThemeSearchPaths({QStringLiteral("/nonexistent-icon-folder")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    ChooseIconTheme();
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("hicolor"));
    EXPECT_EQ(QIcon::themeSearchPaths(), QStringList{QStringLiteral("/nonexistent-icon-folder")});
    // A variable that was empty or unset beforehand is unset again; any other is given its old
    // value back.
    const auto restore = [](const char* Name, const QByteArray& Value) {
        if (Value.isEmpty()) qunsetenv(Name);
        else qputenv(Name, Value);
    };
    restore("XDG_DATA_DIRS", dataDirs);
    restore("XDG_DATA_HOME", dataHome);
}

} // namespace
