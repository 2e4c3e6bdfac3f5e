#pragma once
// TThumbKeeper: the thumbnails a gallery window holds in memory. A category
// may have tens of thousands of pictures; holding all their thumbnails would
// cost close to a gigabyte. The keeper holds the thumbnails of a window of
// rows (the ones on the screen and a margin around them, pinned) and, beyond
// that, the most recently used ones up to a number of bytes. A released
// thumbnail stays known as made: the window shows a placeholder and asks the
// workers again, who find it in the shared thumbnail cache on disk.

#include <QImage>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace varnoti {

inline constexpr int64_t kDefaultThumbBytes = int64_t(64) << 20;

class TThumbKeeper {
public:
    explicit TThumbKeeper(int64_t ByteBound = kDefaultThumbBytes);

    // Bytes of unpinned thumbnails are kept so that all held bytes stay at or
    // under the bound; pinned ones are never released (a window larger than
    // the bound is held whole).
    void SetByteBound(int64_t Bytes);
    int64_t ByteBound() const { return FBound; }

    // The thumbnail of Id when held (and now the most recently used), else null.
    const QImage* Find(int Id);
    bool Held(int Id) const { return FItems.count(Id) != 0; }
    // Made once since the last Forget/Clear, whether still held or not.
    bool Made(int Id) const { return FMade.count(Id) != 0; }

    // Stores a new thumbnail of Id as the most recently used, then releases
    // the least recently used unpinned ones beyond the bound.
    void Put(int Id, QImage Image);
    // Drops Id altogether: it counts as not made.
    void Forget(int Id);
    void Clear();

    // The ids that must stay held (the rows on and near the screen).
    void SetPinned(const std::vector<int>& Ids);
    bool Pinned(int Id) const { return FPinned.count(Id) != 0; }

    int64_t HeldBytes() const { return FBytes; }
    int HeldCount() const { return static_cast<int>(FItems.size()); }
    int MadeCount() const { return static_cast<int>(FMade.size()); }
    // Thumbnails released to stay under the bound, since creation.
    int64_t Released() const { return FReleased; }

private:
    struct TItem {
        QImage Image;
        std::list<int>::iterator Use;
    };
    void Trim();
    static int64_t BytesOf(const QImage& Image);

    int64_t FBound;
    int64_t FBytes = 0;
    int64_t FReleased = 0;
    std::list<int> FUse; // most recently used first
    std::unordered_map<int, TItem> FItems;
    std::unordered_set<int> FMade;
    std::unordered_set<int> FPinned;
};

} // namespace varnoti
