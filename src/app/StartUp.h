#pragma once
// The start of the editor before its main window exists: globals, the
// refusal of a second instance and the listening server, and the end of
// the run. The main window connects to Instance's signals and calls the
// configuration, skin and hot-key routines from its creation.

#include "desktop/SingleInstance.h"
#include "tables/KrDataTable.h"

#include <QString>

#include <memory>

class QWidget;

namespace varnoti {

// Server of the running editor (after StartInstance returned true).
extern std::unique_ptr<TInstanceServer> Instance;

// When another editor of this user runs (its server name is in Share6.db
// cell 1), hands it FileName (or asks it to come to the front) and returns
// true: this process ends. A stale entry returns false.
bool ActivatePreviousInstance(const QString& FileName);
// Starts listening and records the server name in Share6.db cell 1.
bool StartInstanceServer();
void StopInstanceServer();

// Shows, restores and raises the main window, and a modal dialog of it
// above it (what a second start asks for).
void BringToFront(QWidget* MainWindow);

// What the window opens when it is first shown.
enum class TStartPictureKind { CommandLineFile, DefaultPicture, RecentPicture, FirstOpenFile, BlankPicture };
struct TStartPicture {
    TStartPictureKind Kind = TStartPictureKind::BlankPicture;
    QString Path; // the file for the first three kinds
};
// Decides from the command-line file, row 1 cells 30 to 33 of Config and
// whether the open-files strip has an entry. Only existing regular files
// are chosen.
TStartPicture ChooseStartPicture(const QString& CommandLineFile, const TDataTable& Config, bool HasOpenFileEntry);

// The gallery's picture folder as the shared table records it (cell 14).
QString GalleryFolder();

// Window creation, first steps: skin table, version steps, skin file check.
void PrepareConfiguration();
// Hot keys of the capture editions, registered through HotKeyRegistrar().
void StartHotKeys();
// End of the run: hot keys released and saved, Config.db saved, server closed.
void FinishSession();

} // namespace varnoti
