// PDF: one page exactly the size of the symbol and its quiet zone, in points
// (ISO 32000-1, a PDF 1.4 file): the light square, then the dark modules as
// one path of a rectangle per run, filled once. Transparent colours go
// through a graphics state with a fill alpha (/ca).
#include <cstdio>
#include <vector>

#include "symbol_drawing.h"

namespace {

std::string FillColour(const Colour& colour) { return ColourFractions(colour) + " rg\n"; }

// The page's drawing: y flipped so that rows count from the top, one unit a
// module.
std::string PageContent(const ModuleGrid& grid, const DrawStyle& style) {
    int columns = style.Columns(grid), rows = style.Rows(grid);
    double unit = PointsPerModule(style);
    std::string content = "q\n" + ShortDecimal(unit) + " 0 0 " + ShortDecimal(-unit) + " 0 " + ShortDecimal(rows * unit) + " cm\n";
    if (style.background.alpha != 0) {
        if (style.background.alpha != 255) content += "/Light gs\n";
        content += FillColour(style.background) + "0 0 " + std::to_string(columns) + " " + std::to_string(rows) + " re f\n";
    }
    if (style.foreground.alpha != 255) content += "/Dark gs\n";
    content += FillColour(style.foreground);
    content += DarkRunsAsText(grid, style, " 1 re");
    content += "\nf\nQ\n";
    return content;
}

std::string Alpha(const Colour& colour) { return ShortDecimal(colour.alpha / 255.0); }

}  // namespace

std::string DrawPdf(const ModuleGrid& grid, const DrawStyle& style) {
    std::string width = ShortDecimal(style.Columns(grid) * PointsPerModule(style));
    std::string height = ShortDecimal(style.Rows(grid) * PointsPerModule(style));
    std::string content = PageContent(grid, style);
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
            "] /Resources << /ExtGState << /Light << /ca " + Alpha(style.background) +
            " >> /Dark << /ca " + Alpha(style.foreground) + " >> >> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Creator (palvix) /Title (QR Code) >>",
    };
    std::string pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\n";
    pdf += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}
