#pragma once
// The controls of the polygon tool: the shape pop-up (sbPolygonStyle opens
// pnlPolygonStyles, one button sbPolygonStyle<id> per figure: polygon,
// polyline, diamond, the regular polygons and the stars with their point
// counts), which chooses the style of new polygons and of the selected
// ones, and pnlPropPolygon with the vertex buttons (sbPolygonAddNode,
// sbPolygonDeleteNode) of a selected free polygon or polyline.

#include "objects/DocumentTypes.h"

#include <QObject>

#include <functional>
#include <vector>

class QFrame;
class QToolButton;
class QWidget;

namespace varnoti {

class TImageDraw;

// The styles of the pop-up in list order, with their captions.
struct TPolygonStyleItem {
    int StyleId;
    const char* Caption;
};
const std::vector<TPolygonStyleItem>& PolygonStyleItems();

class TPolygonToolPanels : public QObject {
    Q_OBJECT
public:
    // Builds the pop-up button and the vertex panel (hidden) in Parent.
    explicit TPolygonToolPanels(QWidget* Parent);

    QToolButton* StyleButton() const { return sbPolygonStyle; }
    QWidget* NodePanel() const { return pnlPropPolygon; }
    QFrame* StylePopup() const { return pnlPolygonStyles; }
    // Opens the shape pop-up below its button.
    void ShowStylePopup();

    std::function<TImageDraw*()> Document;
    std::function<TShapeType()> Tool;
    // The tool's style changed (the window's current style id).
    std::function<void(int)> StyleChosen;
    // The pop-up opened or closed, or a style was chosen.
    std::function<void()> Changed;

    // Visibility and states follow the tool and the selection.
    void Refresh();
    // Chooses a style as the pop-up's item does.
    void ChooseStyle(int StyleId);

private:
    void AddNodeToggled(bool On);
    void DeleteNodeClicked();

    QToolButton* sbPolygonStyle = nullptr;
    QFrame* pnlPolygonStyles = nullptr;
    std::vector<QToolButton*> FStyleButtons;
    QWidget* pnlPropPolygon = nullptr;
    QToolButton* sbPolygonAddNode = nullptr;
    QToolButton* sbPolygonDeleteNode = nullptr;
    bool FPending = false;
};

} // namespace varnoti
