/*
 * Holds a 32-bit ARGB pixel buffer with copy-on-write sharing and draws into it. Copies point at
 * the same shared_ptr-owned buffer and mark both sides shared; Unshare, under one process-wide
 * lock, gives a bitmap its own copy while other holders remain, and SetSize or Clear replace a
 * shared buffer outright. Every new buffer comes zeroed from ZeroedPixels, from calloc or, for
 * large ones, from mapped pages. Draw clips the source and destination in 64 bits and hands each
 * row to CombineRow, which picks the mix from the source's draw mode. Fills, lines, inverting
 * marks, a stipple pattern with a fractional counter, flips and quarter turns work on the buffer
 * directly.
 */
#include "gfx/Bitmap32.h"

#include "base/Numbers.h"
#include "gfx/Blend.h"
#include "gfx/LargePages.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnoti {

// SetSize allocates zeroed pixels and Clear fills them; a zero or negative dimension gives a 0 x 0
// bitmap, and Clear then returns early.
TBitmap32::TBitmap32(int width, int height, TColor32 fill) {
    SetSize(width, height);
    Clear(fill);
}

// Only the pixels and size are taken here; the settings are copied by the constructor. Both sides
// are marked only when there is an owning pointer, so sharing an empty bitmap leaves both
// unmarked. The source is const yet gets marked, which is why the flag is writable through a const
// object.
void TBitmap32::SharePixelsOf(const TBitmap32& o) {
    if (this == &o) return;
    FWidth = o.FWidth;
    FHeight = o.FHeight;
    FOwner = o.FOwner;
    FData = o.FData;
    const bool shared = FOwner != nullptr;
    // The release stores pair with the acquire loads in Clear and the move operations, so a bitmap
    // that sees the flag also sees the shared buffer.
    if (shared) o.FShared.store(true, std::memory_order_release);
    FShared.store(shared, std::memory_order_release);
}

// Copies share the pixels; the settings are copied. The lock orders the
// marking against a concurrent first write of the source.
TBitmap32::TBitmap32(const TBitmap32& o)
    : FDrawMode(o.FDrawMode), FCombineMode(o.FCombineMode), FMasterAlpha(o.FMasterAlpha),
      FOuterColor(o.FOuterColor), FOnPixelCombine(o.FOnPixelCombine), FResampler(o.FResampler),
      FStipple(o.FStipple), FStippleStep(o.FStippleStep), FStippleCounter(o.FStippleCounter), FFont(o.FFont) {
    SharePixelsOf(o);
}

// Takes over the buffer and the shared flag; the source is left as an empty 0 x 0 bitmap with no
// data and no flag, and its moved-from owner is empty.
TBitmap32::TBitmap32(TBitmap32&& o) noexcept
    : FWidth(o.FWidth), FHeight(o.FHeight), FOwner(std::move(o.FOwner)), FData(o.FData),
      FDrawMode(o.FDrawMode), FCombineMode(o.FCombineMode), FMasterAlpha(o.FMasterAlpha),
      FOuterColor(o.FOuterColor), FOnPixelCombine(std::move(o.FOnPixelCombine)), FResampler(o.FResampler),
      FStipple(std::move(o.FStipple)), FStippleStep(o.FStippleStep), FStippleCounter(o.FStippleCounter),
      FFont(std::move(o.FFont)) {
    FShared.store(o.FShared.load(std::memory_order_acquire), std::memory_order_relaxed);
    o.FWidth = o.FHeight = 0;
    o.FData = nullptr;
    o.FShared.store(false, std::memory_order_relaxed);
}

// The copy constructor does the sharing and marking, and the move assignment installs the result;
// the old buffer is released when FOwner is overwritten.
TBitmap32& TBitmap32::operator=(const TBitmap32& o) {
    if (this == &o) return *this;
    TBitmap32 t(o);
    return *this = std::move(t);
}

TBitmap32& TBitmap32::operator=(TBitmap32&& o) noexcept {
    if (this == &o) return *this;
    FWidth = o.FWidth;
    FHeight = o.FHeight;
    FOwner = std::move(o.FOwner);
    FData = o.FData;
    // The flag follows the buffer: a moved-in shared buffer stays marked shared here.
    FShared.store(o.FShared.load(std::memory_order_acquire), std::memory_order_release);
    FDrawMode = o.FDrawMode;
    FCombineMode = o.FCombineMode;
    FMasterAlpha = o.FMasterAlpha;
    FOuterColor = o.FOuterColor;
    FOnPixelCombine = std::move(o.FOnPixelCombine);
    FResampler = o.FResampler;
    FStipple = std::move(o.FStipple);
    FStippleStep = o.FStippleStep;
    FStippleCounter = o.FStippleCounter;
    FFont = std::move(o.FFont);
    o.FWidth = o.FHeight = 0;
    o.FData = nullptr;
    o.FShared.store(false, std::memory_order_relaxed);
    return *this;
}

namespace {
// One mutex for every bitmap, built on first use; it serialises Unshare calls so two holders of
// one buffer cannot both decide they are the last one.
std::mutex& UnshareLock() {
    static std::mutex m;
    return m;
}
} // namespace

namespace {

// From this size on a buffer is mapped from the system on its own (and
// given back whole when it is freed).
constexpr size_t kMappedBytes = size_t(4) << 20;

// Count zeroed pixels. Neither way writes the zeros itself: small buffers
// come from calloc, large ones are fresh pages the system has cleared, so a
// result that then writes every pixel pays for its memory once.
// Large buffers ask for large pages (MADV_HUGEPAGE), which spare most of
// the page faults of a whole picture (one per 2 MB instead of one per 4 KB)
// and most of the cost of giving it back, but only while the system has
// enough free 2 MB blocks: where it gives large pages only on request, it
// also compacts memory for them on the first touch of each 2 MB, inside
// the page fault, and on a machine whose free memory is split up (long
// uptime, a full page cache) that held a picture operation of half a
// second up for several seconds.
std::shared_ptr<TColor32[]> ZeroedPixels(size_t Count) {
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
    // (Under the address sanitizer every buffer comes from calloc, whose
    // bounds it guards.)
    if (const size_t bytes = Count * sizeof(TColor32); bytes >= kMappedBytes) {
        // Anonymous private pages read as zero until written, which is what makes the result count
        // as zeroed.
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        // The madvise result is ignored: large pages are only requested, and the buffer works the
        // same without them.
        if (LargePagesAreFreeFor(bytes)) madvise(p, bytes, MADV_HUGEPAGE); // a hint
        // munmap needs the length, so the deleter keeps the byte count of this mapping.
        return std::shared_ptr<TColor32[]>(static_cast<TColor32*>(p), [bytes](TColor32* q) { munmap(q, bytes); });
    }
#endif
    // calloc returns zeroed memory; a null result becomes std::bad_alloc, as for the mapped path.
    auto* p = static_cast<TColor32*>(std::calloc(Count, sizeof(TColor32)));
    if (!p) throw std::bad_alloc();
    return std::shared_ptr<TColor32[]>(p, [](TColor32* q) { std::free(q); });
}

} // namespace

// Example: two bitmaps share a buffer, so use_count is 2. The first to unshare copies into a new
// buffer and drops its hold; the second then finds use_count 1 and only clears its flag.
void TBitmap32::Unshare() {
    std::lock_guard lock(UnshareLock());
    if (!FShared.load(std::memory_order_relaxed)) return; // another thread of ours did it
    // The other holders may be gone: then the pixels are already ours alone.
    if (FOwner && FOwner.use_count() > 1) {
        // The new buffer is zeroed first and then fully overwritten by the copy below.
        auto own = ZeroedPixels(PixelCount()); // a large one in large pages where free
        std::memcpy(own.get(), FData, PixelCount() * sizeof(TColor32));
        FOwner = std::move(own);
        FData = FOwner.get();
    }
    // Cleared in both cases, so later writes skip the lock until the buffer is shared again.
    FShared.store(false, std::memory_order_release);
}

// Same size and same buffer means equal without reading pixels; two empty bitmaps are both 0 x 0
// with null data, so they compare equal. Otherwise every byte is compared, alpha included.
bool TBitmap32::operator==(const TBitmap32& o) const {
    if (FWidth != o.FWidth || FHeight != o.FHeight) return false;
    if (FData == o.FData) return true;
    return std::memcmp(FData, o.FData, PixelCount() * sizeof(TColor32)) == 0;
}

// Example: (5, 0) becomes 0 x 0, so an empty bitmap never has one nonzero dimension. A fresh
// zeroed buffer is allocated even at the current size, so old pixels are dropped and this bitmap's
// hold on a shared buffer ends.
void TBitmap32::SetSize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width == 0 || height == 0) width = height = 0;
    FWidth = width;
    FHeight = height;
    FShared.store(false, std::memory_order_relaxed);
    if (PixelCount() == 0) {
        FOwner.reset();
        FData = nullptr;
        return;
    }
    FOwner = ZeroedPixels(PixelCount());
    FData = FOwner.get();
}

// Out-of-range reads return FOuterColor rather than failing.
TColor32 TBitmap32::PixelS(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return FOuterColor;
    return Pixel(x, y);
}

// Out-of-range writes are ignored.
void TBitmap32::SetPixelS(int x, int y, TColor32 c) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    SetPixel(x, y, c);
}

// A shared buffer is not copied first: SetSize swaps in a fresh buffer and leaves the old one to
// the other holders, since every pixel is overwritten anyway.
void TBitmap32::Clear(TColor32 c) {
    if (PixelCount() == 0) return;
    // Cleared pixels owe nothing to a copy: a shared buffer is left to it.
    if (FShared.load(std::memory_order_acquire)) SetSize(FWidth, FHeight);
    std::fill_n(FData, PixelCount(), c);
}

// The image points into this bitmap's buffer without copying, with a stride of width * 4. It stays
// valid only while that buffer is not replaced, for example by SetSize, Unshare or a quarter turn.
QImage TBitmap32::View() {
    if (Empty()) return QImage();
    return QImage(reinterpret_cast<uchar*>(Bits()), FWidth, FHeight, FWidth * 4, QImage::Format_ARGB32);
}

QImage TBitmap32::View() const {
    if (Empty()) return QImage();
    return QImage(reinterpret_cast<const uchar*>(FData), FWidth, FHeight, FWidth * 4,
                  QImage::Format_ARGB32);
}

// copy() detaches the pixels, so the result outlives this bitmap.
QImage TBitmap32::ToImage() const { return View().copy(); }

// Converting to ARGB32 gives one 32-bit word per pixel in the bitmap's layout; rows are copied one
// at a time because the image keeps its own stride.
TBitmap32 TBitmap32::FromImage(const QImage& image) {
    TBitmap32 b;
    if (image.isNull()) return b;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    b.SetSize(src.width(), src.height());
    for (int y = 0; y < b.Height(); ++y) {
        const auto* line = reinterpret_cast<const TColor32*>(src.constScanLine(y));
        std::copy(line, line + b.Width(), b.ScanLine(y));
    }
    return b;
}

// ---------------------------------------------------------------- combining

namespace {

#if defined(__SSE2__)
// BlendRegEx on four pixels. Every product of the formula fits in 16 bits
// (255 * 255 + 128 + 254 < 65536), so SSE2 works in 16-bit lanes with
// exactly the scalar arithmetic of Blend.h.
struct TBlend4 {
    __m128i zero = _mm_setzero_si128();
    __m128i c128 = _mm_set1_epi16(128);
    __m128i c255 = _mm_set1_epi16(255);
    // Master alpha repeated in all eight 16-bit lanes.
    __m128i mv;
    // Lane 3 of each pixel (alpha) takes the alpha formula.
    __m128i alphaMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    explicit TBlend4(uint32_t m) : mv(_mm_set1_epi16(static_cast<short>(m))) {}

    // Rounds t / 255 to nearest as (t + 128 + ((t + 128) >> 8)) >> 8. Example: t = 65025 gives
    // 65153, plus 254 is 65407, shifted right by 8 is 255.
    __m128i Div255(__m128i t) const {
        t = _mm_add_epi16(t, c128);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    }
    __m128i Half(__m128i s, __m128i d) const {
        // Source alpha broadcast over its pixel's four lanes, scaled by M.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        a = Div255(_mm_mullo_epi16(a, mv));
        const __m128i na = _mm_sub_epi16(c255, a);
        // a + na = 255, so s * a + d * na is at most 255 * 255 and fits a 16-bit lane.
        const __m128i col = Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, na)));
        // ra = ba + Div255(a * (255 - ba))
        const __m128i alp = _mm_add_epi16(d, Div255(_mm_mullo_epi16(a, _mm_sub_epi16(c255, d))));
        // Alpha lanes take alp, colour lanes take col.
        return _mm_or_si128(_mm_and_si128(alphaMask, alp), _mm_andnot_si128(alphaMask, col));
    }
    __m128i operator()(__m128i s, __m128i d) const {
        // Bytes widen to 16-bit lanes, two pixels per half; every lane stays at most 255, so the
        // saturating pack loses nothing.
        const __m128i lo = Half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = Half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        return _mm_packus_epi16(lo, hi);
    }
};
#endif

// Four pixels per vector step with unaligned loads, the rest one at a time. Example: n = 10 gives
// two vector steps and two scalar pixels.
void BlendRowEx(const TColor32* src, TColor32* dst, int n, uint32_t m) {
    int i = 0;
#if defined(__SSE2__)
    const TBlend4 blend(m);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend(s, d));
    }
#endif
    for (; i < n; ++i) dst[i] = BlendRegEx(src[i], dst[i], m);
}

// Master alpha 255 means the source's own alpha is used unscaled.
void BlendRow(const TColor32* src, TColor32* dst, int n) { BlendRowEx(src, dst, n, 255); }

// Over an opaque destination MergeRegEx equals BlendRegEx exactly (both
// round t / 255 to nearest), so groups of opaque destination pixels take
// the fast blend.
void MergeRowEx(const TColor32* src, TColor32* dst, int n, uint32_t m) {
    // Groups of four whose destinations are all opaque take the vector blend; any other group, and
    // the tail, take MergeRegEx one pixel at a time.
    int i = 0;
#if defined(__SSE2__)
    const TBlend4 blend(m);
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // Each 32-bit lane becomes all ones only when its alpha byte is 0xFF; a movemask of 0xFFFF
        // means all four pixels are opaque.
        const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(d, alphaBits), alphaBits);
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend(s, d));
        } else {
            for (int k = i; k < i + 4; ++k) dst[k] = MergeRegEx(src[k], dst[k], m);
        }
    }
#endif
    for (; i < n; ++i) dst[i] = MergeRegEx(src[i], dst[i], m);
}

// Clips the half-open span [a, b) to [0, limit).
inline bool ClipSpan(int64_t& a, int64_t& b, int limit) {
    // Example: a = 5, b = -3, limit 4 becomes [0, 4). A span that ends up empty returns false, and
    // callers then draw nothing.
    if (a > b) std::swap(a, b);
    if (a < 0) a = 0;
    if (b > limit) b = limit;
    return a < b;
}

} // namespace

// Only the low byte of masterAlpha counts, so 256 acts as 0 and a blend then draws nothing. Opaque
// mode uses memmove, which allows overlapping rows. Custom mode does nothing without an event.
// Transparent mode skips every pixel equal to transparentColor; Draw passes the source's
// FOuterColor as that key.
void TBitmap32::CombineRow(const TColor32* src, TColor32* dst, int count, TDrawMode mode, TCombineMode combine,
                           uint32_t masterAlpha, TColor32 transparentColor, const TPixelCombineEvent* custom) {
    if (count <= 0) return;
    masterAlpha &= 0xFFu;
    switch (mode) {
    case dmOpaque:
        std::memmove(dst, src, static_cast<size_t>(count) * sizeof(TColor32));
        break;
    case dmBlend:
        if (masterAlpha == 0) break;
        if (combine == cmMerge)
            MergeRowEx(src, dst, count, masterAlpha);
        else if (masterAlpha == 255)
            BlendRow(src, dst, count);
        else
            BlendRowEx(src, dst, count, masterAlpha);
        break;
    case dmCustom:
        if (custom && *custom)
            for (int i = 0; i < count; ++i) (*custom)(src[i], dst[i], masterAlpha);
        break;
    case dmTransparent:
        for (int i = 0; i < count; ++i)
            if (src[i] != transparentColor) dst[i] = src[i];
        break;
    }
}

void TBitmap32::Draw(int dstX, int dstY, const TBitmap32& src) { Draw(dstX, dstY, src.BoundsRect(), src); }

void TBitmap32::Draw(int dstX, int dstY, const QRect& srcRect, const TBitmap32& src) {
    // An empty source rectangle, empty source or empty destination draws nothing.
    if (Empty() || src.Empty() || srcRect.isEmpty()) return;
    if (&src == this) {
        // Drawing a bitmap onto itself goes through a copy that shares the pixels and marks both
        // as shared.
        const TBitmap32 copy(src);
        Draw(dstX, dstY, srcRect, copy);
        return;
    }
    // Work in 64 bits: callers may pass far-away positions.
    int64_t sx1 = srcRect.x(), sy1 = srcRect.y();
    // Example: source rect x -2, width 10 from a 10-wide source into a 6-wide destination at x 0.
    // Source clipping gives sx1 0 and dx 2, with sx2 8. Destination clipping cuts sx2 to 4, so
    // source columns 0 to 3 land at destination columns 2 to 5.
    int64_t sx2 = sx1 + srcRect.width(), sy2 = sy1 + srcRect.height();
    int64_t dx = dstX, dy = dstY;
    // Clip to the source.
    if (sx1 < 0) { dx -= sx1; sx1 = 0; }
    if (sy1 < 0) { dy -= sy1; sy1 = 0; }
    if (sx2 > src.Width()) sx2 = src.Width();
    if (sy2 > src.Height()) sy2 = src.Height();
    // Clip to the destination.
    if (dx < 0) { sx1 -= dx; dx = 0; }
    if (dy < 0) { sy1 -= dy; dy = 0; }
    if (dx + (sx2 - sx1) > FWidth) sx2 = sx1 + (FWidth - dx);
    if (dy + (sy2 - sy1) > FHeight) sy2 = sy1 + (FHeight - dy);
    // Nothing left after clipping on either axis.
    if (sx1 >= sx2 || sy1 >= sy2) return;
    const int w = static_cast<int>(sx2 - sx1);
    const TPixelCombineEvent* custom = &src.FOnPixelCombine;
    for (int64_t y = sy1; y < sy2; ++y) {
        const TColor32* s = src.ScanLine(static_cast<int>(y)) + sx1;
        TColor32* d = ScanLine(static_cast<int>(dy + (y - sy1))) + dx;
        // Mode, combine mode, master alpha, transparent key and event all come from the source
        // bitmap.
        CombineRow(s, d, w, src.FDrawMode, src.FCombineMode, src.FMasterAlpha, src.FOuterColor, custom);
    }
}

void TBitmap32::Draw(const QRect& dstRect, const QRect& srcRect, const TBitmap32& src) {
    if (Empty() || src.Empty() || dstRect.isEmpty() || srcRect.isEmpty()) return;
    // Same size and fully inside the source needs no resampling, so the clipping copy above is
    // used.
    if (dstRect.size() == srcRect.size() && src.BoundsRect().contains(srcRect)) {
        Draw(dstRect.x(), dstRect.y(), srcRect, src);
        return;
    }
    if (&src == this) {
        const TBitmap32 copy(src);
        Draw(dstRect, srcRect, copy);
        return;
    }
    // Any other size or partly outside source is resampled by StretchTransfer with the source's
    // resampler and settings.
    StretchTransfer(*this, dstRect, QRect(), src, srcRect, src.FResampler, src.FDrawMode, src.FCombineMode,
                    src.FMasterAlpha, src.FOuterColor, &src.FOnPixelCombine);
}

// ---------------------------------------------------------------- fills

void TBitmap32::FillRect(int x1, int y1, int x2, int y2, TColor32 c) {
    // Half-open [x1, x2) x [y1, y2) with corners in any order. Example: (3, 0, 1, 2) fills columns
    // 1 and 2 of rows 0 and 1.
    int64_t ax = x1, bx = x2, ay = y1, by = y2;
    if (!ClipSpan(ax, bx, FWidth) || !ClipSpan(ay, by, FHeight)) return;
    for (int64_t y = ay; y < by; ++y) {
        TColor32* row = ScanLine(static_cast<int>(y));
        std::fill(row + ax, row + bx, c);
    }
}

void TBitmap32::FillRectS(const QRect& r, TColor32 c) {
    if (r.isEmpty()) return;
    // x() + width() is one past the right edge, the half-open end FillRect expects.
    FillRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), c);
}

// Alpha 0 changes nothing and alpha 255 is a plain fill; anything else blends or merges each pixel
// by FCombineMode.
void TBitmap32::FillRectT(int x1, int y1, int x2, int y2, TColor32 c) {
    int64_t ax = x1, bx = x2, ay = y1, by = y2;
    if (!ClipSpan(ax, bx, FWidth) || !ClipSpan(ay, by, FHeight)) return;
    const uint32_t a = c >> 24;
    if (a == 0) return;
    if (a == 255) {
        // The bounds are already clipped to the bitmap, so narrowing them to int is exact.
        FillRect(static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx), static_cast<int>(by), c);
        return;
    }
    for (int64_t y = ay; y < by; ++y) {
        TColor32* row = ScanLine(static_cast<int>(y));
        if (FCombineMode == cmMerge)
            for (int64_t x = ax; x < bx; ++x) row[x] = MergeReg(c, row[x]);
        else
            for (int64_t x = ax; x < bx; ++x) row[x] = BlendReg(c, row[x]);
    }
}

void TBitmap32::FillRectTS(const QRect& r, TColor32 c) {
    if (r.isEmpty()) return;
    FillRectT(r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), c);
}

// The frame covers the half-open rectangle, drawn as inclusive lines with no pixel drawn twice.
// Example: height 1 draws only the top row, height 2 draws two rows and no sides, and height 3
// adds one pixel to each side. A width of 1 draws a single column.
void TBitmap32::FrameRectS(int x1, int y1, int x2, int y2, TColor32 c) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    // Work on the inclusive corners; 64-bit so x2 - 1 cannot overflow.
    const int64_t r = int64_t(x2) - 1, b = int64_t(y2) - 1;
    auto clampI = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    HorzLineS(x1, y1, clampI(r), c);
    if (b != y1) HorzLineS(x1, clampI(b), clampI(r), c);
    if (b - y1 >= 2) {
        VertLineS(x1, clampI(int64_t(y1) + 1), clampI(b - 1), c);
        if (r != x1) VertLineS(clampI(r), clampI(int64_t(y1) + 1), clampI(b - 1), c);
    }
}

void TBitmap32::FrameRectS(const QRect& r, TColor32 c) {
    if (r.isEmpty()) return;
    FrameRectS(r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), c);
}

// The same layout as FrameRectS; drawing each pixel only once matters more here, since blending
// one twice would darken it.
void TBitmap32::FrameRectTS(int x1, int y1, int x2, int y2, TColor32 c) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    const int64_t r = int64_t(x2) - 1, b = int64_t(y2) - 1;
    auto clampI = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    HorzLineTS(x1, y1, clampI(r), c);
    if (b != y1) HorzLineTS(x1, clampI(b), clampI(r), c);
    if (b - y1 >= 2) {
        VertLineTS(x1, clampI(int64_t(y1) + 1), clampI(b - 1), c);
        if (r != x1) VertLineTS(clampI(r), clampI(int64_t(y1) + 1), clampI(b - 1), c);
    }
}

void TBitmap32::FrameRectTS(const QRect& r, TColor32 c) {
    if (r.isEmpty()) return;
    FrameRectTS(r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), c);
}

// Blends or merges into one pixel according to FCombineMode; positions outside are ignored.
void TBitmap32::SetPixelT(int x, int y, TColor32 c) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    TColor32& p = ScanLine(y)[x];
    p = FCombineMode == cmMerge ? MergeReg(c, p) : BlendReg(c, p);
}

// Cover 0 or a position outside does nothing. Cover above 255 counts as 255 and scales the
// colour's alpha before the blend or merge.
void TBitmap32::BlendPixelS(int x, int y, TColor32 c, uint32_t cover) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight || cover == 0) return;
    TColor32& p = ScanLine(y)[x];
    const uint32_t a = MulDiv255(c >> 24, cover > 255 ? 255 : cover);
    p = FCombineMode == cmMerge ? MergeRegAlpha(c, p, a) : BlendRegAlpha(c, p, a);
}

// ---------------------------------------------------------------- lines

void TBitmap32::HorzLineS(int x1, int y, int x2, TColor32 c) {
    // The ends are inclusive: b is raised by one to make the span half-open. Example: x1 5, x2 2
    // covers [2, 6).
    if (y < 0 || y >= FHeight) return;
    int64_t a = x1, b = x2;
    if (a > b) std::swap(a, b);
    ++b;
    if (!ClipSpan(a, b, FWidth)) return;
    TColor32* row = ScanLine(y);
    std::fill(row + a, row + b, c);
}

// The start is raised to at least -1 and the end capped at INT32_MAX, so the int arguments cannot
// overflow even for x2 = INT32_MAX; FillRectT clips the rest.
void TBitmap32::HorzLineTS(int x1, int y, int x2, TColor32 c) {
    if (y < 0 || y >= FHeight) return;
    int64_t a = x1, b = x2;
    if (a > b) std::swap(a, b);
    FillRectT(static_cast<int>(std::max<int64_t>(a, -1)), y, static_cast<int>(std::min<int64_t>(b + 1, INT32_MAX)),
              y + 1, c);
}

// Inclusive ends, as in HorzLineS, one pixel per row.
void TBitmap32::VertLineS(int x, int y1, int y2, TColor32 c) {
    if (x < 0 || x >= FWidth) return;
    int64_t a = y1, b = y2;
    if (a > b) std::swap(a, b);
    ++b;
    if (!ClipSpan(a, b, FHeight)) return;
    for (int64_t y = a; y < b; ++y) ScanLine(static_cast<int>(y))[x] = c;
}

// Clamped like HorzLineTS, then filled as a one-column rectangle.
void TBitmap32::VertLineTS(int x, int y1, int y2, TColor32 c) {
    if (x < 0 || x >= FWidth) return;
    int64_t a = y1, b = y2;
    if (a > b) std::swap(a, b);
    FillRectT(x, static_cast<int>(std::max<int64_t>(a, -1)), x + 1,
              static_cast<int>(std::min<int64_t>(b + 1, INT32_MAX)), c);
}

namespace {

// Walks the pixels of a line from (x1, y1) to (x2, y2) (the last one only
// when L), with the minor coordinate rounded half up from the exact line.
// Only steps whose major coordinate lies in [0, majorLimit) are visited, but
// 'skip' reports how many steps came before and after, so callers with a
// running pattern can keep it in step.
struct TLineWalk {
    // End points in 64 bits; L decides whether the last point is drawn.
    int64_t x1, y1, x2, y2;
    bool L;
    template <typename Fn, typename Skip>
    void Run(int width, int height, Fn fn, Skip skip) const {
        const int64_t dx = x2 - x1, dy = y2 - y1;
        const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        const bool xMajor = adx >= ady;
        // n is the number of steps along the major axis: the length in pixels minus one.
        const int64_t n = xMajor ? adx : ady;  // steps 0..n
        // Example: equal end points give n 0, so nothing is drawn with L false and one pixel with
        // L true.
        int64_t last = L ? n : n - 1;
        if (last < 0) {
            return;
        }
        // Visible range of the major coordinate.
        const int64_t m0 = xMajor ? x1 : y1;
        const int64_t ms = xMajor ? sx : sy;
        const int limit = xMajor ? width : height;
        int64_t iFrom, iTo;
        if (ms > 0) {
            iFrom = -m0;
            iTo = limit - 1 - m0;
        } else {
            iFrom = m0 - (limit - 1);
            iTo = m0;
        }
        iFrom = std::max<int64_t>(iFrom, 0);
        iTo = std::min<int64_t>(iTo, last);
        if (iFrom > iTo) {
            // Nothing visible: every step is reported as skipped so a pattern still moves by the
            // whole line.
            skip(last + 1);
            return;
        }
        // The skip before, the visited steps and the skip after always add up to last + 1.
        skip(iFrom);
        const int64_t minorD = xMajor ? ady : adx;
        const int64_t minor0 = xMajor ? y1 : x1;
        const int64_t minorS = xMajor ? sy : sx;
        for (int64_t i = iFrom; i <= iTo; ++i) {
            // 128-bit: end points may lie 2^32 apart on both axes.
            const int64_t off =
                n == 0 ? 0 : static_cast<int64_t>((static_cast<__int128>(2 * i) * minorD + n) / (2 * static_cast<__int128>(n)));
            const int64_t mj = m0 + ms * i;
            const int64_t mn = minor0 + minorS * off;
            const int64_t px = xMajor ? mj : mn, py = xMajor ? mn : mj;
            // Only the major axis is clipped; the minor coordinate may be outside, so each
            // callback checks both.
            fn(px, py);
        }
        skip(last - iTo);
    }
};

} // namespace

// Plain pixel writes; the bounds check catches a minor coordinate outside the bitmap.
void TBitmap32::LineS(int x1, int y1, int x2, int y2, TColor32 c, bool L) {
    TLineWalk{x1, y1, x2, y2, L}.Run(
        FWidth, FHeight,
        [&](int64_t x, int64_t y) {
            if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) SetPixel(static_cast<int>(x), static_cast<int>(y), c);
        },
        [](int64_t) {});
}

// Like LineS, but every pixel is blended or merged through SetPixelT.
void TBitmap32::LineTS(int x1, int y1, int x2, int y2, TColor32 c, bool L) {
    TLineWalk{x1, y1, x2, y2, L}.Run(
        FWidth, FHeight,
        [&](int64_t x, int64_t y) {
            if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) SetPixelT(static_cast<int>(x), static_cast<int>(y), c);
        },
        [](int64_t) {});
}

// Integer end points go through the antialiased line as whole-pixel positions.
void TBitmap32::LineAS(int x1, int y1, int x2, int y2, TColor32 c, bool L) {
    LineFS(x1, y1, x2, y2, c, L);
}

// Walks whole steps on the major axis and splits each pixel's coverage between the two pixels
// around the exact minor position. Example: b = 3.25 gives frac 64, so pixel 3 gets cover 191 and
// pixel 4 gets cover 64.
void TBitmap32::LineFS(double x1, double y1, double x2, double y2, TColor32 c, bool L) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    if (Empty()) return;
    const double dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double a1 = xMajor ? x1 : y1, a2 = xMajor ? x2 : y2;
    const double b1 = xMajor ? y1 : x1;
    const double da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    const int limitA = xMajor ? FWidth : FHeight;
    const int limitB = xMajor ? FHeight : FWidth;
    // Far outside: nothing to draw (and keeps the integer conversions sane).
    const double lo = -2.0, hiA = limitA + 2.0;
    // Both ends more than two pixels before or past the major range: nothing to draw.
    if (std::max(a1, a2) < lo || std::min(a1, a2) > hiA) return;
    const int s = da < 0 ? -1 : 1;
    const int i1 = Round(a1);
    const int i2 = Round(a2);
    const int64_t steps = std::llabs(int64_t(i2) - i1);
    const int64_t last = L ? steps : steps - 1;
    const double slope = da == 0 ? 0.0 : db / da;
    // Start at the first step inside the bitmap.
    int64_t kStart = 0;
    // kStart skips the steps before the bitmap on the major axis.
    if (s > 0 && i1 < 0) kStart = -int64_t(i1);
    if (s < 0 && i1 >= limitA) kStart = int64_t(i1) - (limitA - 1);
    for (int64_t k = kStart; k <= last; ++k) {
        const int64_t a = int64_t(i1) + s * k;
        if (a < 0 || a >= limitA) {
            // Once the walk has passed the far edge in its own direction no later step can come
            // back, so the loop ends.
            if ((s > 0 && a >= limitA) || (s < 0 && a < 0)) break;
            continue;
        }
        // The minor position comes from the unrounded start, so a rounded start point does not
        // tilt the line.
        const double b = b1 + (static_cast<double>(a) - a1) * slope;
        // Points far off the minor axis are skipped but the walk goes on, since a sloped line may
        // come back into view.
        if (b < -2.0 || b > limitB + 2.0) continue;
        const double fb = std::floor(b);
        const int ib = static_cast<int>(fb);
        const uint32_t frac = static_cast<uint32_t>(Clamp255(Round((b - fb) * 255.0)));
        const int ia = static_cast<int>(a);
        if (xMajor) {
            BlendPixelS(ia, ib, c, 255 - frac);
            BlendPixelS(ia, ib + 1, c, frac);
        } else {
            BlendPixelS(ib, ia, c, 255 - frac);
            BlendPixelS(ib + 1, ia, c, frac);
        }
    }
}

// ---------------------------------------------------------------- inverting marks

void TBitmap32::InvertRect(int x1, int y1, int x2, int y2) {
    // XOR with 0x00FFFFFF inverts the colour and keeps alpha; inverting the same area again
    // restores it, so a mark is removed by drawing it twice.
    int64_t ax = x1, bx = x2, ay = y1, by = y2;
    if (!ClipSpan(ax, bx, FWidth) || !ClipSpan(ay, by, FHeight)) return;
    for (int64_t y = ay; y < by; ++y) {
        TColor32* row = ScanLine(static_cast<int>(y));
        for (int64_t x = ax; x < bx; ++x) row[x] ^= 0x00FFFFFFu;
    }
}

void TBitmap32::InvertRect(const QRect& r) {
    if (r.isEmpty()) return;
    InvertRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

// The same pixels as LineS, each inverted once.
void TBitmap32::LineInvertS(int x1, int y1, int x2, int y2, bool L) {
    TLineWalk{x1, y1, x2, y2, L}.Run(
        FWidth, FHeight,
        [&](int64_t x, int64_t y) {
            if (x >= 0 && y >= 0 && x < FWidth && y < FHeight)
                ScanLine(static_cast<int>(y))[x] ^= 0x00FFFFFFu;
        },
        [](int64_t) {});
}

// Each pixel is inverted exactly once, since a second inversion would undo it. The edges are
// clamped to [-1, INT32_MAX] to fit int, and InvertRect clips what remains. Example: a frame of
// height 2 inverts two rows and no sides.
void TBitmap32::FrameRectInvert(const QRect& r) {
    if (r.isEmpty()) return;
    const int64_t x1 = r.x(), y1 = r.y(), x2 = x1 + r.width(), y2 = y1 + r.height();
    auto inv = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
        InvertRect(static_cast<int>(std::clamp<int64_t>(a, -1, INT32_MAX)),
                   static_cast<int>(std::clamp<int64_t>(b, -1, INT32_MAX)),
                   static_cast<int>(std::clamp<int64_t>(c, -1, INT32_MAX)),
                   static_cast<int>(std::clamp<int64_t>(d, -1, INT32_MAX)));
    };
    inv(x1, y1, x2, y1 + 1);
    if (y2 - y1 > 1) inv(x1, y2 - 1, x2, y2);
    if (y2 - y1 > 2) {
        inv(x1, y1 + 1, x1 + 1, y2 - 1);
        if (x2 - x1 > 1) inv(x2 - 1, y1 + 1, x2, y2 - 1);
    }
}

// Keeps every pixel's colour and sets its alpha to a.
void TBitmap32::ResetAlpha(uint8_t a) {
    const TColor32 hi = TColor32(a) << 24;
    TColor32* p = Bits();
    for (size_t i = 0, n = PixelCount(); i < n; ++i) p[i] = (p[i] & 0x00FFFFFFu) | hi;
}

// ---------------------------------------------------------------- stipple

void TBitmap32::SetStipple(std::vector<TColor32> pattern) {
    // A new pattern always starts at its first entry.
    FStipple = std::move(pattern);
    FStippleCounter = 0.0;
}

// A non-finite value becomes 0; advancing by 0 then wraps it into [0, size). Example: 4 entries
// and -1 give 3.
void TBitmap32::SetStippleCounter(double v) {
    if (!std::isfinite(v)) v = 0.0;
    FStippleCounter = v;
    AdvanceStippleCounter(0.0);
}

// The counter moves by steps * FStippleStep and wraps modulo the pattern length. Example: 4
// entries, counter 3.5, step 1 gives 4.5, which wraps to 0.5.
void TBitmap32::AdvanceStippleCounter(double steps) {
    const double n = static_cast<double>(FStipple.size());
    if (n == 0 || !std::isfinite(steps)) return;
    double c = FStippleCounter + steps * FStippleStep;
    c = std::fmod(c, n);
    if (c < 0) c += n;
    // A tiny negative c plus n can round to exactly n in double arithmetic, for example -1e-17 +
    // 4; it is set to 0 so the counter stays in [0, n).
    if (!std::isfinite(c) || c >= n) c = 0.0;
    FStippleCounter = c;
}

// An empty pattern yields 0. A fractional counter mixes entry i with the next one, wrapping to
// entry 0, by CombineReg with a weight from the fraction; for example a counter of 1.25 gives a
// weight of 64. Each call then advances the counter by one step.
TColor32 TBitmap32::GetStippleColor() {
    const size_t n = FStipple.size();
    if (n == 0) return 0;
    const double fi = std::floor(FStippleCounter);
    size_t i = static_cast<size_t>(fi);
    if (i >= n) i = 0;
    const double frac = FStippleCounter - fi;
    TColor32 c = FStipple[i];
    if (frac > 0.0) {
        const TColor32 next = FStipple[(i + 1) % n];
        c = CombineReg(next, c, Clamp255(Round(frac * 255.0)));
    }
    AdvanceStippleCounter(1.0);
    return c;
}

// End points are clamped to ±1e9 and rounded so the walk's step arithmetic stays in range. Every
// step takes a colour, even one that falls outside the bitmap, and clipped steps advance the
// counter through the skip callback, so the pattern keeps its position along the line whatever is
// clipped.
void TBitmap32::StippleLineImpl(double x1, double y1, double x2, double y2, bool L, bool) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    // Far-out end points are pulled in to keep the step arithmetic in range.
    auto lim = [](double v) { return Round64(std::clamp(v, -1e9, 1e9)); };
    TLineWalk{lim(x1), lim(y1), lim(x2), lim(y2), L}.Run(
        FWidth, FHeight,
        [&](int64_t x, int64_t y) {
            const TColor32 c = GetStippleColor();
            if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) SetPixelT(static_cast<int>(x), static_cast<int>(y), c);
        },
        [&](int64_t n) { AdvanceStippleCounter(static_cast<double>(n)); });
}

// Horizontal and vertical stipple lines always include their last point.
void TBitmap32::HorzLineTSP(int x1, int y, int x2) { StippleLineImpl(x1, y, x2, y, true, false); }
void TBitmap32::VertLineTSP(int x, int y1, int y2) { StippleLineImpl(x, y1, x, y2, true, false); }
void TBitmap32::LineTSP(int x1, int y1, int x2, int y2, bool L) { StippleLineImpl(x1, y1, x2, y2, L, false); }
void TBitmap32::LineFSP(double x1, double y1, double x2, double y2, bool L) {
    StippleLineImpl(x1, y1, x2, y2, L, false);
}

// ---------------------------------------------------------------- flips and turns

void TBitmap32::FlipHorz() {
    // Each row is reversed in place.
    for (int y = 0; y < FHeight; ++y) std::reverse(ScanLine(y), ScanLine(y) + FWidth);
}

void TBitmap32::FlipVert() {
    // Row y swaps with row H - 1 - y; with an odd height the middle row stays where it is.
    for (int y = 0; y < FHeight / 2; ++y) std::swap_ranges(ScanLine(y), ScanLine(y) + FWidth, ScanLine(FHeight - 1 - y));
}

void TBitmap32::Rotate180() {
    // Reversing the whole buffer reverses both the row order and each row, which is a half turn.
    TColor32* p = Bits();
    std::reverse(p, p + PixelCount());
}

// The turned pixels are built in a separate bitmap and its buffer taken over, with width and
// height swapped; this bitmap's settings stay as they were.
void TBitmap32::Rotate90() {
    TBitmap32 t;
    Rotate90(t);
    FWidth = t.FWidth;
    FHeight = t.FHeight;
    FOwner = std::move(t.FOwner);
    FData = t.FData;
    FShared.store(false, std::memory_order_release); // t was made here: nobody shares it
}

void TBitmap32::Rotate270() {
    TBitmap32 t;
    Rotate270(t);
    FWidth = t.FWidth;
    FHeight = t.FHeight;
    FOwner = std::move(t.FOwner);
    FData = t.FData;
    FShared.store(false, std::memory_order_release); // t was made here: nobody shares it
}

void TBitmap32::FlipHorz(TBitmap32& dst) const {
    if (&dst != this) {
        // dst first shares this bitmap's pixels, with both marked shared, and then flips itself;
        // when dst is this bitmap it just flips in place.
        dst.SharePixelsOf(*this);
    }
    dst.FlipHorz();
}

void TBitmap32::FlipVert(TBitmap32& dst) const {
    if (&dst != this) {
        dst.SharePixelsOf(*this);
    }
    dst.FlipVert();
}

void TBitmap32::Rotate180(TBitmap32& dst) const {
    if (&dst != this) {
        dst.SharePixelsOf(*this);
    }
    dst.Rotate180();
}

// Clockwise: source pixel (x, y) goes to (H - 1 - y, x) of an H x W result.
void TBitmap32::Rotate90(TBitmap32& dst) const {
    // Turning into itself uses the in-place version, which builds through a temporary.
    if (&dst == this) {
        const_cast<TBitmap32*>(this)->Rotate90();
        return;
    }
    // dst gets a fresh H x W buffer; its old pixels and sharing are dropped.
    dst.SetSize(FHeight, FWidth);
    for (int y = 0; y < FHeight; ++y) {
        const TColor32* s = ScanLine(y);
        const int dx = FHeight - 1 - y;
        // Example: W 3, H 2. Source (0, 0) goes to destination row 0, column 1, so the top-left
        // corner becomes the top-right.
        for (int x = 0; x < FWidth; ++x) dst.ScanLine(x)[dx] = s[x];
    }
}

// Counter-clockwise: source pixel (x, y) goes to (y, W - 1 - x).
void TBitmap32::Rotate270(TBitmap32& dst) const {
    if (&dst == this) {
        const_cast<TBitmap32*>(this)->Rotate270();
        return;
    }
    dst.SetSize(FHeight, FWidth);
    for (int y = 0; y < FHeight; ++y) {
        const TColor32* s = ScanLine(y);
        // Example: W 3. Source (0, 0) goes to row 2, column 0, so the top-left corner becomes the
        // bottom-left.
        for (int x = 0; x < FWidth; ++x) dst.ScanLine(FWidth - 1 - x)[y] = s[x];
    }
}

} // namespace varnoti
