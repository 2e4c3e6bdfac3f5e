#pragma once
// TfrmOption: the settings dialog. Start picture, mouse wheel, the JPEG
// options question, fitting new pictures to the window, and the four
// capture hot keys, which are registered as soon as they are edited.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace varnoti {

// Key codes the hot-key table uses for the bracket and backslash keys (the
// codes 91 to 93 are the logo and menu keys).
inline constexpr int kKeyBracketLeft = 219;
inline constexpr int kKeyBackslash = 220;
inline constexpr int kKeyBracketRight = 221;

// The key code a typed character stands for in a hot-key edit: digits,
// letters (as capitals) and "[", "\", "]"; 0 for anything else.
int HotKeyCodeOfChar(int Char);
// The character an edit shows for a stored key code (empty for none).
QString HotKeyCharOf(int Key);

// Messages of the hot-key operations; an information box unless replaced.
using TMessageSink = std::function<void(const QString& Text)>;

// Switches row Row on (registers its stored key) or off. Returns the state
// the row ended in: false when the key could not be had (and says so).
bool EnableAppHotKey(int Row, bool Checked, const TMessageSink& Message = {});
// A character typed for row Row. Returns the key code taken, or 0 when the
// character is not a key or the key could not be registered (said so; the
// row keeps its old key, registered again).
int ChangeAppHotKey(int Row, int Char, const TMessageSink& Message = {});

// Restores the gallery from its backup archive. The gallery is not part of
// the editor yet: until it installs an unpacker, the repair button stays off.
using TGalleryBackupUnpacker = std::function<bool(const QString& BackupFile, const QString& GalleryDir)>;
void SetGalleryBackupUnpacker(TGalleryBackupUnpacker Unpacker);
const TGalleryBackupUnpacker& GalleryBackupUnpacker();

class TfrmOption : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOption(QWidget* Parent = nullptr);

    // Questions and messages; the usual boxes unless replaced (tests).
    TMessageSink ShowMessage;
    std::function<bool(const QString& Text)> AskYesNo;
    std::function<QString()> AskDefaultImage;

    // The hot-key edits' key handling (also what a key press does).
    void editHotKeyKeyPress(int Row, int Char);
    void btnRepairGalleryClick();
    void btnSelectDefaultImageClick();

protected:
    void showEvent(QShowEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

public:
    void done(int R) override;

private:
    void FormShow();
    void StartRadioClick();
    void HotKeyBoxClick(int Row, bool Checked);
    void Message(const QString& Text);

    bool FPending = false;
    bool FShown = false;
    QTabWidget* pgOptions = nullptr;
    QRadioButton* rdoCreateNewImage = nullptr;
    QRadioButton* rdoOpenLastImage = nullptr;
    QRadioButton* rdoOpenDefaultImage = nullptr;
    QLineEdit* editDefaultImagePath = nullptr;
    QPushButton* btnSelectDefaultImage = nullptr;
    QRadioButton* rdoScrollingImage = nullptr;
    QRadioButton* rdoScalingImage = nullptr;
    QRadioButton* rdoAutoSelect = nullptr;
    QCheckBox* chkAutoFitWindow = nullptr;
    QCheckBox* chkNotUseJpgOption = nullptr;
    QCheckBox* chkShowColorValueInStatusBar = nullptr;
    QCheckBox* chkNotSaveDataFile = nullptr;
    QPushButton* btnRepairGallery = nullptr;
    QCheckBox* chkHotKey[4] = {};  // rows 5 to 8
    QLineEdit* editHotKey[4] = {};
};

} // namespace varnoti
