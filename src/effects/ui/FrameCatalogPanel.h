#pragma once
// The frame catalogue beside the picture: four tabs (pad, band, pattern,
// edge) with a thumbnail of each catalogue row and its caption. A tab's rows
// are asked for (LoadTab) the first time the tab is shown. Thumbnails are
// the rows' own small pictures, so they are made at once: no worker.

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace varnoti {

class TDataTable;
class TRow;

class TFrameCatalogPanel : public QWidget {
    Q_OBJECT
public:
    TFrameCatalogPanel(QWidget* Parent, TDataTable* Catalog, bool Chinese);

    // Loads a tab's rows into the catalogue; false when its file is missing.
    std::function<bool(int Tab)> LoadTab;
    // A click on a thumbnail: the catalogue row index.
    std::function<void(int Row)> OnChoose;

    void ShowTab(int Tab);
    int CurrentTab() const;
    void Rebuild();
    const std::vector<int>& ShownRows() const { return FShownRows; }
    QListWidget* List() const { return FList; }
    // The tab buttons "tabFrame0" .. "tabFrame3" (checkable, one checked).
    QToolButton* TabButton(int Tab) const { return FTabButtons[size_t(Tab)]; }
    QLabel* Note() const { return FNote; }

    // The thumbnail of a catalogue row as the panel shows it (78 x 66 on
    // tabs 0 and 1, white and near-white made transparent; 78 x 71 on tabs 2
    // and 3); null picture when the row has none.
    static QImage Thumbnail(const TRow& Row, int Tab);

private:
    TDataTable* FCatalog;
    bool FChinese;
    std::array<QToolButton*, 4> FTabButtons{};
    int FTab = -1;
    QListWidget* FList = nullptr;
    QLabel* FNote = nullptr;
    std::vector<int> FShownRows;
};

} // namespace varnoti
