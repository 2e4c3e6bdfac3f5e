#pragma once
// The window's save menu, the restore button, the original-picture and
// ruler items of the "More" menu, the main menu's language, skin, help,
// forum and about items, dropped files, and the modifier state kept right
// across modal dialogs.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace varnoti {

class TfrmImageEditor;

// The extensions a dropped file may have, written exactly so (with the
// dot): ".JPG" is not among them.
inline constexpr const char* kDropExtensions = "*.bmp;*.jpg;*.jpe;*.jpeg;*.png;*.gif;";
// The first of Paths whose extension, exactly as written, is in
// kDropExtensions; empty when none is.
QString AcceptedDropFile(const QStringList& Paths);
// Opens the first accepted path of a drop; none accepted: message text 253.
void DropFiles(TfrmImageEditor& W, const QStringList& Paths);

// Web pages of the main menu: settings property cells 80 and 81 of
// Config.db when they hold an http(s) address, else the product's site.
QString HelpPageAddress();
QString ForumPageAddress();
// Whether Address may be handed to the browser: an absolute http or https
// address of reasonable length.
bool IsWebPageAddress(const QString& Address);

// Replaceable for tests: the file chosen in the save dialog (empty:
// cancelled; Filter in/out), and the opener of web pages.
extern std::function<QString(QWidget* Parent, const QString& Start, QString* Filter)> AskExportFileName;
extern std::function<bool(const QString& Address)> OpenWebPage;

// The about dialog's text: product title, version and a short credit.
QString AboutText();

// Builds all of the above into W (after the other commands have filled
// their menus).
void InstallWindowMenus(TfrmImageEditor& W);

// Commands of the items, for the menus and for tests.
void RestoreCommand(TfrmImageEditor& W);
void ReplaceOriginalCommand(TfrmImageEditor& W);
void ExportOriginalCommand(TfrmImageEditor& W);
void ShowRulersCommand(TfrmImageEditor& W, bool Shown);

} // namespace varnoti
