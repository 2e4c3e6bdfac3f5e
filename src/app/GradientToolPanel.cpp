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
#include <QListWidget>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

namespace {

constexpr int kForeColorCell = 23;
constexpr int kBackColorCell = 24;
constexpr TColor kDefaultFore = 255;   // red
constexpr TColor kDefaultBack = 65535; // yellow
constexpr int kThumbSide = 33;
constexpr int kThumbStep = 32;
const QSize kPreviewSize(96, 20);

TColor ConfigColor(int Cell, TColor Fallback) {
    const TCell* c = ConfigTable ? ConfigCell(1, Cell) : nullptr;
    int v = Fallback;
    if (!c || !TryCellInt(c, v)) return Fallback;
    return v;
}

void SetConfigColor(int Cell, TColor C) {
    if (TCell* c = ConfigTable ? ConfigCell(1, Cell) : nullptr) c->SetValue(C);
}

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

int GradientToolOpacity(const TImageDraw* D) {
    if (!D || !D->FPropDT || shGradientFill >= D->FPropDT->ItemCount()) return 255;
    return std::clamp(RowInt(*D->FPropDT->Items(shGradientFill), ObjCell::Opacity, 255), 0, 255);
}

TGradientColorStops GradientToolStops(const TGradientCatalogue& Catalogue, const TImageDraw* D) {
    return Catalogue.Stops(Catalogue.ChosenIndex())
        .Build(GradientForeColor(), GradientBackColor(), GradientToolOpacity(D));
}

TGradientToolPanel::TGradientToolPanel(QWidget* Parent) : QObject(Parent) {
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
        if (FPending) return;
        if (On) ShowGradientList();
        else HideGradientList();
    });
    l->addWidget(sbGradientList);

    sbGradientEdit = NewButton(FPanel, "sbGradientEdit", QStringLiteral("Edit gradients"));
    sbGradientEdit->setText(QStringLiteral("..."));
    connect(sbGradientEdit, &QToolButton::clicked, this, [this] { OpenEditor(); });
    l->addWidget(sbGradientEdit);

    const char* const modeHints[5] = {"Linear", "Radial", "", "Reflected", "Diamond"};
    for (int m = 0; m < 5; ++m) {
        const QByteArray name = "sbGradientMode" + QByteArray::number(m);
        QToolButton* b = NewButton(FPanel, name.constData(), QString::fromLatin1(modeHints[m]));
        b->setCheckable(true);
        b->setProperty("tag", m);
        b->setIconSize(QSize(18, 18));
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
    FGradientIndex = FGradientIndex_B = FCatalogue.ChosenIndex();
    const int mode = FCatalogue.Mode();
    for (int m = 0; m < 5; ++m) sbGradientMode[m]->setChecked(m == mode);
    ShowColorButtons();
    FPending = false;
    RedrawPreview();
}

void TGradientToolPanel::ShowColorButtons() {
    clGradientForeColor->setIcon(ColorIcon(GradientForeColor()));
    clGradientBackColor->setIcon(ColorIcon(GradientBackColor()));
}

void TGradientToolPanel::RedrawPreview() {
    const TImageDraw* d = Document ? Document() : nullptr;
    const QImage img = GradientStripImage(GradientToolStops(FCatalogue, d), kPreviewSize, TGradientBackdrop::White);
    imgGradient->setIcon(QIcon(QPixmap::fromImage(img)));
    imgGradient->setToolTip(FCatalogue.Name(FCatalogue.ChosenIndex(), CurrentLanguage));
}

void TGradientToolPanel::ShowGradientList() {
    if (!FList) {
        FList = new QFrame(FPanel, Qt::Popup);
        FList->setObjectName(QStringLiteral("pnlGradientList"));
        FList->setFrameShape(QFrame::Box);
        auto* l = new QVBoxLayout(FList);
        l->setContentsMargins(1, 1, 1, 1);
        FListView = new QListWidget(FList);
        FListView->setObjectName(QStringLiteral("lvGradientList"));
        FListView->setViewMode(QListView::IconMode);
        FListView->setIconSize(QSize(kThumbSide, kThumbSide));
        FListView->setGridSize(QSize(kThumbStep + 1, kThumbStep + 1));
        FListView->setSpacing(0);
        FListView->setMovement(QListView::Static);
        FListView->setResizeMode(QListView::Adjust);
        FListView->setFixedSize(8 * kThumbStep + 24, 4 * kThumbStep + 8);
        l->addWidget(FListView);
        connect(FListView, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* It) { ChooseGradient(FListView->row(It)); });
        FList->installEventFilter(this);
        connect(FList, &QObject::destroyed, this, [this] {
            FList = nullptr;
            FListTimer = nullptr;
        });
        // The list goes once the pointer leaves it and the property panel.
        FListTimer = new TDropDownTimer(FList, FPanel->parentWidget() ? FPanel->parentWidget() : FPanel,
                                        [this] { HideGradientList(); });
    }
    // Thumbnails for rows not shown yet; all of them after an edit.
    if (FListView->count() != FCatalogue.Count()) {
        FListView->clear();
        for (int i = 0; i < FCatalogue.Count(); ++i) new QListWidgetItem(FListView);
    }
    for (int i = 0; i < FCatalogue.Count(); ++i) RefreshListItem(i);
    if (QListWidgetItem* it = FListView->item(FGradientIndex)) FListView->scrollToItem(it);
    FList->adjustSize();
    FList->move(FPanel->mapToGlobal(QPoint(sbGradientList->x() - 80, FPanel->height())));
    FList->show();
    FListTimer->Start();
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
    if (!FListView) return;
    QListWidgetItem* it = FListView->item(Row);
    if (!it) return;
    const TImageDraw* d = Document ? Document() : nullptr;
    const TGradientColorStops s = FCatalogue.Stops(Row).Build(GradientForeColor(), GradientBackColor(),
                                                              GradientToolOpacity(d));
    it->setIcon(QIcon(QPixmap::fromImage(GradientThumbnail(s, kThumbSide, Row == FGradientIndex))));
    it->setToolTip(FCatalogue.Name(Row, CurrentLanguage));
}

void TGradientToolPanel::ChooseGradient(int Row) {
    if (Row < 0 || Row >= FCatalogue.Count()) return;
    if (Row != FGradientIndex) {
        FGradientIndex_B = FGradientIndex;
        FGradientIndex = Row;
        FCatalogue.SetChosenIndex(Row);
        RefreshListItem(FGradientIndex_B);
        RefreshListItem(FGradientIndex);
        RedrawPreview();
    }
    HideGradientList();
}

void TGradientToolPanel::ChooseMode(int Mode) {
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
    if (!c.isValid()) return;
    if (Fore) SetGradientForeColor(WinColor(c.rgb()));
    else SetGradientBackColor(WinColor(c.rgb()));
    ShowColorButtons();
    RedrawPreview();
}

bool TGradientToolPanel::eventFilter(QObject* Watched, QEvent* E) {
    // A click outside closes the list: the button comes up again.
    if (Watched == FList && E->type() == QEvent::Hide) {
        FPending = true;
        sbGradientList->setChecked(false);
        FPending = false;
    }
    return QObject::eventFilter(Watched, E);
}

bool TGradientToolPanel::OpenEditor() {
    HideGradientList();
    TfrmGradientEditor dlg(FCatalogue, GradientForeColor(), GradientBackColor(), CurrentLanguage, FPanel->window());
    bool accepted = false;
    if (EditorShown) {
        EditorShown(dlg);
        accepted = dlg.result() == QDialog::Accepted;
    } else {
        accepted = dlg.exec() == QDialog::Accepted;
    }
    if (!accepted) return false;
    FCatalogue = dlg.Catalogue();
    if (FListView) FListView->clear();
    Refresh();
    return true;
}

} // namespace varnoti
