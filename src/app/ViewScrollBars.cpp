#include "app/ViewScrollBars.h"

#include "app/ImageViewWidget.h"

#include <QGridLayout>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>

namespace varnoti {

TViewScrollBars::TViewScrollBars(TImageViewWidget* View, QWidget* Panel)
    : QObject(Panel), FView(View), FPanel(Panel), FHorz(new QScrollBar(Qt::Horizontal, Panel)),
      FVert(new QScrollBar(Qt::Vertical, Panel)) {
    FHorz->setObjectName(QStringLiteral("scrImageHorz"));
    FVert->setObjectName(QStringLiteral("scrImageVert"));
    auto* grid = new QGridLayout(Panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(View, 0, 0);
    grid->addWidget(FVert, 0, 1);
    grid->addWidget(FHorz, 1, 0);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    for (QScrollBar* b : {FHorz, FVert}) {
        b->setSingleStep(20);
        b->setVisible(false);
    }
    connect(FHorz, &QScrollBar::valueChanged, this, [this](int V) {
        if (!FSyncing) FView->SetScroll(QPoint(V, FView->Scroll().y()));
    });
    connect(FVert, &QScrollBar::valueChanged, this, [this](int V) {
        if (!FSyncing) FView->SetScroll(QPoint(FView->Scroll().x(), V));
    });
}

void TViewScrollBars::Sync() {
    if (FSyncing) return;
    FSyncing = true;
    // Which bars the picture needs is decided on the whole panel, so that
    // showing one (and the view shrinking by its width) settles at once.
    const QSize pic = FView->ScaledPictureSize();
    const QSize room = FPanel->contentsRect().size();
    const int barW = FVert->sizeHint().width(), barH = FHorz->sizeHint().height();
    bool horz = pic.width() > room.width();
    bool vert = pic.height() > room.height();
    if (horz && !vert) vert = pic.height() > room.height() - barH;
    if (vert && !horz) horz = pic.width() > room.width() - barW;
    const int viewW = std::max(1, room.width() - (vert ? barW : 0));
    const int viewH = std::max(1, room.height() - (horz ? barH : 0));
    const auto set = [](QScrollBar* B, bool Shown, int Picture, int Page, int Value) {
        B->setRange(0, Shown ? std::max(0, Picture - Page) : 0);
        B->setPageStep(Page);
        B->setValue(Value);
        if (B->isHidden() == Shown) B->setVisible(Shown);
    };
    set(FHorz, horz, pic.width(), viewW, FView->Scroll().x());
    set(FVert, vert, pic.height(), viewH, FView->Scroll().y());
    // A bar shown or hidden resizes the view only when the layout runs, which
    // Qt leaves to the event loop: until then the view's centre (where a
    // picture is centred or parked) would be taken at the old size.
    if (QLayout* l = FPanel->layout()) l->activate();
    FSyncing = false;
}

} // namespace varnoti
