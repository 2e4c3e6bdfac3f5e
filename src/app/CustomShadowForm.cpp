/*
 * Implements the custom shadow and custom reflection dialogs, plus the helpers they share: object
 * lookup, opacity conversion, field snapshots and colour swatches. Each dialog's constructor takes
 * its starting values from the single target object, or else from the default row, clamps them to
 * the slider ranges, builds the controls and shows the values. A control's signal calls a setter,
 * which clamps the value and calls Changed. Changed refreshes every control under the FPending
 * guard and then writes all the fields into the target object and redraws. accept stores the
 * values in the default row before closing.
 */
#include "app/CustomShadowForm.h"

#include "app/AngleDial.h"
#include "app/Language.h"
#include "app/ScreenColorPick.h"
#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "document/ShapePresets.h"
#include "objects/ImageShape.h"
#include "objects/ObjectCells.h"
#include "objects/ShapeKinds.h"
#include "tables/RowCells.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnoti {

namespace {

QSlider* NewSlider(QWidget* Parent, const char* Name, int Lo, int Hi) {
    auto* s = new QSlider(Qt::Horizontal, Parent);
    s->setObjectName(QString::fromLatin1(Name));
    s->setRange(Lo, Hi);
    s->setMinimumWidth(180);
    return s;
}

// The minimum width and right alignment keep the value column from narrowing and shifting when the
// shown number gets shorter.
QLabel* ValueLabel(QWidget* Parent, const char* Name) {
    auto* l = new QLabel(Parent);
    l->setObjectName(QString::fromLatin1(Name));
    l->setMinimumWidth(44);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// One row of a dialog's grid: caption, slider and the label showing its value.
void AddSliderRow(QGridLayout* G, int& Row, const QString& Caption, QSlider*& S, const char* Name, int Lo, int Hi,
                  QLabel*& L, const char* LabelName) {
    // Every widget is parented to the layout's own widget, the group box here, so G must already
    // be installed on a widget. Row is advanced after the row is placed, so repeated calls stack
    // the rows one under another.
    QWidget* box = G->parentWidget();
    G->addWidget(new QLabel(Caption, box), Row, 0);
    S = NewSlider(box, Name, Lo, Hi);
    L = ValueLabel(box, LabelName);
    G->addWidget(S, Row, 1);
    G->addWidget(L, Row++, 2);
}

// Setting a value with signals blocked keeps valueChanged from calling the setters again. The
// earlier blocking state is restored rather than simply cleared, so this also works on a slider
// whose signals were already blocked.
void SetSilently(QSlider* S, int V) {
    const bool b = S->blockSignals(true);
    S->setValue(V);
    S->blockSignals(b);
}

// OK and Cancel at the bottom right.
void AddButtons(QDialog* D, QVBoxLayout* Main) {
    // QDialog::accept is virtual, so the OK connection reaches each dialog's accept override,
    // which writes the defaults first. Cancel only rejects; it does not undo the live changes.
    auto* h = new QHBoxLayout();
    h->addStretch(1);
    auto* ok = new QPushButton(LangTextOr(1, 47, "OK"), D);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(LangTextOr(1, 48, "Cancel"), D);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(ok, &QPushButton::clicked, D, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, D, &QDialog::reject);
    h->addWidget(ok);
    h->addWidget(cancel);
    Main->addLayout(h);
}

// Flags the shape and the document as changed and redraws, so each live edit appears at once.
void MarkChanged(TImageDraw* Doc, TImgShape& S) {
    S.SetChanged2(true);
    Doc->SetChanged(true);
    Doc->Draw();
}

} // namespace

// Returns null unless exactly one object is selected, the current shape is that selected object,
// and its row is longer than the short length. Shorter rows carry no shadow or reflection cells.
TImgShape* SinglePresetTarget(TImageDraw* Doc) {
    if (!Doc || Doc->ObjectSelectedCount() != 1) return nullptr;
    TImgShape* s = Doc->FCurrentShape;
    if (!s || !s->Selected() || ObjectRowLength(s->ShapeType()) <= ObjCell::ShortLength) return nullptr;
    return s;
}

// The input is clamped before scaling, so out-of-range opacities map to 0 or 100. For example, the
// default 175 gives 175/255*100 = 68.6, which rounds to 69. Going back, 69 gives 69*255/100 =
// 175.95, which rounds to 176, so a round trip can shift the stored opacity by one.
int OpacityToPercent(int Opacity) { return std::clamp(Round(std::clamp(Opacity, 0, 255) / 255.0 * 100.0), 0, 100); }

int PercentToOpacity(int Percent) { return std::clamp(Round(std::clamp(Percent, 0, 100) * 255.0 / 100.0), 0, 255); }

// A snapshot of the object's shadow fields. The caller keeps it to restore with WriteTo when the
// dialog is cancelled, and can use == to see whether anything changed.
TShadowFields TShadowFields::Of(const TImgShape& S) {
    TShadowFields f;
    f.Mode = S.ShadowMode();
    f.Opacity = S.ShadowOpacity();
    f.Angle = S.ShadowAngle();
    f.Distance = S.ShadowDistance();
    f.ZoomValue = S.ShadowZoomValue();
    f.BlurSize = S.ShadowBlurSize();
    f.Color = S.ShadowColor();
    f.Inner = S.ShadowInner();
    return f;
}

void TShadowFields::WriteTo(TImgShape& S) const {
    S.SetShadowMode(Mode);
    S.SetShadowOpacity(Opacity);
    S.SetShadowAngle(Angle);
    S.SetShadowDistance(Distance);
    S.SetShadowZoomValue(ZoomValue);
    S.SetShadowBlurSize(BlurSize);
    S.SetShadowColor(Color);
    S.SetShadowInner(Inner);
}

TReflectFields TReflectFields::Of(const TImgShape& S) {
    TReflectFields f;
    f.Height = S.ReflectHeight();
    f.Mode = S.ReflectMode();
    f.Opacity = S.ReflectOpacity();
    f.Distance = S.ReflectDistance();
    f.BlurSize = S.ReflectBlurSize();
    return f;
}

void TReflectFields::WriteTo(TImgShape& S) const {
    S.SetReflectHeight(Height);
    S.SetReflectMode(Mode);
    S.SetReflectOpacity(Opacity);
    S.SetReflectDistance(Distance);
    S.SetReflectBlurSize(BlurSize);
}

// The 28x16 swatch gets a one-pixel dark frame. The rectangle is shrunk by one pixel because a
// pen-drawn rectangle otherwise reaches one pixel past the image. The colour is also stored as the
// button's "color" property, so it can be read back from the button.
void ShowColorOnButton(QToolButton* B, TColor C) {
    QImage img(28, 16, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(Color32(C)));
    QPainter p(&img);
    p.setPen(QColor(60, 60, 60));
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.end();
    B->setIconSize(img.size());
    B->setIcon(QIcon(QPixmap::fromImage(img)));
    B->setProperty("color", static_cast<int>(C));
}

// ---------------------------------------------------------------- shadow

TfrmCustomShadow::TfrmCustomShadow(TImageDraw* Doc, TRow* DefaultRow, QWidget* Parent)
    : QDialog(Parent), FDoc(Doc), FDefaultRow(DefaultRow) {
    // The source order is the selected object first, then the default row. If neither exists, the
    // member initialisers stand. The row fallbacks mean shadow off (-1), opacity 175 (69 %), angle
    // 45, distance 5 and blur 3.
    setObjectName(QStringLiteral("frmCustomShadow"));
    setWindowTitle(ZhEn("自定义阴影", "Custom Shadow"));
    if (const TImgShape* s = SinglePresetTarget(Doc)) {
        FEnabled = s->ShadowMode() >= 0;
        FInner = s->ShadowInner();
        FColor = s->ShadowColor();
        FAngle = s->ShadowAngle();
        FOpacityPercent = OpacityToPercent(s->ShadowOpacity());
        FDistance = s->ShadowDistance();
        FBlurSize = s->ShadowBlurSize();
        FZoomValue = s->ShadowZoomValue();
    } else if (const TRow* r = DefaultRow) {
        FEnabled = RowInt(*r, ObjCell::ShadowMode, -1) >= 0;
        FInner = RowBool(*r, ObjCell::ShadowInner);
        FColor = RowInt(*r, ObjCell::ShadowColor);
        FAngle = RowInt(*r, ObjCell::ShadowAngle, 45);
        FOpacityPercent = OpacityToPercent(RowInt(*r, ObjCell::ShadowOpacity, 175));
        FDistance = RowInt(*r, ObjCell::ShadowDistance, 5);
        FBlurSize = RowInt(*r, ObjCell::ShadowBlurSize, 3);
        FZoomValue = RowInt(*r, ObjCell::ShadowZoomValue);
    }
    // The clamps apply to whichever source was used, so the fields always fit the slider and spin
    // box ranges that ShowValues writes into. The colour is not clamped. Opacity is already
    // bounded by OpacityToPercent.
    FAngle = std::clamp(FAngle, 0, 360);
    FDistance = std::clamp(FDistance, 0, PresetRange::ShadowDistanceMax);
    FBlurSize = std::clamp(FBlurSize, 0, PresetRange::ShadowBlurMax);
    FZoomValue = std::clamp(FZoomValue, 0, PresetRange::ShadowZoomMax);
    BuildControls();
    ShowValues();
}

void TfrmCustomShadow::BuildControls() {
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    chkEnable = new QCheckBox(ZhEn("启用：", "Enabled:"), this);
    chkEnable->setObjectName(QStringLiteral("chkEnable"));
    chkInner = new QCheckBox(ZhEn("内阴影", "Inner"), this);
    chkInner->setObjectName(QStringLiteral("chkInner"));
    top->addWidget(chkEnable);
    top->addSpacing(16);
    top->addWidget(chkInner);
    top->addStretch(1);
    main->addLayout(top);

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("gbShadow"));
    auto* g = new QGridLayout(box);
    g->setColumnStretch(1, 1);
    int row = 0;
    g->addWidget(new QLabel(ZhEn("颜色：", "Color:"), box), row, 0);
    clShadowColor = new QToolButton(box);
    clShadowColor->setObjectName(QStringLiteral("clShadowColor"));
    g->addWidget(clShadowColor, row++, 1, Qt::AlignLeft);

    AddSliderRow(g, row, ZhEn("不透明度：", "Opacity:"), sliderOpacity, "sliderOpacity", 0, 100, lblOpacityValue,
                 "lblOpacityValue");

    g->addWidget(new QLabel(ZhEn("角度：", "Angle:"), box), row, 0);
    auto* angleRow = new QHBoxLayout();
    editAngle = new QSpinBox(box);
    editAngle->setObjectName(QStringLiteral("editAngle"));
    editAngle->setRange(0, 360);
    editAngle->setSuffix(QStringLiteral("°"));
    imgAngle = new TAngleDial(box);
    imgAngle->setObjectName(QStringLiteral("imgAngle"));
    imgAngle->setFixedSize(56, 56);
    angleRow->addWidget(editAngle);
    angleRow->addWidget(imgAngle);
    angleRow->addStretch(1);
    g->addLayout(angleRow, row++, 1, 1, 2);

    AddSliderRow(g, row, ZhEn("距离：", "Distance:"), sliderDistance, "sliderDistance", 0,
                 PresetRange::ShadowDistanceMax, lblDistanceValue, "lblDistanceValue");
    AddSliderRow(g, row, ZhEn("模糊：", "Blur:"), sliderBlurSize, "sliderBlurSize", 0, PresetRange::ShadowBlurMax,
                 lblBlurValue, "lblBlurValue");
    AddSliderRow(g, row, ZhEn("扩大：", "Enlarge:"), sliderZoom, "sliderZoom", 0, PresetRange::ShadowZoomMax,
                 lblZoomValue, "lblZoomValue");
    main->addWidget(box);
    AddButtons(this, main);

    // Every signal handler checks FPending. ShowValues changes checkboxes and the spin box without
    // blocking their signals, so without the guard a refresh would call the setters and Changed
    // again.
    connect(chkEnable, &QCheckBox::toggled, this, [this](bool V) {
        if (!FPending) SetEnabledValue(V);
    });
    connect(chkInner, &QCheckBox::toggled, this, [this](bool V) {
        if (!FPending) SetInner(V);
    });
    // The dialog returns an invalid colour when it is cancelled, so only a confirmed choice is
    // applied. It is converted back to the TColor form with WinColor.
    connect(clShadowColor, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(QColor::fromRgba(Color32(FColor)), this, QString(),
                                                QColorDialog::DontUseNativeDialog);
        if (c.isValid()) SetShadowColor(WinColor(c.rgb()));
    });
    AddScreenColorPick(clShadowColor, [this](TColor C) { SetShadowColor(C); });
    connect(sliderOpacity, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetOpacityPercent(V);
    });
    connect(editAngle, &QSpinBox::valueChanged, this, [this](int V) {
        if (!FPending) SetAngle(V);
    });
    imgAngle->OnChanged = [this](int V) { SetAngle(V); };
    connect(sliderDistance, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetDistance(V);
    });
    connect(sliderBlurSize, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetBlurSize(V);
    });
    connect(sliderZoom, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetZoomValue(V);
    });
}

// FPending stays true for the whole refresh, so that every control set here is ignored by its
// handler. Sliders are additionally set silently.
void TfrmCustomShadow::ShowValues() {
    FPending = true;
    chkEnable->setChecked(FEnabled);
    chkInner->setChecked(FInner);
    ShowColorOnButton(clShadowColor, FColor);
    SetSilently(sliderOpacity, FOpacityPercent);
    lblOpacityValue->setText(QStringLiteral("%1%").arg(FOpacityPercent));
    editAngle->setValue(FAngle);
    imgAngle->SetAngle(FAngle);
    SetSilently(sliderDistance, FDistance);
    lblDistanceValue->setText(QString::number(FDistance));
    SetSilently(sliderBlurSize, FBlurSize);
    lblBlurValue->setText(QString::number(FBlurSize));
    SetSilently(sliderZoom, FZoomValue);
    lblZoomValue->setText(QString::number(FZoomValue));
    // The details mean nothing while the shadow is off.
    for (QWidget* w : std::initializer_list<QWidget*>{chkInner, clShadowColor, sliderOpacity, editAngle, imgAngle,
                                                      sliderDistance, sliderBlurSize, sliderZoom})
        w->setEnabled(FEnabled);
    FPending = false;
}

// The controls are refreshed first, so they show the value as clamped by the setter even when no
// target object exists. In that case only the dialog's values change, and they reach the default
// row on OK.
void TfrmCustomShadow::Changed() {
    ShowValues();
    TImgShape* s = SinglePresetTarget(FDoc);
    if (!s) return;
    // Enabling always writes mode 0, so any other non-negative mode the object had is replaced.
    // The opacity goes back through PercentToOpacity, so 175 read in becomes 176 after the first
    // change.
    s->SetShadowMode(FEnabled ? 0 : -1);
    s->SetShadowInner(FInner);
    s->SetShadowColor(FColor);
    s->SetShadowAngle(FAngle);
    s->SetShadowOpacity(PercentToOpacity(FOpacityPercent));
    s->SetShadowDistance(FDistance);
    s->SetShadowBlurSize(FBlurSize);
    s->SetShadowZoomValue(FZoomValue);
    MarkChanged(FDoc, *s);
}

// Each setter stores its value and then calls Changed, so every single edit is written to the
// object and redrawn. Only the colour and the checkbox values are stored without clamping.
void TfrmCustomShadow::SetEnabledValue(bool V) {
    FEnabled = V;
    Changed();
}
void TfrmCustomShadow::SetInner(bool V) {
    FInner = V;
    Changed();
}
void TfrmCustomShadow::SetShadowColor(TColor C) {
    FColor = C;
    Changed();
}
void TfrmCustomShadow::SetOpacityPercent(int V) {
    FOpacityPercent = std::clamp(V, 0, 100);
    Changed();
}
void TfrmCustomShadow::SetAngle(int V) {
    FAngle = std::clamp(V, 0, 360);
    Changed();
}
void TfrmCustomShadow::SetDistance(int V) {
    FDistance = std::clamp(V, 0, PresetRange::ShadowDistanceMax);
    Changed();
}
void TfrmCustomShadow::SetBlurSize(int V) {
    FBlurSize = std::clamp(V, 0, PresetRange::ShadowBlurMax);
    Changed();
}
void TfrmCustomShadow::SetZoomValue(int V) {
    FZoomValue = std::clamp(V, 0, PresetRange::ShadowZoomMax);
    Changed();
}

// With no default row this does nothing. Otherwise it writes the same values that Changed gives
// the object, in the same 0 / -1 mode and 0..255 opacity form. It does this whether or not a
// target object existed.
void TfrmCustomShadow::WriteDefaults() {
    if (!FDefaultRow) return;
    TRow& r = *FDefaultRow;
    SetRowInt(r, ObjCell::ShadowMode, FEnabled ? 0 : -1);
    SetRowBool(r, ObjCell::ShadowInner, FInner);
    SetRowInt(r, ObjCell::ShadowColor, FColor);
    SetRowInt(r, ObjCell::ShadowAngle, FAngle);
    SetRowInt(r, ObjCell::ShadowOpacity, PercentToOpacity(FOpacityPercent));
    SetRowInt(r, ObjCell::ShadowDistance, FDistance);
    SetRowInt(r, ObjCell::ShadowZoomValue, FZoomValue);
    SetRowInt(r, ObjCell::ShadowBlurSize, FBlurSize);
}

// The defaults are written before the base class closes the dialog, so they are already stored
// when exec returns Accepted.
void TfrmCustomShadow::accept() {
    WriteDefaults();
    QDialog::accept();
}

// ---------------------------------------------------------------- reflection

TfrmCustomReflect::TfrmCustomReflect(TImageDraw* Doc, TRow* DefaultRow, QWidget* Parent)
    : QDialog(Parent), FDoc(Doc), FDefaultRow(DefaultRow) {
    // The row fallbacks are reflection off (-1), opacity 175 (69 %) and height 50, with distance
    // and blur taken from the row's default for those cells.
    setObjectName(QStringLiteral("frmCustomReflect"));
    setWindowTitle(ZhEn("自定义倒影", "Custom Reflection"));
    if (const TImgShape* s = SinglePresetTarget(Doc)) {
        FEnabled = s->ReflectMode() >= 0;
        FOpacityPercent = OpacityToPercent(s->ReflectOpacity());
        FDistance = s->ReflectDistance();
        FBlurSize = s->ReflectBlurSize();
        FHeight = s->ReflectHeight();
    } else if (const TRow* r = DefaultRow) {
        FEnabled = RowInt(*r, ObjCell::ReflectMode, -1) >= 0;
        FOpacityPercent = OpacityToPercent(RowInt(*r, ObjCell::ReflectOpacity, 175));
        FDistance = RowInt(*r, ObjCell::ReflectDistance);
        FBlurSize = RowInt(*r, ObjCell::ReflectBlurSize);
        FHeight = RowInt(*r, ObjCell::ReflectHeight, 50);
    }
    // Distance has its own lower bound in PresetRange, unlike blur and height, which start at 0.
    // The distance slider below is given the same pair of bounds.
    FDistance = std::clamp(FDistance, PresetRange::ReflectDistanceMin, PresetRange::ReflectDistanceMax);
    FBlurSize = std::clamp(FBlurSize, 0, PresetRange::ReflectBlurMax);
    FHeight = std::clamp(FHeight, 0, PresetRange::ReflectHeightMax);
    BuildControls();
    ShowValues();
}

// The layout follows the shadow dialog but has no inner, colour or angle controls. The reflection
// height takes the place of the shadow's enlarge slider.
void TfrmCustomReflect::BuildControls() {
    auto* main = new QVBoxLayout(this);
    chkEnable = new QCheckBox(ZhEn("启用：", "Enabled:"), this);
    chkEnable->setObjectName(QStringLiteral("chkEnable"));
    main->addWidget(chkEnable);
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("gbReflect"));
    auto* g = new QGridLayout(box);
    g->setColumnStretch(1, 1);
    int row = 0;
    AddSliderRow(g, row, ZhEn("不透明度：", "Opacity:"), sliderOpacity, "sliderOpacity", 0, 100, lblOpacityValue,
                 "lblOpacityValue");
    AddSliderRow(g, row, ZhEn("距离：", "Distance:"), sliderDistance, "sliderDistance", PresetRange::ReflectDistanceMin,
                 PresetRange::ReflectDistanceMax, lblDistanceValue, "lblDistanceValue");
    AddSliderRow(g, row, ZhEn("模糊：", "Blur:"), sliderBlurSize, "sliderBlurSize", 0, PresetRange::ReflectBlurMax,
                 lblBlurValue, "lblBlurValue");
    AddSliderRow(g, row, ZhEn("高度：", "Height:"), sliderHeight, "sliderHeight", 0, PresetRange::ReflectHeightMax,
                 lblHeightValue, "lblHeightValue");
    main->addWidget(box);
    AddButtons(this, main);

    connect(chkEnable, &QCheckBox::toggled, this, [this](bool V) {
        if (!FPending) SetEnabledValue(V);
    });
    connect(sliderOpacity, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetOpacityPercent(V);
    });
    connect(sliderDistance, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetDistance(V);
    });
    connect(sliderBlurSize, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetBlurSize(V);
    });
    connect(sliderHeight, &QSlider::valueChanged, this, [this](int V) {
        if (!FPending) SetHeightPercent(V);
    });
}

// The height is labelled with a percent sign, like the opacity. Distance and blur are shown as
// plain numbers.
void TfrmCustomReflect::ShowValues() {
    FPending = true;
    chkEnable->setChecked(FEnabled);
    SetSilently(sliderOpacity, FOpacityPercent);
    lblOpacityValue->setText(QStringLiteral("%1%").arg(FOpacityPercent));
    SetSilently(sliderDistance, FDistance);
    lblDistanceValue->setText(QString::number(FDistance));
    SetSilently(sliderBlurSize, FBlurSize);
    lblBlurValue->setText(QString::number(FBlurSize));
    SetSilently(sliderHeight, FHeight);
    lblHeightValue->setText(QStringLiteral("%1%").arg(FHeight));
    // As in the shadow dialog, the detail sliders are disabled while the reflection is off, and
    // chkEnable stays usable.
    for (QWidget* w : std::initializer_list<QWidget*>{sliderOpacity, sliderDistance, sliderBlurSize, sliderHeight})
        w->setEnabled(FEnabled);
    FPending = false;
}

// Works like the shadow dialog's Changed. The controls are refreshed first, then the five
// reflection fields go to the single target object, if any, and it is redrawn.
void TfrmCustomReflect::Changed() {
    ShowValues();
    TImgShape* s = SinglePresetTarget(FDoc);
    if (!s) return;
    // Enabling always writes reflect mode 0, and disabling writes -1.
    s->SetReflectMode(FEnabled ? 0 : -1);
    s->SetReflectOpacity(PercentToOpacity(FOpacityPercent));
    s->SetReflectDistance(FDistance);
    s->SetReflectBlurSize(FBlurSize);
    s->SetReflectHeight(FHeight);
    MarkChanged(FDoc, *s);
}

// These setters clamp to the same ranges as the constructor and the sliders, so values from tests
// and values from the controls end the same way.
void TfrmCustomReflect::SetEnabledValue(bool V) {
    FEnabled = V;
    Changed();
}
void TfrmCustomReflect::SetOpacityPercent(int V) {
    FOpacityPercent = std::clamp(V, 0, 100);
    Changed();
}
void TfrmCustomReflect::SetDistance(int V) {
    FDistance = std::clamp(V, PresetRange::ReflectDistanceMin, PresetRange::ReflectDistanceMax);
    Changed();
}
void TfrmCustomReflect::SetBlurSize(int V) {
    FBlurSize = std::clamp(V, 0, PresetRange::ReflectBlurMax);
    Changed();
}
void TfrmCustomReflect::SetHeightPercent(int V) {
    FHeight = std::clamp(V, 0, PresetRange::ReflectHeightMax);
    Changed();
}

// With no default row this stores nothing. Otherwise it writes the five reflection cells in the
// same form that Changed gives the object.
void TfrmCustomReflect::WriteDefaults() {
    if (!FDefaultRow) return;
    TRow& r = *FDefaultRow;
    SetRowInt(r, ObjCell::ReflectMode, FEnabled ? 0 : -1);
    SetRowInt(r, ObjCell::ReflectOpacity, PercentToOpacity(FOpacityPercent));
    SetRowInt(r, ObjCell::ReflectDistance, FDistance);
    SetRowInt(r, ObjCell::ReflectBlurSize, FBlurSize);
    SetRowInt(r, ObjCell::ReflectHeight, FHeight);
}

// The defaults are stored before the dialog closes, just as in the shadow dialog.
void TfrmCustomReflect::accept() {
    WriteDefaults();
    QDialog::accept();
}

} // namespace varnoti
