#pragma once
// The window's print command, the JPEG and BMP questions before saving and
// the settings command (main menu "muSettings").

namespace varnoti {

class TfrmImageEditor;

// Wires sbPrint, the save options and btnMenu's settings item into W.
void InstallPrintAndOptionsCommands(TfrmImageEditor& W);
// The settings dialog, then what the window takes from it.
void ShowOptionsDialog(TfrmImageEditor& W);
// Row 1 cell 47 (colour under the pointer): shows bevelARGB and gives
// lblARGB its hint only while the cell is set; clears lblARGB otherwise.
void ApplyPixelReadoutSetting(TfrmImageEditor& W);

} // namespace varnoti
