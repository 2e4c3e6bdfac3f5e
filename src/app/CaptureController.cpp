/*
 * Links the editor window to screen capture. The tray menu, hot keys, capture files from other
 * instances and colour-button picks all lead either to StartCapture or to a picker session on a
 * frozen screen. StartCapture hides the main window and waits until it is off the screen, may show
 * a countdown, takes the shot through TKrImageSnap, shows the window again and passes the picture
 * to DeliverCapture. DeliverCapture sends it to the gallery, the clipboard or the editor, as set
 * in row 7 of ConfigTable. FCapturing and FShowColor stop a second capture, or a colour pick, from
 * starting while one runs. Free functions read and write those settings, label tray items with
 * their hot keys and show the colour-code dialog.
 */
#include "app/CaptureController.h"
#include "app/GalleryCommands.h"

#include "app/AppHotKeys.h"
#include "app/ClipboardCommands.h"
#include "app/EditorCommands.h"
#include "app/Global.h"
#include "app/ImageEditorForm.h"
#include "app/Language.h"
#include "app/SnapScreenForm.h"
#include "app/StartUp.h"
#include "capture/ColorCodes.h"
#include "capture/SnapSession.h"
#include "desktop/SingleInstance.h"
#include "desktop/WindowWatch.h"
#include "document/SystemClipboard.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace varnoti {

namespace {

// The language section that holds the capture texts, also used for the settings row.
constexpr int kSection = 7;

// Waits in a local event loop rather than sleeping, so timers such as the countdown's and window
// repaints keep running while Countdown and HideForCapture wait.
void Pause(int Ms) {
    if (Ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The countdown before a capture: a small navy window at the bottom right
// with the seconds left and what to do meanwhile.
class TCountdownWindow : public QWidget {
public:
    // The window is frameless, stays on top, is a tool window and is shown without activation or
    // focus. It shows Seconds and counts down once per second; at zero it closes and Running turns
    // false.
    TCountdownWindow(int Seconds, const QString& Text) : FLeft(Seconds) {
        setObjectName(QStringLiteral("frmCaptureCountdown"));
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(223, 124);
        setStyleSheet(QStringLiteral("background: navy; border-radius: 9px;"));
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(10, 6, 10, 10);
        FDigits = new QLabel(this);
        FDigits->setObjectName(QStringLiteral("lblCountdown"));
        FDigits->setAlignment(Qt::AlignCenter);
        FDigits->setStyleSheet(QStringLiteral("color: aqua; font: bold 40px 'Arial';"));
        auto* msg = new QLabel(Text, this);
        msg->setObjectName(QStringLiteral("lblCountdownMessage"));
        msg->setWordWrap(true);
        msg->setAlignment(Qt::AlignCenter);
        msg->setFixedSize(203, 40);
        msg->setStyleSheet(QStringLiteral("color: red; background: #FFFF80; font-family: 'Tahoma'; border-radius: 0;"));
        lay->addWidget(FDigits);
        lay->addWidget(msg);
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect g = s->geometry();
            // Puts the window 6 px from the right edge and 35 px from the bottom edge of the
            // primary screen; on a 1920-wide screen x = 1920 - 223 - 6 = 1691.
            move(g.right() + 1 - width() - 6, g.bottom() + 1 - height() - 35);
        }
        FDigits->setText(QString::number(FLeft));
        connect(&FTimer, &QTimer::timeout, this, [this] {
            // With Seconds = 3 the digits read 3, then 2, then 1, and the third tick closes the
            // window, so the wait lasts Seconds seconds.
            if (--FLeft <= 0) {
                FTimer.stop();
                close();
                return;
            }
            FDigits->setText(QString::number(FLeft));
        });
        FTimer.start(1000);
    }
    bool Running() const { return FLeft > 0 && isVisible(); }

private:
    int FLeft;
    QLabel* FDigits;
    QTimer FTimer;
};

// Size of the fixed-size capture.
class TfrmSnapInputSize : public QDialog {
public:
    // Each edit allows 1 up to the screen's size in that direction; std::max keeps the range valid
    // even for a zero-sized screen.
    TfrmSnapInputSize(QWidget* Parent, const QSize& Screen) : QDialog(Parent) {
        setObjectName(QStringLiteral("frmSnapInputSize"));
        setWindowTitle(LangText(kSection, 15));
        auto* g = new QGridLayout(this);
        editWidth = new QSpinBox(this);
        editWidth->setObjectName(QStringLiteral("editWidth"));
        editWidth->setRange(1, std::max(1, Screen.width()));
        editHeight = new QSpinBox(this);
        editHeight->setObjectName(QStringLiteral("editHeight"));
        editHeight->setRange(1, std::max(1, Screen.height()));
        chkNotAutoPopup = new QCheckBox(LangText(kSection, 8), this);
        chkNotAutoPopup->setObjectName(QStringLiteral("chkNotAutoPopup"));
        g->addWidget(new QLabel(LangText(kSection, 20, true), this), 0, 0);
        g->addWidget(editWidth, 0, 1);
        g->addWidget(new QLabel(LangText(kSection, 65, true), this), 1, 0);
        g->addWidget(editHeight, 1, 1);
        g->addWidget(chkNotAutoPopup, 2, 0, 1, 2);
        auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
        g->addWidget(bb, 3, 0, 1, 2);
    }
    QSpinBox* editWidth;
    QSpinBox* editHeight;
    QCheckBox* chkNotAutoPopup;
};

// Checks that the table exists and that the row and cell are present; negative indexes are not
// checked, and the callers pass row 7 and fixed cell constants.
bool ValidRow(int Row, int Cell) {
    return ConfigTable && Row < ConfigTable->ItemCount() && Cell < ConfigTable->Items(Row)->ItemCount();
}

} // namespace

// A missing table, row or cell, or a cell that throws, reads as 0. Switches are stored as -1 for
// on and read as != 0, so every unset option counts as off or as its first choice.
int CaptureSetting(int Cell) {
    if (!ValidRow(7, Cell)) return 0;
    try {
        return ConfigTable->Items(7)->Items(Cell)->Value();
    } catch (const std::exception&) {
        return 0; // a damaged cell counts as unset
    }
}

// A missing row or cell drops the write without any message.
void SetCaptureSetting(int Cell, int Value) {
    if (ValidRow(7, Cell)) ConfigTable->Items(7)->Items(Cell)->SetValue(Value);
}

// Maps hot-key rows 5 to 8 to capture modes, the same rows UpdateTrayMenu labels. Any other row
// gives -1, which HotKeyPressed ignores.
int SnapModeOfHotKeyRow(int Row) {
    switch (Row) {
    case 5: return smRect;
    case 6: return smMenu;
    case 7: return smActiveWindow;
    case 8: return smFullScreen;
    default: return -1;
    }
}

// An enabled row adds a tab and the key text, shown as the menu's shortcut column. A disabled row,
// or one whose cells throw, adds entry 105 of section 0 in brackets. A row that is out of range or
// has fewer than three cells leaves the caption unchanged.
QString TrayCaptureCaption(const QString& Caption, int Row) {
    if (!HotKeyTable || Row < 0 || Row >= HotKeyTable->ItemCount() || HotKeyTable->Items(Row)->ItemCount() < 3)
        return Caption;
    TRow* r = HotKeyTable->Items(Row);
    bool enabled = false;
    int mods = 0, key = 0;
    try {
        enabled = r->Items(0)->AsBool();
        mods = r->Items(1)->Value();
        key = r->Items(2)->Value();
    } catch (const std::exception&) {
        enabled = false;
    }
    if (enabled) return Caption + u'\t' + HotKeyText(mods, key);
    return Caption + QStringLiteral("    [") + LangText(0, 105) + u']';
}

// Without a grabber there is no FSnap: the tray menu is still built, but there is no picker or
// colour pick, and StartCapture only reports that capture is unavailable.
TCaptureController::TCaptureController(TfrmImageEditor* Window, std::unique_ptr<IScreenGrabber> Grabber)
    : QObject(Window), FWindow(Window), FGrabber(std::move(Grabber)) {
    setObjectName(QStringLiteral("CaptureController"));
    if (FGrabber) {
        FSnap = std::make_unique<TKrImageSnap>(*FGrabber);
        for (int i = 0; i < 7; ++i) FSnap->SetStringArray(i, LangText(kSection, 41 + i));
    }
    // RunPicker can be replaced; by default it creates the picker form on first use and reuses it
    // after that.
    RunPicker = [this](TSnapSession& S) {
        if (!FPicker) FPicker = std::make_unique<TfrmSnapScreen>();
        return FPicker->Run(S);
    };
    // The editor's picker is made ahead, native window included, so that a
    // hot key shows it without building it.
    if (FSnap && FWindow && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        FPicker = std::make_unique<TfrmSnapScreen>();
        // winId() forces the native window to be created now rather than on the first show.
        FPicker->winId();
    }
    // Every colour button's pick from the screen comes here.
    if (FSnap)
        SetScreenColorPicker(
            [this](const QString& Source, TPickColorDone Done) { StartPickColor(Source, std::move(Done)); });
    BuildTrayMenu();
    if (FWindow && QSystemTrayIcon::isSystemTrayAvailable()) {
        FTray = new QSystemTrayIcon(this);
        FTray->setObjectName(QStringLiteral("TrayIcon1"));
        QIcon icon = QIcon::fromTheme(QStringLiteral("applets-screenshooter"),
                                      QIcon::fromTheme(QStringLiteral("camera-photo")));
        if (icon.isNull()) icon = FWindow->windowIcon();
        FTray->setIcon(icon);
        FTray->setToolTip(ProductTitle);
        FTray->setContextMenu(pmTray);
        connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason R) {
            if (R == QSystemTrayIcon::Trigger) ShowMainWindow(!FWindow->isVisible());
        });
        FTray->show();
        // With the tray the program goes on when its window is closed.
        FWindow->installEventFilter(this);
    }
}

TCaptureController::~TCaptureController() {
    // The global picker callback captures this, so it is cleared before the controller goes away.
    if (FSnap) SetScreenColorPicker({});
    if (FShowColor) delete FShowColor.data();
    // The menu's parent is FWindow; it is deleted here only when there was no window to own it.
    if (pmTray && !pmTray->parent()) delete pmTray; // no window to own it
}

void TCaptureController::Message(const QString& Text) {
    // Tests can set ShowMessage to catch messages that would otherwise appear in an information
    // box.
    if (ShowMessage) {
        ShowMessage(Text);
        return;
    }
    QMessageBox::information(FWindow, ProductTitle, Text);
}

bool TCaptureController::ModalDialogOpen() const {
    QWidget* m = QApplication::activeModalWidget();
    // The editor window itself being modal does not count; only another modal dialog blocks
    // captures.
    return m && m != FWindow;
}

void TCaptureController::ShowMainWindow(bool Visible) {
    if (!FWindow || FWindow->isVisible() == Visible) return;
    if (Visible) BringToFront(FWindow);
    else FWindow->hide();
}

bool TCaptureController::eventFilter(QObject* Watched, QEvent* E) {
    // While the tray icon shows, closing the window hides it instead, unless the tray's Close item
    // has set FQuitting.
    if (Watched == FWindow && E->type() == QEvent::Close && FTray && FTray->isVisible() && !FQuitting) {
        E->ignore();
        FWindow->hide();
        return true;
    }
    return QObject::eventFilter(Watched, E);
}

void TCaptureController::BuildTrayMenu() {
    pmTray = new QMenu(FWindow);
    pmTray->setObjectName(QStringLiteral("pmTray"));
    const auto add = [this](QMenu* M, const char* Name, const QString& Text) {
        QAction* a = M->addAction(Text);
        a->setObjectName(QString::fromLatin1(Name));
        return a;
    };
    QAction* picker = add(pmTray, "muTrayColorPicker", LangText(kSection, 19));
    connect(picker, &QAction::triggered, this, [this] {
        if (ModalDialogOpen()) return Message(LangText(kSection, 31));
        PickColorToDialog();
    });

    QMenu* formats = pmTray->addMenu(LangText(kSection, 18));
    formats->setObjectName(QStringLiteral("muTrayCaptureDefaultFormat"));
    // The item that opens a sub-menu goes by the sub-menu's name.
    formats->menuAction()->setObjectName(formats->objectName());
    auto* fg = new QActionGroup(formats);
    // The stored format is the item's position: 0 JPG, 1 PNG, 2 GIF, 3 BMP. DeliverCapture passes
    // it to StoreCaptureInGallery.
    const char* fmtNames[] = {"JPG", "PNG", "GIF", "BMP"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = add(formats, QStringLiteral("muTrayCaptureFormat%1").arg(i).toLatin1().constData(),
                         QString::fromLatin1(fmtNames[i]));
        a->setCheckable(true);
        a->setData(i);
        fg->addAction(a);
        connect(a, &QAction::triggered, this, [i] { SetCaptureSetting(kCaptureCellFormat, i); });
    }
    // The check marks are refreshed from the stored setting each time the sub-menu opens, so
    // changes made elsewhere show up.
    connect(formats, &QMenu::aboutToShow, this, [formats] {
        for (QAction* a : formats->actions()) a->setChecked(a->data().toInt() == CaptureSetting(kCaptureCellFormat));
    });

    QMenu* outputs = pmTray->addMenu(LangText(kSection, 11));
    outputs->setObjectName(QStringLiteral("muTrayCaptureOutput"));
    outputs->menuAction()->setObjectName(outputs->objectName());
    auto* og = new QActionGroup(outputs);
    const struct {
        const char* name;
        // text is the language entry and tag is the stored output value that DeliverCapture reads:
        // 0 editor, 1 clipboard, 2 gallery, 3 gallery and edit, 4 insert. The menu order differs
        // from the tag order.
        int text, tag;
    } outs[] = {{"muTrayCaptureToEditor", 12, 0},
                {"muTrayCaptureInsertInto", 17, 4},
                {"muTrayCaptureToClipboard", 13, 1},
                {"muTrayCaptureToGallery", 14, 2},
                {"muTrayCaptureToGalleryEdit", 16, 3}};
    for (const auto& o : outs) {
        QAction* a = add(outputs, o.name, LangText(kSection, o.text));
        a->setCheckable(true);
        a->setData(o.tag);
        og->addAction(a);
        const int tag = o.tag;
        connect(a, &QAction::triggered, this, [tag] { SetCaptureSetting(kCaptureCellOutput, tag); });
    }
    connect(outputs, &QMenu::aboutToShow, this, [outputs] {
        // The gallery outputs need a gallery with its category file.
        const bool gallery = GalleryOutputsAvailable();
        for (QAction* a : outputs->actions()) {
            a->setChecked(a->data().toInt() == CaptureSetting(kCaptureCellOutput));
            // Gallery items are disabled when no gallery is available but can still show as
            // checked; DeliverCapture then sends the capture to the editor.
            if (a->data().toInt() == 2 || a->data().toInt() == 3) a->setEnabled(gallery);
        }
    });

    QAction* cursor = add(pmTray, "muTrayCaptureCursor", LangText(kSection, 10));
    cursor->setCheckable(true);
    connect(cursor, &QAction::triggered, this, [](bool On) { SetCaptureSetting(kCaptureCellPointer, On ? -1 : 0); });
    pmTray->addSeparator();

    const struct {
        const char* name;
        int text, mode;
    } caps[] = {{"muTrayCaptureWindow", 4, smWindow},
                {"muTrayCaptureScrollWindow", 9, -1},
                {"muTrayCaptureFullScreen", 7, smFullScreen},
                {"muTrayCaptureMenu", 6, smMenu},
                {"muTrayCaptureActiveWindow", 5, smActiveWindow},
                {"muTrayCaptureFixedRegion", 3, smFixRect},
                {"muTrayCapturePolygonRegion", 2, smPolygon},
                {"muTrayCaptureRegion", 1, smRect}};
    for (const auto& c : caps) {
        QAction* a = add(pmTray, c.name, LangText(kSection, c.text));
        a->setData(c.mode);
        const int mode = c.mode;
        if (mode < 0) {
            a->setVisible(false);
            continue;
        }
        connect(a, &QAction::triggered, this, [this, mode] {
            // Holding Ctrl when the item is chosen opens the size dialog even when it is set not
            // to appear.
            if (mode == smFixRect) CaptureFixedRegion(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
            else TrayCaptureItem(TSnapMode(mode));
        });
    }
    pmTray->addSeparator();
    QAction* show = add(pmTray, "muTrayShowMainWindow", LangText(0, 196));
    connect(show, &QAction::triggered, this, [this] { ShowMainWindow(FWindow && !FWindow->isVisible()); });
    QAction* close = add(pmTray, "muTrayClose", LangText(0, 194));
    connect(close, &QAction::triggered, this, [this] {
        FQuitting = true;
        if (FWindow) {
            if (!FWindow->isVisible()) FWindow->show();
            // When the close is refused, FQuitting is reset, so later closes hide the window to
            // the tray again.
            if (!FWindow->close()) FQuitting = false; // the user kept unsaved work
        }
    });
    connect(pmTray, &QMenu::aboutToShow, this, &TCaptureController::UpdateTrayMenu);
}

void TCaptureController::UpdateTrayMenu() {
    const auto item = [this](const char* Name) { return pmTray->findChild<QAction*>(QString::fromLatin1(Name)); };
    if (QAction* a = item("muTrayCaptureCursor")) a->setChecked(CaptureSetting(kCaptureCellPointer) != 0);
    if (QAction* a = item("muTrayShowMainWindow"))
        a->setText(LangText(0, FWindow && FWindow->isVisible() ? 195 : 196));
    const struct {
        const char* name;
        int text, row;
    } keyed[] = {{"muTrayCaptureRegion", 1, 5},
                 {"muTrayCaptureActiveWindow", 5, 7},
                 {"muTrayCaptureMenu", 6, 6},
                 {"muTrayCaptureFullScreen", 7, 8}};
    // Only these four items show hot keys; their rows match SnapModeOfHotKeyRow.
    for (const auto& k : keyed)
        if (QAction* a = item(k.name)) a->setText(TrayCaptureCaption(LangText(kSection, k.text), k.row));
}

void TCaptureController::TrayCaptureItem(TSnapMode Mode) {
    if (ModalDialogOpen()) return Message(LangText(kSection, 31));
    // From the tray the active window would be the tray itself.
    if (Mode == smActiveWindow) return Message(LangText(kSection, 29));
    // After the menu has closed and its event has been handled.
    QTimer::singleShot(0, this, [this, Mode] { StartCapture(Mode); });
}

void TCaptureController::CaptureFixedRegion(bool CtrlHeld) {
    if (ModalDialogOpen()) return Message(LangText(kSection, 31));
    // The dialog shows unless the "no size dialog" option is on, or when Ctrl is held. A stored
    // width of 0 means the size was never set, and both edits then start at 100.
    if (!CaptureSetting(kCaptureCellNoSizeDialog) || CtrlHeld) {
        const QSize screen = FGrabber ? FGrabber->ScreenRect().size() : QSize(1, 1);
        TfrmSnapInputSize dlg(FWindow, screen);
        const bool stored = CaptureSetting(kCaptureCellFixWidth) != 0;
        dlg.editWidth->setValue(stored ? CaptureSetting(kCaptureCellFixWidth) : 100);
        dlg.editHeight->setValue(stored ? CaptureSetting(kCaptureCellFixHeight) : 100);
        dlg.chkNotAutoPopup->setChecked(CaptureSetting(kCaptureCellNoSizeDialog) != 0);
        if (dlg.exec() != QDialog::Accepted) return;
        SetCaptureSetting(kCaptureCellFixWidth, dlg.editWidth->value());
        SetCaptureSetting(kCaptureCellFixHeight, dlg.editHeight->value());
        SetCaptureSetting(kCaptureCellNoSizeDialog, dlg.chkNotAutoPopup->isChecked() ? -1 : 0);
    }
    // When the dialog is skipped, the stored sizes are used as they are.
    StartCapture(smFixRect, CaptureSetting(kCaptureCellFixWidth), CaptureSetting(kCaptureCellFixHeight));
}

void TCaptureController::ListenTo(TInstanceServer* Server) {
    if (Server) connect(Server, &TInstanceServer::CaptureFileRequested, this, &TCaptureController::OpenCaptureFile);
}

void TCaptureController::OpenCaptureFile(const QString& FileName) {
    QFile f(FileName);
    TClipboardPicture pic;
    // The size is checked before opening; a missing file has size 0, fails to open and gets the
    // read error.
    if (f.size() <= (int64_t(1) << 30) && f.open(QIODevice::ReadOnly)) pic = DecodeClipboardImage(f.readAll());
    else pic.Error = QStringLiteral("cannot read the capture");
    f.close();
    // Only the hand-over files of the capture command are ours to remove.
    const QFileInfo info(FileName);
    // Removal happens before the window checks below, so a matching hand-over file is deleted even
    // when it cannot be shown.
    if (info.fileName().startsWith(QLatin1String("varnoti-capture-")) &&
        info.absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath())
        QFile::remove(FileName);
    if (!FWindow) return;
    BringToFront(FWindow);
    if (!pic.Ok()) return Message(pic.Error);
    FWindow->Commands()->OpenPictureAsking(pic.Bitmap);
}

void TCaptureController::HotKeyPressed(quint32 Id) {
    const int row = HotKeyRowOfId(Id);
    if (row < 0) return;
    const int mode = SnapModeOfHotKeyRow(row);
    if (mode < 0) return;
    if (ModalDialogOpen()) return Message(LangText(kSection, 31));
    // Set for the length of the capture; the end of StartCapture clears it again.
    FCaptureByHotkey = true;
    StartCapture(TSnapMode(mode));
}

void TCaptureController::Countdown(const QString& Text) {
    // Blocks, checking every 50 ms with events processed, until the countdown window closes; zero
    // or fewer seconds skips it.
    if (CountdownSeconds <= 0) return;
    TCountdownWindow w(CountdownSeconds, Text);
    w.show();
    while (w.Running()) Pause(50);
}

// Full screen, active window and menu are taken at once; the other modes freeze the screen and run
// the picker, with Width and Height giving the fixed-region size. Empty is set only when the
// active window or the menu was not found.
bool TCaptureController::Take(TSnapMode Mode, bool Pointer, int Width, int Height, bool& Empty) {
    Empty = false;
    switch (Mode) {
    case smFullScreen: return FSnap->SnapFullScreen(Pointer);
    case smActiveWindow: {
        bool exists = false;
        const bool ok = FSnap->SnapActiveWindow(Pointer, exists);
        Empty = !exists;
        return ok;
    }
    case smMenu: {
        bool exists = false;
        const bool ok = FSnap->SnapMenu(Pointer, exists);
        Empty = !exists;
        return ok;
    }
    default: break;
    }
    FSnap->InitBitmap();
    TFrozenScreen frozen;
    if (!FSnap->Freeze(Pointer, frozen)) return false;
    TSnapSession session(Mode, std::move(frozen), Width, Height);
    session.SetStrings(FSnap->FStrings);
    if (!RunPicker(session)) return false;
    FSnap->FBitmap = session.Result();
    return !FSnap->FBitmap.Empty();
}

// The order is: hide the window, countdown, take, show again, deliver. Messages are only shown for
// the non-picker modes; in rect, polygon, fixed-region and window modes a failure, such as a
// cancelled picker, ends without a message.
bool TCaptureController::StartCapture(TSnapMode Mode, int Width, int Height) {
    LastDelivered = false;
    if (!FSnap) {
        Message(QStringLiteral("Screen capture is not available on this desktop."));
        return false;
    }
    if (FCapturing) return false; // one capture at a time
    FCapturing = true;
    // A minimised window is off the screen already: nothing to wait for.
    const bool wasVisible = FWindow && FWindow->isVisible() && !FWindow->isMinimized();
    LastHideWait = THideWait::None;
    if (wasVisible) HideForCapture();
    const bool pointer = CaptureSetting(kCaptureCellPointer) != 0;
    // The menu mode always counts down with text 26; other modes count down only when the pointer
    // is captured, with text 25.
    if (Mode == smMenu) Countdown(LangText(kSection, 26));
    else if (pointer) Countdown(LangText(kSection, 25));
    bool empty = false;
    const bool ok = Take(Mode, pointer, Width, Height, empty);
    // The window is shown again before delivery, so DeliverCapture can bring it to the front or
    // paste into it.
    if (wasVisible) FWindow->show();
    if (ok) {
        DeliverCapture(FSnap->FBitmap);
        LastDelivered = true;
    } else if (empty && (Mode == smActiveWindow || Mode == smMenu)) {
        if (FWindow && !FWindow->isVisible()) BringToFront(FWindow);
        Message(LangText(kSection, Mode == smMenu ? 27 : 28));
    } else if (!FSnap->LastError.isEmpty() && Mode != smRect && Mode != smPolygon && Mode != smFixRect &&
               Mode != smWindow) {
        Message(FSnap->LastError);
    }
    FCaptureByHotkey = false;
    FCapturing = false;
    return LastDelivered;
}

void TCaptureController::HideForCapture() {
    auto* watch = dynamic_cast<IWindowWatch*>(FGrabber.get());
    const auto window = static_cast<uint32_t>(FWindow->winId());
    // The frame is looked up before hide(), while the window is still mapped; WindowShown then
    // watches that frame.
    const uint32_t frame = watch ? watch->FrameOf(window) : 0;
    FWindow->hide();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const TWindowShown shown = watch ? watch->WindowShown(window, frame) : TWindowShown::Unknown;
        if (shown == TWindowShown::Gone) break;
        // The time left of HideDelayMs: with 300 ms and 120 ms already passed, 180 ms remain,
        // either to pause (Unknown) or to keep polling.
        const int left = HideDelayMs - static_cast<int>(clock.elapsed());
        // Without a watch, or when the state cannot be told, it just waits out the rest of
        // HideDelayMs.
        if (shown == TWindowShown::Unknown) {
            LastHideWait = THideWait::Paused;
            Pause(left);
            return;
        }
        if (left <= 0) {
            LastHideWait = THideWait::TimedOut;
            return;
        }
        // The window manager takes the frame down on its own time.
        QApplication::processEvents();
        QThread::msleep(1);
    }
    LastHideWait = THideWait::Watched;
    // Only reachable through Gone, which only a watch reports, so watch is not null here; with a
    // compositor it waits one more frame for the screen to be redrawn.
    if (watch->CompositorRunning()) Pause(CompositorFrameMs);
}

void TCaptureController::DeliverCapture(const TBitmap32& B) {
    int output = CaptureSetting(kCaptureCellOutput);
    // Outputs 2 and 3 store the picture in the gallery in the chosen format; 3 also opens the
    // stored file in the editor. A failed store shows the error and delivers nothing else.
    if ((output == 2 || output == 3) && GalleryOutputsAvailable()) {
        QString error;
        const QString path = StoreCaptureInGallery(B, CaptureSetting(kCaptureCellFormat), &error);
        if (path.isEmpty()) {
            Message(error);
        } else if (output == 3 && FWindow) {
            FWindow->Commands()->OpenFileAsking(path);
            BringToFront(FWindow);
        }
        return;
    }
    // Without a gallery the capture goes to the editor.
    if (output == 2 || output == 3) output = 0;
    // Clipboard (1), insert (4) and the case without a window all put the picture on the
    // clipboard; insert then pastes it into the current picture through TClipboardCommands, if one
    // exists.
    if (output == 1 || output == 4 || !FWindow) {
        SystemClipboard().SetMimeData(std::make_unique<TEditorMimeData>(std::make_shared<const TBitmap32>(B)));
        if (output != 4 || !FWindow) return;
        if (auto* c = FWindow->findChild<TClipboardCommands*>()) c->PasteImageFromClipboard();
        return;
    }
    FWindow->Commands()->OpenPictureAsking(B);
    BringToFront(FWindow);
}

void TCaptureController::PickColorToDialog() {
    if (!FSnap) return;
    TFrozenScreen frozen;
    // The screen is frozen without the pointer so the pointer cannot cover the pixel being picked.
    if (!FSnap->Freeze(false, frozen)) return Message(FSnap->LastError);
    TSnapSession session(smPickColor, std::move(frozen));
    session.FTakeColor = true;
    session.SetStrings(FSnap->FStrings);
    if (!RunPicker(session) || session.Result().Empty()) return;
    // In colour mode the result is a picture whose pixel (0, 0) holds the chosen colour.
    ShowColorPickerDialog(FWindow, ColorOfPixel(session.Result().Pixel(0, 0)));
}

void TCaptureController::StartPickColor(const QString& Source, TPickColorDone Done) {
    // Does nothing while a capture or another pick is running; the window it opens is not modal,
    // so FShowColor tracks it until Finished.
    if (!FSnap || FCapturing || FShowColor) return; // one at a time
    TFrozenScreen frozen;
    if (!FSnap->Freeze(false, frozen)) return Message(FSnap->LastError);
    auto* w = new TfrmShowColor(std::move(frozen), PickColorSourceOf(Source));
    FShowColor = w;
    connect(w, &TfrmShowColor::Finished, this, [this, w, Done = std::move(Done)](bool Taken, TColor C) {
        FShowColor = nullptr;
        w->deleteLater();
        if (!Taken) return;
        // Source 99 opens the colour-code dialog instead of calling Done.
        if (w->Source() == 99) ShowColorPickerDialog(FWindow, C);
        else if (Done) Done(C);
    });
    w->Begin();
}

void ShowColorPickerDialog(QWidget* Parent, TColor CV) {
    QDialog dlg(Parent);
    dlg.setObjectName(QStringLiteral("frmColorPicker"));
    dlg.setWindowTitle(LangText(kSection, 19));
    auto* g = new QGridLayout(&dlg);
    // ColorPickerTexts gives five codes in the order of labels; texts[0] is also put into the
    // swatch's rgb() style.
    const QStringList texts = ColorPickerTexts(CV);
    const char* labels[] = {"RGB:", "INTEGER:", "HTML:", "C/C++:", "DELPHI:"};
    auto* swatch = new QLabel(&dlg);
    swatch->setFixedSize(60, 60);
    swatch->setStyleSheet(QStringLiteral("background: rgb(%1); border: 1px solid black;").arg(texts[0]));
    g->addWidget(swatch, 0, 3, 3, 1);
    auto* chkAutoClose = new QCheckBox(QObject::tr("Close after copying"), &dlg);
    chkAutoClose->setObjectName(QStringLiteral("chkAutoClose"));
    chkAutoClose->setChecked(CaptureSetting(kCaptureCellAutoClose) != 0);
    // The auto-close option is saved the moment it is clicked, not when the dialog closes.
    QObject::connect(chkAutoClose, &QCheckBox::clicked,
                     [](bool On) { SetCaptureSetting(kCaptureCellAutoClose, On ? -1 : 0); });
    for (int i = 0; i < 5; ++i) {
        g->addWidget(new QLabel(QString::fromLatin1(labels[i]), &dlg), i, 0);
        auto* e = new QLineEdit(texts[i], &dlg);
        e->setObjectName(QStringLiteral("editColor%1").arg(i + 1));
        e->setReadOnly(true);
        g->addWidget(e, i, 1);
        auto* b = new QPushButton(QObject::tr("Copy"), &dlg);
        b->setObjectName(QStringLiteral("btnCopyColor%1").arg(i + 1));
        g->addWidget(b, i, 2);
        const QString text = texts[i];
        // Capturing dlg by reference works because exec() blocks and the buttons are destroyed
        // along with the dialog.
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, chkAutoClose, text] {
            auto data = std::make_unique<QMimeData>();
            data->setText(text);
            SystemClipboard().SetMimeData(std::move(data));
            if (chkAutoClose->isChecked()) dlg.accept();
        });
    }
    g->addWidget(chkAutoClose, 5, 0, 1, 3);
    dlg.exec();
}

} // namespace varnoti
