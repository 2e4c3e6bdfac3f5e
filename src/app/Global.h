#pragma once
// Application-wide values: folders, the configuration table, the shared
// table of the maker's programs and the current language. Set once at start
// by InitAppGlobals and read everywhere else.

#include "tables/KrDataTable.h"

#include <QString>

#include <memory>

namespace varnoti {

inline constexpr const char* kAppId = "VarnotiStd";
inline constexpr int kEditionCode = 5;
// Environment variable that replaces the data folder (tests, portable use).
inline constexpr const char* kDataDirEnv = "VARNOTI_DATA_DIR";

// Folders end in '/'.
extern QString MakerDataDir;   // GenericDataLocation + "/Quorval/"
extern QString DataDir;        // MakerDataDir + application id + "/", or the override
extern QString ExeDir;         // folder of the program file
extern QString MediaDir;       // ExeDir + "Media/", or share/varnoti/Media/ when installed
extern QString SkinDir;        // ExeDir + "Skin/", or share/varnoti/Skin/ when installed
extern QString UserDir;        // Pictures folder + "/Quorval/"
extern QString TempDir;        // QDir::tempPath() + "/"
extern QString ShareFileName;  // MakerDataDir + "Share6.db"
extern QString AppId;
extern QString ExeVersionText;
extern QString OSVersionText;
extern int EditionCode;
extern bool DeveloperMode;
extern int CurrentLanguage;    // language column: 0 Chinese, 2 English
extern QString ProductTitle;

extern std::unique_ptr<TDataTable> ConfigTable;
extern std::unique_ptr<TRow> ShareRow; // copy of this program's row of Share6.db

inline constexpr int kConfigRowCount = 10;
inline constexpr int kConfigCellCount = 50;
inline constexpr int kConfigPropCount = 100;
inline constexpr int kShareCellCount = 15;

// Options of InitAppGlobals beyond the program's own arguments.
struct TAppGlobalsOptions {
    QString DataFolder;  // replaces DataDir when not empty
    int CodePage = 0;    // ANSI code page recorded at first run; 0: the system's
};

// Fills the values above, loads or creates Config.db and this program's row
// of Share6.db, and sets CurrentLanguage. Missing or damaged files are
// rebuilt with defaults without a message.
void InitAppGlobals(const QString& AAppId, int AEditionCode, const TAppGlobalsOptions& Options = {});
// Drops the tables (end of run, or between tests).
void FreeAppGlobals();

// A configuration table with rows and cells enough for every reader: at least
// 10 rows of 50 cells and 100 property cells (shorter tables from damaged or
// foreign files are padded with empty cells).
void NormalizeConfigTable(TDataTable& Config);
// Fresh first-run content: 10 empty rows of 50 cells, 100 property cells,
// the code page in property cell 1 and the system text in cell 46.
void InitConfigTable(TDataTable& Config, int CodePage, const QString& OsText);

// Row 1 cell access for the usual kinds.
TCell* ConfigCell(int Row, int Cell);
QString ConfigPath(int Row, int Cell);          // unescaped
void SetConfigPath(int Row, int Cell, const QString& Path); // escaped

// Share6.db: each access loads the file, changes one row and saves it.
// SetShareValue stores texts escaped and GetShareValue unescapes them; rows
// (LoadShareRow, ShareRow) hold the stored form.
std::unique_ptr<TRow> LoadShareRow(const QString& AAppId);
void SaveShareRow(const QString& AAppId, const TRow& Row);
void SetShareValue(const QString& AAppId, int Cell, const QString& Text, const QString& Text2 = QString(),
                   int Cell2 = -1);
QString GetShareValue(const QString& AAppId, int Cell);

// Caption suffix of the main window, by language.
QString TitleSuffix();
// Product title of an edition in the current language.
QString ProductTitleFor(int AEditionCode);

// System description recorded at first run: kernel version digits without
// separators, a blank and the distribution's name.
QString MakeOSVersionText();

} // namespace varnoti
