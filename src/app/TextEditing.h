#pragma once
// In-place editing of texts and callouts in the editor window: an edit
// field laid over the object's text area at the view's scale, in the
// object's font and colour, accepting any text (input methods included).
// Editing starts when a text or callout has just been drawn with its tool
// or when one is double-clicked; it ends with Escape, a press elsewhere on
// the picture, a tool change or another picture, and puts the typed text
// into the object with an undo step. A vertical text is shown while typed
// by the object itself, in its columns. Also keeps the floating text panel
// in step with the selection.

#include "app/TextPanel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <QTimer>

namespace varnoti {

class TImageDraw;
class TImageViewWidget;
class TImgText;

class TToolController;
struct TViewMouse;

class TTextEditing : public QObject {
    Q_OBJECT
public:
    // Chains itself to the view's pointer callbacks (set them first) and
    // puts the text panel on Window.
    TTextEditing(TImageViewWidget* View, TToolController* Tools, QWidget* Window);
    ~TTextEditing() override;

    bool Editing() const { return FEditor != nullptr; }
    QTextEdit* Editor() const { return FEditor; }
    TTextPanel* Panel() const { return FPanel; }
    TImgText* EditedShape() const;

    void BeginEdit(TImgText* Shape);
    // Commit true: the typed text goes into the object (with an undo step
    // when it changed); false: the object keeps its text.
    void EndEdit(bool Commit = true);
    // Panel visibility and contents from the current selection; ends an
    // edit whose object is gone.
    void Refresh();

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    TImageDraw* Doc() const;
    void PlaceEditor();
    void StyleEditor();

    TImageViewWidget* FView;
    TToolController* FTools;
    QPointer<QTextEdit> FEditor;
    QPointer<TTextPanel> FPanel;
    // A vertical text cannot be shown by the field, which lays its lines
    // out across: the field then only takes the keys (its text and caret
    // invisible) and the object itself shows what is typed, in columns,
    // as it will stay (Live). The object gets its original text back
    // before the edit ends.
    void SyncLive();

    TImageDraw* FEditDoc = nullptr;
    int FEditId = -1;
    QString FOriginal;
    bool FLive = false;
    QTimer FPoll;
    bool FPanelPlaced = false;
};

} // namespace varnoti
