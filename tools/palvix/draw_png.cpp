// PNG: through libpng on Linux (one bit of grey per pixel, 1 white), through
// the imaging component on Windows.
#include "symbol_drawing.h"

#ifdef _WIN32

// Windows: the system's imaging component (WIC) encodes the PNG, 8-bit grey.
#include <algorithm>
#include <vector>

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

bool EncodePng(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes) {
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
    int modules = grid.side + 2 * style.margin;
    UINT width = static_cast<UINT>(modules * style.scale);
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
    if (FAILED(frame->SetSize(width, width)) || FAILED(frame->SetPixelFormat(&format)) ||
        !IsEqualGUID(format, GUID_WICPixelFormat8bppGray))
        return false;
    std::vector<BYTE> row(width);
    for (int y = 0; y < modules; ++y) {
        for (UINT px = 0; px < width; ++px) {
            bool dark = grid.DarkWithMargin(static_cast<int>(px) / style.scale, y, style.margin) != style.invert;
            row[px] = dark ? 0 : 255;
        }
        for (int copy = 0; copy < style.scale; ++copy)
            if (FAILED(frame->WritePixels(1, width, width, row.data()))) return false;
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

bool DrawPng(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error) {
    bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    bool encoded = EncodePng(grid, style, bytes);
    if (initialised) CoUninitialize();
    if (!encoded) *error = "Windows' imaging component could not make the PNG image: use -t BMP or -t SVG";
    return encoded;
}

#else

#include <csetjmp>
#include <vector>

#include <png.h>

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void NoFlush(png_structp) {}

// One pixel row of the image: module row y, each module scale bits.
void FillRow(const ModuleGrid& grid, const DrawStyle& style, int y, int width, png_byte* row) {
    std::fill(row, row + (width + 7) / 8, 0);
    for (int px = 0; px < width; ++px) {
        bool dark = grid.DarkWithMargin(px / style.scale, y, style.margin) != style.invert;
        if (!dark) row[px / 8] |= static_cast<png_byte>(0x80 >> (px % 8));
    }
}

}  // namespace

bool DrawPng(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "not enough memory for the PNG image";
        return false;
    }
    int modules = grid.side + 2 * style.margin;
    int width = modules * style.scale;
    std::vector<png_byte> row(static_cast<std::size_t>(width + 7) / 8);
    bytes->clear();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "libpng could not make the PNG image";
        return false;
    }
    png_set_write_fn(png, bytes, AppendToString, NoFlush);
    png_set_IHDR(png, info, width, width, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < modules; ++y) {
        FillRow(grid, style, y, width, row.data());
        for (int copy = 0; copy < style.scale; ++copy) png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

#endif
