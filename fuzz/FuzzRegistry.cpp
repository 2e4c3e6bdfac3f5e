#include "FuzzEntries.h"

// Adding a target: its entry and seeds in the Entries*.cpp of its level, a
// line here, a two-line fuzz_<name>.cpp and, below the document level, its
// level in CMakeLists.txt; scripts/fuzz.sh lists it too. Still to come: the
// gallery backup archive ("Backup.db") reader, once it is in the gallery
// module.

namespace varnoti::fuzz {

const std::vector<TFuzzTarget>& FuzzTargets() {
    static const std::vector<TFuzzTarget> kTargets = {
        {"table_file", &FuzzTableFile, &SeedsTableFile},
        {"stream_envelope", &FuzzStreamEnvelope, &SeedsStreamEnvelope},
        {"string_envelope", &FuzzStringEnvelope, &SeedsStringEnvelope},
        {"project_file", &FuzzProjectFile, &SeedsProjectFile},
        {"bmp", &FuzzBmp, &SeedsBmp},
        {"image_decoders", &FuzzImageDecoders, &SeedsImageDecoders},
        {"media_catalog", &FuzzMediaCatalog, &SeedsMediaCatalog},
        {"region_string", &FuzzRegionString, &SeedsRegionString},
        {"object_rows", &FuzzObjectRows, &SeedsObjectRows},
        {"clipboard_objects", &FuzzClipboardObjects, &SeedsClipboardObjects},
    };
    return kTargets;
}

TFuzzEntry FindFuzzTarget(const QString& Name) {
    for (const TFuzzTarget& t : FuzzTargets())
        if (Name == QLatin1String(t.Name)) return t.Entry;
    return nullptr;
}

} // namespace varnoti::fuzz
