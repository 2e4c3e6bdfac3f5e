// The frames and watermark dialogs, built in code.

#include "effects/ui/FrameDialogs.h"
#include "app/ScreenColorPick.h"

#include "base/Numbers.h"
#include "document/Frames.h"
#include "document/ImageDraw.h"
#include "document/Watermark.h"
#include "tables/KrDataTable.h"
#include "tables/RowCells.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnoti {

// Maps a frame to the settings-row cell holding its remembered values: type 0 modes 1..10 take
// cells 0..9, type 1 modes 1..16 take cells 20..35 (mode 3 gives 22); -1 means nothing is
// remembered, and Setup then falls back to the default text.
int FrameSettingCell::OfMode(int FrameType, int Mode) {
    if (FrameType == 0 && Mode >= 1 && Mode <= 10) return Mode - 1;
    if (FrameType == 1 && Mode >= 1 && Mode <= 16) return Mode + 19;
    return -1;
}

// ---------------------------------------------------------------- colour button

TColorButton::TColorButton(QWidget* Parent, const QString& Name) : QPushButton(Parent) {
    setObjectName(Name);
    setFixedWidth(44);
    SetColor(clWhite);
    // TColor keeps red in the low byte, then green and blue, so a picked pure red stores 0x0000FF;
    // a cancelled dialog returns an invalid colour, which changes nothing and emits no signal.
    connect(this, &QPushButton::clicked, this, [this] {
        const TColor32 c = Color32(FColor);
        const QColor picked = QColorDialog::getColor(QColor(RedComponent(c), GreenComponent(c), BlueComponent(c)), this);
        if (!picked.isValid()) return;
        SetColor(static_cast<TColor>(picked.red() | (picked.green() << 8) | (picked.blue() << 16)));
        emit ColorChanged();
    });
    // Picking a colour from the screen follows the same path: set the colour, then emit
    // ColorChanged, which the frames dialog wires to a recompute.
    AddScreenColorPick(this, [this](TColor C) {
        SetColor(C);
        emit ColorChanged();
    });
}

// Setting from code paints the 28 x 14 swatch but emits nothing, so filling controls in Setup
// starts no preview.
void TColorButton::SetColor(TColor C) {
    FColor = C;
    QPixmap p(28, 14);
    const TColor32 c = Color32(C);
    p.fill(QColor(RedComponent(c), GreenComponent(c), BlueComponent(c)));
    setIcon(QIcon(p));
    setIconSize(p.size());
}

// ---------------------------------------------------------------- frames

namespace {

// Per-panel flags: Shown makes the row visible, Colour its colour button, Stereo the Stereo box
// and ring-width combo, Percent a "%" after the slider value.
struct TPanelUse {
    bool Shown = false, Colour = false, Stereo = false, Percent = false;
};

// Which parts of the three panels a frame shows, and the texture panel.
std::array<TPanelUse, 3> PanelsOf(int Type, int Mode, bool& Texture) {
    // Every type shows the outer panel with colour; the rest depends on type and mode, e.g. type 0
    // mode 3 adds a middle panel with colour and an inner percent panel without one, while mode 1
    // shows only the outer panel.
    std::array<TPanelUse, 3> p{};
    Texture = false;
    auto set = [&](int i, bool colour, bool stereo = false, bool percent = false) {
        p[size_t(i)] = {true, colour, stereo, percent};
    };
    switch (Type) {
    case 0:
        set(0, true);
        if (Mode == 2 || Mode == 6) {
            set(1, true);
            set(2, true);
        } else if (Mode == 5 || Mode == 7 || Mode == 8) {
            set(1, true, false, Mode != 5);
        } else if (Mode == 3 || Mode == 4 || Mode == 9 || Mode == 10) {
            set(1, true);
            set(2, false, false, true);
        }
        break;
    case 1:
        set(0, true);
        // Type 1 shows a middle percent panel without colour except in modes 11 and 12, and always
        // offers the texture panel.
        if (Mode != 11 && Mode != 12) set(1, false, false, true);
        Texture = true;
        break;
    // Type 2 shows all three panels; only the outer and inner get colour and stereo controls, and
    // Apply uses that visibility to decide what it writes back to the band rows.
    case 2:
        set(0, true, true);
        set(1, false);
        set(2, true, true);
        break;
    default:
        set(0, true);
        break;
    }
    return p;
}

} // namespace

TfrmImageFrames::TfrmImageFrames(QWidget* Parent, TImageDraw* Doc, TFrames* Frames, const QString& Title,
                                 TRow* Settings, TDataTable* Bands)
    : TEffectDialogBase(Parent, Doc, emNone, Title), FFrames(Frames), FSettings(Settings), FBands(Bands) {
    setObjectName(QStringLiteral("frmImageFrames"));
    if (Title.isEmpty()) setWindowTitle(Tr("边框设置", "Frames"));
    // FPending stays true while the controls are built and filled, so no change made here
    // recomputes; it is cleared at the constructor's end.
    FCycle->FPending = true;
    ShowMessage = [this](const QString& T) { QMessageBox::information(this, windowTitle(), T); };
    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    const char* captions[3][2] = {{"外框:", "Outer:"}, {"中框:", "Middle:"}, {"内框:", "Inner:"}};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        auto* panel = new QWidget(body);
        panel->setObjectName(QStringLiteral("pnlParam") + n);
        auto* h = new QHBoxLayout(panel);
        h->setContentsMargins(0, 0, 0, 0);
        lblParam[size_t(i)] = new QLabel(Tr(captions[i][0], captions[i][1]), panel);
        lblParam[size_t(i)]->setObjectName(QStringLiteral("lblParam") + n);
        lblParam[size_t(i)]->setMinimumWidth(60);
        slider[size_t(i)] = new QSlider(Qt::Horizontal, panel);
        slider[size_t(i)]->setObjectName(QStringLiteral("sliderValue") + n);
        slider[size_t(i)]->setRange(0, 100);
        slider[size_t(i)]->setMinimumWidth(180);
        lblValue[size_t(i)] = new QLabel(panel);
        lblValue[size_t(i)]->setObjectName(QStringLiteral("lblValue") + n);
        lblValue[size_t(i)]->setMinimumWidth(40);
        clColor[size_t(i)] = new TColorButton(panel, QStringLiteral("clColor") + n);
        chkStereo[size_t(i)] = new QCheckBox(QStringLiteral("Stereo"), panel);
        chkStereo[size_t(i)]->setObjectName(QStringLiteral("chkStereo") + n);
        cbStereoWidth[size_t(i)] = new QComboBox(panel);
        cbStereoWidth[size_t(i)]->setObjectName(QStringLiteral("cbStereoWidth") + n);
        // Ring widths 1..9 sit at indexes 0..8; index 4 shows 5, matching the 5 that Setup passes
        // as the default for a band row's ring count.
        for (int w = 1; w <= 9; ++w) cbStereoWidth[size_t(i)]->addItem(QString::number(w));
        cbStereoWidth[size_t(i)]->setCurrentIndex(4);
        h->addWidget(lblParam[size_t(i)]);
        h->addWidget(slider[size_t(i)], 1);
        h->addWidget(lblValue[size_t(i)]);
        h->addWidget(clColor[size_t(i)]);
        h->addWidget(chkStereo[size_t(i)]);
        h->addWidget(cbStereoWidth[size_t(i)]);
        pnlParam[size_t(i)] = panel;
        v->addWidget(panel);
    }
    pnlTexture = new QWidget(body);
    pnlTexture->setObjectName(QStringLiteral("pnlTexture"));
    auto* tg = new QGridLayout(pnlTexture);
    tg->setContentsMargins(0, 0, 0, 0);
    chkOption1 = new QCheckBox(Tr("填充纹理", "Fill texture"), pnlTexture);
    chkOption1->setObjectName(QStringLiteral("chkOption1"));
    editTexture = new QLineEdit(pnlTexture);
    editTexture->setObjectName(QStringLiteral("editTexture"));
    btnTexture = new QToolButton(pnlTexture);
    btnTexture->setObjectName(QStringLiteral("btnTexture"));
    btnTexture->setText(QStringLiteral("..."));
    lblTextureMissing = new QLabel(QStringLiteral("Note: This texture file is missing."), pnlTexture);
    lblTextureMissing->setObjectName(QStringLiteral("lblTextureMissing"));
    lblTextureMissing->setStyleSheet(QStringLiteral("color: #c00000"));
    tg->addWidget(chkOption1, 0, 0);
    tg->addWidget(editTexture, 0, 1);
    tg->addWidget(btnTexture, 0, 2);
    tg->addWidget(lblTextureMissing, 1, 0, 1, 3);
    v->addWidget(pnlTexture);
    lblMessage = new QLabel(body);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setVisible(false);
    v->addWidget(lblMessage);
    FinishLayout(body);
    // Setup fills the controls before any of them is bound to the cycle, so the values it sets
    // raise no preview.
    Setup();

    for (int i = 0; i < 3; ++i) {
        // Slider changes refresh the value labels first; colour, stereo and ring-width changes go
        // straight to the cycle.
        FCycle->BindSlider(slider[size_t(i)], [this] { UpdateLabels(); });
        connect(clColor[size_t(i)], &TColorButton::ColorChanged, FCycle, &TEffectPreviewCycle::Changed);
        connect(chkStereo[size_t(i)], &QCheckBox::toggled, FCycle, &TEffectPreviewCycle::Changed);
        connect(cbStereoWidth[size_t(i)], &QComboBox::currentIndexChanged, FCycle, &TEffectPreviewCycle::Changed);
    }
    // Texture changes re-check the missing-file note before recomputing; the line edit reports
    // only when editing finishes, not on each key.
    connect(chkOption1, &QCheckBox::toggled, this, [this] {
        UpdateTextureNote();
        FCycle->Changed();
    });
    connect(editTexture, &QLineEdit::editingFinished, this, [this] {
        UpdateTextureNote();
        FCycle->Changed();
    });
    connect(btnTexture, &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), editTexture->text(),
                                                       QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (f.isEmpty()) return;
        editTexture->setText(f);
        // Choosing a file also ticks the texture box, so the chosen texture is used in the next
        // preview.
        chkOption1->setChecked(true);
        UpdateTextureNote();
        FCycle->Changed();
    });
    FCycle->Running = [this] { return FFrames && FFrames->Running(); };
    // Unchecking Preview ends the frame with FrameEnd(false) and checking it begins the frame
    // again; Running lets the cycle skip previews while no frame is under way.
    FCycle->Restart = [this](bool On) {
        if (!FFrames) return;
        if (On) FFrames->FrameBegin();
        else FFrames->FrameEnd(false);
    };
    // The document passed in is not used: Apply reads every value from the dialog's controls and
    // calls FFrames.
    FCycle->Routine = [this](TImageDraw&) { Apply(); };
    // Large targets preview on a worker: the snapshot the frame is made of.
    FCycle->TargetPixels = [this] {
        const TImageDraw* d = FCycle->Document();
        return d ? static_cast<qint64>(d->FSrcBmp_T.Width()) * d->FSrcBmp_T.Height() : 0;
    };
    // After a worker result is placed, the message label is refreshed from the frame's last
    // refusal, as Apply does on the direct path.
    FCycle->OnPlaced = [this] { ShowRefusal(); };
    // OK on a band frame wanting a texture without a file stays open.
    disconnect(btnOk, &QPushButton::clicked, nullptr, nullptr);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // OK stays open only for a type 1 frame with texture ticked and an empty path; a non-empty
        // path to a missing file only shows the note and does not block OK.
        if (FFrames && FFrames->FFrameType == 1 && chkOption1->isChecked() && editTexture->text().trimmed().isEmpty()) {
            if (ShowMessage) ShowMessage(Tr("请选择纹理文件。", "Please choose a texture file."));
            return;
        }
        FCycle->Accept();
        Remember();
        accept();
    });
    FCycle->FPending = false;
}

TRow* TfrmImageFrames::BandRow(int Panel) const {
    // Panels map to band rows in reverse: panel 0 uses row 2 and panel 2 uses row 0; with only two
    // rows panel 0 gets null and Setup disables it.
    const int r = 2 - Panel;
    return FBands && r >= 0 && r < FBands->ItemCount() ? FBands->Items(r) : nullptr;
}

void TfrmImageFrames::Setup() {
    // Without a frame object, type and mode read as 0, which shows only the outer panel.
    const int type = FFrames ? FFrames->FFrameType : 0;
    const int mode = FFrames ? FFrames->FFrameMode : 0;
    bool texture = false;
    const std::array<TPanelUse, 3> use = PanelsOf(type, mode, texture);
    for (int i = 0; i < 3; ++i) {
        const TPanelUse& u = use[size_t(i)];
        pnlParam[size_t(i)]->setVisible(u.Shown);
        clColor[size_t(i)]->setVisible(u.Colour);
        chkStereo[size_t(i)]->setVisible(u.Stereo);
        cbStereoWidth[size_t(i)]->setVisible(u.Stereo);
        FPercent[size_t(i)] = u.Percent;
    }
    // Type 1's outer slider is limited to 0..50; QSlider clamps a larger remembered value to 50.
    if (type == 1) slider[0]->setRange(0, 50);
    pnlTexture->setVisible(texture);
    if (type <= 1) {
        const int cell = FrameSettingCell::OfMode(type, mode);
        QString text = cell >= 0 && FSettings ? RowText(*FSettings, cell) : QString();
        if (text.isEmpty()) text = FrameDefaultText(type, mode);
        const QStringList parts = text.split(u'.');
        int k = 0;
        // The index advances even when a part fails to parse, so one bad part falls back to its
        // own default without shifting the values after it.
        auto next = [&](int fallback) {
            bool ok = false;
            const int v = k < parts.size() ? parts[k].toInt(&ok) : fallback;
            ++k;
            return ok ? v : fallback;
        };
        for (int i = 0; i < 3; ++i) {
            if (!use[size_t(i)].Shown) continue;
            slider[size_t(i)]->setValue(next(0));
            if (use[size_t(i)].Colour) clColor[size_t(i)]->SetColor(static_cast<TColor>(next(clWhite)));
        }
        // The texture box and path are restored only for type 1; the path is unescaped because
        // Remember escapes it.
        if (type == 1 && FSettings) {
            chkOption1->setChecked(RowBool(*FSettings, FrameSettingCell::TextureOption));
            editTexture->setText(UnescapeTableText(RowText(*FSettings, FrameSettingCell::TextureFile)));
        }
    } else if (type == 2) {
        for (int i = 0; i < 3; ++i) {
            const TRow* r = BandRow(i);
            // A panel without a band row is disabled and keeps its control defaults.
            pnlParam[size_t(i)]->setEnabled(r != nullptr);
            if (!r) continue;
            slider[size_t(i)]->setValue(RowInt(*r, BandCell::Top));
            clColor[size_t(i)]->SetColor(static_cast<TColor>(RowInt(*r, BandCell::Color)));
            chkStereo[size_t(i)]->setChecked(RowBool(*r, BandCell::Shaded));
            // A stored ring count of 1..9 maps to index 0..8, clamped, with 5 passed as the
            // default when the cell gives none.
            cbStereoWidth[size_t(i)]->setCurrentIndex(std::clamp(RowInt(*r, BandCell::Rings, 5) - 1, 0, 8));
        }
    } else {
        // Other types use only the outer panel, always starting at 100 and white.
        slider[0]->setValue(100);
        clColor[0]->SetColor(clWhite);
    }
    UpdateLabels();
    UpdateTextureNote();
}

void TfrmImageFrames::UpdateLabels() {
    for (int i = 0; i < 3; ++i)
        lblValue[size_t(i)]->setText(QString::number(slider[size_t(i)]->value()) + (FPercent[size_t(i)] ? QStringLiteral("%") : QString()));
}

void TfrmImageFrames::UpdateTextureNote() {
    const QString f = editTexture->text().trimmed();
    // isVisibleTo(this) tests the texture panel against the dialog rather than the screen, so the
    // note is correct before the dialog is shown; an empty path never shows it.
    lblTextureMissing->setVisible(pnlTexture->isVisibleTo(this) && chkOption1->isChecked() && !f.isEmpty() &&
                                  !FrameTextureUsable(f));
}

void TfrmImageFrames::Apply() {
    if (!FFrames) return;
    bool ok = true;
    // Each type passes its controls' current values to its own FrameDo routine, which returns
    // false when the frame refuses them.
    switch (FFrames->FFrameType) {
    case 0:
        ok = FFrames->FrameDo0(slider[0]->value(), clColor[0]->Color(), slider[1]->value(), clColor[1]->Color(),
                               slider[2]->value(), clColor[2]->Color(), chkOption1->isChecked());
        break;
    case 1:
        ok = FFrames->FrameDo1(slider[0]->value(), clColor[0]->Color(), slider[1]->value(),
                               chkOption1->isChecked() ? editTexture->text().trimmed() : QString());
        break;
    case 2:
        if (!FBands) return;
        for (int i = 0; i < 3; ++i) {
            TRow* r = BandRow(i);
            if (!r) continue;
            // Type 2 writes its values into the band rows first: the slider into every cell from
            // Top through Bottom, and colour, shading and rings only for panels whose colour
            // button shows, so the middle row keeps its own; FrameDo2 then reads the whole table.
            for (int c = BandCell::Top; c <= BandCell::Bottom; ++c) SetRowInt(*r, c, slider[size_t(i)]->value());
            if (clColor[size_t(i)]->isVisibleTo(this)) {
                SetRowInt(*r, BandCell::Color, clColor[size_t(i)]->Color());
                SetRowBool(*r, BandCell::Shaded, chkStereo[size_t(i)]->isChecked());
                SetRowInt(*r, BandCell::Rings, cbStereoWidth[size_t(i)]->currentIndex() + 1);
            }
        }
        ok = FFrames->FrameDo2(*FBands);
        break;
    default:
        ok = FFrames->FrameDo3(slider[0]->value(), clColor[0]->Color());
        break;
    }
    // On success the label mirrors LastRefusal and is hidden when that is empty; on failure the
    // refusal is shown.
    if (ok) ShowRefusal();
    else {
        lblMessage->setText(FFrames->LastRefusal());
        lblMessage->setVisible(true);
    }
}

void TfrmImageFrames::ShowRefusal() {
    const QString why = FFrames ? FFrames->LastRefusal() : QString();
    lblMessage->setText(why);
    lblMessage->setVisible(!why.isEmpty());
}

void TfrmImageFrames::Remember() {
    // Only types 0 and 1 with a settings row and a cell for the mode are remembered, in the same
    // order Setup reads them back.
    if (!FFrames || !FSettings || FFrames->FFrameType > 1) return;
    const int cell = FrameSettingCell::OfMode(FFrames->FFrameType, FFrames->FFrameMode);
    if (cell < 0) return;
    bool texture = false;
    const std::array<TPanelUse, 3> use = PanelsOf(FFrames->FFrameType, FFrames->FFrameMode, texture);
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        if (!use[size_t(i)].Shown) continue;
        parts << QString::number(slider[size_t(i)]->value());
        if (use[size_t(i)].Colour) parts << QString::number(clColor[size_t(i)]->Color());
    }
    SetRowText(*FSettings, cell, parts.join(u'.'));
    if (FFrames->FFrameType == 1) {
        SetRowBool(*FSettings, FrameSettingCell::TextureOption, chkOption1->isChecked());
        // The path is escaped for table storage, and Setup unescapes it on read.
        SetRowText(*FSettings, FrameSettingCell::TextureFile, EscapeTableText(editTexture->text().trimmed()));
    }
}

// ---------------------------------------------------------------- watermark

TfrmImageWatermark::TfrmImageWatermark(QWidget* Parent, TRow* Settings, bool Chinese)
    : QDialog(Parent), FSettings(Settings), FChinese(Chinese) {
    setObjectName(QStringLiteral("frmImageWatermark"));
    // Picks the Chinese or English text by the dialog's language; both are UTF-8 literals.
    auto tr = [this](const char* Zh, const char* En) { return QString::fromUtf8(FChinese ? Zh : En); };
    setWindowTitle(tr("水印设置", "Watermark"));
    ShowMessage = [this](const QString& T) { QMessageBox::information(this, windowTitle(), T); };
    // Every control starts from the stored watermark settings; on OK they are written back as a
    // whole.
    const TWatermarkSettings s = ReadWatermarkSettings(Settings);
    auto* g = new QGridLayout(this);
    int row = 0;
    chkEnabled = new QCheckBox(tr("启用水印：", "Enable watermark:"), this);
    chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    chkEnabled->setChecked(s.Enabled);
    g->addWidget(chkEnabled, row++, 0, 1, 4);
    g->addWidget(new QLabel(tr("图片文件：", "Picture file:"), this), row, 0);
    editFile = new QLineEdit(s.File, this);
    editFile->setObjectName(QStringLiteral("editFile"));
    btnFile = new QToolButton(this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    g->addWidget(editFile, row, 1, 1, 2);
    g->addWidget(btnFile, row++, 3);
    rbFixed = new QRadioButton(tr("固定", "Fixed"), this);
    rbFixed->setObjectName(QStringLiteral("rbFixed"));
    rbTiled = new QRadioButton(tr("平铺", "Tiled"), this);
    rbTiled->setObjectName(QStringLiteral("rbTiled"));
    (s.LocationType == 0 ? rbFixed : rbTiled)->setChecked(true);
    g->addWidget(rbFixed, row, 0);
    cbLocation = new QComboBox(this);
    cbLocation->setObjectName(QStringLiteral("cbLocation"));
    if (FChinese)
        for (const char* t : {"左上角", "右上角", "左下角", "右下角", "正中央"}) cbLocation->addItem(QString::fromUtf8(t));
    else
        cbLocation->addItems({QStringLiteral("Top left"), QStringLiteral("Top right"), QStringLiteral("Bottom left"),
                              QStringLiteral("Bottom right"), QStringLiteral("Centre")});
    // Location indexes 0..4 follow the order of the five items above.
    cbLocation->setCurrentIndex(s.Location);
    g->addWidget(cbLocation, row++, 1, 1, 3);
    // QSpinBox clamps the stored value into its range, so a stored margin of 0 shows as 1.
    auto spin = [&](const char* Name, int Min, int Max, int Value) {
        auto* b = new QSpinBox(this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setRange(Min, Max);
        b->setValue(Value);
        return b;
    };
    editMarginH = spin("editMarginH", 1, 99, s.ED1);
    editMarginV = spin("editMarginV", 1, 99, s.ED2);
    g->addWidget(new QLabel(tr("边距（%）：", "Margins (%):"), this), row, 0);
    g->addWidget(editMarginH, row, 1);
    g->addWidget(editMarginV, row++, 2);
    g->addWidget(rbTiled, row++, 0);
    editGapH = spin("editGapH", 0, 999, s.SD1);
    editGapV = spin("editGapV", 0, 999, s.SD2);
    g->addWidget(new QLabel(tr("间距（像素）：", "Gaps (pixels):"), this), row, 0);
    g->addWidget(editGapH, row, 1);
    g->addWidget(editGapV, row++, 2);
    sliderAngle = new QSlider(Qt::Horizontal, this);
    sliderAngle->setObjectName(QStringLiteral("sliderAngle"));
    sliderAngle->setRange(-90, 90);
    sliderAngle->setValue(s.Angle);
    lblAngle = new QLabel(this);
    lblAngle->setObjectName(QStringLiteral("lblAngle"));
    g->addWidget(new QLabel(tr("角度：", "Angle:"), this), row, 0);
    g->addWidget(sliderAngle, row, 1, 1, 2);
    g->addWidget(lblAngle, row++, 3);
    sliderOpacity = new QSlider(Qt::Horizontal, this);
    sliderOpacity->setObjectName(QStringLiteral("sliderOpacity"));
    sliderOpacity->setRange(0, 255);
    sliderOpacity->setValue(s.Opacity);
    lblOpacity = new QLabel(this);
    lblOpacity->setObjectName(QStringLiteral("lblOpacity"));
    g->addWidget(new QLabel(tr("不透明度：", "Opacity:"), this), row, 0);
    g->addWidget(sliderOpacity, row, 1, 1, 2);
    g->addWidget(lblOpacity, row++, 3);
    chkTransColor = new QCheckBox(tr("使用透明色", "Use a transparent colour"), this);
    chkTransColor->setObjectName(QStringLiteral("chkTransColor"));
    chkTransColor->setChecked(s.UseTC);
    clWMTransColor = new TColorButton(this, QStringLiteral("clWMTransColor"));
    clWMTransColor->SetColor(s.TC);
    g->addWidget(chkTransColor, row, 0, 1, 2);
    g->addWidget(clWMTransColor, row++, 2);
    chkText = new QCheckBox(tr("文字水印", "Text watermark"), this);
    chkText->setObjectName(QStringLiteral("chkText"));
    chkText->setVisible(false);
    g->addWidget(chkText, row++, 0);
    btnOk = new QPushButton(tr("确 定", "OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(tr("取 消", "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* h = new QHBoxLayout();
    h->addStretch(1);
    h->addWidget(btnOk);
    h->addWidget(btnCancel);
    g->addLayout(h, row, 0, 1, 4);
    // Both sliders keep their labels live; nothing here previews the watermark.
    connect(sliderAngle, &QSlider::valueChanged, this, [this] { UpdateLabels(); });
    connect(sliderOpacity, &QSlider::valueChanged, this, [this] { UpdateLabels(); });
    connect(btnFile, &QToolButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), editFile->text(),
                                                       QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (!f.isEmpty()) editFile->setText(f);
    });
    connect(btnOk, &QPushButton::clicked, this, &TfrmImageWatermark::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateLabels();
}

void TfrmImageWatermark::UpdateLabels() {
    lblAngle->setText(QString::number(sliderAngle->value()) + QStringLiteral("°"));
    // Opacity 0..255 is shown as a rounded percent, e.g. 128 gives 128 * 100 / 255 = 50.2, shown
    // as "50%".
    lblOpacity->setText(QString::number(Round(sliderOpacity->value() * 100 / 255.0)) + QStringLiteral("%"));
}

void TfrmImageWatermark::OkClick() {
    const QString file = editFile->text().trimmed();
    // A missing file keeps the dialog open only when the watermark is enabled; a disabled
    // watermark is saved with whatever path is typed.
    if (chkEnabled->isChecked() && !QFileInfo(file).isFile()) {
        if (ShowMessage)
            ShowMessage(QString::fromUtf8(FChinese ? "水印图片文件不存在。" : "The watermark picture file does not exist."));
        return;
    }
    if (FSettings) {
        // All fields are taken from the current controls and written in one call.
        TWatermarkSettings s;
        s.Enabled = chkEnabled->isChecked();
        s.LocationType = rbTiled->isChecked() ? 1 : 0;
        s.Location = cbLocation->currentIndex();
        s.ED1 = editMarginH->value();
        s.ED2 = editMarginV->value();
        s.SD1 = editGapH->value();
        s.SD2 = editGapV->value();
        s.Angle = sliderAngle->value();
        s.Opacity = sliderOpacity->value();
        s.File = file;
        s.UseTC = chkTransColor->isChecked();
        s.TC = clWMTransColor->Color();
        WriteWatermarkSettings(*FSettings, s);
    }
    accept();
}

} // namespace varnoti
