// XMP through a command-line batch conversion of JPEG to JPEG, judged by
// exiftool before and after: every XMP property of the source stays, for
// packets in UTF-8 and in UTF-16, for MWG face regions and a vendor's own
// namespace, and for a packet too large for one segment, which exiftool
// writes as a standard packet with an extended part (and the conversion
// writes back the same way, the extended part named by its MD5). A packet
// the toolkit cannot parse is written on byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/prefs_test_support.h"
#include "records/Aktionen.h"
#include "records/Globals.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"
#include "foundation/Md5.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/jpeg_segments.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kXmpConversionExamples = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples";
const char* const kXmpConversionExiftool = "/usr/bin/exiftool";

// A packet with a description in three scripts, keywords, a vendor's
// namespace with a structure, and an MWG face region.
const char* const kRegionsPacket = R"(<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x='adobe:ns:meta/'>
<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
 <rdf:Description rdf:about=''
  xmlns:dc='http://purl.org/dc/elements/1.1/'
  xmlns:mwg-rs='http://www.metadataworkinggroup.com/schemas/regions/'
  xmlns:stArea='http://ns.adobe.com/xmp/sType/Area#'
  xmlns:stDim='http://ns.adobe.com/xap/1.0/sType/Dimensions#'
  xmlns:acme='http://ns.acme.example/camera/1.0/'>
  <dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Größe café ☃ Čapek čaj</rdf:li></rdf:Alt></dc:description>
  <dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>dawn</rdf:li></rdf:Bag></dc:subject>
  <acme:LensSerial>SN-4711</acme:LensSerial>
  <acme:Settings rdf:parseType='Resource'><acme:Mode>night</acme:Mode><acme:Stops>3</acme:Stops></acme:Settings>
  <mwg-rs:Regions rdf:parseType='Resource'>
   <mwg-rs:AppliedToDimensions stDim:w='64' stDim:h='48' stDim:unit='pixel'/>
   <mwg-rs:RegionList><rdf:Bag>
    <rdf:li rdf:parseType='Resource'><mwg-rs:Name>Ann</mwg-rs:Name><mwg-rs:Type>Face</mwg-rs:Type>
     <mwg-rs:Area stArea:x='0.5' stArea:y='0.4' stArea:w='0.2' stArea:h='0.3' stArea:unit='normalized'/></rdf:li>
   </rdf:Bag></mwg-rs:RegionList>
  </mwg-rs:Regions>
 </rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end='w'?>)";

// Twice the same property: exiftool reads it, the toolkit refuses it.
const char* const kRefusedPacket =
    R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">)"
    R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmp="http://ns.adobe.com/xap/1.0/">)"
    R"(<xmp:Rating>3</xmp:Rating><dc:format>image/jpeg</dc:format><dc:format>second</dc:format>)"
    R"(</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>)";

// UTF-8 text as UTF-16, big-endian.
std::string Utf16be(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = c;
        int more = 0;
        if (c >= 0xF0) cp = c & 7, more = 3;
        else if (c >= 0xE0) cp = c & 15, more = 2;
        else if (c >= 0xC0) cp = c & 31, more = 1;
        ++i;
        for (int k = 0; k < more && i < utf8.size(); ++k, ++i) cp = cp << 6 | (static_cast<unsigned char>(utf8[i]) & 63);
        auto unit = [&](unsigned u) { out += char(u >> 8), out += char(u & 0xFF); };
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

class XmpConversion : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(kXmpConversionExiftool) || !pvtool::Vorhanden(pvtool::kConvert))
            GTEST_SKIP() << "exiftool or ImageMagick is missing";
        PrefsStoreTest::SetUp();
        sources_ = fs::path(root_) / "sources";
        fs::create_directories(sources_);
        plain_ = sources_ / "plain.jpg";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "gradient:orange-navy", plain_.string()}));
    }
    void TearDown() override {
        Aktionenloeschen();
        PrefsStoreTest::TearDown();
    }

    int Convert(const std::vector<std::string>& sources, const fs::path& destination) {
        return pvtest::RunConverter(kXmpConversionExamples / "scale-50-save-as-jpeg.actions", sources, destination)
            .status;
    }

    // exiftool's XMP properties of the file (-X -XMP:all, one entry per
    // element of the listing, structures flattened as exiftool names them).
    static std::map<std::string, std::string> Xmp(const fs::path& file) {
        std::string text;
        EXPECT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-X", "-b", "-XMP:all", file.string()}, &text));
        std::map<std::string, std::string> tags;
        std::size_t at = 0;
        while ((at = text.find("<XMP-", at)) != std::string::npos) {
            const std::size_t close = text.find('>', at);
            if (close == std::string::npos) break;
            std::string name = text.substr(at + 1, close - at - 1);
            if (const std::size_t space = name.find(' '); space != std::string::npos) name.resize(space);
            const std::string end = "</" + name + ">";
            const std::size_t stop = text.find(end, close);
            if (stop == std::string::npos) break;
            tags[name] = text.substr(close + 1, stop - close - 1);
            at = stop + end.size();
        }
        // Written by whoever writes the packet.
        tags.erase("XMP-x:XMPToolkit");
        tags.erase("XMP-xmpNote:HasExtendedXMP");
        return tags;
    }

    // The plain file with one APP1 XMP segment of these packet bytes.
    fs::path WithPacket(const std::string& name, const std::string& packet) {
        std::vector<UInt8> f = pvtool::Lesen(plain_);
        const std::size_t app0 = 4 + ((std::size_t(f[4]) << 8) | f[5]);
        const std::string id("http://ns.adobe.com/xap/1.0/\0", 29);
        const std::size_t n = id.size() + packet.size() + 2;
        std::vector<UInt8> seg{0xFF, 0xE1, UInt8(n >> 8), UInt8(n)};
        seg.insert(seg.end(), id.begin(), id.end());
        seg.insert(seg.end(), packet.begin(), packet.end());
        f.insert(f.begin() + long(app0), seg.begin(), seg.end());
        const fs::path file = sources_ / name;
        pvtool::Schreiben(file, f);
        return file;
    }

    fs::path sources_, plain_;
};

TEST_F(XmpConversion, EveryPropertySurvivesJpegToJpeg) {
    // Regions and a vendor namespace, written by exiftool from the packet.
    const fs::path packetFile = sources_ / "regions.xmp";
    std::ofstream(packetFile) << kRegionsPacket;
    const fs::path regions = sources_ / "regions.jpg";
    fs::copy_file(plain_, regions);
    ASSERT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-q", "-overwrite_original",
                                    "-XMP<=" + packetFile.string(), regions.string()}));
    // The same packet in UTF-16 (with its byte-order mark in the wrapper).
    std::string utf16Packet(kRegionsPacket);
    utf16Packet.replace(utf16Packet.find("begin=''"), 8, "begin='\xEF\xBB\xBF'");
    const fs::path utf16 = WithPacket("utf16.jpg", Utf16be(utf16Packet));
    // A description too long for one segment: exiftool writes a standard
    // packet and an extended part.
    const fs::path extended = sources_ / "extended.jpg";
    fs::copy_file(plain_, extended);
    const fs::path longText = sources_ / "long.txt";
    std::ofstream(longText) << std::string(70000, 'w') << " end";
    ASSERT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-q", "-overwrite_original",
                                    "-XMP<=" + packetFile.string(), extended.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-q", "-overwrite_original",
                                    "-XMP-dc:Description<=" + longText.string(), "-XMP-dc:Subject=alpha",
                                    "-XMP-dc:Subject=beta", "-XMP-dc:Title=Long one", "-XMP-xmp:Rating=2",
                                    extended.string()}));
    {
        // The judge sees the extension as made.
        std::string verbose;
        ASSERT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-v2", extended.string()}, &verbose));
        ASSERT_NE(verbose.find("HasExtendedXMP"), std::string::npos);
    }

    const std::vector<std::string> sources{regions.string(), utf16.string(), extended.string()};
    const auto before = [&] {
        std::map<std::string, std::map<std::string, std::string>> m;
        for (const std::string& s : sources) m[s] = Xmp(s);
        return m;
    }();
    // The UTF-16 packet reads as the UTF-8 one.
    EXPECT_EQ(before.at(utf16.string()), before.at(regions.string()));
    EXPECT_GT(before.at(regions.string()).size(), 12u);
    EXPECT_EQ(before.at(extended.string()).at("XMP-dc:Description").size(), 70004u);

    Start();
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    const fs::path out = fs::path(root_) / "out";
    ASSERT_EQ(Convert(sources, out), 0);
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        const fs::path target = out / fs::path(source).filename();
        ASSERT_TRUE(fs::exists(target));
        const auto after = Xmp(target);
        for (const auto& [key, value] : before.at(source)) {
            const auto found = after.find(key);
            if (found == after.end()) ADD_FAILURE() << key << " lost (was " << value.substr(0, 60) << ")";
            else EXPECT_EQ(found->second, value) << key;
        }
    }
    // The large packet is written back as the XMP standard lays it out: a
    // standard packet of at most 65502 bytes naming the extended part, whose
    // chunks carry its MD5, full length and offsets.
    const auto segments = pvtest::Segments(pvtool::Lesen(out / "extended.jpg"));
    const std::string standardId("http://ns.adobe.com/xap/1.0/\0", 29);
    const std::string extensionId("http://ns.adobe.com/xmp/extension/\0", 35);
    std::string standard, joined, guid;
    std::size_t full = 0;
    for (const auto& s : segments) {
        if (s.marker != 0xE1) continue;
        const std::string p(s.payload.begin(), s.payload.end());
        if (p.compare(0, standardId.size(), standardId) == 0) standard = p.substr(standardId.size());
        if (p.compare(0, extensionId.size(), extensionId) != 0) continue;
        const std::string g = p.substr(35, 32);
        EXPECT_TRUE(guid.empty() || guid == g);
        guid = g;
        const auto u32 = [&](std::size_t at) {
            return std::size_t(UInt8(p[at])) << 24 | std::size_t(UInt8(p[at + 1])) << 16 |
                   std::size_t(UInt8(p[at + 2])) << 8 | UInt8(p[at + 3]);
        };
        full = u32(67);
        EXPECT_EQ(u32(71), joined.size());
        joined += p.substr(75);
    }
    ASSERT_FALSE(standard.empty());
    EXPECT_LE(standard.size(), 65502u);
    ASSERT_EQ(guid.size(), 32u);
    EXPECT_EQ(joined.size(), full);
    EXPECT_EQ(pv::foundation::Md5Hex(joined.data(), joined.size()), guid);
    EXPECT_NE(standard.find(guid), std::string::npos);
}

// A packet the toolkit refuses keeps its bytes through the conversion (exiftool
// leaves it as it was when it adds EXIF and IPTC).
TEST_F(XmpConversion, APacketTheToolkitRefusesIsPassedOn) {
    const fs::path refused = WithPacket("refused.jpg", kRefusedPacket);
    // EXIF and IPTC beside it, which a save would otherwise merge into a
    // packet made anew.
    ASSERT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-q", "-overwrite_original", "-Make=Maker",
                                    "-IPTC:Keywords=pier", refused.string()}));
    std::string rating;
    ASSERT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-s3", "-XMP-xmp:Rating", refused.string()}, &rating));
    ASSERT_EQ(rating, "3\n");
    Start();
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    const fs::path out = fs::path(root_) / "out";
    ASSERT_EQ(Convert({refused.string()}, out), 0);
    ASSERT_TRUE(fs::exists(out / "refused.jpg"));
    std::string packet;
    for (const auto& s : pvtest::Segments(pvtool::Lesen(out / "refused.jpg")))
        if (s.marker == 0xE1 && s.payload.size() > 29 && std::string(s.payload.begin(), s.payload.begin() + 28) ==
                                                             "http://ns.adobe.com/xap/1.0/")
            packet.assign(s.payload.begin() + 29, s.payload.end());
    EXPECT_EQ(packet, kRefusedPacket);
}

// XMP texts longer than the lengths the IIM recommends keep their whole
// value when the conversion copies them into the IPTC block: the only limit
// is the dataset's 32,767 bytes, and a UTF-8 text longer than that is cut
// before the character the cut would split. exiftool judges: its validation
// finds only its "too long" notes on the recommended lengths (minor), and
// its JSON listing shows each field whole.
TEST_F(XmpConversion, IptcCopiesOfLongTextsKeepTheirWholeValue) {
    const fs::path source = sources_ / "long-texts.jpg";
    fs::copy_file(plain_, source);
    // "wx" and then two-byte characters: the dataset's last byte (the
    // 32,767th) would be the first half of one.
    std::string description = "wx";
    for (int i = 0; i < 35000; ++i) description += "\xC3\xA4";
    const fs::path descriptionFile = sources_ / "description.txt";
    std::ofstream(descriptionFile, std::ios::binary) << description;
    const struct {
        const char* xmp;    // the XMP property written
        const char* iptc;   // the IPTC dataset exiftool lists for it
        std::size_t given;  // bytes given
        std::size_t limit;  // the length the IIM recommends (no limit of ours)
    } fields[] = {{"XMP-photoshop:Headline", "Headline", 300, 256}, {"XMP-dc:Subject", "Keywords", 100, 64},
                  {"XMP-dc:Creator", "By-line", 50, 32},          {"XMP-photoshop:City", "City", 40, 32},
                  {"XMP-photoshop:Credit", "Credit", 45, 32},     {"XMP-dc:Rights", "CopyrightNotice", 200, 128}};
    std::vector<std::string> args{kXmpConversionExiftool, "-q", "-overwrite_original",
                                  "-XMP-dc:Description<=" + descriptionFile.string()};
    for (const auto& f : fields) args.push_back("-" + std::string(f.xmp) + "=" + std::string(f.given, f.iptc[0]));
    args.push_back(source.string());
    ASSERT_TRUE(pvtool::Ausfuehren(args));

    Start();
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    const fs::path out = fs::path(root_) / "out";
    ASSERT_EQ(Convert({source.string()}, out), 0);
    const fs::path target = out / "long-texts.jpg";
    ASSERT_TRUE(fs::exists(target));

    std::string validation;
    ASSERT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-validate", "-warning", "-a", "-s3", target.string()},
                                   &validation));
    // Only exiftool's notes on the recommended lengths, each minor.
    std::istringstream notes(validation);
    std::getline(notes, validation);
    EXPECT_NE(validation.find("(all minor)"), std::string::npos) << validation;
    for (std::string note; std::getline(notes, note);)
        EXPECT_NE(note.find("[minor] IPTC "), std::string::npos) << note;
    // exiftool -j: one "Name": "text" line per field, the text in JSON's escapes.
    std::string json;
    ASSERT_TRUE(pvtool::Ausfuehren({kXmpConversionExiftool, "-j", "-IPTC:all", target.string()}, &json));
    std::map<std::string, std::string> iptc;
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t open = line.find('"'), close = line.find("\": \"");
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string value;
        for (std::size_t i = close + 4; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        iptc[line.substr(open + 1, close - open - 1)] = value;
    }
    EXPECT_EQ(iptc["Caption-Abstract"], description.substr(0, 32766));
    for (const auto& f : fields) {
        EXPECT_GT(f.given, f.limit);
        EXPECT_EQ(iptc[f.iptc], std::string(f.given, f.iptc[0])) << f.iptc;
    }
}

// The digest against RFC 1321's test suite.
TEST(XmpExtensionGuid, IsTheMd5OfThePart) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {{"", "D41D8CD98F00B204E9800998ECF8427E"},
                 {"abc", "900150983CD24FB0D6963F7D28E17F72"},
                 {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
                 {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                  "57EDF4A22BE3C955AC49DA2E2107B67A"}};
    for (const auto& c : cases) EXPECT_EQ(pv::foundation::Md5Hex(c.text, std::string(c.text).size()), c.digest) << c.text;
}

}  // namespace
