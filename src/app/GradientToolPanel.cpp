/*
 * The gradient tool's property panel: a preview button and a "..." button that open the editor, a
 * drop-down of thumbnails to choose a gradient, shape buttons, and foreground and background
 * colour buttons. The panel owns a catalogue that it loads from DataDir when built, registers as
 * the window's catalogue, and saves back when destroyed. The two colours live in config table
 * cells, not in the panel, so every picture reads them again when it is drawn. FPending is set
 * while the code changes the list button's checked state itself, so that its toggled handler does
 * not show or hide the list a second time.
 */
#include "app/GradientToolPanel.h"
#include "app/DropDownTimer.h"
#include "app/ScreenColorPick.h"

#include "app/GradientEditorForm.h"
#include "app/GradientPictures.h"
#include "app/Global.h"
#include "document/ImageDraw.h"
#include "effects/GradientPaint.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include <algorithm>

namespace varnoti {

namespace {

// Cells read through ConfigCell(1, ...) for the gradient tool's two colours.
constexpr int kForeColorCell = 23;
constexpr int kBackColorCell = 24;
constexpr TColor kDefaultFore = 255;   // red
constexpr TColor kDefaultBack = 65535; // yellow
constexpr int kThumbSide = 33;
constexpr int kThumbStep = 32;
const QSize kPreviewSize(96, 20);

// Falls back when there is no config table, no such cell, or the cell does not hold an int;
// otherwise the value is taken as it is.
TColor ConfigColor(int Cell, TColor Fallback) {
    const TCell* c = ConfigTable ? ConfigCell(1, Cell) : nullptr;
    int v = Fallback;
    if (!c || !TryCellInt(c, v)) return Fallback;
    return v;
}

// Writes nothing when there is no config table or no such cell.
void SetConfigColor(int Cell, TColor C) {
    if (TCell* c = ConfigTable ? ConfigCell(1, Cell) : nullptr) c->SetValue(C);
}

// A 16 x 16 swatch with a 1-pixel black border; the rectangle is shrunk by one because a pen-drawn
// rectangle reaches one pixel past its right and bottom.
QIcon ColorIcon(TColor C) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(Color32(C)));
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return QIcon(QPixmap::fromImage(img));
}

QToolButton* NewButton(QWidget* Parent, const char* Name, const QString& Hint) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setAutoRaise(true);
    b->setToolTip(Hint);
    return b;
}

} // namespace

TColor GradientForeColor() { return ConfigColor(kForeColorCell, kDefaultFore); }
TColor GradientBackColor() { return ConfigColor(kBackColorCell, kDefaultBack); }
void SetGradientForeColor(TColor C) { SetConfigColor(kForeColorCell, C); }
void SetGradientBackColor(TColor C) { SetConfigColor(kBackColorCell, C); }

// Opacity comes from the Opacity cell of the document's shGradientFill property row and is clamped
// to 0..255 (a stored 300 gives 255). It is 255 when there is no document, no property table or no
// such row.
int GradientToolOpacity(const TImageDraw* D) {
    if (!D || !D->FPropDT || shGradientFill >= D->FPropDT->ItemCount()) return 255;
    return std::clamp(RowInt(*D->FPropDT->Items(shGradientFill), ObjCell::Opacity, 255), 0, 255);
}

// The chosen gradient resolved against the current colours and the tool's opacity; this is what
// the preview shows.
TGradientColorStops GradientToolStops(const TGradientCatalogue& Catalogue, const TImageDraw* D) {
    return Catalogue.Stops(Catalogue.ChosenIndex())
        .Build(GradientForeColor(), GradientBackColor(), GradientToolOpacity(D));
}

TGradientToolPanel::TGradientToolPanel(QWidget* Parent) : QObject(Parent) {
    // Without a DataDir nothing is loaded here, and the destructor saves nothing.
    if (!DataDir.isEmpty()) FCatalogue.Load(DataDir + TGradientCatalogue::FileName);
    SetWindowGradientCatalogue(&FCatalogue);

    FPanel = new QWidget(Parent);
    FPanel->setObjectName(QStringLiteral("pnlPropGradient"));
    auto* l = new QHBoxLayout(FPanel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);

    imgGradient = NewButton(FPanel, "imgGradient", QString());
    imgGradient->setIconSize(kPreviewSize);
    connect(imgGradient, &QToolButton::clicked, this, [this] { OpenEditor(); });
    l->addWidget(imgGradient);

    sbGradientList = NewButton(FPanel, "sbGradientList", QStringLiteral("Gradients"));
    sbGradientList->setArrowType(Qt::DownArrow);
    sbGradientList->setCheckable(true);
    connect(sbGradientList, &QToolButton::toggled, this, [this](bool On) {
        // Ignores changes made by the code itself under FPending, so only the user's toggle shows
        // or hides the list.
        if (FPending) return;
        if (On) ShowGradientList();
        else HideGradientList();
    });
    l->addWidget(sbGradientList);

    sbGradientEdit = NewButton(FPanel, "sbGradientEdit", QStringLiteral("Edit gradients"));
    sbGradientEdit->setText(QStringLiteral("..."));
    connect(sbGradientEdit, &QToolButton::clicked, this, [this] { OpenEditor(); });
    l->addWidget(sbGradientEdit);

    // Shape 2 has no hint; its button is hidden below.
    const char* const modeHints[5] = {"Linear", "Radial", "", "Reflected", "Diamond"};
    for (int m = 0; m < 5; ++m) {
        const QByteArray name = "sbGradientMode" + QByteArray::number(m);
        QToolButton* b = NewButton(FPanel, name.constData(), QString::fromLatin1(modeHints[m]));
        b->setCheckable(true);
        b->setProperty("tag", m);
        b->setIconSize(QSize(18, 18));
        // Only shapes that GradientModePaints accepts get an icon.
        if (GradientModePaints(m)) b->setIcon(QIcon(QPixmap::fromImage(GradientModeIcon(m, 18))));
        // Shape 2 is not offered.
        b->setVisible(m != 2);
        connect(b, &QToolButton::clicked, this, [this, m] { ChooseMode(m); });
        sbGradientMode[m] = b;
        l->addWidget(b);
    }

    clGradientForeColor = NewButton(FPanel, "clGradientForeColor", QStringLiteral("Foreground colour"));
    clGradientBackColor = NewButton(FPanel, "clGradientBackColor", QStringLiteral("Background colour"));
    connect(clGradientForeColor, &QToolButton::clicked, this, [this] { ChooseColor(true); });
    connect(clGradientBackColor, &QToolButton::clicked, this, [this] { ChooseColor(false); });
    for (const bool fore : {true, false})
        AddScreenColorPick(fore ? clGradientForeColor : clGradientBackColor, [this, fore](TColor C) {
            if (fore) SetGradientForeColor(C);
            else SetGradientBackColor(C);
            ShowColorButtons();
            RedrawPreview();
        });
    l->addWidget(clGradientForeColor);
    l->addWidget(clGradientBackColor);

    // The preview shows the tool's opacity.
    if (auto* opacity = Parent->findChild<QSlider*>(QStringLiteral("sliderOpacity"))) {
        connect(opacity, &QSlider::valueChanged, this, [this] { RedrawPreview(); });
        connect(opacity, &QSlider::sliderReleased, this, [this] { RedrawPreview(); });
    }

    FPanel->setVisible(false);
    Refresh();
}

TGradientToolPanel::~TGradientToolPanel() {
    // Unregisters only while the window still points at this panel's catalogue, so a registration
    // made by someone else is left in place.
    if (WindowGradientCatalogue() == &FCatalogue) SetWindowGradientCatalogue(nullptr);
    if (DataDir.isEmpty()) return;
    try {
        FCatalogue.Save(DataDir + TGradientCatalogue::FileName);
    } catch (const std::exception&) {
        // Nothing useful can be done about a full disk at exit.
    }
}

void TGradientToolPanel::Refresh() {
    FPending = true;
    // The current and previous index both become the chosen one, so no stale frame is left to
    // redraw.
    FGradientIndex = FGradientIndex_B = FCatalogue.ChosenIndex();
    const int mode = FCatalogue.Mode();
    for (int m = 0; m < 5; ++m) sbGradientMode[m]->setChecked(m == mode);
    ShowColorButtons();
    FPending = false;
    // Called after FPending is cleared, so the preview uses the state just set.
    RedrawPreview();
}

void TGradientToolPanel::ShowColorButtons() {
    clGradientForeColor->setIcon(ColorIcon(GradientForeColor()));
    clGradientBackColor->setIcon(ColorIcon(GradientBackColor()));
}

void TGradientToolPanel::RedrawPreview() {
    // The Document callback may be unset; the opacity then falls back to 255.
    const TImageDraw* d = Document ? Document() : nullptr;
    const QImage img = GradientStripImage(GradientToolStops(FCatalogue, d), kPreviewSize, TGradientBackdrop::White);
    imgGradient->setIcon(QIcon(QPixmap::fromImage(img)));
    imgGradient->setToolTip(FCatalogue.Name(FCatalogue.ChosenIndex(), CurrentLanguage));
}

// The list's thumbnail boxes: kThumbSide square, kThumbStep apart (their
// frame lines overlap), painted from pictures kept per row.
class TGradientThumbs : public QWidget {
public:
    explicit TGradientThumbs(QWidget* Parent) : QWidget(Parent) { setObjectName(QStringLiteral("pnlGradientThumbs")); }

    std::function<void(int)> Clicked;
    std::function<QString(int)> Hint;

    void SetCount(int Count) {
        // Negative counts become 0. New rows hold null images until SetPicture fills them, and
        // paintEvent skips those.
        FPictures.resize(static_cast<size_t>(std::max(0, Count)));
        Arrange();
    }
    int Count() const { return static_cast<int>(FPictures.size()); }
    void SetPicture(int Row, QImage Picture) {
        if (Row < 0 || Row >= Count()) return;
        FPictures[static_cast<size_t>(Row)] = std::move(Picture);
        // Repaints only that row's box.
        update(Rect(Row));
    }
    void SetColumns(int Columns) {
        FColumns = std::max(1, Columns);
        Arrange();
    }
    int Columns() const { return FColumns; }
    QRect Rect(int Row) const {
        return QRect((Row % FColumns) * kThumbStep, (Row / FColumns) * kThumbStep, kThumbSide, kThumbSide);
    }
    int RowAt(QPoint P) const {
        if (P.x() < 0 || P.y() < 0) return -1;
        // X past the last column is clamped to it. With 8 columns, x = 256 gives column 7, whose
        // 33-wide box (224..256) still contains that shared rightmost frame line.
        const int col = std::min(P.x() / kThumbStep, FColumns - 1);
        const int row = P.y() / kThumbStep * FColumns + col;
        // Points in the empty tail of the last line, past Count, give -1.
        return row < Count() && Rect(row).contains(P) ? row : -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int i = 0; i < Count(); ++i)
            if (!FPictures[static_cast<size_t>(i)].isNull()) p.drawImage(Rect(i).topLeft(), FPictures[static_cast<size_t>(i)]);
    }
    void mousePressEvent(QMouseEvent* E) override {
        const int row = RowAt(E->position().toPoint());
        if (E->button() == Qt::LeftButton && row >= 0 && Clicked) Clicked(row);
    }
    bool event(QEvent* E) override {
        if (E->type() == QEvent::ToolTip) {
            auto* h = static_cast<QHelpEvent*>(E);
            const int row = RowAt(h->pos());
            // Passing Rect(row) makes Qt hide the tip once the pointer leaves that box.
            if (row >= 0 && Hint) QToolTip::showText(h->globalPos(), Hint(row), this, Rect(row));
            else QToolTip::hideText();
            // Tool-tip events are consumed whether or not a tip was shown.
            return true;
        }
        return QWidget::event(E);
    }

private:
    void Arrange() {
        const int rows = (Count() + FColumns - 1) / FColumns;
        // The +1 holds the last frame line, because boxes are 33 wide at a step of 32; 8 columns
        // give 257 pixels. Even with no rows the widget stays one row tall.
        setFixedSize(FColumns * kThumbStep + 1, std::max(1, rows) * kThumbStep + 1);
        update();
    }
    std::vector<QImage> FPictures;
    int FColumns = 1;
};

// 0 until the list has been built once.
int TGradientToolPanel::GradientListColumns() const { return FThumbs ? FThumbs->Columns() : 0; }

QRect TGradientToolPanel::GradientThumbRect(int Row) const { return FThumbs ? FThumbs->Rect(Row) : QRect(); }

void TGradientToolPanel::LayoutGradientThumbs() {
    if (!FListView || !FThumbs) return;
    const int bar = FListView->verticalScrollBar()->sizeHint().width();
    // Columns follow the scroll area's width less its scroll bar; eventFilter calls this again on
    // every resize.
    FThumbs->SetColumns(ThumbnailColumns(FListView->width(), bar, kThumbStep));
}

void TGradientToolPanel::ShowGradientList() {
    if (!FList) {
        // Built on first showing. As a Qt::Popup it closes on a click outside, and its Hide event
        // is what eventFilter turns into raising the list button.
        FList = new QFrame(FPanel, Qt::Popup);
        FList->setObjectName(QStringLiteral("pnlGradientList"));
        FList->setFrameShape(QFrame::Box);
        auto* l = new QVBoxLayout(FList);
        l->setContentsMargins(1, 1, 1, 1);
        FListView = new QScrollArea(FList);
        FListView->setObjectName(QStringLiteral("sbxGradientList"));
        FListView->setFrameShape(QFrame::NoFrame);
        FListView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FListView->setWidgetResizable(false);
        FThumbs = new TGradientThumbs(FListView);
        FThumbs->Clicked = [this](int Row) { ChooseGradient(Row); };
        FThumbs->Hint = [this](int Row) { return FCatalogue.Name(Row, CurrentLanguage); };
        FListView->setWidget(FThumbs);
        // Eight columns by the list's rule, four rows tall.
        const int bar = FListView->verticalScrollBar()->sizeHint().width();
        FListView->setFixedSize(8 * kThumbStep + bar + 5, 4 * kThumbStep + 8);
        FListView->installEventFilter(this);
        l->addWidget(FListView);
        FList->installEventFilter(this);
        // When the frame is destroyed, its child pointers are cleared with it, so the next showing
        // builds everything afresh.
        connect(FList, &QObject::destroyed, this, [this] {
            FList = nullptr;
            FListView = nullptr;
            FThumbs = nullptr;
            FListTimer = nullptr;
        });
        // The list goes once the pointer leaves it and the property panel.
        FListTimer = new TDropDownTimer(FList, FPanel->parentWidget() ? FPanel->parentWidget() : FPanel,
                                        [this] { HideGradientList(); });
    }
    // Thumbnails for rows not shown yet; all of them after an edit.
    if (FThumbs->Count() != FCatalogue.Count()) FThumbs->SetCount(FCatalogue.Count());
    LayoutGradientThumbs();
    // Every row is drawn again on each showing, so colour or opacity changes made since the last
    // showing appear in the thumbnails.
    for (int i = 0; i < FCatalogue.Count(); ++i) RefreshListItem(i);
    if (FGradientIndex >= 0 && FGradientIndex < FThumbs->Count()) {
        const QRect r = FThumbs->Rect(FGradientIndex);
        // Scrolls the chosen thumbnail into view, with a margin of one box height above and below
        // it.
        FListView->ensureVisible(r.center().x(), r.center().y(), 0, kThumbSide);
    }
    FList->adjustSize();
    // Placed under the panel, 80 pixels left of the list button.
    FList->move(FPanel->mapToGlobal(QPoint(sbGradientList->x() - 80, FPanel->height())));
    FList->show();
    FListTimer->Start();
    // Checked under FPending, so the toggled handler does not call ShowGradientList again.
    FPending = true;
    sbGradientList->setChecked(true);
    FPending = false;
}

void TGradientToolPanel::HideGradientList() {
    if (FList) FList->hide();
    FPending = true;
    sbGradientList->setChecked(false);
    FPending = false;
}

void TGradientToolPanel::RefreshListItem(int Row) {
    if (!FThumbs || Row < 0 || Row >= FThumbs->Count()) return;
    const TImageDraw* d = Document ? Document() : nullptr;
    const TGradientColorStops s = FCatalogue.Stops(Row).Build(GradientForeColor(), GradientBackColor(),
                                                              GradientToolOpacity(d));
    // Only the chosen row gets the black inner frame.
    FThumbs->SetPicture(Row, GradientThumbnail(s, kThumbSide, Row == FGradientIndex));
}

void TGradientToolPanel::ChooseGradient(int Row) {
    if (Row < 0 || Row >= FCatalogue.Count()) return;
    // Clicking the row already chosen only closes the list.
    if (Row != FGradientIndex) {
        FGradientIndex_B = FGradientIndex;
        FGradientIndex = Row;
        FCatalogue.SetChosenIndex(Row);
        // Both the old and the new row are redrawn, so the chosen frame moves from one to the
        // other.
        RefreshListItem(FGradientIndex_B);
        RefreshListItem(FGradientIndex);
        RedrawPreview();
    }
    HideGradientList();
}

void TGradientToolPanel::ChooseMode(int Mode) {
    // A shape that does not paint leaves the mode unchanged; the buttons are still reset to the
    // current mode, which unchecks the button just clicked.
    if (GradientModePaints(Mode)) FCatalogue.SetMode(Mode);
    FPending = true;
    const int now = FCatalogue.Mode();
    for (int m = 0; m < 5; ++m) sbGradientMode[m]->setChecked(m == now);
    FPending = false;
}

void TGradientToolPanel::ChooseColor(bool Fore) {
    const TColor now = Fore ? GradientForeColor() : GradientBackColor();
    const QColor c =
        QColorDialog::getColor(QColor::fromRgb(Color32(now)), FPanel, QString(), QColorDialog::DontUseNativeDialog);
    // Cancelling gives an invalid colour, and nothing changes.
    if (!c.isValid()) return;
    if (Fore) SetGradientForeColor(WinColor(c.rgb()));
    else SetGradientBackColor(WinColor(c.rgb()));
    ShowColorButtons();
    RedrawPreview();
}

bool TGradientToolPanel::eventFilter(QObject* Watched, QEvent* E) {
    // A click outside closes the list: the button comes up again.
    if (Watched == FListView && E->type() == QEvent::Resize) LayoutGradientThumbs();
    if (Watched == FList && E->type() == QEvent::Hide) {
        FPending = true;
        sbGradientList->setChecked(false);
        FPending = false;
    }
    return QObject::eventFilter(Watched, E);
}

bool TGradientToolPanel::OpenEditor() {
    // The list is closed first so it does not sit over the modal editor.
    HideGradientList();
    TfrmGradientEditor dlg(FCatalogue, GradientForeColor(), GradientBackColor(), CurrentLanguage, FPanel->window());
    bool accepted = false;
    // When the EditorShown hook is set, it runs the dialog instead of exec(), and the dialog's
    // result is read afterwards.
    if (EditorShown) {
        EditorShown(dlg);
        accepted = dlg.result() == QDialog::Accepted;
    } else {
        accepted = dlg.exec() == QDialog::Accepted;
    }
    // On cancel the panel's catalogue is left as it was.
    if (!accepted) return false;
    FCatalogue = dlg.Catalogue();
    // Dropping the thumbnail count to 0 makes the next showing resize the list to the new
    // catalogue's count.
    if (FThumbs) FThumbs->SetCount(0);
    // Refresh takes the chosen index and the shape from the new catalogue and redraws the preview.
    Refresh();
    return true;
}

} // namespace varnoti
