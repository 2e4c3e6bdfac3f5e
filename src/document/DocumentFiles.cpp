// TImageDraw: saving the picture and its project file, parking, export and
// the JPEG size estimate; reading project files and parked streams.

#include "document/ImageDraw.h"

#include "base/Errors.h"
#include "document/ProjectFile.h"
#include "gfx/ImageFiles.h"
#include "gfx/ImageFormat.h"
#include "objects/ImageSmall.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <future>

namespace varnoti {

namespace {

int HeaderCell(const TDataTable& Header, int Cell, int Fallback) {
    if (Header.ItemCount() == 0 || Header.Items(0)->ItemCount() <= Cell) return Fallback;
    const QString& s = Header.Items(0)->Items(Cell)->RawText();
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : Fallback;
}

// The JPEG options dialog's level when none is recorded.
constexpr int DefaultJpegLevel = 9;

} // namespace

void TImageDraw::Save() {
    if (FFileDT->ItemCount() < FileHeader::RowCount || FFileDT->Items(0)->ItemCount() < FileHeader::CellCount)
        FFileDT->Init(FileHeader::RowCount, FileHeader::CellCount);
    // FBitmap holds the composed document (kept current by every change).
    const TBitmap32 work = FlattenForWriting(*FBitmap, FFileType, FCanvasTransparent, FCanvasColor);
    int option = 0;
    const int bmpOption = HeaderCell(*FFileDT, FileHeader::BmpBitsPerPixel, 32);
    switch (FFileType) {
    case ifBmp: option = BmpOutputBits(bmpOption); break;
    case ifPng: option = FCanvasTransparent ? 1 : 0; break;
    case ifJpg: option = JpegQualityOfLevel(HeaderCell(*FFileDT, FileHeader::JpegQuality, DefaultJpegLevel)); break;
    default: break;
    }
    const bool written = IsWritableImageFormat(FFileType);
    const int bits = written ? WrittenBitsPerPixel(FFileType, FCanvasTransparent, bmpOption) : 0;
    // The header records what the picture file will be; it is set before the
    // project is built so the project carries it, and put back if the
    // picture cannot be written.
    const QString oldBits = FFileDT->Items(0)->Items(FileHeader::BitsPerPixel)->RawText();
    if (written) FFileDT->Items(0)->Items(FileHeader::BitsPerPixel)->SetValue(bits);
    // The picture encoder runs on its own thread while the project is built
    // (compression uses the other cores); the project file is written only
    // once the picture is in place.
    auto picture = std::async(std::launch::async, [&] { return WriteImageFile(work, FFileName, FFileType, option); });
    QByteArray project;
    std::exception_ptr projectError;
    try {
        if (!FNotSaveDataFile) project = WriteProjectData(*this, false);
    } catch (...) {
        projectError = std::current_exception();
    }
    try {
        picture.get(); // raises on failure: the document stays changed
    } catch (...) {
        FFileDT->Items(0)->Items(FileHeader::BitsPerPixel)->SetText(oldBits);
        throw;
    }
    if (written) FSrcBmpBitsPixelPer = bits;
    if (projectError) std::rethrow_exception(projectError);
    if (!FNotSaveDataFile) WriteFileAtomic(FProfile, project);
    FChanged = false;
    if (OnChanged) OnChanged(this);
}

void TImageDraw::SaveAs(const QString& FileName) {
    FFileName = FileName;
    FFileType = GetImageFormat(FileName);
    FProfile = FileName + QStringLiteral(".vtda");
    Save();
}

void TImageDraw::SaveToStream(std::unique_ptr<QIODevice>& P) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(WriteProjectData(*this, true));
    buffer->open(QIODevice::ReadOnly);
    P = std::move(buffer);
}

void TImageDraw::ExportOriBmpAs(const QString& FileName) {
    const QString kept = FDT->Props(DocProp::OriBmpFileName)->RawText();
    ExportOriginalImage(FileName, kept.isEmpty() ? QByteArray() : FOriBmpFileMS, UnescapeTableText(kept), FOriBmp);
}

int TImageDraw::ExportGetFilterIndex() const {
    const QString kept = FDT->Props(DocProp::OriBmpFileName)->RawText();
    if (kept.isEmpty()) return 1;
    switch (GetImageFormat(UnescapeTableText(kept))) {
    case ifBmp: return 4;
    case ifPng: return 2;
    case ifGif: return 3;
    default: return 1;
    }
}

int64_t TImageDraw::CalcJpgFileSize(int Quality) const { return JpegEncodedSize(*FBitmap, Quality); }

void TImageDraw::LoadFromParkedStream(QIODevice& Stream) {
    if (!Stream.isOpen() && !Stream.open(QIODevice::ReadOnly))
        throw EReadError(QStringLiteral("The parked document cannot be read"));
    Stream.seek(0);
    ReadProjectData(*this, Stream.readAll(), true);
}

bool TImageDraw::LoadFromProfile(const QString& ProfileName) {
    QFile f(ProfileName);
    try {
        if (!f.open(QIODevice::ReadOnly))
            throw EReadError(QStringLiteral("The project file cannot be opened: %1").arg(f.errorString()));
        ReadProjectData(*this, f.readAll(), false);
        return true;
    } catch (const EReadError& e) {
        FreeShapes();
        FDT = std::make_unique<TDataTable>();
        FFileDT = std::make_unique<TDataTable>();
        FSelectionDT = std::make_unique<TDataTable>();
        FOriBmpFileMS.clear();
        FMsgString = QStringLiteral("The objects of \"%1\" could not be restored; the picture opens without them. %2")
                         .arg(QFileInfo(FFileName).fileName(), e.Message());
        return false;
    }
}

} // namespace varnoti
