// EMF: a Windows enhanced metafile ([MS-EMF]) for Office hosts that take no
// SVG: the light square, then the dark modules as one EMR_POLYPOLYGON16 of a
// rectangle per run, both filled with a solid brush and no pen. One logical
// unit is one pixel (dot); the reference device is set to the dpi (96
// without one), so that the frame is the symbol's size in 0.01 mm.
#include <cstdint>
#include <vector>

#include "symbol_drawing.h"

namespace {

// Record types, [MS-EMF] 2.1.1.
constexpr uint32_t kHeader = 1, kPolyPolygon16 = 91, kEndOfFile = 14, kCreateBrush = 39,
                   kSelectObject = 37, kDeleteObject = 40, kSetMapMode = 17;
constexpr uint32_t kNullPen = 0x80000008;  // stock object, [MS-EMF] 2.1.31
constexpr uint32_t kMapText = 1;           // MM_TEXT: a logical unit is a device pixel
constexpr int kNoDpiResolution = 96;
constexpr int kMostCoordinate = 32767;     // POINTS are 16-bit

class Records {
public:
    void Begin(uint32_t type) {
        start_ = bytes_.size();
        Put(type);
        Put(0);  // the size, once known
    }
    void Put(uint32_t value) {
        for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<uint8_t>(value >> (8 * k)));
    }
    void Put16(int value) {
        bytes_.push_back(static_cast<uint8_t>(value));
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
    }
    void End() {
        PutAt(start_ + 4, static_cast<uint32_t>(bytes_.size() - start_));
        ++count_;
    }
    void PutAt(std::size_t at, uint32_t value) {
        for (int k = 0; k < 4; ++k) bytes_[at + k] = static_cast<uint8_t>(value >> (8 * k));
    }
    std::size_t Size() const { return bytes_.size(); }
    uint32_t Count() const { return count_; }
    std::string Bytes() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<uint8_t> bytes_;
    std::size_t start_ = 0;
    uint32_t count_ = 0;
};

uint32_t ColourRef(const Colour& colour) {
    return colour.red | (uint32_t{colour.green} << 8) | (uint32_t{colour.blue} << 16);
}

void Rect(Records& records, int left, int top, int right, int bottom) {
    records.Put(static_cast<uint32_t>(left));
    records.Put(static_cast<uint32_t>(top));
    records.Put(static_cast<uint32_t>(right));
    records.Put(static_cast<uint32_t>(bottom));
}

void Brush(Records& records, uint32_t handle, const Colour& colour) {
    records.Begin(kCreateBrush);
    records.Put(handle);
    records.Put(0);  // BS_SOLID
    records.Put(ColourRef(colour));
    records.Put(0);  // hatch, unused
    records.End();
    records.Begin(kSelectObject);
    records.Put(handle);
    records.End();
}

// Rectangles of whole pixels as polygons: a polygon fills its inside without
// its right and bottom edges, so that neighbouring runs meet exactly.
void Rectangles(Records& records, const std::vector<int>& boxes, int width, int height) {
    std::size_t count = boxes.size() / 4;
    records.Begin(kPolyPolygon16);
    Rect(records, 0, 0, width - 1, height - 1);
    records.Put(static_cast<uint32_t>(count));
    records.Put(static_cast<uint32_t>(count * 4));
    for (std::size_t i = 0; i < count; ++i) records.Put(4);
    for (std::size_t i = 0; i < count; ++i) {
        int left = boxes[4 * i], top = boxes[4 * i + 1], right = boxes[4 * i + 2], bottom = boxes[4 * i + 3];
        records.Put16(left), records.Put16(top), records.Put16(right), records.Put16(top);
        records.Put16(right), records.Put16(bottom), records.Put16(left), records.Put16(bottom);
    }
    records.End();
}

}  // namespace

bool DrawEmf(const ModuleGrid& grid, const DrawStyle& style, std::string* bytes, std::string* error) {
    int64_t width = int64_t{style.Columns(grid)} * style.scale;  // no less than the height
    if (width > kMostCoordinate) {
        *error = "an EMF of " + std::to_string(width) + " dots is wider than its 16-bit points take (" +
                 std::to_string(kMostCoordinate) + "): give a smaller -s or --size";
        return false;
    }
    int dpi = style.dpi > 0 ? style.dpi : kNoDpiResolution;
    int w = static_cast<int>(width);
    int h = style.Rows(grid) * style.scale;
    Records records;
    // EMR_HEADER, [MS-EMF] 2.3.4.2: bounds in pixels and frame in 0.01 mm,
    // both inclusive; the reference device has dpi dots in 25.4 mm.
    records.Begin(kHeader);
    Rect(records, 0, 0, w - 1, h - 1);
    int frameWidth = static_cast<int>(int64_t{w} * 2540 / dpi);
    int frameHeight = static_cast<int>(int64_t{h} * 2540 / dpi);
    Rect(records, 0, 0, frameWidth - 1, frameHeight - 1);
    records.Put(0x464D4520);  // " EMF"
    records.Put(0x00010000);  // version
    std::size_t fileSizeAt = records.Size();
    records.Put(0);           // the file's size, once known
    records.Put(0);           // the number of records, once known
    records.Put16(3);         // handles: the reserved 0 and two brushes
    records.Put16(0);
    records.Put(0), records.Put(0), records.Put(0);  // no description, no palette
    records.Put(static_cast<uint32_t>(dpi) * 10), records.Put(static_cast<uint32_t>(dpi) * 10);  // device, pixels
    records.Put(254), records.Put(254);                                                       // device, mm
    records.End();

    records.Begin(kSetMapMode);
    records.Put(kMapText);
    records.End();
    records.Begin(kSelectObject);
    records.Put(kNullPen);
    records.End();
    if (style.background.alpha != 0) {
        Brush(records, 1, style.background);
        Rectangles(records, {0, 0, w, h}, w, h);
    }
    std::vector<int> runs;
    int s = style.scale;
    ForEachDarkRun(grid, style, [&](int x, int y, int run) {
        runs.insert(runs.end(), {x * s, y * s, (x + run) * s, (y + 1) * s});
    });
    Brush(records, 2, style.foreground);
    if (!runs.empty()) Rectangles(records, runs, w, h);
    for (uint32_t handle : {1u, 2u}) {
        if (handle == 1 && style.background.alpha == 0) continue;
        records.Begin(kDeleteObject);
        records.Put(handle);
        records.End();
    }
    // EMR_EOF, [MS-EMF] 2.3.4.1: no palette; SizeLast repeats the size.
    records.Begin(kEndOfFile);
    records.Put(0);
    records.Put(16);
    records.Put(20);
    records.End();
    records.PutAt(fileSizeAt, static_cast<uint32_t>(records.Size()));
    records.PutAt(fileSizeAt + 4, records.Count());
    *bytes = records.Bytes();
    return true;
}
