// Picture forms of the resource compiler: cursors ('CURS', 'crsr'), icons
// ('cicn', 'SICN', 'ICN#', 'ics#', icon families 'icns') and the digit glyphs ('ZAHL'), all drawn
// as character art in a `.art` file (see resources/README.md).
//
// Common rules: a line starting with '#' is a comment; empty lines are
// ignored; other lines are either a keyword line ("hotspot 3 5", "key R
// FF0000", "size 16 16") or a row of the picture. Picture characters:
//   X  black          o  white          .  transparent (outside the mask)
//   ^  inverted (black-and-white cursors and icon families only)
//   any other character given a colour by a "key" line (colour forms only)

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Common.h"

namespace {

using namespace pv::rescomp;

struct Art {
    std::vector<std::string> rows;
    std::vector<int> rowLines;  // line number of each row
    std::map<char, UInt32> keys;  // colour characters: 0xRRGGBB
    bool hasHotSpot = false;
    int hotH = 0, hotV = 0;
};

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size() || s[i] == '#') break;  // a trailing comment ends the line
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

int Number(const std::string& where, const std::string& word, int lo, int hi) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || v < lo || v > hi)
        Fail(where, "'" + word + "' must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return int(v);
}

// Reads keyword lines and picture rows. Keywords allowed: those in `keywords`.
Art ParseArt(const std::string& file, const std::string& text, const std::vector<std::string>& keywords) {
    Art art;
    const std::vector<std::string> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string line = Trim(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> words = Words(line);
        const std::string& first = words.empty() ? line : words[0];
        const bool keyword = std::find(keywords.begin(), keywords.end(), first) != keywords.end();
        if (!keyword && words.size() > 1) Fail(where, "unknown keyword '" + first + "'");
        if (!keyword) {
            art.rows.push_back(first);
            art.rowLines.push_back(int(i + 1));
            continue;
        }
        if (!art.rows.empty()) Fail(where, "keyword lines come before the picture");
        if (first == "hotspot") {
            if (words.size() != 3) Fail(where, "hotspot needs a column and a row: hotspot <h> <v>");
            art.hasHotSpot = true;
            art.hotH = Number(where, words[1], 0, 15);
            art.hotV = Number(where, words[2], 0, 15);
        } else if (first == "key") {
            if (words.size() != 3 || words[1].size() != 1 || words[2].size() != 6)
                Fail(where, "key needs one character and six hexadecimal digits: key R FF0000");
            const char c = words[1][0];
            if (c == 'X' || c == 'o' || c == '.' || c == '^') Fail(where, "X, o, . and ^ have fixed meanings");
            UInt32 rgb = 0;
            for (char d : words[2]) {
                const int v = HexValue(d);
                if (v < 0) Fail(where, "not a hexadecimal colour: " + words[2]);
                rgb = rgb * 16 + UInt32(v);
            }
            art.keys[c] = rgb;
        }
    }
    return art;
}

void CheckSize(const std::string& file, const Art& art, int width, int height) {
    if (int(art.rows.size()) != height)
        Fail(file, "the picture needs " + std::to_string(height) + " rows, it has " + std::to_string(art.rows.size()));
    for (std::size_t i = 0; i < art.rows.size(); ++i)
        if (int(art.rows[i].size()) != width)
            Fail(file + ":" + std::to_string(art.rowLines[i]), "a row needs " + std::to_string(width) + " characters");
}

// Black-and-white art with a mask: X black, o white, . transparent, ^ inverted.
void BlackWhitePlanes(const std::string& file, const Art& art, int side, std::vector<UInt8>& image,
                      std::vector<UInt8>& mask) {
    CheckSize(file, art, side, side);
    const int rowBytes = side / 8;
    image.assign(std::size_t(rowBytes * side), 0);
    mask.assign(std::size_t(rowBytes * side), 0);
    for (int v = 0; v < side; ++v)
        for (int h = 0; h < side; ++h) {
            const char c = art.rows[std::size_t(v)][std::size_t(h)];
            const UInt8 bit = UInt8(0x80 >> (h & 7));
            const std::size_t at = std::size_t(v * rowBytes + h / 8);
            switch (c) {
            case 'X': image[at] |= bit; mask[at] |= bit; break;
            case 'o': mask[at] |= bit; break;
            case '^': image[at] |= bit; break;
            case '.': break;
            default:
                Fail(file + ":" + std::to_string(art.rowLines[std::size_t(v)]),
                     std::string("unknown picture character '") + c + "' (X o . ^)");
            }
        }
}

void Put16(std::vector<UInt8>& out, int v) {
    out.push_back(UInt8((v >> 8) & 0xFF));
    out.push_back(UInt8(v & 0xFF));
}

void Put32(std::vector<UInt8>& out, UInt32 v) {
    Put16(out, int(v >> 16));
    Put16(out, int(v & 0xFFFF));
}

void PutRect(std::vector<UInt8>& out, int top, int left, int bottom, int right) {
    Put16(out, top);
    Put16(out, left);
    Put16(out, bottom);
    Put16(out, right);
}

// 'CURS': 16 x 16 image, mask, hot spot (v, h).
std::vector<UInt8> CompileCursor(const std::string& file, const std::string& text) {
    const Art art = ParseArt(file, text, {"hotspot"});
    if (!art.hasHotSpot) Fail(file, "a cursor needs a hotspot line");
    std::vector<UInt8> image, mask;
    BlackWhitePlanes(file, art, 16, image, mask);
    std::vector<UInt8> out(image);
    out.insert(out.end(), mask.begin(), mask.end());
    Put16(out, art.hotV);
    Put16(out, art.hotH);
    return out;
}

// A colour picture: its palette (index 0 is white and stands for
// transparent pixels) and one index per pixel; the mask; the black-and-white
// image (dark colours black).
struct ColourPicture {
    int width = 0, height = 0;
    std::vector<UInt32> palette;
    std::vector<UInt8> indexes;
    std::vector<bool> opaque;
    std::vector<bool> dark;
};

ColourPicture Colours(const std::string& file, const Art& art, int width, int height) {
    CheckSize(file, art, width, height);
    ColourPicture p;
    p.width = width;
    p.height = height;
    p.palette.push_back(0xFFFFFF);
    const auto indexOf = [&](UInt32 rgb) {
        for (std::size_t i = 0; i < p.palette.size(); ++i)
            if (p.palette[i] == rgb) return UInt8(i);
        p.palette.push_back(rgb);
        return UInt8(p.palette.size() - 1);
    };
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            const char c = art.rows[std::size_t(v)][std::size_t(h)];
            const std::string where = file + ":" + std::to_string(art.rowLines[std::size_t(v)]);
            UInt32 rgb = 0;
            bool opaque = true;
            if (c == '.') {
                opaque = false;
                rgb = 0xFFFFFF;
            } else if (c == 'X') {
                rgb = 0x000000;
            } else if (c == 'o') {
                rgb = 0xFFFFFF;
            } else if (auto k = art.keys.find(c); k != art.keys.end()) {
                rgb = k->second;
            } else {
                Fail(where, std::string("picture character '") + c + "' has no key line");
            }
            if (p.palette.size() >= 256 && std::find(p.palette.begin(), p.palette.end(), rgb) == p.palette.end())
                Fail(where, "more than 256 colours");
            p.indexes.push_back(indexOf(rgb));
            p.opaque.push_back(opaque);
            const int luma = int(((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100;
            p.dark.push_back(opaque && luma < 128);
        }
    return p;
}

// A stored pixel map of 8-bit indexes (50 bytes); tableOffset is the colour
// table's place in the resource ('crsr'; 0 in a 'cicn').
void PutPixMap(std::vector<UInt8>& out, int width, int height, UInt32 tableOffset) {
    Put32(out, 0);                 // base address
    Put16(out, 0x8000 | width);    // row bytes: one byte a pixel, flagged as a pixel map
    PutRect(out, 0, 0, height, width);
    Put16(out, 0);                 // version
    Put16(out, 0);                 // pack type
    Put32(out, 0);                 // pack size
    Put32(out, 72u << 16);         // resolutions
    Put32(out, 72u << 16);
    Put16(out, 0);                 // indexed
    Put16(out, 8);                 // pixel size
    Put16(out, 1);                 // component count
    Put16(out, 8);                 // component size
    Put32(out, 0);                 // plane bytes
    Put32(out, tableOffset);
    Put32(out, 0);                 // reserved
}

void PutColorTable(std::vector<UInt8>& out, const std::vector<UInt32>& palette) {
    Put32(out, 0);  // seed
    Put16(out, 0);  // flags
    Put16(out, int(palette.size()) - 1);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        Put16(out, int(i));
        for (int shift = 16; shift >= 0; shift -= 8) {
            const int c = int((palette[i] >> shift) & 0xFF);
            Put16(out, c * 0x101);
        }
    }
}

std::vector<UInt8> OneBitRows(const ColourPicture& p, const std::vector<bool>& bits, int rowBytes) {
    std::vector<UInt8> out(std::size_t(rowBytes * p.height), 0);
    for (int v = 0; v < p.height; ++v)
        for (int h = 0; h < p.width; ++h)
            if (bits[std::size_t(v * p.width + h)]) out[std::size_t(v * rowBytes + h / 8)] |= UInt8(0x80 >> (h & 7));
    return out;
}

// 'crsr': the 96-byte record, the pixel map, the pixels, the colour table.
std::vector<UInt8> CompileColourCursor(const std::string& file, const std::string& text) {
    const Art art = ParseArt(file, text, {"hotspot", "key"});
    if (!art.hasHotSpot) Fail(file, "a cursor needs a hotspot line");
    const ColourPicture p = Colours(file, art, 16, 16);
    const std::vector<UInt8> image = OneBitRows(p, p.dark, 2);
    const std::vector<UInt8> mask = OneBitRows(p, p.opaque, 2);
    constexpr UInt32 kMapOffset = 96, kDataOffset = 96 + 50, kTableOffset = 96 + 50 + 256;
    std::vector<UInt8> out;
    Put16(out, 0x8001);
    Put32(out, kMapOffset);
    Put32(out, kDataOffset);
    Put32(out, 0);  // expanded data
    Put16(out, 0);  // valid flag
    Put32(out, 0);  // expanded handle
    out.insert(out.end(), image.begin(), image.end());
    out.insert(out.end(), mask.begin(), mask.end());
    Put16(out, art.hotV);
    Put16(out, art.hotH);
    Put32(out, 0);  // table
    Put32(out, 0);  // id
    PutPixMap(out, 16, 16, kTableOffset);
    out.insert(out.end(), p.indexes.begin(), p.indexes.end());
    PutColorTable(out, p.palette);
    return out;
}

// 'cicn': the published layout with 8-bit pixels.
std::vector<UInt8> CompileColourIcon(const std::string& file, const std::string& text) {
    const Art art = ParseArt(file, text, {"key"});
    if (art.rows.empty()) Fail(file, "an icon needs a picture");
    const int width = int(art.rows[0].size()), height = int(art.rows.size());
    if (width < 1 || width > 256 || height > 256) Fail(file, "an icon is 1 to 256 pixels wide and high");
    const ColourPicture p = Colours(file, art, width, height);
    const int m = (width + 7) / 8;
    std::vector<UInt8> out;
    PutPixMap(out, width, height, 0);
    Put32(out, 0);  // mask base address
    Put16(out, m);
    PutRect(out, 0, 0, height, width);
    Put32(out, 0);  // icon bitmap base address
    Put16(out, m);
    PutRect(out, 0, 0, height, width);
    Put32(out, 0);  // icon data handle
    const std::vector<UInt8> mask = OneBitRows(p, p.opaque, m);
    const std::vector<UInt8> image = OneBitRows(p, p.dark, m);
    out.insert(out.end(), mask.begin(), mask.end());
    out.insert(out.end(), image.begin(), image.end());
    PutColorTable(out, p.palette);
    out.insert(out.end(), p.indexes.begin(), p.indexes.end());
    return out;
}

// 'SICN': one or more 16 x 16 icons one after another (X set, . clear).
std::vector<UInt8> CompileSmallIcons(const std::string& file, const std::string& text) {
    const Art art = ParseArt(file, text, {});
    if (art.rows.empty() || art.rows.size() % 16 != 0) Fail(file, "small icons are made of 16 rows each");
    std::vector<UInt8> out(art.rows.size() * 2, 0);
    for (std::size_t v = 0; v < art.rows.size(); ++v) {
        const std::string where = file + ":" + std::to_string(art.rowLines[v]);
        if (art.rows[v].size() != 16) Fail(where, "a row needs 16 characters");
        for (int h = 0; h < 16; ++h) {
            const char c = art.rows[v][std::size_t(h)];
            if (c == 'X') out[v * 2 + std::size_t(h / 8)] |= UInt8(0x80 >> (h & 7));
            else if (c != '.') Fail(where, std::string("unknown picture character '") + c + "' (X .)");
        }
    }
    return out;
}

// 'ICN#' (32 x 32) and 'ics#' (16 x 16): the image, then the mask.
std::vector<UInt8> CompileIconList(const std::string& file, const std::string& text, int side) {
    const Art art = ParseArt(file, text, {});
    std::vector<UInt8> image, mask;
    BlackWhitePlanes(file, art, side, image, mask);
    image.insert(image.end(), mask.begin(), mask.end());
    return image;
}

std::vector<UInt8> CompileLargeIconList(const std::string& file, const std::string& text) {
    return CompileIconList(file, text, 32);
}
std::vector<UInt8> CompileSmallIconList(const std::string& file, const std::string& text) {
    return CompileIconList(file, text, 16);
}

// The icon family run-length coding of one channel: a control byte below
// 0x80 is followed by control + 1 literal bytes, from 0x80 on by one byte
// repeated control - 125 times (3 to 130).
void PackChannel(std::vector<UInt8>& out, const std::vector<UInt8>& channel) {
    std::size_t i = 0;
    const std::size_t n = channel.size();
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 130 && channel[i + run] == channel[i]) ++run;
        if (run >= 3) {
            out.push_back(UInt8(run + 125));
            out.push_back(channel[i]);
            i += run;
            continue;
        }
        // Literal bytes up to the next run of three or 128 bytes.
        std::size_t j = i;
        while (j < n && j - i < 128) {
            if (j + 2 < n && channel[j] == channel[j + 1] && channel[j] == channel[j + 2]) break;
            ++j;
        }
        out.push_back(UInt8(j - i - 1));
        out.insert(out.end(), channel.begin() + long(i), channel.begin() + long(j));
        i = j;
    }
}

void PutElement(std::vector<UInt8>& out, const char (&type)[5], const std::vector<UInt8>& data) {
    for (int k = 0; k < 4; ++k) out.push_back(UInt8(type[k]));
    Put32(out, UInt32(data.size() + 8));
    out.insert(out.end(), data.begin(), data.end());
}

// 'icns': an icon family drawn as one square picture of 16, 32, 48 or 128
// pixels (colour keys as in 'cicn'): its 24-bit element (run-length coded),
// its 8-bit mask and, for 16 and 32 pixels, the black-and-white icon with
// its 1-bit mask.
std::vector<UInt8> CompileIconFamily(const std::string& file, const std::string& text) {
    const Art art = ParseArt(file, text, {"key"});
    const int side = int(art.rows.size());
    if (side != 16 && side != 32 && side != 48 && side != 128)
        Fail(file, "an icon family picture is 16, 32, 48 or 128 pixels square");
    const ColourPicture p = Colours(file, art, side, side);
    std::vector<UInt8> body;
    if (side == 16 || side == 32) {
        std::vector<UInt8> planes = OneBitRows(p, p.dark, side / 8);
        const std::vector<UInt8> mask = OneBitRows(p, p.opaque, side / 8);
        planes.insert(planes.end(), mask.begin(), mask.end());
        PutElement(body, side == 16 ? "ics#" : "ICN#", planes);
    }
    std::vector<UInt8> colour;
    if (side == 128) colour.assign(4, 0);  // the 128-pixel element's four leading zero bytes
    for (int shift = 16; shift >= 0; shift -= 8) {
        std::vector<UInt8> channel;
        for (std::size_t i = 0; i < p.indexes.size(); ++i)
            channel.push_back(UInt8(p.palette[p.indexes[i]] >> shift));
        PackChannel(colour, channel);
    }
    std::vector<UInt8> mask;
    for (bool o : p.opaque) mask.push_back(o ? 0xFF : 0x00);
    switch (side) {
    case 16: PutElement(body, "is32", colour); PutElement(body, "s8mk", mask); break;
    case 32: PutElement(body, "il32", colour); PutElement(body, "l8mk", mask); break;
    case 48: PutElement(body, "ih32", colour); PutElement(body, "h8mk", mask); break;
    default: PutElement(body, "it32", colour); PutElement(body, "t8mk", mask); break;
    }
    std::vector<UInt8> out = {'i', 'c', 'n', 's'};
    Put32(out, UInt32(body.size() + 8));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// 'ZAHL': the glyphs of the digits 0 to 9, 3 x 5 pixels, written as five rows
// of ten 3-character groups separated by blanks. Word d holds digit d's
// fifteen pixels in row order from bit 14 down to bit 0 (bit 15 unused).
std::vector<UInt8> CompileDigitGlyphs(const std::string& file, const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = file + ":" + std::to_string(i + 1);
        const std::string line = Trim(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> groups = Words(line);
        if (groups.size() != 10) Fail(where, "a row needs ten groups of three characters, one per digit");
        for (const std::string& g : groups)
            if (g.size() != 3 || g.find_first_not_of("X.") != std::string::npos)
                Fail(where, "a group is three characters of X and .");
        rows.push_back(groups);
    }
    if (rows.size() != 5) Fail(file, "the digit glyphs need five rows");
    std::vector<UInt8> out;
    for (int d = 0; d < 10; ++d) {
        int word = 0;
        for (int v = 0; v < 5; ++v)
            for (int h = 0; h < 3; ++h)
                if (rows[std::size_t(v)][std::size_t(d)][std::size_t(h)] == 'X') word |= 1 << (14 - (v * 3 + h));
        Put16(out, word);
    }
    return out;
}

const RegisterForm kCursorForm(FourCC("CURS"), "art", CompileCursor);
const RegisterForm kColourCursorForm(FourCC("crsr"), "art", CompileColourCursor);
const RegisterForm kColourIconForm(FourCC("cicn"), "art", CompileColourIcon);
const RegisterForm kSmallIconForm(FourCC("SICN"), "art", CompileSmallIcons);
const RegisterForm kLargeIconListForm(FourCC("ICN#"), "art", CompileLargeIconList);
const RegisterForm kSmallIconListForm(FourCC("ics#"), "art", CompileSmallIconList);
const RegisterForm kIconFamilyForm(FourCC("icns"), "art", CompileIconFamily);
const RegisterForm kDigitGlyphForm(FourCC("ZAHL"), "art", CompileDigitGlyphs);

}  // namespace
