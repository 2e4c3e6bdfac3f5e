/*
 * Provides a dialog for editing a gradient fill: its colour stops, its fill mode with that mode's
 * settings, and an optional list of user presets. TGradientFields carries one set of gradient
 * values between a shape and the dialog, using either the shape's own gradient or, for a text
 * object, its text gradient. The constructor takes starting values from the single target shape,
 * or else from a default settings row, then builds the widgets and shows the values. Each edit
 * goes through a setter that updates member state and calls Changed, which refreshes the controls
 * and writes the values to the target shape at once. OK also stores the values in the default row,
 * and FPending stops the control updates made by ShowValues from re-entering the setters.
 */
#include "app/CustomGradientForm.h"

#include "app/AngleDial.h"
#include "app/CustomShadowForm.h"
#include "app/Global.h"
#include "app/GradientEditorForm.h"
#include "app/GradientPictures.h"
#include "app/Language.h"
#include "app/ScreenColorPick.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/ShapePresets.h"
#include "effects/GradientPaint.h"
#include "gfx/Hatch.h"
#include "objects/ImageShape.h"
#include "objects/ImageText.h"
#include "objects/ObjectCells.h"
#include "tables/RowCells.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

namespace {

// Side of a preset thumbnail in pixels; the list grid adds 5 to it, and the fixed list width fits
// four such columns plus 24 pixels.
constexpr int kPresetSide = 33;

// Draws a 32 by 16 swatch, tiled with the hatch pattern in the two colours and framed in grey, to
// match the icon size set on the style combo box.
QIcon HatchIcon(int Style, TColor Fore, TColor Back) {
    QImage img(32, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.fillRect(img.rect(), QBrush(QPixmap::fromImage(HatchTile(Style, Color32(Fore), Color32(Back)))));
    p.setPen(QColor(60, 60, 60));
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.end();
    return QIcon(QPixmap::fromImage(img));
}

// Returns Now unchanged when the dialog is cancelled, because a cancelled QColorDialog gives an
// invalid colour.
TColor AskColor(QWidget* Parent, TColor Now) {
    const QColor c =
        QColorDialog::getColor(QColor::fromRgba(Color32(Now)), Parent, QString(), QColorDialog::DontUseNativeDialog);
    return c.isValid() ? WinColor(c.rgb()) : Now;
}

// Cells of the default row for each gradient field (-1: none in text mode).
struct TGradientCells {
    int Colors, Opacities, Positions, FillMode, Angle, EdgingWidth, Gamma, Texture, HatchMode, HatchFore, HatchBack;
};
constexpr TGradientCells kObjectCells{ObjCell::GradientColor,         ObjCell::GradientOpacity,
                                      ObjCell::GradientPosition,      ObjCell::GradientFillMode,
                                      ObjCell::GradientLinearAngle,   ObjCell::GradientEdgingWidth,
                                      ObjCell::GradientGammaCorrected, ObjCell::GradientTextureFileName,
                                      ObjCell::GradientHatchMode,     ObjCell::GradientHatchForeColor,
                                      ObjCell::GradientHatchBackColor};
// Texts have no hatch fill, so the three hatch cells are -1, and the code reads or writes them
// only outside text mode.
constexpr TGradientCells kTextCells{ObjCell::TextGradientColor,
                                    ObjCell::TextGradientOpacity,
                                    ObjCell::TextGradientPosition,
                                    ObjCell::TextGradientFillMode,
                                    ObjCell::TextGradientLinearAngle,
                                    ObjCell::TextGradientEdgingWidth,
                                    ObjCell::TextGradientGammaCorrected,
                                    ObjCell::TextGradientTextureFileName,
                                    -1,
                                    -1,
                                    -1};

const TGradientCells& CellsOf(bool Text) { return Text ? kTextCells : kObjectCells; }

} // namespace

// ---------------------------------------------------------------- fields

TGradientFields TGradientFields::Of(const TImgShape& S, bool TextGradient) {
    // If TextGradient is set and the shape is not a TImgText, the default-constructed fields are
    // returned.
    TGradientFields f;
    if (TextGradient) {
        const auto* t = dynamic_cast<const TImgText*>(&S);
        if (!t) return f;
        f.Mode = t->TextGradientMode();
        f.Colors = t->TextGradientColor();
        f.Opacities = t->TextGradientOpacity();
        f.Positions = t->TextGradientPosition();
        f.FillMode = t->TextGradientFillMode();
        f.LinearAngle = t->TextGradientLinearAngle();
        f.EdgingWidth = t->TextGradientEdgingWidth();
        // Text gradients carry no hatch fields, so those keep their defaults in the result.
        f.TextureFileName = t->TextGradientTextureFileName();
        f.GammaCorrected = t->TextGradientGammaCorrected();
        return f;
    }
    f.Mode = S.GradientMode();
    f.Colors = S.GradientColor();
    f.Opacities = S.GradientOpacity();
    f.Positions = S.GradientPosition();
    f.FillMode = S.GradientFillMode();
    f.LinearAngle = S.GradientLinearAngle();
    f.EdgingWidth = S.GradientEdgingWidth();
    f.HatchMode = S.GradientHatchMode();
    f.TextureFileName = S.GradientTextureFileName();
    f.HatchForeColor = S.GradientHatchForeColor();
    f.HatchBackColor = S.GradientHatchBackColor();
    f.GammaCorrected = S.GradientGammaCorrected();
    return f;
}

// In text mode a shape that is not a text is left untouched, and the hatch fields are never
// written.
void TGradientFields::WriteTo(TImgShape& S, bool TextGradient) const {
    if (TextGradient) {
        auto* t = dynamic_cast<TImgText*>(&S);
        if (!t) return;
        t->SetTextGradientMode(Mode);
        t->SetTextGradientColor(Colors);
        t->SetTextGradientOpacity(Opacities);
        t->SetTextGradientPosition(Positions);
        t->SetTextGradientFillMode(FillMode);
        t->SetTextGradientLinearAngle(LinearAngle);
        t->SetTextGradientEdgingWidth(EdgingWidth);
        t->SetTextGradientTextureFileName(TextureFileName);
        t->SetTextGradientGammaCorrected(GammaCorrected);
        return;
    }
    S.SetGradientMode(Mode);
    S.SetGradientColor(Colors);
    S.SetGradientOpacity(Opacities);
    S.SetGradientPosition(Positions);
    S.SetGradientFillMode(FillMode);
    S.SetGradientLinearAngle(LinearAngle);
    S.SetGradientEdgingWidth(EdgingWidth);
    S.SetGradientHatchMode(HatchMode);
    S.SetGradientTextureFileName(TextureFileName);
    S.SetGradientHatchForeColor(HatchForeColor);
    S.SetGradientHatchBackColor(HatchBackColor);
    S.SetGradientGammaCorrected(GammaCorrected);
}

// ---------------------------------------------------------------- dialog

TfrmCustomGradient::TfrmCustomGradient(TImageDraw* Doc, TRow* DefaultRow, bool TextMode,
                                       TUserGradientPresets* Presets, QWidget* Parent)
    : QDialog(Parent), FDoc(Doc), FDefaultRow(DefaultRow), FTextMode(TextMode), FPresets(Presets) {
    setObjectName(QStringLiteral("frmCustomGradient"));
    setWindowTitle(ZhEn("自定义渐变", "Custom Gradient"));
    TGradientFields f;
    // The shape's own values take priority over the default row; in text mode a shape that is not
    // a text is ignored, so the row is used instead.
    TImgShape* s = SinglePresetTarget(Doc);
    if (s && TextMode && !dynamic_cast<TImgText*>(s)) s = nullptr;
    if (s) {
        f = TGradientFields::Of(*s, TextMode);
    } else if (const TRow* r = DefaultRow) {
        const TGradientCells& c = CellsOf(TextMode);
        f.Colors = RowText(*r, c.Colors);
        f.Opacities = RowText(*r, c.Opacities);
        f.Positions = RowText(*r, c.Positions);
        f.FillMode = RowInt(*r, c.FillMode);
        f.LinearAngle = RowInt(*r, c.Angle, 45);
        f.EdgingWidth = RowInt(*r, c.EdgingWidth, 5);
        f.GammaCorrected = RowBool(*r, c.Gamma);
        // The row stores the texture path escaped, so it is unescaped here; WriteDefaults escapes
        // it again.
        f.TextureFileName = UnescapeTableText(RowText(*r, c.Texture));
        if (!TextMode) {
            f.HatchMode = RowInt(*r, c.HatchMode);
            f.HatchForeColor = RowInt(*r, c.HatchFore, 255);
            f.HatchBackColor = RowInt(*r, c.HatchBack, 65535);
        }
    }
    // No colours at all: the editor starts from black to white.
    FStops = f.Colors.trimmed().isEmpty()
                 ? TGradientStopList::FromTexts(QStringLiteral("0/16777215"), QStringLiteral("100/100"),
                                                QStringLiteral("0/1"))
                 : TGradientStopList::FromTexts(f.Colors, f.Opacities, f.Positions);
    while (FStops.Count() < 2) FStops.AddStop(1.0, TStopColorKind::Fixed, clWhite, 100);
    FSelected = 0;
    // Loaded values are clamped into the ranges the controls accept: an angle of 400 becomes 360.
    // A hatch fill in text mode falls back to linear.
    FFillMode = std::clamp(f.FillMode, 0, static_cast<int>(gfmTexture));
    if (TextMode && FFillMode == gfmHatch) FFillMode = gfmLinear;
    FAngle = std::clamp(f.LinearAngle, 0, 360);
    FEdgingWidth = std::clamp(f.EdgingWidth, PresetRange::EdgingWidthMin, PresetRange::EdgingWidthMax);
    FHatchStyle = std::clamp(f.HatchMode, 0, HatchStyleCount - 1);
    FHatchFore = f.HatchForeColor;
    FHatchBack = f.HatchBackColor;
    FTexture = f.TextureFileName;
    FGamma = f.GammaCorrected;
    // The order matters: FillPresets and ShowValues fill widgets that BuildControls creates.
    BuildControls();
    FillPresets();
    ShowValues();
}

void TfrmCustomGradient::BuildControls() {
    auto* main = new QVBoxLayout(this);
    auto* pages = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    left->addWidget(BuildEditorPage());
    left->addWidget(BuildModePage());
    pages->addLayout(left, 1);
    // The preset page is built only when there is a preset store.
    if (FPresets) pages->addWidget(BuildPresetPage());
    main->addLayout(pages);
    auto* h = new QHBoxLayout();
    h->addStretch(1);
    auto* ok = new QPushButton(LangTextOr(1, 47, "OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(LangTextOr(1, 48, "Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    h->addWidget(ok);
    h->addWidget(cancel);
    main->addLayout(h);
}

QWidget* TfrmCustomGradient::BuildEditorPage() {
    auto* gb = new QGroupBox(ZhEn(" 编辑 ", " Edit "), this);
    gb->setObjectName(QStringLiteral("gbEditor"));
    auto* g = new QGridLayout(gb);
    imgBar = new TGradientStopBar(gb);
    // The stop bar only reports user actions; each callback goes through a method that updates
    // FStops and then the view.
    imgBar->OnStopPressed = [this](int I) { SelectStop(I); };
    imgBar->OnAddStop = [this](double P) { AddStopAt(P); };
    imgBar->OnDragStop = [this](double P) { DragStop(P); };
    imgBar->OnPickColor = [this](double P) { PickColorAt(P); };
    g->addWidget(imgBar, 0, 0, 1, 5);

    g->addWidget(new QLabel(ZhEn("颜色：", "Color:"), gb), 1, 0);
    clPointColor = new QToolButton(gb);
    clPointColor->setObjectName(QStringLiteral("clPointColor"));
    connect(clPointColor, &QToolButton::clicked, this, [this] {
        // The colour dialog starts from the selected stop's colour; with no valid selection the
        // button does nothing.
        if (FSelected >= 0 && FSelected < FStops.Count())
            SetStopColor(AskColor(this, FStops.Stop(FSelected).ColorWith(clBlack, clWhite)));
    });
    AddScreenColorPick(clPointColor, [this](TColor C) { SetStopColor(C); });
    g->addWidget(clPointColor, 1, 1, Qt::AlignLeft);
    lblPointPosition = new QLabel(gb);
    lblPointPosition->setObjectName(QStringLiteral("lblPointPosition"));
    g->addWidget(lblPointPosition, 1, 2, 1, 2);
    btnDelete = new QPushButton(ZhEn("删除", "Delete"), gb);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteStop(); });
    g->addWidget(btnDelete, 1, 4);

    g->addWidget(new QLabel(ZhEn("不透明度：", "Opacity:"), gb), 2, 0);
    sliderPointOpacity = new QSlider(Qt::Horizontal, gb);
    sliderPointOpacity->setObjectName(QStringLiteral("sliderPointOpacity"));
    sliderPointOpacity->setRange(0, 100);
    connect(sliderPointOpacity, &QSlider::valueChanged, this, [this](int V) {
        // FPending is true while ShowValues moves the slider, so a programmatic update does not
        // write the opacity back or call Changed again; the other guarded handlers work the same
        // way.
        if (!FPending) SetStopOpacity(V);
    });
    g->addWidget(sliderPointOpacity, 2, 1, 1, 3);
    lblPointOpacity = new QLabel(gb);
    lblPointOpacity->setObjectName(QStringLiteral("lblPointOpacity"));
    lblPointOpacity->setMinimumWidth(40);
    lblPointOpacity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(lblPointOpacity, 2, 4);
    return gb;
}

QWidget* TfrmCustomGradient::BuildModePage() {
    auto* gb = new QGroupBox(ZhEn(" 模式 ", " Mode "), this);
    gb->setObjectName(QStringLiteral("gbMode"));
    auto* g = new QGridLayout(gb);
    g->setColumnStretch(2, 1);
    FModeGroup = new QButtonGroup(this);
    const struct {
        const char* Name;
        const char* Zh;
        const char* En;
    } modes[] = {
        {"rbLinear", "线性", "Linear"},   {"rbRadial", "径向", "Radial"},  {"rbElliptic", "椭圆", "Elliptic"},
        {"rbEdging", "边缘", "Edging"},   {"rbHatch", "图案", "Hatch"},    {"rbTexture", "纹理", "Texture"},
    };
    // The button id, the grid row and the fill mode value are the same number: the option rows
    // below sit at rows gfmLinear, gfmEdging, gfmHatch and gfmTexture, and the id goes straight to
    // SetFillMode.
    for (int i = 0; i < 6; ++i) {
        auto* rb = new QRadioButton(ZhEn(modes[i].Zh, modes[i].En), gb);
        rb->setObjectName(QString::fromLatin1(modes[i].Name));
        FModeGroup->addButton(rb, i);
        g->addWidget(rb, i, 0);
        // Texts have no hatch fill.
        if (i == gfmHatch && FTextMode) rb->setVisible(false);
    }
    connect(FModeGroup, &QButtonGroup::idClicked, this, [this](int Id) {
        if (!FPending) SetFillMode(Id);
    });

    auto* angleRow = new QHBoxLayout();
    editAngle = new QSpinBox(gb);
    editAngle->setObjectName(QStringLiteral("editAngle"));
    editAngle->setRange(0, 360);
    editAngle->setSuffix(QStringLiteral("°"));
    imgAngle = new TAngleDial(gb);
    imgAngle->setObjectName(QStringLiteral("imgAngle"));
    imgAngle->setFixedSize(44, 44);
    angleRow->addWidget(editAngle);
    angleRow->addWidget(imgAngle);
    angleRow->addStretch(1);
    g->addLayout(angleRow, gfmLinear, 1, 1, 2);
    connect(editAngle, &QSpinBox::valueChanged, this, [this](int V) {
        if (!FPending) SetLinearAngle(V);
    });
    imgAngle->OnChanged = [this](int V) { SetLinearAngle(V); };

    auto* edgingRow = new QHBoxLayout();
    sliderEdgingWidth = new QSlider(Qt::Horizontal, gb);
    sliderEdgingWidth->setObjectName(QStringLiteral("sliderEdgingWidth"));
    sliderEdgingWidth->setRange(PresetRange::EdgingWidthMin, PresetRange::EdgingWidthMax);
    lblEdgingWidth = new QLabel(gb);
    lblEdgingWidth->setObjectName(QStringLiteral("lblEdgingWidth"));
    lblEdgingWidth->setMinimumWidth(30);
    edgingRow->addWidget(sliderEdgingWidth, 1);
    edgingRow->addWidget(lblEdgingWidth);
    g->addLayout(edgingRow, gfmEdging, 1, 1, 2);
    connect(sliderEdgingWidth, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetEdgingWidth(V);
    });

    auto* hatchRow = new QHBoxLayout();
    cbHatchStyle = new QComboBox(gb);
    cbHatchStyle->setObjectName(QStringLiteral("cbHatchStyle"));
    cbHatchStyle->setIconSize(QSize(32, 16));
    cbHatchStyle->setMaxVisibleItems(12);
    for (int i = 0; i < HatchStyleCount; ++i) cbHatchStyle->addItem(QString::number(i + 1));
    clHatchForeColor = new QToolButton(gb);
    clHatchForeColor->setObjectName(QStringLiteral("clHatchForeColor"));
    clHatchForeColor->setToolTip(ZhEn("前景色", "Foreground"));
    clHatchBackColor = new QToolButton(gb);
    clHatchBackColor->setObjectName(QStringLiteral("clHatchBackColor"));
    clHatchBackColor->setToolTip(ZhEn("背景色", "Background"));
    hatchRow->addWidget(cbHatchStyle);
    hatchRow->addWidget(clHatchForeColor);
    hatchRow->addWidget(clHatchBackColor);
    hatchRow->addStretch(1);
    g->addLayout(hatchRow, gfmHatch, 1, 1, 2);
    connect(cbHatchStyle, &QComboBox::currentIndexChanged, this, [this](int I) {
        // An index of -1, which an emptied combo box reports, is ignored.
        if (!FPending && I >= 0) SetHatchStyle(I);
    });
    // Each colour button asks only for its own colour and passes the other one unchanged.
    connect(clHatchForeColor, &QToolButton::clicked, this,
            [this] { SetHatchColors(AskColor(this, FHatchFore), FHatchBack); });
    connect(clHatchBackColor, &QToolButton::clicked, this,
            [this] { SetHatchColors(FHatchFore, AskColor(this, FHatchBack)); });
    // In text mode the hatch controls stay hidden, matching the hidden hatch radio button.
    if (FTextMode)
        for (QWidget* w : std::initializer_list<QWidget*>{cbHatchStyle, clHatchForeColor, clHatchBackColor})
            w->setVisible(false);

    auto* textureRow = new QHBoxLayout();
    editTexture = new QLineEdit(gb);
    editTexture->setObjectName(QStringLiteral("editTexture"));
    // This length limit matches the truncation in SetTextureFileName.
    editTexture->setMaxLength(1024);
    btnTexture = new QToolButton(gb);
    btnTexture->setObjectName(QStringLiteral("btnTexture"));
    btnTexture->setText(QStringLiteral("..."));
    textureRow->addWidget(editTexture, 1);
    textureRow->addWidget(btnTexture);
    g->addLayout(textureRow, gfmTexture, 1, 1, 2);
    lblTextureMissing = new QLabel(ZhEn("注意：纹理文件不存在。", "Note: This texture file is missing."), gb);
    lblTextureMissing->setObjectName(QStringLiteral("lblTextureMissing"));
    lblTextureMissing->setStyleSheet(QStringLiteral("color: #b00020;"));
    // The missing-file note and the gamma box take the two grid rows after the texture row.
    g->addWidget(lblTextureMissing, gfmTexture + 1, 1, 1, 2);
    // textEdited fires only when the user types, not on the setText in ShowValues, so this handler
    // needs no FPending check.
    connect(editTexture, &QLineEdit::textEdited, this, [this](const QString& S) { SetTextureFileName(S); });
    connect(btnTexture, &QToolButton::clicked, this, [this] {
        // The file dialog opens in the folder of the current texture, or in its default folder
        // when there is no texture yet.
        const QString f = QFileDialog::getOpenFileName(
            this, QString(), FTexture.isEmpty() ? QString() : QFileInfo(FTexture).absolutePath(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"), nullptr, QFileDialog::DontUseNativeDialog);
        if (!f.isEmpty()) SetTextureFileName(f);
    });

    chkGamma = new QCheckBox(ZhEn("伽马校正", "Gamma Correction"), gb);
    chkGamma->setObjectName(QStringLiteral("chkGamma"));
    g->addWidget(chkGamma, gfmTexture + 2, 0, 1, 3);
    connect(chkGamma, &QCheckBox::toggled, this, [this](bool V) {
        if (!FPending) SetGammaCorrected(V);
    });
    return gb;
}

QWidget* TfrmCustomGradient::BuildPresetPage() {
    auto* gb = new QGroupBox(ZhEn(" 预设 ", " Presets "), this);
    gb->setObjectName(QStringLiteral("gbPreset"));
    auto* v = new QVBoxLayout(gb);
    lvPreset = new QListWidget(gb);
    lvPreset->setObjectName(QStringLiteral("lvPreset"));
    lvPreset->setViewMode(QListView::IconMode);
    lvPreset->setIconSize(QSize(kPresetSide, kPresetSide));
    lvPreset->setGridSize(QSize(kPresetSide + 5, kPresetSide + 5));
    lvPreset->setMovement(QListView::Static);
    lvPreset->setResizeMode(QListView::Adjust);
    lvPreset->setFixedWidth(4 * (kPresetSide + 5) + 24);
    lvPreset->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(lvPreset, 1);
    auto* btnNew = new QPushButton(ZhEn("新建", "New"), gb);
    btnNew->setObjectName(QStringLiteral("btnNewPreset"));
    v->addWidget(btnNew);
    connect(btnNew, &QPushButton::clicked, this, [this] { NewPreset(); });
    connect(lvPreset, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* It) { ChoosePreset(lvPreset->row(It)); });
    pmPreset = new QMenu(this);
    pmPreset->setObjectName(QStringLiteral("pmPreset"));
    QAction* del = pmPreset->addAction(ZhEn("删除", "Delete"));
    del->setObjectName(QStringLiteral("muDeletePreset"));
    // The clicked row is stored in the delete action's data, so deletion acts on the item under
    // the cursor rather than the current row; a click on empty space shows no menu.
    connect(lvPreset, &QWidget::customContextMenuRequested, this, [this, del](const QPoint& P) {
        QListWidgetItem* it = lvPreset->itemAt(P);
        if (!it) return;
        const int row = lvPreset->row(it);
        del->setData(row);
        pmPreset->popup(lvPreset->viewport()->mapToGlobal(P));
    });
    connect(del, &QAction::triggered, this, [this, del] { DeletePreset(del->data().toInt()); });
    return gb;
}

void TfrmCustomGradient::FillPresets() {
    if (!lvPreset || !FPresets) return;
    lvPreset->clear();
    // Each preset's thumbnail is rebuilt from its stored texts, and the chosen preset's thumbnail
    // is drawn marked.
    for (int i = 0; i < FPresets->Count(); ++i) {
        const TGradientStopList s =
            TGradientStopList::FromTexts(FPresets->Colors(i), FPresets->Opacities(i), FPresets->Positions(i));
        auto* it = new QListWidgetItem(lvPreset);
        it->setIcon(QIcon(
            QPixmap::fromImage(GradientThumbnail(s.Build(clBlack, clWhite, 255), kPresetSide, i == FChosenPreset))));
    }
    // A chosen index outside the list, such as -1 after its preset was deleted, selects nothing.
    if (FChosenPreset >= 0 && FChosenPreset < lvPreset->count()) {
        lvPreset->setCurrentRow(FChosenPreset);
        lvPreset->scrollToItem(lvPreset->item(FChosenPreset));
    }
}

bool TfrmCustomGradient::DeleteStopEnabled() const { return btnDelete->isEnabled(); }

bool TfrmCustomGradient::TextureMissingShown() const { return !lblTextureMissing->isHidden(); }

void TfrmCustomGradient::ShowValues() {
    // FPending stays set for the whole method, so the value signals fired by these widget updates
    // are ignored by the guarded handlers.
    FPending = true;
    imgBar->SetStops(FStops, clBlack, clWhite, FSelected);
    // With no valid selection the stop controls are disabled and keep their last values.
    const bool has = FSelected >= 0 && FSelected < FStops.Count();
    if (has) {
        const TGradientStop& s = FStops.Stop(FSelected);
        ShowColorOnButton(clPointColor, s.ColorWith(clBlack, clWhite));
        sliderPointOpacity->setValue(s.Opacity);
        lblPointOpacity->setText(QStringLiteral("%1%").arg(s.Opacity));
        // The position is shown in percent with one decimal: a stop at 0.3333 gives 333.3, which
        // rounds to 333, then shows as 33.3%.
        lblPointPosition->setText(ZhEn("位置：", "Position: ") + QString::number(Round(s.Pos() * 1000.0) / 10.0) +
                                  QLatin1Char('%'));
    }
    clPointColor->setEnabled(has);
    sliderPointOpacity->setEnabled(has);
    // Delete is enabled only when a stop is selected and FStops.CanDelete allows removing one.
    btnDelete->setEnabled(has && FStops.CanDelete());
    if (QAbstractButton* b = FModeGroup->button(FFillMode)) b->setChecked(true);
    editAngle->setValue(FAngle);
    imgAngle->SetAngle(FAngle);
    sliderEdgingWidth->setValue(FEdgingWidth);
    lblEdgingWidth->setText(QString::number(FEdgingWidth));
    // The style icons follow the two colours.
    for (int i = 0; i < cbHatchStyle->count(); ++i) cbHatchStyle->setItemIcon(i, HatchIcon(i, FHatchFore, FHatchBack));
    cbHatchStyle->setCurrentIndex(FHatchStyle);
    ShowColorOnButton(clHatchForeColor, FHatchFore);
    ShowColorOnButton(clHatchBackColor, FHatchBack);
    // The text is replaced only when it differs, so typing in the field does not get reset.
    if (editTexture->text() != FTexture) editTexture->setText(FTexture);
    // The file system is checked on every refresh; an empty name shows no note.
    lblTextureMissing->setVisible(!FTexture.isEmpty() && !QFileInfo::exists(FTexture));
    chkGamma->setChecked(FGamma);
    // Each mode's own controls are usable while it is chosen.
    editAngle->setEnabled(FFillMode == gfmLinear);
    imgAngle->setEnabled(FFillMode == gfmLinear);
    sliderEdgingWidth->setEnabled(FFillMode == gfmEdging);
    for (QWidget* w : std::initializer_list<QWidget*>{cbHatchStyle, clHatchForeColor, clHatchBackColor})
        w->setEnabled(FFillMode == gfmHatch);
    editTexture->setEnabled(FFillMode == gfmTexture);
    btnTexture->setEnabled(FFillMode == gfmTexture);
    FPending = false;
}

// The controls are refreshed first, then the edited values go to the single target shape, so the
// picture follows each edit while the dialog is open.
void TfrmCustomGradient::Changed() {
    ShowValues();
    TImgShape* s = SinglePresetTarget(FDoc);
    if (!s || (FTextMode && !dynamic_cast<TImgText*>(s))) return;
    // Starting from the shape's current fields keeps every value the dialog does not edit; Mode is
    // set to 0 on each write.
    TGradientFields f = TGradientFields::Of(*s, FTextMode);
    f.Mode = 0;
    f.Colors = FStops.ColorsText();
    f.Opacities = FStops.OpacitiesText();
    f.Positions = FStops.PositionsText();
    f.FillMode = FFillMode;
    f.LinearAngle = FAngle;
    f.EdgingWidth = FEdgingWidth;
    f.TextureFileName = FTexture;
    f.GammaCorrected = FGamma;
    if (!FTextMode) {
        f.HatchMode = FHatchStyle;
        f.HatchForeColor = FHatchFore;
        f.HatchBackColor = FHatchBack;
    }
    f.WriteTo(*s, FTextMode);
    // Both the shape and the document are marked changed before the redraw.
    s->SetChanged2(true);
    FDoc->SetChanged(true);
    FDoc->Draw();
}

int TfrmCustomGradient::AddStopAt(double Position) {
    // The new stop takes the selected stop's colour, or black with no selection, at full opacity.
    TColor color = clBlack;
    if (FSelected >= 0 && FSelected < FStops.Count()) color = FStops.Stop(FSelected).ColorWith(clBlack, clWhite);
    const int i = FStops.AddStop(Position, TStopColorKind::Fixed, color, 100);
    // If AddStop returns a negative index, the selection and the shape are left as they were.
    if (i < 0) return -1;
    FSelected = i;
    Changed();
    return i;
}

void TfrmCustomGradient::SelectStop(int Index) {
    if (Index < 0 || Index >= FStops.Count()) return;
    FSelected = Index;
    ShowValues();
}

void TfrmCustomGradient::DragStop(double Position) {
    if (FSelected < 0 || FSelected >= FStops.Count()) return;
    // Comparing the position in its stored text form skips drags that would not change the stored
    // value, which saves a write and a redraw.
    if (GradientPositionText(Position) == FStops.Stop(FSelected).Position) return;
    // MoveStop's result becomes the selection, so the selection follows the stop to wherever the
    // move puts it.
    FSelected = FStops.MoveStop(FSelected, Position);
    Changed();
}

bool TfrmCustomGradient::DeleteStop() {
    if (!FStops.DeleteStop(FSelected)) return false;
    // After the last stop is deleted, the selection moves to the new last one; with 3 stops,
    // deleting index 2 selects 1. Otherwise the same index now points to the next stop.
    FSelected = std::min(FSelected, FStops.Count() - 1);
    Changed();
    return true;
}

void TfrmCustomGradient::SetStopColor(TColor Color) {
    if (FSelected < 0 || FSelected >= FStops.Count()) return;
    FStops.SetFixedColor(FSelected, Color);
    Changed();
}

void TfrmCustomGradient::SetStopOpacity(int Percent) {
    if (FSelected < 0 || FSelected >= FStops.Count()) return;
    FStops.SetOpacity(FSelected, std::clamp(Percent, 0, 100));
    Changed();
}

void TfrmCustomGradient::PickColorAt(double Position) {
    // The colour is sampled from the gradient as it is built now, with the same black and white
    // arguments the stop bar uses, and given to the selected stop.
    const TGradientColorStops s = FStops.Build(clBlack, clWhite, 255);
    SetStopColor(WinColor(TGradientLut::ColorAt(s.Colors, s.Positions, Position)));
}

void TfrmCustomGradient::SetFillMode(int Mode) {
    // An out-of-range mode, or hatch in text mode, is ignored without a redraw.
    if (Mode < gfmLinear || Mode > gfmTexture || (FTextMode && Mode == gfmHatch)) return;
    FFillMode = Mode;
    Changed();
}

void TfrmCustomGradient::SetLinearAngle(int Degrees) {
    FAngle = std::clamp(Degrees, 0, 360);
    Changed();
}

void TfrmCustomGradient::SetEdgingWidth(int Width) {
    FEdgingWidth = std::clamp(Width, PresetRange::EdgingWidthMin, PresetRange::EdgingWidthMax);
    Changed();
}

void TfrmCustomGradient::SetHatchStyle(int Style) {
    FHatchStyle = std::clamp(Style, 0, HatchStyleCount - 1);
    Changed();
}

void TfrmCustomGradient::SetHatchColors(TColor Fore, TColor Back) {
    FHatchFore = Fore;
    FHatchBack = Back;
    Changed();
}

void TfrmCustomGradient::SetTextureFileName(const QString& FileName) {
    // Names are cut to 1024 characters, the same limit the edit field has.
    FTexture = FileName.left(1024);
    Changed();
}

void TfrmCustomGradient::SetGammaCorrected(bool V) {
    FGamma = V;
    Changed();
}

void TfrmCustomGradient::ChoosePreset(int Row) {
    if (!FPresets || Row < 0 || Row >= FPresets->Count()) return;
    const int old = FChosenPreset;
    FChosenPreset = Row;
    // Choosing a preset replaces all stops and selects the first; the fill mode and the other
    // settings stay as they are.
    FStops = TGradientStopList::FromTexts(FPresets->Colors(Row), FPresets->Opacities(Row), FPresets->Positions(Row));
    while (FStops.Count() < 2) FStops.AddStop(1.0, TStopColorKind::Fixed, clWhite, 100);
    FSelected = 0;
    // Thumbnails are rebuilt only when the choice changed, so that the marked thumbnail moves.
    if (old != Row) FillPresets();
    Changed();
}

int TfrmCustomGradient::NewPreset() {
    // No new preset is added once the store holds MaxRows; otherwise the current stops are saved
    // as a new row, which becomes the chosen one.
    if (!FPresets || FPresets->Count() >= TUserGradientPresets::MaxRows) return -1;
    FChosenPreset = FPresets->Append(FStops.ColorsText(), FStops.OpacitiesText(), FStops.PositionsText());
    FillPresets();
    return FChosenPreset;
}

bool TfrmCustomGradient::DeletePreset(int Row) {
    if (!FPresets || !FPresets->Delete(Row)) return false;
    // The chosen index follows the deletion: with 3 chosen, deleting row 1 gives 2, and deleting
    // the chosen row clears the choice.
    if (FChosenPreset == Row) FChosenPreset = -1;
    else if (FChosenPreset > Row) --FChosenPreset;
    FillPresets();
    return true;
}

bool TfrmCustomGradient::CanAccept(QString* Why) const {
    // Only texture mode has a requirement, a name that is not blank; whether the file exists is
    // not checked.
    if (FFillMode == gfmTexture && FTexture.trimmed().isEmpty()) {
        if (Why) *Why = ZhEn("请选择纹理文件。", "Please choose a texture file.");
        return false;
    }
    return true;
}

// The dialog's values are stored in the default row; without a row nothing is stored, and in text
// mode the hatch cells, which are -1, are skipped.
void TfrmCustomGradient::WriteDefaults() {
    if (!FDefaultRow) return;
    TRow& r = *FDefaultRow;
    const TGradientCells& c = CellsOf(FTextMode);
    SetRowText(r, c.Colors, FStops.ColorsText());
    SetRowText(r, c.Opacities, FStops.OpacitiesText());
    SetRowText(r, c.Positions, FStops.PositionsText());
    SetRowInt(r, c.FillMode, FFillMode);
    SetRowInt(r, c.EdgingWidth, FEdgingWidth);
    SetRowInt(r, c.Angle, FAngle);
    SetRowText(r, c.Texture, EscapeTableText(FTexture));
    SetRowBool(r, c.Gamma, FGamma);
    if (!FTextMode) {
        SetRowInt(r, c.HatchMode, FHatchStyle);
        SetRowInt(r, c.HatchFore, FHatchFore);
        SetRowInt(r, c.HatchBack, FHatchBack);
    }
}

void TfrmCustomGradient::accept() {
    QString why;
    // If the check fails, the reason is shown and the dialog stays open; the defaults are written
    // only when the dialog is accepted.
    if (!CanAccept(&why)) {
        QMessageBox::information(this, ProductTitle, why);
        return;
    }
    WriteDefaults();
    QDialog::accept();
}

} // namespace varnoti
