#pragma once
// Cells of the gallery's tables: the category table "Catalog.dat" and the
// picture table "<n>.dat" of each category, and the layout values shared by
// the gallery window and its tests.

namespace varnoti {

// Category table rows.
inline constexpr int kCatPosition = 0;  // position among its siblings
inline constexpr int kCatParent = 1;    // row index of the parent, -1 at the top
inline constexpr int kCatName = 2;
inline constexpr int kCatKind = 3;
inline constexpr int kCatDeleted = 4;   // rows are never removed: a deleted category keeps its row
inline constexpr int kCatCount = 5;     // number of pictures shown in the node's text
inline constexpr int kCatNameCopy = 10;
inline constexpr int kCatDefaultCells = 5;
inline constexpr int kCatNodeCells = 10;
// Category table property cells.
inline constexpr int kCatPropShown = 0;   // category shown last
inline constexpr int kCatPropCounter = 3; // last picture id handed out

// Picture table rows.
inline constexpr int kPicName = 0;
inline constexpr int kPicFormat = 1;
inline constexpr int kPicFileSize = 2;
inline constexpr int kPicCreated = 4;
inline constexpr int kPicModified = 5;
inline constexpr int kPicFile = 6;
inline constexpr int kPicThumbWidth = 7;
inline constexpr int kPicThumbHeight = 8;
inline constexpr int kPicSelected = 9;  // not kept: cleared on load
inline constexpr int kPicHot = 10;      // not kept
inline constexpr int kPicId = 11;
inline constexpr int kPicNoThumb = 12;
inline constexpr int kPicEdited = 13;   // not kept
inline constexpr int kPicWidth = 14;
inline constexpr int kPicHeight = 15;
inline constexpr int kPictureCells = 16;
// Picture table property cells.
inline constexpr int kPicPropTimesSet = 5;
inline constexpr int kPicPropNeedsSort = 6;

// Gallery settings in row 6 of the configuration table.
inline constexpr int kCfgGalleryRow = 6;
inline constexpr int kCfgBackupDay = 1;
inline constexpr int kCfgThumbWidth = 2;
inline constexpr int kCfgSortKey = 3;
inline constexpr int kCfgSortAuto = 4;
inline constexpr int kCfgSortAscending = 5;
inline constexpr int kCfgTreeWidth = 6;

inline constexpr int kMinThumbWidth = 60;
inline constexpr int kMaxThumbWidth = 200;
inline constexpr int kMaxCategoryName = 30;
// The caption band at the bottom of every picture cell.
inline constexpr int kCaptionBand = 20;

} // namespace varnoti
