// PNG: through libpng on Linux, through the imaging component on Windows.
// Black on white is one bit of grey per pixel (Linux) or 8-bit grey
// (Windows); other colours are RGB, and RGBA when one has transparency or
// PNG32 asks for it. With --dpi the file carries its resolution (pHYs).
#include "symbol_drawing.h"

#include <vector>

namespace {

enum class PngPixels { kGrey, kRgb, kRgba };

PngPixels PixelsFor(const DrawStyle& style, bool alwaysRgba) {
    if (alwaysRgba || style.foreground.alpha != 255 || style.background.alpha != 255)
        return PngPixels::kRgba;
    if (style.foreground == kBlack && style.background == kWhite) return PngPixels::kGrey;
    return PngPixels::kRgb;
}

}  // namespace

#ifdef _WIN32

#include <objbase.h>
#include <wincodec.h>

namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
struct Held {
    Interface* pointer = nullptr;
    ~Held() {
        if (pointer != nullptr) pointer->Release();
    }
    Interface** operator&() { return &pointer; }
    Interface* operator->() const { return pointer; }
};

// One pixel row in the frame's format: grey, BGR or BGRA.
void FillRow(const ModuleGrid& grid, const DrawStyle& style, PngPixels pixels, int y, UINT width,
             std::vector<BYTE>* row) {
    std::size_t size = pixels == PngPixels::kGrey ? 1 : pixels == PngPixels::kRgb ? 3 : 4;
    for (UINT px = 0; px < width; ++px) {
        bool dark = style.DarkAt(grid, static_cast<int>(px) / style.scale, y);
        BYTE* at = row->data() + px * size;
        if (pixels == PngPixels::kGrey) {
            at[0] = dark ? 0 : 255;
            continue;
        }
        const Colour& colour = dark ? style.foreground : style.background;
        at[0] = colour.blue;
        at[1] = colour.green;
        at[2] = colour.red;
        if (size == 4) at[3] = colour.alpha;
    }
}

bool EncodePng(const ModuleGrid& grid, const DrawStyle& style, PngPixels pixels, std::string* bytes) {
    Held<IWICImagingFactory> factory;
    Held<IStream> stream;
    Held<IWICBitmapEncoder> encoder;
    Held<IWICBitmapFrameEncode> frame;
    Held<IPropertyBag2> properties;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.pointer, WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, &properties)) ||
        FAILED(frame->Initialize(properties.pointer)))
        return false;
    int rows = style.Rows(grid);
    UINT width = static_cast<UINT>(style.Columns(grid) * style.scale);
    UINT height = static_cast<UINT>(rows * style.scale);
    WICPixelFormatGUID wanted = pixels == PngPixels::kGrey  ? GUID_WICPixelFormat8bppGray
                                : pixels == PngPixels::kRgb ? GUID_WICPixelFormat24bppBGR
                                                            : GUID_WICPixelFormat32bppBGRA;
    WICPixelFormatGUID format = wanted;
    if (FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format)) ||
        !IsEqualGUID(format, wanted))
        return false;
    if (style.dpi > 0 && FAILED(frame->SetResolution(style.dpi, style.dpi))) return false;
    UINT stride = width * (pixels == PngPixels::kGrey ? 1 : pixels == PngPixels::kRgb ? 3 : 4);
    std::vector<BYTE> row(stride);
    for (int y = 0; y < rows; ++y) {
        FillRow(grid, style, pixels, y, width, &row);
        for (int copy = 0; copy < style.scale; ++copy)
            if (FAILED(frame->WritePixels(1, stride, stride, row.data()))) return false;
    }
    if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return false;
    STATSTG status{};
    HGLOBAL memory = nullptr;
    if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) || FAILED(GetHGlobalFromStream(stream.pointer, &memory)))
        return false;
    const char* data = static_cast<const char*>(GlobalLock(memory));
    if (data == nullptr) return false;
    bytes->assign(data, static_cast<std::size_t>(status.cbSize.QuadPart));
    GlobalUnlock(memory);
    return true;
}

}  // namespace

bool DrawPng(const ModuleGrid& grid, const DrawStyle& style, bool alwaysRgba, std::string* bytes,
             std::string* error) {
    bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    bool encoded = EncodePng(grid, style, PixelsFor(style, alwaysRgba), bytes);
    if (initialised) CoUninitialize();
    if (!encoded) *error = "Windows' imaging component could not make the PNG image: use -t BMP or -t SVG";
    return encoded;
}

#else

#include <algorithm>
#include <csetjmp>

#include <png.h>

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void NoFlush(png_structp) {}

// One pixel row of the image: module row y, each module scale pixels; grey
// rows have one bit a pixel, 1 white.
void FillRow(const ModuleGrid& grid, const DrawStyle& style, PngPixels pixels, int y, int width,
             std::vector<png_byte>* row) {
    std::fill(row->begin(), row->end(), 0);
    std::size_t size = pixels == PngPixels::kRgb ? 3 : 4;
    for (int px = 0; px < width; ++px) {
        bool dark = style.DarkAt(grid, px / style.scale, y);
        if (pixels == PngPixels::kGrey) {
            if (!dark) (*row)[px / 8] |= static_cast<png_byte>(0x80 >> (px % 8));
            continue;
        }
        const Colour& colour = dark ? style.foreground : style.background;
        png_byte* at = row->data() + static_cast<std::size_t>(px) * size;
        at[0] = colour.red;
        at[1] = colour.green;
        at[2] = colour.blue;
        if (size == 4) at[3] = colour.alpha;
    }
}

// The image through libpng into bytes, the row buffer given; false when
// libpng fails (it returns here through longjmp, so nothing here may need
// destroying).
bool WritePng(png_structp png, png_infop info, const ModuleGrid& grid, const DrawStyle& style,
              PngPixels pixels, std::vector<png_byte>* row, std::string* bytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    int rows = style.Rows(grid);
    int width = style.Columns(grid) * style.scale;
    png_set_write_fn(png, bytes, AppendToString, NoFlush);
    int colourType = pixels == PngPixels::kGrey  ? PNG_COLOR_TYPE_GRAY
                     : pixels == PngPixels::kRgb ? PNG_COLOR_TYPE_RGB
                                                 : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(png, info, width, rows * style.scale, pixels == PngPixels::kGrey ? 1 : 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (style.dpi > 0)
        png_set_pHYs(png, info, PixelsPerMetre(style.dpi), PixelsPerMetre(style.dpi), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < rows; ++y) {
        FillRow(grid, style, pixels, y, width, row);
        for (int copy = 0; copy < style.scale; ++copy) png_write_row(png, row->data());
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool DrawPng(const ModuleGrid& grid, const DrawStyle& style, bool alwaysRgba, std::string* bytes,
             std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "not enough memory for the PNG image";
        return false;
    }
    PngPixels pixels = PixelsFor(style, alwaysRgba);
    std::size_t width = static_cast<std::size_t>(style.Columns(grid)) * static_cast<std::size_t>(style.scale);
    std::vector<png_byte> row(pixels == PngPixels::kGrey  ? (width + 7) / 8
                              : pixels == PngPixels::kRgb ? width * 3
                                                          : width * 4);
    bytes->clear();
    bool written = WritePng(png, info, grid, style, pixels, &row, bytes);
    png_destroy_write_struct(&png, &info);
    if (!written) *error = "libpng could not make the PNG image";
    return written;
}

#endif
