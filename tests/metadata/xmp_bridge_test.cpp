// The XMP bridge: EXIF dates in XMP form, EXIF and XMP both ways (no
// duplicated tags, EXIF's own date form, 32-bit values, GPS once), IPTC and
// XMP both ways, the toolkit used from several threads at once, and XMP
// sidecars written beside a file and judged by exiftool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "metadata/XmpBridge.h"
#include "platform/memory/MacMemory.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
// The tests that need exiftool skip themselves when pvtool::Vorhanden finds nothing at this path,
// so the rest of the suite still runs without it.
const char* const kExiftool = "/usr/bin/exiftool";

// Copies by the handle's size and not up to a NUL, so the whole block is seen. A nil handle gives
// an empty string.
std::string Packet(Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string(); }

std::string Get(void* xmp, const char* name) {
    const std::string prefix(name, std::strcspn(name, ":"));
    char buffer[256];
    return XMPGetValAsCString(xmp, XMPNamespaceOf(prefix.c_str()), name, buffer, sizeof buffer) ? buffer : "<none>";
}

// The tag's length bounds the scan, so a string stored without a closing NUL is not read past its
// end, and one stored with it compares without it.
std::string Text(ExifInfo* info, UInt16 ifd, UInt16 tag) {
    UInt32 length = 0;
    UInt8* data = nullptr;
    UInt16 type = 0;
    if (!ExifFindTag(info, ifd, tag, length, data, type) || !data) return "<none>";
    return std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
}

// Matches directory and tag number together, as the same number in another directory is a
// different entry. Each match adds 1, so a duplicate shows as 2.
int Count(ExifInfo* info, UInt16 ifd, UInt16 tag) {
    int n = 0;
    for (SInt32 i = 0; i < info->tagCount; ++i) n += info->tags[i].ifd == ifd && info->tags[i].tag == tag;
    return n;
}

TEST(XmpBridge, ExifDatesBecomeXmpDatesWithTheOffset) {
    struct Case {
        const char* in;
        SInt32 offset;
        const char* out;
    };
    // Offsets are seconds east of UTC: -19800 is 5 * 3600 + 30 * 60 to the west, hence "-05:30".
    // An offset of 0 adds no suffix at all. Input without a time of day, or empty, comes back
    // unchanged.
    const Case cases[] = {
        {"2009:07:14 18:05:03", 3600, "2009-07-14T18:05:03+01:00"},
        {"2009:07:14 18:05:03", 0, "2009-07-14T18:05:03"},
        {"2009:07:14 18:05:03", 7200, "2009-07-14T18:05:03+02:00"},
        {"2009:07:14 18:05:03", -19800, "2009-07-14T18:05:03-05:30"},
        {"2009:07:14", 3600, "2009:07:14"},
        {"", 3600, ""},
    };
    for (const Case& c : cases) {
        // The conversion works in place and the text grows: 19 characters become 25 with the
        // offset, 26 bytes with the NUL, which 32 bytes can hold.
        char buffer[32] = {};
        std::strcpy(buffer, c.in);
        ExifDateToXMPDate(buffer, sizeof buffer, c.offset);
        EXPECT_STREQ(buffer, c.out) << c.in << " " << c.offset;
    }
    char small[20] = "2009:07:14 18:05:0";
    ExifDateToXMPDate(small, sizeof small, 3600);  // too small a buffer: left alone
    EXPECT_STREQ(small, "2009:07:14 18:05:0");
}

TEST(XmpBridge, ExifToXmpAndBackKeepsValuesWithoutDuplicates) {
    ExifInfo* exif = nullptr;
    ExifAllocInfo(exif);
    // "&" here and "<", ">" in the model are XML markup characters, so these values only survive
    // if they are treated as text and not as markup.
    ExifAppendStringTag(exif, kExifIfd0, 271, "Maker & Co");
    ExifAppendStringTag(exif, kExifIfd0, 272, "Model <1>");
    ExifAppendShortTag(exif, kExifIfd0, 274, 6);
    ExifSetRational(exif, kExifIfd0, 282, 300, 1);
    ExifAppendStringTag(exif, kExifIfdExif, 36867, "2009:07:14 18:05:03");
    ExifAppendSRationalTag(exif, kExifIfdExif, 37380, -2, 3);
    // 70000 does not fit in 16 bits; cut to a short it would come back as 70000 - 65536 = 4464.
    ExifAppendTag(exif, kExifIfdExif, 40962, kExifTypeLong, 70000, 1);

    void* xmp = nullptr;
    // xmp starts as nil and the call makes the object, which the test then owns. The 3600 is the
    // offset that gives the date below its "+01:00".
    XMPFromEXIF(xmp, exif, 3600);
    ASSERT_NE(xmp, nullptr);
    EXPECT_EQ(Get(xmp, "tiff:Make"), "Maker & Co");
    EXPECT_EQ(Get(xmp, "tiff:Model"), "Model <1>");
    EXPECT_EQ(Get(xmp, "tiff:Orientation"), "6");
    EXPECT_EQ(Get(xmp, "tiff:XResolution"), "300/1");
    EXPECT_EQ(Get(xmp, "exif:DateTimeOriginal"), "2009-07-14T18:05:03+01:00");
    EXPECT_EQ(Get(xmp, "exif:ExposureBiasValue"), "-2/3");
    EXPECT_EQ(Get(xmp, "exif:PixelXDimension"), "70000");
    // The record has no FNumber, and a missing tag must not turn into an empty or zero property.
    EXPECT_EQ(Get(xmp, "exif:FNumber"), "<none>");

    // Back into the record that holds them: nothing is added twice.
    const SInt32 before = exif->tagCount;
    XMPToEXIF(xmp, exif);
    EXPECT_EQ(exif->tagCount, before);

    // Into a new record: EXIF's own date form, signed and 32-bit values kept.
    ExifInfo* back = nullptr;
    // Given a nil record, the call allocates one, which has to be released with ExifDisposeInfo
    // like one from ExifAllocInfo.
    XMPToEXIF(xmp, back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Text(back, kExifIfd0, 271), "Maker & Co");
    EXPECT_EQ(Text(back, kExifIfdExif, 36867), "2009:07:14 18:05:03");
    UInt32 v = 0;
    EXPECT_TRUE(ExifGetTagLong(back, kExifIfdExif, 40962, v));
    EXPECT_EQ(v, 70000u);
    EXPECT_TRUE(ExifGetTagLong(back, kExifIfd0, 274, v));
    EXPECT_EQ(v, 6u);
    UInt32 n = 0, d = 0;
    EXPECT_TRUE(ExifGetRational(back, kExifIfd0, 282, n, d));
    EXPECT_EQ(n, 300u);
    EXPECT_EQ(d, 1u);
    // The getter hands both halves back unsigned, so -2 arrives as 4294967294; the casts below
    // bring the sign back.
    EXPECT_TRUE(ExifGetRational(back, kExifIfdExif, 37380, n, d));
    EXPECT_EQ(SInt32(n), -2);
    EXPECT_EQ(SInt32(d), 3);
    for (const UInt16 tag : {271, 274, 282, 36867, 37380, 40962}) {
        // This split holds for the listed tags only: those below 1000 were put in IFD0, the
        // five-digit ones in the Exif directory.
        const UInt16 ifd = tag < 1000 ? kExifIfd0 : kExifIfdExif;
        EXPECT_EQ(Count(back, ifd, tag), 1) << tag;
    }
    // A merge into a record that came from the same XMP must find the date already there and not
    // append a second one.
    XMPToEXIF(xmp, back);
    EXPECT_EQ(Count(back, kExifIfdExif, 36867), 1);
    ExifDisposeInfo(back);
    ExifDisposeInfo(exif);
    // XMPDispose takes the pointer by reference and clears it, which is what makes the second call
    // below harmless.
    XMPDispose(xmp);
    EXPECT_EQ(xmp, nullptr);
    XMPDispose(xmp);  // nil: nothing
}

TEST(XmpBridge, GpsPositionIsAddedOnce) {
    void* xmp = XMPInitEmpty();
    ASSERT_NE(xmp, nullptr);
    // The two coordinates use both forms XMP allows: degrees, minutes and seconds here, degrees
    // and decimal minutes for the longitude.
    XMPSetValAsCString(xmp, XMPNamespaceOf("exif"), "exif:GPSLatitude", "48,51,29.5N");
    XMPSetValAsCString(xmp, XMPNamespaceOf("exif"), "exif:GPSLongitude", "2,17.5E");
    ExifInfo* exif = nullptr;
    XMPToEXIF(xmp, exif);
    ASSERT_NE(exif, nullptr);
    // 34853 is EXIF's pointer to the GPS directory. It belongs in IFD0, and without it readers do
    // not reach the GPS tags.
    EXPECT_TRUE(ExifHasTag(exif, kExifIfd0, 34853));
    UInt32 n1, d1, n2, d2, n3, d3;
    ASSERT_TRUE(ExifGetRational3(exif, kExifIfdGps, 2, n1, d1, n2, d2, n3, d3));
    // Seconds are stored in hundredths: 29.5 becomes 2950/100.
    EXPECT_EQ(std::vector<UInt32>({n1, d1, n2, d2, n3, d3}), std::vector<UInt32>({48, 1, 51, 1, 2950, 100}));
    ASSERT_TRUE(ExifGetRational3(exif, kExifIfdGps, 4, n1, d1, n2, d2, n3, d3));
    // The fraction of the minutes moves into the seconds: 17.5 minutes are 17 minutes and 0.5 * 60
    // = 30 seconds, stored as 3000/100.
    EXPECT_EQ(std::vector<UInt32>({n1, d1, n2, d2, n3, d3}), std::vector<UInt32>({2, 1, 17, 1, 3000, 100}));
    // The hemisphere letter is looked for in the entry's value field itself, where so short a
    // string is stored. Comparing two bytes checks the closing NUL as well.
    bool north = false;
    for (SInt32 i = 0; i < exif->tagCount; ++i)
        if (exif->tags[i].ifd == kExifIfdGps && exif->tags[i].tag == 1)
            north = std::memcmp(&exif->tags[i].value, "N", 2) == 0;
    EXPECT_TRUE(north);
    const SInt32 count = exif->tagCount;
    XMPToEXIF(xmp, exif);
    EXPECT_EQ(exif->tagCount, count);
    ExifDisposeInfo(exif);
    XMPDispose(xmp);
}

// A record handle that frees itself.
struct Rec {
    Handle h = nullptr;
    Rec() { Initiptchdl(h); }
    // Runs on every way out of a test, also when a failed ASSERT returns early, so tests must not
    // release h themselves.
    ~Rec() { Exitiptchdl(h); }
    // Fetches the record from the handle at each call, so no pointer into it is kept across calls
    // that are given the handle.
    Iptcrec& r() { return *Iptcrecholen(h); }
};

// An empty record gives no packet: files without metadata get no empty,
// padded XMP block, and a packet left from before is released.
TEST(XmpBridge, AnEmptyRecordGivesNoPacket) {
    Rec rec;
    void* xmp = nullptr;
    // These four bytes stand for the packet of an earlier call. IPTCToXMP takes the handle by
    // reference, releases it and sets it to nil, so the test has nothing left to dispose.
    Handle packet = NewHandle(4);
    IPTCToXMP(xmp, rec.h, packet, Str255("PNG"), 0, 0, 0);
    EXPECT_EQ(packet, nullptr);
    XMPDispose(xmp);
}

TEST(XmpBridge, IptcRecordAndXmpBothWays) {
    Rec rec;
    pv::iptc::Textsetzen(rec.r().Caption, "Harbour, at dawn; early");
    pv::iptc::Textsetzen(rec.r().City, "Kiel");
    pv::iptc::Textsetzen(rec.r().Datecreated, "20090714");
    // "sun, hot" holds a comma to prove that keywords travel as separate items and are not joined
    // and split at commas. The contact " Bob" does the same for a leading space.
    for (const char* k : {"sea", "sand", "sun, hot"})
        pv::iptc::Listeanhaengen(rec.r().Keywords, rec.r().Keywordanzahl, k);
    pv::iptc::Listeanhaengen(rec.r().Contacts, rec.r().Contactanzahl, "Ann");
    pv::iptc::Listeanhaengen(rec.r().Contacts, rec.r().Contactanzahl, " Bob");
    rec.r().Rating = 4;
    rec.r().Label = Str31("Purple");
    rec.r().Urgency = 2;

    void* xmp = nullptr;
    Handle packet = nullptr;
    IPTCToXMP(xmp, rec.h, packet, Str255("JPEG"), 0, 0, 0);
    ASSERT_NE(xmp, nullptr);
    ASSERT_NE(packet, nullptr);
    const std::string text = Packet(packet);
    // RDF keeps ordered lists in rdf:Seq and unordered ones in rdf:Bag, so the packet must hold at
    // least one ordered list.
    EXPECT_NE(text.find("<rdf:Seq>"), std::string::npos) << text;
    EXPECT_EQ(Get(xmp, "photoshop:City"), "Kiel");
    EXPECT_EQ(Get(xmp, "photoshop:DateCreated"), "2009-07-14");
    EXPECT_EQ(Get(xmp, "xmp:Rating"), "4");
    EXPECT_EQ(Get(xmp, "xmp:Label"), "Purple");

    // The packet parsed again gives the record back.
    void* again = XMPInit(*packet, SInt32(GetHandleSize(packet)));
    ASSERT_NE(again, nullptr);
    Handle back = nullptr;
    // Reads from the object parsed out of the packet, not from xmp, so the values have been
    // through serialising and parsing. The nil handle is filled by the call and released with
    // Exitiptchdl at the end; b points into it until then.
    XMPToIPTC(again, back, 1, 1);
    ASSERT_NE(back, nullptr);
    Iptcrec& b = *Iptcrecholen(back);
    EXPECT_EQ(pv::iptc::Text(b.Caption), "Harbour, at dawn; early");
    EXPECT_EQ(pv::iptc::Text(b.City), "Kiel");
    EXPECT_EQ(pv::iptc::Text(b.Datecreated), "20090714");
    std::vector<std::string> keywords, people;
    for (SInt32 i = 0; i < b.Keywordanzahl; ++i) keywords.push_back(pv::iptc::Listitem(b.Keywords, b.Keywordanzahl, i));
    for (SInt32 i = 0; i < b.Contactanzahl; ++i) people.push_back(pv::iptc::Listitem(b.Contacts, b.Contactanzahl, i));
    EXPECT_EQ(keywords, std::vector<std::string>({"sea", "sand", "sun, hot"}));
    EXPECT_EQ(people, std::vector<std::string>({"Ann", " Bob"}));
    EXPECT_EQ(b.Rating, 4);
    EXPECT_EQ(b.Label.str(), "Purple");
    EXPECT_EQ(b.Urgency, 2);

    // The record is merged: an emptied caption or keyword list leaves the
    // packet's properties as they were, a changed city replaces its own; the
    // dropping flag removes the exif: and tiff: properties.
    XMPSetValAsCString(xmp, XMPNamespaceOf("tiff"), "tiff:Make", "Cam");
    pv::iptc::Textsetzen(rec.r().Caption, "");
    pv::iptc::Listeleeren(rec.r().Keywords, rec.r().Keywordanzahl);
    pv::iptc::Textsetzen(rec.r().City, "Bonn");
    // The last argument is the dropping flag. The same xmp and packet go in again, so this is an
    // update of existing metadata and not a fresh export.
    IPTCToXMP(xmp, rec.h, packet, Str255("JPEG"), 0, 0, 1);
    EXPECT_EQ(Get(xmp, "photoshop:Caption"), "Harbour, at dawn; early");
    EXPECT_NE(Packet(packet).find("dc:description"), std::string::npos);
    EXPECT_NE(Packet(packet).find("<rdf:li>sun, hot</rdf:li>"), std::string::npos);
    EXPECT_EQ(Get(xmp, "photoshop:City"), "Bonn");
    EXPECT_EQ(Get(xmp, "tiff:Make"), "<none>");

    // Keep mode leaves a filled field alone; replace mode takes the XMP value.
    Rec kept;
    pv::iptc::Textsetzen(kept.r().City, "Lyon");
    // again was parsed before the city became Bonn, so it still says Kiel. Mode 2 keeps Lyon; mode
    // 1 below overwrites it with Kiel.
    XMPToIPTC(again, kept.h, 2, 1);
    EXPECT_EQ(pv::iptc::Text(kept.r().City), "Lyon");
    XMPToIPTC(again, kept.h, 1, 1);
    EXPECT_EQ(pv::iptc::Text(kept.r().City), "Kiel");

    // The tiff: properties were dropped above, so the resolution is set anew here. It is a
    // rational, 150/1, and unit 2 is TIFF's code for inches.
    ChangeXMPResolution(xmp, packet, 150);
    EXPECT_EQ(Get(xmp, "tiff:XResolution"), "150/1");
    EXPECT_EQ(Get(xmp, "tiff:ResolutionUnit"), "2");

    Exitiptchdl(back);
    DisposeHandle(packet);
    XMPDispose(again);
    XMPDispose(xmp);
}

// A packet with thousands of keywords (and repeats among them) merges into a
// record that holds some already: each keyword once, in the packet's order
// after the record's own, and the IPTC block written from it repeats none.
TEST(XmpBridge, ThousandsOfKeywordsMergeOnceEach) {
    constexpr int kKeywords = 3000;
    std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:subject><rdf:Bag>";
    // The modulo runs through 0 to 1499 twice, so each of the 1500 words occurs two times, 1500
    // entries apart.
    for (int i = 0; i < kKeywords; ++i) packet += "<rdf:li>word " + std::to_string(i % (kKeywords / 2)) + "</rdf:li>";
    packet += "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";
    void* xmp = XMPInit(packet.data(), SInt32(packet.size()));
    ASSERT_NE(xmp, nullptr);

    Rec rec;
    // "own" is not in the packet, while "word 7" and "word 1499" are: they must keep their place
    // at the front and not be added again.
    for (const char* k : {"own", "word 7", "word 1499"})
        pv::iptc::Listeanhaengen(rec.r().Keywords, rec.r().Keywordanzahl, k);
    XMPToIPTC(xmp, rec.h, 0, 1);
    std::vector<std::string> expected = {"own", "word 7", "word 1499"};
    // 1498 words remain after leaving out the two the record had, which makes 3 + 1498 = 1501
    // keywords in the end.
    for (int i = 0; i < kKeywords / 2; ++i)
        if (i != 7 && i != 1499) expected.push_back("word " + std::to_string(i));
    std::vector<std::string> keywords;
    for (SInt32 i = 0; i < rec.r().Keywordanzahl; ++i)
        keywords.push_back(pv::iptc::Listitem(rec.r().Keywords, rec.r().Keywordanzahl, i));
    EXPECT_EQ(keywords, expected);

    // The IPTC block: one keyword dataset (2:25) per keyword.
    Handle block = Iptcrecorderzeugen(rec.h);
    ASSERT_NE(block, nullptr);
    const std::string bytes(*block, std::size_t(GetHandleSize(block)));
    int datasets = 0;
    // An IPTC dataset begins with the marker 0x1C, the record number 2 and the dataset number, 25
    // being 0x19. The keywords are plain ASCII words and can't contain this sequence, so each hit
    // is a dataset header.
    for (std::size_t at = bytes.find("\x1C\x02\x19"); at != std::string::npos; at = bytes.find("\x1C\x02\x19", at + 1))
        ++datasets;
    EXPECT_EQ(datasets, int(expected.size()));
    // The last keyword merged in must be present too, which a block cut short would not have.
    EXPECT_NE(bytes.find("word 1498"), std::string::npos);
    DisposeHandle(block);
    XMPDispose(xmp);
}

TEST(XmpBridge, GettersStayInsideTheirBuffer) {
    void* xmp = XMPInitEmpty();
    ASSERT_NE(xmp, nullptr);
    const std::string lang(600, 'x');
    XMPSetValAsCString(xmp, XMPNamespaceOf("photoshop"), "photoshop:City", lang.c_str());
    char small[8];
    // Filled with "#" so that a missing terminator or a buffer left untouched shows up in the
    // comparisons.
    std::memset(small, '#', sizeof small);
    EXPECT_TRUE(XMPGetValAsCString(xmp, XMPNamespaceOf("photoshop"), "photoshop:City", small, sizeof small));
    // Eight bytes take seven characters and the NUL. A cut value still counts as found, so the
    // return value does not tell a caller that text was lost.
    EXPECT_STREQ(small, "xxxxxxx");
    // A missing property returns false and also empties the buffer, so the earlier value can't be
    // mistaken for this one.
    EXPECT_FALSE(XMPGetValAsCString(xmp, XMPNamespaceOf("photoshop"), "photoshop:State", small, sizeof small));
    EXPECT_STREQ(small, "");
    XMPDispose(xmp);
    // Text that is not XMP gives nil and not an empty object; callers have to check for it.
    EXPECT_EQ(XMPInit("not xmp at all", 14), nullptr);
}

// Objects made, filled, serialised and released on several threads at once
// (as the browser's preview tasks do) neither crash nor lose values.
TEST(XmpBridge, ThreadsShareTheToolkit) {
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while the threads run; good is shared by
    // reference and outlives them, as they are joined before the test ends.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&good, t] {
            for (int i = 0; i < 40; ++i) {
                Rec rec;
                // Each city is unique to its thread and round, such as "City 2-17", so a value
                // that strayed over from another thread would not match.
                const std::string city = "City " + std::to_string(t) + "-" + std::to_string(i);
                pv::iptc::Textsetzen(rec.r().City, city);
                void* xmp = nullptr;
                Handle packet = nullptr;
                IPTCToXMP(xmp, rec.h, packet, Str255("TIFF"), 0, 0, 0);
                void* parsed = packet ? XMPInit(*packet, SInt32(GetHandleSize(packet))) : nullptr;
                // Successes are counted here and checked once after the joins; a nil packet or a
                // failed parse simply leaves the count short.
                if (parsed && Get(parsed, "photoshop:City") == city) ++good;
                XMPDispose(parsed);
                XMPDispose(xmp);
                if (packet) DisposeHandle(packet);
            }
        });
    for (std::thread& t : threads) t.join();
    // 4 threads times 40 rounds.
    EXPECT_EQ(good.load(), 160);
}

TEST(XmpBridge, SidecarIsWrittenWholeAndReadByExiftool) {
    if (!pvtool::Vorhanden(kExiftool)) GTEST_SKIP() << "exiftool is missing";
    pvtest::TempDir dir;
    ASSERT_TRUE(dir.Made());
    Rec rec;
    pv::iptc::Textsetzen(rec.r().Caption, "Ein Bild \"mit\" Umlauten: äöü");
    for (const char* k : {"sea", "sand"}) pv::iptc::Listeanhaengen(rec.r().Keywords, rec.r().Keywordanzahl, k);
    rec.r().Rating = 3;
    rec.r().Label = Str31("Red");
    void* xmp = nullptr;
    Handle packet = nullptr;
    IPTCToXMP(xmp, rec.h, packet, Str255("RAW"), 0, 0, 0);
    ASSERT_NE(packet, nullptr);
    const std::string text = Packet(packet);

    // Spaces, quotes and "$(y)" in the name show that the path is taken literally and not put
    // through a shell.
    const fs::path sidecar = dir / "IMG 0001 'x' $(y).xmp";
    // An older file with other contents is already there, so the write has to replace it
    // completely.
    pvtool::Schreiben(sidecar, std::vector<UInt8>{'o', 'l', 'd'});
    ASSERT_EQ(XMPWriteSidecar(sidecar.string(), text.data(), text.size()), noErr);
    const std::vector<UInt8> written = pvtool::Lesen(sidecar);
    EXPECT_EQ(std::string(written.begin(), written.end()), text);
    std::string out;
    // With -s3 exiftool prints bare values, one per line, and with -f a "-" for a missing tag. The
    // final "-" in the expected text therefore means that it had no warning.
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-s3", "-f", "-XMP:Description", "-XMP:Subject", "-XMP:Rating",
                                    "-XMP:Label", "-Warning", sidecar.string()},
                                   &out));
    EXPECT_EQ(out, "Ein Bild \"mit\" Umlauten: äöü\nsea, sand\n3\nRed\n-\n");
    // Nothing but the sidecar is left in the folder.
    int files = 0;
    // A temporary file left over from the write would raise this count above one.
    for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);

    // A folder named like the sidecar is never replaced or removed.
    const fs::path folder = dir / "folder.xmp";
    fs::create_directory(folder);
    pvtool::Schreiben(folder / "inside", std::vector<UInt8>{'k'});
    EXPECT_NE(XMPWriteSidecar(folder.string(), text.data(), text.size()), noErr);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(folder / "inside"));
    files = 0;
    // The listing does not go into subfolders and skips folders themselves, so the count stays at
    // one unless the failed write left a file behind.
    for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);

    DisposeHandle(packet);
    XMPDispose(xmp);
}

}  // namespace

namespace {

// The XMP of a file through the toolkit's file handlers: written into a JPEG
// (exiftool reads it) and read back from it.
TEST(XmpBridge, FileHandlersWriteAndReadTheXmpOfAFile) {
    if (!pvtool::Vorhanden(kExiftool) || !pvtool::Vorhanden(pvtool::kConvert))
        GTEST_SKIP() << "exiftool or ImageMagick is missing";
    pvtest::TempDir dir;
    ASSERT_TRUE(dir.Made());
    const std::string path = (dir / "file 'x'.jpg").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:green", path}));
    void* xmp = XMPInitEmpty();
    ASSERT_NE(xmp, nullptr);
    XMPSetValAsCString(xmp, XMPNamespaceOf("xmp"), "xmp:Rating", "5");
    XMPSetValAsCString(xmp, XMPNamespaceOf("photoshop"), "photoshop:City", "Bergen");
    // 1 is the result of a successful save.
    EXPECT_EQ(XMPSaveToFile(xmp, path.c_str()), 1);
    XMPDispose(xmp);
    std::string out;
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-s3", "-f", "-XMP:Rating", "-XMP:City", "-Warning", path}, &out));
    EXPECT_EQ(out, "5\nBergen\n-\n");
    // Reads from the file and not from memory: the object that was saved has been released
    // already.
    void* back = XMPInitAtPath(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Get(back, "photoshop:City"), "Bergen");
    XMPDispose(back);
    EXPECT_EQ(XMPInitAtPath((dir / "missing.jpg").string().c_str()), nullptr);
    // A nil object gives the same 1 as a real save, so the result alone does not prove that XMP
    // was written.
    EXPECT_EQ(XMPSaveToFile(nullptr, path.c_str()), 1);
}

}  // namespace
