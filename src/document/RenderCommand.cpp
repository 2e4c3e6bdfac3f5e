// The script command that renders a picture with its objects.

#include "document/RenderCommand.h"

#include "base/Errors.h"
#include "document/ImageDraw.h"
#include "gfx/ImageFiles.h"
#include "gfx/ImageFormat.h"

#include <QFileInfo>

#include <cstdio>

namespace varnoti {

namespace {

// Prints the message to standard error after the command's prefix and passes Status back, so each
// error path can end with a single return.
int Fail(int Status, const QString& Message) {
    std::fprintf(stderr, "varnoti --render: %s\n", Message.toLocal8Bit().constData());
    return Status;
}

// Reads an integer from cell Cell of the first row of the document's file table. It returns
// Fallback when there is no table, the table has no rows, the row is too short, or the cell text
// is not an integer.
int HeaderInt(const TImageDraw& D, int Cell, int Fallback) {
    const TDataTable* h = D.FileDT();
    if (!h || h->ItemCount() == 0 || h->Items(0)->ItemCount() <= Cell) return Fallback;
    bool ok = false;
    const int v = h->Items(0)->Items(Cell)->RawText().toInt(&ok);
    return ok ? v : Fallback;
}

} // namespace

int RunRenderCommand(const QStringList& Args) {
    QString picture;
    QString output;
    // Parsing starts after "--render". If that argument is absent, indexOf gives -1 and parsing
    // starts at the first argument.
    const qsizetype at = Args.indexOf(QStringLiteral("--render"));
    for (qsizetype i = at + 1; i < Args.size(); ++i) {
        const QString& a = Args[i];
        if (a == QStringLiteral("-o")) {
            if (i + 1 >= Args.size()) return Fail(2, QStringLiteral("-o needs an output file"));
            // The argument after -o is taken even if it starts with '-'. A later -o replaces an
            // earlier one.
            output = Args[++i];
        } else if (picture.isEmpty() && !a.startsWith(u'-')) {
            // Only the first argument that does not start with '-' becomes the picture; a second
            // one falls into the error branch.
            picture = a;
        } else {
            return Fail(2, QStringLiteral("unexpected argument \"%1\"").arg(a));
        }
    }
    if (picture.isEmpty() || output.isEmpty())
        return Fail(2, QStringLiteral("usage: varnoti --render PICTURE -o OUTPUT"));
    // The output format comes from the output name and is checked before the picture is opened, so
    // a bad output name fails with status 2 without reading anything.
    const TImageFormat format = GetImageFormat(output);
    if (!IsWritableImageFormat(format))
        return Fail(2, QStringLiteral("cannot write \"%1\": use .bmp, .png, .jpg or .gif").arg(output));
    if (!QFileInfo(picture).isFile()) return Fail(1, QStringLiteral("\"%1\" does not exist").arg(picture));

    try {
        QByteArray bytes;
        TDecodedImage decoded = DecodeImageFile(picture, bytes);
        TImageDrawSource source;
        source.ImageFile = picture;
        // source keeps a pointer into decoded, so decoded has to live as long as doc does.
        source.B32 = &decoded.Bitmap;
        source.Bpp = decoded.BitsPerPixel;
        source.T = decoded.HasAlpha;
        TImageDraw doc(nullptr, source);
        // Messages from loading are reported, but rendering still goes on.
        if (!doc.FMsgString.isEmpty())
            std::fprintf(stderr, "varnoti --render: %s\n", doc.FMsgString.toLocal8Bit().constData());
        doc.InitBitmap();
        doc.Draw();
        int option = 0;
        switch (format) {
        // BMP takes its bit depth from the header (32 when the cell is missing). PNG gets 1 when
        // the canvas is transparent. JPEG takes its quality level from the header (9 by default).
        // Every other format keeps 0.
        case ifBmp: option = BmpOutputBits(HeaderInt(doc, FileHeader::BmpBitsPerPixel, 32)); break;
        case ifPng: option = doc.FCanvasTransparent ? 1 : 0; break;
        case ifJpg: option = JpegQualityOfLevel(HeaderInt(doc, FileHeader::JpegQuality, 9)); break;
        default: break;
        }
        const TBitmap32 work = FlattenForWriting(*doc.FBitmap, format, doc.FCanvasTransparent, doc.FCanvasColor);
        WriteImageFile(work, output, format, option);
    } catch (const EVarnotiError& e) {
        return Fail(1, e.Message());
    } catch (const std::exception& e) {
        return Fail(1, QString::fromLocal8Bit(e.what()));
    }
    return 0;
}

} // namespace varnoti
