#pragma once
// The gradient tool's property panel pnlPropGradient: the preview of the
// chosen gradient imgGradient (a click opens the gradient editor), the
// drop-down sbGradientList of the catalogue's thumbnails, sbGradientEdit
// (opens the editor), the shape buttons sbGradientMode0..sbGradientMode4
// (2 hidden) and the tool's two colours clGradientForeColor and
// clGradientBackColor.
//
// The panel owns the window's gradient catalogue ("Gradient.db", read when
// the panel is built and written when it goes): the chosen gradient and the
// shape live in its table cells 1 and 2, the two colours in the
// configuration (row 1 cells 23 and 24).

#include "app/GradientCatalogue.h"
#include "base/Colors.h"

#include <QObject>

#include <QRect>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;

namespace varnoti {

class TDropDownTimer;
class TGradientThumbs;
class TImageDraw;
class TfrmGradientEditor;

// The gradient tool's colours in the configuration (defaults red and yellow).
TColor GradientForeColor();
TColor GradientBackColor();
void SetGradientForeColor(TColor C);
void SetGradientBackColor(TColor C);
// The tool's opacity: its default row's opacity (255 without one).
int GradientToolOpacity(const TImageDraw* D);
// The stops of the chosen gradient with the tool's colours and opacity.
TGradientColorStops GradientToolStops(const TGradientCatalogue& Catalogue, const TImageDraw* D);

class TGradientToolPanel : public QObject {
    Q_OBJECT
public:
    // Builds the panel (hidden) as a child of Parent and reads the catalogue.
    explicit TGradientToolPanel(QWidget* Parent);
    // Writes the catalogue.
    ~TGradientToolPanel() override;

    QWidget* Panel() const { return FPanel; }
    TGradientCatalogue& Catalogue() { return FCatalogue; }

    std::function<TImageDraw*()> Document;

    // The buttons and the preview from the catalogue and the colours.
    void Refresh();
    void RedrawPreview();
    // The drop-down list of gradients (built when first shown).
    void ShowGradientList();
    void HideGradientList();
    QFrame* GradientList() const { return FList; }
    // The pointer-away timer of the list (null before it first shows).
    TDropDownTimer* GradientListTimer() const { return FListTimer; }
    // Columns of the shown list: (list width - scroll bar width - 5) div 32,
    // at least one (0 before the list first shows).
    int GradientListColumns() const;
    // Place of a thumbnail box in the list's thumbnail panel.
    QRect GradientThumbRect(int Row) const;
    // A gradient of the list clicked: it becomes the chosen one.
    void ChooseGradient(int Row);
    void ChooseMode(int Mode);
    // Opens the gradient editor (modal); OK takes its catalogue. When
    // EditorShown is set it gets the dialog instead of the modal loop, and
    // the dialog's result then counts (tests drive the editor so).
    bool OpenEditor();
    std::function<void(TfrmGradientEditor&)> EditorShown;

    // The window's fields of the chosen gradient.
    int FGradientIndex = 0;
    int FGradientIndex_B = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void ChooseColor(bool Fore);
    void ShowColorButtons();
    void RefreshListItem(int Row);
    void LayoutGradientThumbs();

    TGradientCatalogue FCatalogue;
    QWidget* FPanel = nullptr;
    QToolButton* imgGradient = nullptr;
    QToolButton* sbGradientList = nullptr;
    QToolButton* sbGradientEdit = nullptr;
    QToolButton* sbGradientMode[5] = {};
    QToolButton* clGradientForeColor = nullptr;
    QToolButton* clGradientBackColor = nullptr;
    QFrame* FList = nullptr;
    QScrollArea* FListView = nullptr;
    TGradientThumbs* FThumbs = nullptr;
    TDropDownTimer* FListTimer = nullptr;
    bool FPending = false;
};

} // namespace varnoti
