#pragma once
// Skins are Qt style sheets. "Dawn" is compiled in; "Charm", "Laconic" and
// "Cool" are Skin/<name>.qss files beside the program, and a skin whose file
// has gone falls back to "Dawn".

#include "base/Colors.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <memory>

class QWidget;

namespace varnoti {

inline constexpr const char* kDefaultSkin = "Dawn";
inline constexpr int kSkinCount = 4;

extern std::unique_ptr<TDataTable> SkinTable;
extern int CurrentSkinIndex; // row of SkinTable, -1 before ApplySkin

// The four skin rows: name, Chinese name, then colours nobody reads.
void BuildSkinTable(TDataTable& Table);
// Colour of the group captions and of the light panels per skin row.
TColor SkinCaptionColor(int SkinIndex);
TColor SkinPanelColor(int SkinIndex);

// File of a skin that is not built in.
QString SkinFileName(const QString& Name);
// True for "Dawn" and for skins whose file exists.
bool SkinAvailable(const QString& Name);
// Whether the skin menu item of a row is enabled (Dawn always).
bool SkinMenuItemEnabled(int SkinIndex);

// Builds SkinTable, clears the modal dialog record and sets an empty
// property cell 2 of Config to "Dawn".
void InitSkins(TDataTable& Config);
// A skin whose file has disappeared falls back to "Dawn".
void CheckSkinFile(TDataTable& Config);

// Style sheet text of a skin; empty when it cannot be read.
QString SkinStyleSheet(const QString& Name);
// A session without an icon theme of its own (a bare window manager, no
// desktop settings) takes the first installed of Breeze and Adwaita, so the
// tool buttons show their themed icons; a configured theme is kept.
void ChooseIconTheme();
// Applies the named skin to the application (when a QApplication runs),
// records it in Config property cell 2 and as CurrentSkinIndex. An unknown
// name does nothing and returns false.
bool ApplySkin(TDataTable& Config, const QString& Name);
// A choice from the skin menu: when Index is not the current skin and is
// available, hides Window, applies the skin and its colours and shows it
// again. False when nothing changed.
bool ChooseSkin(TDataTable& Config, int Index, QWidget* Window);
// Paints the group captions and light panels of the window by object name.
void ApplySkinColours(QWidget* Window);

// Object names that ApplySkinColours paints.
extern const char* const kSkinCaptionNames[];
extern const int kSkinCaptionNameCount;
extern const char* const kSkinPanelNames[];
extern const int kSkinPanelNameCount;

} // namespace varnoti
