#pragma once
// The three size dialogs: a new blank picture (size, colour, pattern or
// transparency, or the clipboard picture), the canvas of the current picture
// (margins per side, or a new size with the picture centred) and the
// picture's size (resampled, optionally keeping its proportions). Sizes are
// edited in pixels, inches or millimetres; results above 30,000,000 pixels
// are refused with a message and the dialog stays open.

#include "base/Colors.h"
#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QDialog>
#include <QSize>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace varnoti {

// The canvas pattern of new pictures: made on first use, kept for the run.
TBitmap32* NewImagePattern();
TBitmap32& EnsureNewImagePattern();
void FreeNewImagePattern();

// A colour button: shows its colour, asks for another when clicked.
class TColorChoiceButton : public QWidget {
    Q_OBJECT
public:
    TColorChoiceButton(const QString& Name, QWidget* Parent);
    TColor Color() const { return FColor; }
    // Sets the colour (reported by ColorChanged like a choice).
    void SetColor(TColor C);
    void SetMarkerVisible(bool V);
    bool MarkerVisible() const { return FMarker; }
    QToolButton* Button() const { return FButton; }
signals:
    void ColorChanged(TColor C);

private:
    void Repaint();
    QToolButton* FButton;
    TColor FColor = clWhite;
    bool FMarker = true;
};

// Shared by the three: the refusal message (an information box unless
// replaced, for tests).
class TSizeDialogBase : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    std::function<void(const QString&)> Inform;
    QString LastMessage;

protected:
    void ShowInfo(const QString& Text);
    static QComboBox* UnitBox(const QString& Name, QWidget* Parent);
    static void SetEditUnit(QDoubleSpinBox* Edit, int UnitIndex);
    static QDoubleSpinBox* SizeEdit(const QString& Name, QWidget* Parent);
};

class TfrmImageNew : public TSizeDialogBase {
    Q_OBJECT
public:
    // ClipboardSize: the clipboard picture's size, empty when it holds none.
    TfrmImageNew(QWidget* Parent, QSize ClipboardSize);

    void cbPresetsChange(int Index);
    void cbUnitChange(int Index);
    void chkFromClipboardClick();
    void rbColorClick();
    void spSkinImagesMenu1ItemClick(int Index);
    // Loads a pattern picture; false (nothing changed) when it cannot be read.
    bool LoadPatternFile(const QString& FileName);
    void btnOkClick();
    // The size the edits give, in pixels.
    QSize PixelSize() const;

    QComboBox* cbPresets;
    QCheckBox* chkFromClipboard;
    QDoubleSpinBox* editWidth;
    QDoubleSpinBox* editHeight;
    QComboBox* cbUnit;
    QRadioButton* rbColor;
    TColorChoiceButton* cbNewColor;
    QRadioButton* rbPattern;
    QToolButton* mbPattern;
    QLabel* imgPattern;
    QPushButton* btnSelectPattern;
    QRadioButton* rbTransparent;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    int FOldUnitIndex = 0;
    TDataTable FPatternDT;

private:
    void UpdateControls();
    void ShowPatternPreview();
    QSize FClipboardSize;
};

class TfrmImageCanvas : public TSizeDialogBase {
    Q_OBJECT
public:
    // PicSize: the document's size; CanvasColor and Transparent from its
    // settings (cells 10 and 14).
    TfrmImageCanvas(QWidget* Parent, QSize PicSize, TColor CanvasColor, bool Transparent);

    void chkRelativePositionClick();
    void editCanvasWidthChange();
    void editCanvasHeightChange();
    void cbCanvasUnitChange(int Index);
    void btnOkClick();
    bool MarginMode() const;
    // The four margin edits: left, right, top, bottom.
    int MarginLeft() const;
    int MarginRight() const;
    int MarginTop() const;
    int MarginBottom() const;

    QGroupBox* gbCanvasSize;
    QDoubleSpinBox* editCanvasWidth;
    QDoubleSpinBox* editCanvasHeight;
    QLabel* lblCC;
    QComboBox* cbCanvasUnit;
    QCheckBox* chkRelativePosition;
    QSpinBox* editTop;
    QSpinBox* editBottom;
    QSpinBox* editLeft;
    QSpinBox* editRight;
    QLabel* lblTop;
    QLabel* lblBottom;
    QLabel* lblLeft;
    QLabel* lblRight;
    QLabel* lblUnit;
    QGroupBox* gbCanvasColor;
    TColorChoiceButton* cbCanvasColor;
    QCheckBox* chkCanvasTransparent;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    bool FLoaded = false;
    bool FPending = false;
    float FOriginalRatio = 0;
    int FOldCanvasUnitIndex = 0;
    int FCanvasWidth = 0;
    int FCanvasHeight = 0;

private:
    QSize FPicSize;
};

class TfrmImageSize : public TSizeDialogBase {
    Q_OBJECT
public:
    TfrmImageSize(QWidget* Parent, QSize PicSize);

    void editImageWidthChange();
    void editImageHeightChange();
    void cbImageUnitChange(int Index);
    void chkPreserveRatioClick();
    void btnOkClick();

    QGroupBox* gbImageSize;
    QDoubleSpinBox* editImageWidth;
    QDoubleSpinBox* editImageHeight;
    QComboBox* cbImageUnit;
    QCheckBox* chkPreserveRatio;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    bool FLoaded = false;
    bool FPending = false;
    float FOriginalRatio = 1;
    int FOldImageUnitIndex = 0;
    int FImageWidth = 0;
    int FImageHeight = 0;

private:
    QSize FPicSize;
};

} // namespace varnoti
