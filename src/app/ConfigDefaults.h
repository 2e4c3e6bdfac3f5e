#pragma once
// First-run defaults of Config.db and the version steps that bring an older
// configuration up to date, plus the saved crop sizes of row 1 cell 13.

#include "tables/KrDataTable.h"

#include <QSize>
#include <QString>

#include <vector>

namespace varnoti {

inline constexpr int kConfigVersion = 11;

// What the first run needs besides the table: where the sample pictures
// come from and where the user's copies go.
struct TUpgradeEnvironment {
    QString MediaDir;   // folder holding Sample.jpg and WMSample.png (ends in '/')
    QString UserDir;    // user's picture folder for the copies (ends in '/')
    int EditionCode = 5;
};

// Runs every version step above property cell 0 in order, then resets row 1
// cell 3. The table must hold 10 rows of 50 cells and 100 property cells.
void UpgradeConfig(TDataTable& Config, const TUpgradeEnvironment& Env);

// Defaults of one area, as the version steps write them.
void SetGeneralDefaults(TRow& Row1);
void SetEffectToolDefaults(TRow& Row2);
void SetWatermarkDefaults(TRow& Row3, const QString& PicturePath);
void SetPrintDefaults(TRow& Row4);
void SetGalleryDefaults(TRow& Row6);

// The default transform corners (row 2 cells 32 to 34).
inline constexpr const char* kDefaultTransformCorners = "8.140.140.8.8.8.140.140";

// Crop sizes: "w1.w2...h1.h2..." <-> list of sizes.
std::vector<QSize> ParseCropSizes(const QString& Text);
QString FormatCropSizes(const std::vector<QSize>& Sizes);
// The same through CropSizeTable's form: rows of two cells, width and height.
void LoadCropSizeTable(TDataTable& Table, const QString& Text);
QString SaveCropSizeTable(const TDataTable& Table);

} // namespace varnoti
