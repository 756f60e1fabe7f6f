// Rewriting the metadata segments of a JPEG file in place: the new values
// read back by exiftool, the image data untouched (djpeg decodes the same
// pixels), old segments dropped only when asked, new ones placed after the
// file's own application segments, and the file left as it was on failure.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsRecords.h"
#include "../platform/files_test_util.h"
#include "../support/external_tools.h"
#include "../support/jpeg_segments.h"

namespace {

// Checks two things against command line tools: metadata written into an existing JPEG, and the
// EXIF thumbnail made from a pixel buffer. The fixture encodes a small picture, splices in a fixed
// run of old segments, and keeps both the resulting bytes and their decoded pixels as the
// reference. Each rewrite test fills an argument record for that file, calls the writer, then
// walks the segments, asks exiftool for the values and compares the image with the reference. The
// thumbnail test stands apart from the fixture: it paints a pattern into a buffer and a PPM at
// once and compares the thumbnail with ImageMagick's resize.
constexpr const char* kDjpeg = "/usr/bin/djpeg";
constexpr const char* kCjpeg = "/usr/bin/cjpeg";
constexpr const char* kExiftool = "/usr/bin/exiftool";

using pvtest::Segment;
using pvtest::Noise;
using pvtest::Segments;

std::vector<UInt8> Bytes(const std::string& s) { return std::vector<UInt8>(s.begin(), s.end()); }

// Builds one segment. The big-endian length counts its own two bytes but not the marker, so a
// 12-byte payload is stored as 00 0E. Payloads above 65533 bytes would not fit the field.
std::vector<UInt8> Encode(UInt8 marker, const std::vector<UInt8>& payload) {
    const std::size_t n = payload.size() + 2;
    std::vector<UInt8> s{0xFF, marker, UInt8(n >> 8), UInt8(n)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

// The bytes from the first segment that is not APPn or COM to the end.
std::vector<UInt8> ImageData(const std::vector<UInt8>& f) {
    // Starts behind the two-byte start marker, which has no length field.
    std::size_t pos = 2;
    // Four bytes must remain, since marker and length are both read. The step adds 2 because the
    // length leaves out the marker bytes.
    while (pos + 4 <= f.size() && f[pos] == 0xFF && ((f[pos + 1] >= 0xE0 && f[pos + 1] <= 0xEF) || f[pos + 1] == 0xFE))
        pos += 2 + ((std::size_t(f[pos + 2]) << 8) | f[pos + 3]);
    // A last length that points past the end would put the iterator out of range; the clamp
    // returns an empty vector then.
    return std::vector<UInt8>(f.begin() + long(std::min(pos, f.size())), f.end());
}

// A minimal little-endian EXIF block whose single entry is the camera make. The count goes into
// one byte, so the text with its NUL must stay below 256 bytes.
std::vector<UInt8> ExifWithMake(const char* make) {
    std::vector<UInt8> b{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x0F, 0x01, 2, 0};
    const UInt32 n = UInt32(std::strlen(make) + 1);
    // The 26 is the text's offset counted from 'II': 20 bytes above plus 12 here make 32, less the
    // 6 of the "Exif" prefix. Adding or removing bytes before the text means changing it.
    b.insert(b.end(), {UInt8(n), 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0});
    b.insert(b.end(), make, make + n);
    return b;
}

// The format text goes in unescaped, so it must not contain characters that are special in XML.
std::string Xmp(const char* format) {
    return std::string("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                       "rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>") +
           format + "</dc:format></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

std::vector<UInt8> XmpPayload(const char* format) {
    // The explicit length of 29 keeps the NUL that ends the 28-character identifier; without it
    // the packet would not be preceded by the full XMP signature.
    std::vector<UInt8> p = Bytes(std::string("http://ns.adobe.com/xap/1.0/", 29));
    const std::string x = Xmp(format);
    p.insert(p.end(), x.begin(), x.end());
    return p;
}

// The handle's size is the text length and no terminator is stored. The caller disposes of the
// handle.
Handle TextHandle(const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
        closedir(d);
    }
    // readdir returns names in no fixed order, so two listings can only be compared once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test its own copy of the spliced file. Tests may damage or replace the target freely,
// because original_ and before.ppm hold the reference.
class JpegRewrite : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so the tests can assume
        // that all three tools exist.
        if (!pvtool::Vorhanden(kDjpeg) || !pvtool::Vorhanden(kCjpeg) || !pvtool::Vorhanden(kExiftool))
            GTEST_SKIP() << "djpeg, cjpeg or exiftool missing";
        // A plain JPEG by cjpeg, then the segments of a real-world file
        // spliced in after its JFIF APP0: Adobe APP14, EXIF, XMP, two ICC
        // chunks and an unrelated APP2, APP13 and a comment.
        std::string ppm = "P6\n37 23\n255\n";
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) ppm += {char(x * 6), char(y * 11), char((x * y) & 0xFF)};
        pvtest::WriteBytes(home_.path("in.ppm"), ppm);
        const std::string plain = home_.path("plain.jpg");
        ASSERT_TRUE(pvtool::Ausfuehren({kCjpeg, "-quality", "80", home_.path("in.ppm")}, plain));
        const std::vector<UInt8> f = pvtest::ReadVector(plain);
        // Guards the length bytes read next and the slice up to the end of APP0.
        ASSERT_GT(f.size(), 20u);
        // Start marker, APP0 marker, then the stored length. With the usual length of 16 this
        // gives 20, the offset that the refusal test writes as 2 + 18.
        const std::size_t app0End = 2 + 2 + ((std::size_t(f[4]) << 8) | f[5]);
        std::vector<UInt8> file(f.begin(), f.begin() + long(app0End));
        // The length 14 is needed because the literal contains a NUL: 12 bytes of identifier, the
        // chunk number at index 12 and the chunk total at index 13.
        std::vector<UInt8> icc1 = Bytes(std::string("ICC_PROFILE\0\1\2", 14)), icc2 = icc1;
        // Only the chunk number changes; both chunks state a total of 2.
        icc2[12] = 2;
        icc1.insert(icc1.end(), 100, 'p');
        icc2.insert(icc2.end(), 11, 'q');
        std::vector<UInt8> adobe = Bytes(std::string("Adobe\0\144\0\0\0\0\1", 12));
        // This order is what the expected marker lists below are built on. The unrelated APP2
        // stands between the two ICC chunks, so a rewrite cannot treat the APP2 run as one block
        // of profile data.
        for (const auto& s : {Encode(0xEE, adobe), Encode(0xE1, ExifWithMake("OldMake")),
                              Encode(0xE1, XmpPayload("image/old")), Encode(0xE2, icc1),
                              Encode(0xE2, Bytes("MPF-ish data")), Encode(0xE2, icc2),
                              Encode(0xED, Bytes(std::string("Photoshop 3.0\0008BIM\4\4\0\0\0\0\0\0", 26))),
                              Encode(0xFE, Bytes("old comment"))})
            file.insert(file.end(), s.begin(), s.end());
        file.insert(file.end(), f.begin() + long(app0End), f.end());
        original_ = file;
        target_ = home_.path("photo.jpg");
        pvtest::WriteBytes(target_, file);
        // The reference is decoded from the spliced file, not from the plain one, so both decodes
        // see the same kind of input, Adobe segment included.
        ASSERT_TRUE(pvtool::Ausfuehren({kDjpeg, "-pnm", target_}, home_.path("before.ppm")));
    }

    // The tag's value; with every, all occurrences, one per line.
    std::string Tag(const std::string& name, bool every = false) const {
        std::string out;
        // Three -s options make exiftool print the bare value without a tag name. A tag that is
        // absent therefore comes back as an empty string.
        std::vector<std::string> args{kExiftool, "-s", "-s", "-s", "-" + name, target_};
        // Position 1 is right behind the program name, which has to stay first.
        if (every) args.insert(args.begin() + 1, "-a");
        pvtool::Ausfuehren(args, &out);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Compares twice: the decoded pixels, and the raw bytes from the first segment that is neither
    // APPn nor COM. The second check also catches a re-encoding that happens to decode alike. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void ExpectSamePixels() const {
        ASSERT_TRUE(pvtool::Ausfuehren({kDjpeg, "-pnm", target_}, home_.path("after.ppm")));
        EXPECT_EQ(pvtest::ReadBytes(home_.path("before.ppm")), pvtest::ReadBytes(home_.path("after.ppm")));
        EXPECT_EQ(ImageData(original_), ImageData(pvtest::ReadVector(target_)));
    }

    // Sets just the file and its type. The tests add the data and replace flags they need to the
    // returned copy.
    Jpegmetadatenargumente Arguments() const {
        Jpegmetadatenargumente a;
        a.datei = pvtest::SpecOf(target_);
        a.dateityp = FourCC("JPEG");
        return a;
    }

    pvtest::TempHome home_;
    std::string target_;
    // The spliced file as SetUp wrote it. Tests write it back or compare with it and do not modify
    // it.
    std::vector<UInt8> original_;
};

// Markers of the file's segments before the frame (APP0 … COM).
std::vector<UInt8> Markers(const std::vector<Segment>& segs) {
    std::vector<UInt8> m;
    for (const Segment& s : segs)
        if ((s.marker >= 0xE0 && s.marker <= 0xEF) || s.marker == 0xFE) m.push_back(s.marker);
    return m;
}

// Runs every combination on a freshly restored file and compares the complete marker order, so
// both a segment wrongly dropped and one wrongly placed show up.
TEST_F(JpegRewrite, ReplaceAndInsertCases) {
    struct Case {
        const char* name;
        std::string comment;
        bool replaceComments;
        std::size_t profileLength;
        bool replaceProfile;
        bool exif;
        std::string xmp;
        bool replaceXmp;
        std::vector<UInt8> markers;  // the application and comment segments afterwards
    };
    // Old file: E0 EE E1(Exif) E1(XMP) E2 E2 E2 ED FE.
    const std::vector<UInt8> old{0xE0, 0xEE, 0xE1, 0xE1, 0xE2, 0xE2, 0xE2, 0xED, 0xFE};
    // Takes the new segments first and the kept ones second, but returns the kept ones in front.
    // Both are copies, so old stays intact for the next row.
    auto with = [&](std::vector<UInt8> tail, std::vector<UInt8> keep) {
        keep.insert(keep.end(), tail.begin(), tail.end());
        return keep;
    };
    // A kept old segment stays in its place and new ones follow the last kept one. Replacing the
    // profile also drops the unrelated APP2, while the EXIF row shows the old EXIF going without
    // any flag and the XMP, also an E1, staying. The profile length 32001 is one byte over a full
    // chunk and so yields two E2 segments.
    const Case cases[] = {
        {"comment added", "new comment", false, 0, false, false, "", false, with({0xFE}, old)},
        {"comment replaced", "new comment", true, 0, false, false, "", false,
         with({0xFE}, {0xE0, 0xEE, 0xE1, 0xE1, 0xE2, 0xE2, 0xE2, 0xED})},
        {"odd profile replaces every APP2", "", false, 32001, true, false, "", false,
         with({0xE2, 0xE2}, {0xE0, 0xEE, 0xE1, 0xE1, 0xED, 0xFE})},
        {"new EXIF replaces the old", "", false, 0, false, true, "", false,
         with({0xE1}, {0xE0, 0xEE, 0xE1, 0xE2, 0xE2, 0xE2, 0xED, 0xFE})},
        {"XMP removed alone", "", false, 0, false, false, "", true, {0xE0, 0xEE, 0xE1, 0xE2, 0xE2, 0xE2, 0xED, 0xFE}},
        {"XMP replaced", "", false, 0, false, false, Xmp("image/new"), true,
         with({0xE1}, {0xE0, 0xEE, 0xE1, 0xE2, 0xE2, 0xE2, 0xED, 0xFE})},
        {"everything", "all new", true, 65, true, true, Xmp("image/new"), true,
         {0xE0, 0xEE, 0xED, 0xE1, 0xE2, 0xE1, 0xFE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case has rewritten the file, so each case starts from the original bytes
        // again.
        pvtest::WriteBytes(target_, original_);
        // The argument record holds bare pointers into these two vectors, so they have to live
        // until the call returns.
        const std::vector<UInt8> profile = Noise(c.profileLength, 11);
        const std::vector<UInt8> exif = ExifWithMake("NewMake");
        Jpegmetadatenargumente a = Arguments();
        // A null handle means there is no new comment, whatever the replace flag says.
        a.kommentar = c.comment.empty() ? nullptr : TextHandle(c.comment);
        a.kommentareersetzen = c.replaceComments;
        a.profil = c.profileLength ? profile.data() : nullptr;
        a.profillaenge = SInt32(c.profileLength);
        a.profilersetzen = c.replaceProfile;
        a.exif = c.exif ? exif.data() : nullptr;
        a.exiflaenge = c.exif ? SInt32(exif.size()) : 0;
        a.xmp = c.xmp.empty() ? nullptr : TextHandle(c.xmp);
        a.xmpersetzen = c.replaceXmp;
        const std::vector<std::string> before = Listing(home_.work());
        EXPECT_EQ(0, Metadateninjpegdateieinfuegen(a));
        EXPECT_EQ(before, Listing(home_.work()));  // no temporary file left
        // The handles still belong to the test after the call and are released here.
        if (a.kommentar) DisposeHandle(a.kommentar);
        if (a.xmp) DisposeHandle(a.xmp);

        const std::vector<Segment> segs = Segments(pvtest::ReadVector(target_));
        EXPECT_EQ(c.markers, Markers(segs));
        ExpectSamePixels();
        // Looks at the last comment segment because the old one is still in front when comments
        // are added rather than replaced. For the same reason exiftool is asked for all
        // occurrences.
        if (!c.comment.empty()) {
            std::vector<UInt8> last;
            for (const Segment& s : segs)
                if (s.marker == 0xFE) last = s.payload;
            EXPECT_EQ(Bytes(c.comment), last);
            EXPECT_NE(std::string::npos, Tag("File:Comment", true).find(c.comment));
        }
        if (c.exif) {
            EXPECT_EQ("NewMake", Tag("EXIF:Make"));
        }
        if (!c.xmp.empty()) {
            EXPECT_EQ("image/new", Tag("XMP:Format"));
        } else if (c.replaceXmp) {
            // Replacing with no new packet amounts to removal, so nothing may be left to read.
            EXPECT_EQ("", Tag("XMP:Format"));
        }
        if (c.profileLength) {
            std::string icc;
            pvtool::Ausfuehren({kExiftool, "-b", "-ICC_Profile", target_}, &icc);
            // exiftool joins the chunks again, so equality proves their numbering and order as
            // well as their content.
            EXPECT_EQ(profile, Bytes(icc));
            // Chunks at their exact length: no pad byte joins the profile.
            std::vector<std::size_t> sizes;
            for (const Segment& s : segs)
                if (s.marker == 0xE2) sizes.push_back(s.payload.size());
            // An exact multiple of 32000 ends in a full chunk, not in an empty one. Here 32001
            // leaves 1 and 65 leaves 65.
            const std::size_t last = c.profileLength % 32000 ? c.profileLength % 32000 : 32000;
            // The 14 bytes are the ICC identifier, chunk number and total, giving 15 and 79 for
            // the two lengths used. Both cases replace the old profile, so the last E2 is the new
            // profile's last chunk.
            EXPECT_EQ(14 + last, sizes.back());
        }
    }
}

TEST_F(JpegRewrite, IptcRecordBecomesAnApp13Segment) {
    std::vector<UInt8> iim{0x1C, 2, 0, 0, 2, 0, 2};
    for (const auto& [dataset, value] : {std::pair<UInt8, std::string>{120, "A new caption"}, {80, "By me"}}) {
        // The high byte of the dataset length is fixed at 0, which limits the values to 255 bytes.
        iim.insert(iim.end(), {0x1C, 2, dataset, 0, UInt8(value.size())});
        iim.insert(iim.end(), value.begin(), value.end());
    }
    Handle record = nullptr;
    Anpaauswerten(iim.data(), SInt32(iim.size()), record, 0, Str255("photo.jpg"), false, false, false);
    // Stops here if no record was made, since the later checks would then say nothing about IPTC.
    ASSERT_NE(nullptr, record);
    Jpegmetadatenargumente a = Arguments();
    a.iptc = record;
    a.iptcersetzen = true;
    EXPECT_EQ(0, Metadateninjpegdateieinfuegen(a));
    EXPECT_EQ("A new caption", Tag("IPTC:Caption-Abstract"));
    EXPECT_EQ("By me", Tag("IPTC:By-line"));
    const std::vector<UInt8> markers = Markers(Segments(pvtest::ReadVector(target_)));
    // Exactly one APP13 means that the old one went and the new one was not split or doubled.
    EXPECT_EQ(1, std::count(markers.begin(), markers.end(), UInt8(0xED)));
    ExpectSamePixels();
    Exitiptchdl(record);
}

TEST_F(JpegRewrite, RefusalsLeaveTheFileAsItWas) {
    // Extension and type: ".txt" typed 'JPEG' is taken, ".jpx" typed 'jp2 ' is not.
    const std::string txt = home_.path("photo.txt");
    const std::string jpx = home_.path("photo.jpx");
    pvtest::WriteBytes(txt, original_);
    pvtest::WriteBytes(jpx, original_);
    Handle comment = TextHandle("c");
    Jpegmetadatenargumente a = Arguments();
    a.kommentar = comment;
    a.datei = pvtest::SpecOf(txt);
    EXPECT_EQ(0, Metadateninjpegdateieinfuegen(a));
    // Counterpart to the refusals: the accepted file must really have changed, so a zero result
    // from a call that did nothing would be noticed.
    EXPECT_NE(original_, pvtest::ReadVector(txt));
    a.datei = pvtest::SpecOf(jpx);
    a.dateityp = FourCC("jp2 ");
    // The content is the same valid JPEG as before, so the refusal comes from the name and type
    // alone.
    EXPECT_EQ(-1, Metadateninjpegdateieinfuegen(a));
    EXPECT_EQ(original_, pvtest::ReadVector(jpx));
    DisposeHandle(comment);

    struct Case {
        const char* name;
        std::vector<UInt8> file;
        std::size_t commentLength;
        OSErr want;
    };
    std::vector<UInt8> junk = original_;
    // Offset 20 is where the segment after APP0 begins; the walk finds 0x00 there instead of 0xFF.
    junk.insert(junk.begin() + 2 + 18, 0x00);  // inside the APP0 length chain: a byte that is no marker
    // Keeps the start marker and APP0 only, so the marker chain is intact but ends without a frame
    // or scan.
    std::vector<UInt8> noImage(original_.begin(), original_.begin() + 2 + 18);
    // The longest comment that fits is 65533 bytes: 65534 plus the 2 length bytes is 65536, one
    // more than 16 bits hold. That case expects paramErr, while files that cannot be parsed give
    // -1.
    const Case cases[] = {
        {"broken marker chain", junk, 5, -1},
        {"no image data", noImage, 5, -1},
        {"comment too long for a segment", original_, 65534, paramErr},
        {"not a JPEG at all", Bytes("GIF89a........"), 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pvtest::WriteBytes(target_, c.file);
        const std::vector<std::string> before = Listing(home_.work());
        Handle h = TextHandle(std::string(c.commentLength, 'x'));
        Jpegmetadatenargumente b = Arguments();
        b.kommentar = h;
        EXPECT_EQ(c.want, Metadateninjpegdateieinfuegen(b));
        EXPECT_EQ(c.file, pvtest::ReadVector(target_));
        // The folder is compared as well, because a failed rewrite must not leave a temporary file
        // behind.
        EXPECT_EQ(before, Listing(home_.work()));
        DisposeHandle(h);
    }
}

TEST_F(JpegRewrite, NothingToWriteLeavesTheFileAlone) {
    Jpegmetadatenargumente a = Arguments();
    a.kommentareersetzen = true;  // replacing alone, without new data, is no reason to rewrite
    // Having nothing to write counts as success, and the old comment survives although the flag
    // asks for replacement.
    EXPECT_EQ(0, Metadateninjpegdateieinfuegen(a));
    EXPECT_EQ(original_, pvtest::ReadVector(target_));
}

}  // namespace

namespace {

// A photo-like pattern: red across, green down, slow blue waves.
UInt8 Musterwert(int x, int y, int w, int h, int kanal) {
    // Runs from 0 in the first column to 255 in the last, so w must be greater than 1; the same
    // holds for h below.
    if (kanal == 0) return UInt8(x * 255 / (w - 1));
    if (kanal == 1) return UInt8(y * 255 / (h - 1));
    // Stays between 28 and 228, so the conversion to a byte cannot wrap.
    return UInt8(128 + 100 * std::sin(9.42 * x / w) * std::cos(6.28 * y / h));
}

// The thumbnail fits the source into its box (200 x 200, or exactly 160 x
// 120 with black bars under the small-thumbnail setting) and shows the
// source as ImageMagick's Lanczos resize of it does: the mean difference of
// every column of the picture stays small, its edges included. Large
// sources (four times the box and more) are reduced by block means first,
// with blocks cut short at the right and bottom edges.
TEST(JpegExifThumbnail, FitsTheSourceIntoTheBoxAsImageMagickScalesIt) {
    if (!pvtool::AlleVorhanden({kDjpeg, pvtool::kConvert})) GTEST_SKIP() << "djpeg or ImageMagick missing";
    pvtest::TempHome home;
    // The fitted side is rounded: 1003 * 200 / 1701 is 117.9 and gives 118, 1000 * 160 / 3000 is
    // 53.3 and gives 53.
    const struct {
        int w, h;
        bool klein;
        int boxW, boxH, fitW, fitH;  // the thumbnail, the picture in it
    } faelle[] = {
        {400, 300, false, 200, 150, 200, 150},   // twice the box: drawn directly
        {1701, 1003, false, 200, 118, 200, 118},  // reduced by 4, short blocks at both edges
        {3000, 1000, true, 160, 120, 160, 53},    // reduced by 9, bars above and below
    };
    Speichereinstellungen einstellungen{};
    // Puts the global settings pointer back even when an ASSERT leaves the test early. It is
    // declared after the local settings and so destroyed before them, which means the pointer
    // never outlives what it points to.
    struct Zuruecksetzen {
        Speichereinstellungen* vorher = G_saveprefsptr;
        ~Zuruecksetzen() { G_saveprefsptr = vorher; }
    } zuruecksetzen;
    G_saveprefsptr = &einstellungen;
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::to_string(f.w) + " x " + std::to_string(f.h));
        Speicherwortsetzen(einstellungen, kSpJpegkleineminiatur, f.klein ? 1 : 0);
        GWorldPtr source = nullptr;
        ASSERT_EQ(0, PrvNewGWorld(&source, f.w, f.h, 32, nullptr));
        std::string ppm = "P6\n" + std::to_string(f.w) + " " + std::to_string(f.h) + "\n255\n";
        {
            // The block ends the lock before the thumbnail routine gets the buffer.
            pv::bridges::GWorldLock lock(source);
            UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(source));
            for (int y = 0; y < f.h; ++y)
                for (int x = 0; x < f.w; ++x) {
                    // Rows are addressed through the row bytes, which may be larger than four
                    // times the width.
                    UInt8* p = base + std::size_t(y) * std::size_t(PrvGetRowBytes(source)) + std::size_t(x) * 4;
                    p[0] = 255;
                    // One assignment feeds both the buffer, behind its leading byte, and the PPM,
                    // so the two scalers get identical samples.
                    for (int k = 0; k < 3; ++k) ppm += char(p[1 + k] = Musterwert(x, y, f.w, f.h, k));
                }
        }
        Ptr data = nullptr;
        SInt32 length = 0, width = 0, height = 0;
        Exifthumbnailerzeugen(source, data, length, width, height, nullptr, false);
        PrvDisposeGWorld(&source);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(f.boxW, width);
        EXPECT_EQ(f.boxH, height);
        ASSERT_GT(length, 4);
        const std::string thumb = home.path("thumb.jpg"), src = home.path("source.ppm"), ref = home.path("ref.ppm");
        // Copies the data into a file before the pointer is disposed of.
        pvtest::WriteBytes(thumb, std::vector<UInt8>(data, data + length));
        DisposePtr(data);
        pvtest::WriteBytes(src, ppm);
        std::string got, want;
        ASSERT_TRUE(pvtool::Ausfuehren({kDjpeg, "-pnm", thumb}, &got));
        // The exclamation mark makes ImageMagick use exactly this size instead of adjusting it to
        // the aspect ratio.
        const std::string size = std::to_string(f.fitW) + "x" + std::to_string(f.fitH) + "!";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, src, "-filter", "Lanczos", "-resize", size, "ppm:" + ref}));
        want = std::string(reinterpret_cast<const char*>(pvtest::ReadVector(ref).data()), pvtest::ReadVector(ref).size());
        const std::string head = "P6\n" + std::to_string(f.boxW) + " " + std::to_string(f.boxH) + "\n255\n";
        ASSERT_EQ(0u, got.find(head));
        // Together with the check on the reference's size this keeps the raw pointer reads below
        // inside both strings.
        ASSERT_EQ(got.size(), head.size() + std::size_t(f.boxW * f.boxH * 3));
        const std::string refHead = "P6\n" + std::to_string(f.fitW) + " " + std::to_string(f.fitH) + "\n255\n";
        ASSERT_EQ(want.size(), refHead.size() + std::size_t(f.fitW * f.fitH * 3));
        const auto* g = reinterpret_cast<const UInt8*>(got.data() + head.size());
        const auto* r = reinterpret_cast<const UInt8*>(want.data() + refHead.size());
        // Integer halves: for 53 rows in 120 the top bar is 33 rows high and the bottom bar 34.
        const int top = (f.boxH - f.fitH) / 2, left = (f.boxW - f.fitW) / 2;
        // Each column of the picture (two rows at its top and bottom edges left
        // out where bars meet it, as the JPEG blurs that edge).
        const int rand = top > 0 ? 2 : 0;
        // Keeps the worst column rather than an overall mean, in which a fault limited to one edge
        // column would disappear among up to 199 good ones.
        double schlechteste = 0;
        for (int x = 0; x < f.fitW; ++x) {
            double summe = 0;
            int n = 0;
            for (int y = rand; y < f.fitH - rand; ++y)
                for (int k = 0; k < 3; ++k, ++n)
                    summe += std::abs(int(g[(std::size_t(y + top) * f.boxW + std::size_t(x + left)) * 3 + k]) -
                                      int(r[(std::size_t(y) * f.fitW + std::size_t(x)) * 3 + k]));
            schlechteste = std::max(schlechteste, summe / n);
        }
        EXPECT_LT(schlechteste, 8.0) << "the worst column's mean difference";
        // The bars are black (but for the ringing of the JPEG blocks that the
        // picture's edge crosses).
        for (int y = 0; y < f.boxH; ++y) {
            // With the picture at rows 33 to 85 this skips 23 to 95 and checks 0 to 22 and 96 to
            // 119. Without bars every row is skipped.
            if (y >= top - 10 && y < top + f.fitH + 10) continue;
            for (int x = 0; x < f.boxW * 3; ++x) ASSERT_LT(g[std::size_t(y) * f.boxW * 3 + x], 24) << "row " << y;
        }
    }
}

}  // namespace
