/*
 * Runs the gallery window: a category tree that takes drags of categories, pictures and local
 * files, a toolbar, the picture area and an info line, all backed by one TGalleryStore. LoadData
 * shows a category. When its table is not read yet, a background thread reads it and posts the
 * result through FTableReads to TableRead, which hands it to the store and calls LoadData again.
 * Two to four thumbnail workers pull jobs from GetThumbInfo and return results to ThumbReady.
 * FGeneration and FInFlight let ThumbReady drop answers for a category or size no longer shown.
 * Window settings are kept as integer cells of FGalleryRow, read by Setting and written by
 * SetSetting.
 */
#include "gallery/ui/ImageGalleryForm.h"

#include "app/Global.h"
#include "app/Language.h"
#include "base/Errors.h"
#include "document/SystemClipboard.h"
#include "gallery/GalleryCells.h"
#include "gallery/MakeThumbThread.h"
#include "gallery/ui/GalleryPictureView.h"
#include "gfx/ImageFiles.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <algorithm>
#include <system_error>

namespace varnoti {

namespace {

// The one registered gallery window, set by SetGalleryWindow; the destructor clears it only when
// it still points at the window being destroyed.
TfrmImageGallery* gGallery = nullptr;

// Each tree item carries its category row in column 0 under Qt::UserRole; a null item gives -1,
// the value used throughout for "no category".
int RowOfItem(const QTreeWidgetItem* It) {
    return It ? It->data(0, Qt::UserRole).toInt() : -1;
}

// True only when cell C exists, parses as a bool and holds true; a missing or unparsable cell
// reads as false. The code in this file writes set flags as "-1" and cleared ones as empty text.
bool Flag(const TRow& R, int C) {
    bool v = false;
    return C < R.ItemCount() && TryCellTextToBool(R.Items(C)->RawText(), v) && v;
}

// The picture id from the kPicId cell, or -1 when that cell is missing or not an integer.
int IdOf(const TRow& R) {
    int v = -1;
    return kPicId < R.ItemCount() && TryCellTextToInt(R.Items(kPicId)->RawText(), v) ? v : -1;
}

// Keeps only local URLs that name existing regular files, so a drag of folders or remote links
// gives an empty list and Accepts refuses it.
QStringList LocalFiles(const QMimeData* M) {
    QStringList files;
    if (!M->hasUrls()) return files;
    for (const QUrl& u : M->urls())
        if (u.isLocalFile() && QFileInfo(u.toLocalFile()).isFile()) files << u.toLocalFile();
    return files;
}

} // namespace

TfrmImageGallery* GalleryWindow() {
    return gGallery;
}

void SetGalleryWindow(TfrmImageGallery* Window) {
    gGallery = Window;
}

// ---------------------------------------------------------------- tree

TGalleryTreeView::TGalleryTreeView(TfrmImageGallery* Form) : QTreeWidget(Form), FForm(Form) {
    // Object names are what WriteWidgetMap reports; widgets without one are left out of the map.
    setObjectName(QStringLiteral("tvType"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Qt's own drop indicator is off; paintEvent draws FDropMark in its place.
    setDropIndicatorShown(false);
    setAutoScroll(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hover-to-expand: dragMoveEvent starts this timer over a collapsed item that has children,
    // and after 500 ms the item still hovered is expanded.
    FExpandTimer.setSingleShot(true);
    FExpandTimer.setInterval(500);
    connect(&FExpandTimer, &QTimer::timeout, this, [this] {
        // Checked again at timeout because the hover item may have changed, been expanded or lost
        // its children in the meantime.
        if (FHoverItem && !FHoverItem->isExpanded() && FHoverItem->childCount() > 0) FHoverItem->setExpanded(true);
    });
}

// Linear search over every item, collapsed ones included; returns nullptr when no item carries
// Row, for example for -1.
QTreeWidgetItem* TGalleryTreeView::ItemOfRow(int Row) const {
    for (QTreeWidgetItemIterator it(const_cast<TGalleryTreeView*>(this)); *it; ++it)
        if (RowOfItem(*it) == Row) return *it;
    return nullptr;
}

// Fails over empty space, so a drop below the last item is refused. Place comes from DropPlaceAt,
// using the item's rectangle and the pointer's height.
bool TGalleryTreeView::DropTarget(QPoint Pos, int& Row, TDropPlace& Place) const {
    QTreeWidgetItem* it = itemAt(Pos);
    if (!it) return false;
    const QRect r = visualItemRect(it);
    Row = RowOfItem(it);
    Place = DropPlaceAt(r.top(), r.height(), Pos.y());
    return true;
}

// Three kinds of drag are tried in order: a category dragged within this tree, pictures from the
// picture area, and local files. Pictures and files always go Into the target. Pictures are
// refused on the category being shown, since that is where they already are.
bool TGalleryTreeView::Accepts(const QMimeData* M, QPoint Pos, int& Row, TDropPlace& Place) const {
    if (!DropTarget(Pos, Row, Place)) return false;
    // FDraggedRow is only >= 0 while startDrag runs, so an item-model drag from another view falls
    // through to the other checks.
    if (M->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")) && FDraggedRow >= 0)
        return CanDropCategory(FForm->Store().Tree(), FDraggedRow, Row);
    if (M->hasFormat(QString::fromLatin1(kGalleryPicturesMime))) {
        Place = TDropPlace::Into;
        return Row != FForm->CurrentCategory();
    }
    if (!LocalFiles(M).isEmpty()) {
        Place = TDropPlace::Into;
        return true;
    }
    return false;
}

// QTreeWidget::startDrag runs the drag through QDrag::exec, which does not return until the drop
// or cancel. FDraggedRow therefore stays valid for the whole drag and is cleared, along with the
// mark, afterwards.
void TGalleryTreeView::startDrag(Qt::DropActions Actions) {
    FDraggedRow = RowOfItem(currentItem());
    QTreeWidget::startDrag(Actions);
    FDraggedRow = -1;
    FDropMark = QRect();
    viewport()->update();
}

void TGalleryTreeView::dragEnterEvent(QDragEnterEvent* e) {
    // Every drag is accepted on entry so that dragMoveEvent decides for each position.
    e->acceptProposedAction();
}

void TGalleryTreeView::dragMoveEvent(QDragMoveEvent* e) {
    QTreeView::dragMoveEvent(e); // auto scroll while dragging
    int row = -1;
    TDropPlace place = TDropPlace::Into;
    const QPoint pos = e->position().toPoint();
    const bool ok = Accepts(e->mimeData(), pos, row, place);
    QTreeWidgetItem* it = itemAt(pos);
    // A new hover item, or a pointer near an item's edge, restarts the wait. A category expands
    // only after 500 ms over the middle of the same item.
    if (it != FHoverItem || place != TDropPlace::Into) {
        FHoverItem = it;
        FExpandTimer.stop();
    }
    if (ok && place == TDropPlace::Into && it && !it->isExpanded() && it->childCount() > 0 && !FExpandTimer.isActive())
        FExpandTimer.start();
    const QRect r = it ? visualItemRect(it) : QRect();
    FDropInto = place == TDropPlace::Into;
    // Into gives an outline shrunk by one pixel so drawRect stays inside the item. Before and
    // After give 2-pixel bars. Example: an item with top 40 and height 20 (bottom 59) gets a bar
    // at y 40..41 for Before and at y 58..59 for After.
    FDropMark = !ok ? QRect()
                    : (place == TDropPlace::Into     ? r.adjusted(0, 0, -1, -1)
                       : place == TDropPlace::Before ? QRect(r.left(), r.top(), r.width(), 2)
                                                     : QRect(r.left(), r.bottom() - 1, r.width(), 2));
    viewport()->update();
    if (ok) {
        // A drag from this tree is a reorder (move); files from outside are copied. Picture drags
        // are forced to move because the pictures leave their category.
        e->setDropAction(e->source() == this ? Qt::MoveAction : Qt::CopyAction);
        if (e->mimeData()->hasFormat(QString::fromLatin1(kGalleryPicturesMime))) e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void TGalleryTreeView::dragLeaveEvent(QDragLeaveEvent* e) {
    FExpandTimer.stop();
    FDropMark = QRect();
    viewport()->update();
    QTreeWidget::dragLeaveEvent(e);
}

void TGalleryTreeView::dropEvent(QDropEvent* e) {
    FExpandTimer.stop();
    FDropMark = QRect();
    viewport()->update();
    int row = -1;
    TDropPlace place = TDropPlace::Into;
    const QMimeData* m = e->mimeData();
    // Accepts runs again at the drop point, so a drop obeys the same rules as the hover feedback.
    if (!Accepts(m, e->position().toPoint(), row, place)) {
        e->ignore();
        return;
    }
    FHoverItem = nullptr;
    // The changes run once the drag has ended: they rebuild the tree and the
    // picture area that the drag still refers to.
    TfrmImageGallery* form = FForm;
    if (m->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")) && FDraggedRow >= 0) {
        const int dragged = FDraggedRow;
        e->setDropAction(Qt::IgnoreAction); // the tree is rebuilt from the rows, not moved by the view
        e->accept();
        // Row and place are captured by value because MoveCategory rebuilds the tree, and every
        // item pointer with it.
        QTimer::singleShot(0, form, [form, dragged, row, place] { form->MoveCategory(dragged, row, place); });
        return;
    }
    if (m->hasFormat(QString::fromLatin1(kGalleryPicturesMime))) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
        QTimer::singleShot(0, form, [form, row] { form->MovePicturesTo(row); });
        return;
    }
    const QStringList files = LocalFiles(m);
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The file list is copied into the call; AddFiles adds the files to the category under the
    // pointer.
    QTimer::singleShot(0, form, [form, files, row] { form->AddFiles(files, row); });
}

// Draws the red mark after the tree has painted: a 1-pixel outline for Into, a filled 2-pixel bar
// otherwise.
void TGalleryTreeView::paintEvent(QPaintEvent* e) {
    QTreeWidget::paintEvent(e);
    if (FDropMark.isNull()) return;
    QPainter p(viewport());
    p.setPen(QPen(QColor(220, 0, 0), FDropInto ? 1 : 2));
    if (FDropInto) p.drawRect(FDropMark);
    else p.fillRect(FDropMark, QColor(220, 0, 0));
}

// ---------------------------------------------------------------- form

TfrmImageGallery::TfrmImageGallery(const QString& Folder, TRow* GalleryRow, const QStringList& DefaultNames,
                                   QWidget* Parent)
    : QWidget(Parent, Qt::Window), FStore(std::make_unique<TGalleryStore>(Folder, DefaultNames)),
      FGalleryRow(GalleryRow) {
    setObjectName(QStringLiteral("frmImageGallery"));
    setWindowTitle(LangText(6, 27));
    // The thumbnail layout starts from the width stored in the gallery row, 120 when none is
    // stored.
    FLayout = TGalleryLayout::ForWidth(Setting(kCfgThumbWidth, 120));
    // Background table reads post their results here; the destructor closes it after every reader
    // thread has been joined.
    FTableReads = new TPostBox(this);
    // The store is opened first because BuildUi, RebuildTree and the lookup of the shown category
    // below all read its tree.
    FStore->Open();
    BuildUi();
    RebuildTree();
    int shown = 0;
    // The category shown last is taken from the catalog. When that value is missing, unparsable or
    // names a deleted category, the first category in tree order is used, or -1 when there are
    // none.
    if (!TryCellTextToInt(FStore->Catalog().Props(kCatPropShown)->RawText(), shown) || !FStore->Tree().HasNode(shown)) {
        const std::vector<int> all = FStore->Tree().Ordered();
        shown = all.empty() ? -1 : all.front();
    }
    // Workers exist before LoadData so that its WakeWorkers call reaches them.
    StartWorkers();
    LoadData(shown);
    ShowNotices();
    // Without MediaDir, FClipArtDir stays empty and ImportClipArt does nothing.
    if (!MediaDir.isEmpty()) FClipArtDir = QDir(MediaDir).filePath(QStringLiteral("Cliparts"));
    FClipArtTimer.setSingleShot(true);
    // Clip art is imported one folder per timer tick, so the window handles its events between
    // folders.
    FClipArtTimer.setInterval(300);
    connect(&FClipArtTimer, &QTimer::timeout, this, [this] { ImportClipArtStep(); });
    // A new gallery starts with the clip art shipped with the program (once
    // the window is up, and after whoever made it chose the folder).
    if (FStore->IsFirstRun()) QTimer::singleShot(0, this, [this] { ImportClipArt(); });
    FMapTimer.setInterval(100);
    connect(&FMapTimer, &QTimer::timeout, this, [this] { WriteWidgetMap(); });
    // The widget map is only written, every 100 ms, when VARNOTI_WIDGET_MAP is set and not empty.
    if (!qEnvironmentVariableIsEmpty("VARNOTI_WIDGET_MAP")) FMapTimer.start();
    resize(900, 620);
}

TfrmImageGallery::~TfrmImageGallery() {
    // Reader threads are joined first so none can post to FTableReads after it is closed. The
    // thumbnail workers, whose callbacks capture this, are stopped before the store is saved.
    for (std::thread& t : FTableReaders) t.join();
    FTableReads->Close();
    StopWorkers();
    try {
        FStore->Save();
    } catch (const std::exception&) {
    }
    if (gGallery == this) gGallery = nullptr;
}

// Reads an integer setting from cell Cell of the gallery row. Default is returned when there is no
// row, the cell is past the end or its text is not an integer. On/off settings use -1 for on and 0
// for off, and most default to -1.
int TfrmImageGallery::Setting(int Cell, int Default) const {
    int v = Default;
    if (FGalleryRow && Cell < FGalleryRow->ItemCount() && TryCellTextToInt(FGalleryRow->Items(Cell)->RawText(), v))
        return v;
    return Default;
}

void TfrmImageGallery::SetSetting(int Cell, int Value) {
    if (!FGalleryRow) return;
    while (FGalleryRow->ItemCount() <= Cell) FGalleryRow->AddItem(QString());
    FGalleryRow->Items(Cell)->SetValue(Value);
}

void TfrmImageGallery::BuildUi() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    // Makes a named, text-only tool button, connects its click to Slot, adds it to the toolbar and
    // returns it.
    const auto button = [&](const char* Name, const QString& Text, auto Slot) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setText(Text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, Slot);
        bar->addWidget(b);
        return b;
    };
    button("sbAdd", tr("Add pictures"), [this] {
        QFileDialog dlg(this, tr("Add pictures"));
        dlg.setObjectName(QStringLiteral("dlgAddPictures"));
        // Qt's own dialog is a widget of this window, so its object name can be found among the
        // window's children.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(QFileDialog::ExistingFiles);
        dlg.setNameFilter(tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.webp);;All files (*)"));
        if (dlg.exec() == QDialog::Accepted) AddFiles(dlg.selectedFiles());
    });
    button("sbInsert", tr("Insert"), [this] { InsertSelected(); });
    button("sbEdit", tr("Edit"), [this] { EditCurrent(); });
    button("sbDelete", tr("Delete"), [this] { DeleteSelected(); });
    // The Sort button's click does nothing; it only opens its menu, which pops up at once
    // (InstantPopup below).
    auto* sortButton = button("sbSort", tr("Sort"), [] {});
    auto* sortMenu = new QMenu(sortButton);
    sortMenu->setObjectName(QStringLiteral("pmSort"));
    const QString sortNames[] = {tr("Creation time"), tr("Modification time"), tr("Format"), tr("Picture size"),
                                 tr("File size")};
    // The five keys are stored as 0..4 in kCfgSortKey. Choosing one sorts at once unless automatic
    // sorting is stored as 0.
    for (int k = 0; k < 5; ++k) {
        QAction* a = sortMenu->addAction(sortNames[k]);
        a->setObjectName(QStringLiteral("muSort%1").arg(k));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, k] {
            SetSetting(kCfgSortKey, k);
            if (Setting(kCfgSortAuto, -1) != 0) SortNow();
        });
    }
    sortMenu->addSeparator();
    QAction* asc = sortMenu->addAction(tr("Ascending"));
    asc->setObjectName(QStringLiteral("muSortAscending"));
    asc->setCheckable(true);
    connect(asc, &QAction::triggered, this, [this](bool On) {
        // Stored -1 for ascending and 0 for descending; an unset value reads as ascending.
        SetSetting(kCfgSortAscending, On ? -1 : 0);
        if (Setting(kCfgSortAuto, -1) != 0) SortNow();
    });
    QAction* autoSort = sortMenu->addAction(tr("Sort automatically"));
    autoSort->setObjectName(QStringLiteral("muSortAuto"));
    autoSort->setCheckable(true);
    connect(autoSort, &QAction::triggered, this, [this](bool On) {
        SetSetting(kCfgSortAuto, On ? -1 : 0);
        if (On) SortNow();
    });
    // The check marks are set again from the stored settings each time the menu opens. The first
    // five actions are the sort keys, which were added first.
    connect(sortMenu, &QMenu::aboutToShow, this, [this, sortMenu, asc, autoSort] {
        const QList<QAction*> acts = sortMenu->actions();
        for (int k = 0; k < 5; ++k) acts[k]->setChecked(Setting(kCfgSortKey, 0) == k);
        asc->setChecked(Setting(kCfgSortAscending, -1) != 0);
        autoSort->setChecked(Setting(kCfgSortAuto, -1) != 0);
    });
    sortButton->setMenu(sortMenu);
    sortButton->setPopupMode(QToolButton::InstantPopup);
    bar->addStretch(1);
    auto* sizeLabel = new QLabel(LangText(6, 49), this);
    bar->addWidget(sizeLabel);
    sliderImageSize = new QSlider(Qt::Horizontal, this);
    sliderImageSize->setObjectName(QStringLiteral("sliderImageSize"));
    sliderImageSize->setRange(kMinThumbWidth, kMaxThumbWidth);
    sliderImageSize->setValue(FLayout.ThumbWidth);
    sliderImageSize->setFixedWidth(160);
    connect(sliderImageSize, &QSlider::valueChanged, this, [this](int W) {
        // The tooltip shows the width and a height of three quarters of it: 160 shows as "160 ×
        // 120".
        QToolTip::showText(sliderImageSize->mapToGlobal(QPoint(0, sliderImageSize->height())),
                           QStringLiteral("%1 %2 × %3").arg(LangText(6, 49)).arg(W).arg(W * 3 / 4), sliderImageSize);
        // While the handle is being dragged only the tooltip follows. The layout changes on
        // release or when the value changes without the handle held, such as by keys or the wheel.
        if (!sliderImageSize->isSliderDown()) SetThumbWidth(W);
    });
    connect(sliderImageSize, &QSlider::sliderReleased, this, [this] { SetThumbWidth(sliderImageSize->value()); });
    bar->addWidget(sliderImageSize);
    v->addLayout(bar);

    lblPath = new QLabel(this);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    v->addWidget(lblPath);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitGallery"));
    tvType = new TGalleryTreeView(this);
    split->addWidget(tvType);
    pnlImage = new TGalleryPictureView(this);
    split->addWidget(pnlImage);
    split->setStretchFactor(1, 1);
    // The stored tree width is clamped to 80..600, so a stored 1000 opens at 600.
    split->setSizes({std::clamp(Setting(kCfgTreeWidth, 180), 80, 600), 700});
    connect(split, &QSplitter::splitterMoved, this, [this, split] { SetSetting(kCfgTreeWidth, split->sizes().value(0)); });
    v->addWidget(split, 1);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    v->addWidget(lblInfo);

    // A child of the picture viewport, so the geometry taken from CellOnView places it directly.
    editRename = new QLineEdit(pnlImage->viewport());
    editRename->setObjectName(QStringLiteral("editRename"));
    editRename->hide();
    connect(editRename, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when focus leaves. Hiding the editor first makes the focus
        // loss caused by hide() return here, so the rename is applied once.
        if (!editRename->isVisible()) return;
        editRename->hide();
        TDataTable* t = ShownTable();
        // FCurrent is checked again because the rows may have changed while the name was being
        // typed.
        if (t && FCurrent >= 0 && FCurrent < t->ItemCount()) {
            FStore->RenameImage(FCategory, FCurrent, editRename->text());
            pnlImage->viewport()->update();
        }
    });

    connect(tvType, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* It) {
        // FFilling is set while code fills or selects items itself, so only the user's choice
        // loads a category.
        if (!FFilling && It) LoadData(RowOfItem(It));
    });
    connect(tvType, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* It) {
        if (FFilling) return;
        const int row = RowOfItem(It);
        const QString name = It->text(0);
        // Whether or not the store accepts the name, the item is made read-only again and its text
        // reset from the store. Categories can then only be edited through the menu actions, and a
        // refused name reverts.
        if (!FStore->RenameCategory(row, name)) ShowInfo(tr("A category name has 1 to 30 characters on one line."));
        QSignalBlocker b(tvType);
        It->setFlags(It->flags() & ~Qt::ItemIsEditable);
        RefreshNodeText(row);
        UpdatePath();
    });
    tvType->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* pmType = new QMenu(this);
    pmType->setObjectName(QStringLiteral("pmType"));
    // Creates a sibling or child of the current category, rebuilds the tree, selects the new item
    // and opens its inline editor with the bare name, without the picture count.
    const auto newCategory = [this](bool AsChild) {
        const int row = FStore->CreateCategory(FCategory, AsChild, LangText(0, 72));
        RebuildTree();
        if (QTreeWidgetItem* it = tvType->ItemOfRow(row)) {
            tvType->setCurrentItem(it);
            QSignalBlocker b(tvType);
            it->setText(0, FStore->Tree().Node(row)->Name);
            it->setFlags(it->flags() | Qt::ItemIsEditable);
            tvType->editItem(it);
        }
    };
    connect(pmType->addAction(LangText(0, 72)), &QAction::triggered, this, [newCategory] { newCategory(false); });
    pmType->actions().last()->setObjectName(QStringLiteral("muTypeNew"));
    connect(pmType->addAction(tr("New subcategory")), &QAction::triggered, this, [newCategory] { newCategory(true); });
    pmType->actions().last()->setObjectName(QStringLiteral("muTypeNewChild"));
    connect(pmType->addAction(tr("Rename")), &QAction::triggered, this, [this] {
        QTreeWidgetItem* it = tvType->currentItem();
        if (!it) return;
        QSignalBlocker b(tvType);
        // The editor starts from the stored name rather than the shown text, which may end in a
        // count such as "(12)".
        it->setText(0, FStore->Tree().Node(RowOfItem(it))->Name);
        it->setFlags(it->flags() | Qt::ItemIsEditable);
        tvType->editItem(it);
    });
    pmType->actions().last()->setObjectName(QStringLiteral("muTypeRename"));
    connect(pmType->addAction(tr("Delete")), &QAction::triggered, this, [this] {
        // Deletes FCategory. A right-click makes the clicked item current first, which loads it,
        // so this is the category under the pointer.
        const int row = FCategory;
        const TCategoryNode* n = FStore->Tree().Node(row);
        if (!n) return;
        const QString q = LangText(0, 68) + QStringLiteral(" \"") + n->Name + QStringLiteral("\" ") + LangText(0, 69);
        if (QMessageBox::question(this, windowTitle(), q, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return;
        // The thumbnail cache is emptied and the generation advanced before deletion, so results
        // still coming for the deleted pictures are dropped.
        FThumbs.Clear();
        NewGeneration();
        FStore->DeleteCategory(row);
        RebuildTree();
        const std::vector<int> all = FStore->Tree().Ordered();
        LoadData(all.empty() ? -1 : all.front());
    });
    pmType->actions().last()->setObjectName(QStringLiteral("muTypeDelete"));
    pmType->addSeparator();
    connect(pmType->addAction(tr("Import the clip art")), &QAction::triggered, this, [this] { ImportClipArt(); });
    pmType->actions().last()->setObjectName(QStringLiteral("muTypeImportClipArt"));
    connect(tvType, &QWidget::customContextMenuRequested, this, [this, pmType](QPoint P) {
        // Making the clicked item current triggers currentItemChanged and LoadData, so the menu
        // actions work on that category.
        if (QTreeWidgetItem* it = tvType->itemAt(P)) tvType->setCurrentItem(it);
        pmType->popup(tvType->viewport()->mapToGlobal(P));
    });
}

QMenu* TfrmImageGallery::PictureMenu() {
    // Built on first use and reused afterwards.
    if (pmImage) return pmImage;
    pmImage = new QMenu(this);
    pmImage->setObjectName(QStringLiteral("pmImage"));
    const auto add = [this](const char* Name, const QString& Text, auto Slot) {
        QAction* a = pmImage->addAction(Text);
        a->setObjectName(QString::fromLatin1(Name));
        connect(a, &QAction::triggered, this, Slot);
        return a;
    };
    add("muImageEdit", tr("Edit"), [this] { EditCurrent(); });
    add("muImageInsert", tr("Insert into the picture"), [this] { InsertSelected(); });
    pmImage->addSeparator();
    add("muImageRename", tr("Rename"), [this] { RenameCurrent(); });
    add("muImageCopy", tr("Copy picture"), [this] { CopyPicture(); });
    add("muImageCopyPath", tr("Copy path"), [this] { CopyPath(); });
    add("muImageCopyFile", tr("Copy files"), [this] { CopyFiles(); });
    add("muImageOpenPath", tr("Open containing folder"), [this] { OpenContainingFolder(); });
    QMenu* desk = pmImage->addMenu(tr("Set as desktop background"));
    desk->setObjectName(QStringLiteral("muImageToDesk"));
    const QString deskNames[] = {tr("Centred"), tr("Tiled"), tr("Stretched"), tr("None")};
    for (int k = 0; k < 4; ++k) {
        QAction* a = desk->addAction(deskNames[k]);
        a->setObjectName(QStringLiteral("muImageToDesk%1").arg(k + 1));
        // Desktops differ in how a background is set; the files go to the
        // clipboard, for the desktop's own settings to take.
        connect(a, &QAction::triggered, this, [this] { CopyFiles(); });
    }
    add("muImageSaveAs", tr("Save as..."), [this] {
        TDataTable* t = ShownTable();
        if (!t || FCurrent < 0 || FCurrent >= t->ItemCount()) return;
        const QString src = FStore->StoredPath(*t->Items(FCurrent));
        if (!QFileInfo(src).isFile()) return;
        // The suggested name is the picture's name with '/' replaced by '_' plus the stored file's
        // suffix: the name "a/b" on a PNG file gives "a_b.png".
        const QString dst = QFileDialog::getSaveFileName(this, tr("Save as"),
                                                         t->Items(FCurrent)->Items(kPicName)->Text().replace(u'/', u'_') +
                                                             u'.' + QFileInfo(src).suffix(),
                                                         QString(), nullptr, QFileDialog::DontUseNativeDialog);
        if (dst.isEmpty()) return;
        // The target is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(dst);
        if (!QFile::copy(src, dst)) ShowInfo(tr("The picture could not be saved as %1.").arg(dst));
    });
    pmImage->addSeparator();
    add("muImageDelete", tr("Delete"), [this] { DeleteSelected(); });
    return pmImage;
}

QMenu* TfrmImageGallery::SelectionMenu() {
    if (pmGroup) return pmGroup;
    pmGroup = new QMenu(this);
    pmGroup->setObjectName(QStringLiteral("pmGroup"));
    const char* names[] = {"muGroupSelectAll", "muGroupSelectInvert", "muGroupRefresh"};
    const QString texts[] = {tr("Select all"), tr("Invert selection"), tr("Select none")};
    // The three actions map to SelectAll modes 0 (all), 1 (invert) and 2 (none).
    for (int k = 0; k < 3; ++k) {
        QAction* a = pmGroup->addAction(texts[k]);
        a->setObjectName(QString::fromLatin1(names[k]));
        connect(a, &QAction::triggered, this, [this, k] { SelectAll(k); });
    }
    return pmGroup;
}

void TfrmImageGallery::RebuildTree() {
    // FFilling keeps clear() and setCurrentItem from reaching LoadData or the rename handler.
    FFilling = true;
    // clear() deletes every item, so the hover item the expand timer would open is dropped first.
    tvType->FHoverItem = nullptr;
    tvType->FExpandTimer.stop();
    tvType->clear();
    const TCategoryTree& tree = FStore->Tree();
    std::vector<std::pair<int, QTreeWidgetItem*>> stack;
    // Iterative pre-order walk. Roots and children are pushed in reverse so they pop in stored
    // order. Example: roots A, B are pushed as B, A; A pops first, and its children come out
    // before B.
    for (auto it = tree.Roots().rbegin(); it != tree.Roots().rend(); ++it) stack.emplace_back(*it, nullptr);
    while (!stack.empty()) {
        const auto [row, parent] = stack.back();
        stack.pop_back();
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvType);
        item->setData(0, Qt::UserRole, row);
        item->setText(0, NodeText(row));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        const auto& kids = tree.Node(row)->Children;
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.emplace_back(*k, item);
    }
    // Only the top level is expanded; then the current category is selected again, if it still
    // exists.
    tvType->expandToDepth(0);
    if (QTreeWidgetItem* it = tvType->ItemOfRow(FCategory)) {
        tvType->setCurrentItem(it);
        tvType->scrollToItem(it);
    }
    FFilling = false;
}

// Line breaks show as spaces. The count is added only for a loaded, non-empty category, as
// "Animals(12)"; an unread category shows its bare name.
QString TfrmImageGallery::NodeText(int Row) {
    const TCategoryNode* n = FStore->Tree().Node(Row);
    if (!n) return QString();
    QString name = n->Name;
    name.replace(u'\n', u' ');
    if (FStore->IsLoaded(Row)) {
        const int count = FStore->PictureCount(Row);
        if (count > 0) return QStringLiteral("%1(%2)").arg(name).arg(count);
    }
    return name;
}

void TfrmImageGallery::RefreshNodeText(int Row) {
    if (QTreeWidgetItem* it = tvType->ItemOfRow(Row)) {
        // FFilling is set so that setText does not reach the rename handler. The previous value is
        // restored because this also runs inside code that already set it.
        const bool was = FFilling;
        FFilling = true;
        it->setText(0, NodeText(Row));
        FFilling = was;
    }
}

void TfrmImageGallery::UpdatePath() {
    const QString path = FStore->Tree().Path(FCategory);
    lblPath->setText(path);
    // With a category the title reads "<gallery title> - <path>"; without one it is the bare
    // title.
    setWindowTitle(path.isEmpty() ? LangText(6, 27) : LangText(6, 27) + QStringLiteral(" - ") + path);
}

TDataTable* TfrmImageGallery::ShownTable() {
    return FCategory >= 0 ? FStore->ImageDT(FCategory) : nullptr;
}

// Unlike ShownTable, this stays null until the category's table is loaded. The thumbnail search
// and the keep window rely on that.
TDataTable* TfrmImageGallery::LoadedTable() {
    return FCategory >= 0 && FStore->IsLoaded(FCategory) ? FStore->ImageDT(FCategory) : nullptr;
}

void TfrmImageGallery::TableRead(std::thread::id Reader, std::shared_ptr<TPictureTableRead> Read) {
    // The reader has handed its table over and is ending.
    for (auto t = FTableReaders.begin(); t != FTableReaders.end(); ++t)
        if (t->get_id() == Reader) {
            t->join();
            FTableReaders.erase(t);
            break;
        }
    const std::shared_ptr<TPictureTableRead> read = std::move(Read);
    // Only the read for the row now being loaded counts; a read that was overtaken is dropped.
    if (!read || read->Row != FLoadingRow) return;
    FLoadingRow = -1;
    // The user has moved on to another category: this table is dropped and read again when the
    // category is next shown.
    if (read->Row != FCategory) return;
    if (FStore->IsLoaded(read->Row)) {
        // Read at once meanwhile by a command: only the view catches up.
        pnlImage->Relayout(false);
        RefreshNodeText(read->Row);
        WakeWorkers();
        return;
    }
    const int row = read->Row;
    // The table goes into the store; LoadData then finds the category loaded and takes its normal
    // path.
    FStore->AdoptPictureTable(std::move(*read));
    LoadData(row);
}

void TfrmImageGallery::LoadData(int Row) {
    // An unknown row becomes -1, an empty view. FCurrent is cleared and the generation advanced,
    // so thumbnails still coming for the previous category are dropped.
    if (!FStore->Tree().HasNode(Row)) Row = -1;
    FCategory = Row;
    FCurrent = -1;
    NewGeneration();
    if (Row >= 0 && !FStore->IsLoaded(Row)) {
        // A large category takes a while to read and check: the window
        // stays responsive and shows it when it is there.
        if (FLoadingRow != Row) {
            FLoadingRow = Row;
            const QString folder = FStore->Folder();
            TPostBox* box = FTableReads;
            // The clock is read here: rows without times get this one.
            const auto readNow = [folder, Row, now = QDateTime::currentDateTime()] {
                auto read = std::make_shared<TPictureTableRead>();
                try {
                    *read = ReadPictureTable(folder, Row, now);
                } catch (const std::exception&) {
                    // Out of memory or the like: shown empty, not read again.
                    read->Table = std::make_unique<TDataTable>();
                    read->Failed = true;
                }
                read->Row = Row;
                return read;
            };
            try {
                // The thread reads the table, then posts the result with its own id so that
                // TableRead can join it. Creating a std::thread throws std::system_error when no
                // thread can be started.
                FTableReaders.emplace_back([this, box, readNow] {
                    box->Post([this, id = std::this_thread::get_id(), read = readNow()] { TableRead(id, read); });
                });
            } catch (const std::system_error&) {
                // No thread to be had: read here, shown from the event loop.
                box->Post([this, read = readNow()] { TableRead(std::thread::id(), read); });
            }
        }
        // The path and an empty layout are shown while reading. Workers are not woken, since
        // LoadedTable is still null.
        UpdatePath();
        pnlImage->Relayout(true);
        return;
    }
    if (Row >= 0) {
        // The shown category is remembered in the catalog for the next opening.
        FStore->Catalog().Props(kCatPropShown)->SetValue(Row);
        TDataTable* t = FStore->ImageDT(Row);
        // A category marked as needing a sort, as AddFiles does for one not shown, is sorted when
        // shown if automatic sorting is on.
        if (t && Flag(*t->PropertyRow(), kPicPropNeedsSort) && Setting(kCfgSortAuto, -1) != 0) SortNow();
        RefreshNodeText(Row);
        if (QTreeWidgetItem* it = tvType->ItemOfRow(Row); it && tvType->currentItem() != it) {
            // Selected under FFilling so that currentItemChanged does not call LoadData again.
            FFilling = true;
            tvType->setCurrentItem(it);
            FFilling = false;
        }
    }
    UpdatePath();
    pnlImage->Relayout(true);
    ShowNotices();
    WakeWorkers();
}

// Only FScanFirst is reset, not the generation. Thumbnail results still coming find their row by
// id in ThumbReady. FCurrent is cleared because its index no longer names the same picture.
void TfrmImageGallery::SortNow() {
    if (FCategory < 0) return;
    FStore->SortImages(FCategory, Setting(kCfgSortKey, 0), Setting(kCfgSortAscending, -1) != 0);
    FScanFirst = -1;
    FCurrent = -1;
    UpdateKeepWindow();
    pnlImage->viewport()->update();
}

int TfrmImageGallery::AddFiles(const QStringList& Files, int Row) {
    // No row means the shown category; with none shown nothing is added and 0 is returned.
    if (Row < 0) Row = FCategory;
    if (Row < 0) return 0;
    int added = 0;
    QStringList failed;
    for (const QString& f : Files) {
        QString err;
        // Each file is added on its own. A failure is listed as "file: error" and the rest go on.
        // Example: 3 files with one failing give 2 added and a "Not added" notice, which replaces
        // the count message.
        if (FStore->CreateImageData(f, Row, -1, &err) >= 0) ++added;
        else failed << QStringLiteral("%1: %2").arg(QFileInfo(f).fileName(), err);
    }
    if (Row == FCategory) {
        if (Setting(kCfgSortAuto, -1) != 0 && added > 0) SortNow();
        pnlImage->Relayout(false);
        WakeWorkers();
    } else if (TDataTable* t = FStore->ImageDT(Row)) {
        t->Props(kPicPropNeedsSort)->SetValue(-1);
    }
    RefreshNodeText(Row);
    if (!failed.isEmpty()) ShowInfo(tr("Not added: %1").arg(failed.join(QStringLiteral("; "))));
    else ShowInfo(tr("%n picture(s) added.", nullptr, added));
    return added;
}

// Returns the number of folders queued, or 0 when ImportingClipArt reports an import in progress,
// when there is no clip art folder, or when the list is empty. The first folder is imported at
// once and the rest on the timer.
int TfrmImageGallery::ImportClipArt() {
    if (ImportingClipArt() || FClipArtDir.isEmpty()) return 0;
    FClipArtNotices.clear();
    FClipArtAdded = 0;
    FClipArtQueue = ReadClipArtList(FClipArtDir, &FClipArtNotices);
    if (FClipArtQueue.empty()) {
        if (!FClipArtNotices.isEmpty()) ShowInfo(FClipArtNotices.join(QStringLiteral("  ")));
        return 0;
    }
    ShowInfo(tr("Importing the clip art..."));
    // Reversed: the next folder is taken from the back.
    std::reverse(FClipArtQueue.begin(), FClipArtQueue.end());
    const int n = static_cast<int>(FClipArtQueue.size());
    ImportClipArtStep();
    return n;
}

// Imports one folder per call. The tree is rebuilt when the import gave a category. The timer is
// started again while folders remain.
void TfrmImageGallery::ImportClipArtStep() {
    if (FClipArtQueue.empty()) return;
    const TClipArtFolder f = FClipArtQueue.back();
    FClipArtQueue.pop_back();
    const TClipArtImport r = ImportClipArtFolder(*FStore, FClipArtDir, f, &FClipArtNotices);
    FClipArtAdded += r.Added;
    if (r.Category >= 0) {
        RebuildTree();
        RefreshNodeText(r.Category);
    }
    if (!FClipArtQueue.empty()) {
        FClipArtTimer.start();
        return;
    }
    QString text = tr("%n clip-art picture(s) imported.", nullptr, FClipArtAdded);
    if (!FClipArtNotices.isEmpty()) {
        // The summary shows at most 3 notices: with 5, three are shown, followed by "(and 2
        // more)".
        const int shown = 3;
        text += QStringLiteral("  ") + FClipArtNotices.mid(0, shown).join(QStringLiteral("  "));
        if (FClipArtNotices.size() > shown) text += tr("  (and %1 more)").arg(FClipArtNotices.size() - shown);
    }
    ShowInfo(text);
}

// Moves the selected pictures of the shown category into Row. With none moved nothing else
// changes. Both tree labels are refreshed so their counts follow.
int TfrmImageGallery::MovePicturesTo(int Row) {
    const int n = FStore->MoveSelectedImages(FCategory, Row);
    if (n == 0) return 0;
    FCurrent = -1;
    pnlImage->Relayout(false);
    RefreshNodeText(FCategory);
    RefreshNodeText(Row);
    return n;
}

QString TfrmImageGallery::AddCapture(const TBitmap32& Bitmap, int FormatCell, const QDateTime& When,
                                     QString* Error) {
    // The capture goes into the shown category, or the first one in tree order when none is shown.
    int row = FCategory;
    if (!FStore->Tree().HasNode(row)) {
        const std::vector<int> all = FStore->Tree().Ordered();
        if (all.empty()) {
            if (Error) *Error = tr("The gallery has no category.");
            return QString();
        }
        row = all.front();
    }
    static const TImageFormat formats[] = {ifJpg, ifPng, ifGif, ifBmp};
    QString path;
    // FormatCell is clamped to 0..3, so 7 gives ifBmp and -1 gives ifJpg. The picture's name is
    // its time, as "yyyy-MM-dd hh.mm.ss".
    if (FStore->AddBitmap(Bitmap, formats[std::clamp(FormatCell, 0, 3)],
                          When.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")), row, When, &path) < 0) {
        // TakeNotices consumes the store's notices, so they are returned here and not shown by
        // ShowNotices.
        if (Error) *Error = FStore->TakeNotices().join(u'\n');
        return QString();
    }
    if (row == FCategory) {
        FCurrent = -1;
        pnlImage->Relayout(false);
        WakeWorkers();
    }
    RefreshNodeText(row);
    return path;
}

bool TfrmImageGallery::MoveCategory(int Dragged, int Target, TDropPlace Place) {
    // The store decides whether the move is allowed; when it refuses, the tree is left as it is.
    if (!FStore->MoveCategory(Dragged, Target, Place)) return false;
    RebuildTree();
    if (QTreeWidgetItem* it = tvType->ItemOfRow(Dragged)) {
        // Every ancestor of the moved category is expanded so the category can be seen where it
        // landed.
        for (QTreeWidgetItem* p = it->parent(); p; p = p->parent()) p->setExpanded(true);
        tvType->scrollToItem(it);
    }
    const QString path = FStore->Tree().Path(Dragged);
    lblPath->setText(path);
    setWindowTitle(path);
    return true;
}

void TfrmImageGallery::Save() {
    try {
        // A failed save is shown in the info line instead of being thrown to the caller.
        FStore->Save();
    } catch (const std::exception& e) {
        ShowInfo(QString::fromUtf8(e.what()));
    }
}

void TfrmImageGallery::SetThumbWidth(int Width) {
    // ForWidth settles the width. When the result equals the current width nothing happens.
    const TGalleryLayout l = TGalleryLayout::ForWidth(Width);
    if (l.ThumbWidth == FLayout.ThumbWidth) return;
    FLayout = l;
    // Every cached thumbnail was made at the old size, and earlier failures are tried again at the
    // new one.
    FThumbs.Clear();
    FFailed.clear();
    NewGeneration();
    SetSetting(kCfgThumbWidth, l.ThumbWidth);
    if (sliderImageSize->value() != l.ThumbWidth) {
        // The slider is set under a blocker so its valueChanged handler does not call back here.
        QSignalBlocker b(sliderImageSize);
        sliderImageSize->setValue(l.ThumbWidth);
    }
    pnlImage->Relayout(true);
    WakeWorkers();
}

// Counts rows whose thumbnail was either made or failed; the widget map reports it.
int TfrmImageGallery::ThumbsReady() const {
    TDataTable* t = const_cast<TfrmImageGallery*>(this)->ShownTable();
    if (!t) return 0;
    int n = 0;
    for (int i = 0; i < t->ItemCount(); ++i) {
        const int id = IdOf(*t->Items(i));
        if (FThumbs.Made(id) || FFailed.count(id)) ++n;
    }
    return n;
}

// Across every loaded category, pictures flagged as edited (EditCurrent sets the flag) lose their
// cached thumbnail and their failure, so the workers make them again.
void TfrmImageGallery::RefreshEdited() {
    for (int row : FStore->Tree().Ordered()) {
        if (!FStore->IsLoaded(row)) continue;
        TDataTable* t = FStore->ImageDT(row);
        for (int i = 0; i < t->ItemCount(); ++i)
            if (Flag(*t->Items(i), kPicEdited)) {
                FThumbs.Forget(IdOf(*t->Items(i)));
                FFailed.erase(IdOf(*t->Items(i)));
            }
    }
    NewGeneration();
    pnlImage->viewport()->update();
    WakeWorkers();
}

void TfrmImageGallery::SetKeepMargin(int Screens) {
    // A negative margin counts as 0.
    FKeepMargin = std::max(0, Screens);
    UpdateKeepWindow();
}

// Pins the thumbnails of the rows on screen plus FKeepMargin screens above and below. Example:
// height 600, step 150, scroll 1500, margin 1 and 5 columns give screenRows 6, firstRow 4 and
// lastRow 22, so indexes 20 up to min(n-1, 114).
void TfrmImageGallery::UpdateKeepWindow() {
    if (!pnlImage) return;
    TDataTable* t = LoadedTable();
    const int n = t ? t->ItemCount() : 0;
    const int cols = std::max(1, pnlImage->Columns());
    const int step = std::max(1, FLayout.StepY());
    const int scroll = pnlImage->verticalScrollBar()->value();
    const int screenRows = pnlImage->viewport()->height() / step + 2;
    const int firstRow = std::max(0, scroll / step - FKeepMargin * screenRows);
    const int lastRow = scroll / step + screenRows * (1 + FKeepMargin);
    // With no table, n is 0, so first is 0 and last is -1. The loop never reads t and the pin list
    // is empty.
    const int first = std::min(n, firstRow * cols);
    const int last = std::min(n - 1, (lastRow + 1) * cols - 1);
    FKeepFirst = first;
    FKeepLast = last;
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(std::max(0, last - first + 1)));
    for (int i = first; i <= last; ++i) ids.push_back(IdOf(*t->Items(i)));
    FThumbs.SetPinned(ids);
}

void TfrmImageGallery::ShowInfo(const QString& Text) {
    lblInfo->setText(Text);
}

QString TfrmImageGallery::InfoText() const {
    return lblInfo->text();
}

void TfrmImageGallery::ShowNotices() {
    // The store's notices are consumed; at most three are shown, followed by a count of the rest.
    const QStringList n = FStore->TakeNotices();
    if (n.isEmpty()) return;
    const int shown = 3;
    QString text = n.mid(0, shown).join(QStringLiteral("  "));
    if (n.size() > shown) text += tr("  (and %1 more)").arg(n.size() - shown);
    ShowInfo(text);
}

// ---------------------------------------------------------------- workers

void TfrmImageGallery::StartWorkers() {
    // Two to four threads, whatever the number of cores.
    const int n = std::clamp(QThread::idealThreadCount(), 2, 4);
    for (int i = 0; i < n; ++i) {
        auto w = std::make_unique<TMakeThumbThread>();
        w->SetContext(this);
        // Each worker asks GetThumbInfo for its next job and hands its result to ThumbReady
        // through these two callbacks.
        w->FGetThumbInfo = [this](TThumbInfo& Info) { GetThumbInfo(Info); };
        w->FSetThumbInfo = [this](int W, int H, std::unique_ptr<TBitmap32> D, const TThumbInfo& Info) {
            ThumbReady(W, H, std::move(D), Info);
        };
        w->Start();
        FWorkers.push_back(std::move(w));
    }
}

void TfrmImageGallery::StopWorkers() {
    // Every worker is stopped before any is destroyed.
    for (auto& w : FWorkers) w->Stop();
    FWorkers.clear();
}

void TfrmImageGallery::WakeWorkers() {
    // Rows may have come, gone or moved: the search starts over.
    FScanFirst = -1;
    UpdateKeepWindow();
    for (auto& w : FWorkers) w->Wake();
}

void TfrmImageGallery::NewGeneration() {
    // Results carrying an older generation are dropped by ThumbReady. Clearing FInFlight lets
    // those ids be asked for again.
    ++FGeneration;
    FInFlight.clear();
    FScanFirst = -1;
}

void TfrmImageGallery::GetThumbInfo(TThumbInfo& Info) {
    // OK stays false when there is nothing to do: no loaded table, no rows, or every row passed
    // over.
    Info.OK = false;
    TDataTable* t = LoadedTable();
    if (!t || t->ItemCount() == 0) return;
    // The cells on the screen first, then the rest of the category.
    const int cols = pnlImage->Columns();
    // The first index is the top row on screen times the columns, clamped to 0..n-1. Example:
    // scroll 900, step 150 and 4 columns give 24, which becomes 19 when n is 20.
    const int first = std::clamp(pnlImage->verticalScrollBar()->value() / std::max(1, FLayout.StepY()) * cols, 0,
                                 t->ItemCount() - 1);
    const int n = t->ItemCount();
    // FScanDone carries over between calls, so each call goes on where the last stopped. It
    // restarts when the view scrolls to another row or the row count changes.
    if (first != FScanFirst || n != FScanCount) {
        FScanFirst = first;
        FScanCount = n;
        FScanDone = 0;
    }
    // A row passed over is done, failed or asked for: it needs nothing until
    // the search starts over.
    for (; FScanDone < n; ++FScanDone) {
        // The scan wraps around: with n 10 and first 7 the order is 7, 8, 9, 0, …, 6.
        const int i = (first + FScanDone) % n;
        const TRow& r = *t->Items(i);
        const int id = IdOf(r);
        if (FFailed.count(id) || FInFlight.count(id) || FThumbs.Held(id)) continue;
        // Made before and released: made again only when it is to be seen.
        if (FThumbs.Made(id) && !InKeepWindow(i)) continue;
        // Advanced here because the return skips the loop's own increment; the next call starts
        // after this row.
        ++FScanDone;
        Info.ThumbType = 1;
        Info.ThumbSubType = kThumbSubTypeFile;
        Info.FileName = FStore->StoredPath(r);
        Info.ThumbWidth = FLayout.ThumbWidth;
        Info.ThumbHeight = FLayout.ThumbHeight;
        Info.Tag = id;
        Info.Generation = FGeneration;
        // The index is kept so ThumbReady can find the row without a search.
        FInFlight[id] = i;
        Info.OK = true;
        return;
    }
}

void TfrmImageGallery::ThumbReady(int W, int H, std::unique_ptr<TBitmap32> D, const TThumbInfo& Info) {
    // A result for a category or size shown before is dropped.
    if (Info.Generation != FGeneration) return;
    const auto asked = FInFlight.find(Info.Tag);
    int index = asked != FInFlight.end() ? asked->second : -1;
    if (asked != FInFlight.end()) FInFlight.erase(asked);
    TDataTable* t = LoadedTable();
    if (!t) return;
    // The row it was asked for, unless the rows moved since.
    if (index < 0 || index >= t->ItemCount() || IdOf(*t->Items(index)) != Info.Tag)
        index = t->IndexOfValue(kPicId, Info.Tag);
    if (index < 0) return;
    TRow& r = *t->Items(index);
    // A failure is remembered so the id is not asked for again, and the row is marked as having no
    // thumbnail.
    if (Info.Failed || !D || D->Empty()) {
        FFailed.insert(Info.Tag);
        r.Items(kPicNoThumb)->SetText(QStringLiteral("-1"));
    } else {
        FThumbs.Put(Info.Tag, D->ToImage());
        r.Items(kPicThumbWidth)->SetValue(W);
        r.Items(kPicThumbHeight)->SetValue(H);
        // The picture's own size is filled in only when the row does not have one yet.
        if (Info.ImageWidth > 0 && r.Items(kPicWidth)->RawText().isEmpty()) {
            r.Items(kPicWidth)->SetValue(Info.ImageWidth);
            r.Items(kPicHeight)->SetValue(Info.ImageHeight);
        }
    }
    // Only the cell of this picture is repainted.
    pnlImage->viewport()->update(pnlImage->CellOnView(index));
}

// ---------------------------------------------------------------- commands

void TfrmImageGallery::EditCurrent() {
    TDataTable* t = ShownTable();
    if (!t || FCurrent < 0 || FCurrent >= t->ItemCount()) return;
    TRow& r = *t->Items(FCurrent);
    const QString path = FStore->StoredPath(r);
    if (!QFileInfo(path).isFile()) return;
    // The edited flag makes RefreshEdited remake this thumbnail later.
    r.Items(kPicEdited)->SetText(QStringLiteral("-1"));
    if (OnEdit) OnEdit(path);
    close();
}

void TfrmImageGallery::InsertSelected() {
    TDataTable* t = ShownTable();
    if (!t) return;
    QStringList files;
    // Walks from the last row to the first, so the files are passed in reverse row order. The
    // window closes only when something was inserted.
    for (int i = t->ItemCount() - 1; i >= 0; --i) {
        const TRow& r = *t->Items(i);
        const QString p = FStore->StoredPath(r);
        if (Flag(r, kPicSelected) && QFileInfo(p).isFile()) files << p;
    }
    if (files.isEmpty()) return;
    if (OnInsert) OnInsert(files);
    close();
}

void TfrmImageGallery::DeleteSelected() {
    TDataTable* t = ShownTable();
    if (!t) return;
    std::vector<int> rows;
    for (int i = 0; i < t->ItemCount(); ++i)
        if (Flag(*t->Items(i), kPicSelected)) rows.push_back(i);
    if (rows.empty()) return;
    // Cached thumbnails are forgotten before deletion because their ids are read from the rows
    // being deleted.
    for (int i : rows) FThumbs.Forget(IdOf(*t->Items(i)));
    FStore->DeleteImages(FCategory, rows);
    FCurrent = -1;
    // Row indexes shift with the deletion, so outstanding requests are discarded.
    NewGeneration();
    pnlImage->Relayout(false);
    RefreshNodeText(FCategory);
    WakeWorkers();
}

void TfrmImageGallery::RenameCurrent() {
    TDataTable* t = ShownTable();
    if (!t || FCurrent < 0 || FCurrent >= t->ItemCount()) return;
    if (!QFileInfo(FStore->StoredPath(*t->Items(FCurrent))).isFile()) return;
    const QRect cell = pnlImage->CellOnView(FCurrent);
    // The editor covers the bottom of the cell, inset by one pixel: a cell at (10,10) of size
    // 120×110 gives x 11, y 100, width 118, height 18.
    editRename->setGeometry(cell.left() + 1, cell.top() + cell.height() - 20, cell.width() - 2, 18);
    editRename->setText(t->Items(FCurrent)->Items(kPicName)->Text());
    editRename->show();
    editRename->selectAll();
    editRename->setFocus();
}

void TfrmImageGallery::CopyPicture() {
    TDataTable* t = ShownTable();
    if (!t || FCurrent < 0 || FCurrent >= t->ItemCount()) return;
    const QString path = FStore->StoredPath(*t->Items(FCurrent));
    if (!QFileInfo(path).isFile()) return;
    try {
        // The file is decoded and its pixels go to the clipboard; a decode error is shown in the
        // info line.
        TDecodedImage img = DecodeImageFile(path);
        auto m = std::make_unique<QMimeData>();
        m->setImageData(img.Bitmap.ToImage());
        SystemClipboard().SetMimeData(std::move(m));
        ShowInfo(LangText(6, 45));
    } catch (const std::exception& e) {
        ShowInfo(QString::fromUtf8(e.what()));
    }
}

void TfrmImageGallery::CopyPath() {
    TDataTable* t = ShownTable();
    if (!t || FCurrent < 0 || FCurrent >= t->ItemCount()) return;
    const QString path = FStore->StoredPath(*t->Items(FCurrent));
    if (!QFileInfo(path).isFile()) return;
    auto m = std::make_unique<QMimeData>();
    // The path is copied with the platform's separators.
    m->setText(QDir::toNativeSeparators(path));
    SystemClipboard().SetMimeData(std::move(m));
}

void TfrmImageGallery::CopyFiles() {
    TDataTable* t = ShownTable();
    if (!t) return;
    QStringList files;
    for (int i = 0; i < t->ItemCount(); ++i) {
        const TRow& r = *t->Items(i);
        const QString p = FStore->StoredPath(r);
        if (Flag(r, kPicSelected) && QFileInfo(p).isFile()) files << p;
    }
    if (files.isEmpty()) return;
    SystemClipboard().SetMimeData(MakeFileListMimeData(files));
    ShowInfo(tr("%n file(s) copied to the clipboard.", nullptr, static_cast<int>(files.size())));
}

void TfrmImageGallery::OpenContainingFolder() {
    TDataTable* t = ShownTable();
    if (!t || FCurrent < 0 || FCurrent >= t->ItemCount()) return;
    const QString path = FStore->StoredPath(*t->Items(FCurrent));
    if (!QFileInfo(path).isFile()) return;
    // The file manager shows the file selected; without one on the bus the
    // folder is opened the desktop's way. Never a command line built from a path.
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    m << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks for up to 3 s. Any reply other than a normal one, including an error or a timeout,
    // falls back to opening the folder.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void TfrmImageGallery::SelectAll(int Mode) {
    TDataTable* t = ShownTable();
    if (!t) return;
    for (int i = 0; i < t->ItemCount(); ++i) {
        TRow& r = *t->Items(i);
        // Mode 0 selects every row, 1 inverts each row, and any other value clears them all.
        const bool on = Mode == 0 ? true : Mode == 1 ? !Flag(r, kPicSelected) : false;
        r.Items(kPicSelected)->SetText(on ? QStringLiteral("-1") : QString());
    }
    pnlImage->viewport()->update();
}

void TfrmImageGallery::closeEvent(QCloseEvent* e) {
    // The editor is hidden first; its handler then returns early, so a name still being typed is
    // not applied.
    editRename->hide();
    Save();
    e->accept();
}

void TfrmImageGallery::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Delete removes the selected pictures without asking.
    if (e->key() == Qt::Key_Delete) {
        DeleteSelected();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        SelectAll(0);
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmImageGallery::WriteWidgetMap() {
    // Writes a line for the window, each visible named widget, each visible category and each
    // picture cell on screen, with global position and size. It ends with the shown category, its
    // row count and thumbnails ready, and the clip art folders still queued.
    const QString base = qEnvironmentVariable("VARNOTI_WIDGET_MAP");
    if (base.isEmpty()) return;
    QString text;
    if (isVisible()) {
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        text += QStringLiteral("window %1 %2 %3 %4\n").arg(origin.x()).arg(origin.y()).arg(width()).arg(height());
        for (QWidget* w : findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || !w->isVisible()) continue;
            const QPoint g = w->mapToGlobal(QPoint(0, 0));
            text += QStringLiteral("%1 %2 %3 %4 %5\n").arg(w->objectName()).arg(g.x()).arg(g.y()).arg(w->width()).arg(w->height());
        }
        for (QTreeWidgetItemIterator it(tvType); *it; ++it) {
            const QRect r = tvType->visualItemRect(*it);
            if (r.isEmpty()) continue;
            const QPoint g = tvType->viewport()->mapToGlobal(r.topLeft());
            text += QStringLiteral("category %1 %2 %3 %4 %5\n").arg(RowOfItem(*it)).arg(g.x()).arg(g.y()).arg(r.width()).arg(r.height());
        }
        if (TDataTable* t = ShownTable()) {
            for (int i = 0; i < t->ItemCount(); ++i) {
                const QRect r = pnlImage->CellOnView(i);
                if (!pnlImage->viewport()->rect().intersects(r)) continue;
                const QPoint g = pnlImage->viewport()->mapToGlobal(r.topLeft());
                text += QStringLiteral("picture %1 %2 %3 %4 %5\n").arg(IdOf(*t->Items(i))).arg(g.x()).arg(g.y()).arg(r.width()).arg(r.height());
            }
            text += QStringLiteral("shown %1 %2 %3\n").arg(FCategory).arg(t->ItemCount()).arg(ThumbsReady());
        }
        text += QStringLiteral("importing %1\n").arg(FClipArtQueue.size());
    }
    // The file is written only when the text changed. A hidden window writes an empty map once.
    if (text == FWidgetMap) return;
    FWidgetMap = text;
    // QSaveFile replaces the file only on commit, so a reader never sees half a map.
    QSaveFile f(base + QStringLiteral(".gallery"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(text.toUtf8());
        f.commit();
    }
}

} // namespace varnoti
