/*
 * Holds the program-wide folders, the configuration table and this program's row of the shared
 * table, all filled once by InitAppGlobals. That call derives the folders from the platform's
 * standard locations and the program's own path. It loads Config.db from the data folder, creates
 * and saves a fresh one when it reads as empty, and pads it so readers can index fixed row, cell
 * and property counts. It then finds or creates this program's row in the shared table file and
 * picks CurrentLanguage from the stored code page. The shared table is never kept open: every
 * access reads the whole file, changes one row and writes it back.
 */
#include "app/Global.h"

#include "app/Language.h"
#include "base/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <exception>

namespace varnoti {

QString MakerDataDir;
QString DataDir;
QString ExeDir;
QString MediaDir;
QString SkinDir;
QString UserDir;
QString TempDir;
QString ShareFileName;
QString AppId;
QString ExeVersionText;
QString OSVersionText;
int EditionCode = 0;
bool DeveloperMode = false;
int CurrentLanguage = kLangEnglish;
QString ProductTitle;

std::unique_ptr<TDataTable> ConfigTable;
std::unique_ptr<TRow> ShareRow;

namespace {

// Appends '/' unless Dir already ends with one; an empty Dir stays empty, so an unknown folder is
// still recognisable as empty.
QString WithSlash(const QString& Dir) {
    if (Dir.isEmpty() || Dir.endsWith(u'/')) return Dir;
    return Dir + u'/';
}

// When no application object exists yet, the path comes from the Linux /proc/self/exe link,
// resolved to its target.
QString ProgramFilePath() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// The build tree keeps Media and Skin beside the program; an installed
// program finds them under share/varnoti.
QString ResourceFolder(const QString& Name) {
    const QString beside = ExeDir + Name + u'/';
    if (QFileInfo(beside).isDir()) return beside;
    // cleanPath folds the "../", so an ExeDir of /usr/bin/ gives /usr/share/varnoti/Media/ for
    // Media.
    const QString installed = QDir::cleanPath(ExeDir + QStringLiteral("../share/varnoti/") + Name) + u'/';
    if (QFileInfo(installed).isDir()) return installed;
    // When neither folder exists, the path beside the program is returned anyway, so the resource
    // folder variables are never empty.
    return beside;
}

// A table file that cannot be read loads as an empty table: no message.
void LoadQuietly(TDataTable& Table, const QString& FileName) {
    try {
        Table.Load(FileName);
    } catch (const std::exception&) {
        // Whatever was partly read is dropped; the file name is set explicitly so the table still
        // refers to the file it was meant to read.
        Table.Clear();
        Table.SetFileName(FileName);
    }
}

// Only grows: cells are added until the row has Count of them, and a longer row keeps its extra
// cells.
void PadRow(TRow& Row, int Count) {
    while (Row.ItemCount() < Count) Row.AddItem(QString());
}

std::unique_ptr<TDataTable> LoadShareTable() {
    auto t = std::make_unique<TDataTable>();
    LoadQuietly(*t, ShareFileName);
    // A file of no rows reads as one empty row; that is no program's row.
    for (int i = t->ItemCount() - 1; i >= 0; --i)
        if (t->Items(i)->ItemCount() == 0 || t->Items(i)->Items(0)->RawText().isEmpty()) t->RemoveItemByIndex(i);
    return t;
}

void SaveShareTable(TDataTable& Table) {
    // Without a shared file name there is nothing to write and the call does nothing.
    if (ShareFileName.isEmpty()) return;
    try {
        // The maker's folder may not exist yet on a first run, so it is created before the save.
        QDir().mkpath(QFileInfo(ShareFileName).absolutePath());
        Table.SaveAs(ShareFileName);
    } catch (const std::exception&) {
        // The shared table is a convenience for the maker's other programs.
    }
}

} // namespace

// Keeps the leading run of digits and dots of the kernel version, drops the dots and stops at the
// first other character: "6.5.0-14-generic" gives "650". The distribution's name follows after a
// blank when Qt reports one.
QString MakeOSVersionText() {
    QString digits;
    for (QChar c : QSysInfo::kernelVersion()) {
        if (c.isDigit()) digits += c;
        else if (c != u'.') break;
    }
    const QString name = QSysInfo::prettyProductName();
    return name.isEmpty() ? digits : digits + u' ' + name;
}

void NormalizeConfigTable(TDataTable& Config) {
    // Property cells, rows and each row's cells are only added up to the fixed counts, never
    // removed, so a table with extra content keeps it.
    if (Config.PropCount() < kConfigPropCount) Config.AddPropCount(kConfigPropCount - Config.PropCount());
    if (Config.ItemCount() < kConfigRowCount) Config.AddEmptyItem(kConfigRowCount - Config.ItemCount());
    for (int i = 0; i < Config.ItemCount(); ++i) PadRow(*Config.Items(i), kConfigCellCount);
}

void InitConfigTable(TDataTable& Config, int CodePage, const QString& OsText) {
    Config.Init(kConfigRowCount, kConfigCellCount);
    Config.SetPropCount(kConfigPropCount);
    // Property cell 1 is the code page that InitAppGlobals later reads back to choose the
    // language.
    Config.Props(1)->SetValue(CodePage);
    Config.Props(46)->SetText(OsText);
}

// Order matters: ExeDir must be set before ResourceFolder reads it, DataDir before Config.db is
// loaded, and the code page is read only after the table is normalized, before the language table
// loads and ProductTitle is looked up.
void InitAppGlobals(const QString& AAppId, int AEditionCode, const TAppGlobalsOptions& Options) {
    MakerDataDir = WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
                   QStringLiteral("Quorval/");
    ShareFileName = MakerDataDir + QStringLiteral("Share6.db");
    AppId = AAppId;
    EditionCode = AEditionCode;
    const QString program = ProgramFilePath();
    ExeDir = WithSlash(QFileInfo(program).absolutePath());
    MediaDir = ResourceFolder(QStringLiteral("Media"));
    SkinDir = ResourceFolder(QStringLiteral("Skin"));
    ExeVersionText = QString::fromLatin1(kVersionString);
    OSVersionText = MakeOSVersionText();
    TempDir = WithSlash(QDir::tempPath());
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // An empty Pictures location falls back to the home folder.
    if (pictures.isEmpty()) pictures = QDir::homePath();
    UserDir = WithSlash(pictures) + QStringLiteral("Quorval/");

    QString dataFolder = Options.DataFolder;
    if (dataFolder.isEmpty()) dataFolder = qEnvironmentVariable(kDataDirEnv);
    // Precedence: Options.DataFolder, then the environment variable, then MakerDataDir plus the
    // application id. A relative override is made absolute against the current folder.
    DataDir = dataFolder.isEmpty() ? MakerDataDir + AAppId + u'/' : WithSlash(QDir(dataFolder).absolutePath());
    QDir().mkpath(DataDir);
    // Our development build is recognised by its source tree, not by a name.
    DeveloperMode = qEnvironmentVariableIntValue("VARNOTI_DEVELOPER") != 0;

    ConfigTable = std::make_unique<TDataTable>();
    ConfigTable->SetIsAddVerifyCode(true);
    LoadQuietly(*ConfigTable, DataDir + QStringLiteral("Config.db"));
    // A file that failed to load and a file with no rows both count as a first run.
    if (ConfigTable->ItemCount() == 0) {
        // A positive Options.CodePage wins; 0 or less takes the system's ANSI code page.
        InitConfigTable(*ConfigTable, Options.CodePage > 0 ? Options.CodePage : SystemAnsiCodePage(),
                        OSVersionText);
        try {
            ConfigTable->SaveAs(DataDir + QStringLiteral("Config.db"));
        } catch (const std::exception&) {
            // A read-only data folder still lets the editor run with defaults.
        }
    }
    // Runs on loaded and fresh tables alike, so a short or damaged file still offers every row and
    // cell that readers index.
    NormalizeConfigTable(*ConfigTable);

    ShareRow = LoadShareRow(AAppId);
    if (!ShareRow) {
        ShareRow = std::make_unique<TRow>();
        // A new row is the id followed by kShareCellCount - 1 commas, that is 15 cells with only
        // cell 0 filled.
        ShareRow->Init(AAppId + QString(kShareCellCount - 1, u','));
        SaveShareRow(AAppId, *ShareRow);
    }
    // Rows read from the file may be shorter; padding gives every index below kShareCellCount a
    // cell.
    PadRow(*ShareRow, kShareCellCount);

    int cp = 0;
    try {
        // If reading property 1 as a number throws, code page 0 goes to LanguageOfCodePage.
        cp = ConfigTable->Props(1)->Value();
    } catch (const std::exception&) {
        cp = 0;
    }
    CurrentLanguage = LanguageOfCodePage(cp);
    LoadLangTable();
    ProductTitle = ProductTitleFor(EditionCode);
}

void FreeAppGlobals() {
    ConfigTable.reset();
    ShareRow.reset();
}

// No bounds checks: InitAppGlobals must have run, and Row and Cell must lie within the normalized
// sizes (below 10 and 50).
TCell* ConfigCell(int Row, int Cell) { return ConfigTable->Items(Row)->Items(Cell); }

// Paths are stored escaped because they may hold the table's separators; reading unescapes them.
QString ConfigPath(int Row, int Cell) { return UnescapeTableText(ConfigCell(Row, Cell)->Text()); }

void SetConfigPath(int Row, int Cell, const QString& Path) { ConfigCell(Row, Cell)->SetText(EscapeTableText(Path)); }

std::unique_ptr<TRow> LoadShareRow(const QString& AAppId) {
    auto t = LoadShareTable();
    const int i = t->IndexOfText(0, AAppId);
    // An id not found in cell 0 gives null.
    if (i < 0) return nullptr;
    auto r = std::make_unique<TRow>();
    // The row is copied out, so it outlives the temporary table loaded for the lookup.
    r->CopyFrom(*t->Items(i));
    return r;
}

void SaveShareRow(const QString& AAppId, const TRow& Row) {
    auto t = LoadShareTable();
    const int i = t->IndexOfText(0, AAppId);
    if (i >= 0)
        t->Items(i)->CopyFrom(Row);
    else
        t->AddItem(const_cast<TRow*>(&Row), true);
    SaveShareTable(*t);
}

void SetShareValue(const QString& AAppId, int Cell, const QString& Text, const QString& Text2, int Cell2) {
    // Cell2 may be negative, meaning no second cell, but a Cell2 of 15 or more rejects the whole
    // call, Cell included.
    if (Cell < 0 || Cell >= kShareCellCount || Cell2 >= kShareCellCount) return;
    auto t = LoadShareTable();
    int i = t->IndexOfText(0, AAppId);
    if (i < 0) {
        // A program absent from the file gets a fresh row of 15 cells before the value is set.
        t->AddItem(AAppId + QString(kShareCellCount - 1, u','));
        i = t->ItemCount() - 1;
    }
    TRow* r = t->Items(i);
    PadRow(*r, kShareCellCount);
    // Paths and names may hold the table's separators.
    r->Items(Cell)->SetText(EscapeTableText(Text));
    if (Cell2 >= 0) r->Items(Cell2)->SetText(EscapeTableText(Text2));
    SaveShareTable(*t);
    // The in-memory ShareRow follows only changes to this program's own id; other programs' rows
    // go to the file only.
    if (ShareRow && AAppId == AppId) ShareRow->CopyFrom(*r);
}

QString GetShareValue(const QString& AAppId, int Cell) {
    auto r = LoadShareRow(AAppId);
    // An unknown program or an out-of-range cell reads as an empty string.
    if (!r || Cell < 0 || Cell >= r->ItemCount()) return QString();
    return UnescapeTableText(r->Items(Cell)->Text());
}

QString ProductTitleFor(int AEditionCode) {
    // Editions 3, 4 and 5 have their own entries in row 0 of the language table; any other code
    // uses entry 160.
    switch (AEditionCode) {
    case 3: return LangText(0, 161);
    case 4: return LangText(0, 162);
    case 5: return LangText(0, 163);
    default: return LangText(0, 160);
    }
}

QString TitleSuffix() {
    // In Chinese the suffix is entry 163 of row 0, taken explicitly from the Chinese column; any
    // other language gets the fixed English text.
    if (CurrentLanguage == kLangChinese)
        return QStringLiteral("- ") + LangTextIn(*LangTable, 0, 163, kLangChinese);
    return QStringLiteral("- Quorval Varnoti Standard");
}

} // namespace varnoti
