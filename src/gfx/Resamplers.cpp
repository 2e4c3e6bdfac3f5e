// Stretching: nearest, draft (box when reducing) and bilinear resampling.
#include "gfx/Resamplers.h"

#include "base/Numbers.h"
#include "gfx/Bitmap32.h"
#include "gfx/Blend.h"

#include <vector>

namespace varnoti {

// Bilinear blend of four pixels. fx and fy are in 1/256 steps toward c10/c11 and c01/c11, and the
// four weights always sum to 65536.
TColor32 SampleLinear4(TColor32 c00, TColor32 c10, TColor32 c01, TColor32 c11, uint32_t fx, uint32_t fy) {
    const uint64_t w00 = (256u - fx) * (256u - fy), w10 = fx * (256u - fy);
    const uint64_t w01 = (256u - fx) * fy, w11 = fx * fy;
    const uint64_t a00 = c00 >> 24, a10 = c10 >> 24, a01 = c01 >> 24, a11 = c11 >> 24;
    // Fast path: equal alphas make the alpha weighting cancel out.
    if (a00 == a10 && a00 == a01 && a00 == a11) {
        // Four fully transparent pixels give transparent black.
        if (a00 == 0) return 0;
        uint32_t res = static_cast<uint32_t>(a00) << 24;
        for (int s = 0; s < 24; s += 8) {
            const uint64_t v = ((c00 >> s) & 0xFFu) * w00 + ((c10 >> s) & 0xFFu) * w10 + ((c01 >> s) & 0xFFu) * w01 +
                               ((c11 >> s) & 0xFFu) * w11;
            res |= static_cast<uint32_t>((v + 32768u) >> 16) << s;
        }
        return res;
    }
    // Otherwise each colour is weighted by its weight times its alpha, so transparent pixels add
    // no colour. Example: opaque red and a transparent neighbour at fx = 128 give den = 32768*255,
    // alpha 128 and red 255, a half-transparent pure red rather than a darkened one.
    const uint64_t p00 = w00 * a00, p10 = w10 * a10, p01 = w01 * a01, p11 = w11 * a11;
    const uint64_t den = p00 + p10 + p01 + p11;  // alpha * 65536
    if (den == 0) return 0;
    const uint32_t a = static_cast<uint32_t>((den + 32768u) >> 16);
    // An alpha that rounds to zero also gives transparent black.
    if (a == 0) return 0;
    uint32_t res = a << 24;
    for (int s = 0; s < 24; s += 8) {
        const uint64_t v = ((c00 >> s) & 0xFFu) * p00 + ((c10 >> s) & 0xFFu) * p10 + ((c01 >> s) & 0xFFu) * p01 +
                           ((c11 >> s) & 0xFFu) * p11;
        // Rounded division by the total weight, so each channel stays within 0..255.
        res |= static_cast<uint32_t>((v + den / 2) / den) << s;
    }
    return res;
}

namespace {

// Position of destination pixel i (of n) in a source span of m pixels, in
// 1/256 source pixels, measured so that 0 is the centre of the first source
// pixel: (i + 0.5) * m / n - 0.5, rounded to the nearest 1/256.
inline int64_t LinearPos256(int64_t i, int64_t m, int64_t n) {
    // Example with m = 2, n = 4: i = 1 gives 1540 / 8 - 128 = 64, a quarter of the way from source
    // pixel 0 to pixel 1. i = 0 gives -64, left of the first centre.
    return ((2 * i + 1) * m * 256 + n) / (2 * n) - 128;
}

struct TAxisTap {
    int i0, i1;    // source indexes (relative to the span)
    uint32_t f;    // weight of i1 in 1/256
};

// Taps for count destination pixels starting at index from. Positions outside the first and last
// source centres are clamped to the edge pixel with f = 0.
std::vector<TAxisTap> LinearTaps(int from, int count, int m, int n) {
    std::vector<TAxisTap> taps(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        int64_t p = LinearPos256(from + k, m, n);
        int64_t i = p >> 8;
        uint32_t f = static_cast<uint32_t>(p & 255);
        if (p < 0) {
            i = 0;
            f = 0;
        }
        if (i >= m - 1) {
            i = m - 1;
            f = 0;
        }
        const int i0 = static_cast<int>(i);
        // With f = 0 both indexes are equal, so the last source pixel is never paired with one
        // beyond the span.
        taps[static_cast<size_t>(k)] = {i0, f ? i0 + 1 : i0, f};
    }
    return taps;
}

inline int NearestIndex(int64_t i, int64_t m, int64_t n) {
    // floor((i + 0.5) * m / n) picks the source pixel under the destination pixel's centre; for
    // example, m = 3, n = 2 picks 0 and 2.
    int64_t v = ((2 * i + 1) * m) / (2 * n);
    return static_cast<int>(v >= m ? m - 1 : v);
}

// Box of source pixels [b0, b1) covered by destination pixel i.
inline void BoxRange(int64_t i, int64_t m, int64_t n, int& b0, int& b1) {
    // a = floor(i*m/n) and b = ceil((i+1)*m/n), so partly covered source pixels are included and
    // neighbouring boxes can share one. For example, m = 10, n = 4 gives [0,3) then [2,5). The
    // clamps keep the box non-empty and inside [0, m).
    int64_t a = (i * m) / n;
    int64_t b = ((i + 1) * m + n - 1) / n;
    if (b <= a) b = a + 1;
    if (b > m) b = m;
    if (a >= b) a = b - 1;
    b0 = static_cast<int>(a);
    b1 = static_cast<int>(b);
}

} // namespace

// Maps srcRect of src onto dstRect of dst with the chosen resampler, one destination row at a
// time. Each finished row goes to CombineRow with mode, combine, masterAlpha, transparentColor and
// custom.
void StretchTransfer(TBitmap32& dst, const QRect& dstRect, const QRect& dstClip, const TBitmap32& src,
                     const QRect& srcRect, TResamplerKind resampler, TDrawMode mode, TCombineMode combine,
                     uint32_t masterAlpha, TColor32 transparentColor, const TPixelCombineEvent* custom) {
    if (dst.Empty() || src.Empty() || dstRect.isEmpty() || srcRect.isEmpty()) return;
    const QRect s = srcRect.intersected(src.BoundsRect());
    if (s.isEmpty()) return;
    if (s != srcRect) {
        // Part of srcRect lies outside the source: only the matching part of
        // dstRect receives pixels, at the same scale.
        const double kx = double(dstRect.width()) / srcRect.width(), ky = double(dstRect.height()) / srcRect.height();
        // The scale comes from the full rectangles. For example, 100 source pixels onto 200 with
        // only 50 present gives kx = 2 and a destination of the first 100 pixels.
        const int x1 = dstRect.x() + Round((s.x() - srcRect.x()) * kx);
        const int y1 = dstRect.y() + Round((s.y() - srcRect.y()) * ky);
        const int x2 = dstRect.x() + Round((s.x() + s.width() - srcRect.x()) * kx);
        const int y2 = dstRect.y() + Round((s.y() + s.height() - srcRect.y()) * ky);
        if (x2 <= x1 || y2 <= y1) return;
        StretchTransfer(dst, QRect(x1, y1, x2 - x1, y2 - y1), dstClip, src, s, resampler, mode, combine, masterAlpha,
                        transparentColor, custom);
        return;
    }
    QRect area = dstRect.intersected(dst.BoundsRect());
    // A null clip means no clipping beyond the destination bounds.
    if (!dstClip.isNull()) area = area.intersected(dstClip);
    if (area.isEmpty()) return;
    // Reading and writing the same bitmap would let rows already written feed later samples, so
    // the source is copied first.
    if (&src == &dst) {
        const TBitmap32 copy(src);
        StretchTransfer(dst, dstRect, dstClip, copy, srcRect, resampler, mode, combine, masterAlpha,
                        transparentColor, custom);
        return;
    }
    const int sw = s.width(), sh = s.height();
    const int dw = dstRect.width(), dh = dstRect.height();
    // Offsets of the visible area inside dstRect. Positions are computed against the full dstRect
    // and indexed from here, so clipping does not shift the samples.
    const int ax = area.x() - dstRect.x(), ay = area.y() - dstRect.y();
    const int aw = area.width(), ah = area.height();
    std::vector<TColor32> row(static_cast<size_t>(aw));

    // Draft averaging is only for reduction; when neither axis shrinks, it falls back to bilinear.
    if (resampler == rkDraft && sw <= dw && sh <= dh) resampler = rkLinear;

    if (resampler == rkNearest) {
        std::vector<int> xs(static_cast<size_t>(aw));
        // Source columns are worked out once and reused for every row.
        for (int k = 0; k < aw; ++k) xs[static_cast<size_t>(k)] = s.x() + NearestIndex(ax + k, sw, dw);
        for (int k = 0; k < ah; ++k) {
            const TColor32* sl = src.ScanLine(s.y() + NearestIndex(ay + k, sh, dh));
            for (int j = 0; j < aw; ++j) row[static_cast<size_t>(j)] = sl[xs[static_cast<size_t>(j)]];
            TBitmap32::CombineRow(row.data(), dst.ScanLine(area.y() + k) + area.x(), aw, mode, combine, masterAlpha,
                                  transparentColor, custom);
        }
        return;
    }

    if (resampler == rkLinear) {
        const auto tx = LinearTaps(ax, aw, sw, dw);
        const auto ty = LinearTaps(ay, ah, sh, dh);
        for (int k = 0; k < ah; ++k) {
            const TAxisTap& t = ty[static_cast<size_t>(k)];
            // When t.f is 0, t.i1 equals t.i0, so no row beyond the span is read.
            const TColor32* r0 = src.ScanLine(s.y() + t.i0) + s.x();
            const TColor32* r1 = src.ScanLine(s.y() + t.i1) + s.x();
            for (int j = 0; j < aw; ++j) {
                const TAxisTap& u = tx[static_cast<size_t>(j)];
                row[static_cast<size_t>(j)] = SampleLinear4(r0[u.i0], r0[u.i1], r1[u.i0], r1[u.i1], u.f, t.f);
            }
            TBitmap32::CombineRow(row.data(), dst.ScanLine(area.y() + k) + area.x(), aw, mode, combine, masterAlpha,
                                  transparentColor, custom);
        }
        return;
    }

    // Draft reduction: the alpha-weighted average of the source box under
    // each destination pixel.
    std::vector<int> bx0(static_cast<size_t>(aw)), bx1(static_cast<size_t>(aw));
    for (int j = 0; j < aw; ++j) BoxRange(ax + j, sw, dw, bx0[static_cast<size_t>(j)], bx1[static_cast<size_t>(j)]);
    for (int k = 0; k < ah; ++k) {
        int by0, by1;
        BoxRange(ay + k, sh, dh, by0, by1);
        for (int j = 0; j < aw; ++j) {
            uint64_t sa = 0, sr = 0, sg = 0, sb = 0, n = 0;
            for (int y = by0; y < by1; ++y) {
                const TColor32* sl = src.ScanLine(s.y() + y) + s.x();
                for (int x = bx0[static_cast<size_t>(j)]; x < bx1[static_cast<size_t>(j)]; ++x) {
                    const TColor32 c = sl[x];
                    const uint64_t a = c >> 24;
                    sa += a;
                    sr += a * ((c >> 16) & 0xFFu);
                    sg += a * ((c >> 8) & 0xFFu);
                    sb += a * (c & 0xFFu);
                    ++n;
                }
            }
            TColor32 out = 0;
            if (sa > 0) {
                // Alpha is the plain mean over the box and colour the alpha-weighted mean. For
                // example, a 4-pixel box with one pixel at alpha 1 gives sa = 1 and a = 0, which
                // the check below turns into transparent black.
                const uint32_t a = static_cast<uint32_t>((sa + n / 2) / n);
                const uint64_t h = sa / 2;
                out = (a << 24) | (static_cast<uint32_t>((sr + h) / sa) << 16) |
                      (static_cast<uint32_t>((sg + h) / sa) << 8) | static_cast<uint32_t>((sb + h) / sa);
                if (a == 0) out = 0;
            }
            row[static_cast<size_t>(j)] = out;
        }
        TBitmap32::CombineRow(row.data(), dst.ScanLine(area.y() + k) + area.x(), aw, mode, combine, masterAlpha,
                              transparentColor, custom);
    }
}

TBitmap32 Resampled(const TBitmap32& src, int w, int h, TResamplerKind resampler) {
    // Stretches the whole source over a new w-by-h bitmap with dmOpaque and cmBlend; if either
    // bitmap is empty, the new one is returned unchanged.
    TBitmap32 r(w, h);
    if (r.Empty() || src.Empty()) return r;
    StretchTransfer(r, r.BoundsRect(), QRect(), src, src.BoundsRect(), resampler, dmOpaque, cmBlend);
    return r;
}

} // namespace varnoti
