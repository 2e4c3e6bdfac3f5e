#pragma once
// The gradient editor (window "渐变编辑器"): pick a gradient of the
// catalogue, edit its stops and its name, add and delete gradients. It
// works on a copy of the catalogue; OK hands the edited copy back (with the
// chosen gradient), Cancel drops it.
//
// Stop editing: a press on the strip under the gradient bar adds a stop at
// that place (at most TGradientStopList::MaxStops) with the selected stop's
// colour and opacity 100, or takes hold of the stop marked there; dragging
// moves the stop held. A press on the bar itself gives the selected stop the
// colour shown there. Delete ("删除") is enabled while more than two stops
// remain.

#include "app/GradientCatalogue.h"
#include "effects/GradientStops.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

namespace varnoti {

// The gradient bar with its stop markers.
class TGradientStopBar : public QWidget {
    Q_OBJECT
public:
    explicit TGradientStopBar(QWidget* Parent);

    void SetStops(const TGradientStopList& Stops, TColor Fore, TColor Back, int Selected);

    // The gradient picture and the strip of markers under it (widget pixels).
    QRect BarRect() const;
    QRect MarkerRect() const;
    // Widget x of a position, and the position of a widget x (held to 0..1).
    int XOf(double Position) const;
    double PositionAt(int X) const;
    // The stop whose marker lies under a widget point; -1 when none.
    int StopAt(QPoint P) const;

    QSize sizeHint() const override;

    // What the pointer asks for; the dialog does it.
    std::function<void(int Index)> OnStopPressed;
    std::function<void(double Position)> OnAddStop;
    std::function<void(double Position)> OnDragStop;
    std::function<void(double Position)> OnPickColor;

protected:
    void paintEvent(QPaintEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    TGradientStopList FStops;
    TColor FFore = clBlack;
    TColor FBack = clWhite;
    int FSelected = -1;
    bool FDragging = false;
};

class TfrmGradientEditor : public QDialog {
    Q_OBJECT
public:
    // Language is the column of the names shown and edited (0 or 2).
    TfrmGradientEditor(const TGradientCatalogue& Catalogue, TColor Fore, TColor Back, int Language,
                       QWidget* Parent = nullptr);

    // The catalogue as edited, with the chosen gradient: what OK stores.
    const TGradientCatalogue& Catalogue() const { return FCatalogue; }
    int ChosenIndex() const { return FCatalogue.ChosenIndex(); }
    const TGradientStopList& Stops() const { return FStops; }
    int SelectedStop() const { return FSelected; }

    // What the controls do (the tests call them too).
    void ChooseGradient(int Row);
    // "新 建": the current stops and name as a new gradient, chosen.
    void NewGradient();
    // The pop-up "删除": the chosen gradient goes (never the last one left).
    bool DeleteGradient();
    int AddStopAt(double Position);
    void SelectStop(int Index);
    void DragStop(double Position);
    bool DeleteStop();
    void SetStopFixedColor(TColor Color);
    void SetStopKind(TStopColorKind Kind);
    void SetStopOpacity(int Percent);
    void PickColorAt(double Position);
    void SetGradientName(const QString& Name);

private:
    void BuildControls();
    void FillPresets();
    void RefreshPreset(int Row);
    void ShowGradient();
    void ShowStop();
    // Writes the stops into the chosen row and shows them.
    void StopsEdited();
    QString Text(int Index) const;

    TGradientCatalogue FCatalogue;
    TColor FFore;
    TColor FBack;
    int FLanguage;
    TGradientStopList FStops;
    int FSelected = 0;
    bool FPending = false;

    QListWidget* lvPreset = nullptr;
    QMenu* pmPreset = nullptr;
    TGradientStopBar* imgBar = nullptr;
    QLineEdit* editName = nullptr;
    QPushButton* btnNew = nullptr;
    QToolButton* cbPointColor = nullptr;
    QRadioButton* rbForeColor = nullptr;
    QRadioButton* rbBackColor = nullptr;
    QSlider* sliderPointOpacity = nullptr;
    QLabel* lblPointOpacity = nullptr;
    QLabel* lblPointPosition = nullptr;
    QPushButton* btnDeleteStop = nullptr;
    QLabel* lblNotice = nullptr;
};

} // namespace varnoti
