// Judging written PDF files with poppler's tools (pdfinfo, pdftoppm,
// pdfimages, pdftotext): page count and size, a pixel of a page rendered at
// a resolution, the images embedded with their pixel sizes, the text.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace pvpdf {

inline bool ToolsThere() {
    return pvtool::AlleVorhanden({"/usr/bin/pdfinfo", "/usr/bin/pdftoppm", "/usr/bin/pdfimages", "/usr/bin/pdftotext"});
}

// pdfinfo's value for a field ("Pages", "Page size"), empty when missing.
inline std::string Info(const std::string& pdf, const std::string& field, int page = 0) {
    std::vector<std::string> args{"/usr/bin/pdfinfo"};
    if (page > 0) {
        args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    }
    args.push_back(pdf);
    std::string out;
    if (!pvtool::Ausfuehren(args, &out)) return {};
    std::istringstream in(out);
    std::string line;
    const std::string prefix = page > 0 && field == "Page size" ? "Page" : field + ":";
    while (std::getline(in, line)) {
        if (page > 0 && field == "Page size") {
            // "Page    1 size: 595.276 x 841.89 pts (A4)"
            const std::size_t at = line.find(" size:");
            if (line.rfind("Page", 0) == 0 && at != std::string::npos) {
                std::string v = line.substr(at + 6);
                v.erase(0, v.find_first_not_of(' '));
                return v;
            }
            continue;
        }
        if (line.rfind(prefix, 0) == 0) {
            std::string v = line.substr(prefix.size());
            v.erase(0, v.find_first_not_of(' '));
            return v;
        }
    }
    return {};
}

inline int Pages(const std::string& pdf) {
    const std::string v = Info(pdf, "Pages");
    return v.empty() ? -1 : std::stoi(v);
}

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// One page rendered at dpi into RGB rows (width, height, 3 bytes a pixel).
struct Raster {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {};
        const unsigned char* p = &pixels[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

inline Raster Render(const std::string& pdf, int page, int dpi = 72) {
    Raster r;
    pvtest::TempDir dir("pv-pdfjudge");
    const std::string base = dir.String() + "/page";
    if (!pvtool::Ausfuehren({"/usr/bin/pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                             std::to_string(page), "-singlefile", pdf, base}))
        return r;
    std::ifstream f(base + ".ppm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    f >> magic >> r.width >> r.height >> maxval;
    f.get();
    if (magic != "P6" || maxval != 255 || r.width <= 0 || r.height <= 0) return Raster{};
    r.pixels.resize(std::size_t(r.width) * r.height * 3);
    f.read(reinterpret_cast<char*>(r.pixels.data()), std::streamsize(r.pixels.size()));
    if (!f) return Raster{};
    return r;
}

struct Image {
    int page = 0, width = 0, height = 0;
};

// The images pdfimages -list names, in their order.
inline std::vector<Image> Images(const std::string& pdf) {
    std::vector<Image> list;
    std::string out;
    if (!pvtool::Ausfuehren({"/usr/bin/pdfimages", "-list", pdf}, &out)) return list;
    std::istringstream in(out);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (++n <= 2) continue;  // the heading and the rule
        std::istringstream l(line);
        Image im;
        int num = 0;
        std::string type;
        if (l >> im.page >> num >> type >> im.width >> im.height) list.push_back(im);
    }
    return list;
}

inline std::string Text(const std::string& pdf) {
    std::string out;
    pvtool::Ausfuehren({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &out);
    return out;
}

}  // namespace pvpdf
