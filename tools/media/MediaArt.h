#pragma once
// Drawing of the Media catalogue content: every picture is computed here
// from fixed seeds, so builds give the same files and the repository holds
// no binary art.

#include <QImage>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <vector>

namespace mediaart {

// A small seeded generator whose sequence does not depend on the library.
class TRand {
public:
    explicit TRand(uint32_t seed) : FState(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next() {
        FState ^= FState << 13;
        FState ^= FState >> 17;
        FState ^= FState << 5;
        return FState;
    }
    double Unit() { return (Next() >> 8) / double(1u << 24); }
    double Range(double a, double b) { return a + (b - a) * Unit(); }

private:
    uint32_t FState;
};

QImage NewImage(int w, int h, QColor fill);
// Three box-blur passes (close to a Gaussian of the given radius).
void Blur(QImage& img, int radius);

// Effect scene textures, each designed for the blend mode that uses it.
QImage SceneSunshine(int w, int h);  // Reflect: warm tones, no neutral value
QImage SceneSunny(int w, int h);     // Screen: light on black
QImage SceneDroplet(int w, int h);   // Screen
QImage SceneHeart(int w, int h);     // Screen
QImage SceneSnow(int w, int h);      // Screen
QImage SceneStar(int w, int h);      // Soft Light: around mid grey

// Seamless canvas patterns.
struct TPattern {
    QString Zh, En, File;
    QImage Image;
};
std::vector<TPattern> Patterns();

// Brush shapes (black paints) and their thumbnails (with alpha).
QImage BrushShape(int index, int side);
QImage BrushThumb(const QImage& shape, int side);

// Preset thumbnails.
QImage ShadowThumb(int angle, int distance, int enlarge, int blur, int opacity, int side);
QImage ReflectionThumb(int distance, int blur, int opacity, int height, int side);

// A miniature picture to frame in thumbnails.
QImage Miniature(int w, int h);
// Frame thumbnails of the pad and band families, by mode.
QImage PadFrameThumb(int mode, int w, int h);
QImage BandFrameThumb(int mode, int w, int h);
// The opening of a band frame of the given mode in a W' x H' target.
QPainterPath BandOpening(int mode, int W2, int H2, int D, int a);

// Pattern-frame tiles: a small seamless picture for a band.
QImage FrameTile(int style, int side, QColor ink, QColor paper);

// Edge masks: white where the picture shows, black where the frame colour goes.
QImage EdgeMask(int style, int w, int h);

} // namespace mediaart
