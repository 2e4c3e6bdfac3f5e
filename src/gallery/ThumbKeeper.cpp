/*
 * Keeps thumbnails in memory as a least-recently-used set bounded by bytes. FItems maps an id to
 * its image and to an iterator into FUse, whose front is the most recent. Find and Put move an
 * entry to the front with splice, and Trim evicts from the back while skipping pinned ids. FMade
 * records ids independently of eviction.
 */
#include "gallery/ThumbKeeper.h"

#include <algorithm>

namespace varnoti {

// A negative bound is clamped to 0, which releases every unpinned thumbnail.
TThumbKeeper::TThumbKeeper(int64_t ByteBound) : FBound(std::max<int64_t>(0, ByteBound)) {}

int64_t TThumbKeeper::BytesOf(const QImage& Image) {
    return Image.isNull() ? 0 : static_cast<int64_t>(Image.sizeInBytes());
}

void TThumbKeeper::SetByteBound(int64_t Bytes) {
    FBound = std::max<int64_t>(0, Bytes);
    Trim();
}

const QImage* TThumbKeeper::Find(int Id) {
    const auto it = FItems.find(Id);
    if (it == FItems.end()) return nullptr;
    // splice relinks the node, so the iterator stored in TItem stays valid.
    FUse.splice(FUse.begin(), FUse, it->second.Use);
    return &it->second.Image;
}

void TThumbKeeper::Put(int Id, QImage Image) {
    // Marked as made even if Trim releases this very image at once.
    FMade.insert(Id);
    auto it = FItems.find(Id);
    if (it != FItems.end()) {
        FBytes -= BytesOf(it->second.Image);
        it->second.Image = std::move(Image);
        FBytes += BytesOf(it->second.Image);
        FUse.splice(FUse.begin(), FUse, it->second.Use);
    } else {
        FUse.push_front(Id);
        FBytes += BytesOf(Image);
        FItems.emplace(Id, TItem{std::move(Image), FUse.begin()});
    }
    Trim();
}

void TThumbKeeper::Forget(int Id) {
    FMade.erase(Id);
    const auto it = FItems.find(Id);
    if (it == FItems.end()) return;
    FBytes -= BytesOf(it->second.Image);
    FUse.erase(it->second.Use);
    FItems.erase(it);
}

void TThumbKeeper::Clear() {
    FItems.clear();
    FUse.clear();
    // The pinned set survives Clear.
    FMade.clear();
    FBytes = 0;
}

void TThumbKeeper::SetPinned(const std::vector<int>& Ids) {
    FPinned.clear();
    FPinned.insert(Ids.begin(), Ids.end());
    Trim();
}

void TThumbKeeper::Trim() {
    // From the least recently used end; pinned ones are passed over.
    auto u = FUse.end();
    // The loop stops once the bytes fit the bound or the front of the list is reached. If only
    // pinned entries are left, FBytes stays above the bound.
    while (FBytes > FBound && u != FUse.begin()) {
        --u;
        if (FPinned.count(*u)) continue;
        const auto it = FItems.find(*u);
        FBytes -= BytesOf(it->second.Image);
        FItems.erase(it);
        // erase returns the element after the removed one, and the next --u steps onto the
        // following candidate.
        u = FUse.erase(u);
        ++FReleased;
    }
}

} // namespace varnoti
