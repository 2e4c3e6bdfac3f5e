// The frame catalogue panel.

#include "effects/ui/FrameCatalogPanel.h"

#include "effects/Filters.h"
#include "effects/MediaCatalog.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

namespace {
// Thumbnail width; the list's icon size, grid size and minimum width below are all derived from
// it, so changing it resizes them together.
constexpr int kThumbW = 78;
// Property indexes in the catalogue table: the Chinese and English tab-caption texts, and the
// property that stores the last tab shown.
constexpr int kCaptionZh = 0, kCaptionEn = 2, kLastTab = 8;
} // namespace

TFrameCatalogPanel::TFrameCatalogPanel(QWidget* Parent, TDataTable* Catalog, bool Chinese)
    : QWidget(Parent), FCatalog(Catalog), FChinese(Chinese) {
    setObjectName(QStringLiteral("pnlFrameCatalog"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    // Tab captions come from one dot-separated text, read only when the table has more than
    // kCaptionEn properties; e.g. "Pad.Band" names tabs 0 and 1, and tabs 2 and 3 fall back to "3"
    // and "4".
    const QString names = FCatalog && FCatalog->PropCount() > kCaptionEn
                              ? FCatalog->Props(Chinese ? kCaptionZh : kCaptionEn)->Text()
                              : QString();
    const QStringList parts = names.split(u'.');
    // The tabs are buttons, each a control of its own name.
    auto* tabs = new QHBoxLayout();
    tabs->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("tabFrame%1").arg(i));
        b->setText(i < parts.size() ? parts[i].trimmed() : QString::number(i + 1));
        b->setCheckable(true);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, i] { ShowTab(i); });
        FTabButtons[size_t(i)] = b;
        tabs->addWidget(b);
    }
    tabs->addStretch(1);
    v->addLayout(tabs);
    FNote = new QLabel(this);
    FNote->setObjectName(QStringLiteral("lblFrameNote"));
    FNote->setWordWrap(true);
    FNote->setVisible(false);
    v->addWidget(FNote);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("lstFrames"));
    FList->setViewMode(QListView::IconMode);
    FList->setIconSize(QSize(kThumbW, 71));
    FList->setGridSize(QSize(kThumbW + 8, 71 + 28));
    FList->setResizeMode(QListView::Adjust);
    FList->setMovement(QListView::Static);
    FList->setMinimumWidth(2 * (kThumbW + 8) + 24);
    v->addWidget(FList, 1);
    connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) {
        const int i = FList->row(Item);
        // List rows map to catalogue rows through FShownRows, which Rebuild fills in the same
        // order as the items; the bounds check drops a click that no longer matches.
        if (OnChoose && i >= 0 && i < int(FShownRows.size())) OnChoose(FShownRows[size_t(i)]);
    });
}

int TFrameCatalogPanel::CurrentTab() const { return FTab; }

void TFrameCatalogPanel::ShowTab(int Tab) {
    // An out-of-range tab is clamped, e.g. 7 shows tab 3; the choice is stored in the catalogue
    // when it has that property, then the list is rebuilt.
    FTab = std::clamp(Tab, 0, 3);
    for (int i = 0; i < 4; ++i) FTabButtons[size_t(i)]->setChecked(i == FTab);
    if (FCatalog && FCatalog->PropCount() > kLastTab) FCatalog->Props(kLastTab)->SetValue(FTab);
    Rebuild();
}

QImage TFrameCatalogPanel::Thumbnail(const TRow& Row, int Tab) {
    const TBitmap32* pic = MediaPicture(Row);
    // Only on tab 2 does a row without its own picture borrow the picture of its bands table's
    // property row.
    if (!pic && Tab == 2)
        if (const TDataTable* bands = MediaBands(Row)) pic = MediaPicture(*bands->PropertyRow());
    if (!pic || pic->Empty()) return QImage();
    TBitmap32 t;
    if (Tab == 3) StretchBitmap(*pic, t, kThumbW, 71);
    else t = *pic;
    QImage img = t.ToImage().convertToFormat(QImage::Format_ARGB32);
    if (Tab <= 1)
        for (int y = 0; y < img.height(); ++y) {
            auto* p = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // QRgb holds alpha in its top byte: masking it off and writing the colour back
                // makes the three listed colours fully transparent on tabs 0 and 1, leaving other
                // pixels as they are.
                const QRgb c = p[x] & 0x00FFFFFFu;
                if (c == 0xFFFFFFu || c == 0xF9FDFDu || c == 0xE6E6E6u) p[x] = c;
            }
        }
    return img;
}

void TFrameCatalogPanel::Rebuild() {
    FList->clear();
    FShownRows.clear();
    // FTab starts at -1, so a Rebuild before any ShowTab lists tab 0; without a LoadTab callback
    // the tab counts as loaded and the note stays hidden.
    const int tab = std::max(FTab, 0);
    const bool loaded = LoadTab ? LoadTab(tab) : true;
    FNote->setVisible(!loaded);
    if (!loaded)
        FNote->setText(FChinese ? QString::fromUtf8("找不到这一类边框的目录文件 frame%1.dat。").arg(tab)
                                : QStringLiteral("The frame catalogue file frame%1.dat is missing.").arg(tab));
    for (int i = 0; FCatalog && i < FCatalog->ItemCount(); ++i) {
        const TRow& r = *FCatalog->Items(i);
        // Column 1 holds a row's tab; the caption comes from column 2 or 4 by language.
        if (RowInt(r, 1) != tab) continue;
        const QString caption = RowText(r, FChinese ? 2 : 4);
        auto* item = new QListWidgetItem(caption, FList);
        item->setToolTip(caption);
        const QImage thumb = Thumbnail(r, tab);
        if (!thumb.isNull()) item->setIcon(QIcon(QPixmap::fromImage(thumb)));
        FShownRows.push_back(i);
    }
}

} // namespace varnoti
