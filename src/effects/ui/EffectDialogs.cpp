// The effect dialogs built in code; each previews through the shared cycle.

#include "effects/ui/EffectDialogs.h"

#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "effects/BlendModes.h"
#include "effects/Filters.h"
#include "tables/RowCells.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnoti {

// Returns Fallback in three cases: there is no settings row, the parameter has no config cell (a
// negative index), or TryRowInt cannot read an integer from the cell. For example, with a null row
// and a Fallback of 50, the result is 50 without touching any cell.
int SettingInt(const TRow* Settings, int Cell, int Fallback) {
    if (!Settings || Cell < 0) return Fallback;
    int v = 0;
    return TryRowInt(*Settings, Cell, v) ? v : Fallback;
}

// Does nothing when there is no row or the cell index is negative. This is how a dialog given a
// null settings row ends up remembering nothing.
void SetSettingInt(TRow* Settings, int Cell, int Value) {
    if (Settings && Cell >= 0) SetRowInt(*Settings, Cell, Value);
}

namespace {

// Clamps the start value into the range before setting it, so a stored 300 on a -150..150 slider
// starts at 150. The 220-pixel minimum width matches the width of the colour scale drawn under the
// Mosaic slider.
QSlider* NewSlider(QWidget* Parent, const char* Name, int Min, int Max, int Value) {
    auto* s = new QSlider(Qt::Horizontal, Parent);
    s->setObjectName(QString::fromLatin1(Name));
    s->setRange(Min, Max);
    s->setValue(std::clamp(Value, Min, Max));
    s->setMinimumWidth(220);
    return s;
}

QLabel* NewLabel(QWidget* Parent, const QString& Name, const QString& Text = QString()) {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Text) {
    auto* b = new QPushButton(Text, Parent);
    b->setObjectName(QString::fromLatin1(Name));
    return b;
}

// A horizontal scale of colours; Colour(t) for t in 0..1 across.
QPixmap ScalePixmap(int W, int H, const std::function<TColor32(double)>& Colour) {
    QImage img(W, H, QImage::Format_ARGB32);
    for (int x = 0; x < W; ++x) {
        // t runs from 0 at the left column to 1 at the right one; for W = 220, x = 219 gives 1.0.
        // A one-pixel-wide scale takes t = 0 instead of dividing by zero.
        const TColor32 c = Colour(W > 1 ? static_cast<double>(x) / (W - 1) : 0.0);
        // Every row of a column gets the same colour, so the scale only varies across.
        for (int y = 0; y < H; ++y) img.setPixel(x, y, c);
    }
    return QPixmap::fromImage(img);
}

} // namespace

// ---------------------------------------------------------------- base

TEffectDialogBase::TEffectDialogBase(QWidget* Parent, TImageDraw* Doc, TEffectMode Mode, const QString& Title)
    : QDialog(Parent) {
    // FindEffect may give no entry, so every later use of FEntry checks it first. A null Doc
    // leaves the texts in English.
    setWindowTitle(Title);
    FEntry = FindEffect(Mode);
    FChinese = Doc && Doc->LanguageIndex() == 0;
    FCycle = new TEffectPreviewCycle(this, Doc, Mode);
    chkPreview = new QCheckBox(Tr("预览", "Preview"), this);
    chkPreview->setObjectName(QStringLiteral("chkPreview"));
    // The box is checked before BindPreview connects its toggled signal, so this first check
    // starts no preview and ends no effect.
    chkPreview->setChecked(true);
    FCycle->BindPreview(chkPreview);
    btnOk = NewButton(this, "btnOk", Tr("确 定", "OK"));
    btnCancel = NewButton(this, "btnCancel", Tr("取 消", "Cancel"));
    btnOk->setDefault(true);
    // The order matters: the cycle first computes and keeps the last values, then the subclass
    // stores its settings, and only then does the dialog close.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        FCycle->Accept();
        Remember();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TEffectDialogBase::Tr(const char* Zh, const char* En) const {
    return QString::fromUtf8(FChinese ? Zh : En);
}

// FCycle->Start only arms a zero-interval single-shot timer, so the first preview is computed
// after the dialog has appeared, not inside the show event.
void TEffectDialogBase::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    FWasShown = true;
    FCycle->Start();
}

// Each subclass calls this once, after its body is built. The layout is installed on the dialog
// itself: the body on top, and below it the Preview box, a stretch, the optional extra button,
// then OK and Cancel.
void TEffectDialogBase::FinishLayout(QWidget* Body, QPushButton* Extra) {
    auto* v = new QVBoxLayout(this);
    v->addWidget(Body);
    auto* h = new QHBoxLayout();
    h->addWidget(chkPreview);
    h->addStretch(1);
    if (Extra) h->addWidget(Extra);
    h->addWidget(btnOk);
    h->addWidget(btnCancel);
    v->addLayout(h);
}

// ---------------------------------------------------------------- one value

TfrmImageMosaic::TfrmImageMosaic(QWidget* Parent, TImageDraw* Doc, TEffectMode Mode, const QString& Title,
                                 TRow* Settings)
    : TEffectDialogBase(Parent, Doc, Mode, Title), FSettings(Settings) {
    setObjectName(QStringLiteral("frmImageMosaic"));
    // While FPending is set, slider moves and toggles made during construction neither recompute
    // nor store settings; it is cleared at the end of the constructor.
    FCycle->FPending = true;
    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    // The effect's first parameter gives the range, the caption and the remembered start. Without
    // one, rotation uses -90..90, other modes use -150..150, and the start is 0.
    const TEffectParam* p = FEntry && FEntry->ParamCount() > 0 ? &FEntry->Params[0] : nullptr;
    const int min = p ? static_cast<int>(p->Min) : (Mode == emRotate ? -90 : -150);
    const int max = p ? static_cast<int>(p->Max) : (Mode == emRotate ? 90 : 150);
    const int def = p ? SettingInt(FSettings, p->ConfigCell, static_cast<int>(p->Default)) : 0;
    FHint = p ? (FChinese ? p->CaptionZh : p->CaptionEn) : Tr("角度", "Angle");
    // Adds a colon only when the caption lacks one, so "Angle" and "Angle:" both become "Angle:".
    if (!FHint.endsWith(u':')) FHint += u':';
    lblCaption = NewLabel(body, QStringLiteral("lblCaption"));
    sliderSize = NewSlider(body, "sliderSize", min, max, def);
    v->addWidget(lblCaption);
    v->addWidget(sliderSize);
    imgAttemper = NewLabel(body, QStringLiteral("imgAttemper"));
    // Blends from grey 128 toward the cool end on the left and the warm end on the right, with f =
    // |t - 0.5| * 2. So t = 0.5 is pure grey, t = 0 and t = 1 are the end colours, and t = 0.75
    // gives each channel 128 + (end - 128) * 0.5, rounded.
    imgAttemper->setPixmap(ScalePixmap(220, 8, [](double t) {
        // Cool on the left, warm on the right, neutral grey in the middle.
        const TColor32 cool = 0xFF0482DFu, warm = 0xFFAA692Fu;
        const TColor32 far = t < 0.5 ? cool : warm;
        const double f = std::abs(t - 0.5) * 2;
        auto mix = [f](int a, int b) { return static_cast<uint8_t>(Round(a + (b - a) * f)); };
        return Color32(mix(128, RedComponent(far)), mix(128, GreenComponent(far)), mix(128, BlueComponent(far)));
    }));
    // The scale shows only for emAttemper, the Monochrome box only for emAddNoise, and imgHue is
    // always hidden in this dialog.
    imgAttemper->setVisible(Mode == emAttemper);
    v->addWidget(imgAttemper);
    imgHue = NewLabel(body, QStringLiteral("imgHue"));
    imgHue->setVisible(false);
    v->addWidget(imgHue);
    chkOption1 = new QCheckBox(Tr("单色", "Monochrome"), body);
    chkOption1->setObjectName(QStringLiteral("chkOption1"));
    chkOption1->setVisible(Mode == emAddNoise);
    v->addWidget(chkOption1);
    FinishLayout(body);
    UpdateCaption();

    // The caption callback runs before the cycle checks FPending, so the caption follows the
    // slider even during construction.
    FCycle->BindSlider(sliderSize, [this] { UpdateCaption(); });
    connect(chkOption1, &QCheckBox::toggled, FCycle, &TEffectPreviewCycle::Changed);
    // The routine reads the slider and the box when it runs, not when it is bound.
    FCycle->Routine = [this](TImageDraw& D) { D.EffectDo(sliderSize->value(), chkOption1->isChecked()); };
    FCycle->FPending = false;
}

void TfrmImageMosaic::UpdateCaption() {
    // For example, rotation at 45 shows the hint, five spaces, then "45°".
    QString t = FHint + QStringLiteral("     ") + QString::number(sliderSize->value());
    if (FCycle->Mode() == emRotate) t += QStringLiteral("°");
    lblCaption->setText(t);
}

void TfrmImageMosaic::Remember() {
    // Only the slider value is stored; the Monochrome box is not remembered.
    if (FEntry && FEntry->ParamCount() > 0) SetSettingInt(FSettings, FEntry->Params[0].ConfigCell, sliderSize->value());
}

// ---------------------------------------------------------------- several values

TfrmImageEffects::TfrmImageEffects(QWidget* Parent, TImageDraw* Doc, TEffectMode Mode, const QString& Title,
                                   TRow* Settings)
    : TEffectDialogBase(Parent, Doc, Mode, Title), FSettings(Settings) {
    setObjectName(QStringLiteral("frmImageEffects"));
    FCycle->FPending = true;
    auto* body = new QWidget(this);
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    // slider counts the integer parameters given a slider (at most four); row is the next free
    // grid row.
    int slider = 0;
    int row = 0;
    cbColor = NewButton(body, "cbColor", QString());
    lblParam5 = NewLabel(body, QStringLiteral("lblParam5"), Tr("颜色:", "Color:"));
    cbBlendMode = new QComboBox(body);
    cbBlendMode->setObjectName(QStringLiteral("cbBlendMode"));
    cbBlendMode->addItems(BlendModeNames());
    lblParam6 = NewLabel(body, QStringLiteral("lblParam6"), Tr("混合模式:", "BlendMode:"));
    chkOption1 = new QCheckBox(body);
    chkOption1->setObjectName(QStringLiteral("chkOption1"));
    chkOption1->setVisible(false);
    bool hasColor = false, hasBlend = false;
    // Walks the entry's parameters in order. The first four integer parameters each get a caption,
    // a slider and a value label, and further integers are ignored. A colour or choice parameter
    // sets the colour button or the blend box; if several appear, the last one decides the start.
    for (int i = 0; FEntry && i < FEntry->ParamCount(); ++i) {
        const TEffectParam& p = FEntry->Params[static_cast<size_t>(i)];
        const int start = SettingInt(FSettings, p.ConfigCell, static_cast<int>(p.Default));
        if (p.Kind == TEffectParamKind::Integer && slider < 4) {
            const QByteArray name = "sliderValue" + QByteArray::number(slider + 1);
            lblParam[static_cast<size_t>(slider)] =
                NewLabel(body, QStringLiteral("lblParam%1").arg(slider + 1), FChinese ? p.CaptionZh : p.CaptionEn);
            sliderValue[static_cast<size_t>(slider)] =
                NewSlider(body, name.constData(), static_cast<int>(p.Min), static_cast<int>(p.Max), start);
            auto* value = NewLabel(body, QStringLiteral("lblValue%1").arg(slider + 1), QString::number(start));
            QSlider* s = sliderValue[static_cast<size_t>(slider)];
            g->addWidget(lblParam[static_cast<size_t>(slider)], row, 0);
            g->addWidget(s, row, 1);
            g->addWidget(value, row++, 2);
            // The start is taken from the slider after clamping, so Default returns to the clamped
            // value. FParamOf remembers which entry parameter the slider stores into.
            FStart[static_cast<size_t>(slider)] = s->value();
            FParamOf[static_cast<size_t>(slider)] = i;
            // The value label and the stored settings follow every change.
            FCycle->BindSlider(s, [this, s, value] {
                value->setText(QString::number(s->value()));
                StoreOnChange();
            });
            ++slider;
        } else if (p.Kind == TEffectParamKind::Color) {
            hasColor = true;
            FStartColor = static_cast<TColor>(start);
            SetColor(FStartColor);
        } else if (p.Kind == TEffectParamKind::Choice) {
            hasBlend = true;
            // A stored blend index outside the list is clamped, so a stored 99 selects the last
            // mode.
            FStartBlend = std::clamp(start, 0, BlendModeCount - 1);
            cbBlendMode->setCurrentIndex(FStartBlend);
        }
    }
    // The colour and blend rows are always added to the grid and only hidden when unused, so the
    // option box's row does not depend on which parameters exist.
    g->addWidget(lblParam5, row, 0);
    g->addWidget(cbColor, row++, 1);
    g->addWidget(lblParam6, row, 0);
    g->addWidget(cbBlendMode, row++, 1);
    g->addWidget(chkOption1, row++, 1);
    lblParam5->setVisible(hasColor);
    cbColor->setVisible(hasColor);
    lblParam6->setVisible(hasBlend);
    cbBlendMode->setVisible(hasBlend);
    btnDefault = NewButton(this, "btnDefault", Tr("默 认", "Default"));
    FinishLayout(body, btnDefault);

    // The picker is seeded with the current colour. An invalid result (the picker cancelled)
    // changes nothing; a valid one is packed with red in the low byte, green shifted by 8 and blue
    // by 16.
    connect(cbColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(QColor(RedComponent(Color32(FColor)), GreenComponent(Color32(FColor)),
                                                       BlueComponent(Color32(FColor))),
                                                this);
        if (c.isValid()) {
            SetColor(static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16));
            StoreOnChange();
            FCycle->Changed();
        }
    });
    // Connected after the start values are set, so setting the start index triggers nothing.
    connect(cbBlendMode, &QComboBox::currentIndexChanged, this, [this] {
        StoreOnChange();
        FCycle->Changed();
    });
    connect(chkOption1, &QCheckBox::toggled, FCycle, &TEffectPreviewCycle::Changed);
    connect(btnDefault, &QPushButton::clicked, this, [this] { ResetToStart(); });
    FCycle->Routine = [this](TImageDraw& D) {
        // A slider that was never created passes 0 to the effect.
        auto v = [this](int i) { return sliderValue[static_cast<size_t>(i)] ? sliderValue[static_cast<size_t>(i)]->value() : 0; };
        D.EffectDo2(v(0), v(1), v(2), v(3), FColor, cbBlendMode->currentIndex(), chkOption1->isChecked());
    };
    FCycle->FPending = false;
}

void TfrmImageEffects::SetColor(TColor C) {
    // Keeps only the low 24 bits. The button colour is the Color32 value written as six hex
    // digits, zero-padded.
    FColor = C & 0xFFFFFF;
    const TColor32 c = Color32(FColor);
    cbColor->setStyleSheet(QStringLiteral("background-color: #%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
}

void TfrmImageEffects::StoreOnChange() {
    // Returns while pending, so a reset stores once rather than once per control. This dialog has
    // no Remember override: these settings are written on every change, and Cancel does not undo
    // them.
    if (FCycle->FPending || !FEntry) return;
    // Values remembered as soon as they change (monochrome hue, the blend
    // effect's opacity, colour and mode).
    for (size_t k = 0; k < 4; ++k)
        if (FParamOf[k] >= 0)
            SetSettingInt(FSettings, FEntry->Params[static_cast<size_t>(FParamOf[k])].ConfigCell, sliderValue[k]->value());
    for (const TEffectParam& p : FEntry->Params) {
        if (p.Kind == TEffectParamKind::Color) SetSettingInt(FSettings, p.ConfigCell, FColor);
        if (p.Kind == TEffectParamKind::Choice) SetSettingInt(FSettings, p.ConfigCell, cbBlendMode->currentIndex());
    }
}

void TfrmImageEffects::ResetToStart() {
    // Pending suppresses the recompute and store each restored control would trigger. The settings
    // are then stored once and one preview is computed.
    FCycle->FPending = true;
    for (size_t k = 0; k < 4; ++k)
        if (sliderValue[k]) sliderValue[k]->setValue(FStart[k]);
    SetColor(FStartColor);
    cbBlendMode->setCurrentIndex(FStartBlend);
    FCycle->FPending = false;
    StoreOnChange();
    FCycle->Recompute();
}

// ---------------------------------------------------------------- edges

TfrmImageDirection::TfrmImageDirection(QWidget* Parent, TImageDraw* Doc, TEffectMode Mode, const QString& Title,
                                       TRow* Settings)
    : TEffectDialogBase(Parent, Doc, Mode, Title), FSettings(Settings) {
    setObjectName(QStringLiteral("frmImageDirection"));
    FCycle->FPending = true;
    auto* body = new QWidget(this);
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    // The first parameter is the width; the edges mask and the jagged flag are the optional second
    // and third parameters.
    const TEffectParam* width = FEntry ? &FEntry->Params[0] : nullptr;
    const TEffectParam* edges = FEntry && FEntry->ParamCount() > 1 ? &FEntry->Params[1] : nullptr;
    const TEffectParam* jag = FEntry && FEntry->ParamCount() > 2 ? &FEntry->Params[2] : nullptr;
    lblParam = NewLabel(body, QStringLiteral("lblParam"), width ? (FChinese ? width->CaptionZh : width->CaptionEn) : QString());
    sliderSize = NewSlider(body, "sliderSize", width ? static_cast<int>(width->Min) : 0,
                           width ? static_cast<int>(width->Max) : 100,
                           width ? SettingInt(FSettings, width->ConfigCell, static_cast<int>(width->Default)) : 0);
    lblParamValue = NewLabel(body, QStringLiteral("lblParamValue"), QString::number(sliderSize->value()));
    g->addWidget(lblParam, 0, 0);
    g->addWidget(sliderSize, 0, 1);
    g->addWidget(lblParamValue, 0, 2);
    // A fallback mask is used when the entry has no edges parameter.
    const int e = edges ? SettingInt(FSettings, edges->ConfigCell, static_cast<int>(edges->Default)) : 15;
    auto* row = new QHBoxLayout();
    // Captures locals by reference and is used only inside this constructor. Each button starts
    // checked when its bit is set in e, and toggling it recomputes the preview.
    auto edge = [&](const char* name, const char* zh, const char* en, int bit) {
        auto* b = new QToolButton(body);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(Tr(zh, en));
        b->setCheckable(true);
        b->setChecked(e & bit);
        row->addWidget(b);
        connect(b, &QToolButton::toggled, FCycle, &TEffectPreviewCycle::Changed);
        return b;
    };
    sbLeft = edge("sbLeft", "左", "Left", edgeLeft);
    sbTop = edge("sbTop", "上", "Top", edgeTop);
    sbRight = edge("sbRight", "右", "Right", edgeRight);
    sbBottom = edge("sbBottom", "下", "Bottom", edgeBottom);
    g->addLayout(row, 1, 0, 1, 3);
    chkOption1 = new QCheckBox(Tr("锯齿", "Jagged"), body);
    chkOption1->setObjectName(QStringLiteral("chkOption1"));
    // Any nonzero stored value checks the box; it is visible only for emTorn.
    chkOption1->setChecked(jag ? SettingInt(FSettings, jag->ConfigCell, static_cast<int>(jag->Default)) != 0 : false);
    chkOption1->setVisible(Mode == emTorn);
    g->addWidget(chkOption1, 2, 0, 1, 3);
    FinishLayout(body);

    FCycle->BindSlider(sliderSize, [this] { lblParamValue->setText(QString::number(sliderSize->value())); });
    connect(chkOption1, &QCheckBox::toggled, FCycle, &TEffectPreviewCycle::Changed);
    FCycle->Routine = [this](TImageDraw& D) {
        D.EffectDoDirection(sliderSize->value(), Edges(), chkOption1->isChecked());
    };
    FCycle->FPending = false;
}

int TfrmImageDirection::Edges() const {
    // ORs the bits of the checked buttons into the single mask that is both passed to the effect
    // and stored.
    return (sbLeft->isChecked() ? edgeLeft : 0) | (sbTop->isChecked() ? edgeTop : 0) |
           (sbRight->isChecked() ? edgeRight : 0) | (sbBottom->isChecked() ? edgeBottom : 0);
}

// Runs on OK: it stores the width, then the edges mask and the jagged flag (as 0 or 1) only when
// the entry has those parameters.
void TfrmImageDirection::Remember() {
    if (!FEntry) return;
    SetSettingInt(FSettings, FEntry->Params[0].ConfigCell, sliderSize->value());
    if (FEntry->ParamCount() > 1) SetSettingInt(FSettings, FEntry->Params[1].ConfigCell, Edges());
    if (FEntry->ParamCount() > 2) SetSettingInt(FSettings, FEntry->Params[2].ConfigCell, chkOption1->isChecked() ? 1 : 0);
}

// ---------------------------------------------------------------- feather

TfrmFeatherAmount::TfrmFeatherAmount(QWidget* Parent, int Amount, bool Chinese) : QDialog(Parent) {
    // A plain dialog with no preview cycle: the caller reads Amount() after it closes. The start
    // is clamped to 0..200, so 350 opens as 200.
    setObjectName(QStringLiteral("frmFeatherAmount"));
    setWindowTitle(Chinese ? QStringLiteral("羽化选区") : QStringLiteral("Feather Selection"));
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout();
    h->addWidget(new QLabel(Chinese ? QStringLiteral("羽化半径:") : QStringLiteral("Feather Radius:"), this));
    editFeatherAmount = new QSpinBox(this);
    editFeatherAmount->setObjectName(QStringLiteral("editFeatherAmount"));
    editFeatherAmount->setRange(0, 200);
    editFeatherAmount->setValue(std::clamp(Amount, 0, 200));
    h->addWidget(editFeatherAmount);
    h->addWidget(new QLabel(Chinese ? QStringLiteral("像素") : QStringLiteral("pixels"), this));
    v->addLayout(h);
    auto* b = new QHBoxLayout();
    b->addStretch(1);
    btnOk = NewButton(this, "btnOk", Chinese ? QStringLiteral("确 定") : QStringLiteral("OK"));
    btnCancel = NewButton(this, "btnCancel", Chinese ? QStringLiteral("取 消") : QStringLiteral("Cancel"));
    btnOk->setDefault(true);
    b->addWidget(btnOk);
    b->addWidget(btnCancel);
    v->addLayout(b);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmFeatherAmount::Amount() const { return editFeatherAmount->value(); }

} // namespace varnoti
