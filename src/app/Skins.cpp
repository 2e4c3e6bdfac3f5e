/*
 * Keeps the table of the four built-in skins, decides which skin files can be used, and applies a
 * skin as the application's style sheet plus caption and panel colours set on named widgets.
 * InitSkins or the first ApplySkin fills SkinTable. ApplySkin looks the name up there, loads its
 * sheet (falling back to the compiled-in Dawn sheet) and records the choice in Config's property
 * cell 2 and in CurrentSkinIndex, which ApplySkinColours then reads. ChooseSkin is the menu path
 * that ties the two together.
 */
#include "app/Skins.h"

#include "app/Global.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QWidget>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource holding the built-in sheet is
// registered from this function outside varnoti.
static void InitSkinResource() { Q_INIT_RESOURCE(app); }

namespace varnoti {

std::unique_ptr<TDataTable> SkinTable;
int CurrentSkinIndex = -1;

namespace {

// Rows in skin index order; the first comma-separated cell is the name that ApplySkin searches for
// and SkinNameAt returns, and the second is the Chinese name.
const char* const kSkinRows[kSkinCount] = {
    "Charm,魅力淡蓝,15656669,6710532,16777215,0,16774887,8388608,15979701,13023362,,15984357,32768,16737843,,,,,,,,,,,,,,,,",
    "Laconic,简明银灰,0,4671305,16777215,0,15790557,6697728,11776949,10066329,,15263978,6697728,16737843,,,,,,,,,,,,,,,,",
    "Dawn,曙光银白,0,8341319,16777215,0,16052702,6697728,12632256,10066329,,16777215,6697728,16737843,,,,,,,,,,,,,,,,",
    "Cool,凉爽浅青,15656669,8947208,16777215,0,16379103,16323920,13814984,8421504,,15000806,6644737,0,,,,,,,,,,,,,,,,",
};
// One colour per skin row, in the same order as kSkinRows.
constexpr TColor kCaptionColors[kSkinCount] = {15324873, 12632256, 14077897, 13880261};
constexpr TColor kPanelColors[kSkinCount] = {15656929, 15132390, 15263459, 15394787};

QString SkinNameAt(int Index) {
    return QString::fromUtf8(kSkinRows[Index]).section(u',', 0, 0);
}

// BGR TColor to a style sheet colour.
QString CssColor(TColor C) {
    // TColor keeps red in the low byte, so the bytes are written from low to high; for example
    // 0x0000FF gives #ff0000.
    return QStringLiteral("#%1%2%3")
        .arg(C & 0xff, 2, 16, QChar(u'0'))
        .arg((C >> 8) & 0xff, 2, 16, QChar(u'0'))
        .arg((C >> 16) & 0xff, 2, 16, QChar(u'0'));
}

} // namespace

const char* const kSkinCaptionNames[] = {"lblFile",      "lblImage",      "lblVectorTools", "lblSelection",
                                         "lblBasicTools", "lblMagicTools", "lblProperties",  "lblStyles",
                                         "lblShowRight",  "lblText"};
const int kSkinCaptionNameCount = int(std::size(kSkinCaptionNames));
const char* const kSkinPanelNames[] = {"pnlStyles", "pnlThumbnail", "pnlDrawEffect", "ImageA"};
const int kSkinPanelNameCount = int(std::size(kSkinPanelNames));

void BuildSkinTable(TDataTable& Table) {
    Table.Clear();
    for (const char* row : kSkinRows) Table.AddItem(QString::fromUtf8(row));
}

TColor SkinCaptionColor(int SkinIndex) {
    // An index outside 0..3, as CurrentSkinIndex is before any ApplySkin, gets the colours of row
    // 2, the Dawn row.
    return SkinIndex >= 0 && SkinIndex < kSkinCount ? kCaptionColors[SkinIndex] : kCaptionColors[2];
}

TColor SkinPanelColor(int SkinIndex) {
    return SkinIndex >= 0 && SkinIndex < kSkinCount ? kPanelColors[SkinIndex] : kPanelColors[2];
}

// No check is made here; SkinAvailable rejects names that would leave SkinDir before a file name
// is built from one.
QString SkinFileName(const QString& Name) { return SkinDir + Name + QStringLiteral(".qss"); }

bool SkinAvailable(const QString& Name) {
    // Dawn is compiled in, so it needs no file.
    if (Name == QLatin1String(kDefaultSkin)) return true;
    // A name is a plain file name: no folder parts, never a path of its own.
    if (Name.isEmpty() || Name.contains(u'/') || Name.startsWith(u'.')) return false;
    return QFileInfo(SkinFileName(Name)).isFile();
}

bool SkinMenuItemEnabled(int SkinIndex) {
    if (SkinIndex < 0 || SkinIndex >= kSkinCount) return false;
    return SkinAvailable(SkinNameAt(SkinIndex));
}

void InitSkins(TDataTable& Config) {
    SkinTable = std::make_unique<TDataTable>();
    BuildSkinTable(*SkinTable);
    // Only an empty cell is set; a stored name stays, even when its file is missing, until
    // CheckSkinFile runs.
    if (Config.Props(2)->Text().isEmpty()) Config.Props(2)->SetText(QString::fromLatin1(kDefaultSkin));
}

void CheckSkinFile(TDataTable& Config) {
    if (!SkinAvailable(Config.Props(2)->Text())) Config.Props(2)->SetText(QString::fromLatin1(kDefaultSkin));
}

QString SkinStyleSheet(const QString& Name) {
    InitSkinResource();
    // Dawn is read from the resource even if a Dawn.qss lies in SkinDir.
    const QString file = Name == QLatin1String(kDefaultSkin) ? QStringLiteral(":/skin/Dawn.qss") : SkinFileName(Name);
    // Checked again so that a name rejected by SkinAvailable never reaches QFile.
    if (Name != QLatin1String(kDefaultSkin) && !SkinAvailable(Name)) return QString();
    QFile f(file);
    // Style sheets are small; anything huge is not one of ours.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024) return QString();
    return QString::fromUtf8(f.readAll());
}

void ChooseIconTheme() {
    const QString current = QIcon::themeName();
    // A theme is kept only when it is set, is not the bare hicolor fallback, and really supplies
    // the document-new icon used as the test.
    if (!current.isEmpty() && current != QLatin1String("hicolor") && QIcon::hasThemeIcon(QStringLiteral("document-new")))
        return;
    // Platforms without desktop integration search only the resources;
    // the system's icon folders are added when a theme is found there.
    const QStringList searched = QIcon::themeSearchPaths();
    QStringList folders = searched;
    // Each generic data folder adds its icons subfolder, without duplicates.
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        if (!folders.contains(d + QStringLiteral("/icons"))) folders << d + QStringLiteral("/icons");
    // Breeze is tried before Adwaita, and within each theme the folders in order; a folder is
    // added to the search paths only while its theme is being tested.
    for (const char* name : {"breeze", "Adwaita"}) {
        const QString theme = QString::fromLatin1(name);
        for (const QString& dir : folders) {
            if (!QFileInfo::exists(dir + u'/' + theme + QStringLiteral("/index.theme"))) continue;
            if (!searched.contains(dir)) QIcon::setThemeSearchPaths(QStringList(searched) << dir);
            QIcon::setThemeName(theme);
            if (QIcon::hasThemeIcon(QStringLiteral("document-new"))) return;
            // The theme lacked the test icon, so the search paths go back to what they were before
            // the next folder is tried.
            QIcon::setThemeSearchPaths(searched);
        }
    }
    // No candidate worked, so the theme name present on entry is restored.
    QIcon::setThemeName(current);
}

bool ApplySkin(TDataTable& Config, const QString& Name) {
    ChooseIconTheme();
    // Builds the table when ApplySkin runs before InitSkins.
    if (!SkinTable) {
        SkinTable = std::make_unique<TDataTable>();
        BuildSkinTable(*SkinTable);
    }
    const int index = SkinTable->IndexOfText(0, Name);
    // An unknown name returns before the skin or Config is changed, though the icon theme has
    // already been chosen.
    if (index < 0) return false;
    const QString sheet = SkinStyleSheet(Name);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheet.isEmpty() ? SkinStyleSheet(QString::fromLatin1(kDefaultSkin)) : sheet);
    Config.Props(2)->SetText(Name);
    CurrentSkinIndex = index;
    return true;
}

bool ChooseSkin(TDataTable& Config, int Index, QWidget* Window) {
    // Picking the current skin again, or a row whose file is missing, changes nothing.
    if (Index == CurrentSkinIndex || !SkinMenuItemEnabled(Index)) return false;
    const bool visible = Window && Window->isVisible();
    // The window is hidden while the application style sheet and the colours change, and shown
    // again only if it was visible before.
    if (visible) Window->hide();
    const bool ok = ApplySkin(Config, SkinNameAt(Index));
    if (ok) ApplySkinColours(Window);
    if (visible) Window->show();
    return ok;
}

void ApplySkinColours(QWidget* Window) {
    if (!Window) return;
    const QString caption = CssColor(SkinCaptionColor(CurrentSkinIndex));
    const QString panel = CssColor(SkinPanelColor(CurrentSkinIndex));
    // findChild searches all descendants and takes the first widget of each name; names not found
    // are skipped.
    for (const char* name : kSkinCaptionNames)
        if (auto* w = Window->findChild<QWidget*>(QString::fromLatin1(name)))
            w->setStyleSheet(QStringLiteral("background-color: %1;").arg(caption));
    for (const char* name : kSkinPanelNames)
        if (auto* w = Window->findChild<QWidget*>(QString::fromLatin1(name)))
        {
            // A plain QWidget paints a style sheet background only with WA_StyledBackground set.
            w->setAttribute(Qt::WA_StyledBackground, true);
            w->setStyleSheet(QStringLiteral("background-color: %1;").arg(panel));
        }
}

} // namespace varnoti
