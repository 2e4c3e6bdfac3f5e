#pragma once
// The desktop's clipboard behind a small interface, and what the editor puts
// there and takes from it:
//  - pictures go out as image/png (encoded only when a program asks for it)
//    and as Qt's image, from which Qt offers the other image types;
//  - copied objects go out under the editor's own type (rows and pixels, so
//    that another editor window recreates them) beside the PNG of their
//    flattened look for other programs;
//  - pasting takes image/png, image/jpeg, image/bmp, Qt's image or a copied
//    picture file, and objects of another editor window.
// Everything read from the clipboard is untrusted: sizes are checked before
// pixels are decoded, and object data is bounded and validated.

#include "gfx/Bitmap32.h"
#include "tables/KrDataTable.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace varnoti {

// The editor's own clipboard type for copied objects.
inline constexpr char kObjectsMimeType[] = "application/x-varnoti-objects";
inline constexpr char kPngMimeType[] = "image/png";
inline constexpr char kQtImageMimeType[] = "application/x-qt-image";

// Pictures taken from the clipboard may have at most as many pixels as a
// picture file the editor opens.
inline constexpr int64_t MaxClipboardPixels = 30000000;
// Bounds of object data from the clipboard.
inline constexpr int MaxClipboardRows = 10000;
inline constexpr int64_t MaxClipboardObjectPixels = int64_t(1) << 28;

class TSystemClipboard {
public:
    virtual ~TSystemClipboard() = default;
    // Replaces the clipboard's content (taking Data over).
    virtual void SetMimeData(std::unique_ptr<QMimeData> Data) = 0;
    // The current content; null when there is none. Valid until the
    // content changes.
    virtual const QMimeData* MimeData() const = 0;
    // This program put the current content there.
    virtual bool OwnsContent() const = 0;
    virtual void Clear() = 0;
};

// The clipboard the engine uses: the desktop's (through QClipboard) while a
// GUI application runs, else one kept in this process.
TSystemClipboard& SystemClipboard();
// Replaces the clipboard the engine uses (tests); null restores the default.
// Returns the previous replacement (or null).
TSystemClipboard* SetSystemClipboard(TSystemClipboard* Clipboard);

// A copied object row with the pixels of a picture object (empty for other
// kinds), as the object data carries them.
struct TClipboardObject {
    QString RowText;
    std::shared_ptr<const TBitmap32> Pixels;
};

// Clipboard content made by the editor: a picture (flattened, shared, not
// copied) and, for copied objects, a builder of the object data, both
// encoded only when a program asks for them.
class TEditorMimeData : public QMimeData {
    Q_OBJECT
public:
    TEditorMimeData(std::shared_ptr<const TBitmap32> Picture, std::function<QByteArray()> Objects = {});
    QStringList formats() const override;
    bool hasFormat(const QString& MimeType) const override;
    const std::shared_ptr<const TBitmap32>& Picture() const { return FPicture; }
    bool HasObjects() const { return static_cast<bool>(FObjects); }
    // How often the PNG was encoded (it is kept once made).
    int PngEncodings() const { return FPngEncodings; }

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override;

private:
    std::shared_ptr<const TBitmap32> FPicture;
    std::function<QByteArray()> FObjects;
    mutable QByteArray FPng;
    mutable QByteArray FObjectBytes;
    mutable int FPngEncodings = 0;
};

// The object data: a marker, the rows as one table text and a compressed
// picture block per row (empty for rows without pixels).
QByteArray EncodeClipboardObjects(const std::vector<TClipboardObject>& Objects);
// Reads object data back. Raises EReadError with a message for the user when
// the data is damaged, too large, or holds rows that are not objects the
// editor can paste.
std::vector<TClipboardObject> DecodeClipboardObjects(const QByteArray& Data);

// A picture taken from the clipboard, or why there is none.
struct TClipboardPicture {
    TBitmap32 Bitmap;
    QString Error; // empty when Bitmap holds the picture
    bool Ok() const { return Error.isEmpty(); }
};

// Whether the content offers a picture (an image type, or a copied file that
// is named like a picture).
bool MimeHasPicture(const QMimeData* Data);
// Whether the content carries the editor's objects.
bool MimeHasObjects(const QMimeData* Data);
// The picture of the content: the editor's own picture as it is, else the
// first of image/png, image/bmp, image/jpeg, Qt's image, a copied picture
// file. Empty pictures, pictures over MaxClipboardPixels, data that is not a
// picture and copied files that are not pictures give an error text.
TClipboardPicture ReadClipboardPicture(const QMimeData* Data);
// Decodes picture bytes of the clipboard with the checks above (the size is
// checked from the header before any pixels are decoded).
TClipboardPicture DecodeClipboardImage(const QByteArray& Bytes);

} // namespace varnoti
