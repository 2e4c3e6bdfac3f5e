/*
 * Builds a palette of at most 256 opaque colours from a 32-bit picture and maps every pixel to an
 * index in it. BuildPalette first tries to keep the picture's exact colours. When there are too
 * many, it fills a 5-5-5 histogram and splits groups of cells by median cut, averaging each group
 * into one colour. MapToPalette looks each pixel up through NearestPaletteIndex behind a cache,
 * optionally carrying Floyd–Steinberg error between two row buffers.
 */
#include "gfx/ColorQuantizer.h"

#include "base/Errors.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace varnoti {

namespace {

// One histogram cell: colours falling into a 5-5-5 bin, with their sums so
// the palette colour is the true mean, not the bin centre.
struct TBin {
    uint64_t Count = 0;
    uint64_t SumR = 0, SumG = 0, SumB = 0;
};

// Packs the top five bits of each channel, red in bits 10–14, green 5–9 and blue 0–4: (255, 128,
// 0) gives (31 << 10) | (16 << 5) | 0 = 32256, one of 32768 cells.
int BinIndex(TColor32 c) { return ((RedComponent(c) >> 3) << 10) | ((GreenComponent(c) >> 3) << 5) | (BlueComponent(c) >> 3); }

// A box of occupied bins.
struct TBox {
    // Cell indexes in the box; Count, Lo and Hi only hold after Measure.
    std::vector<int> Bins;
    uint64_t Count = 0;
    int Lo[3] = {31, 31, 31};
    int Hi[3] = {0, 0, 0};

    // Recomputes the pixel total and the 0–31 bounds per axis, so it must run again whenever Bins
    // changes.
    void Measure(const std::vector<TBin>& hist) {
        Count = 0;
        for (int a = 0; a < 3; ++a) {
            Lo[a] = 31;
            Hi[a] = 0;
        }
        for (int i : Bins) {
            Count += hist[size_t(i)].Count;
            const int c[3] = {(i >> 10) & 31, (i >> 5) & 31, i & 31};
            for (int a = 0; a < 3; ++a) {
                Lo[a] = std::min(Lo[a], c[a]);
                Hi[a] = std::max(Hi[a], c[a]);
            }
        }
    }
    // Axis 0 is red, 1 green, 2 blue; only a strictly larger span replaces the current one, so
    // equal spans keep the lower axis.
    int LongestAxis() const {
        int best = 0;
        for (int a = 1; a < 3; ++a)
            if (Hi[a] - Lo[a] > Hi[best] - Lo[best]) best = a;
        return best;
    }
    int Extent() const { return Hi[LongestAxis()] - Lo[LongestAxis()]; }
};

int Axis(int bin, int axis) { return axis == 0 ? (bin >> 10) & 31 : (axis == 1 ? (bin >> 5) & 31 : bin & 31); }

} // namespace

std::vector<TColor32> BuildPalette(const TBitmap32& Bitmap, const TQuantizeOptions& Options) {
    // A MaxColors of 0 or less still allows one colour.
    const int maxColors = std::clamp(Options.MaxColors, 1, 256);
    const size_t n = size_t(std::max(0, Bitmap.Width())) * size_t(std::max(0, Bitmap.Height()));
    const TColor32* px = Bitmap.Bits();
    const auto counted = [&](TColor32 c) { return int(AlphaComponent(c)) >= Options.AlphaThreshold; };

    // Exact colours first: a picture with few colours keeps them all.
    std::vector<TColor32> exact;
    {
        std::unordered_map<TColor32, int> seen;
        bool fits = true;
        for (size_t i = 0; i < n && fits; ++i) {
            if (!counted(px[i])) continue;
            // Alpha is forced to 255 so one RGB at different alphas counts once.
            const TColor32 c = px[i] | 0xFF000000u;
            if (seen.emplace(c, 0).second) {
                // A new colour arriving when the list is full means more than maxColors colours,
                // so the scan stops and median cut takes over.
                if (int(exact.size()) == maxColors) fits = false;
                else exact.push_back(c);
            }
        }
        if (fits) return exact;
    }

    std::vector<TBin> hist(32768);
    for (size_t i = 0; i < n; ++i) {
        const TColor32 c = px[i];
        if (!counted(c)) continue;
        TBin& b = hist[size_t(BinIndex(c))];
        ++b.Count;
        b.SumR += RedComponent(c);
        b.SumG += GreenComponent(c);
        b.SumB += BlueComponent(c);
    }
    std::vector<TBox> boxes(1);
    for (int i = 0; i < 32768; ++i)
        if (hist[size_t(i)].Count) boxes[0].Bins.push_back(i);
    boxes[0].Measure(hist);

    // Median cut: split the box with the most pixels among those that can
    // still be split (ties: the larger extent), along its longest axis at the
    // weighted median.
    while (int(boxes.size()) < maxColors) {
        int pick = -1;
        for (int i = 0; i < int(boxes.size()); ++i) {
            const TBox& b = boxes[size_t(i)];
            // A one-cell box cannot split; when none has two cells the loop ends with fewer than
            // maxColors colours.
            if (b.Bins.size() < 2) continue;
            if (pick < 0 || b.Count > boxes[size_t(pick)].Count ||
                (b.Count == boxes[size_t(pick)].Count && b.Extent() > boxes[size_t(pick)].Extent()))
                pick = i;
        }
        if (pick < 0) break;
        TBox& box = boxes[size_t(pick)];
        const int axis = box.LongestAxis();
        // Ties fall back to the cell index so the palette is repeatable.
        std::sort(box.Bins.begin(), box.Bins.end(), [&](int a, int b) {
            const int va = Axis(a, axis), vb = Axis(b, axis);
            return va != vb ? va < vb : a < b;
        });
        uint64_t acc = 0;
        size_t cut = 1;
        // Stops once the cells reach half the box's pixels; cut stays between 1 and size − 1, so
        // both halves keep a cell. With counts 1, 1, 10 the sums 1 and 2 never reach half of 12,
        // so cut is 2 and the heavy cell moves to the new box.
        for (size_t i = 0; i + 1 < box.Bins.size(); ++i) {
            acc += hist[size_t(box.Bins[i])].Count;
            cut = i + 1;
            if (acc * 2 >= box.Count) break;
        }
        TBox other;
        other.Bins.assign(box.Bins.begin() + std::ptrdiff_t(cut), box.Bins.end());
        box.Bins.resize(cut);
        box.Measure(hist);
        other.Measure(hist);
        boxes.push_back(std::move(other));
    }

    std::vector<TColor32> palette;
    palette.reserve(boxes.size());
    for (const TBox& b : boxes) {
        uint64_t cnt = 0, r = 0, g = 0, bl = 0;
        for (int i : b.Bins) {
            const TBin& h = hist[size_t(i)];
            cnt += h.Count;
            r += h.SumR;
            g += h.SumG;
            bl += h.SumB;
        }
        if (!cnt) continue;
        // Rounded mean: red sums 10 + 11 + 11 = 32 over 3 pixels give (32 + 1) / 3 = 11.
        palette.push_back(Color32(uint8_t((r + cnt / 2) / cnt), uint8_t((g + cnt / 2) / cnt), uint8_t((bl + cnt / 2) / cnt)));
    }
    return palette;
}

int NearestPaletteIndex(const std::vector<TColor32>& Palette, TColor32 c) {
    if (Palette.empty()) throw EListError(QStringLiteral("Mapping to an empty palette"));
    const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
    int best = 0;
    // Above any possible squared distance, at most 3 × 255² = 195075.
    int bestDist = 1 << 30;
    for (int i = 0; i < int(Palette.size()); ++i) {
        const TColor32 p = Palette[size_t(i)];
        const int dr = r - RedComponent(p), dg = g - GreenComponent(p), db = b - BlueComponent(p);
        const int dist = dr * dr + dg * dg + db * db;
        // Strict less-than keeps the lowest index on ties; an exact hit cannot be beaten, so the
        // search stops.
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
            if (!dist) break;
        }
    }
    return best;
}

std::vector<uint8_t> MapToPalette(const TBitmap32& Bitmap, const std::vector<TColor32>& Palette, bool Dither,
                                  int AlphaThreshold, uint8_t SkipIndex) {
    if (Palette.empty()) throw EListError(QStringLiteral("Mapping to an empty palette"));
    const int w = std::max(0, Bitmap.Width());
    const int h = std::max(0, Bitmap.Height());
    std::vector<uint8_t> out(size_t(w) * size_t(h));

    // Direct-mapped cache of nearest-colour answers keyed by the exact colour.
    struct TSlot {
        // No 24-bit key equals all ones, so every slot starts as a miss.
        uint32_t Key = 0xFFFFFFFFu;
        uint8_t Index = 0;
    };
    std::vector<TSlot> cache(1 << 16);
    auto nearest = [&](TColor32 rgb) -> uint8_t {
        const uint32_t key = rgb & 0xFFFFFFu;
        // Hashes the RGB into 65536 slots; a colliding colour overwrites the slot and is
        // recomputed later.
        TSlot& s = cache[((key * 2654435761u) >> 16) & 0xFFFFu];
        if (s.Key != key) {
            s.Key = key;
            s.Index = uint8_t(NearestPaletteIndex(Palette, key));
        }
        return s.Index;
    };

    // Error rows (current and next) with one guard column on each side.
    std::vector<std::array<int, 3>> errCur(size_t(w) + 2), errNext(size_t(w) + 2);
    for (int y = 0; y < h; ++y) {
        const TColor32* src = Bitmap.ScanLine(y);
        uint8_t* dst = out.data() + size_t(y) * size_t(w);
        // The next row starts at zero; the swap below makes it the current row.
        std::fill(errNext.begin(), errNext.end(), std::array<int, 3>{0, 0, 0});
        for (int x = 0; x < w; ++x) {
            const TColor32 c = src[x];
            if (int(AlphaComponent(c)) < AlphaThreshold) {
                dst[x] = SkipIndex;
                continue;
            }
            if (!Dither) {
                dst[x] = nearest(c);
                continue;
            }
            const std::array<int, 3>& e = errCur[size_t(x) + 1];
            // Errors are kept in sixteenths.
            const int r = std::clamp(int(RedComponent(c)) + (e[0] + 8) / 16, 0, 255);
            const int g = std::clamp(int(GreenComponent(c)) + (e[1] + 8) / 16, 0, 255);
            const int b = std::clamp(int(BlueComponent(c)) + (e[2] + 8) / 16, 0, 255);
            const uint8_t idx = nearest(Color32(uint8_t(r), uint8_t(g), uint8_t(b)));
            dst[x] = idx;
            const TColor32 p = Palette[idx];
            const int d[3] = {r - RedComponent(p), g - GreenComponent(p), b - BlueComponent(p)};
            for (int k = 0; k < 3; ++k) {
                // Weights 7, 3, 5 and 1 sum to 16, matching the sixteenths read back above: a red
                // error of 16 adds 112 to the right, 7 once divided.
                errCur[size_t(x) + 2][size_t(k)] += d[k] * 7;
                errNext[size_t(x)][size_t(k)] += d[k] * 3;
                errNext[size_t(x) + 1][size_t(k)] += d[k] * 5;
                errNext[size_t(x) + 2][size_t(k)] += d[k];
            }
        }
        std::swap(errCur, errNext);
    }
    return out;
}

} // namespace varnoti
