#pragma once
// Cut, copy, merged copy, paste, paste as new picture and new picture from
// the selection of the editor window: the items of the image's edit menu
// (pmEdit), the keys Ctrl+X, Ctrl+C, Ctrl+B, Ctrl+V and F5,
// the rules that show and enable the items, and where a paste lands (at the
// pointer when it is over the picture, else centred in the view).

#include "gfx/Bitmap32.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class QAction;
class QMenu;

namespace varnoti {

class TfrmImageEditor;
class TImageDraw;

class TClipboardCommands : public QObject {
    Q_OBJECT
public:
    explicit TClipboardCommands(TfrmImageEditor* Window);

    // The commands as the menu items and keys run them; each says whether
    // it acted (a key it did not act on goes on to the focused control).
    bool Cut();
    bool Copy();
    // At the last pointer position while the pointer is over the picture,
    // else at the view centre.
    bool Paste();
    // At ImagePoint when Known and inside the picture (not centred), else at
    // the view centre (centred).
    bool PasteAt(QPoint ImagePoint, bool Known);
    // The clipboard's picture as a new picture; false when there is none
    // (a refused picture says why).
    bool PasteAsNew();
    // Ctrl+B: the selection's pixels with the objects over them.
    bool CopyMerged();
    // The selection's merged pixels as a new picture (the current one is
    // kept in the strip); false when there was nothing to open.
    bool CreateNewImage();

    // The toolbar's copy and paste menus (pmCopy, pmPaste).
    void CopyImageCommand();
    void CopyImageToClipboardCommand(bool bMerged);
    // The picture kept by CopyImageCommand, the clipboard's picture, or
    // the picture of a file, centred in the view.
    void PasteImage();
    void PasteImageFromClipboard();
    void PasteImageFromFile(const QString& FileName);

    // Picture point of the view's centre.
    QPoint ViewCentre() const;
    QMenu* EditMenu() const { return pmEdit; }
    // Shows and enables the edit menu's items for the document's state
    // (EditMenuRules).
    void UpdateItems();
    // Opens the edit menu for a press at view point ViewPos.
    void PopupAt(QPoint ViewPos);

    // The pixels of the current selection, as the selection object gives
    // them: false without selected pixels; From is the background rectangle
    // they came from (empty for lifted pixels).
    std::function<bool(TImageDraw& D, bool bMerged, TBitmap32& Out, QRect& From)> SelectionCopySource;
    // Clears the selected pixels of the background inside From.
    std::function<void(TImageDraw& D, const QRect& From)> CutSelectionBackground;
    // Copies the selection's pixels (see CopyPixels in Clipboard.h); the
    // rectangle they came from, empty for lifted pixels or none.
    QRect CopySelection(bool bMerged);
    void CutSelection();
    // A selection that lies off the picture is refused with a message.
    bool SelectionGuard();

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    TImageDraw* Doc() const;
    // Ends a selection or crop frame (flattened) or deselects the objects.
    void CommitPendingEdit();
    void Done();
    void Report(const QString& Text);
    void BuildToolbarMenus();
    // Pastes a picture centred in the view, as one undo step.
    void PasteCentred(const TBitmap32* ABmp, bool IsFromClipboard);

    TfrmImageEditor* FWindow;
    QMenu* pmEdit = nullptr;
    QAction* muCut = nullptr;
    QAction* muCopy = nullptr;
    QAction* muPaste = nullptr;
    QAction* muPasteAsNew = nullptr;
    QAction* muCopyMerged = nullptr;
    QAction* muCreateNewImage = nullptr;
    QMenu* pmCopy = nullptr;
    QMenu* pmPaste = nullptr;
    QAction* muPasteImage = nullptr;
    QAction* muPasteImageFromClipboard = nullptr;
    // The picture point of the press that opened the menu.
    QPoint FMenuPoint;
};

// Gives Window its clipboard commands (menu items and keys); call once the
// window's own key hook is installed, so that these keys are seen first.
TClipboardCommands* InstallClipboardCommands(TfrmImageEditor* Window);

} // namespace varnoti
