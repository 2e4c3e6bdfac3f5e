/*
 * Builds the options dialog and ties its controls to row 1 of the configuration table and to the
 * capture hot-key table. The controls are filled once, on first show. While FPending is set during
 * filling, hot-key boxes that are checked register nothing. The start choice is stored as soon as
 * its radio buttons change, and hot keys are registered as their boxes or fields change. The other
 * controls are written back only when a dialog that was shown closes. Messages, questions and file
 * choices go through replaceable callbacks, with message boxes or a file dialog otherwise. Free
 * functions hold the hot-key character rules and the gallery-backup unpacker slot.
 */
#include "app/OptionsForm.h"

#include "app/AppHotKeys.h"
#include "app/ApplyLanguage.h"
#include "app/Global.h"
#include "app/Language.h"
#include "app/StartUp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace varnoti {

namespace {

TCell* HotKeyCell(int Row, int Cell) {
    // Returns null when the table is missing or the row is out of range. Otherwise the row is
    // padded with zero cells up to kHotKeyCellCount, so any cell below that index can be read.
    if (!HotKeyTable || Row < 0 || Row >= HotKeyTable->ItemCount()) return nullptr;
    TRow* r = HotKeyTable->Items(Row);
    while (r->ItemCount() < kHotKeyCellCount) r->AddItem(0);
    return r->Items(Cell);
}

bool Flag(const TCell* C) {
    // A missing cell, or one whose AsBool throws, reads as off.
    try {
        return C && C->AsBool();
    } catch (const std::exception&) {
        return false;
    }
}

int Int(const TCell* C) {
    // A missing or empty cell, or one whose Value throws, reads as 0.
    try {
        return C && !C->RawText().isEmpty() ? C->Value() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

TCell* Row1(int Cell) {
    // Null unless the table has a row 1 that already holds Cell. SetRow1Bool and the other writers
    // then do nothing.
    if (!ConfigTable || ConfigTable->ItemCount() < 2 || ConfigTable->Items(1)->ItemCount() <= Cell) return nullptr;
    return ConfigCell(1, Cell);
}
void SetRow1Bool(int Cell, bool Value) {
    if (TCell* c = Row1(Cell)) c->SetAsBool(Value);
}

void Inform(const TMessageSink& Sink, const QString& Text) {
    // The sink replaces the message box when it is set.
    if (Sink) Sink(Text);
    else QMessageBox::information(QApplication::activeWindow(), ProductTitle, Text);
}

TGalleryBackupUnpacker& UnpackerSlot() {
    // A function-local static: it is made on first use and shared by the setter and the getter
    // below.
    static TGalleryBackupUnpacker unpacker;
    return unpacker;
}

// Rows of the capture keys as the tab lists them, with their texts (section 7).
constexpr struct {
    // Row is the hot-key table row, 5 to 8, and also the control slot plus 5. Text is the language
    // entry in section 7, and Fallback is used when no entry is found.
    int Row;
    int Text;
    const char* Fallback;
} kHotKeyRows[4] = {{5, 35, "Capture a region"},
                    {7, 36, "Capture the active window"},
                    {6, 37, "Capture a menu"},
                    {8, 38, "Capture the full screen"}};

// Row 1 cells.
constexpr int kCellOpenLast = 30, kCellOpenDefault = 32, kCellDefaultImage = 33, kCellWheel = 35,
              kCellAutoFit = 45, kCellShowColor = 47, kCellNoJpegOptions = 48, kCellNoDataFile = 49;

} // namespace

int HotKeyCodeOfChar(int Char) {
    // Digits and capital letters are their own codes, and lower-case letters map to capitals, so
    // 'q' gives 'Q'. Three bracket and backslash characters map to key constants. Anything else
    // gives 0, which callers take as refused.
    if (Char >= '0' && Char <= '9') return Char;
    if (Char >= 'A' && Char <= 'Z') return Char;
    if (Char >= 'a' && Char <= 'z') return Char - 'a' + 'A';
    switch (Char) {
    case '[': return kKeyBracketLeft;
    case '\\': return kKeyBackslash;
    case ']': return kKeyBracketRight;
    default: return 0;
    }
}

QString HotKeyCharOf(int Key) {
    // Reverses HotKeyCodeOfChar for the codes it produces. Any other code, 0 included, gives an
    // empty text.
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return QString(QChar(Key));
    switch (Key) {
    case kKeyBracketLeft: return QStringLiteral("[");
    case kKeyBackslash: return QStringLiteral("\\");
    case kKeyBracketRight: return QStringLiteral("]");
    default: return QString();
    }
}

// Unchecking unregisters the row. Checking registers it with 0 as the key argument. When that
// fails, the user is told and the row is stored as off. The state actually stored is returned, so
// the caller can show it. A missing row stores nothing and returns false.
bool EnableAppHotKey(int Row, bool Checked, const TMessageSink& Message) {
    TCell* enabled = HotKeyCell(Row, 0);
    if (!enabled) return false;
    if (!Checked) {
        UnregisterAppHotKey(Row);
    } else if (!RegisterAppHotKey(Row, 0)) {
        Inform(Message, LangTextOr(0, 106, "This hot key is already used by another program."));
        Checked = false;
    }
    enabled->SetAsBool(Checked);
    return Checked;
}

// Returns the accepted key code, or 0 when the character is refused, the row is missing or
// registration fails. A disabled row only stores the key in cell 2, without registering anything.
int ChangeAppHotKey(int Row, int Char, const TMessageSink& Message) {
    const int key = HotKeyCodeOfChar(Char);
    TCell* enabled = HotKeyCell(Row, 0);
    if (key == 0 || !enabled) return 0;
    if (!Flag(enabled)) {
        HotKeyCell(Row, 2)->SetValue(key);
        return key;
    }
    UnregisterAppHotKey(Row);
    if (RegisterAppHotKey(Row, key)) return key;
    Inform(Message, LangTextOr(0, 107, "This hot key is already used by another program. Please choose another key."));
    // The old key was given up for the new one: take it back, so the row
    // works as the table says it does.
    if (!RegisterAppHotKey(Row, 0)) enabled->SetAsBool(false);
    return 0;
}

// Setting an empty unpacker disables the gallery repair: the constructor and btnRepairGalleryClick
// both test it.
void SetGalleryBackupUnpacker(TGalleryBackupUnpacker Unpacker) { UnpackerSlot() = std::move(Unpacker); }
const TGalleryBackupUnpacker& GalleryBackupUnpacker() { return UnpackerSlot(); }

TfrmOption::TfrmOption(QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(LangTextOr(1, 290, "Options"));
    auto* v = new QVBoxLayout(this);
    pgOptions = new QTabWidget(this);
    pgOptions->setObjectName(QStringLiteral("pgOptions"));
    v->addWidget(pgOptions);

    // Start.
    auto* tabStart = new QWidget(pgOptions);
    tabStart->setObjectName(QStringLiteral("tabStart"));
    auto* vs = new QVBoxLayout(tabStart);
    auto* lblSoftwareStarting = new QLabel(LangTextOr(1, 101, "At start", true), tabStart);
    lblSoftwareStarting->setObjectName(QStringLiteral("lblSoftwareStarting"));
    vs->addWidget(lblSoftwareStarting);
    rdoCreateNewImage = new QRadioButton(LangTextOr(1, 102, "Create a blank picture"), tabStart);
    rdoCreateNewImage->setObjectName(QStringLiteral("rdoCreateNewImage"));
    rdoOpenLastImage = new QRadioButton(LangTextOr(1, 103, "Open the most recent picture"), tabStart);
    rdoOpenLastImage->setObjectName(QStringLiteral("rdoOpenLastImage"));
    rdoOpenDefaultImage = new QRadioButton(LangTextOr(1, 104, "Open the default picture"), tabStart);
    rdoOpenDefaultImage->setObjectName(QStringLiteral("rdoOpenDefaultImage"));
    for (QRadioButton* r : {rdoCreateNewImage, rdoOpenLastImage, rdoOpenDefaultImage}) {
        vs->addWidget(r);
        // Only the button being turned on reacts, so one change of choice stores once rather than
        // for both the old and the new button.
        connect(r, &QRadioButton::toggled, this, [this](bool On) {
            if (On) StartRadioClick();
        });
    }
    auto* lblDefaultImage = new QLabel(LangTextOr(1, 105, "Default picture", true), tabStart);
    lblDefaultImage->setObjectName(QStringLiteral("lblDefaultImage"));
    vs->addWidget(lblDefaultImage);
    auto* hd = new QHBoxLayout;
    editDefaultImagePath = new QLineEdit(tabStart);
    editDefaultImagePath->setObjectName(QStringLiteral("editDefaultImagePath"));
    editDefaultImagePath->setReadOnly(true);
    editDefaultImagePath->setMinimumWidth(300);
    btnSelectDefaultImage = new QPushButton(QStringLiteral("..."), tabStart);
    btnSelectDefaultImage->setObjectName(QStringLiteral("btnSelectDefaultImage"));
    btnSelectDefaultImage->setFixedWidth(32);
    hd->addWidget(editDefaultImagePath, 1);
    hd->addWidget(btnSelectDefaultImage);
    vs->addLayout(hd);
    vs->addStretch(1);
    connect(btnSelectDefaultImage, &QPushButton::clicked, this, [this] { btnSelectDefaultImageClick(); });
    pgOptions->addTab(tabStart, LangTextOr(1, 112, "Start"));

    // General.
    auto* tabGeneral = new QWidget(pgOptions);
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    auto* vg = new QVBoxLayout(tabGeneral);
    auto* lblScrollingMouse = new QLabel(LangTextOr(1, 108, "Mouse wheel over the picture", true), tabGeneral);
    lblScrollingMouse->setObjectName(QStringLiteral("lblScrollingMouse"));
    vg->addWidget(lblScrollingMouse);
    auto* hw = new QHBoxLayout;
    rdoScrollingImage = new QRadioButton(LangTextOr(1, 109, "Scroll"), tabGeneral);
    rdoScrollingImage->setObjectName(QStringLiteral("rdoScrollingImage"));
    rdoScalingImage = new QRadioButton(LangTextOr(1, 110, "Zoom"), tabGeneral);
    rdoScalingImage->setObjectName(QStringLiteral("rdoScalingImage"));
    rdoAutoSelect = new QRadioButton(LangTextOr(1, 111, "Automatic"), tabGeneral);
    rdoAutoSelect->setObjectName(QStringLiteral("rdoAutoSelect"));
    for (QRadioButton* r : {rdoScrollingImage, rdoScalingImage, rdoAutoSelect}) hw->addWidget(r);
    hw->addStretch(1);
    vg->addLayout(hw);
    chkAutoFitWindow = new QCheckBox(LangTextOr(1, 394, "Fit newly opened pictures to the window"), tabGeneral);
    chkAutoFitWindow->setObjectName(QStringLiteral("chkAutoFitWindow"));
    vg->addWidget(chkAutoFitWindow);
    chkNotUseJpgOption = new QCheckBox(LangTextOr(1, 390, "Ask for options when saving JPEG pictures"), tabGeneral);
    chkNotUseJpgOption->setObjectName(QStringLiteral("chkNotUseJpgOption"));
    vg->addWidget(chkNotUseJpgOption);
    auto* lblNotUseJpgOption = new QLabel(LangTextOr(1, 391, ""), tabGeneral);
    lblNotUseJpgOption->setObjectName(QStringLiteral("lblNotUseJpgOption"));
    lblNotUseJpgOption->setIndent(20);
    vg->addWidget(lblNotUseJpgOption);
    chkShowColorValueInStatusBar = new QCheckBox(LangTextOr(1, 393, "Show the colour under the pointer"), tabGeneral);
    chkShowColorValueInStatusBar->setObjectName(QStringLiteral("chkShowColorValueInStatusBar"));
    // Hidden, yet it is still filled in FormShow and stored in done like the visible boxes.
    chkShowColorValueInStatusBar->setVisible(false);
    vg->addWidget(chkShowColorValueInStatusBar);
    vg->addStretch(1);
    pgOptions->addTab(tabGeneral, LangTextOr(1, 113, "General"));

    // Capture keys, in the order of the tray menu.
    auto* tabCapture = new QWidget(pgOptions);
    tabCapture->setObjectName(QStringLiteral("tabCapture"));
    auto* gc = new QGridLayout(tabCapture);
    for (int i = 0; i < 4; ++i) {
        const int row = kHotKeyRows[i].Row;
        // Controls are indexed by row - 5, so row 7 lands in slot 2 even though it is listed
        // second.
        QCheckBox*& box = chkHotKey[row - 5];
        QLineEdit*& edit = editHotKey[row - 5];
        box = new QCheckBox(LangTextOr(7, kHotKeyRows[i].Text, kHotKeyRows[i].Fallback), tabCapture);
        box->setObjectName(QStringLiteral("chkHotKey%1").arg(row));
        // The "tag" property carries the hot-key row; eventFilter reads it from the field it
        // watches to know which row a key belongs to.
        box->setProperty("tag", row);
        auto* fixed = new QLabel(QStringLiteral("Ctrl + Shift +"), tabCapture);
        edit = new QLineEdit(tabCapture);
        edit->setObjectName(QStringLiteral("editHotKey%1").arg(row));
        edit->setProperty("tag", row);
        edit->setFixedWidth(40);
        edit->setAlignment(Qt::AlignCenter);
        // Key presses in the field reach eventFilter first and are consumed there, so typed text
        // never lands in the field directly.
        edit->installEventFilter(this);
        gc->addWidget(box, i, 0);
        gc->addWidget(fixed, i, 1);
        gc->addWidget(edit, i, 2);
        connect(box, &QCheckBox::toggled, this, [this, row](bool On) { HotKeyBoxClick(row, On); });
    }
    gc->setColumnStretch(3, 1);
    gc->setRowStretch(4, 1);
    pgOptions->addTab(tabCapture, LangTextOr(1, 389, "Capture"));

    // Other: the gallery repair and the data-file switch, kept off screen.
    auto* tabOther = new QWidget(pgOptions);
    tabOther->setObjectName(QStringLiteral("tabOther"));
    auto* vo = new QVBoxLayout(tabOther);
    btnRepairGallery = new QPushButton(LangTextOr(5, 20, "Repair Gallery"), tabOther);
    btnRepairGallery->setObjectName(QStringLiteral("btnRepairGallery"));
    chkNotSaveDataFile = new QCheckBox(LangTextOr(1, 115, "Do not save the editing data file"), tabOther);
    chkNotSaveDataFile->setObjectName(QStringLiteral("chkNotSaveDataFile"));
    chkNotSaveDataFile->setVisible(false);
    auto* lblNotSaveDataFile = new QLabel(LangTextOr(1, 129, ""), tabOther);
    lblNotSaveDataFile->setObjectName(QStringLiteral("lblNotSaveDataFile"));
    lblNotSaveDataFile->setVisible(false);
    vo->addWidget(btnRepairGallery);
    vo->addWidget(chkNotSaveDataFile);
    vo->addWidget(lblNotSaveDataFile);
    vo->addStretch(1);
    connect(btnRepairGallery, &QPushButton::clicked, this, [this] { btnRepairGalleryClick(); });
    pgOptions->addTab(tabOther, LangTextOr(1, 114, "Other"));

    const QString gallery = GalleryFolder();
    // The repair button is usable only when an unpacker is set and the gallery folder holds
    // Backup.db. The Other tab is hidden in any case.
    btnRepairGallery->setEnabled(GalleryBackupUnpacker() && !gallery.isEmpty() &&
                                 QFileInfo::exists(QDir(gallery).filePath(QStringLiteral("Backup.db"))));
    // The capture tab appears only for EditionCode 4 or 5, the same test FormShow uses before
    // filling the hot-key controls.
    pgOptions->setTabVisible(pgOptions->indexOf(tabCapture), EditionCode == 4 || EditionCode == 5);
    pgOptions->setTabVisible(pgOptions->indexOf(tabOther), false);
    pgOptions->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* btnClose = new QPushButton(LangTextOr(1, 47, "OK"), this);
    btnClose->setObjectName(QStringLiteral("btnOk"));
    btnClose->setDefault(true);
    buttons->addWidget(btnClose);
    v->addLayout(buttons);
    // This is the only button, and it accepts; done() then stores the remaining controls.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Goes to the ShowMessage callback when it is set, otherwise to a message box.
void TfrmOption::Message(const QString& Text) { Inform(ShowMessage, Text); }

void TfrmOption::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // Controls are filled on the first show only, so showing the same dialog again keeps the
    // choices made in it.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmOption::FormShow() {
    FPending = true;
    editDefaultImagePath->setText(ConfigTable ? ConfigPath(1, kCellDefaultImage) : QString());
    // The default-picture flag wins over the most-recent flag. With neither set, a blank picture
    // is chosen.
    QRadioButton* start = Flag(Row1(kCellOpenDefault)) ? rdoOpenDefaultImage
                          : Flag(Row1(kCellOpenLast))  ? rdoOpenLastImage
                                                       : rdoCreateNewImage;
    // Checking from code runs the start handler: it stores the same values.
    FPending = false;
    // setChecked runs StartRadioClick only when the button actually changes. The direct call also
    // stores the flags and sets the path controls when the right button was already checked.
    start->setChecked(true);
    StartRadioClick();
    // FPending is set again, so the hot-key boxes checked below do not register keys.
    FPending = true;
    start->setFocus();
    // A cell value of 1 selects scrolling, 2 selects zooming, and anything else automatic,
    // matching what done() writes back.
    const int wheel = Int(Row1(kCellWheel));
    (wheel == 1 ? rdoScrollingImage : wheel == 2 ? rdoScalingImage : rdoAutoSelect)->setChecked(true);
    // The cell holds the opposite of the box: when it is set, no JPEG options are asked for.
    chkNotUseJpgOption->setChecked(!Flag(Row1(kCellNoJpegOptions)));
    chkNotSaveDataFile->setChecked(Flag(Row1(kCellNoDataFile)));
    chkAutoFitWindow->setChecked(Flag(Row1(kCellAutoFit)));
    chkShowColorValueInStatusBar->setChecked(Flag(Row1(kCellShowColor)));
    if (EditionCode == 4 || EditionCode == 5) {
        for (int row = 5; row <= 8; ++row) {
            chkHotKey[row - 5]->setChecked(Flag(HotKeyCell(row, 0)));
            editHotKey[row - 5]->setText(HotKeyCharOf(Int(HotKeyCell(row, 2))));
        }
    }
    FPending = false;
}

void TfrmOption::StartRadioClick() {
    // Both start flags follow the radio buttons at once, not on close. The path field and its
    // button are usable only with the default-picture choice.
    SetRow1Bool(kCellOpenDefault, rdoOpenDefaultImage->isChecked());
    SetRow1Bool(kCellOpenLast, rdoOpenLastImage->isChecked());
    editDefaultImagePath->setEnabled(rdoOpenDefaultImage->isChecked());
    btnSelectDefaultImage->setEnabled(rdoOpenDefaultImage->isChecked());
}

void TfrmOption::btnSelectDefaultImageClick() {
    // AskDefaultImage replaces the file dialog when it is set. An empty answer changes nothing.
    const QString f = AskDefaultImage ? AskDefaultImage()
                                      : QFileDialog::getOpenFileName(this, QString(), QString(), OpenDialogFilter());
    if (f.isEmpty()) return;
    QCoreApplication::processEvents();
    editDefaultImagePath->setText(f);
    // The path is stored only when row 1 holds the cell; otherwise the field shows it but nothing
    // is kept.
    if (Row1(kCellDefaultImage)) SetConfigPath(1, kCellDefaultImage, f);
}

void TfrmOption::HotKeyBoxClick(int Row, bool Checked) {
    // FPending keeps both filling and the setChecked below from re-entering. The box is then set
    // to the state actually stored, for example unchecked when the key is already taken.
    if (FPending) return;
    FPending = true;
    const bool on = EnableAppHotKey(Row, Checked, ShowMessage);
    chkHotKey[Row - 5]->setChecked(on);
    FPending = false;
}

void TfrmOption::editHotKeyKeyPress(int Row, int Char) {
    // Rows outside 5 to 8 have no field. The field shows the key only when it was accepted, so a
    // refused character leaves the old text in place.
    if (Row < 5 || Row > 8) return;
    const int key = ChangeAppHotKey(Row, Char, ShowMessage);
    if (key != 0) editHotKey[Row - 5]->setText(HotKeyCharOf(key));
}

bool TfrmOption::eventFilter(QObject* Watched, QEvent* E) {
    if (E->type() == QEvent::KeyPress) {
        const QVariant tag = Watched->property("tag");
        auto* k = static_cast<QKeyEvent*>(E);
        // Moving between the controls and closing stay as they are; every
        // other key is either the new hot key or dropped.
        if (tag.isValid() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab && k->key() != Qt::Key_Escape &&
            k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) {
            const QString t = k->text();
            if (t.size() == 1) editHotKeyKeyPress(tag.toInt(), t.at(0).unicode());
            return true;
        }
    }
    return QDialog::eventFilter(Watched, E);
}

void TfrmOption::btnRepairGalleryClick() {
    // Needs both an unpacker and a gallery folder. AskYesNo replaces the question box when it is
    // set, and the box defaults to No. Success is reported; a failed unpack shows nothing here.
    const TGalleryBackupUnpacker& unpack = GalleryBackupUnpacker();
    const QString gallery = GalleryFolder();
    if (!unpack || gallery.isEmpty()) return;
    const QString question = LangTextOr(5, 22, "Restore the gallery from its backup?");
    const bool yes = AskYesNo ? AskYesNo(question)
                              : QMessageBox::question(this, ProductTitle, question, QMessageBox::Yes | QMessageBox::No,
                                                      QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    if (unpack(QDir(gallery).filePath(QStringLiteral("Backup.db")), gallery))
        Message(LangTextOr(5, 21, "The gallery has been restored from its backup."));
}

// The wheel, JPEG, data-file, fit and colour choices are stored on any close, whether accepted or
// rejected. A dialog that was never shown closes without storing anything.
void TfrmOption::done(int R) {
    // Controls that were never filled hold nothing to store.
    if (!FShown) return QDialog::done(R);
    // Zooming is stored as 2, scrolling as 1 and automatic as 0.
    if (TCell* c = Row1(kCellWheel))
        c->SetValue(rdoScalingImage->isChecked() ? 2 : rdoScrollingImage->isChecked() ? 1 : 0);
    SetRow1Bool(kCellNoJpegOptions, !chkNotUseJpgOption->isChecked());
    SetRow1Bool(kCellNoDataFile, chkNotSaveDataFile->isChecked());
    SetRow1Bool(kCellAutoFit, chkAutoFitWindow->isChecked());
    SetRow1Bool(kCellShowColor, chkShowColorValueInStatusBar->isChecked());
    QDialog::done(R);
}

} // namespace varnoti
