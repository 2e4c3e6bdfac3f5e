// The media catalogue container.
#include "FuzzEntries.h"

#include "effects/MediaCatalog.h"

namespace varnoti::fuzz {

namespace {
// Indexed by the low three bits of the mode byte.
constexpr TMediaLayout kLayouts[8] = {TMediaLayout::Effects,  TMediaLayout::Pattern,      TMediaLayout::Brush,
                                      TMediaLayout::Preset,   TMediaLayout::FramePad,     TMediaLayout::FramePattern,
                                      TMediaLayout::FrameEdge, TMediaLayout::Bands};
} // namespace

bool FuzzMediaCatalog(const QByteArray& Data) {
    EnsureFuzzApplication();
    // Bits 0-2 choose the layout and bit 3 the flag passed on; 0x0D (13) gives index 5,
    // FramePattern, with the flag set.
    const unsigned char mode = Data.isEmpty() ? 0 : static_cast<unsigned char>(Data[0]);
    TDataTable t;
    TMediaReadInfo info;
    const bool read = ReadMediaContainer(Data.mid(1), kLayouts[mode & 7], t, (mode & 8) != 0, &info); // never raises
    // True only for a full read: no failed picture, no desynchronisation and at least one row.
    return read && info.PicturesFailed == 0 && !info.Desynchronised && t.ItemCount() > 0;
}

TSeeds SeedsMediaCatalog() {
    EnsureFuzzApplication();
    TSeeds out;
    for (unsigned char mode = 0; mode < 8; ++mode) {
        const TMediaLayout layout = kLayouts[mode];
        // The three frame layouts are written with a trailer, which the mode byte's bit 3 tells
        // the entry to read.
        const bool trailer = layout == TMediaLayout::FramePad || layout == TMediaLayout::FramePattern ||
                             layout == TMediaLayout::FrameEdge;
        TDataTable t;
        t.SetPropCount(12);
        for (int r = 0; r < 2; ++r) {
            // Each row is padded to 20 cells; cell 14 names the row's picture.
            TRow* row = t.AddItem(QStringLiteral("n%1,0,2,,,,,,1,4,2").arg(r));
            while (row->ItemCount() < 20) row->AddItem(QString());
            row->Items(14)->SetText(QStringLiteral("pic%1.png").arg(r));
            TMediaRowData& data = MediaRowData(*row);
            data.Picture = SeedPicture(6 + r, 4);
            // Only row 0 gets a second picture.
            if (r == 0) data.Picture2 = SeedPicture(3, 3);
            // FramePattern rows carry a nested band table with a picture on its band row and on
            // its property row.
            if (layout == TMediaLayout::FramePattern) {
                data.Bands = std::make_unique<TDataTable>();
                data.Bands->SetPropCount(12);
                TRow* band = data.Bands->AddItem(QStringLiteral("b,0"));
                while (band->ItemCount() < 20) band->AddItem(QString());
                MediaRowData(*band).Picture = SeedPicture(4, 4);
                MediaRowData(*data.Bands->PropertyRow()).Picture = SeedPicture(5, 5);
            }
        }
        // The Bands layout puts its picture on the table's property row.
        if (layout == TMediaLayout::Bands) MediaRowData(*t.PropertyRow()).Picture = SeedPicture(5, 5);
        out.emplace_back(QStringLiteral("media_%1").arg(mode),
                         WithMode(static_cast<unsigned char>(mode | (trailer ? 8 : 0)),
                                  WriteMediaContainer(t, layout, trailer, 80)));
    }
    return out;
}

} // namespace varnoti::fuzz
