// The desktop clipboard, the editor's clipboard content and the checks of
// what is pasted from it.

#include "document/SystemClipboard.h"

#include "base/Errors.h"
#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"
#include "objects/ObjectCells.h"
#include "objects/ShapeKinds.h"
#include "tables/RowCells.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>
#include <QVariant>

#include <cstring>

namespace varnoti {

// ---------------------------------------------------------------- the clipboards

namespace {

// The desktop's clipboard.
class TQtClipboard final : public TSystemClipboard {
public:
    // Releasing the pointer hands the data to the Qt clipboard, which takes ownership of what
    // setMimeData is given.
    void SetMimeData(std::unique_ptr<QMimeData> Data) override {
        QGuiApplication::clipboard()->setMimeData(Data.release());
    }
    const QMimeData* MimeData() const override { return QGuiApplication::clipboard()->mimeData(); }
    // True while the current clipboard content was set by this application.
    bool OwnsContent() const override { return QGuiApplication::clipboard()->ownsClipboard(); }
    void Clear() override { QGuiApplication::clipboard()->clear(); }
};

// Without a GUI application (batch work, engine tests): kept in memory.
class TProcessClipboard final : public TSystemClipboard {
public:
    // Only one data object is kept; setting new data destroys the previous one.
    void SetMimeData(std::unique_ptr<QMimeData> Data) override { FData = std::move(Data); }
    const QMimeData* MimeData() const override { return FData.get(); }
    // True exactly when data has been set and not cleared since.
    bool OwnsContent() const override { return FData != nullptr; }
    void Clear() override { FData.reset(); }

private:
    std::unique_ptr<QMimeData> FData;
};

// When set, SystemClipboard returns this instead of either built-in clipboard. It is not owned
// here, so the caller keeps it alive while it is installed.
TSystemClipboard* gReplacement = nullptr;

} // namespace

// The clipboard is chosen in this order: the replacement, then the desktop clipboard, then the
// in-memory one. The desktop clipboard is used only when the running application object is a
// QGuiApplication; a plain QCoreApplication, or none at all, makes the qobject_cast fail. Each
// static is created once, on first use.
TSystemClipboard& SystemClipboard() {
    if (gReplacement) return *gReplacement;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        static TQtClipboard desktop;
        return desktop;
    }
    static TProcessClipboard local;
    return local;
}

// Returns the previous replacement so the caller can put it back. Passing nullptr brings back the
// built-in choice.
TSystemClipboard* SetSystemClipboard(TSystemClipboard* Clipboard) {
    TSystemClipboard* previous = gReplacement;
    gReplacement = Clipboard;
    return previous;
}

// ---------------------------------------------------------------- the editor's content

TEditorMimeData::TEditorMimeData(std::shared_ptr<const TBitmap32> Picture, std::function<QByteArray()> Objects)
    : FPicture(std::move(Picture)), FObjects(std::move(Objects)) {}

// The objects format is offered only when a producer function was given. The PNG and Qt image
// formats are offered only for a non-empty picture. Content with neither offers no format at all.
QStringList TEditorMimeData::formats() const {
    QStringList out;
    if (FObjects) out << QString::fromLatin1(kObjectsMimeType);
    if (FPicture && !FPicture->Empty()) out << QString::fromLatin1(kPngMimeType) << QString::fromLatin1(kQtImageMimeType);
    return out;
}

// Derived from formats(), so the two always agree.
bool TEditorMimeData::hasFormat(const QString& MimeType) const { return formats().contains(MimeType); }

QVariant TEditorMimeData::retrieveData(const QString& MimeType, QMetaType Type) const {
    // Encoded when asked for: a large picture costs nothing until a program
    // pastes it, and is encoded once.
    if (MimeType == QLatin1String(kObjectsMimeType) && FObjects) {
        // The producer runs on the first request and its bytes are kept. If it returns empty
        // bytes, it runs again on the next request.
        if (FObjectBytes.isEmpty()) FObjectBytes = FObjects();
        return FObjectBytes;
    }
    if (!FPicture || FPicture->Empty()) return QVariant();
    if (MimeType == QLatin1String(kPngMimeType)) {
        if (FPng.isEmpty()) {
            FPng = EncodeImage(*FPicture, ifPng, 1);
            // Counts real encodings. Repeated requests leave it at 1 unless the encoding came back
            // empty.
            ++FPngEncodings;
        }
        return FPng;
    }
    if (MimeType == QLatin1String(kQtImageMimeType)) {
        // A request for the Qt image format as a byte array is served as the cached PNG bytes. Any
        // other type gets a QImage, converted anew on each call.
        if (Type.id() == QMetaType::QByteArray) return retrieveData(QString::fromLatin1(kPngMimeType), Type);
        return QVariant(FPicture->ToImage());
    }
    return QVariant();
}

// ---------------------------------------------------------------- object data

namespace {

// These eight bytes open all object data. Decoding refuses data that does not start with them.
constexpr char kObjectsMagic[8] = {'V', 'R', 'N', 'O', 'B', 'J', '\r', '\n'};
// Written right after the magic bytes. Decoding refuses any other value.
constexpr int32_t kObjectsVersion = 1;

// Writes the low 32 bits least significant byte first. For example, 258 becomes the bytes 02 01 00
// 00. Values outside the int32 range are cut to their low 32 bits.
void PutInt(QByteArray& Out, int64_t V) {
    const auto u = static_cast<uint32_t>(static_cast<int32_t>(V));
    const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                       static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    Out.append(b, 4);
}

// Every decode failure throws this one EReadError, worded for the user.
[[noreturn]] void Refuse(const QString& Why) {
    throw EReadError(QStringLiteral("The copied objects cannot be pasted: %1.").arg(Why));
}

// Reads the data front to back; every length is checked against what is left.
class TReader {
public:
    // Only a reference is held, so the data must outlive the reader.
    explicit TReader(const QByteArray& Data) : FData(Data) {}
    // Reverses PutInt: the bytes 02 01 00 00 give 258. Fewer than four bytes left is refused
    // before anything is read.
    int32_t Int() {
        if (FData.size() - FPos < 4) Refuse(QStringLiteral("the data is cut short"));
        const auto* p = reinterpret_cast<const unsigned char*>(FData.constData() + FPos);
        FPos += 4;
        return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    QByteArray Bytes(int32_t N) {
        // A negative length, or one longer than what is left, is refused. N = 0 gives empty bytes
        // and leaves the position unchanged.
        if (N < 0 || FData.size() - FPos < N) Refuse(QStringLiteral("the data is cut short"));
        QByteArray b = FData.mid(FPos, N);
        FPos += N;
        return b;
    }
    // Lets decoding refuse bytes left after the last object.
    bool AtEnd() const { return FPos == FData.size(); }

private:
    const QByteArray& FData;
    qsizetype FPos = 0;
};

// Box coordinates beyond this are no object of any picture.
constexpr int kMaxCoordinate = 1000000;

// A row passes only if it reaches the Bottom cell, names a known kind other than crop or
// selection, is no longer than the larger of its kind's length and LongLength, and holds integers
// within ±1,000,000 in every cell from Left to Bottom.
void CheckRow(const TRow& Row) {
    if (Row.ItemCount() <= ObjCell::Bottom) Refuse(QStringLiteral("a row is not an object"));
    bool ok = false;
    const int type = Row.Items(ObjCell::ShapeType)->Text().toInt(&ok);
    const TShapeKind* kind = ok ? FindShapeKind(type) : nullptr;
    // Crop frames and selections are tools, never copied objects.
    if (!kind || type == shCrop || type == shSelection) Refuse(QStringLiteral("a row is not an object"));
    if (Row.ItemCount() > std::max(ObjectRowLength(type), int(ObjCell::LongLength)))
        Refuse(QStringLiteral("a row is too long"));
    for (int c = ObjCell::Left; c <= ObjCell::Bottom; ++c) {
        const int v = Row.Items(c)->Text().toInt(&ok);
        if (!ok || v < -kMaxCoordinate || v > kMaxCoordinate) Refuse(QStringLiteral("an object's box is damaged"));
    }
}

} // namespace

// The layout is: magic, version, object count, text length, the table's UTF-8 text, and then for
// each object a length followed by its packed pixels. The pixel blocks are in the same order as
// the rows. An object without pixels, or with empty ones, gets length 0.
QByteArray EncodeClipboardObjects(const std::vector<TClipboardObject>& Objects) {
    TDataTable table;
    for (const TClipboardObject& o : Objects) {
        auto row = std::make_unique<TRow>();
        row->Init(o.RowText);
        table.AddItem(row.release(), false);
    }
    const QByteArray text = table.ToString().toUtf8();
    QByteArray out(kObjectsMagic, sizeof kObjectsMagic);
    PutInt(out, kObjectsVersion);
    PutInt(out, static_cast<int64_t>(Objects.size()));
    PutInt(out, text.size());
    out += text;
    for (const TClipboardObject& o : Objects) {
        const QByteArray px = o.Pixels && !o.Pixels->Empty() ? PackLayer(*o.Pixels) : QByteArray();
        PutInt(out, px.size());
        out += px;
    }
    return out;
}

// Mirrors EncodeClipboardObjects. The magic is compared before the reader starts, then skipped.
// The count must lie in 1..MaxClipboardRows, and every length goes through TReader's checks.
std::vector<TClipboardObject> DecodeClipboardObjects(const QByteArray& Data) {
    if (Data.size() < qsizetype(sizeof kObjectsMagic) || std::memcmp(Data.constData(), kObjectsMagic, sizeof kObjectsMagic) != 0)
        Refuse(QStringLiteral("the data is not the editor's"));
    TReader r(Data);
    r.Bytes(sizeof kObjectsMagic);
    if (r.Int() != kObjectsVersion) Refuse(QStringLiteral("the data comes from another version"));
    const int32_t count = r.Int();
    if (count < 1 || count > MaxClipboardRows) Refuse(QStringLiteral("the number of objects is out of range"));
    const QByteArray text = r.Bytes(r.Int());

    TDataTable table;
    // A parse failure of the rows becomes a refusal. The parsed row count must also equal the
    // stored count.
    try {
        table.Init(QString::fromUtf8(text));
    } catch (const EVarnotiError&) {
        Refuse(QStringLiteral("the rows are damaged"));
    }
    if (table.ItemCount() != count) Refuse(QStringLiteral("the rows are damaged"));

    std::vector<TClipboardObject> out;
    out.reserve(static_cast<size_t>(count));
    // The pixel count adds up over all picture objects, so MaxClipboardObjectPixels bounds their
    // total. For example, two 600 × 600 pictures count 720000 together.
    int64_t pixels = 0;
    for (int i = 0; i < count; ++i) {
        const TRow& row = *table.Items(i);
        CheckRow(row);
        // Only shSmall rows may carry pixels. A picture row without a block is refused, and any
        // other row with a block is refused too.
        const bool picture = row.Items(ObjCell::ShapeType)->Text().toInt() == shSmall;
        const QByteArray block = r.Bytes(r.Int());
        TClipboardObject o;
        // The row text is written again from the parsed row rather than taken from the raw bytes.
        o.RowText = row.ToString();
        if (picture) {
            if (block.isEmpty()) Refuse(QStringLiteral("a picture object has no pixels"));
            TBitmap32 b;
            try {
                b = InflateLayer(block);
            } catch (const EVarnotiError&) {
                Refuse(QStringLiteral("a picture object's pixels are damaged"));
            }
            pixels += int64_t(b.Width()) * b.Height();
            if (b.Empty() || pixels > MaxClipboardObjectPixels)
                Refuse(QStringLiteral("a picture object is empty or too large"));
            o.Pixels = std::make_shared<const TBitmap32>(std::move(b));
        } else if (!block.isEmpty()) {
            Refuse(QStringLiteral("an object carries pixels it cannot hold"));
        }
        out.push_back(std::move(o));
    }
    if (!r.AtEnd()) Refuse(QStringLiteral("the data has more than its objects"));
    return out;
}

// ---------------------------------------------------------------- pictures from the clipboard

namespace {

// Tried in this order; the first format present with non-empty data decides.
const char* const kImageTypes[] = {"image/png", "image/bmp", "image/jpeg"};

QString TooLarge(int64_t W, int64_t H) {
    return QStringLiteral("The picture on the clipboard is too large (%1 × %2); at most %3 pixels can be pasted.")
        .arg(W)
        .arg(H)
        .arg(MaxClipboardPixels);
}

QString Empty() { return QStringLiteral("The picture on the clipboard is empty."); }

// An empty string means the size is acceptable. A zero or negative side gives the empty-picture
// message. The product is taken in 64 bits, so 100000 × 100000 does not overflow.
QString SizeError(int64_t W, int64_t H) {
    if (W <= 0 || H <= 0) return Empty();
    if (W * H > MaxClipboardPixels) return TooLarge(W, H);
    return QString();
}

// The first local file of a copied-file list.
QString CopiedFile(const QMimeData* Data) {
    // Only the first local file counts; URLs that are not local files are skipped.
    if (!Data->hasUrls()) return QString();
    for (const QUrl& u : Data->urls())
        if (u.isLocalFile()) return u.toLocalFile();
    return QString();
}

// Goes by the file name only, ignoring case, so "photo.JPG" passes; the contents are not looked
// at.
bool NamedLikePicture(const QString& Path) {
    static const QStringList ext = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("jpe"), QStringLiteral("bmp"), QStringLiteral("gif"),
                                    QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp")};
    return ext.contains(QFileInfo(Path).suffix().toLower());
}

} // namespace

// Answers in the same order ReadClipboardPicture reads, but only checks that a picture seems
// present, not that it decodes. The editor's own data answers by its picture alone.
bool MimeHasPicture(const QMimeData* Data) {
    if (!Data) return false;
    if (const auto* own = qobject_cast<const TEditorMimeData*>(Data)) return own->Picture() && !own->Picture()->Empty();
    for (const char* t : kImageTypes)
        if (Data->hasFormat(QLatin1String(t))) return true;
    if (Data->hasImage()) return true;
    const QString f = CopiedFile(Data);
    return !f.isEmpty() && NamedLikePicture(f);
}

// Only the format's presence is checked; the bytes are checked by DecodeClipboardObjects.
bool MimeHasObjects(const QMimeData* Data) { return Data && Data->hasFormat(QLatin1String(kObjectsMimeType)); }

// The header is probed first, so a size that is too large is refused before any decoding. When the
// header gives no valid size, the decoded bitmap's size is checked instead. Decoding errors come
// back as a message, not as an exception.
TClipboardPicture DecodeClipboardImage(const QByteArray& Bytes) {
    TClipboardPicture out;
    if (Bytes.isEmpty()) {
        out.Error = Empty();
        return out;
    }
    try {
        const TImageHeader h = ProbeImageData(Bytes);
        if (h.Size.isValid()) {
            out.Error = SizeError(h.Size.width(), h.Size.height());
            if (!out.Ok()) return out;
        }
        TDecodedImage img = DecodeImageData(Bytes);
        out.Error = SizeError(img.Bitmap.Width(), img.Bitmap.Height());
        if (out.Ok()) out.Bitmap = std::move(img.Bitmap);
    } catch (const EVarnotiError& e) {
        out.Error = QStringLiteral("The clipboard does not hold a readable picture: %1").arg(e.Message());
    }
    return out;
}

TClipboardPicture ReadClipboardPicture(const QMimeData* Data) {
    TClipboardPicture out;
    if (!Data) {
        out.Error = QStringLiteral("The clipboard holds no picture.");
        return out;
    }
    // The editor's own picture is copied directly, with no PNG round trip. Editor data without a
    // picture falls through to the generic formats.
    if (const auto* own = qobject_cast<const TEditorMimeData*>(Data)) {
        if (own->Picture() && !own->Picture()->Empty()) {
            out.Bitmap = *own->Picture();
            return out;
        }
    }
    for (const char* t : kImageTypes) {
        const QString type = QLatin1String(t);
        if (!Data->hasFormat(type)) continue;
        // A format that is present but holds no bytes is skipped, and the next type is tried.
        const QByteArray bytes = Data->data(type);
        if (!bytes.isEmpty()) return DecodeClipboardImage(bytes);
    }
    if (Data->hasImage()) {
        const QImage img = qvariant_cast<QImage>(Data->imageData());
        // The image's size is checked before it is converted to a bitmap.
        out.Error = SizeError(img.width(), img.height());
        if (out.Ok()) out.Bitmap = TBitmap32::FromImage(img);
        return out;
    }
    const QString file = CopiedFile(Data);
    if (!file.isEmpty()) {
        try {
            // A copied file gets the same probe-then-decode checks as clipboard bytes. Any read
            // error is reported with the file's name.
            const TImageHeader h = ProbeImageFile(file);
            if (h.Size.isValid()) {
                out.Error = SizeError(h.Size.width(), h.Size.height());
                if (!out.Ok()) return out;
            }
            TDecodedImage img = DecodeImageFile(file);
            out.Error = SizeError(img.Bitmap.Width(), img.Bitmap.Height());
            if (out.Ok()) out.Bitmap = std::move(img.Bitmap);
        } catch (const EVarnotiError&) {
            out.Error = QStringLiteral("The copied file \"%1\" is not a picture that can be pasted.").arg(file);
        }
        return out;
    }
    out.Error = QStringLiteral("The clipboard holds no picture.");
    return out;
}

} // namespace varnoti
