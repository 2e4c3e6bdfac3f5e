#pragma once
// The effect catalogue beside the picture: one tab per category, a
// thumbnail of the current picture with each row's effect, captions under
// them. Thumbnails are made on a worker thread that sees only copies (the
// picture thumbnail, the row's mode, value and texture), builds a QImage and
// hands it back through a queued call; results of an older picture or tab are
// dropped. The thread is joined before the panel (and the table it reads on
// the UI thread) goes.

#include "base/PostBox.h"
#include "gfx/Bitmap32.h"
#include "objects/DocumentTypes.h"

#include <QImage>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QListWidget;
class QTabBar;

namespace varnoti {

class TDataTable;

class TEffectCatalogPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int ThumbSide = 72;

    TEffectCatalogPanel(QWidget* Parent, TDataTable* Catalog, bool Chinese);
    ~TEffectCatalogPanel() override;

    // A click on a thumbnail: the catalogue row index.
    std::function<void(int Row)> OnChoose;

    // The picture the thumbnails show (scaled down here); starts a new round.
    void SetPicture(const TBitmap32& Picture);
    void ShowTab(int Tab);
    int CurrentTab() const;
    // Catalogue rows of the tab shown, in list order.
    const std::vector<int>& ShownRows() const { return FShownRows; }
    // Thumbnails delivered for the current round (tests wait on it).
    int ThumbsDone() const { return FThumbsDone; }
    QListWidget* List() const { return FList; }
    QTabBar* Tabs() const { return FTabs; }

private:
    struct TJob {
        int Generation;
        int ListIndex;
        TEffectMode Mode;
        int Value;
        std::shared_ptr<const TBitmap32> Picture;
        std::shared_ptr<const TBitmap32> Texture;
    };
    void Rebuild();
    void Worker();
    void Deliver(int Generation, int ListIndex, const QImage& Image);

    TDataTable* FCatalog;
    bool FChinese;
    QTabBar* FTabs = nullptr;
    QListWidget* FList = nullptr;
    std::vector<int> FShownRows;
    std::shared_ptr<const TBitmap32> FPicture;
    int FGeneration = 0;
    int FThumbsDone = 0;

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<TJob> FJobs;
    bool FStop = false;
    std::thread FThread;
    // Finished previews come to this panel's thread through this box.
    TPostBox* FPreviews = nullptr;
};

} // namespace varnoti
