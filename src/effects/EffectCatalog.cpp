// The effect catalogue's rows, dialog dispatch and thumbnail previews.

#include "effects/EffectCatalog.h"

#include "base/Numbers.h"
#include "effects/BlendModes.h"
#include "effects/EffectLayers.h"
#include "effects/Filters.h"

// The reader of the Media folder's catalogue files comes from its own
// module; without it the built-in rows serve.
#if __has_include("effects/MediaCatalog.h")
#include "effects/MediaCatalog.h"
// Defined only when the Media catalogue reader's header is present; it gates both the file loader
// call and the lookup of textures packed in that file.
#define VARNOTI_EFFECT_CATALOG_FILE 1
#endif

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace varnoti {

namespace {

// One built-in catalogue entry: Category is the tab index (0..3, in the order of the dot-separated
// names set in the property row), Mode the effect mode number written to the Mode cell, Value the
// preview value, and Texture a file name resolved by BuiltInEffectTexture, empty for none.
struct TBuiltInRow {
    int Category;
    const char* Zh;
    const char* En;
    int Mode;
    int Value;
    const char* Texture;
};

// Rows are added in this order; the count must equal BuiltInEffectRowCount, here 8 basic, 6
// stylized, 8 colour and 6 scene rows.
const TBuiltInRow kBuiltIn[BuiltInEffectRowCount] = {
    {0, "补光", "Increase light", 9, 0, ""},  {0, "减光", "Reduce light", 10, 0, ""},
    {0, "单色", "Colorize", 8, 60, ""},       {0, "柔化", "Soften", 7, 3, ""},
    {0, "模糊", "Blur", 1, 3, ""},            {0, "锐化", "Sharpen", 2, 1, ""},
    {0, "增噪", "Add noise", 3, 16, ""},      {0, "降噪", "Denoising", 4, 5, ""},
    {1, "LOMO", "LOMO", 12, 0, ""},           {1, "旧照片", "Old", 14, 0, ""},
    {1, "晕影", "Vignette", 13, 0, ""},       {1, "淡出", "Fade", 15, 0, ""},
    {1, "立体感", "Bevel", 17, 0, ""},        {1, "撕裂", "Torn", 16, 0, ""},
    {2, "冷蓝", "Cold Blue", 18, 100, ""},    {2, "冷绿", "Cold Green", 19, 100, ""},
    {2, "暖红", "Warm Red", 20, 100, ""},     {2, "暖黄", "Warm Yellow", 21, 100, ""},
    {2, "淡雅", "Elegant", 23, 100, ""},      {2, "冰冻", "Freeze", 24, 0, ""},
    {2, "调温", "Attemperation", 25, 0, ""},  {2, "泛黄", "Yellowing", 22, 100, ""},
    {3, "日照", "Sunshine", 27, 100, "sunshine.jpg"}, {3, "阳光", "Sunny", 28, 100, "sunny.jpg"},
    {3, "水珠", "Droplet", 29, 100, "droplet.jpg"},   {3, "心形", "Heart", 32, 60, "heart.jpg"},
    {3, "雪花", "Snow", 30, 100, "snow.jpg"},         {3, "星空", "Star", 31, 100, "star.jpg"},
};

// Clamps before the cast so an out-of-range value saturates: 300 gives 255 instead of wrapping to
// 44.
uint8_t Alpha(int a) { return static_cast<uint8_t>(std::clamp(a, 0, 255)); }
// HSLToRGB takes the hue as a fraction, so 210 degrees becomes 0.583; saturation 1 and lightness
// 0.5 give the fullest colour of that hue.
TColor32 HueColor(double degrees) { return HSLToRGB(degrees / 360.0, 1.0, 0.5); }

// The strength lives only in the colour's alpha byte; the layer itself is blended at full opacity
// 255, so alpha 160 means a 160/255 layer.
void ColorLayer(TBitmap32& s, TColor32 c, int alpha, int mode) { BlendColorLayer(s, SetAlpha(c, Alpha(alpha)), mode, 255); }

// Does nothing when the texture is null or empty or the target is empty; the stretched copy is
// what gets the alpha, so the row's own texture is left unchanged.
void Texture(TBitmap32& s, const TBitmap32* tex, int alpha, int mode) {
    if (!tex || tex->Empty() || s.Empty()) return;
    TBitmap32 layer;
    StretchBitmap(*tex, layer, s.Width(), s.Height());
    layer.ResetAlpha(Alpha(alpha));
    BlendLayer(s, layer, mode, 255);
}

// Format_ARGB32 stores each pixel as one 32-bit 0xAARRGGBB word, the layout TColor32 is read with
// (red at bits 16..23); the copy goes row by row through each side's ScanLine.
TBitmap32 FromImage(const QImage& img) {
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    TBitmap32 b(a.width(), a.height());
    for (int y = 0; y < a.height(); ++y)
        std::copy_n(reinterpret_cast<const TColor32*>(a.constScanLine(y)), a.width(), b.ScanLine(y));
    return b;
}

} // namespace

// The property row is padded to at least 10 cells so that index 9 (ShowCaptions) exists; the rows
// are appended after whatever Catalog already holds.
void AddBuiltInEffectRows(TDataTable& Catalog) {
    TRow& p = *Catalog.PropertyRow();
    while (p.ItemCount() < 10) p.AddItem(QString());
    p.Items(CatProp::CategoriesZh)->SetText(QStringLiteral("基本.风格.色彩.场景"));
    p.Items(CatProp::CategoriesEn)->SetText(QStringLiteral(" Basic.Stylized.Color.Scene"));
    p.Items(CatProp::ShowCaptions)->SetAsBool(true);
    for (const TBuiltInRow& r : kBuiltIn) {
        // 0, category, Chinese, empty, English, mode, four empty, value,
        // three empty, texture, two empty.
        QStringList cells(CatCell::Count);
        cells[0] = QStringLiteral("0");
        cells[CatCell::Category] = QString::number(r.Category);
        cells[CatCell::NameZh] = QString::fromUtf8(r.Zh);
        cells[CatCell::NameEn] = QString::fromUtf8(r.En);
        cells[CatCell::Mode] = QString::number(r.Mode);
        cells[CatCell::PreviewValue] = QString::number(r.Value);
        cells[CatCell::Texture] = QString::fromUtf8(r.Texture);
        // The unique_ptr guards the row until release hands its raw pointer to Catalog.
        auto row = std::make_unique<TRow>();
        row->Init(cells);
        Catalog.AddItem(row.release(), false);
    }
}

void LoadEffectCatalogue(TDataTable& Catalog, const QString& MediaDir) {
    // The catalogue file of the Media folder ("Effects.dat"); its rows
    // replace the built-in ones. This is the loader's one call site.
    bool loaded = false;
#ifdef VARNOTI_EFFECT_CATALOG_FILE
    loaded = LoadEffectCatalog(Catalog, MediaDir);
#else
    Q_UNUSED(MediaDir);
#endif
    // Built-in rows are added when there is no reader, the load fails or it yields no rows; after
    // a failed load they follow any rows it left behind.
    if (!loaded || Catalog.ItemCount() == 0) AddBuiltInEffectRows(Catalog);
    // The texture pass covers every row, loaded or built-in.
    for (int i = 0; i < Catalog.ItemCount(); ++i) {
        TRow& r = *Catalog.Items(i);
        // A row too short to have a Texture cell counts as having no texture name.
        const QString name = r.ItemCount() > CatCell::Texture ? r.Items(CatCell::Texture)->Text() : QString();
        // Rows that already carry a texture are skipped, so a second call redraws nothing.
        if (name.isEmpty() || EffectRowTexture(r)) continue;
#ifdef VARNOTI_EFFECT_CATALOG_FILE
        // The texture packed in the file (shares its pixels).
        if (const TBitmap32* m = MediaPicture(r); m && !m->Empty()) {
            SetEffectRowTexture(r, *m);
            continue;
        }
#endif
        // Drawn at the default 480 x 360; an unknown name gives an empty bitmap and the row stays
        // without texture.
        TBitmap32 t = BuiltInEffectTexture(name);
        if (!t.Empty()) SetEffectRowTexture(r, std::move(t));
    }
}

// The data object is taken as a TBitmap32 by static_cast with no check, so a catalogue row's data
// object must be set only through SetEffectRowTexture.
const TBitmap32* EffectRowTexture(const TRow& Row) { return static_cast<const TBitmap32*>(Row.IData().get()); }

// Replaces any data object the row held with a new shared bitmap.
void SetEffectRowTexture(TRow& Row, TBitmap32 Texture) {
    Row.SetIData(std::make_shared<TBitmap32>(std::move(Texture)));
}

// Sizes are floored at 8 pixels. The seed is fixed, so the same name and size always draw the same
// picture; rnd(n) returns 0..n-1 and treats n <= 0 as 1, so for w = 8 the droplet radius 4 + rnd(w
// / 16) is 4 + rnd(0) = 4.
TBitmap32 BuiltInEffectTexture(const QString& FileName, int Width, int Height) {
    const QString n = FileName.toLower();
    const int w = std::max(Width, 8), h = std::max(Height, 8);
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    uint32_t seed = 12345;
    auto rnd = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(std::max(n, 1)));
    };
    // The name is compared in lower case, so "Sunny.JPG" also matches.
    if (n == QLatin1String("sunshine.jpg") || n == QLatin1String("sunny.jpg")) {
        // A warm glow from the top left; the sunny one with rays.
        QRadialGradient g(QPointF(w * 0.15, h * 0.1), std::max(w, h) * 0.9);
        g.setColorAt(0, QColor(255, 240, 190));
        g.setColorAt(0.35, QColor(200, 120, 40));
        g.setColorAt(1, QColor(0, 0, 0));
        p.fillRect(img.rect(), g);
        if (n == QLatin1String("sunny.jpg")) {
            p.setBrush(QColor(255, 230, 160, 70));
            // Nine wedges start at the glow centre at angles 0.1, 0.26, ... 1.38 radians, each
            // 0.06 wide and 2w long, so they fan down and right past the picture's edge.
            for (int i = 0; i < 9; ++i) {
                const double a0 = 0.1 + i * 0.16, a1 = a0 + 0.06;
                QPainterPath ray;
                ray.moveTo(w * 0.15, h * 0.1);
                ray.lineTo(w * 0.15 + std::cos(a0) * w * 2, h * 0.1 + std::sin(a0) * w * 2);
                ray.lineTo(w * 0.15 + std::cos(a1) * w * 2, h * 0.1 + std::sin(a1) * w * 2);
                p.drawPath(ray);
            }
        }
    } else if (n == QLatin1String("droplet.jpg")) {
        for (int i = 0; i < 70; ++i) {
            const int r = 4 + rnd(w / 16);
            const QPointF c(rnd(w), rnd(h));
            // The gradient centre is shifted up and left by 0.35 r, giving each drop a highlight
            // off its middle.
            QRadialGradient g(c - QPointF(r * 0.35, r * 0.35), r * 1.2);
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(0.5, QColor(90, 110, 130));
            g.setColorAt(1, QColor(0, 0, 0));
            p.setBrush(g);
            p.drawEllipse(c, r, r);
        }
    } else if (n == QLatin1String("heart.jpg")) {
        for (int i = 0; i < 26; ++i) {
            // For w = 480, s is 8 + rnd(48), so hearts are 8..55 pixels tall.
            const double s = 8 + rnd(w / 10);
            const double x = rnd(w), y = rnd(h);
            QPainterPath heart;
            // Four cubic segments: from the notch at y + 0.3s round the left lobe to the point at
            // y + s, then up the right lobe back to the notch; the heart is s wide and s tall.
            heart.moveTo(x, y + s * 0.3);
            heart.cubicTo(x, y, x - s * 0.5, y, x - s * 0.5, y + s * 0.3);
            heart.cubicTo(x - s * 0.5, y + s * 0.6, x, y + s * 0.8, x, y + s);
            heart.cubicTo(x, y + s * 0.8, x + s * 0.5, y + s * 0.6, x + s * 0.5, y + s * 0.3);
            heart.cubicTo(x + s * 0.5, y, x, y, x, y + s * 0.3);
            p.setBrush(QColor(255, 90 + rnd(100), 150 + rnd(80)));
            p.drawPath(heart);
        }
    } else if (n == QLatin1String("snow.jpg")) {
        for (int i = 0; i < 400; ++i) {
            const double r = 0.8 + rnd(30) / 10.0;
            // Flake alpha runs from 140 to 254.
            p.setBrush(QColor(255, 255, 255, 140 + rnd(115)));
            p.drawEllipse(QPointF(rnd(w), rnd(h)), r, r);
        }
    } else if (n == QLatin1String("star.jpg")) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(40, 50, 120));
        g.setColorAt(1, QColor(10, 10, 30));
        p.fillRect(img.rect(), g);
        for (int i = 0; i < 250; ++i) {
            const double r = 0.5 + rnd(20) / 10.0;
            p.setBrush(QColor(255, 255, 220 + rnd(35)));
            p.drawEllipse(QPointF(rnd(w), rnd(h)), r, r);
        }
    } else {
        // Returns before p.end(); the painter's destructor ends painting.
        return TBitmap32();
    }
    // Painting must end before the image's pixels are read.
    p.end();
    return FromImage(img);
}

// Listed modes are matched first; any other mode in the enum range emBlur..emSkew gets OneValue,
// so this depends on the order of TEffectMode.
TEffectDialogKind EffectDialogOf(TEffectMode Mode) {
    switch (Mode) {
    case emGrayscale:
    case emInvert:
        return TEffectDialogKind::Immediate;
    case emColorAdjust:
        return TEffectDialogKind::ColorAdjust;
    case emMonochrome:
    case emLomo:
    case emGlow:
    case emOldPhoto:
    case emElegant:
    case emBlendMode:
        return TEffectDialogKind::MultiValue;
    case emFade:
    case emTorn:
    case emBevel:
        return TEffectDialogKind::Edge;
    default:
        break;
    }
    if (Mode >= emBlur && Mode <= emSkew) return TEffectDialogKind::OneValue;
    return TEffectDialogKind::None;
}

bool EffectAsksForLargePictures(TEffectMode Mode) {
    switch (Mode) {
    case emBlur:
    case emSharpen:
    case emDenoising:
    case emSoften:
    case emColdBlue:
    case emColdGreen:
    case emWarmRed:
    case emWarmYellow:
        return true;
    default:
        return false;
    }
}

void ApplyEffectPreview(TBitmap32& T, TEffectMode Mode, int V, const TBitmap32* Tex) {
    if (T.Empty()) return;
    switch (Mode) {
    case emBlur: ExpBlur(T, 4); break;
    case emSharpen:
        // V repeats the sharpen, capped at five passes; the built-in row's V = 1 gives one pass.
        for (int i = 0; i < std::clamp(V, 0, 5); ++i) Sharpen(T, 0);
        break;
    // The built-in row's V = 16 gives noise amount 48.
    case emAddNoise: AddNoise(T, V * 3, false); break;
    case emDenoising: Denoise(T, 3, V); break;
    case emGrayscale: Greyscale(T); break;
    case emInvert: Invert(T); break;
    case emSoften: Soften(T, V); break;
    case emMonochrome:
        Greyscale(T);
        // V is the hue in degrees: the built-in Colorize row's 60 tints yellow.
        ColorLayer(T, HueColor(V), 165, bmSoftLight);
        break;
    case emIncreaseLight: ColorLayer(T, clWhite32, 160, bmSoftLight); break;
    case emReduceLight: ColorLayer(T, clBlack32, 200, bmSoftLight); break;
    case emLomo: {
        AddNoise(T, 15, true);
        ColorLayer(T, 0xFF7F7F7Fu, 100, bmFreeze);
        ColorLayer(T, HueColor(25), 60, bmSoftLight);
        VignetteDarken(T, 80);
        break;
    }
    case emGlow: GlowLayer(T, clWhite32, 80, 70); break;
    case emOldPhoto: SepiaLayer(T, 153, 30); break;
    case emFade: FadeEdges(T, 45, edgeRight); break;
    case emTorn: TearEdges(T, 6, edgeRight, true); break;
    case emBevel: BevelEdges(T, 5, edgeLeft | edgeTop | edgeRight | edgeBottom); break;
    case emColdBlue:
    case emColdGreen:
    case emWarmRed:
    case emWarmYellow: {
        // Saturation -100 removes the colour first, contrast is raised, and then V sets the tint
        // layer's alpha (100 in the built-in rows).
        const double hue = Mode == emColdBlue ? 210 : Mode == emColdGreen ? 150 : Mode == emWarmRed ? 10 : 50;
        AdjustHueSaturation(T, 0, -100);
        AdjustContrast(T, 30);
        ColorLayer(T, HueColor(hue), V, bmOverlay);
        break;
    }
    case emYellowing: ColorLayer(T, 0xFFFFFF00u, 130, bmColorBurn); break;
    case emElegant: ElegantGreyLayer(T, 255, 0); break;
    case emFreeze: FreezeGreyLayer(T, 200); break;
    case emAttemper: ColorLayer(T, 0xFFAA692Fu, 200, bmSoftLight); break;
    case emBlendMode: ColorLayer(T, HueColor(V), 255, bmOverlay); break;
    // With a null texture only the steps before Texture have any effect, as in the snow case's
    // blur, darkening and desaturation.
    case emStyleSunshine: Texture(T, Tex, PercentToAlpha(V), bmReflect); break;
    case emStyleSunny:
    case emStyleDroplet:
    case emStyleHeart: Texture(T, Tex, PercentToAlpha(V), bmScreen); break;
    case emStyleSnow:
        ExpBlur(T, 2);
        AdjustBrightness(T, -30);
        AdjustHueSaturation(T, 0, -50);
        Texture(T, Tex, PercentToAlpha(V), bmScreen);
        break;
    case emStyleStar: Texture(T, Tex, PercentToAlpha(V), bmSoftLight); break;
    default: break;
    }
}

} // namespace varnoti
