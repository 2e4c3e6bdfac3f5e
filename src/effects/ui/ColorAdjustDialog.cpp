// The colour-adjustment dialog: eight sliders with a number beside each,
// Preserve Luminosity, the hue strip, Default, Preview, OK and Cancel.

#include "effects/ui/EffectDialogs.h"

#include "base/Numbers.h"
#include "document/ImageDraw.h"
#include "effects/BlendModes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace varnoti {

// Builds three slider groups in one column, then sets Routine so that the preview cycle runs
// Apply. FPending is raised while the widgets are built and set, and lowered only at the end.
TfrmImageColorAdjust::TfrmImageColorAdjust(QWidget* Parent, TImageDraw* Doc)
    : TEffectDialogBase(Parent, Doc, emColorAdjust, QString()) {
    setObjectName(QStringLiteral("frmImageColorAdjust"));
    setWindowTitle(Tr("颜色调整", "Color Adjustment"));
    FCycle->FPending = true;
    // Small pictures follow the slider while it is dragged.
    if (Doc && Doc->EffectTargetPixels() <= FastPixelLimit) FCycle->FFastEffectsSet.insert(emColorAdjust);

    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    auto group = [&](const char* zh, const char* en) {
        auto* g = new QGroupBox(Tr(zh, en), body);
        auto* grid = new QGridLayout(g);
        v->addWidget(g);
        return grid;
    };
    // Adds one row at the grid's next row: a left label, a slider from min to max starting at 0,
    // an optional right label, and a spin box. The spin box is named after the slider with slider
    // replaced by edit, so sliderHue gives editHue.
    auto slider = [&](QGridLayout* grid, const char* name, const QString& left, const QString& right, int min,
                      int max) {
        const int row = grid->rowCount();
        auto* s = new QSlider(Qt::Horizontal, body);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(min, max);
        s->setValue(0);
        s->setMinimumWidth(200);
        auto* edit = new QSpinBox(body);
        edit->setObjectName(QString::fromLatin1(name).replace(QStringLiteral("slider"), QStringLiteral("edit")));
        edit->setRange(min, max);
        grid->addWidget(new QLabel(left, body), row, 0);
        grid->addWidget(s, row, 1);
        if (!right.isEmpty()) grid->addWidget(new QLabel(right, body), row, 2);
        grid->addWidget(edit, row, 3);
        // The number and the slider follow each other.
        connect(edit, &QSpinBox::valueChanged, s, &QSlider::setValue);
        // On each slider change the spin box is updated under a QSignalBlocker, so its
        // valueChanged does not set the slider again. Only saturation and lightness redraw the hue
        // strip, since HueStrip reads just those two.
        FCycle->BindSlider(s, [this, s, edit] {
            if (edit->value() != s->value()) {
                const QSignalBlocker b(edit);
                edit->setValue(s->value());
            }
            if (s == sliderSaturation || s == sliderLightness) UpdateHueStrip();
        });
        return s;
    };
    QGridLayout* hs = group("色相/饱和度", "Hue / Saturation");
    sliderHue = slider(hs, "sliderHue", Tr("色相：", "Hue："), QString(), -180, 180);
    imgHue = new QLabel(body);
    imgHue->setObjectName(QStringLiteral("imgHue"));
    hs->addWidget(imgHue, hs->rowCount(), 1);
    sliderSaturation = slider(hs, "sliderSaturation", Tr("饱和度：", "Saturation："), QString(), -180, 180);
    sliderLightness = slider(hs, "sliderLightness", Tr("明度：", "Lightness："), QString(), -100, 100);
    QGridLayout* bc = group("亮度/对比度", "Brightness / Contrast");
    sliderBrightness = slider(bc, "sliderBrightness", Tr("亮度：", "Brightness："), QString(), -100, 100);
    sliderContrast = slider(bc, "sliderContrast", Tr("对比度：", "Contrast："), QString(), -100, 100);
    QGridLayout* cb = group("色彩平衡", "Color Balance");
    sliderBalanceRed = slider(cb, "sliderBalanceRed", Tr("青色", "Cyan"), Tr("红色", "Red"), -100, 100);
    sliderBalanceGreen = slider(cb, "sliderBalanceGreen", Tr("洋红", "Magenta"), Tr("绿色", "Green"), -100, 100);
    sliderBalanceBlue = slider(cb, "sliderBalanceBlue", Tr("黄色", "Yellow"), Tr("蓝色", "Blue"), -100, 100);
    chkPreserveLuminosity = new QCheckBox(Tr("保持亮度", "Preserve Luminosity"), body);
    chkPreserveLuminosity->setObjectName(QStringLiteral("chkPreserveLuminosity"));
    chkPreserveLuminosity->setChecked(true);
    cb->addWidget(chkPreserveLuminosity, cb->rowCount(), 1);
    btnDefault = new QPushButton(Tr("默 认", "Default"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    FinishLayout(body, btnDefault);
    UpdateHueStrip();

    connect(chkPreserveLuminosity, &QCheckBox::toggled, FCycle, &TEffectPreviewCycle::Changed);
    // Sets all eight sliders to 0 and checks Preserve Luminosity while FPending is raised, then
    // lowers it, redraws the strip and calls Recompute once.
    connect(btnDefault, &QPushButton::clicked, this, [this] {
        FCycle->FPending = true;
        for (QSlider* s : {sliderHue, sliderSaturation, sliderLightness, sliderBrightness, sliderContrast,
                           sliderBalanceRed, sliderBalanceGreen, sliderBalanceBlue})
            s->setValue(0);
        chkPreserveLuminosity->setChecked(true);
        FCycle->FPending = false;
        UpdateHueStrip();
        FCycle->Recompute();
    });
    // Apply reads the widgets when the cycle calls it, not when this is set.
    FCycle->Routine = [this](TImageDraw& D) { Apply(D); };
    FCycle->FPending = false;
}

void TfrmImageColorAdjust::Apply(TImageDraw& Doc) const {
    // Contrast goes from -100..100 to -255..255, so 40 gives Round(102.0) = 102. The other sliders
    // pass their values unchanged.
    Doc.ImageAdjust(sliderBrightness->value(), Round(sliderContrast->value() / 100.0 * 255), sliderLightness->value(),
                    sliderSaturation->value(), sliderHue->value(), sliderBalanceRed->value(),
                    sliderBalanceGreen->value(), sliderBalanceBlue->value(), chkPreserveLuminosity->isChecked());
}

QImage TfrmImageColorAdjust::HueStrip(int Width, int Height) const {
    // A width or height of 0 or below becomes 1, so the image is never empty.
    QImage img(std::max(Width, 1), std::max(Height, 1), QImage::Format_ARGB32);
    const int w = img.width();
    // Saturation -180..180 and lightness -100..100 both map to 0..254 around 127: 0 gives 127, the
    // top of the range 254 and the bottom 0.
    const int s = Round(sliderSaturation->value() / 180.0 * 127) + 127;
    const int l = Round(sliderLightness->value() / 100.0 * 127) + 127;
    // Centred on hue 0: the left half runs from half a turn up, the right
    // half from 0 on.
    for (int i = 0; i < w; ++i) {
        // With w = 200, column 0 gets 127 and column 50 gets Round(190.75) = 191. Column 101 gets
        // Round(128.775) - 127 = 2 and column 199 gets 127, so hue 0 falls at the middle.
        int h = i <= w / 2 ? Round(static_cast<double>(i) / w * 255 + 127) : Round(static_cast<double>(i) / w * 255) - 127;
        // Wraps any value, negatives included, into 0..255.
        h = ((h % 256) + 256) % 256;
        const TColor32 c = HSLToRGB(h / 255.0, std::clamp(s, 0, 255) / 255.0, std::clamp(l, 0, 255) / 255.0);
        for (int y = 0; y < img.height(); ++y) img.setPixel(i, y, c);
    }
    return img;
}

// Draws a 200 by 10 strip from the current saturation and lightness.
void TfrmImageColorAdjust::UpdateHueStrip() { imgHue->setPixmap(QPixmap::fromImage(HueStrip(200, 10))); }

} // namespace varnoti
