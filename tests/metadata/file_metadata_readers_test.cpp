// Reading a file's metadata without decoding it: JPEG, TIFF, PNG and
// Photoshop files whose XMP, IPTC and comment exiftool set at test time
// (rating and label in the element and the attribute form, keywords), read
// back and compared with what exiftool reports; the small JPEG readers; and
// every cut-off prefix of such files read without harm.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Messages.h"
#include "metadata/FileMetadataReaders.h"
#include "codecs/Iptc.h"
#include "metadata/XmpBridge.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
const char* const kExiftool = "/usr/bin/exiftool";

// The index is the label number the readers return, and 0 stands for no label. The order matters:
// Purple must stay at 3 and Blue at 4 for the comparisons below.
const char* const kLabels[] = {"", "Gray", "Green", "Purple", "Blue", "Yellow", "Red", "Orange"};

// An XMP packet that states rating and label as attributes of its
// description, with keywords as a bag.
std::string AttributePacket(int rating, const char* label) {
    // The attributes are in single quotes, and a test looks for xmp:Rating='2' in the file byte
    // for byte, so the quoting must stay. The label goes in unescaped and has to be free of quotes
    // and markup.
    return std::string(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
               "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               " <rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'"
               " xmlns:dc='http://purl.org/dc/elements/1.1/' xmp:Rating='") +
           std::to_string(rating) + "' xmp:Label='" + label +
           "'>\n  <dc:subject><rdf:Bag><rdf:li>dune</rdf:li><rdf:li>wind</rdf:li></rdf:Bag></dc:subject>\n"
           " </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
}

class FileMetadataReaders : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests may take both tools
        // for granted.
        if (!pvtool::Vorhanden(kExiftool) || !pvtool::Vorhanden(pvtool::kConvert))
            GTEST_SKIP() << "exiftool or ImageMagick is missing";
        ASSERT_TRUE(dir_.Made());
    }

    // ImageMagick takes the file format from the extension of the name. The size of 16 by 12 is
    // what the JPEG frame test expects back. A failure is an EXPECT, because ASSERT cannot be used
    // in a function that returns a value.
    std::string Make(const std::string& name) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "gradient:red-blue", path}));
        return path;
    }
    bool Exiftool(std::vector<std::string> args, const std::string& path) {
        // The options go in front and the path last, so a caller passes nothing but the tags to
        // set.
        args.insert(args.begin(), {kExiftool, "-q", "-overwrite_original"});
        args.push_back(path);
        return pvtool::Ausfuehren(args);
    }
    std::string Reported(const std::string& tag, const std::string& path) {
        std::string out;
        // With -s3 exiftool prints the bare value without the tag name, and list values joined by
        // ", ", the same form ReadAll builds. Only the line end has to go.
        pvtool::Ausfuehren({kExiftool, "-s3", tag, path}, &out);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    FSSpec Spec(const std::string& path, bool exists = true) {
        FSSpec spec{};
        const OSErr err = pv::files::PathToSpec(path, spec);
        // With exists false an error is accepted, so that a test can ask for the spec of a missing
        // file.
        if (exists) EXPECT_EQ(err, noErr);
        return spec;
    }

    pvtest::TempDir dir_;
};

// Rating and label start at -1, which no test expects, so a reader that leaves them untouched is
// told apart from one that reports 0.
struct Read {
    OSType format = 0;
    std::string keywords, caption, comment;
    bool packet = false, object = false;
    SInt32 rating = -1, label = -1;
};

// Runs both readers on one file and copies the results into plain values, so that all handles can
// be released here and tests may stop at any failed check.
Read ReadAll(const FSSpec& spec) {
    Read r;
    Handle iptc = nullptr, packet = nullptr, comment = nullptr;
    void* xmp = nullptr;
    ReadFileMetadata(spec, iptc, packet, xmp, comment, r.format);
    if (Iptcrec* rec = Iptcrecholen(iptc)) {
        // Joined the way exiftool prints lists, so the whole string can be compared: "sea" and
        // "sand, wet" give "sea, sand, wet" on both sides.
        for (SInt32 i = 0; i < rec->Keywordanzahl; ++i)
            r.keywords += (i ? ", " : "") + pv::iptc::Listitem(rec->Keywords, rec->Keywordanzahl, i);
        r.caption = pv::iptc::Text(rec->Caption);
    }
    // The length comes from the handle, so the comment needs no terminating zero.
    if (comment) r.comment.assign(*comment, std::size_t(GetHandleSize(comment)));
    r.packet = packet != nullptr;
    r.object = xmp != nullptr;
    // A second reader that opens the file by its spec on its own and does not use the packet found
    // above.
    ReadXMPRatingAndLabel(spec, r.rating, r.label);
    Exitiptchdl(iptc);
    if (packet) DisposeHandle(packet);
    if (comment) DisposeHandle(comment);
    XMPDispose(xmp);
    return r;
}

TEST_F(FileMetadataReaders, XmpSetByExiftoolReadsAsExiftoolReportsIt) {
    struct Case {
        const char* file;
        OSType format;
    };
    const Case cases[] = {{"photo.jpg", FourCC("JPEG")},
                          {"photo.tif", FourCC("TIFF")},
                          {"photo.png", FourCC("PNGf")},
                          {"photo.psd", FourCC("8BPS")}};
    // Both lists are filled in the order of the cases, so cases[i] gives the format for entry i of
    // either one.
    std::vector<std::string> elements, attributes;
    for (const Case& c : cases) {
        elements.push_back(Make(std::string("e-") + c.file));
        attributes.push_back(Make(std::string("a-") + c.file));
    }
    // Setting Subject twice in one command adds two keywords. The second one contains a comma and
    // must still arrive as one entry of the bag.
    std::vector<std::string> args = {kExiftool,
                                     "-q",
                                     "-overwrite_original",
                                     "-XMP-xmp:Rating=4",
                                     "-XMP-xmp:Label=Purple",
                                     "-XMP-dc:Subject=sea",
                                     "-XMP-dc:Subject=sand, wet"};
    args.insert(args.end(), elements.begin(), elements.end());
    ASSERT_TRUE(pvtool::Ausfuehren(args));
    const std::string packet = (dir_ / "packet.xmp").string();
    const std::string text = AttributePacket(2, "Green");
    pvtool::Schreiben(packet, std::vector<UInt8>(text.begin(), text.end()));
    // Writes the packet as a block, so exiftool stores it unchanged. Setting the tags one by one
    // would make it write its own element form, and the attribute form would go untested.
    args = {kExiftool, "-q", "-overwrite_original", "-XMP<=" + packet};
    args.insert(args.end(), attributes.begin(), attributes.end());
    ASSERT_TRUE(pvtool::Ausfuehren(args));

    // What exiftool reports, one line per file: name, rating, label, subject.
    args = {kExiftool, "-T", "-f", "-FileName", "-XMP:Rating", "-XMP:Label", "-XMP:Subject"};
    args.insert(args.end(), elements.begin(), elements.end());
    args.insert(args.end(), attributes.begin(), attributes.end());
    std::string table;
    ASSERT_TRUE(pvtool::Ausfuehren(args, &table));
    // Runs on through the table across both lists, so the files must be named to exiftool in the
    // order the loops visit them. The first row is "e-photo.jpg", 4, Purple and "sea, sand, wet"
    // with tabs between; the first row of the second list is "a-photo.jpg", 2, Green and "dune,
    // wind".
    std::size_t line = 0;
    for (const std::vector<std::string>* files : {&elements, &attributes}) {
        for (std::size_t i = 0; i < files->size(); ++i) {
            const std::string& path = (*files)[i];
            SCOPED_TRACE(path);
            const std::size_t end = table.find('\n', line);
            ASSERT_NE(end, std::string::npos);
            const std::string row = table.substr(line, end - line);
            line = end + 1;
            if (files == &attributes) {
                // The file holds the attribute form itself.
                const std::vector<UInt8> bytes = pvtool::Lesen(path);
                ASSERT_NE(std::string(bytes.begin(), bytes.end()).find("xmp:Rating='2'"), std::string::npos);
            }
            // Only XMP was written to these files, yet ReadAll takes the keywords from the IPTC
            // record. A match therefore also shows that the keywords of the packet reach the
            // record.
            const Read r = ReadAll(Spec(path));
            EXPECT_EQ(r.format, cases[i].format);
            EXPECT_TRUE(r.packet);
            EXPECT_TRUE(r.object);
            // The label is about to index the eight names, so a value outside 0 to 7 has to end
            // the test here.
            ASSERT_GE(r.label, 0);
            ASSERT_LE(r.label, 7);
            const std::string ours = fs::path(path).filename().string() + "\t" + std::to_string(r.rating) + "\t" +
                                     kLabels[r.label] + "\t" + r.keywords;
            EXPECT_EQ(ours, row);
        }
    }
}

TEST_F(FileMetadataReaders, JpegIptcCommentAndSmallReaders) {
    const std::string path = Make("iptc.jpg");
    // Each tag feeds one check: Make causes an EXIF segment to be written, and the JFIF values
    // give a density in inches that needs no conversion. XMP is left out on purpose of the later
    // checks that none is found.
    ASSERT_TRUE(Exiftool(
        {"-IPTC:Keywords=alpha", "-IPTC:Keywords=beta", "-IPTC:Caption-Abstract=Harbour", "-Comment=first comment",
         "-Make=Cam", "-JFIF:XResolution=150", "-JFIF:YResolution=150", "-JFIF:ResolutionUnit=inches"},
        path));
    const Read r = ReadAll(Spec(path));
    EXPECT_EQ(r.format, FourCC("JPEG"));
    EXPECT_EQ(r.keywords, Reported("-IPTC:Keywords", path));
    EXPECT_EQ(r.caption, "Harbour");
    EXPECT_EQ(r.comment, "first comment");
    EXPECT_FALSE(r.packet);
    // Without a packet the reader still writes both values, as ReadAll starts them at -1.
    EXPECT_EQ(r.rating, 0);
    EXPECT_EQ(r.label, 0);

    // Each flag starts at the opposite of the expected answer, so both have to be written by the
    // call.
    bool iptc = false, xmp = true;
    EXPECT_TRUE(ReadFileMetadata(Spec(path), iptc, xmp));
    EXPECT_TRUE(iptc);
    EXPECT_FALSE(xmp);

    SInt32 density = 0, width = 0, height = 0;
    GetJFIFDensity(Spec(path), density);
    EXPECT_EQ(density, 150);
    GetJPEGFrameSize(Spec(path), width, height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 12);
    Handle segment = nullptr;
    ReadEXIFSegmentHandle(Spec(path), segment);
    ASSERT_NE(segment, nullptr);
    // The handle starts with the "Exif" identifier itself, not with the marker and length of the
    // segment before it.
    EXPECT_EQ(std::string(*segment, 4), "Exif");
    DisposeHandle(segment);

    // A progressive file has no baseline frame; a missing file gives nothing.
    const std::string progressive = (dir_ / "progressive.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, path, "-interlace", "JPEG", progressive}));
    // Width and height still hold 16 and 12 from the call above, so the zeros show that the reader
    // clears them when it finds no baseline frame.
    GetJPEGFrameSize(Spec(progressive), width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    FSSpec none = Spec((dir_ / "missing.jpg").string(), false);
    const Read nothing = ReadAll(none);
    EXPECT_EQ(nothing.format, 0u);
    EXPECT_FALSE(ReadFileMetadata(none, iptc, xmp));
}

// Every prefix of files full of metadata, and the files with bytes flipped,
// are read without reading outside them.
TEST_F(FileMetadataReaders, CutAndDamagedFilesAreReadSafely) {
    const char* const names[] = {"cut.jpg", "cut.tif", "cut.png", "cut.psd"};
    std::vector<std::string> args = {
        kExiftool,   "-q", "-overwrite_original", "-XMP-xmp:Rating=4", "-XMP-dc:Subject=sea", "-IPTC:Keywords=alpha",
        "-Comment=c"};
    for (const char* name : names) args.push_back(Make(name));
    ASSERT_TRUE(pvtool::Ausfuehren(args));
    for (const char* name : names) {
        const std::vector<UInt8> bytes = pvtool::Lesen(dir_ / name);
        // The step grows with the length to keep the number of scans small: each length up to 16,
        // then 18, 20 and so on, and from 160 on to 171. Zero covers the empty file. The full
        // length may be stepped over and is scanned after the loop.
        for (std::size_t n = 0; n <= bytes.size(); n += 1 + n / 16) {
            // A buffer of its own, so the bytes behind the cut are not there to be read by
            // mistake.
            std::vector<UInt8> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            Handle iptc = nullptr;
            pv::metadata::detail::FoundMetadata found;
            pv::metadata::detail::ScanMetadata(part, iptc, found);
            Exitiptchdl(iptc);
            // The first eight bytes stay, so that the signature is still recognised and the parser
            // behind it sees the damage. The XOR value is not zero, so each byte it touches does
            // change.
            for (std::size_t i = 8; i < part.size(); i += 97) part[i] ^= 0xA5;
            pv::metadata::detail::FoundMetadata damaged;
            pv::metadata::detail::ScanMetadata(part, iptc, damaged);
            Exitiptchdl(iptc);
        }
        Handle iptc = nullptr;
        // Proves that the files did contain metadata; otherwise the cuts above could pass without
        // reaching the parsers.
        pv::metadata::detail::FoundMetadata whole;
        pv::metadata::detail::ScanMetadata(bytes, iptc, whole);
        EXPECT_FALSE(whole.xmp.empty()) << name;
        // exiftool keeps PNG IPTC as a raw profile in a text chunk.
        EXPECT_NE(iptc, nullptr) << name;
        Exitiptchdl(iptc);
    }
}

}  // namespace

namespace {

// A packet stored deflated in its iTXt chunk (the chunk's compression
// flag) is inflated; the keyword's fields are read up to their zeros.
TEST(FileMetadataBytes, CompressedPngPacketIsInflated) {
    const std::string packet = AttributePacket(2, "Blue");
    // compressBound gives the largest size the result can have. compress then overwrites length
    // with the real one, and the buffer is shortened to it below, so no spare zeros end up in the
    // chunk.
    uLongf length = compressBound(uLong(packet.size()));
    std::vector<UInt8> deflated(length);
    ASSERT_EQ(compress(deflated.data(), &length, reinterpret_cast<const Bytef*>(packet.data()), uLong(packet.size())),
              Z_OK);
    deflated.resize(length);
    // Writes a chunk as PNG lays it out: the length of the data alone as four bytes, high byte
    // first, then the type, the data and the checksum.
    auto chunk = [](std::vector<UInt8>& png, const char* type, const std::vector<UInt8>& data) {
        const UInt32 n = UInt32(data.size());
        png.insert(png.end(), {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        // The checksum is left at zero, so the test also requires that the scan does not refuse
        // chunks over it.
        png.insert(png.end(), {0, 0, 0, 0});
    };
    std::vector<UInt8> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    chunk(png, "IHDR", std::vector<UInt8>(13, 1));
    std::vector<UInt8> itxt;
    // After the keyword and its zero come the compression flag 1, method 0, the language "en" with
    // its zero and an empty translated keyword with its zero. The zeros are added as single
    // characters because a literal would end at the first one.
    const std::string head = std::string("XML:com.adobe.xmp") + '\0' + '\1' + '\0' + "en" + '\0' + '\0';
    itxt.insert(itxt.end(), head.begin(), head.end());
    itxt.insert(itxt.end(), deflated.begin(), deflated.end());
    chunk(png, "iTXt", itxt);
    chunk(png, "IEND", {});
    Handle iptc = nullptr;
    pv::metadata::detail::FoundMetadata found;
    pv::metadata::detail::ScanMetadata(png, iptc, found);
    EXPECT_EQ(found.format, FourCC("PNGf"));
    EXPECT_EQ(found.xmp, packet);
    SInt32 rating = 0, label = 0;
    XMPRatingAndLabelOfPacket(found.xmp.data(), found.xmp.size(), rating, label);
    EXPECT_EQ(rating, 2);
    // Blue has index 4 in kLabels.
    EXPECT_EQ(label, 4);
    // Cut inside the deflated text: no packet.
    png.resize(png.size() - 20);
    pv::metadata::detail::FoundMetadata cut;
    pv::metadata::detail::ScanMetadata(png, iptc, cut);
    EXPECT_TRUE(cut.xmp.empty());
    Exitiptchdl(iptc);
}

}  // namespace

namespace {

// Takes the expected words from the program's own string list, so the descriptions need not be
// repeated here and follow the list if its wording changes.
std::string Item(SInt16 n) {
    Str255 s;
    PVGetIndString(s, 151, n);
    return s.str();
}

// Descriptions of TIFF files by their tags (and byte order) and of JPEG
// files by their frame, with the resolution and the embedded profile's name.
TEST_F(FileMetadataReaders, FormatDescriptions) {
    const char* const profile = "/usr/share/color/icc/ghostscript/srgb.icc";
    struct Case {
        const char* name;
        std::vector<std::string> convert;
        std::string description;
        SInt32 resolution;
        bool withProfile;
    };
    // The byte order decides the closing word: lsb ends in PC, msb in MAC. The rows without a
    // density expect 72, the value the test passes in.
    const std::vector<Case> cases = {
        {"intel.tif",
         {"-define", "tiff:endian=lsb", "-compress", "none", "-density", "150", "-units", "PixelsPerInch"},
         "TIFF (" + Item(4) + " " + Item(8) + " PC)",
         150,
         false},
        {"motorola.tif",
         {"-define", "tiff:endian=msb", "-colorspace", "CMYK", "-compress", "LZW"},
         "TIFF (" + Item(5) + " " + Item(12) + " MAC)",
         72,
         false},
        {"grey.jpg",
         {"-colorspace", "Gray", "-density", "200", "-units", "PixelsPerInch"},
         "JPEG (" + Item(2) + ")",
         200,
         true},
        {"progressive.jpg", {"-interlace", "JPEG"}, "JPEG (" + Item(4) + ")", 72, false},
    };
    // A missing string list would leave gaps on both sides of the comparison, so it is ruled out
    // first.
    ASSERT_FALSE(Item(4).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_ / c.name).string();
        std::vector<std::string> args = {pvtool::kConvert, "-size", "16x12", "gradient:red-blue"};
        args.insert(args.end(), c.convert.begin(), c.convert.end());
        args.push_back(path);
        ASSERT_TRUE(pvtool::Ausfuehren(args));
        std::string expectedProfile;
        // The profile belongs to another package and may not be installed. Then none is embedded,
        // and the expected name stays empty as for the other rows.
        if (c.withProfile && fs::exists(profile)) {
            ASSERT_TRUE(Exiftool({std::string("-ICC_Profile<=") + profile}, path));
            // The name is compared up to 31 characters, so a longer description from exiftool is
            // cut to that length first.
            expectedProfile = Reported("-ICC_Profile:ProfileDescription", path).substr(0, 31);
        }
        Str255 description, name;
        SInt32 resolution = 72;
        GetFileFormatInfo(Spec(path), description, resolution, &name);
        EXPECT_EQ(description.str(), c.description);
        EXPECT_EQ(resolution, c.resolution);
        EXPECT_EQ(name.str(), expectedProfile);
    }
}

}  // namespace

namespace {

// ImageMagick keeps the XMP and IPTC of a PNG as deflated raw profiles in
// zTXt chunks; they read as exiftool reads them.
TEST_F(FileMetadataReaders, RawProfilesOfPngFilesWrittenByImageMagick) {
    const std::string jpeg = Make("source.jpg");
    ASSERT_TRUE(Exiftool({"-XMP-xmp:Rating=3", "-XMP-xmp:Label=Blue", "-XMP-dc:Subject=quay", "-IPTC:Keywords=quay",
                          "-IPTC:Caption-Abstract=Quay at noon"},
                         jpeg));
    const std::string png = (dir_ / "converted.png").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, jpeg, png}));
    const std::vector<UInt8> bytes = pvtool::Lesen(png);
    // Makes sure ImageMagick chose the raw profile form, as another way of storing the packet
    // would leave this path untested. The keyword of a zTXt chunk is not compressed, so it can be
    // found in the plain bytes.
    ASSERT_NE(std::string(bytes.begin(), bytes.end()).find("Raw profile type xmp"), std::string::npos);
    const Read r = ReadAll(Spec(png));
    EXPECT_EQ(r.format, FourCC("PNGf"));
    EXPECT_TRUE(r.object);
    EXPECT_EQ(std::to_string(r.rating), Reported("-XMP:Rating", png));
    EXPECT_EQ(kLabels[r.label], Reported("-XMP:Label", png));
    // The same keyword was set in both XMP and IPTC, and it has to come out once, not as "quay,
    // quay".
    EXPECT_EQ(r.keywords, Reported("-XMP:Subject", png));
    EXPECT_EQ(r.caption, Reported("-IPTC:Caption-Abstract", png));
    // Fixed texts next to the comparison with exiftool, because two empty results would match as
    // well.
    EXPECT_EQ(r.caption, "Quay at noon");
    EXPECT_EQ(r.keywords, "quay");
}

}  // namespace
