#pragma once
// The preset tables of the window (shadow, reflection and object gradient
// presets, built in, and the user's gradient presets of "GradientObj.db",
// saved whenever they change) and the preset controls of the Properties row: the object gradient menu
// (sbGradient: none, custom, then the nine presets), the shadow and
// reflection pictures (imgShadow, imgReflect: their custom dialogs) and the
// text gradient menu (sbTextGradient, on the floating text panel). Each
// choice goes into the current tool's default row and, where it applies,
// to the selected objects, with an undo step; Cancel of a custom dialog
// takes back what it changed on the object.

#include "document/ShapePresets.h"
#include "objects/DocumentTypes.h"
#include "tables/KrDataTable.h"

#include <QObject>
#include <QPoint>

#include <functional>

class QDialog;
class QMenu;
class QToolButton;
class QWidget;

namespace varnoti {

class TImageDraw;
class TRow;

class TPresetMenus : public QObject {
    Q_OBJECT
public:
    // The three buttons go into PropsPanel's layout.
    TPresetMenus(QWidget* Window, QWidget* PropsPanel);

    // Lends the preset tables to a document.
    void AttachDocument(TImageDraw* Doc);
    TDataTable& ShadowPresets() { return FShadowDT; }
    TDataTable& ReflectPresets() { return FReflectDT; }
    TDataTable& ObjGradientPresets() { return FObjGradientDT; }
    TUserGradientPresets& UserGradientPresets() { return FUserGradients; }

    std::function<TImageDraw*()> Document;
    std::function<TShapeType()> Tool;
    // The panels are to show the tool's values again.
    std::function<void()> OnChanged;
    // Called with each custom dialog before it runs modally; true when it
    // closed the dialog itself (tests drive the dialogs so).
    std::function<bool(QDialog*)> OnDialogShown;

    // Puts sbTextGradient on the text panel.
    void AttachTextPanel(QWidget* TextPanel);
    // The modes from the one selected object or the tool's default row, and
    // the pictures and marks that show them.
    void Refresh();

    // Menu items and clicks (the tests call them too).
    void GradientItemChosen(int Index);
    void TextGradientItemChosen(int Index);
    void ShadowClick();
    void ReflectClick();

    int ShapeGradientMode() const { return FShapeGradientMode; }
    int ShapeTextGradientMode() const { return FShapeTextGradientMode; }
    int ShapeShadowMode() const { return FShapeShadowMode; }
    int ShapeReflectMode() const { return FShapeReflectMode; }
    QPoint ShadowWindowPos() const { return QPoint(FShadowWindowLeft, FShadowWindowTop); }

    QToolButton* GradientButton() const { return sbGradient; }
    QToolButton* ShadowButton() const { return imgShadow; }
    QToolButton* ReflectButton() const { return imgReflect; }
    QToolButton* TextGradientButton() const { return sbTextGradient; }

private:
    // None, custom, then the presets as a grid of swatches (items named
    // ItemPrefix + index).
    QMenu* BuildMenu(QToolButton* Owner, const QString& Name, const QString& ItemPrefix,
                     const std::function<void(int)>& Chosen);
    TRow* PresetRow() const;
    TRow* TextPresetRow() const;
    // One flow for both gradient menus (Text: the text's own gradient).
    void GradientChosen(int Index, bool Text);
    // One flow for the shadow and reflection dialogs; ModeCell and ShapeMode
    // are the mode's cell in the default row and its field here.
    template <class TFields, class TDialog>
    void LookDialogClick(int ModeCell, int& ShapeMode);
    // Runs a custom dialog at the remembered place; true on OK.
    bool RunDialog(QDialog& D);
    void ShowPictures();
    void MarkMenu(QMenu* Menu, int CheckedIndex);
    void SaveUndo();
    void SaveUserGradients();

    QWidget* FWindow;
    TDataTable FShadowDT;
    TDataTable FReflectDT;
    TDataTable FObjGradientDT;
    TUserGradientPresets FUserGradients;
    int FShapeGradientMode = -1;
    int FShapeTextGradientMode = -1;
    int FShapeShadowMode = -1;
    int FShapeReflectMode = -1;
    int FShadowWindowLeft = -1;
    int FShadowWindowTop = -1;
    TDataTable FShadowThumbDT;
    TDataTable FReflectThumbDT;
    QToolButton* sbGradient = nullptr;
    QMenu* pmGradient = nullptr;
    QToolButton* imgShadow = nullptr;
    QToolButton* imgReflect = nullptr;
    QToolButton* sbTextGradient = nullptr;
    QMenu* pmTextGradient = nullptr;
};

} // namespace varnoti
