// build/pixvane run as a terminal runs it on damaged sources: a file read
// only in part gives exit status 1 with its "error:" line (and its picture),
// a file refused gives exit status 1 and no picture, an intact file alone
// gives 0. Also: an OpenEXR file whose string attribute claims 2 GiB is
// refused (the importer checks the attribute against the file before the
// library allocates it); files damaged as damage comes (repeated chunks, a
// palette cut off, text rows ending inside a number, a metafile cut inside a
// record, bytes inserted into a chunk, a TIFF directory entry no writer
// makes, a PDF operator changed by a flipped bit, pixels whose index lies
// past the colour map, an icon directory or header claiming more than the
// data hold, a ByteRun1 run past its row, bytes that are no values among an
// XBM's values) each give 1 and a line naming them, while the intact file
// each is made from gives 0.

#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "prefs/prefs_test_support.h"
#include "support/external_tools.h"
#include "support/metafile_samples.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const fs::path kSaveAsPng = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";

void Append32(Bytes& b, UInt32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(UInt8(v >> (8 * i)));
}
void AppendText(Bytes& b, const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
}
void AppendAttribute(Bytes& b, const std::string& name, const std::string& type, const Bytes& value) {
    AppendText(b, name);
    AppendText(b, type);
    Append32(b, UInt32(value.size()));
    b.insert(b.end(), value.begin(), value.end());
}

// A 1,256-byte scan-line OpenEXR header whose "comments" string attribute
// claims 2 GiB.
Bytes ExrWithHugeString() {
    Bytes b = {0x76, 0x2F, 0x31, 0x01};
    Append32(b, 2);
    Bytes channels;
    AppendText(channels, "R");
    Append32(channels, 1);  // half
    Append32(channels, 0);  // linear, reserved
    Append32(channels, 1);
    Append32(channels, 1);
    channels.push_back(0);
    AppendAttribute(b, "channels", "chlist", channels);
    AppendAttribute(b, "compression", "compression", {0});
    Bytes box;
    for (UInt32 v : {0u, 0u, 7u, 7u}) Append32(box, v);
    AppendAttribute(b, "dataWindow", "box2i", box);
    AppendAttribute(b, "displayWindow", "box2i", box);
    AppendAttribute(b, "lineOrder", "lineOrder", {0});
    AppendText(b, "comments");
    AppendText(b, "string");
    Append32(b, 0x80000000u);
    b.resize(1256, 'x');
    return b;
}

void Append32be(Bytes& b, UInt32 v) {
    for (int i = 3; i >= 0; --i) b.push_back(UInt8(v >> (8 * i)));
}
void Append16be(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}

// 16 x 8 pixels of 8-bit indexes 0 to 3 of a four-colour map, as a Sun
// raster file (its length field as given), a colour-mapped TGA and an X
// window dump; `pixel` is written at the top left.
Bytes IndexedRows(UInt8 pixel) {
    Bytes rows;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) rows.push_back(UInt8((x / 4 + y / 2) % 4));
    rows[0] = pixel;
    return rows;
}
Bytes FourColourSun(UInt8 pixel, UInt32 lengthField = 128) {
    Bytes b;
    for (UInt32 v : {0x59A66A95u, 16u, 8u, 8u, lengthField, 1u, 1u, 12u}) Append32be(b, v);
    for (UInt8 v : {0, 80, 160, 240, 0, 200, 40, 120, 255, 0, 128, 64}) b.push_back(v);  // reds, greens, blues
    const Bytes rows = IndexedRows(pixel);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}
Bytes FourColourTga(UInt8 pixel) {
    Bytes b = {0, 1, 1, 0, 0, 4, 0, 24, 0, 0, 0, 0, 16, 0, 8, 0, 8, 0x20};
    for (UInt8 v : {0, 0, 0, 80, 200, 255, 160, 40, 0, 240, 120, 128}) b.push_back(v);  // blue, green, red
    const Bytes rows = IndexedRows(pixel);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}
Bytes FourColourXwd(UInt8 pixel) {
    Bytes b;
    const std::string name("four");
    const UInt32 head[25] = {UInt32(100 + name.size() + 1), 7, 2, 8, 16, 8, 0, 1, 8, 1, 8, 8, 16,
                             3, 0, 0, 0, 8, 256, 4, 16, 8, 0, 0, 0};
    for (UInt32 v : head) Append32be(b, v);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    for (UInt32 i = 0; i < 4; ++i) {  // pixel, red, green, blue, flags, pad
        Append32be(b, i);
        for (UInt32 c : {i * 20000u, 65535u - i * 15000u, i * 9000u}) Append16be(b, c);
        b.push_back(7);
        b.push_back(0);
    }
    const Bytes rows = IndexedRows(pixel);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// A planar ILBM of 16 x 2 pixels, one plane, ByteRun1 coded: `body` is
// its BODY.
Bytes OnePlaneIlbm(const Bytes& body) {
    Bytes form = {'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D'};
    Append32be(form, 20);
    for (UInt32 v : {16u, 2u, 0u, 0u}) Append16be(form, v);
    for (UInt8 v : {1, 0, 1, 0}) form.push_back(v);  // planes, masking, ByteRun1, pad
    Append16be(form, 0);
    form.push_back(1);
    form.push_back(1);
    Append16be(form, 16);
    Append16be(form, 2);
    for (UInt8 v : {'C', 'M', 'A', 'P'}) form.push_back(v);
    Append32be(form, 6);
    for (UInt8 v : {255, 255, 255, 0, 0, 0}) form.push_back(v);
    for (UInt8 v : {'B', 'O', 'D', 'Y'}) form.push_back(v);
    Append32be(form, UInt32(body.size()));
    form.insert(form.end(), body.begin(), body.end());
    if (body.size() & 1) form.push_back(0);
    Bytes b = {'F', 'O', 'R', 'M'};
    Append32be(b, UInt32(form.size()));
    b.insert(b.end(), form.begin(), form.end());
    return b;
}

// A one-page PDF of 100 x 100 points whose page draws `content` (an
// uncompressed stream), its cross-reference table right.
Bytes OnePagePdf(const std::string& content) {
    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = file.size();
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        const std::string n = std::to_string(o);
        file += std::string(10 - n.size(), '0') + n + " 00000 n \n";
    }
    file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return Bytes(file.begin(), file.end());
}

class DamagedInputsExitStatusTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    struct ProcessRun {
        int status = -1;
        std::string out;
    };
    ProcessRun Convert(const std::vector<fs::path>& sources, const fs::path& destination) {
        ProcessRun run;
        std::vector<std::string> args{std::string(PV_BINARY_DIR) + "/pixvane", "-c", kSaveAsPng.string()};
        for (const fs::path& s : sources) args.push_back(s.string());
        args.push_back(destination.string());
        const std::string outFile = root_ + "/stdout.txt";
        pvtest::ProcessOptions options;
        options.out = pvtest::Stream::File(outFile);
        options.err = pvtest::Stream::Null();
        const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
        EXPECT_TRUE(result.started);
        run.status = result.Exited() ? result.ExitCode() : 128 + WTERMSIG(result.status);
        const Bytes out = pvtool::Lesen(outFile);
        run.out.assign(out.begin(), out.end());
        return run;
    }
    fs::path Folder(const std::string& name) {
        const fs::path p = fs::path(root_) / name;
        fs::create_directories(p);
        return p;
    }
};

TEST_F(DamagedInputsExitStatusTest, PartialAndRefusedFilesGiveStatusOneIntactFilesZero) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    ASSERT_TRUE(fs::exists(std::string(PV_BINARY_DIR) + "/pixvane"));
    const fs::path sources = Folder("sources");
    const fs::path intact = sources / "intact.bmp";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "rose:", "-resize", "24x16!", "bmp3:" + intact.string()}));
    const Bytes whole = pvtool::Lesen(intact);
    ASSERT_EQ(whole.size(), 54u + 24 * 3 * 16);
    // Rows cut off: read in part, and said so.
    const fs::path partial = sources / "partial.bmp";
    pvtool::Schreiben(partial, Bytes(whole.begin(), whole.begin() + 54 + 24 * 3 * 6));
    const fs::path exr = sources / "huge-string.exr";
    pvtool::Schreiben(exr, ExrWithHugeString());

    struct Case {
        const char* what;
        std::vector<fs::path> sources;
        int status;
        std::vector<std::string> written;
        std::string line;  // a line standard output must hold
    };
    const std::vector<Case> cases = {
        {"intact alone", {intact}, 0, {"intact.png"}, ""},
        {"read in part", {partial}, 1, {"partial.png"}, "error: The file partial.bmp ends before all of its pixel rows"},
        {"intact and read in part", {intact, partial}, 1, {"intact.png", "partial.png"}, "error: The file partial.bmp"},
        {"a 2 GiB OpenEXR attribute", {exr}, 1, {}, "error: The image file huge-string.exr is damaged"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseConfig("cfg-" + std::to_string(++n));
        const fs::path dest = Folder("out-" + std::to_string(n));
        const ProcessRun run = Convert(c.sources, dest);
        EXPECT_EQ(run.status, c.status) << run.out;
        if (!c.line.empty()) {
            EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        }
        if (c.status == 0) {
            EXPECT_EQ(run.out.find("error:"), std::string::npos) << run.out;
        }
        std::vector<std::string> written;
        for (const auto& e : fs::directory_iterator(dest)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("._", 0) != 0) written.push_back(name);
        }
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written) << run.out;
    }
}

// The chunks of a PNG file after its signature, each with its length,
// type, data and checksum.
std::vector<Bytes> PngChunks(const Bytes& png) {
    std::vector<Bytes> chunks;
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        const std::size_t n = std::size_t(png[pos]) << 24 | std::size_t(png[pos + 1]) << 16 |
                              std::size_t(png[pos + 2]) << 8 | png[pos + 3];
        if (pos + 12 + n > png.size()) break;
        chunks.emplace_back(png.begin() + std::ptrdiff_t(pos), png.begin() + std::ptrdiff_t(pos + 12 + n));
        pos += 12 + n;
    }
    return chunks;
}

Bytes PngFile(const std::vector<Bytes>& chunks) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}

Bytes PngChunk(const char* type, const std::string& data) {
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    Bytes c;
    for (int i = 3; i >= 0; --i) c.push_back(UInt8(data.size() >> (8 * i)));
    c.insert(c.end(), typed.begin(), typed.end());
    const uLong crc = crc32(0, typed.data(), uInt(typed.size()));
    for (int i = 3; i >= 0; --i) c.push_back(UInt8(crc >> (8 * i)));
    return c;
}

std::string ChunkType(const Bytes& c) { return std::string(c.begin() + 4, c.begin() + 8); }

// The first `n` bytes of a text file of numbers, cut right after a digit
// (the text after the last complete row's numbers is lost mid-number).
Bytes CutAfterDigit(const Bytes& text, std::size_t n) {
    while (n > 0 && !(text[n - 1] >= '0' && text[n - 1] <= '9' && text[n] >= '0' && text[n] <= '9')) --n;
    return Bytes(text.begin(), text.begin() + std::ptrdiff_t(n));
}

TEST_F(DamagedInputsExitStatusTest, DamagedFilesOfEveryKindOfDamageAreReported) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    for (const char* tool : {"/usr/bin/pnmtopnm", "/usr/bin/ppmtopcx", "/usr/bin/ppmtopgm"})
        if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is missing (netpbm)";
    const fs::path sources = Folder("sources");
    const fs::path ppm = sources / "base.ppm", pgm = sources / "base.pgm";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "rose:", "-resize", "48x32!", ppm.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ppmtopgm", ppm.string()}, pgm.string()));
    auto made = [&](std::vector<std::string> args, const std::string& name) {
        const fs::path out = sources / ("made-" + name);
        EXPECT_TRUE(pvtool::Ausfuehren(args, out.string())) << name;
        return pvtool::Lesen(out);
    };
    const fs::path pngFile = sources / "made.png", palettePng = sources / "made-palette.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ppm.string(), "png24:" + pngFile.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ppm.string(), "-colors", "16", "png8:" + palettePng.string()}));
    const Bytes png = pvtool::Lesen(pngFile), palette = pvtool::Lesen(palettePng);
    const Bytes plainPpm = made({"/usr/bin/pnmtopnm", "-plain", ppm.string()}, "plain.ppm");
    const Bytes plainPgm = made({"/usr/bin/pnmtopnm", "-plain", pgm.string()}, "plain.pgm");
    const Bytes pcx = made({"/usr/bin/ppmtopcx", "-8bit", pgm.string()}, "indexed.pcx");
    const Bytes xpm = made({"/usr/bin/ppmtoxpm", ppm.string()}, "picture.xpm");
    const fs::path pbm = sources / "base.pbm";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pgmtopbm", pgm.string()}, pbm.string()));
    const Bytes xbm = made({"/usr/bin/pbmtoxbm", pbm.string()}, "picture.xbm");
    const Bytes ico = made({"/usr/bin/pamtowinicon", ppm.string()}, "picture.ico");
    // An icon's directory claiming three entries; its picture's header
    // claiming 32,768 rows.
    Bytes icoEntries = ico, icoRows = ico;
    icoEntries[4] = 3;
    {
        const std::size_t at = std::size_t(ico[18] | ico[19] << 8 | ico[20] << 16 | UInt32(ico[21]) << 24) + 8;
        icoRows[at] = 0, icoRows[at + 1] = 0, icoRows[at + 2] = 1;
    }
    const std::string xbmText(xbm.begin(), xbm.end());
    const std::size_t xbmEnd = xbmText.rfind('}');
    const Bytes wmf = pvtest::metafiles::SmallWmf(), emf = pvtest::metafiles::SmallEmf();

    // Chunk surgery on the PNG files: a chunk repeated after itself or
    // moved, bytes inserted into one.
    auto repeated = [](const Bytes& file, const std::string& type, const std::string& after) {
        std::vector<Bytes> chunks = PngChunks(file), out;
        Bytes copy;
        for (const Bytes& c : chunks)
            if (ChunkType(c) == type && copy.empty()) copy = c;
        for (const Bytes& c : chunks) {
            out.push_back(c);
            if (ChunkType(c) == after) out.push_back(copy);
        }
        return PngFile(out);
    };
    auto idatSplit = [](const Bytes& file) {
        // The image data in two runs with a text chunk between them.
        std::vector<Bytes> out;
        for (const Bytes& c : PngChunks(file)) {
            if (ChunkType(c) != "IDAT") {
                out.push_back(c);
                continue;
            }
            const std::size_t n = c.size() - 12, half = n / 2;
            auto part = [&](std::size_t from, std::size_t to) {
                return PngChunk("IDAT", std::string(c.begin() + 8 + std::ptrdiff_t(from), c.begin() + 8 + std::ptrdiff_t(to)));
            };
            out.push_back(part(0, half));
            out.push_back(PngChunk("tEXt", std::string("Comment\0between", 15)));
            out.push_back(part(half, n));
        }
        return PngFile(out);
    };
    auto inserted = [](Bytes file, std::size_t at, std::size_t n) {
        file.insert(file.begin() + std::ptrdiff_t(at), n, UInt8(0x5A));
        return file;
    };
    // Text surgery: the bytes `from` replaced by `to` once, after `after`.
    auto replaced = [](const Bytes& file, const std::string& from, const std::string& to, std::size_t after = 0) {
        const std::string text(file.begin(), file.end());
        const std::size_t at = text.find(from, after);
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos) return file;
        const std::string out = text.substr(0, at) + to + text.substr(at + from.size());
        return Bytes(out.begin(), out.end());
    };
    // After the header of a plain map: its fourth line on.
    auto rows = [](const Bytes& file) {
        std::size_t pos = 0;
        for (int line = 0; line < 3; ++line) pos = std::string(file.begin(), file.end()).find('\n', pos) + 1;
        return pos;
    };
    const std::string xpmText(xpm.begin(), xpm.end());
    const std::size_t xpmRows = xpmText.find("\n\"", xpmText.find("pixels")) + 2;
    Bytes pcxGap = pcx, pcxNarrow = pcx;
    pcxGap.insert(pcxGap.end() - 769, 16, UInt8(0));
    pcxNarrow[66] = UInt8(pcx[66] / 2), pcxNarrow[67] = 0;
    const std::size_t idatAt = [&] {
        std::size_t pos = 8;
        for (const Bytes& c : PngChunks(png)) {
            if (ChunkType(c) == "IDAT") return pos + 8 + (c.size() - 12) / 2;
            pos += c.size();
        }
        return std::size_t(0);
    }();

    // Directory surgery on a one-strip TIFF of ImageMagick's (little-endian):
    // an entry's type (at +2) or count (at +4) set to what no writer makes,
    // or a whole entry blanked.
    const fs::path tifFile = sources / "made.tif";
    ASSERT_TRUE(pvtool::Ausfuehren(
        {pvtool::kConvert, ppm.string(), "-compress", "none", "-define", "tiff:rows-per-strip=32", tifFile.string()}));
    const Bytes tif = pvtool::Lesen(tifFile);
    ASSERT_TRUE(tif.size() > 8 && tif[0] == 'I');
    auto entryField = [&tif](UInt16 tag, std::size_t at, UInt32 value, std::size_t bytes) {
        Bytes file = tif;
        const std::size_t ifd = std::size_t(file[4] | file[5] << 8 | file[6] << 16 | UInt32(file[7]) << 24);
        const std::size_t n = std::size_t(file.at(ifd) | file.at(ifd + 1) << 8);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t e = ifd + 2 + 12 * i;
            if ((file.at(e) | file.at(e + 1) << 8) != tag) continue;
            for (std::size_t k = 0; k < bytes; ++k) file.at(e + at + k) = k < 4 ? UInt8(value >> (8 * k)) : 0;
            return file;
        }
        ADD_FAILURE() << "no tag " << tag;
        return file;
    };

    struct Case {
        std::string name;
        Bytes whole;    // the intact file: exit status 0
        Bytes damaged;  // the damaged one: 1 and a line naming it
    };
    const std::vector<Case> cases = {
        {"repeated-header.png", png, repeated(png, "IHDR", "IHDR")},
        {"repeated-palette.png", palette, repeated(palette, "PLTE", "PLTE")},
        {"split-data.png", png, idatSplit(png)},
        {"inserted-bytes.png", png, inserted(png, idatAt, 7)},
        {"short-rows.ppm", plainPpm, CutAfterDigit(plainPpm, plainPpm.size() * 2 / 3)},
        {"short-rows.pgm", plainPgm, CutAfterDigit(plainPgm, plainPgm.size() / 2)},
        {"letter-in-rows.pgm", plainPgm, replaced(plainPgm, " 1", " x", rows(plainPgm) + 40)},
        {"above-maxval.ppm", plainPpm, replaced(plainPpm, " ", " 999", rows(plainPpm) + 40)},
        {"cut-palette.pcx", pcx, Bytes(pcx.begin(), pcx.end() - 300)},
        {"gap-before-palette.pcx", pcx, pcxGap},
        {"rows-narrower-than-width.pcx", pcx, pcxNarrow},
        {"unknown-colour.xpm", xpm, replaced(xpm, " c #", " c zz")},
        {"unknown-pixel-code.xpm", xpm, replaced(xpm, "\"", "\"\x01\x02", xpmRows - 1)},
        {"cut-record.wmf", wmf, Bytes(wmf.begin(), wmf.begin() + std::ptrdiff_t(wmf.size() * 2 / 3 / 2 * 2 + 5))},
        {"image-length-of-32769-values.tif", tif, entryField(257, 4, 32769, 4)},
        {"strip-offsets-without-values.tif", tif, entryField(273, 4, 0, 4)},
        {"entry-of-no-field-type.tif", tif, entryField(297, 2, 0, 2)},
        {"entry-of-type-65535.tif", tif, entryField(297, 2, 0xFFFF, 2)},
        {"blank-entry-before-others.tif", tif, entryField(262, 0, 0, 12)},
        // A page whose drawing meets an operator a flipped bit made.
        {"flipped-operator.pdf", OnePagePdf("0 0 1 rg 10 10 80 80 re f 1 0 0 rg 30 30 40 40 re f"),
         OnePagePdf("0 0 1 rg 10 10 80 80 re f 1 0 0 rg 30 30 40 40 r\x05 f")},
        {"cut-record.emf", emf, Bytes(emf.begin(), emf.begin() + std::ptrdiff_t(emf.size() * 2 / 3 / 4 * 4 + 6))},
        // Pixels whose index lies past the colour map, or that the map does not list.
        {"index-past-map.ras", FourColourSun(1), FourColourSun(9)},
        {"length-beyond-file.ras", FourColourSun(1), FourColourSun(1, 0x80C8)},
        {"index-past-map.tga", FourColourTga(1), FourColourTga(4)},
        {"pixel-not-in-map.xwd", FourColourXwd(1), FourColourXwd(200)},
        // A directory reaching past the pictures; a header taller than the data.
        {"entries-past-data.ico", ico, icoEntries},
        {"rows-past-data.ico", ico, icoRows},
        // A ByteRun1 run reaching past its plane row.
        {"run-past-row.iff", OnePlaneIlbm({0xFF, 0xAA, 0xFF, 0x55}), OnePlaneIlbm({0xFE, 0xAA, 0xFF, 0x55})},
        // More values than the rows take; a "0x" without digits.
        {"extra-values.xbm", xbm, replaced(xbm, "}", ", 0x00, 0x00 }", xbmEnd)},
        {"empty-value.xbm", xbm, replaced(xbm, "0x", "0x, 0x", xbmText.find('{'))},
        {"bytes-between-values.xbm", xbm, replaced(xbm, ",", ",\x7F\xC3+", xbmText.find('{'))},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.damaged.size(), 0u);
        const fs::path folder = Folder("case-" + std::to_string(++n));
        pvtool::Schreiben(folder / ("whole-" + c.name), c.whole);
        pvtool::Schreiben(folder / c.name, c.damaged);
        UseConfig("cfg-damaged-" + std::to_string(n));
        const ProcessRun intact = Convert({folder / ("whole-" + c.name)}, Folder("out-whole-" + std::to_string(n)));
        EXPECT_EQ(intact.status, 0) << intact.out;
        EXPECT_EQ(intact.out.find("error:"), std::string::npos) << intact.out;
        const ProcessRun run = Convert({folder / c.name}, Folder("out-" + std::to_string(n)));
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("error: The file " + c.name), std::string::npos) << run.out;
    }
}

}  // namespace
