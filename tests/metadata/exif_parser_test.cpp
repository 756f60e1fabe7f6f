// The EXIF block parser on blocks laid out here byte by byte, in both byte
// orders, and on hostile blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "metadata/Exif.h"

namespace {

// One directory entry of a test block. The value is given as numbers (SHORT,
// LONG, RATIONAL as numerator/denominator words, ...) or as bytes; `raw`
// writes the value field as it is (an offset of the test's choosing).
struct E {
    UInt16 tag;
    UInt16 type;
    std::vector<UInt32> nums{};
    std::string bytes{};
    bool hasRaw = false;
    UInt32 raw = 0;
    bool hasCount = false;
    UInt32 count = 0;
};

E Short(UInt16 tag, std::vector<UInt32> v) { return {tag, kExifTypeShort, std::move(v)}; }
E Long(UInt16 tag, std::vector<UInt32> v) { return {tag, kExifTypeLong, std::move(v)}; }
E Rational(UInt16 tag, std::vector<UInt32> v) { return {tag, kExifTypeRational, std::move(v)}; }
// Texts get their terminating zero unless they bring one.
E Ascii(UInt16 tag, std::string s) {
    if (s.empty() || s.back() != '\0') s.push_back('\0');
    return {tag, kExifTypeAscii, {}, std::move(s)};
}
E Undefined(UInt16 tag, std::string s) { return {tag, kExifTypeUndefined, {}, std::move(s)}; }
E Raw(UInt16 tag, UInt16 type, UInt32 count, UInt32 raw) { return {tag, type, {}, {}, true, raw, true, count}; }

// A TIFF-structured block: the 8-byte header, then directories appended one
// after the other, each followed by its values.
struct Block {
    bool intel;
    std::vector<UInt8> b;
    explicit Block(bool i) : intel(i), b(8, 0) {
        b[0] = b[1] = intel ? 'I' : 'M';
        Put16(2, 42);
        Put32(4, 0);
    }
    void Put16(std::size_t at, UInt32 v) {
        if (b.size() < at + 2) b.resize(at + 2);
        b[at] = UInt8(intel ? v : v >> 8);
        b[at + 1] = UInt8(intel ? v >> 8 : v);
    }
    void Put32(std::size_t at, UInt32 v) {
        if (b.size() < at + 4) b.resize(at + 4);
        for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = UInt8(v >> (intel ? 8 * k : 24 - 8 * k));
    }
    void Header(UInt32 ifd0) { Put32(4, ifd0); }
    // Appends a directory; returns its offset.
    UInt32 Ifd(const std::vector<E>& entries, UInt32 next = 0) {
        if (b.size() & 1) b.push_back(0);
        const std::size_t at = b.size();
        Put16(at, UInt32(entries.size()));
        const std::size_t valuesAt = at + 2 + 12 * entries.size() + 4;
        b.resize(valuesAt);
        Put32(valuesAt - 4, next);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const E& e = entries[i];
            const std::size_t p = at + 2 + 12 * i;
            const UInt32 size = UInt32(ExifTypeSize(e.type));
            std::vector<UInt8> value;
            UInt32 count = 0;
            if (!e.nums.empty()) {
                Block tmp(intel);
                tmp.b.clear();
                const bool two = size == 2;
                for (UInt32 v : e.nums) two ? tmp.Put16(tmp.b.size(), v) : tmp.Put32(tmp.b.size(), v);
                value = tmp.b;
                count = UInt32(e.nums.size()) / (size == 8 ? 2 : 1);
            } else {
                value.assign(e.bytes.begin(), e.bytes.end());
                count = UInt32(value.size());
            }
            if (e.hasCount) count = e.count;
            Put16(p, e.tag);
            Put16(p + 2, e.type);
            Put32(p + 4, count);
            if (e.hasRaw) {
                Put32(p + 8, e.raw);
            } else if (value.size() <= 4) {
                for (std::size_t k = 0; k < value.size(); ++k) b[p + 8 + k] = value[k];
            } else {
                if (b.size() & 1) b.push_back(0);
                Put32(p + 8, UInt32(b.size()));
                b.insert(b.end(), value.begin(), value.end());
            }
        }
        return UInt32(at);
    }
};

struct Parsed {
    ExifInfo* info = nullptr;
    Parsed(const std::vector<UInt8>& block, SInt32 length = -1) {
        ExifParseIFD(block.data(), length < 0 ? SInt32(block.size()) : length, 0, 0, 0, info);
    }
    ~Parsed() { ExifDisposeInfo(info); }
    SInt32 Count() const { return info ? info->tagCount : 0; }
    const ExifTagEntry* Entry(UInt16 ifd, UInt16 tag) const {
        for (SInt32 i = 0; info && i < info->tagCount; ++i)
            if (info->tags[i].ifd == ifd && info->tags[i].tag == tag) return &info->tags[i];
        return nullptr;
    }
    std::string Text(UInt16 ifd, UInt16 tag) const {
        const ExifTagEntry* e = Entry(ifd, tag);
        if (!e || !e->data) return {};
        const char* text = reinterpret_cast<const char*>(e->data);
        return std::string(text, strnlen(text, e->dataLength));
    }
    UInt32 Value(UInt16 ifd, UInt16 tag) const {
        const ExifTagEntry* e = Entry(ifd, tag);
        return e ? e->value : 0xDEADBEEF;
    }
};

// A camera-like block: IFD0 with the Exif and GPS pointers, an IFD1 with a
// thumbnail, the Interoperability directory.
std::vector<UInt8> CameraBlock(bool intel) {
    Block t(intel);
    const UInt32 interop = t.Ifd({Ascii(1, "R98"), Undefined(2, "0100")});
    const UInt32 exif = t.Ifd({Rational(33434, {1, 250}), Rational(33437, {56, 10}), Short(34855, {400}),
                               Ascii(36867, std::string("2021:03:04 05:06:07\0", 20)),
                               Ascii(36868, "2021/3/4 5:06:08"), Short(37121, {1, 2, 3}),
                               {37380, kExifTypeSRational, {UInt32(-2), 3}}, Long(40965, {interop})});
    const UInt32 gps = t.Ifd({{0, kExifTypeByte, {}, std::string("\2\3\0\0", 4)}, Ascii(1, "N"),
                              Rational(2, {48, 1, 7, 1, 2345, 100}), {5, kExifTypeByte, {}, std::string(1, '\0')},
                              Rational(6, {5205, 10})});
    const std::string thumb = "\xFF\xD8 a tiny thumbnail \xFF\xD9";
    const std::size_t thumbAt = t.b.size() + (t.b.size() & 1);
    t.b.resize(thumbAt);
    t.b.insert(t.b.end(), thumb.begin(), thumb.end());
    const UInt32 ifd1 = t.Ifd({Short(259, {6}), Long(513, {UInt32(thumbAt)}), Long(514, {UInt32(thumb.size())})});
    const UInt32 ifd0 = t.Ifd({Ascii(271, "Maker Inc."), Ascii(272, "Model 7"), Short(274, {6}),
                               Rational(282, {72, 1}), Long(34665, {exif}), Long(34853, {gps})},
                              ifd1);
    t.Header(ifd0);
    return t.b;
}

TEST(ExifParser, BothByteOrdersGiveTheSameEntries) {
    Parsed mm(CameraBlock(false)), ii(CameraBlock(true));
    ASSERT_NE(mm.info, nullptr);
    ASSERT_NE(ii.info, nullptr);
    EXPECT_EQ(mm.info->byteOrder, 0);
    EXPECT_EQ(ii.info->byteOrder, 1);
    ASSERT_EQ(mm.Count(), ii.Count());
    EXPECT_EQ(mm.Count(), 6 + 8 + 2 + 5 + 3);
    for (SInt32 i = 0; i < mm.Count(); ++i) {
        const ExifTagEntry& a = mm.info->tags[i];
        const ExifTagEntry& b = ii.info->tags[i];
        SCOPED_TRACE(std::to_string(a.ifd) + "/" + std::to_string(a.tag));
        EXPECT_EQ(a.tag, b.tag);
        EXPECT_EQ(a.ifd, b.ifd);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.value, b.value);
        ASSERT_EQ(a.dataLength, b.dataLength);
        if (a.dataLength) {
            EXPECT_EQ(std::memcmp(a.data, b.data, a.dataLength), 0);
        }
    }
    // Directory ids and the value forms.
    for (const Parsed* p : {&mm, &ii}) {
        EXPECT_EQ(p->Text(0, 271), "Maker Inc.");
        EXPECT_EQ(p->Value(0, 274), 6u);
        EXPECT_EQ(p->Value(34665, 34855), 400u);
        EXPECT_EQ(p->Text(34665, 36867), "2021:03:04 05:06:07");
        EXPECT_EQ(p->Text(34665, 36868), "2021:03:04 05:06:08");  // normalised
        EXPECT_EQ(p->Entry(34665, 36868)->count, 20u);
        UInt32 n = 0, d = 0;
        EXPECT_EQ(ExifGetRational(p->info, 34665, 33437, n, d), 1);
        EXPECT_EQ(n, 56u);
        EXPECT_EQ(d, 10u);
        EXPECT_EQ(ExifGetRational(p->info, 34665, 37380, n, d), 1);
        EXPECT_EQ(SInt32(n), -2);
        const ExifTagEntry* shorts = p->Entry(34665, 37121);
        ASSERT_NE(shorts, nullptr);
        ASSERT_EQ(shorts->dataLength, 6u);
        EXPECT_EQ(std::vector<UInt8>(shorts->data, shorts->data + 6), (std::vector<UInt8>{0, 1, 0, 2, 0, 3}));
        UInt32 g[6];
        EXPECT_EQ(ExifGetRational3(p->info, 34853, 2, g[0], g[1], g[2], g[3], g[4], g[5]), 1);
        EXPECT_EQ(std::vector<UInt32>(g, g + 6), (std::vector<UInt32>{48, 1, 7, 1, 2345, 100}));
        EXPECT_EQ(std::memcmp(&p->Entry(34853, 0)->value, "\2\3\0\0", 4), 0);
        EXPECT_EQ(p->Text(40965, 1), "");  // "R98" is inline
        char text[8];
        ExifGetTagString(p->info, 40965, 2, text);
        EXPECT_EQ(p->Entry(40965, 2)->count, 4u);
        const ExifTagEntry* thumb = p->Entry(1, 513);
        ASSERT_NE(thumb, nullptr);
        ASSERT_EQ(thumb->dataLength, 22u);
        EXPECT_EQ(thumb->data[0], 0xFF);
        EXPECT_EQ(thumb->data[21], 0xD9);
    }
    // A block that starts with neither "II" nor "MM" is read as Intel.
    std::vector<UInt8> odd = CameraBlock(true);
    odd[0] = odd[1] = 'X';
    Parsed x(odd);
    EXPECT_EQ(x.Count(), ii.Count());
}

TEST(ExifParser, DirectoriesOfOneOr257EntriesAndValuesOutsideTheBlock) {
    // One entry is read (a file may record only its orientation); more than
    // 256 is no directory.
    for (UInt32 entries : {1u, 257u, 2u}) {
        SCOPED_TRACE(entries);
        Block t(false);
        std::vector<E> es;
        for (UInt32 i = 0; i < entries; ++i) es.push_back(Short(UInt16(1000 + i), {i}));
        t.Header(t.Ifd(es));
        Parsed p(t.b);
        EXPECT_EQ(p.Count(), entries == 257 ? 0 : int(entries));
    }
    {
        Block t(true);
        t.Header(t.Ifd({Short(274, {6})}));
        Parsed p(t.b);
        ASSERT_EQ(p.Count(), 1);
        EXPECT_EQ(p.Value(0, 274), 6u);
    }
    Block t(true);
    t.Header(t.Ifd({Raw(282, kExifTypeRational, 1, 5000), Raw(283, kExifTypeRational, 1, 0xFFFFFFF8),
                    Raw(270, kExifTypeAscii, 0x40000000, 8), Short(274, {3})}));
    Parsed p(t.b);
    ASSERT_EQ(p.Count(), 4);
    for (UInt16 tag : {282, 283, 270}) {
        SCOPED_TRACE(tag);
        const ExifTagEntry* e = p.Entry(0, tag);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, 1u);
        EXPECT_EQ(e->data, nullptr);
    }
    // The text outside the block reads as no text, not as its offset's bytes.
    char text[16] = "x";
    EXPECT_EQ(ExifGetTagString(p.info, 0, 270, text), 1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(p.Value(0, 274), 3u);
}

TEST(ExifParser, ThumbnailLengthPastTheEnd) {
    struct Case {
        SInt32 overshoot;
        bool kept;
        bool message;
    } cases[] = {{50, true, true}, {99, true, true}, {200, false, true}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overshoot);
        Block t(true);
        const std::string pixels(300, 'p');
        const UInt32 at = UInt32(t.b.size());
        t.b.insert(t.b.end(), pixels.begin(), pixels.end());
        const UInt32 ifd1 = t.Ifd({Short(259, {6}), Long(513, {at}), Long(514, {0})});
        const UInt32 ifd0 = t.Ifd({Short(274, {1}), Short(296, {2})}, ifd1);
        t.Header(ifd0);
        // The length is set now that the block end is known.
        const SInt64 length = SInt64(t.b.size()) - at + c.overshoot;
        t.Put32(ifd1 + 2 + 24 + 8, UInt32(length));
        testing::internal::CaptureStderr();
        Parsed p(t.b);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.kept) {
            const ExifTagEntry* e = p.Entry(1, 513);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->dataLength, t.b.size() - at);
            EXPECT_EQ(p.Value(1, 514), UInt32(length));
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(p.Entry(1, 513), nullptr);
            EXPECT_EQ(p.Entry(1, 514), nullptr);
            EXPECT_EQ(p.Count(), 3);
            EXPECT_EQ(err,
                      "[PV] Reading EXIF found a bad JPEG stream (command 514), val is larger than exif blocklen; "
                      "will ignore tag \n");
        }
    }
    // A zero length drops both without a word.
    Block t(false);
    const UInt32 ifd1 = t.Ifd({Long(513, {8}), Long(514, {0})});
    t.Header(t.Ifd({Short(274, {1}), Short(296, {2})}, ifd1));
    testing::internal::CaptureStderr();
    Parsed p(t.b);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(p.Count(), 2);
}

// A Canon-style block: IFD0 with Make/Model, the Exif IFD with a maker note
// that is itself a directory.
std::vector<UInt8> MakerBlock(bool intel, const std::string& make, const std::string& model,
                              UInt32 cameraSettingsIso, bool withIso, std::size_t makerNoteSize = 0,
                              bool gpsFirst = false) {
    Block t(intel);
    std::vector<UInt32> settings(20, 0);
    settings[16] = cameraSettingsIso;
    std::vector<UInt32> shot(4, 0);
    shot[2] = 160;  // ShotInfo: ISO 100 by 2^(160/32) * 3.125
    UInt32 note = 0;
    if (makerNoteSize == 0) {
        note = t.Ifd({Short(1, settings), Short(4, shot)});
    }
    std::vector<E> exif = {Rational(33434, {1, 60}), Rational(37386, {50, 1})};
    if (withIso) exif.push_back(Short(34855, {800}));
    if (makerNoteSize) {
        exif.push_back(Undefined(37500, std::string(makerNoteSize, 'n')));
    } else {
        // The maker note's value field points at its directory.
        E e = Raw(37500, kExifTypeUndefined, 100, note);
        exif.push_back(e);
    }
    const UInt32 exifAt = t.Ifd(exif);
    if (gpsFirst) {
        // A GPS directory listed before the Exif one: its tags 1 and 4 (the
        // latitude's reference, the longitude) are in the table before the
        // maker note's CameraSettings and ShotInfo.
        const UInt32 gpsAt = t.Ifd({Ascii(1, "N"), Rational(2, {48, 1, 51, 1, 24, 1}), Ascii(3, "E"),
                                    Rational(4, {2, 1, 21, 1, 7, 1})});
        t.Header(t.Ifd({Ascii(271, make), Ascii(272, model), Long(34853, {gpsAt}), Long(34665, {exifAt})}));
        return t.b;
    }
    t.Header(t.Ifd({Ascii(271, make), Ascii(272, model), Long(34665, {exifAt})}));
    return t.b;
}

TEST(ExifParser, MakerNotesAndDerivedTags) {
    for (bool intel : {false, true}) {
        SCOPED_TRACE(intel);
        // Canon: CameraSettings ISO code 17 gives ISO 100 in the Exif IFD.
        Parsed canon(MakerBlock(intel, "Canon", "Canon EOS", 17, false));
        EXPECT_EQ(ExifCountTagsInIFD(37500, canon.info), 2);
        EXPECT_EQ(canon.Value(34665, 34855), 100u);
        EXPECT_EQ(canon.Entry(34665, 34855)->type, kExifTypeShort);
        // Byte-swapped code.
        Parsed swapped(MakerBlock(intel, "Canon", "Canon EOS", 4608, false));
        EXPECT_EQ(swapped.Value(34665, 34855), 200u);
        // An unknown code falls back to ShotInfo.
        Parsed shot(MakerBlock(intel, "Canon", "Canon EOS", 99, false));
        EXPECT_EQ(shot.Value(34665, 34855), 100u);
        // GPS tags of the same numbers read before the maker note: the ISO
        // still comes from the note's CameraSettings (code 18: 200), and from
        // its ShotInfo (100) when the code is unknown.
        Parsed gps(MakerBlock(intel, "Canon", "Canon EOS", 18, false, 0, true));
        EXPECT_EQ(ExifCountTagsInIFD(34853, gps.info), 4);
        EXPECT_EQ(gps.Value(34665, 34855), 200u);
        Parsed gpsShot(MakerBlock(intel, "Canon", "Canon EOS", 99, false, 0, true));
        EXPECT_EQ(gpsShot.Value(34665, 34855), 100u);
        // An existing ISO tag: nothing added.
        Parsed existing(MakerBlock(intel, "Canon", "Canon EOS", 17, true));
        EXPECT_EQ(existing.Value(34665, 34855), 800u);
        EXPECT_EQ(ExifCountTagsInIFD(34665, existing.info), 4);
        // Another maker (and a longer maker text): no maker-note parsing.
        Parsed other(MakerBlock(intel, "Canon Inc", "X", 17, false));
        EXPECT_EQ(ExifCountTagsInIFD(37500, other.info), 0);
        EXPECT_EQ(other.Entry(34665, 34855), nullptr);
        // A 60000-byte maker note goes, with no Canon parsing.
        Parsed big(MakerBlock(intel, "Canon", "Canon EOS", 17, false, 60000));
        EXPECT_EQ(big.Entry(34665, 37500), nullptr);
        EXPECT_EQ(ExifCountTagsInIFD(37500, big.info), 0);
        EXPECT_EQ(big.Entry(34665, 34855), nullptr);

        // 35 mm focal lengths of two models.
        Parsed r1(MakerBlock(intel, "SONY", "DSC-R1", 0, false, 40));
        EXPECT_EQ(r1.Value(0, 41989), 84u);
        Parsed g7(MakerBlock(intel, "Canon", "Canon PowerShot G7", 0, false, 40));
        EXPECT_EQ(g7.Value(0, 41989), 236u);
        Parsed longer(MakerBlock(intel, "SONY", "DSC-R1X", 0, false, 40));
        EXPECT_EQ(longer.Entry(0, 41989), nullptr);
    }
}

TEST(ExifParser, SecondPointerAndLoopsAreNotFollowed) {
    Block t(true);
    const UInt32 first = t.Ifd({Short(37383, {2}), Short(37384, {1})});
    const UInt32 second = t.Ifd({Short(41990, {1}), Short(41991, {2})});
    // IFD0 points at the Exif IFD twice, at itself as GPS, and as next IFD.
    UInt32 ifd0 = UInt32(t.b.size() + (t.b.size() & 1));
    t.Ifd({Short(274, {1}), Long(34665, {first}), Long(34665, {second}), Long(34853, {ifd0})}, ifd0);
    t.Header(ifd0);
    Parsed p(t.b);
    ASSERT_NE(p.info, nullptr);
    EXPECT_EQ(p.Entry(34665, 37383)->value, 2u);
    EXPECT_EQ(p.Entry(34665, 41990), nullptr);
    // IFD0 read as GPS once, and as IFD1 once.
    EXPECT_EQ(ExifCountTagsInIFD(34853, p.info), 4);
    EXPECT_EQ(ExifCountTagsInIFD(1, p.info), 4);
    EXPECT_LE(p.Count(), kExifMaxTags);
}

TEST(ExifParser, HostileBlocksAreBounded) {
    // Six directories of 256 entries each: more than the table holds.
    Block full(false);
    std::vector<UInt32> subs;
    std::vector<E> big;
    for (UInt32 i = 0; i < 254; ++i) big.push_back(Ascii(UInt16(2000 + i), "a text longer than four"));
    for (int k = 0; k < 3; ++k) subs.push_back(full.Ifd(big));
    std::vector<E> ifd0 = big;
    ifd0.push_back(Long(34665, {subs[0]}));
    ifd0.push_back(Long(34853, {subs[1]}));
    full.Header(full.Ifd(ifd0, subs[2]));
    Parsed p(full.b);
    ASSERT_NE(p.info, nullptr);
    EXPECT_EQ(p.Count(), kExifMaxTags);

    // Truncations of a valid block at every length and a few corruptions:
    // nothing may read outside (ASan watches) and the table stays bounded.
    const std::vector<UInt8> camera = CameraBlock(true);
    for (std::size_t n = 0; n <= camera.size(); ++n) {
        std::vector<UInt8> cut(camera.begin(), camera.begin() + SInt64(n));
        Parsed q(cut);
        EXPECT_LE(q.Count(), 24);
    }
    for (std::size_t at = 0; at + 4 <= camera.size(); at += 3) {
        std::vector<UInt8> bad = camera;
        bad[at] = 0xFF;
        bad[at + 1] ^= 0x5A;
        bad[at + 3] = 0x80;
        testing::internal::CaptureStderr();
        Parsed q(bad);
        testing::internal::GetCapturedStderr();
        EXPECT_LE(q.Count(), kExifMaxTags);
    }
    // Huge counts and entry counts past the block end.
    Block h(false);
    h.Header(h.Ifd({Raw(270, kExifTypeDouble, 0xFFFFFFFF, 8), Raw(271, kExifTypeAscii, 0xFFFFFFFF, 0xFFFFFFFF)}));
    h.Put16(8, 200);  // claims 200 entries in a short block
    Parsed q(h.b);
    ASSERT_NE(q.info, nullptr);
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(q.Entry(0, 270)->data, nullptr);

    // Offsets at and past the end, short blocks.
    for (UInt32 offset : {0u, 7u, UInt32(camera.size() - 1), 0xFFFFFFFFu}) {
        std::vector<UInt8> bad = camera;
        Block w(true);
        w.b = bad;
        w.Put32(4, offset);
        Parsed r(w.b);
        EXPECT_EQ(r.info, nullptr);
    }
    ExifInfo* none = nullptr;
    ExifParseIFD(camera.data(), 8, 0, 0, 0, none);
    ExifParseIFD(nullptr, 100, 0, 0, 0, none);
    ExifParseIFD(camera.data(), SInt32(camera.size()), 34665, 1, -5, none);
    EXPECT_EQ(none, nullptr);
}

TEST(ExifParser, SubDirectoryByOffset) {
    const std::vector<UInt8> camera = CameraBlock(false);
    Parsed whole(camera);
    const UInt32 exifAt = whole.Value(0, 34665);
    ExifInfo* info = nullptr;
    ExifParseIFD(camera.data(), SInt32(camera.size()), 34665, 0, SInt32(exifAt), info);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ExifCountTagsInIFD(34665, info), 8);
    EXPECT_EQ(ExifCountTagsInIFD(40965, info), 2);
    EXPECT_EQ(ExifCountTagsInIFD(0, info), 0);
    ExifDisposeInfo(info);
}

// A CIFF heap: size, rotation, ISO, make and model, and a sub-heap that
// names itself.
TEST(ExifParser, CiffHeap) {
    for (SInt32 intel : {0, 1}) {
        SCOPED_TRACE(intel);
        Block t(intel != 0);
        t.b.assign(26, 0);  // a fake file header
        const std::size_t heap = t.b.size();
        // Record data.
        const std::size_t makeAt = t.b.size();
        const std::string mm = std::string("Canon\0Canon EOS D30\0", 20);
        t.b.insert(t.b.end(), mm.begin(), mm.end());
        const std::size_t sizeAt = t.b.size();
        t.Put16(sizeAt, 0);
        t.Put16(sizeAt + 2, 2160);
        t.Put16(sizeAt + 4, 1440);
        const std::size_t infoAt = t.b.size() + 2;
        t.b.resize(infoAt + 16, 0);
        t.Put32(infoAt + 12, 90);
        const std::size_t isoAt = t.b.size();
        t.b.resize(isoAt + 6, 0);
        t.Put16(isoAt + 4, 160);  // 2^(5 - 4) * 50 = 100
        // A sub-heap whose directory is this same directory.
        const std::size_t subAt = t.b.size();
        t.b.resize(subAt + 8, 0);
        const std::size_t dir = t.b.size();
        const UInt32 records = 5;
        t.Put32(subAt + 4, UInt32(dir - subAt));
        t.Put16(dir, records);
        struct Rec {
            UInt16 tag;
            std::size_t at, size;
        } recs[records] = {{0x080A, makeAt, mm.size()},
                           {0x1031, sizeAt, 6},
                           {0x1810, infoAt, 16},
                           {0x120A, isoAt, 6},
                           {0x300A, heap, dir + 2 + 10 * records + 4 - heap}};
        for (UInt32 i = 0; i < records; ++i) {
            const std::size_t r = dir + 2 + 10 * i;
            t.Put16(r, recs[i].tag);
            t.Put32(r + 2, UInt32(recs[i].size));
            t.Put32(r + 6, UInt32(recs[i].at - heap));
        }
        // The heap ends in the offset of its directory; the sub-heap record
        // covers the whole heap, so it leads back to this directory.
        t.Put32(dir + 2 + 10 * records, UInt32(dir - heap));
        ExifInfo* info = nullptr;
        CiffParseHeap(t.b.data(), SInt32(t.b.size()), 0, intel, SInt32(dir), SInt32(heap), info);
        ASSERT_NE(info, nullptr);
        // The self-naming heap is followed a bounded number of times.
        EXPECT_GE(info->tagCount, 6);
        EXPECT_LE(info->tagCount, 6 * 10);
        char text[64];
        ASSERT_EQ(ExifGetTagString(info, 0, 271, text), 1);
        EXPECT_STREQ(text, "Canon");
        ASSERT_EQ(ExifGetTagString(info, 0, 272, text), 1);
        EXPECT_STREQ(text, "Canon EOS D30");
        UInt32 v = 0;
        EXPECT_EQ(ExifGetTagLong(info, 0, 256, v), 1);
        EXPECT_EQ(v, 2160u);
        EXPECT_EQ(ExifGetTagLong(info, 0, 257, v), 1);
        EXPECT_EQ(v, 1440u);
        EXPECT_EQ(ExifGetTagLong(info, 0, 274, v), 1);
        EXPECT_EQ(v, 90u);
        EXPECT_EQ(ExifGetTagLong(info, 0, 34855, v), 1);
        EXPECT_EQ(v, 100u);
        ExifDisposeInfo(info);
        // Truncated data never reads outside.
        for (std::size_t n = 0; n < t.b.size(); n += 7) {
            ExifInfo* cut = nullptr;
            CiffParseHeap(t.b.data(), SInt32(n), 0, intel, SInt32(dir), SInt32(heap), cut);
            ExifDisposeInfo(cut);
        }
    }
}

// A directory of 256 records that each name the whole heap as a sub-heap
// whose directory is this one again: the walk visits a bounded number of
// directories in all, instead of 256 to the power of its depth.
TEST(ExifParser, CiffHeapsNamingThemselvesAreBoundedInTotal) {
    Block t(true);
    const std::size_t dir = 8, records = 256;
    t.Put16(dir, UInt32(records));
    const std::size_t end = dir + 2 + 10 * records + 4;
    t.b.resize(end, 0);
    t.Put32(end - 4, UInt32(dir));  // the heap ends in its directory's offset
    // The first record reads a size, so that every visit leaves entries.
    t.Put16(dir + 2, 0x1031);
    t.Put32(dir + 4, 6);
    t.Put32(dir + 8, 0);
    for (std::size_t i = 1; i < records; ++i) {
        const std::size_t r = dir + 2 + 10 * i;
        t.Put16(r, 0x300A);
        t.Put32(r + 2, UInt32(end));
        t.Put32(r + 6, 0);
    }
    ExifInfo* info = nullptr;
    CiffParseHeap(t.b.data(), SInt32(t.b.size()), 0, 1, SInt32(dir), 0, info);
    ASSERT_NE(info, nullptr);
    // Two entries (width and height) per directory visited.
    EXPECT_GE(info->tagCount, 2 * 9);
    EXPECT_LE(info->tagCount, 2 * 64);
    ExifDisposeInfo(info);
}

}  // namespace
