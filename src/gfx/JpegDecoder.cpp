#include "gfx/JpegDecoder.h"

#include "gfx/ImageFormat.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace varnoti {

bool IsJpegData(const QByteArray& Data) {
    return Data.size() >= 3 && static_cast<unsigned char>(Data[0]) == 0xFF &&
           static_cast<unsigned char>(Data[1]) == 0xD8 && static_cast<unsigned char>(Data[2]) == 0xFF;
}

namespace {

struct TJpegErrors {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
};

// A fatal error returns to the setjmp in Run; nothing is printed.
[[noreturn]] void ErrorExit(j_common_ptr C) { std::longjmp(reinterpret_cast<TJpegErrors*>(C->err)->Jump, 1); }

// Warnings (cut-off data, corrupt entropy data) are counted; the picture is
// then left to the general decoder.
void EmitMessage(j_common_ptr C, int Level) {
    if (Level < 0) ++C->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}

// The whole decoding between setjmp and the return: only plain values live
// in this frame, so the jump from inside libjpeg skips no destructor. Out is
// sized here; on false it may hold a partly decoded picture. Info is
// created here too, as creating it can fail the same way.
// With a Room (not empty) the denominator is chosen for it from the header,
// and a picture that needs no scaling is not decoded (false).
bool Run(jpeg_decompress_struct* Info, TJpegErrors* Errors, const unsigned char* Data, unsigned long Size,
         int Denominator, QSize Room, TBitmap32* Out, QSize* FullSize) {
    if (setjmp(Errors->Jump)) return false;
    jpeg_create_decompress(Info);
    jpeg_mem_src(Info, Data, Size);
    if (jpeg_read_header(Info, TRUE) != JPEG_HEADER_OK) return false;
    if (Info->num_components != 3 || (Info->jpeg_color_space != JCS_YCbCr && Info->jpeg_color_space != JCS_RGB))
        return false;
    if (int64_t(Info->image_width) * Info->image_height > MaxImagePixels) return false;
    const QSize full(static_cast<int>(Info->image_width), static_cast<int>(Info->image_height));
    const int scale = Room.isEmpty() ? Denominator : JpegScaleForRoom(full, Room);
    if (!Room.isEmpty() && scale == 1) return false;
    *FullSize = full;
    Info->out_color_space = JCS_EXT_BGRA;
    Info->scale_num = 1;
    Info->scale_denom = static_cast<unsigned>(scale);
    jpeg_start_decompress(Info);
    const int w = static_cast<int>(Info->output_width), h = static_cast<int>(Info->output_height);
    if (w <= 0 || h <= 0 || Info->output_components != 4) return false;
    Out->SetSize(w, h);
    while (Info->output_scanline < Info->output_height) {
        JSAMPROW rows[8];
        const int first = static_cast<int>(Info->output_scanline);
        const int n = std::min(8, h - first);
        for (int i = 0; i < n; ++i) rows[i] = reinterpret_cast<JSAMPROW>(Out->ScanLine(first + i));
        if (jpeg_read_scanlines(Info, rows, static_cast<JDIMENSION>(n)) == 0) return false;
        if (Errors->Mgr.num_warnings > 0) return false;
    }
    jpeg_finish_decompress(Info);
    return Errors->Mgr.num_warnings == 0;
}

bool Decode(const QByteArray& Data, TBitmap32& Out, int Denominator, QSize Room, QSize* FullSize) {
    if (!IsJpegData(Data)) return false;
    jpeg_decompress_struct info{};
    TJpegErrors errors{};
    info.err = jpeg_std_error(&errors.Mgr);
    errors.Mgr.error_exit = ErrorExit;
    errors.Mgr.emit_message = EmitMessage;
    errors.Mgr.output_message = OutputMessage;
    // Destroying a structure that was never created (all zero) is harmless.
    struct TDestroy {
        jpeg_decompress_struct* Info;
        ~TDestroy() { jpeg_destroy_decompress(Info); }
    } destroy{&info};
    TBitmap32 b;
    QSize full;
    try {
        if (!Run(&info, &errors, reinterpret_cast<const unsigned char*>(Data.constData()),
                 static_cast<unsigned long>(Data.size()), Denominator, Room, &b, &full))
            return false;
    } catch (const std::bad_alloc&) {
        return false; // the general way says so in its words
    }
    Out = std::move(b);
    if (FullSize) *FullSize = full;
    return true;
}

} // namespace

bool DecodeJpegDirect(const QByteArray& Data, TBitmap32& Out, int Denominator) {
    if (Denominator != 1 && Denominator != 2 && Denominator != 4 && Denominator != 8) return false;
    return Decode(Data, Out, Denominator, QSize(), nullptr);
}

bool DecodeJpegPreview(const QByteArray& Data, QSize Room, TBitmap32& Out, QSize& FullSize) {
    if (Room.isEmpty()) return false;
    return Decode(Data, Out, 1, Room, &FullSize);
}

int JpegScaleForRoom(QSize Picture, QSize Room) {
    if (Picture.isEmpty() || Room.isEmpty()) return 1;
    // The fitted picture's scale; each halving must keep at least that.
    const double fit = std::min(double(Room.width()) / Picture.width(), double(Room.height()) / Picture.height());
    int d = 1;
    while (d < 8 && fit * (d * 2) <= 1.0) d *= 2;
    return d;
}

} // namespace varnoti
