#pragma once
// Entry points that feed untrusted bytes to the readers of the editor: the
// libFuzzer executables (fuzz_<name>.cpp) call them, and so does the
// regression test that replays every input fuzzing once found harmful
// (tests/fuzz-regressions/<name>/). Each entry accepts the refusal the reader
// documents (an exception with a message for the user, or a false result);
// anything else escaping is a fault.
#include "gfx/Bitmap32.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace varnoti::fuzz {

// True when the reader accepted the input (read it as what it claims to be).
using TFuzzEntry = bool (*)(const QByteArray& Data);
// The small inputs written by the editor's own code that start a corpus:
// (file name, bytes).
using TSeeds = std::vector<std::pair<QString, QByteArray>>;
using TFuzzSeeds = TSeeds (*)();

struct TFuzzTarget {
    const char* Name;
    TFuzzEntry Entry;
    TFuzzSeeds Seeds;
};

// Every target, by the name its executable and regression folder carry.
const std::vector<TFuzzTarget>& FuzzTargets();
// The entry of Name, or null.
TFuzzEntry FindFuzzTarget(const QString& Name);

// A table file: the first byte chooses the file form (bits 0..2 the I/O mode,
// bit 3 the check bytes), the rest is the file.
bool FuzzTableFile(const QByteArray& Data);
// The byte-stream envelope, deciphered with an empty and with a set key.
bool FuzzStreamEnvelope(const QByteArray& Data);
// The string envelope (the bytes as UTF-8 text).
bool FuzzStringEnvelope(const QByteArray& Data);
// A project file and the same bytes as a parked document; what opens is
// composed and written back.
bool FuzzProjectFile(const QByteArray& Data);
// The Windows bitmap reader.
bool FuzzBmp(const QByteArray& Data);
// The picture decoders behind the editor's opening of files and clipboard
// pictures (PNG, JPEG, GIF, TIFF, WebP and the rest through Qt).
bool FuzzImageDecoders(const QByteArray& Data);
// A media catalogue container: the first byte chooses the layout (bits 0..2)
// and the frame-file trailer (bit 3), the rest is the file.
bool FuzzMediaCatalog(const QByteArray& Data);
// A stored selection region ("l.t.r.b..."): parsed, then loaded as a named
// selection of a small document and composed.
bool FuzzRegionString(const QByteArray& Data);
// Object rows: the first byte is the format version of the header, the rest
// is the object table's text; they are read as a parked document (with
// consistent block lengths), composed and written back.
bool FuzzObjectRows(const QByteArray& Data);
// Object data of another editor window on the clipboard, decoded and pasted.
bool FuzzClipboardObjects(const QByteArray& Data);

// Sets up what the entries need once per process (a GUI application on the
// offscreen platform, for text). Safe to call when one exists.
void EnsureFuzzApplication();

TSeeds SeedsTableFile();
TSeeds SeedsStreamEnvelope();
TSeeds SeedsStringEnvelope();
TSeeds SeedsProjectFile();
TSeeds SeedsBmp();
TSeeds SeedsImageDecoders();
TSeeds SeedsMediaCatalog();
TSeeds SeedsRegionString();
TSeeds SeedsObjectRows();
TSeeds SeedsClipboardObjects();

// A picture with varied colour and alpha for seeds.
TBitmap32 SeedPicture(int W, int H);
// The seed with a leading mode byte.
QByteArray WithMode(unsigned char Mode, const QByteArray& Bytes);

} // namespace varnoti::fuzz
