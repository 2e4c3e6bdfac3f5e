// The effect catalogue panel and its thumbnail thread.

#include "effects/ui/EffectCatalogPanel.h"

#include "effects/EffectCatalog.h"
#include "effects/Filters.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

TEffectCatalogPanel::TEffectCatalogPanel(QWidget* Parent, TDataTable* Catalog, bool Chinese)
    : QWidget(Parent), FCatalog(Catalog), FChinese(Chinese) {
    setObjectName(QStringLiteral("pnlEffectCatalog"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("tabEffects"));
    const QString names =
        FCatalog && FCatalog->PropCount() > CatProp::CategoriesEn
            ? FCatalog->Props(Chinese ? CatProp::CategoriesZh : CatProp::CategoriesEn)->Text()
            : QString();
    // Captions are trimmed, and a missing caption becomes the 1-based tab number, so "A.B" with
    // four categories gives A, B, 3, 4.
    const QStringList parts = names.split(u'.');
    for (int i = 0; i < EffectCategoryCount; ++i)
        FTabs->addTab(i < parts.size() ? parts[i].trimmed() : QString::number(i + 1));
    v->addWidget(FTabs);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("lstEffects"));
    FList->setViewMode(QListView::IconMode);
    FList->setIconSize(QSize(ThumbSide, ThumbSide));
    FList->setGridSize(QSize(ThumbSide + 16, ThumbSide + 28));
    FList->setResizeMode(QListView::Adjust);
    FList->setMovement(QListView::Static);
    FList->setMinimumWidth(2 * (ThumbSide + 16) + 24);
    v->addWidget(FList, 1);
    // Writes the chosen tab back to the catalogue before rebuilding the list for it.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int Tab) {
        if (FCatalog && FCatalog->PropCount() > CatProp::LastTab) FCatalog->Props(CatProp::LastTab)->SetValue(Tab);
        Rebuild();
    });
    connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
        const int i = FList->row(Item);
        // FShownRows maps a list row to its catalogue row index.
        if (OnChoose && i >= 0 && i < static_cast<int>(FShownRows.size())) OnChoose(FShownRows[static_cast<size_t>(i)]);
    });
    // Created before the worker thread starts, since Worker posts into it.
    FPreviews = new TPostBox(this);
    FThread = std::thread([this] { Worker(); });
    // Restoring a saved tab fires currentChanged, whose handler rebuilds. Tab 0 or an out-of-range
    // value leaves the index unchanged and fires nothing, so Rebuild is called directly.
    const int last = FCatalog && FCatalog->PropCount() > CatProp::LastTab ? CellInt(FCatalog->Props(CatProp::LastTab)) : 0;
    if (last > 0 && last < EffectCategoryCount) FTabs->setCurrentIndex(last);
    else Rebuild();
}

TEffectCatalogPanel::~TEffectCatalogPanel() {
    {
        std::lock_guard<std::mutex> g(FLock);
        // Pending jobs are dropped, and FStop makes the worker return at its next wake. The post
        // box is closed only after the join, when no Post can follow.
        FStop = true;
        FJobs.clear();
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
    FPreviews->Close();
}

int TEffectCatalogPanel::CurrentTab() const { return FTabs->currentIndex(); }

void TEffectCatalogPanel::ShowTab(int Tab) { FTabs->setCurrentIndex(std::clamp(Tab, 0, EffectCategoryCount - 1)); }

void TEffectCatalogPanel::SetPicture(const TBitmap32& Picture) {
    if (Picture.Empty()) {
        FPicture.reset();
    } else {
        // The thumbnail keeps the picture's proportions inside the square.
        const double k = std::min(1.0, static_cast<double>(ThumbSide) / std::max(Picture.Width(), Picture.Height()));
        // k is capped at 1, so smaller pictures keep their size. A picture twice as wide as high
        // becomes ThumbSide wide and half as high, truncated, and never below 1.
        const int w = std::max(1, static_cast<int>(Picture.Width() * k));
        const int h = std::max(1, static_cast<int>(Picture.Height() * k));
        // A new shared bitmap each time, so jobs already queued keep the thumbnail they were
        // given.
        auto t = std::make_shared<TBitmap32>();
        StretchBitmap(Picture, *t, w, h);
        FPicture = std::move(t);
    }
    Rebuild();
}

void TEffectCatalogPanel::Rebuild() {
    // The new generation makes Deliver drop thumbnails that arrive from earlier rounds.
    const int generation = ++FGeneration;
    FThumbsDone = 0;
    FList->clear();
    FShownRows.clear();
    std::deque<TJob> jobs;
    const int tab = FTabs->currentIndex();
    for (int i = 0; FCatalog && i < FCatalog->ItemCount(); ++i) {
        TRow& r = *FCatalog->Items(i);
        if (RowInt(r, CatCell::Category) != tab) continue;
        const QString caption = RowText(r, FChinese ? CatCell::NameZh : CatCell::NameEn);
        auto* item = new QListWidgetItem(caption, FList);
        item->setToolTip(caption);
        item->setSizeHint(QSize(ThumbSide + 12, ThumbSide + 24));
        // Taken before the push, so it equals the item's row in FList.
        const int listIndex = static_cast<int>(FShownRows.size());
        FShownRows.push_back(i);
        SetRowInt(r, CatCell::ThumbWidth, FPicture ? FPicture->Width() : 0);
        SetRowInt(r, CatCell::ThumbHeight, FPicture ? FPicture->Height() : 0);
        // Without a picture, items are still listed and their thumbnail cells are set to 0 by 0,
        // but no job is queued.
        if (!FPicture) continue;
        std::shared_ptr<const TBitmap32> texture;
        // The texture is copied so the worker never reads the catalogue row.
        if (const TBitmap32* t = EffectRowTexture(r)) texture = std::make_shared<TBitmap32>(*t);
        jobs.push_back({generation, listIndex, static_cast<TEffectMode>(RowInt(r, CatCell::Mode)),
                        RowInt(r, CatCell::PreviewValue), FPicture, std::move(texture)});
    }
    {
        std::lock_guard<std::mutex> g(FLock);
        FJobs = std::move(jobs); // an older round's work is dropped
    }
    FWake.notify_all();
}

void TEffectCatalogPanel::Worker() {
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> g(FLock);
            // Sleeps until there is a job or a stop. FStop is checked first, so stopping wins over
            // queued work.
            FWake.wait(g, [this] { return FStop || !FJobs.empty(); });
            if (FStop) return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        // Each job works on its own copy, because all jobs of one round share one picture.
        TBitmap32 t = *job.Picture;
        try {
            ApplyEffectPreview(t, job.Mode, job.Value, job.Texture.get());
        } catch (...) {
            // A failing preview shows the picture as it stands.
        }
        QImage img(t.Width(), t.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < t.Height(); ++y)
            std::copy_n(t.ScanLine(y), t.Width(), reinterpret_cast<TColor32*>(img.scanLine(y)));
        // The image is captured by value, along with the job's generation and list index, for
        // Deliver.
        FPreviews->Post([this, g = job.Generation, i = job.ListIndex, img] { Deliver(g, i, img); });
    }
}

void TEffectCatalogPanel::Deliver(int Generation, int ListIndex, const QImage& Image) {
    if (Generation != FGeneration || ListIndex < 0 || ListIndex >= FList->count()) return; // late
    QPixmap square(ThumbSide, ThumbSide);
    square.fill(Qt::transparent);
    {
        QPainter p(&square);
        // Centres the image in the transparent square, with margins split by integer halving.
        p.drawImage((ThumbSide - Image.width()) / 2, (ThumbSide - Image.height()) / 2, Image);
    }
    FList->item(ListIndex)->setIcon(QIcon(square));
    // Counts thumbnails delivered in the current round; Rebuild sets it back to 0.
    ++FThumbsDone;
}

} // namespace varnoti
