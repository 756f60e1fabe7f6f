// Damaged inputs through the command-line converter, per reader: small intact
// files made by ImageMagick are damaged here (pixels missing, checksums
// wrong, sizes the file cannot hold) and converted to PNG in-process. Each
// damaged file is either refused (exit status 1, nothing written) or
// reported (exit status 1, an "error:" line and the part that could be
// read); the intact file converts with exit status 0 and ImageMagick's
// pixels.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "prefs/prefs_test_support.h"
#include "shell/Startup.h"
#include "support/external_tools.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

// The path climbs two levels out of the fixtures folder into examples, so this action list is an
// input of the tests: Convert hands it to the program after -c. It must go on saving a single PNG
// into the destination folder, because ExpectIntactConverts decodes the file found there.
const fs::path kSaveAsPng = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions";

// ---- Damage

void PutLe16(Bytes& b, std::size_t at, UInt32 v) {
    // The low byte goes first and bits above 16 are dropped, so 40 is stored as 28 00. Access
    // through at() makes an offset outside the file throw std::out_of_range, so a damage recipe
    // that no longer fits its file fails the test instead of writing elsewhere.
    b.at(at) = UInt8(v);
    b.at(at + 1) = UInt8(v >> 8);
}
void PutLe32(Bytes& b, std::size_t at, UInt32 v) {
    // Byte i receives bits 8*i and up, so 32767 becomes FF 7F 00 00. The file keeps its length,
    // and the fields after the patched one keep their places.
    for (int i = 0; i < 4; ++i) b.at(at + i) = UInt8(v >> (8 * i));
}
void PutBe32(Bytes& b, std::size_t at, UInt32 v) {
    // The shifts run 24, 16, 8, 0, so a PNG height of 40 becomes 00 00 00 28.
    for (int i = 0; i < 4; ++i) b.at(at + i) = UInt8(v >> (24 - 8 * i));
}
UInt32 Le32(const Bytes& b, std::size_t at) {
    // Each byte is widened to UInt32 before it is shifted. As a plain int, a top byte of 0x80 or
    // more shifted by 24 would run into the sign bit.
    return UInt32(b.at(at)) | UInt32(b.at(at + 1)) << 8 | UInt32(b.at(at + 2)) << 16 | UInt32(b.at(at + 3)) << 24;
}
UInt32 Be32(const Bytes& b, std::size_t at) {
    return UInt32(b.at(at)) << 24 | UInt32(b.at(at + 1)) << 16 | UInt32(b.at(at + 2)) << 8 | UInt32(b.at(at + 3));
}

// The bytes are taken by value, so the caller's intact file stays whole for the next case. The
// minimum matters because resize() to a larger count would append zeros, which would be a
// different damage from a short file.
Bytes Cut(Bytes b, std::size_t n) {
    b.resize(std::min(n, b.size()));
    return b;
}

// PNG chunks: where the chunk of a type starts (its length field), or npos.
std::size_t PngChunk(const Bytes& b, const char* type, std::size_t from = 8) {
    // The default start of 8 skips the PNG signature. A chunk is a 4-byte length, a 4-byte type,
    // the data and a 4-byte checksum, so the type sits at pos + 4. The loop needs 12 bytes at pos,
    // the size of an empty chunk, before it reads there.
    for (std::size_t pos = from; pos + 12 <= b.size();) {
        if (std::memcmp(b.data() + pos + 4, type, 4) == 0) return pos;
        // The stored length counts the data alone; 12 adds the length, type and checksum fields.
        // IHDR at 8 with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
        pos += 12 + Be32(b, pos);
    }
    return std::string::npos;
}
// Sets the chunk's checksum to what its type and data give.
void PngFixCrc(Bytes& b, std::size_t chunk) {
    // The checksum covers type and data but not the length field, hence n + 4 bytes from chunk +
    // 4. For IHDR at 8 with n = 13 that is bytes 12 to 28, and the result is stored big-endian at
    // 29.
    const UInt32 n = Be32(b, chunk);
    PutBe32(b, chunk + 8 + n, UInt32(crc32(0, b.data() + chunk + 4, n + 4)));
}
// Removes a chunk whole.
Bytes PngWithout(Bytes b, const char* type) {
    // Just the first chunk of the type is taken out, with its length, type and checksum fields, so
    // the chunks around it still join up. If the type is absent the copy comes back unchanged.
    const std::size_t c = PngChunk(b, type);
    if (c != std::string::npos) b.erase(b.begin() + std::ptrdiff_t(c), b.begin() + std::ptrdiff_t(c + 12 + Be32(b, c)));
    return b;
}

// "width height" and the samples of a binary PPM (comment lines skipped);
// empty when it is not one.
std::pair<std::string, std::string> Pixels(const std::string& ppm) {
    std::istringstream in(ppm);
    std::string fields[4];
    // The four fields are the magic number, width, height and largest sample value. Comments may
    // stand before each of them, so whitespace and lines that begin with # are skipped before
    // every read.
    for (std::string& f : fields) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        in >> f;
    }
    // Exactly one whitespace byte separates the last header field from the samples. Skipping with
    // std::ws here would also swallow leading samples whose values happen to be 0x0A or 0x20, and
    // the picture would shift.
    in.get();
    // A largest value of 255 means one byte per sample, which the byte-by-byte comparison in
    // ExpectIntactConverts relies on. A 16-bit PPM would hold two bytes per sample and is turned
    // away here.
    if (fields[0] != "P6" || fields[3] != "255") return {};
    return {fields[1] + " " + fields[2], ppm.substr(std::size_t(in.tellg()))};
}

// ---- The fixture

enum class Outcome { kRefused, kReported };

// One way to damage a file. `damage` receives the intact bytes and returns a new file, so the
// cases in a list do not build on each other. `what` goes into the trace of a failing check and is
// the one thing that tells which case failed.
struct Case {
    const char* what;
    std::function<Bytes(const Bytes&)> damage;
    Outcome expected;
};

// A damage the reader must report: `change` made on a copy of the file.
Case ReportedDamage(const char* what, std::function<void(Bytes&)> change) {
    // This turns an edit in place into the copying form Case wants. The edit is moved into the
    // closure, because the Case outlives this call and is run later by ExpectDamagedNoticed.
    return {what,
            [change = std::move(change)](const Bytes& b) {
                // The copy is made on every call, so running the case again starts from the intact
                // bytes again.
                Bytes d = b;
                change(d);
                return d;
            },
            Outcome::kReported};
}

// Tests here make a file with Intact, MadeBy or Seed, prove that it converts, and then pass the
// same bytes to ExpectDamagedNoticed. The proof comes first for a reason: if the intact file
// already failed, exit status 1 for a damaged copy would say nothing about the damage. Every
// conversion goes through Convert, which gives each run its own folder and settings.
class DamagedInputsTest : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the base class has prepared anything, and GoogleTest
        // then leaves out the test body. Nothing in a test may therefore count on running without
        // ImageMagick.
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
        PrefsStoreTest::SetUp();
    }

    // An intact file made by ImageMagick from `arguments` (the last one the
    // target, "<format>:name" or a name with its extension).
    Bytes Intact(const std::vector<std::string>& arguments, const std::string& name) {
        // The argument list is completed with the tool's path in front, and its last entry is
        // redirected into the test's own folder. The format prefix survives this: "tiff:zip.tif"
        // becomes "tiff:" followed by the path of made-zip.tif.
        std::vector<std::string> args{pvtool::kConvert};
        args.insert(args.end(), arguments.begin(), arguments.end());
        const fs::path p = fs::path(root_) / ("made-" + name);
        const std::string target = args.back();
        const std::size_t colon = target.find(':');
        // Keeping the prefix with its colon makes ImageMagick write that format whatever the
        // extension says, as "bmp3:" or "png24:" need. Without a colon the prefix is empty and the
        // extension of the path decides.
        args.back() = (colon != std::string::npos ? target.substr(0, colon + 1) : std::string()) + p.string();
        EXPECT_TRUE(pvtool::Ausfuehren(args)) << name;
        return pvtool::Lesen(p);
    }

    // The 24 x 16 rose as a TIFF file `name` in strips of `rows` rows,
    // compressed as ImageMagick's -compress names it.
    Bytes IntactRoseStrips(const std::string& compress, int rows, const std::string& name) {
        // The picture is 16 rows high, so `rows` sets the number of strips: 16 gives one strip,
        // whose offset sits in the directory entry itself, and 4 gives four, whose offsets lie in
        // a table the entry points to. Tests that patch the entry depend on which of the two they
        // asked for. The "!" forces 24 x 16 without keeping the proportions.
        return Intact({"rose:", "-resize", "24x16!", "-compress", compress, "-define",
                       "tiff:rows-per-strip=" + std::to_string(rows), "tiff:" + name},
                      name);
    }

    // What one conversion left behind. The tests judge it by three independent signs: the exit
    // status, the error lines and whether a picture was written.
    struct Run {
        // Starting at -1 keeps an unset status apart from 0 for success and 1 for noticed damage.
        int status = -1;
        std::vector<std::string> errors;  // the "error:" lines
        // Set when the output folder holds a file other than a "._" companion. `target` has a
        // meaning just in that case and stays empty otherwise.
        bool written = false;
        fs::path target;
        std::string out;
    };

    // pixvane -c save-as-png.actions <file> <folder>, the file holding `bytes`.
    Run Convert(const std::string& name, const Bytes& bytes) {
        // The counter goes up before it is used, so each run has a fresh folder. With a shared
        // folder, the PNG of an earlier run would make a refused file look as if it had been
        // written.
        const fs::path folder = fs::path(root_) / ("run-" + std::to_string(++runs_));
        fs::create_directories(folder / "out");
        const fs::path source = folder / name;
        pvtool::Schreiben(source, bytes);
        const std::string dest = (folder / "out").string();
        const std::vector<std::string> args{"pixvane", "-c", kSaveAsPng.string(), source.string(), dest};
        // The pointers refer into the strings of `args`, so that vector has to stay alive and
        // unchanged until RunMainProgram returns. The closing null pointer follows the convention
        // for argv and is not part of the count, which comes from args.size().
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        std::FILE* capture = std::tmpfile();
        std::FILE* errors = std::tmpfile();
        // The settings are also numbered by run, so that what one conversion stores does not reach
        // the next.
        UseConfig("cfg-" + std::to_string(runs_));
        const pv::shell::MainResult result = pv::shell::RunMainProgram(int(args.size()), argv.data(), capture, errors, true);
        Run run;
        run.status = result.exitStatus;
        // The program left the stream positioned at its end; without rewinding, the loop below
        // would read nothing and no error line would be found.
        std::rewind(capture);
        char buffer[4096];
        // fread returns 0 at the end of the stream, which ends the loop. The last block is usually
        // short, so n bytes are appended and not the whole buffer.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) run.out.append(buffer, n);
        std::fclose(capture);
        std::fclose(errors);
        std::istringstream in(run.out);
        // A line counts when "error: " stands at its very start; rfind with position 0 tests that
        // one place. The same words further along in a line are not taken for a report.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("error: ", 0) == 0) run.errors.push_back(line);
        for (const auto& e : fs::directory_iterator(folder / "out")) {
            const std::string n = e.path().filename().string();
            // Names starting with "._" are the companion files in which macOS metadata is kept
            // beside a picture. Counting one would set `written` for a refused file, or make
            // `target` point at something that is no PNG.
            if (n.rfind("._", 0) == 0) continue;
            run.written = true;
            run.target = e.path();
        }
        return run;
    }

    // The intact file converts with exit status 0, no error line, and the
    // pixels ImageMagick decodes (flattened over black; `orient`: ImageMagick
    // turns the picture as the file's orientation says).
    // `tolerance`: the largest difference of a sample (decoders of lossy
    // data round differently).
    void ExpectIntactConverts(const std::string& name, const Bytes& intact, bool orient = false, int tolerance = 0) {
        // The file is converted, then both the resulting PNG and the original are decoded by
        // ImageMagick to plain PPM samples and compared. An ASSERT in here ends this helper but
        // not the calling test, which goes on to its damaged cases.
        SCOPED_TRACE("intact " + name);
        ASSERT_FALSE(intact.empty());
        const Run run = Convert(name, intact);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(run.errors.empty()) << run.out;
        ASSERT_TRUE(run.written) << run.out;
        // ImageMagick reads its own copy of the bytes, stored under a name that keeps the
        // extension, which it may need to recognise the format.
        const fs::path source = fs::path(root_) / ("intact-" + name);
        pvtool::Schreiben(source, intact);
        std::string ours, theirs;
        // The first image only (a Photoshop file holds its layers after it).
        auto ppm = [](const fs::path& p, bool turn, std::string* out) {
            // "[0]" is ImageMagick's way to name the first image of a file. Without it a file of
            // several images would put several PPM pictures on the output, and Pixels would take
            // the later ones for samples of the first.
            std::vector<std::string> args{pvtool::kConvert, p.string() + "[0]"};
            if (turn) args.push_back("-auto-orient");
            // Transparency is flattened over black and then dropped, and the depth is set to 8
            // bits, so both sides end as three bytes per pixel. The order counts: switching alpha
            // off first would expose the colours hidden under transparent pixels.
            for (const char* a : {"-background", "black", "-alpha", "remove", "-alpha", "off", "-depth", "8", "ppm:-"})
                args.push_back(a);
            return pvtool::Ausfuehren(args, out);
        };
        // The converted PNG is read without turning, since it has to be upright already. The
        // original is turned when `orient` is set, so a reader that ignored the orientation would
        // fail the comparison.
        ASSERT_TRUE(ppm(run.target, false, &ours));
        ASSERT_TRUE(ppm(source, orient, &theirs));
        const auto a = Pixels(ours), b = Pixels(theirs);
        // Sizes are compared before samples: 24 x 16 and 16 x 24 hold equally many bytes and would
        // pass the length check alone. The equal lengths then keep the loop below inside both
        // strings.
        ASSERT_EQ(a.first, b.first) << "the intact file's size is ImageMagick's";
        ASSERT_EQ(a.second.size(), b.second.size());
        int most = 0;
        // The samples pass through UInt8 because char may be signed. Read as a signed value, 0xFF
        // is -1, and its distance from 0 would come out as 1 instead of 255.
        for (std::size_t i = 0; i < a.second.size(); ++i)
            most = std::max(most, std::abs(int(UInt8(a.second[i])) - int(UInt8(b.second[i]))));
        EXPECT_LE(most, tolerance) << "the intact file's pixels are ImageMagick's";
    }

    // Every case: exit status 1 and the outcome expected.
    void ExpectDamagedNoticed(const std::string& name, const Bytes& intact, const std::vector<Case>& cases) {
        // An empty file would be refused for being empty, and every kRefused case would pass
        // without its damage being tested.
        ASSERT_FALSE(intact.empty());
        for (const Case& c : cases) {
            SCOPED_TRACE(name + ": " + c.what);
            const Run run = Convert(name, c.damage(intact));
            // Both outcomes share the status 1 and at least one error line. What separates them is
            // the output folder: a refusal leaves no picture there, a report leaves the readable
            // part.
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_FALSE(run.errors.empty()) << run.out;
            if (c.expected == Outcome::kRefused) {
                EXPECT_FALSE(run.written) << "refused: nothing written\n" << run.out;
            } else {
                EXPECT_TRUE(run.written) << "reported: the part that could be read is written\n" << run.out;
                // The message names the damage, not only the summary.
                EXPECT_TRUE(std::any_of(run.errors.begin(), run.errors.end(),
                                        [](const std::string& l) { return l.find("files not converted") == std::string::npos; }))
                    << run.out;
            }
        }
    }

    // An intact file made by another tool (`arguments`, standard output to
    // the file when `toStdout`, else the last argument is replaced by it).
    Bytes MadeBy(std::vector<std::string> arguments, const std::string& name, bool toStdout) {
        // The argument list is a copy, because its last entry may be overwritten. Tools such as
        // tiffcp take the output name last, so callers pass the placeholder "out". cjpeg has its
        // input name last and writes to standard output, which is why `toStdout` must leave the
        // list alone.
        const fs::path p = fs::path(root_) / ("made-" + name);
        if (toStdout) {
            EXPECT_TRUE(pvtool::Ausfuehren(arguments, p.string())) << name;
        } else {
            arguments.back() = p.string();
            EXPECT_TRUE(pvtool::Ausfuehren(arguments)) << name;
        }
        return pvtool::Lesen(p);
    }

    // A file of the fuzz seeds (formats no tool here writes): it converts
    // with exit status 0 and no error line.
    Bytes Seed(const std::string& folder, const std::string& name) {
        // The file comes from the fuzz corpus two levels above the fixtures. Its result is checked
        // for status, errors and a written picture, but its pixels are not compared with another
        // decoder.
        const Bytes b = pvtool::Lesen(fs::path(PV_FIXTURES_DIR) / ".." / ".." / "fuzz" / "corpus" / folder / name);
        EXPECT_FALSE(b.empty()) << name;
        if (b.empty()) return b;
        SCOPED_TRACE("intact " + name);
        const Run run = Convert(name, b);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(run.errors.empty()) << run.out;
        EXPECT_TRUE(run.written) << run.out;
        return b;
    }

    // Numbers the folders and settings of Convert. GoogleTest creates a new fixture object for
    // each test, so the count starts again at 1 in each of them.
    int runs_ = 0;
};

// A TIFF directory's entry of `tag`: where its value (or the pointer to its
// values) lies, its count and type; 0 when there is none.
struct TiffEntry {
    // Zero can stand for "no entry" because a TIFF file begins with its header, so no directory
    // value can lie at position 0. Callers check it before they subtract from it.
    std::size_t value = 0;
    UInt32 count = 0;
    UInt32 type = 0;
};
// The position returned is that of the entry's last 4 bytes, from which callers reach the rest:
// the tag is at value - 8, the type at value - 6, the count at value - 4. Values that fit in 4
// bytes lie there directly; larger ones lie elsewhere and the field holds their offset. Just the
// first directory is searched.
TiffEntry FindTiffEntry(const Bytes& b, UInt32 tag) {
    // A TIFF file starts with "II" for little-endian or "MM" for big-endian numbers. The search
    // handles both, but the tests patch with PutLe16 and PutLe32 and so depend on the first kind.
    const bool le = b.at(0) == 'I';
    auto u16 = [&](std::size_t a) {
        return le ? UInt32(b.at(a)) | UInt32(b.at(a + 1)) << 8 : UInt32(b.at(a)) << 8 | b.at(a + 1);
    };
    const std::size_t ifd = le ? Le32(b, 4) : Be32(b, 4);
    for (UInt32 i = 0, n = u16(ifd); i < n; ++i) {
        // Entries follow the 2-byte entry count and take 12 bytes each. With the directory at 8,
        // entry 0 starts at 10 and its value field at 18; entry 1 starts at 22.
        const std::size_t e = ifd + 2 + 12 * i;
        if (u16(e) == tag) return {e + 8, le ? Le32(b, e + 4) : Be32(b, e + 4), u16(e + 2)};
    }
    return {};
}

// ---- BMP

TEST_F(DamagedInputsTest, BmpMissingPixelsAndImpossibleSizesAreNoticed) {
    const Bytes rle8 = Intact({"logo:", "-resize", "40x30!", "-colors", "16", "-type", "palette", "-compress", "RLE",
                               "bmp3:rle8.bmp"},
                              "rle8.bmp");
    ASSERT_GT(rle8.size(), 70u);
    ASSERT_EQ(Le32(rle8, 30), 1u) << "ImageMagick wrote 8-bit run-length data";
    const Bytes rgb = Intact({"rose:", "-resize", "24x16!", "bmp3:rgb.bmp"}, "rgb.bmp");
    // 54 bytes of headers, then 16 rows of 24 * 3 = 72 bytes. 72 is a multiple of 4, so the rows
    // need no padding, and the cuts below can be worked out from the row size alone.
    ASSERT_EQ(rgb.size(), 54u + 24 * 3 * 16);
    ExpectIntactConverts("rle8.bmp", rle8);
    ExpectIntactConverts("rgb.bmp", rgb);

    // Position 10 of a BMP holds the offset of the pixel data. The cut in the middle of the codes
    // is measured from there, so it cannot fall into the headers or the colour table.
    const std::size_t rleData = Le32(rle8, 10);
    ExpectDamagedNoticed("rle8.bmp", rle8,
                         {
                             // Header and part of the colour table only: no pixel data.
                             {"67 bytes, no pixels", [](const Bytes& b) { return Cut(b, 67); }, Outcome::kRefused},
                             {"a width of 32,767 that the codes cannot hold",
                              [](const Bytes& b) {
                                  Bytes d = b;
                                  // Width is the 4-byte field at 18 and height the one at 22. The
                                  // pixel data are left as they were, so the header alone claims
                                  // the impossible size.
                                  PutLe32(d, 18, 32767);
                                  return d;
                              },
                              Outcome::kRefused},
                             {"codes cut off before the end of the picture",
                              [rleData](const Bytes& b) { return Cut(b, rleData + (b.size() - rleData) / 2); },
                              Outcome::kReported},
                             {"a height of zero",
                              [](const Bytes& b) {
                                  Bytes d = b;
                                  PutLe32(d, 22, 0);
                                  return d;
                              },
                              Outcome::kRefused},
                         });
    // The amount left decides the outcome. 54 + 72 * 5 + 7 = 421 bytes hold five whole rows, so
    // the file is reported and those rows are written. 54 + 10 = 64 bytes do not hold even one row
    // of 72, so it is refused.
    ExpectDamagedNoticed("rgb.bmp", rgb,
                         {
                             {"rows cut off", [](const Bytes& b) { return Cut(b, 54 + 24 * 3 * 5 + 7); },
                              Outcome::kReported},
                             {"no pixel row at all", [](const Bytes& b) { return Cut(b, 54 + 10); },
                              Outcome::kRefused},
                             {"a width of 32,767",
                              [](const Bytes& b) {
                                  Bytes d = b;
                                  PutLe32(d, 18, 32767);
                                  return d;
                              },
                              Outcome::kRefused},
                             {"a negative width",
                              [](const Bytes& b) {
                                  Bytes d = b;
                                  // Read as a signed 32-bit number, 0xFFFFFFF0 is -16; read as
                                  // unsigned it would be a width of over four thousand million.
                                  // Neither reading may lead to a picture.
                                  PutLe32(d, 18, 0xFFFFFFF0u);
                                  return d;
                              },
                              Outcome::kRefused},
                         });
}

// ---- PNG

TEST_F(DamagedInputsTest, PngBadChecksumsMissingDataAndImpossibleHeadersAreNoticed) {
    const Bytes rgb = Intact({"rose:", "-resize", "24x16!", "png24:rgb.png"}, "rgb.png");
    const Bytes palette = Intact({"logo:", "-resize", "24x16!", "-colors", "8", "png8:palette.png"}, "palette.png");
    ASSERT_NE(PngChunk(rgb, "IHDR"), std::string::npos);
    ASSERT_NE(PngChunk(palette, "PLTE"), std::string::npos);
    ExpectIntactConverts("rgb.png", rgb);
    ExpectIntactConverts("palette.png", palette);
    // An ancillary chunk whose checksum is wrong is ignored, as libpng does.
    {
        Bytes d = Intact({"rose:", "-resize", "24x16!", "-set", "comment", "hello", "png24:text.png"}, "text.png");
        const std::size_t text = PngChunk(d, "tEXt");
        ASSERT_NE(text, std::string::npos);
        // This is the first checksum byte, right after the chunk's data. XOR with a non-zero value
        // changes the byte whatever it was, so the checksum is sure to be wrong.
        d[text + 8 + Be32(d, text)] ^= 0x55;
        ExpectIntactConverts("text.png", d);
    }

    // Patches one header field, with `field` counted from the start of the chunk's data: 0 is the
    // width, 4 the height, 12 the interlace method. `width` is the field's size in bytes, 4 or 1,
    // and not a picture width.
    auto ihdr = [](const Bytes& b, std::size_t field, UInt32 value, int width, bool fixCrc) {
        Bytes d = b;
        const std::size_t c = PngChunk(d, "IHDR");
        if (width == 4) PutBe32(d, c + 8 + field, value);
        else d.at(c + 8 + field) = UInt8(value);
        // With the checksum recomputed, the reader gets as far as the bad value itself. Left
        // stale, the checksum is what is being tested.
        if (fixCrc) PngFixCrc(d, c);
        return d;
    };
    // Two of the cases enlarge the height of 16. Under the old checksum the header cannot be
    // believed and the file is refused; 32 with a matching checksum is a valid header over data
    // for 16 rows, so those rows are written and the shortage is reported.
    ExpectDamagedNoticed(
        "rgb.png", rgb,
        {
            {"the height changed under the header's checksum",
             [&](const Bytes& b) { return ihdr(b, 4, 40, 4, false); }, Outcome::kRefused},
            {"an image data checksum broken",
             [](const Bytes& b) {
                 Bytes d = b;
                 const std::size_t c = PngChunk(d, "IDAT");
                 // The byte changed is the second one of the checksum, so the compressed data stay
                 // whole and the mismatch is the sole damage.
                 d.at(c + 8 + Be32(d, c) + 1) ^= 0x10;
                 return d;
             },
             Outcome::kReported},
            {"image data cut off", [](const Bytes& b) { return Cut(b, PngChunk(b, "IDAT") + 8 + Be32(b, PngChunk(b, "IDAT")) / 2); },
             Outcome::kReported},
            {"no image data", [](const Bytes& b) { return Cut(b, PngChunk(b, "IDAT")); }, Outcome::kRefused},
            // The pixels are whole, but the file ends inside its last chunk.
            {"the end chunk cut off", [](const Bytes& b) { return Cut(b, b.size() - 2); }, Outcome::kReported},
            {"a width of zero", [&](const Bytes& b) { return ihdr(b, 0, 0, 4, true); }, Outcome::kRefused},
            {"an undefined interlace method", [&](const Bytes& b) { return ihdr(b, 12, 2, 1, true); },
             Outcome::kRefused},
            {"a height larger than the data holds", [&](const Bytes& b) { return ihdr(b, 4, 32, 4, true); },
             Outcome::kReported},
        });
    ExpectDamagedNoticed("palette.png", palette,
                         {
                             {"no palette", [](const Bytes& b) { return PngWithout(b, "PLTE"); }, Outcome::kRefused},
                             {"a palette checksum broken",
                              [](const Bytes& b) {
                                  Bytes d = b;
                                  // The first byte of the colour table changes while its checksum
                                  // stays. The table is still there and usable, so this is
                                  // reported, whereas a palette image without a table has no
                                  // colours to show and is refused.
                                  d.at(PngChunk(d, "PLTE") + 8) ^= 0x01;
                                  return d;
                              },
                              Outcome::kReported},
                         });
}

// ---- TGA

TEST_F(DamagedInputsTest, TgaMissingPixelsAreNoticed) {
    const Bytes raw = Intact({"rose:", "-resize", "24x16!", "-compress", "none", "tga:raw.tga"}, "raw.tga");
    const Bytes rle = Intact({"rose:", "-resize", "24x16!", "-compress", "RLE", "tga:rle.tga"}, "rle.tga");
    ASSERT_EQ(raw.at(2), 2) << "uncompressed true colour";
    ASSERT_EQ(rle.at(2), 10) << "run-length true colour";
    // ImageMagick leaves the rows in file order and notes the orientation.
    ExpectIntactConverts("raw.tga", raw, true);
    ExpectIntactConverts("rle.tga", rle, true);
    // 18 header bytes, six rows of 24 * 3 = 72 bytes and 5 bytes more: 455 bytes, ending inside
    // the seventh row.
    ExpectDamagedNoticed("raw.tga", raw,
                         {{"rows cut off", [](const Bytes& b) { return Cut(b, 18 + 24 * 3 * 6 + 5); },
                           Outcome::kReported}});
    ExpectDamagedNoticed("rle.tga", rle,
                         {{"packets cut off", [](const Bytes& b) { return Cut(b, 18 + (b.size() - 18) / 2); },
                           Outcome::kReported}});
}

// ---- TIFF

TEST_F(DamagedInputsTest, TiffMissingAndDamagedStripsAreNoticed) {
    // One strip of deflated rows, and one of PackBits rows, at the end of the
    // file (ImageMagick writes the directory first).
    const Bytes zip = IntactRoseStrips("zip", 16, "zip.tif");
    const Bytes packbits = IntactRoseStrips("rle", 16, "packbits.tif");
    ExpectIntactConverts("zip.tif", zip);
    ExpectIntactConverts("packbits.tif", packbits);
    // Where the directory keeps the strip's offset and byte count (one LONG
    // each, in the entry itself).
    auto entries = [](const Bytes& b, std::size_t& offset, std::size_t& count) {
        // A stricter search than FindTiffEntry: strip offsets (273) and byte counts (279) are
        // accepted when their type is 4, a LONG. For another type the position stays 0 and the
        // assertions in the loop below stop the test, since PutLe32 would overwrite more than a
        // 2-byte value.
        const bool le = b.at(0) == 'I';
        auto u16 = [&](std::size_t a) {
            return le ? UInt32(b.at(a)) | UInt32(b.at(a + 1)) << 8 : UInt32(b.at(a)) << 8 | b.at(a + 1);
        };
        const std::size_t ifd = le ? Le32(b, 4) : Be32(b, 4);
        for (UInt32 i = 0, n = u16(ifd); i < n; ++i) {
            const std::size_t e = ifd + 2 + 12 * i;
            if (u16(e) == 273 && u16(e + 2) == 4) offset = e + 8;
            if (u16(e) == 279 && u16(e + 2) == 4) count = e + 8;
        }
    };
    for (const auto& [name, intact] : {std::pair<std::string, Bytes>{"zip.tif", zip}, {"packbits.tif", packbits}}) {
        std::size_t offset = 0, count = 0;
        entries(intact, offset, count);
        ASSERT_NE(offset, 0u) << name;
        ASSERT_NE(count, 0u) << name;
        ASSERT_EQ(intact.at(0), 'I') << name;
        ExpectDamagedNoticed(name, intact,
                             {{"the strip's data cut to half",
                               [count](const Bytes& b) {
                                   Bytes d = b;
                                   // The file keeps its length and the directory claims less data,
                                   // so the reader has to notice that the rows ran out within the
                                   // stated count and not at the end of the file.
                                   PutLe32(d, count, Le32(d, count) / 2);
                                   return d;
                               },
                               Outcome::kReported},
                              {"the strip outside the file",
                               [offset](const Bytes& b) {
                                   Bytes d = b;
                                   // 1000 bytes past the end, so no byte of the strip can be read.
                                   // The picture's size is still known from the directory, which
                                   // is why a picture is expected along with the report.
                                   PutLe32(d, offset, UInt32(d.size() + 1000));
                                   return d;
                               },
                               Outcome::kReported}});
    }
}

// ---- SGI

TEST_F(DamagedInputsTest, SgiMissingRowsAndOverlongRunsAreNoticed) {
    const Bytes rle = Intact({"rose:", "-resize", "24x16!", "-compress", "RLE", "sgi:rle.sgi"}, "rle.sgi");
    const Bytes raw = Intact({"rose:", "-resize", "24x16!", "-compress", "none", "sgi:raw.sgi"}, "raw.sgi");
    ASSERT_EQ(rle.at(2), 1) << "run-length rows";
    ASSERT_EQ(raw.at(2), 0) << "verbatim rows";
    ExpectIntactConverts("rle.sgi", rle);
    ExpectIntactConverts("raw.sgi", raw);
    auto width = [](const Bytes& b, UInt32 w) {
        Bytes d = b;
        // SGI headers are big-endian; the width is the 2-byte field at 6. Setting 20 leaves the
        // packed rows at 24 pixels, so their runs go past the end of a row.
        d.at(6) = UInt8(w >> 8);
        d.at(7) = UInt8(w);
        return d;
    };
    ExpectDamagedNoticed("rle.sgi", rle,
                         {{"rows cut off", [](const Bytes& b) { return Cut(b, b.size() - b.size() / 4); },
                           Outcome::kReported},
                          {"a width narrower than the runs", [&](const Bytes& b) { return width(b, 20); },
                           Outcome::kReported}});
    // A 512-byte header is followed by one plane of 24 * 16 = 384 bytes per channel. The cut at
    // 512 + 768 + 30 = 1310 keeps two planes whole, and of the third one row and 6 bytes.
    ExpectDamagedNoticed("raw.sgi", raw,
                         {{"the last channel cut off", [](const Bytes& b) { return Cut(b, 512 + 24 * 16 * 2 + 30); },
                           Outcome::kReported}});
}

// ---- JPEG and GIF

TEST_F(DamagedInputsTest, JpegAndGifDataCutOffAreNoticed) {
    const Bytes jpeg = Intact({"rose:", "-resize", "48x32!", "-quality", "90", "jpeg:cut.jpg"}, "cut.jpg");
    const Bytes gif = Intact({"rose:", "-resize", "48x32!", "gif:cut.gif"}, "cut.gif");
    // JPEG decoders may round differently, so samples may differ by up to 3. The GIF beside it has
    // to match exactly.
    ExpectIntactConverts("cut.jpg", jpeg, false, 3);
    ExpectIntactConverts("cut.gif", gif);
    ExpectDamagedNoticed("cut.jpg", jpeg,
                         {{"entropy data cut off", [](const Bytes& b) { return Cut(b, b.size() * 2 / 3); },
                           Outcome::kReported}});
    ExpectDamagedNoticed("cut.gif", gif,
                         {{"image data cut off", [](const Bytes& b) { return Cut(b, b.size() * 2 / 3); },
                           Outcome::kReported},
                          // The sub-blocks end with an end code before the
                          // last row: the image data stop early.
                          {"a taller image than its data",
                           [](const Bytes& b) {
                               Bytes d = b;
                               // The image descriptor (0x2C) follows the
                               // header, the colour table and extensions.
                               std::size_t i = 13 + ((d.at(10) & 0x80) ? 3 * (std::size_t(2) << (d.at(10) & 7)) : 0);
                               // The image descriptor has no fixed place, so the extensions before
                               // it are stepped over. The start is 13, for the signature and
                               // screen descriptor, plus the global colour table if bit 7 of byte
                               // 10 is set: low bits of 5 mean 2 << 5 = 64 colours, 192 bytes, and
                               // a start at 205.
                               while (i < d.size() && d.at(i) == 0x21) {
                                   // Skips the 0x21 and the label byte. Sub-blocks follow, each a
                                   // length byte and that many bytes, until a length of 0, which
                                   // the step after the loop passes.
                                   i += 2;
                                   while (i < d.size() && d.at(i) != 0) i += d.at(i) + 1;
                                   ++i;
                               }
                               if (i + 9 < d.size() && d.at(i) == 0x2C) {
                                   // Both heights go from 32 to 40, in the image descriptor and in
                                   // the screen descriptor at 8. If the image alone grew it would
                                   // reach beyond the screen, which is a different fault from data
                                   // that end early.
                                   PutLe16(d, i + 7, 40);
                                   PutLe16(d, 8, 40);
                               }
                               return d;
                           },
                           Outcome::kReported}});
    // Three frames, the second beyond the logical screen; the file cut
    // inside the third one's image descriptor.
    const Bytes frames = Seed("gif", "frame_outside.gif");
    // The positions used below belong to this very file. If the seed is replaced, the size and the
    // descriptor's 0x2C at 0x43 fail here first, before the cuts land in the wrong place.
    ASSERT_EQ(frames.size(), 83u);
    ASSERT_EQ(frames.at(0x43), 0x2C);
    ExpectDamagedNoticed("frames.gif", frames,
                         {{"an image descriptor cut off", [](const Bytes& b) { return Cut(b, 0x49); },
                           Outcome::kReported},
                          {"a local colour table cut off",
                           [](const Bytes& b) {
                               Bytes d = Cut(b, 0x4F);
                               // The descriptor starts at 0x43, so its flags byte is at 0x4C. 0x87
                               // sets bit 7 for a local table and gives 2 << 7 = 256 colours, or
                               // 768 bytes; the cut at 0x4F leaves 2 of them.
                               d.at(0x4C) = 0x87;  // a table of 256 entries
                               return d;
                           },
                           Outcome::kReported}});
}

// ---- TIFF: check values, LZW codes and tiles

TEST_F(DamagedInputsTest, TiffBrokenChecksLzwCodesAndTilesAreNoticed) {
    const Bytes zip = IntactRoseStrips("zip", 16, "zip.tif");
    const Bytes lzw = IntactRoseStrips("lzw", 16, "lzw.tif");
    const Bytes lzwStrips = IntactRoseStrips("lzw", 4, "lzw4.tif");
    // 32 x 32 pixels divide into exactly four tiles of 16 x 16, without partly filled tiles at the
    // edges. The count of four is asserted further down, and the recipes for the tiles index into
    // that table.
    const Bytes plain = Intact({"rose:", "-resize", "32x32!", "-compress", "none", "tiff:plain.tif"}, "plain.tif");
    ExpectIntactConverts("zip.tif", zip);
    ExpectIntactConverts("lzw.tif", lzw);
    ExpectIntactConverts("lzw4.tif", lzwStrips);
    ASSERT_FALSE(plain.empty());
    // Tiles of 16 x 16, deflated and plain, made by libtiff's tiffcp.
    const fs::path source = fs::path(root_) / "plain-source.tif";
    pvtool::Schreiben(source, plain);
    const Bytes zipTiles =
        MadeBy({"/usr/bin/tiffcp", "-t", "-w", "16", "-l", "16", "-c", "zip", source.string(), "out"}, "tiles.tif",
               false);
    const Bytes plainTiles =
        MadeBy({"/usr/bin/tiffcp", "-t", "-w", "16", "-l", "16", "-c", "none", source.string(), "out"},
               "plain-tiles.tif", false);
    ExpectIntactConverts("tiles.tif", zipTiles);
    ExpectIntactConverts("plain-tiles.tif", plainTiles);

    // The one strip's offset and byte count (a LONG each, in the entry).
    auto strip = [](const Bytes& b) {
        // Reads the strip's position and length as stored in the entries. This holds when there is
        // one strip with LONG fields; with more strips the same 4 bytes would be a pointer to a
        // table, hence the checks for a count of 1 below.
        const TiffEntry o = FindTiffEntry(b, 273), c = FindTiffEntry(b, 279);
        return std::pair<std::size_t, std::size_t>{Le32(b, o.value), Le32(b, c.value)};
    };
    ASSERT_EQ(zip.at(0), 'I');
    ASSERT_EQ(FindTiffEntry(zip, 273).count, 1u);
    ASSERT_EQ(FindTiffEntry(lzw, 273).count, 1u);
    ASSERT_EQ(FindTiffEntry(lzwStrips, 273).count, 4u);
    ExpectDamagedNoticed("zip.tif", zip,
                         {
                             // The rows inflate whole; the stream's Adler-32 after them is wrong.
                             {"the check value after the last row broken",
                              [&](const Bytes& b) {
                                  Bytes d = b;
                                  const auto [offset, count] = strip(d);
                                  // offset + count - 1 is the last byte of the strip, which is the
                                  // last byte of the zlib stream's check value. The compressed
                                  // rows before it are untouched.
                                  d.at(offset + count - 1) ^= 0x5A;
                                  return d;
                              },
                              Outcome::kReported},
                         });
    // A field the pixels depend on, stored with a type no writer gives it.
    auto retype = [](const Bytes& b, UInt32 tag, UInt32 type) {
        Bytes d = b;
        const TiffEntry e = FindTiffEntry(d, tag);
        // The type field lies 6 bytes before the value field. Types 2, 5 and 12 are ASCII,
        // RATIONAL and DOUBLE; the value bytes stay as they are, so a reader that ignored the type
        // would still show the picture. A missing tag leaves the copy unchanged.
        if (e.value != 0) PutLe16(d, e.value - 6, type);
        return d;
    };
    ExpectDamagedNoticed("zip.tif", zip,
                         {
                             {"the compression stored as text", [&](const Bytes& b) { return retype(b, 259, 2); },
                              Outcome::kRefused},
                             {"the strip offset stored as a fraction", [&](const Bytes& b) { return retype(b, 273, 5); },
                              Outcome::kRefused},
                             {"the width stored as a double", [&](const Bytes& b) { return retype(b, 256, 12); },
                              Outcome::kRefused},
                         });
    ExpectDamagedNoticed("lzw.tif", lzw,
                         {
                             // The codes stop at the byte count before the last row.
                             {"the strip's byte count halved",
                              [&](const Bytes& b) {
                                  Bytes d = b;
                                  const std::size_t count = FindTiffEntry(d, 279).value;
                                  PutLe32(d, count, Le32(d, count) / 2);
                                  return d;
                              },
                              Outcome::kReported},
                         });
    ExpectDamagedNoticed("lzw4.tif", lzwStrips,
                         {
                             // An End of Information code where the third strip's data begins.
                             {"a strip that ends at once",
                              [&](const Bytes& b) {
                                  Bytes d = b;
                                  const TiffEntry o = FindTiffEntry(d, 273);
                                  // With four strips the entry holds a pointer to a table of
                                  // LONGs. The inner read gets the table's position, + 8 selects
                                  // its third element, and the outer read gets the place of that
                                  // strip's data.
                                  const std::size_t third = Le32(d, Le32(d, o.value) + 8);
                                  // Clear (256) and End of Information (257) as 9-bit codes.
                                  d.at(third) = 0x80;
                                  // The codes are packed from the highest bit down: 100000000 and
                                  // 100000001 join to 10000000 01000000 01, which is 80 40 40 with
                                  // the rest filled by zeros. A strip starting this way ends
                                  // before giving a single pixel.
                                  d.at(third + 1) = 0x40;
                                  d.at(third + 2) = 0x40;
                                  return d;
                              },
                              Outcome::kReported},
                         });
    // A palette image whose colour map the file ends inside.
    const Bytes palette = Intact({"logo:", "-resize", "24x16!", "-colors", "16", "-type", "palette", "-compress",
                                  "zip", "tiff:palette.tif"},
                                 "palette.tif");
    ExpectIntactConverts("palette.tif", palette, false, 1);
    ASSERT_NE(FindTiffEntry(palette, 320).value, 0u);
    ExpectDamagedNoticed("palette.tif", palette,
                         {{"the colour map beyond the end of the file",
                           [](const Bytes& b) {
                               Bytes d = b;
                               // The map is moved to 20 bytes before the end, room for ten 2-byte
                               // values, while a map needs three per colour. The pixel indices
                               // stay readable, so a picture is still expected.
                               PutLe32(d, FindTiffEntry(d, 320).value, UInt32(d.size() - 20));
                               return d;
                           },
                           Outcome::kReported}});
    auto tileOffsets = [](const Bytes& b) { return FindTiffEntry(b, 324); };
    ASSERT_EQ(tileOffsets(zipTiles).count, 4u);
    ASSERT_EQ(tileOffsets(plainTiles).count, 4u);
    ExpectDamagedNoticed("tiles.tif", zipTiles,
                         {
                             {"a tile beyond the end of the file",
                              [&](const Bytes& b) {
                                  Bytes d = b;
                                  const std::size_t table = Le32(d, tileOffsets(d).value);
                                  // + 4 picks the second of the four offsets, so the other three
                                  // tiles remain good and their part of the picture can be
                                  // written.
                                  PutLe32(d, table + 4, UInt32(d.size() + 4096));
                                  return d;
                              },
                              Outcome::kReported},
                             {"a tile's check value broken",
                              [&](const Bytes& b) {
                                  Bytes d = b;
                                  // tiffcp writes the byte counts as SHORTs.
                                  const TiffEntry counts = FindTiffEntry(d, 325);
                                  // Four byte counts do not fit into the entry's 4 bytes as SHORTs
                                  // or as LONGs, so the value is a pointer in both cases. The type
                                  // decides how wide the first element is read.
                                  const std::size_t table = Le32(d, counts.value);
                                  const std::size_t first =
                                      counts.type == 3 ? (d.at(table) | d.at(table + 1) << 8) : Le32(d, table);
                                  // Start of the first tile plus its length, minus 2: a byte
                                  // within the 4-byte check value that closes the tile's zlib
                                  // stream. The deflated pixels stay intact.
                                  d.at(Le32(d, Le32(d, tileOffsets(d).value)) + first - 2) ^= 0x33;
                                  return d;
                              },
                              Outcome::kReported},
                         });
    ExpectDamagedNoticed("plain-tiles.tif", plainTiles,
                         {
                             // tiffcp puts the directory last: the tile is moved instead.
                             {"the last tile running past the end of the file",
                              [&](const Bytes& b) {
                                  Bytes d = b;
                                  const std::size_t table = Le32(d, tileOffsets(d).value);
                                  // + 12 is the fourth offset. An uncompressed tile takes 16 * 16
                                  // * 3 = 768 bytes, and from the new place the file has 100 left.
                                  // Cutting the file short instead would remove the directory at
                                  // its end.
                                  PutLe32(d, table + 12, UInt32(d.size() - 100));
                                  return d;
                              },
                              Outcome::kReported},
                         });
}

// ---- TIFF: plain and fax strips, samples the directory lost

TEST_F(DamagedInputsTest, TiffPlainAndFaxStripsOutsideTheFileAreNoticed) {
    const Bytes plain8 = IntactRoseStrips("none", 16, "plain8.tif");
    const Bytes plain16 = Intact({"rose:", "-resize", "24x16!", "-depth", "16", "-compress", "none", "-define",
                                  "tiff:rows-per-strip=16", "tiff:plain16.tif"},
                                 "plain16.tif");
    const Bytes g4 = Intact({"logo:", "-resize", "64x48!", "-threshold", "50%", "-type", "bilevel", "-compress",
                             "group4", "-define", "tiff:rows-per-strip=48", "tiff:g4.tif"},
                            "g4.tif");
    const Bytes zip = IntactRoseStrips("zip", 16, "zip.tif");
    const Bytes lzw = IntactRoseStrips("lzw", 16, "lzw.tif");
    for (const auto& [name, intact] : {std::pair<std::string, Bytes>{"plain8.tif", plain8},
                                       {"plain16.tif", plain16}, {"g4.tif", g4}}) {
        // 16-bit samples become their high byte; ImageMagick rounds.
        ExpectIntactConverts(name, intact, false, name == "plain16.tif" ? 1 : 0);
        // The recipes below write little-endian LONGs straight into the entry. They are right for
        // this byte order, one strip and type 4, and these three checks make sure of that.
        ASSERT_EQ(intact.at(0), 'I') << name;
        ASSERT_EQ(FindTiffEntry(intact, 273).count, 1u) << name;
        ASSERT_EQ(FindTiffEntry(intact, 273).type, 4u) << name;
        ExpectDamagedNoticed(name, intact, {ReportedDamage("the strip outside the file", [](Bytes& d) {
                                 PutLe32(d, FindTiffEntry(d, 273).value, UInt32(d.size() + 1000));
                             })});
    }
    for (const auto& [name, intact] :
         {std::pair<std::string, Bytes>{"plain8.tif", plain8}, {"plain16.tif", plain16}}) {
        ExpectDamagedNoticed(name, intact, {ReportedDamage("the file ending inside the strip's rows", [](Bytes& d) {
                                 // From the new offset 40 bytes are left, less than one row: 72
                                 // bytes at 8 bits per sample, 144 at 16. The fax file is not in
                                 // this loop because its strip is compressed and its rows have no
                                 // fixed length.
                                 PutLe32(d, FindTiffEntry(d, 273).value, UInt32(d.size() - 40));
                             })});
    }
    // The rows inflate whole, but the stream stops before its Adler-32 check.
    ExpectDamagedNoticed("zip.tif", zip, {ReportedDamage("the stream's check value cut off", [](Bytes& d) {
                             const std::size_t count = FindTiffEntry(d, 279).value;
                             // The check value is the stream's last 4 bytes, so a count smaller by
                             // 4 ends the strip right after the deflated rows.
                             PutLe32(d, count, Le32(d, count) - 4);
                         })});
    // The BitsPerSample entry overwritten (an unknown tag of no known type in
    // its place): a colour picture must state its sample size.
    ExpectDamagedNoticed("lzw.tif", lzw, {ReportedDamage("the sample size lost from the directory", [](Bytes& d) {
                             // value - 8 is the start of the entry, where the tag stands, with the
                             // type 2 bytes on. The entry is renamed and not removed, so the
                             // directory's entry count and the places of its other entries still
                             // hold.
                             const std::size_t e = FindTiffEntry(d, 258).value - 8;
                             PutLe16(d, e, 465);
                             PutLe16(d, e + 2, 11313);
                         })});
}

// JPEG strips of planes stored apart, made by libtiff's tiffcp: RGB planes
// read as ImageMagick reads them; YCbCr planes (which neither libtiff nor
// ImageMagick reads back) are refused with a message, not shown wrong.
TEST_F(DamagedInputsTest, TiffJpegInSeparatePlanes) {
    if (!pvtool::Vorhanden("/usr/bin/tiffcp")) GTEST_SKIP() << "tiffcp is missing";
    const Bytes plain = Intact({"rose:", "-resize", "48x32!", "-compress", "none", "tiff:plain.tif"}, "plain.tif");
    const fs::path source = fs::path(root_) / "plain-source.tif";
    pvtool::Schreiben(source, plain);
    // tiffcp's "jpeg:r" keeps the samples as RGB, while plain "jpeg" converts colour pictures to
    // YCbCr. This one letter makes the difference between the file that must convert and the one
    // that must be refused.
    const Bytes rgb = MadeBy({"/usr/bin/tiffcp", "-c", "jpeg:r", "-p", "separate", source.string(), "out"},
                             "planes-rgb.tif", false);
    const Bytes ycbcr =
        MadeBy({"/usr/bin/tiffcp", "-c", "jpeg", "-p", "separate", source.string(), "out"}, "planes-ycbcr.tif", false);
    ASSERT_NE(FindTiffEntry(rgb, 284).value, 0u);
    ASSERT_EQ(rgb.at(FindTiffEntry(rgb, 284).value), 2);  // PlanarConfiguration 2
    ExpectIntactConverts("planes-rgb.tif", rgb, false, 3);
    // The conversion is called directly, not through ExpectDamagedNoticed, because the file is
    // undamaged and a particular message is required. A refusal for some other reason would not
    // pass.
    const Run run = Convert("planes-ycbcr.tif", ycbcr);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_FALSE(run.written) << run.out;
    EXPECT_TRUE(std::any_of(run.errors.begin(), run.errors.end(), [](const std::string& l) {
        return l.find("YCbCr in separate planes") != std::string::npos;
    })) << run.out;
}

// BitsPerSample stored as LONG values, as some writers do: read as libtiff
// reads them.
TEST_F(DamagedInputsTest, TiffBitsPerSampleStoredAsLongReadsAsImageMagickDoes) {
    const Bytes rgb = Intact({"rose:", "-resize", "24x16!", "-compress", "none", "tiff:rgb.tif"}, "rgb.tif");
    const Bytes grey = Intact({"rose:", "-resize", "24x16!", "-colorspace", "gray", "-compress", "none",
                               "tiff:grey.tif"},
                              "grey.tif");
    const Bytes rgb16 = Intact({"rose:", "-resize", "24x16!", "-depth", "16", "-compress", "none", "tiff:rgb16.tif"},
                               "rgb16.tif");
    // The values as LONGs: inline for one, appended to the file for more.
    auto asLong = [](const Bytes& b) {
        // Rewrites the entry from SHORT to LONG without changing the numbers, so that the result
        // is a valid file and not a damaged one. New values go at the end, which leaves existing
        // offsets in the file correct.
        Bytes d = b;
        const TiffEntry e = FindTiffEntry(d, 258);
        EXPECT_EQ(e.type, 3u);
        std::vector<UInt32> values;
        // One SHORT lies in the entry itself, as for the grey picture. The three of an RGB picture
        // take 6 bytes, more than the 4 there, so the entry points to them.
        if (e.count == 1) {
            values.push_back(d.at(e.value) | d.at(e.value + 1) << 8);
        } else {
            const std::size_t at = Le32(d, e.value);
            for (UInt32 i = 0; i < e.count; ++i) values.push_back(d.at(at + 2 * i) | d.at(at + 2 * i + 1) << 8);
        }
        PutLe16(d, e.value - 6, 4);
        if (values.size() == 1) {
            PutLe32(d, e.value, values[0]);
        } else {
            // TIFF wants values to begin at an even offset, so an odd file length gets a padding
            // byte. The new pointer is taken after that and before the values are appended, when
            // the size is still their starting place.
            if (d.size() % 2) d.push_back(0);
            PutLe32(d, e.value, UInt32(d.size()));
            for (UInt32 v : values) {
                d.resize(d.size() + 4);
                PutLe32(d, d.size() - 4, v);
            }
        }
        return d;
    };
    for (const auto& [name, intact] :
         {std::pair<std::string, Bytes>{"rgb.tif", rgb}, {"grey.tif", grey}, {"rgb16.tif", rgb16}}) {
        ASSERT_EQ(intact.at(0), 'I') << name;
        // ImageMagick decodes the rewritten file too, so both programs face the LONG values. The
        // 16-bit picture may differ by 1 where one side rounds and the other keeps the high byte.
        ExpectIntactConverts("long-" + name, asLong(intact), false, name == "rgb16.tif" ? 1 : 0);
    }
}

// ---- PSD

TEST_F(DamagedInputsTest, PsdMergedImageCutShortIsNoticed) {
    const Bytes rle = Intact({"rose:", "-resize", "24x16!", "-compress", "RLE", "psd:rle.psd"}, "rle.psd");
    const Bytes raw = Intact({"rose:", "-resize", "24x16!", "-compress", "none", "psd:raw.psd"}, "raw.psd");
    ExpectIntactConverts("rle.psd", rle);
    ExpectIntactConverts("raw.psd", raw);
    // The merged image is the file's last section: its last rows go first.
    ASSERT_NE(rle.size(), raw.size()) << "run-length rows (with their count table)";
    ExpectDamagedNoticed("rle.psd", rle,
                         {{"packed rows cut off", [](const Bytes& b) { return Cut(b, b.size() - 30); },
                           Outcome::kReported}});
    // 24 * 5 = 120 bytes are the last five rows of the third plane. Red and green stay whole and
    // blue keeps 11 of its 16 rows.
    ExpectDamagedNoticed("raw.psd", raw,
                         {{"the blue plane cut short", [](const Bytes& b) { return Cut(b, b.size() - 24 * 5); },
                           Outcome::kReported}});
}

// ---- PICT

TEST_F(DamagedInputsTest, PictOpcodesCutShortAreNoticed) {
    const Bytes rgb = Intact({"rose:", "-resize", "24x16!", "pict:rgb.pict"}, "rgb.pict");
    const Bytes palette = Intact({"logo:", "-resize", "40x30!", "-colors", "16", "-type", "palette", "pict:pal.pict"},
                                 "pal.pict");
    ExpectIntactConverts("rgb.pict", rgb);
    // The colour table's 16-bit entries: ImageMagick takes their high byte.
    ExpectIntactConverts("pal.pict", palette, false, 1);
    // The two cuts test different things: three quarters of the file loses pixel rows, while
    // taking off the last 2 bytes loses just the closing opcode word. The second picture may look
    // complete and must be reported all the same.
    for (const auto& [name, intact] : {std::pair<std::string, Bytes>{"rgb.pict", rgb}, {"pal.pict", palette}})
        ExpectDamagedNoticed(name, intact,
                             {{"the pixel rows cut off", [](const Bytes& b) { return Cut(b, b.size() * 3 / 4); },
                               Outcome::kReported},
                              {"no end-of-picture opcode", [](const Bytes& b) { return Cut(b, b.size() - 2); },
                               Outcome::kReported}});

    // netpbm's picture: its pixel opcode overwritten with zeros (no-ops) up
    // to a 0xFFFF word that is no end: a reserved opcode whose long length
    // runs past the picture.
    const Bytes netpbm = Seed("pict", "netpbm.pict");
    ASSERT_EQ(netpbm.size(), 728u);
    // Opcodes here are 2 bytes, big-endian, so the low byte 0x98 is at 565 and the opcode starts
    // at 564. The recipe below zeroes the 13 bytes from 564 to 576, which is right for this seed
    // alone.
    ASSERT_EQ(netpbm.at(564 + 1), 0x98);  // PackBitsRect
    ExpectDamagedNoticed("netpbm.pict", netpbm,
                         {{"the pixel opcode overwritten",
                           [](const Bytes& b) {
                               Bytes d = b;
                               std::fill(d.begin() + 564, d.begin() + 577, UInt8(0));
                               return d;
                           },
                           Outcome::kReported}});
    // A QuickTime JPEG whose image description lost its width: the stream
    // states its own size and is drawn as ImageMagick draws it.
    const Bytes jpeg = Seed("pict", "im_jpeg.pict");
    ASSERT_EQ(jpeg.size(), 1130u);
    ASSERT_EQ(std::string(jpeg.begin() + 0x282, jpeg.begin() + 0x286), "jpeg");
    Bytes breit = jpeg;
    // This is the high byte of a big-endian 16-bit width, so 0x0010 turns into 0xFF10, or 65296.
    // The file counts as intact here: a reader that trusted the description over the JPEG stream
    // would get the size wrong and fail the comparison.
    breit.at(0x29E) = 0xFF;  // width 16 becomes 0xFF10
    ExpectIntactConverts("no-width.pict", breit);
}

// ---- JPEG restart intervals

TEST_F(DamagedInputsTest, JpegBrokenRestartIntervalsAreNoticed) {
    if (!pvtool::Vorhanden("/usr/bin/cjpeg")) GTEST_SKIP() << "cjpeg is missing";
    const Bytes ppm = Intact({"rose:", "-resize", "48x32!", "ppm:rose.ppm"}, "rose.ppm");
    ASSERT_FALSE(ppm.empty());
    const fs::path source = fs::path(root_) / "rose-source.ppm";
    pvtool::Schreiben(source, ppm);
    // A restart marker after every row of blocks.
    const Bytes jpeg =
        MadeBy({"/usr/bin/cjpeg", "-restart", "1B", "-quality", "90", source.string()}, "restart.jpg", true);
    ExpectIntactConverts("restart.jpg", jpeg, false, 3);
    auto restart = [](const Bytes& b, int n) {
        // Finds restart marker number n, counted from 0; the search starts after the 2-byte start
        // marker. n is lowered just when a marker matched, because it stands last in the && chain.
        // Zero means there is none, which cannot be mistaken for a position since the loop begins
        // at 2.
        for (std::size_t i = 2; i + 1 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7 && n-- == 0) return i;
        return std::size_t(0);
    };
    ASSERT_NE(restart(jpeg, 1), 0u);
    ExpectDamagedNoticed("restart.jpg", jpeg,
                         {{"a restart marker out of order",
                           [&](const Bytes& b) {
                               Bytes d = b;
                               const std::size_t i = restart(d, 1);
                               // Restart markers run from 0xD0 to 0xD7 and then begin again.
                               // Adding 3 modulo 8 stays within that range but is never the
                               // expected number: 0xD1 becomes 0xD4.
                               d.at(i + 1) = UInt8(0xD0 + ((d.at(i + 1) - 0xD0 + 3) & 7));
                               return d;
                           },
                           Outcome::kReported},
                          {"a restart marker missing",
                           [&](const Bytes& b) {
                               Bytes d = b;
                               const std::size_t i = restart(d, 1);
                               // Both bytes are overwritten, not erased, so the file keeps its
                               // length and the later markers their places. The decoder meets two
                               // zero bytes of data where it expects the marker.
                               d.at(i) = 0x00;
                               d.at(i + 1) = 0x00;
                               return d;
                           },
                           Outcome::kReported}});
}

// ---- Fax files and RIFF

TEST_F(DamagedInputsTest, FaxPagesAndRiffPlanesCutShortAreNoticed) {
    // A raw Group 3 page 1,728 pixels wide, ending with its end-of-page codes.
    const Bytes page = Intact({"logo:", "-resize", "1728x40!", "-threshold", "50%", "-type", "bilevel",
                               "g3:page.g3"},
                              "page.g3");
    ASSERT_GT(page.size(), 200u);
    {
        SCOPED_TRACE("intact page.g3");
        // This page is checked for status and error lines, without the pixel comparison that
        // ExpectIntactConverts would make.
        const Run run = Convert("page.g3", page);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(run.errors.empty()) << run.out;
    }
    ExpectDamagedNoticed("page.g3", page,
                         {{"the page cut in the middle", [](const Bytes& b) { return Cut(b, b.size() / 2); },
                           Outcome::kReported},
                          {"codes overwritten",
                           [](const Bytes& b) {
                               Bytes d = b;
                               // Twelve bytes of ones are laid over the codes from a third of the
                               // way in. The length is unchanged and the end-of-page codes remain,
                               // so the damage shows in the codes alone. The check for more than
                               // 200 bytes above keeps the range inside the page.
                               for (std::size_t i = d.size() / 3; i < d.size() / 3 + 12; ++i) d[i] = 0xFF;
                               return d;
                           },
                           Outcome::kReported}});
    const Bytes tiles = Seed("fax", "kachel.c4");
    ExpectDamagedNoticed("kachel.c4", tiles,
                         {{"tiles cut off", [](const Bytes& b) { return Cut(b, b.size() - b.size() / 4); },
                           Outcome::kReported}});
    const Bytes winfax = Seed("fax", "kurz.fxm");
    ExpectDamagedNoticed("kurz.fxm", winfax,
                         {{"the stream cut off", [](const Bytes& b) { return Cut(b, b.size() - 10); },
                           Outcome::kReported}});
    // The two RIFF seeds lose 5 and 2 bytes at the end. Such small cuts show that a loss within
    // the last row or record is enough to be reported.
    const Bytes records = Seed("riff", "colour-records.rif");
    const Bytes plainRiff = Seed("riff", "grey-plain.rif");
    ExpectDamagedNoticed("colour-records.rif", records,
                         {{"the blue plane's records cut off", [](const Bytes& b) { return Cut(b, b.size() - 5); },
                           Outcome::kReported}});
    ExpectDamagedNoticed("grey-plain.rif", plainRiff,
                         {{"rows cut off", [](const Bytes& b) { return Cut(b, b.size() - 2); },
                           Outcome::kReported}});
}

// SFF records carry no row count: a file cut between two records shows
// only through the headers' page count and page length.
TEST_F(DamagedInputsTest, SffCutBetweenRecordsIsNoticedByTheHeaders) {
    const Bytes sff = Seed("fax", "seiten.sff");
    ASSERT_EQ(Le32(sff, 0), 0x66666653u);  // "Sfff"
    ASSERT_EQ(sff.at(8), 2);                // two pages
    // The 16-bit number at 10 gives the place of the first page header, and the byte 254 there
    // marks it as one. Following the pointer keeps the test independent of the length of the
    // document header.
    const std::size_t first = sff.at(10) | sff.at(11) << 8;
    ASSERT_EQ(sff.at(first), 254);
    // Where each record of the first page ends, and the second page's header.
    std::vector<std::size_t> ends;
    // A page header is its marker, a length byte and that many bytes, so this is where the page's
    // first record begins.
    std::size_t pos = first + 2 + sff.at(first + 1);
    while (pos < sff.size() && sff.at(pos) != 254) {
        // The first byte tells how long a record is. 255 has a length byte after it; 217 to 253
        // stand alone; 1 to 216 are themselves the number of bytes that follow, so 5 moves on by
        // 6; 0 is followed by a 16-bit length, so 0, 44, 1 moves on by 3 + 300.
        const UInt8 art = sff.at(pos);
        if (art == 255) pos += 2 + sff.at(pos + 1);
        else if (art >= 217) pos += 1;
        else pos += art != 0 ? 1 + art : 3 + (sff.at(pos + 1) | sff.at(pos + 2) << 8);
        ends.push_back(pos);
    }
    ASSERT_GT(ends.size(), 4u);
    // The last record of page one ends where the walk stopped. The check that 254 stands there
    // proves that it stopped at a second page header and not at the end of the file.
    const std::size_t second = ends.back();
    ASSERT_EQ(sff.at(second), 254);
    // One page of ten rows, its length stated in its header.
    Bytes one = Cut(sff, second);
    // The cut file would still announce two pages, which is the damage tested further down. With
    // the count set to 1 and the page length to 10 it becomes consistent, and the conversion below
    // confirms that it passes without an error.
    PutLe16(one, 8, 1);
    PutLe16(one, first + 8, 10);
    {
        SCOPED_TRACE("intact one page");
        const Run run = Convert("one.sff", one);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(run.errors.empty()) << run.out;
    }
    ExpectDamagedNoticed("seiten.sff", sff,
                         {{"the second page cut off", [second](const Bytes& b) { return Cut(b, second); },
                           Outcome::kReported}});
    // ends[2] is the end of the third record, so what remains consists of whole records and the
    // page length of 10 is the one sign of the loss. The earlier check for more than four ends
    // makes this a real cut.
    ExpectDamagedNoticed("one.sff", one,
                         {{"rows cut off between two records", [&](const Bytes& b) { return Cut(b, ends[2]); },
                           Outcome::kReported}});
}

// Two variants of the format go through the same check. Seed converts each one intact first, so
// the report for the copy that is 2 bytes shorter comes from the cut.
TEST_F(DamagedInputsTest, Z32RowsCutOffAreNoticed) {
    for (const char* name : {"raw8.z32", "bits1.z32"}) {
        const Bytes z32 = Seed("bmprelatives", name);
        ASSERT_GT(z32.size(), 796u) << name;
        ExpectDamagedNoticed(name, z32,
                             {{"the last row cut short", [](const Bytes& b) { return Cut(b, b.size() - 2); },
                               Outcome::kReported}});
    }
}

}  // namespace
