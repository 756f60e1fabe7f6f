// The OpenEXR reader over the importer bridge against files the format's own
// library writes at test time: pixels come out in sRGB with their alpha kept
// in the image's channel, and damaged files (cut short, or with a field of
// a header or the offset table changed) end at once with a message, without
// the library allocating past the limits.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <ImfChannelList.h>
#include <ImfFloatVectorAttribute.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfPreviewImage.h>
#include <ImfRgbaFile.h>
#include <ImfStandardAttributes.h>
#include <ImfStringAttribute.h>
#include <ImfStringVectorAttribute.h>
#include <ImfTiledRgbaFile.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"
#include "windows/CloseImage.h"

#include "imported_read.h"
#include "reader_messages.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::Message;
using pvtest::Messages;

using pvtest::ImportedCpuMilliseconds;

// An OpenEXR file read into a fresh image record.
struct ExrRead : pvtest::ImportedRead {
    explicit ExrRead(Bytes file, const char* name = "pic.exr")
        : ImportedRead(std::move(file), pvtest::ImportedFormat::exr, name) {}
};

// The sRGB encoding of a linear value, as 8 bits.
int ExrSrgb8(double v) {
    v = std::clamp(v, 0.0, 1.0);
    const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return int(std::lround(e * 255.0));
}

// An RGBA file of the given pixels (row after row), scan lines or tiles.
Bytes ExrWrite(const pvtest::TempDir& dir, const std::vector<Imf::Rgba>& pixels, int width, int height,
               Imf::RgbaChannels channels = Imf::WRITE_RGBA, int tile = 0, const Imf::Header* extra = nullptr) {
    const std::string path = dir.String() + "/written.exr";
    Imf::Header header(width, height);
    if (extra)
        for (auto a = extra->begin(); a != extra->end(); ++a)
            if (header.find(a.name()) == header.end()) header.insert(a.name(), a.attribute());
    if (tile == 0) {
        Imf::RgbaOutputFile out(path.c_str(), header, channels);
        out.setFrameBuffer(pixels.data(), 1, std::size_t(width));
        out.writePixels(height);
    } else {
        Imf::TiledRgbaOutputFile out(path.c_str(), header, channels, tile, tile, Imf::MIPMAP_LEVELS);
        out.setFrameBuffer(pixels.data(), 1, std::size_t(width));
        for (int l = 0; l < out.numLevels(); ++l) out.writeTiles(0, out.numXTiles(l) - 1, 0, out.numYTiles(l) - 1, l);
    }
    return pvtool::Lesen(path);
}

// A ramp with a transparent right third and a half-transparent middle one.
std::vector<Imf::Rgba> ExrRamp(int width, int height) {
    std::vector<Imf::Rgba> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float a = x < width / 3 ? 1.0f : x < 2 * width / 3 ? 0.5f : 0.0f;
            const float r = float(x) / float(width - 1), g = float(y) / float(height - 1);
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = Imf::Rgba(r * a, g * a, 0.25f * a, a);
        }
    return pixels;
}

// Pixels as the file stores them (associated alpha, linear light) come out
// as the display shows them: the colour divided by the alpha, encoded in
// sRGB, and the alpha in the image's channel. A colour with no alpha at all
// is kept as it is; a file without alpha gets no channel; values beyond 1
// and below 0 are clipped.
TEST(ImportedOpenExr, PixelsComeOutInSrgbWithTheirAlpha) {
    pvtest::TempDir dir;
    struct Fall {
        const char* name;
        Imf::Rgba stored;
        Imf::RgbaChannels channels;
        std::array<int, 4> expected;  // red, green, blue, opacity
    };
    const Fall faelle[] = {
        {"opaque mid grey", Imf::Rgba(0.18f, 0.18f, 0.18f, 1.0f), Imf::WRITE_RGBA,
         {ExrSrgb8(0.18), ExrSrgb8(0.18), ExrSrgb8(0.18), 255}},
        {"opaque without alpha", Imf::Rgba(0.5f, 0.05f, 0.002f, 1.0f), Imf::WRITE_RGB,
         {ExrSrgb8(0.5), ExrSrgb8(0.05), ExrSrgb8(0.002), 255}},
        {"half transparent", Imf::Rgba(0.25f, 0.1f, 0.0f, 0.5f), Imf::WRITE_RGBA,
         {ExrSrgb8(0.5), ExrSrgb8(0.2), 0, 128}},
        {"transparent keeps its colour", Imf::Rgba(0.2f, 0.4f, 0.6f, 0.0f), Imf::WRITE_RGBA,
         {ExrSrgb8(0.2), ExrSrgb8(0.4), ExrSrgb8(0.6), 0}},
        {"beyond white and below black", Imf::Rgba(4.0f, -1.0f, 1.0f, 1.0f), Imf::WRITE_RGB, {255, 0, 255, 255}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::vector<Imf::Rgba> pixels(6 * 4, f.stored);
        Messages m;
        ExrRead r(ExrWrite(dir, pixels, 6, 4, f.channels));
        ASSERT_TRUE(r.ok) << m.Text();
        EXPECT_EQ(r.bild->Bildbreite, 6);
        EXPECT_EQ(r.bild->Bildtiefe, 32);
        EXPECT_EQ(r.bild->Alphagworld != nullptr, f.channels == Imf::WRITE_RGBA && f.expected[3] != 255);
        const auto p = r.Pixel(5, 3);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[std::size_t(c)], f.expected[std::size_t(c)], 1) << c;
        EXPECT_TRUE(m.Text().empty()) << m.Text();
    }
    // A whole ramp, scan lines and tiles alike.
    for (const int tile : {0, 8}) {
        SCOPED_TRACE(tile);
        const int w = 30, h = 9;
        ExrRead r(ExrWrite(dir, ExrRamp(w, h), w, h, Imf::WRITE_RGBA, tile));
        ASSERT_TRUE(r.ok);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto p = r.Pixel(x, y);
                const int a = x < w / 3 ? 255 : x < 2 * w / 3 ? 128 : 0;
                EXPECT_EQ(p[3], a) << x << "," << y;
                if (a == 0) continue;  // stored as 0: no colour to keep
                EXPECT_NEAR(p[0], ExrSrgb8(double(x) / (w - 1)), 1) << x << "," << y;
                EXPECT_NEAR(p[1], ExrSrgb8(double(y) / (h - 1)), 1) << x << "," << y;
                EXPECT_NEAR(p[2], ExrSrgb8(0.25), 1) << x << "," << y;
            }
    }
}

// ---- Damaged files

// Where an attribute of a header lies: its size field and value.
struct ExrAttribute {
    std::string name, type;
    std::size_t sizeAt = 0, valueAt = 0;
    UInt32 size = 0;
};

UInt32 ExrU32(const Bytes& b, std::size_t at) {
    return UInt32(b[at]) | UInt32(b[at + 1]) << 8 | UInt32(b[at + 2]) << 16 | UInt32(b[at + 3]) << 24;
}
void ExrPut32(Bytes& b, std::size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = UInt8(v >> (8 * i));
}

// The attributes of every header, and where the headers end (the offset
// tables begin).
std::vector<ExrAttribute> ExrAttributes(const Bytes& b, std::size_t& end) {
    std::vector<ExrAttribute> list;
    const bool multipart = (ExrU32(b, 4) & 0x1000) != 0;
    std::size_t at = 8;
    auto text = [&]() {
        std::string s;
        while (at < b.size() && b[at] != 0) s.push_back(char(b[at++]));
        ++at;
        return s;
    };
    for (;;) {
        for (;;) {
            ExrAttribute a;
            a.name = text();
            if (a.name.empty()) break;
            a.type = text();
            a.sizeAt = at;
            a.size = ExrU32(b, at);
            a.valueAt = at + 4;
            at = a.valueAt + a.size;
            list.push_back(a);
        }
        if (!multipart || b[at] == 0) break;
    }
    end = multipart ? at + 1 : at;
    return list;
}

// The peak resident memory of the process so far, in bytes.
std::size_t ExrPeakResident() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return std::size_t(u.ru_maxrss) * 1024;
}

// Valid files of each layout: scan lines with ZIP, tiles in levels, two
// parts, and a header with a preview, a list of strings, a list of floats
// and a text.
std::vector<std::pair<std::string, Bytes>> ExrSources(const pvtest::TempDir& dir) {
    std::vector<std::pair<std::string, Bytes>> sources;
    const int w = 24, h = 12;
    sources.emplace_back("scan lines", ExrWrite(dir, ExrRamp(w, h), w, h));
    sources.emplace_back("tiles", ExrWrite(dir, ExrRamp(w, h), w, h, Imf::WRITE_RGBA, 8));
    Imf::Header extra(1, 1);
    extra.setPreviewImage(Imf::PreviewImage(3, 2));
    extra.insert("names", Imf::StringVectorAttribute({"first", "second"}));
    extra.insert("weights", Imf::FloatVectorAttribute({1.0f, 2.0f, 3.0f}));
    Imf::addOwner(extra, "someone");
    sources.emplace_back("varied attributes", ExrWrite(dir, ExrRamp(w, h), w, h, Imf::WRITE_RGBA, 0, &extra));
    if (pvtool::Vorhanden("/usr/bin/exrmultipart")) {
        pvtool::Ausfuehren({"/bin/cp", dir.String() + "/written.exr", dir.String() + "/one.exr"});
        const std::string parts = dir.String() + "/parts.exr";
        if (pvtool::Ausfuehren({"/usr/bin/exrmultipart", "-combine", "-i", dir.String() + "/one.exr",
                                dir.String() + "/one.exr", "-o", parts}))
            sources.emplace_back("two parts", pvtool::Lesen(parts));
    }
    return sources;
}

// Every damaged variant of each source ends within a second (under the
// sanitizers too) without raising the process's memory by more than the
// pixel ceiling stands for, and is either read or refused with a message.
// The variants: the file cut at many lengths; each attribute's stated size
// set to values around and far past its own; each 32-bit word of each value
// (each byte of the short ones) set to extremes; and offsets of the table
// pointing nowhere.
TEST(ImportedOpenExr, DamagedFilesEndAtOnceWithAMessage) {
    pvtest::TempDir dir;
    const SInt64 ceiling = pv::graphics::SetMaxImagePixels(SInt64(1) << 22);
    for (const auto& [name, whole] : ExrSources(dir)) {
        SCOPED_TRACE(name);
        std::size_t end = 0;
        const std::vector<ExrAttribute> attributes = ExrAttributes(whole, end);
        ASSERT_FALSE(attributes.empty());
        std::vector<std::pair<std::string, Bytes>> variants;
        for (std::size_t keep = 0; keep < whole.size(); keep += keep < end + 16 ? 3 : 37)
            variants.emplace_back("cut to " + std::to_string(keep), Bytes(whole.begin(), whole.begin() + long(keep)));
        for (const ExrAttribute& a : attributes) {
            for (const UInt32 size : {0u, 1u, a.size - 1, a.size + 1, a.size + 8, 0x7FFFFFFFu, 0x80000000u,
                                      0xFFFFFFFFu, UInt32(whole.size())}) {
                Bytes b = whole;
                ExrPut32(b, a.sizeAt, size);
                variants.emplace_back(a.name + " size " + std::to_string(size), std::move(b));
            }
            for (std::size_t at = 0; at + 4 <= a.size; at += 4)
                for (const UInt32 v : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u}) {
                    Bytes b = whole;
                    ExrPut32(b, a.valueAt + at, v);
                    variants.emplace_back(a.name + " word " + std::to_string(at) + " " + std::to_string(v),
                                          std::move(b));
                }
            if (a.size <= 16)
                for (std::size_t at = 0; at < a.size; ++at)
                    for (const UInt8 v : {0x00, 0xFF}) {
                        Bytes b = whole;
                        b[a.valueAt + at] = v;
                        variants.emplace_back(a.name + " byte " + std::to_string(at) + " " + std::to_string(v),
                                              std::move(b));
                    }
        }
        for (std::size_t at = end; at + 8 <= whole.size() && at < end + 64; at += 8)
            for (const UInt32 v : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, UInt32(whole.size())}) {
                Bytes b = whole;
                ExrPut32(b, at, v);
                ExrPut32(b, at + 4, v == 0xFFFFFFFFu ? v : 0);
                variants.emplace_back("offset at " + std::to_string(at) + " " + std::to_string(v), std::move(b));
            }
        for (const auto& [what, file] : variants) {
            const std::size_t before = ExrPeakResident();
            const double start = ImportedCpuMilliseconds();
            Messages m;
            bool ok = false;
            {
                ExrRead r(file, "damaged.exr");
                ok = r.ok;
                if (!ok) EXPECT_EQ(r.bild->Bildgworld, nullptr) << what;
            }
            SInt32 w = 0, h = 0;
            PrvGetImageDataSize(file.data(), file.size(), &w, &h);
            const double took = ImportedCpuMilliseconds() - start;
            EXPECT_LT(took, 1000) << what;
            EXPECT_LT(ExrPeakResident() - before, std::size_t(pv::graphics::MaxImagePixels()) * 4) << what;
            if (!ok && file.size() >= 4) EXPECT_FALSE(m.Text().empty()) << what;
        }
    }
    pv::graphics::SetMaxImagePixels(ceiling);
}

// A data window wider than the pixels the file holds: the library reads the
// blocks as far as they go and leaves the rest empty, which would open as a
// picture with nothing said. Under each compression whose blocks can be
// measured without decoding their pixels the file is refused with a
// message; the file as written opens.
TEST(ImportedOpenExr, AWindowLargerThanTheDataIsDamaged) {
    pvtest::TempDir dir;
    const int w = 24, h = 12;
    const std::vector<Imf::Rgba> pixels = ExrRamp(w, h);
    struct Fall {
        const char* name;
        Imf::Compression compression;
    };
    const Fall faelle[] = {{"none", Imf::NO_COMPRESSION},
                           {"run lengths", Imf::RLE_COMPRESSION},
                           {"zip, one line", Imf::ZIPS_COMPRESSION},
                           {"zip", Imf::ZIP_COMPRESSION}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.String() + "/window.exr";
        {
            Imf::Header header(w, h);
            header.compression() = f.compression;
            Imf::RgbaOutputFile out(path.c_str(), header, Imf::WRITE_RGBA);
            out.setFrameBuffer(pixels.data(), 1, std::size_t(w));
            out.writePixels(h);
        }
        const Bytes written = pvtool::Lesen(path);
        {
            ExrRead r(written);
            EXPECT_TRUE(r.ok);
        }
        std::size_t end = 0;
        for (const ExrAttribute& a : ExrAttributes(written, end)) {
            if (a.name != "dataWindow") continue;
            for (const int breiter : {2, 64}) {
                Bytes b = written;
                ExrPut32(b, a.valueAt + 8, UInt32(w * breiter - 1));  // xMax
                Messages m;
                ExrRead r(b, "wide.exr");
                EXPECT_FALSE(r.ok) << breiter;
                EXPECT_NE(m.Text().find(Message(601, "wide.exr")), std::string::npos) << m.Text();
            }
        }
    }
}

// The fields the library sizes its allocations from, or refuses as it opens
// the file, are checked before it sees them: each case is damaged at once,
// with the damage message.
TEST(ImportedOpenExr, HeaderFieldsTheLibraryAllocatesFromAreChecked) {
    pvtest::TempDir dir;
    const std::vector<std::pair<std::string, Bytes>> sources = ExrSources(dir);
    auto source = [&](const std::string& name) {
        for (const auto& [n, b] : sources)
            if (n == name) return b;
        return Bytes{};
    };
    struct Fall {
        const char* name;
        const char* source;
        const char* attribute;
        std::size_t at;  // into the value
        UInt32 value;
    };
    for (const Fall& f : {
             Fall{"a preview of 60000 by 60000 pixels", "varied attributes", "preview", 0, 60000},
             Fall{"a preview one pixel larger than its bytes", "varied attributes", "preview", 4, 3},
             Fall{"a string of 2 GiB in a list of strings", "varied attributes", "names", 0, 0x7FFFFFFF},
             Fall{"a string of negative length in a list", "varied attributes", "names", 0, 0xFFFFFFF0},
             Fall{"a channel sampled every 0 pixels", "scan lines", "channels", 2 + 12, 0},
             Fall{"a channel of an unknown type", "scan lines", "channels", 2, 7},
             Fall{"an empty display window", "scan lines", "displayWindow", 8, 0x80000000},
             Fall{"a chunk count of a billion", "two parts", "chunkCount", 0, 1u << 30},
             Fall{"a negative chunk count", "two parts", "chunkCount", 0, 0xFFFFFFFF},
         }) {
        SCOPED_TRACE(f.name);
        Bytes file = source(f.source);
        if (file.empty()) continue;  // no tool to make it
        std::size_t end = 0;
        bool found = false;
        for (const ExrAttribute& a : ExrAttributes(file, end))
            if (a.name == f.attribute && !found) {
                ExrPut32(file, a.valueAt + f.at, f.value);
                found = true;
            }
        ASSERT_TRUE(found);
        const double start = ImportedCpuMilliseconds();
        Messages m;
        ExrRead r(file, "field.exr");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(m.Text(), Message(601, "field.exr"));
        SInt32 w = 0, h = 0;
        EXPECT_EQ(PrvGetImageDataSize(file.data(), file.size(), &w, &h), kPrvImageUndecodable);
        EXPECT_LT(ImportedCpuMilliseconds() - start, 200);
    }
}

// A header stating a value far larger than the file, such as a text of
// 2 GiB in a file of 1,256 bytes, is damaged at once: the library would
// allocate the value at its stated size before reading it.
TEST(ImportedOpenExr, ValuesLargerThanTheFileAreRefusedAtOnce) {
    pvtest::TempDir dir;
    Imf::Header extra(1, 1);
    extra.insert("note", Imf::StringAttribute(std::string(600, 'x')));
    Bytes file = ExrWrite(dir, ExrRamp(24, 12), 24, 12, Imf::WRITE_RGBA, 0, &extra);
    std::size_t end = 0;
    for (const ExrAttribute& a : ExrAttributes(file, end))
        if (a.name == "note") ExrPut32(file, a.sizeAt, 0x80000000u);
    file.resize(1256, 0);
    const double start = ImportedCpuMilliseconds();
    Messages m;
    ExrRead r(file, "big text.exr");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(m.Text(), Message(601, "big text.exr"));
    EXPECT_LT(ImportedCpuMilliseconds() - start, 200);
}

}  // namespace
