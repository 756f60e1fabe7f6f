// A movie's date and place from hand-made QuickTime / MP4 atoms: user-data
// texts, the two kinds of metadata atoms, the movie header's creation time,
// and damaged atoms refused without a change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "metadata/MovieAtoms.h"
#include "platform/files/Files.h"
#include "support/external_tools.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

// The high byte goes first, as atoms store numbers big-endian: k runs from 3 down to 0, so 300 is
// appended as 00 00 01 2C.
void Put32(Bytes& b, UInt32 v) {
    for (int k = 3; k >= 0; --k) b.push_back(UInt8(v >> (8 * k)));
}
void Put16(Bytes& b, UInt16 v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}
Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The size counts its own four bytes and the four of the type, so empty content gives 8 and
// Str("clip") gives 12. The type is neither padded nor checked: it must be exactly four bytes, or
// the content starts at the wrong offset.
Bytes Atom(const std::string& type, const Bytes& content) {
    Bytes b;
    Put32(b, UInt32(8 + content.size()));
    b.insert(b.end(), type.begin(), type.end());
    b.insert(b.end(), content.begin(), content.end());
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}
// A user-data text item: 16-bit length, 16-bit language, the text.
Bytes UserText(const std::string& key, const std::string& text) {
    // The 16-bit length counts the text alone, not the four bytes of length and language before
    // it. For "+10+20/" it is 7, the content is 11 bytes and the whole atom 19.
    Bytes c;
    Put16(c, UInt16(text.size()));
    Put16(c, 0x15C7);
    c.insert(c.end(), text.begin(), text.end());
    return Atom(key, c);
}
Bytes Data(const std::string& value) {
    Bytes c;
    Put32(c, 1);  // UTF-8
    // Four more zero bytes stand between the type and the text, so the value begins 16 bytes into
    // the data atom.
    Put32(c, 0);
    c.insert(c.end(), value.begin(), value.end());
    return Atom("data", c);
}
// The handler type sits at content offset 8, after two zeroed 32-bit fields. With the 12 zero
// bytes behind it the content is 24 bytes and the atom 32.
Bytes Handler(const std::string& type) {
    Bytes c(8, 0);
    c.insert(c.end(), type.begin(), type.end());
    c.resize(c.size() + 12, 0);
    return Atom("hdlr", c);
}
// A QuickTime metadata atom keyed by long names (no version and flags).
Bytes MdtaMeta(const std::vector<std::pair<std::string, std::string>>& items) {
    // Four zero bytes of version and flags come first, then the number of keys, then the keys
    // themselves.
    Bytes keys(4, 0);
    Put32(keys, UInt32(items.size()));
    Bytes ilst;
    // An item names its key by position in the keys atom, counted from 1, so both lists have to be
    // filled in the same order. The index takes the place where other atoms have a four-letter
    // type.
    UInt32 index = 1;
    for (const auto& [key, value] : items) {
        Put32(keys, UInt32(8 + key.size()));
        keys.insert(keys.end(), {'m', 'd', 't', 'a'});
        keys.insert(keys.end(), key.begin(), key.end());
        Bytes item;
        // Item header, data atom header, and the data atom's type and locale take 8 bytes each.
        // For "Maker" that gives 29, of which the nested data atom is 21.
        Put32(item, UInt32(8 + 8 + 8 + value.size()));
        Put32(item, index++);
        const Bytes d = Data(value);
        item.insert(item.end(), d.begin(), d.end());
        ilst.insert(ilst.end(), item.begin(), item.end());
    }
    return Atom("meta", Cat({Handler("mdta"), Atom("keys", keys), Atom("ilst", ilst)}));
}
// An MP4 metadata atom (version and flags first) with four-byte keys.
Bytes MdirMeta(const std::string& key, const std::string& value) {
    // The four zero bytes push the handler atom to content offset 4, while in MdtaMeta it starts
    // at 0. A reader has to cope with both layouts of the same atom type.
    return Atom("meta", Cat({Bytes(4, 0), Handler("mdir"), Atom("ilst", Atom(key, Data(value)))}));
}
Bytes MovieHeader(UInt32 created) {
    Bytes c(4, 0);  // version 0
    Put32(c, created);
    // The creation time is at content offset 4. The remaining header fields stay zero, up to 100
    // bytes of content.
    c.resize(100, 0);
    return Atom("mvhd", c);
}
// The length 12 is given because the text holds zero bytes; without it the string would end after
// the first four characters. The finished atom is 20 bytes long.
const Bytes kFtyp = Atom("ftyp", Str(std::string("qt  \0\0\0\0qt  ", 12)));
// Version 1: 64-bit times.
Bytes MovieHeader64(UInt64 created) {
    Bytes c = {1, 0, 0, 0};
    // In version 1 the creation time takes eight bytes, high half first, so the fields after it
    // lie further back than in version 0.
    Put32(c, UInt32(created >> 32));
    Put32(c, UInt32(created));
    c.resize(112, 0);
    return Atom("mvhd", c);
}
// The movie atom comes last, so its content ends exactly where the file ends. The damage tests
// count on this order: mdat starts at kFtyp.size(), and moov's content starts at the file size
// less the content size.
Bytes File(const Bytes& moovContent) {
    return Cat({kFtyp, Atom("mdat", Bytes(64, 0x55)), Atom("moov", moovContent)});
}

struct Result {
    OSErr status;
    std::string date, location;
};
Result Read(const Bytes& file) {
    // Both strings start with a marker text, so a result the reader did not touch can be told from
    // one it set to empty.
    Str255 date("before"), location("before");
    const OSErr status = pv::metadata::movie::DateAndLocation(file.data(), file.size(), date, location);
    return {status, date.str(), location.str()};
}

// The literal is split because a hex escape takes in all hex digits that follow: written in one
// piece, the "da" of "day" would become part of the escape.
const std::string kDay = "\xA9" "day";
const std::string kXyz = "\xA9" "xyz";

TEST(MovieAtoms, DateAndLocationFromEachForm) {
    const UInt32 created = 3786912000u;  // 2024-01-01 00:00:00 UTC in seconds since 1904
    struct Case {
        const char* what;
        Bytes file;
        std::string date, location;
    };
    // A date text beats the movie header's time, and a header time of 0 counts as no date. Where
    // neither exists the caller's string stays "before". Locations override each other in file
    // order, also from user data to a later metadata atom. The 64-bit case adds 366 days because
    // 2024 is a leap year, which leads to 2025-01-01. The 300-byte text is cut to the 255 bytes a
    // Str255 can hold.
    const std::vector<Case> cases = {
        {"user-data texts", File(Cat({MovieHeader(created), Atom("udta", Cat({UserText(kDay, "2019-05-03T10:20:30+0200"),
                                                                             UserText(kXyz, "+48.8577+002.2950/")}))})),
         "2019-05-03T10:20:30+0200", "+48.8577+002.2950/"},
        {"header date and user-data location",
         File(Cat({MovieHeader(created), Atom("udta", UserText(kXyz, "-33.8688+151.2093+012.000/"))})),
         "2024-01-01T00:00:00Z", "-33.8688+151.2093+012.000/"},
        {"long keys of a metadata atom",
         File(Cat({MovieHeader(0), MdtaMeta({{"com.apple.quicktime.make", "Maker"},
                                             {"com.apple.quicktime.creationdate", "2020-02-29T12:00:00Z"},
                                             {"com.apple.quicktime.location.ISO6709", "+40.6892-074.0445/"}})})),
         "2020-02-29T12:00:00Z", "+40.6892-074.0445/"},
        {"an MP4 item list inside user data",
         File(Cat({MovieHeader(0), Atom("udta", Cat({MdirMeta(kDay, "2018"), Atom("name", Str("clip"))}))})), "2018",
         "before"},
        {"the last of several items wins",
         File(Cat({Atom("udta", Cat({UserText(kXyz, "+1+1/"), UserText(kXyz, "+2+2/")})), MdirMeta(kXyz, "+3+3/")})),
         "before", "+3+3/"},
        {"a 64-bit header time", File(MovieHeader64(UInt64(created) + 86400 * 366)), "2025-01-01T00:00:00Z",
         "before"},
        {"no items, no creation time", File(Cat({MovieHeader(0), Atom("trak", Bytes(20, 0))})), "before", "before"},
        {"a value longer than 255 bytes", File(Atom("udta", UserText(kDay, std::string(300, '7')))),
         std::string(255, '7'), "before"},
    };
    for (const Case& c : cases) {
        const Result r = Read(c.file);
        EXPECT_EQ(r.status, noErr) << c.what;
        EXPECT_EQ(r.date, c.date) << c.what;
        EXPECT_EQ(r.location, c.location) << c.what;
    }
}

TEST(MovieAtoms, SizeFormsAndDamagedAtoms) {
    const Bytes udta = Atom("udta", UserText(kXyz, "+10+20/"));
    // A 64-bit size, and a last atom whose size 0 runs to the end.
    Bytes big;
    // A size of 1 means that the real size follows the type as a 64-bit number. It counts the 16
    // header bytes too, so this atom with 10 bytes of content says 26.
    Put32(big, 1);
    big.insert(big.end(), {'m', 'd', 'a', 't'});
    Put32(big, 0);
    Put32(big, 16 + 10);
    big.resize(big.size() + 10, 0);
    Bytes toEnd = {0, 0, 0, 0, 'm', 'o', 'o', 'v'};
    toEnd.insert(toEnd.end(), udta.begin(), udta.end());
    EXPECT_EQ(Read(Cat({big, toEnd})).location, "+10+20/");

    struct Case {
        const char* what;
        Bytes file;
        OSErr status;
    };
    Bytes tooLong = File(udta);
    // The udta atom is all of moov's content, so the last byte of moov's size lies five bytes
    // before it. The size goes from 35 to 36, one more than the file holds.
    tooLong[tooLong.size() - udta.size() - 5] += 1;  // the movie atom's size one past the end
    Bytes tooSmall = File(udta);
    // Offset 3 is the low byte of the big-endian size, which was 72 (0x48); the upper three bytes
    // are zero already.
    tooSmall[kFtyp.size() + 3] = 4;  // the mdat atom says 4 bytes, less than its header
    Bytes childTooLong = File(udta);
    // The size of udta goes from 27 to 67, while moov's own size still fits the file, so the fault
    // shows up only when the children are walked.
    childTooLong[childTooLong.size() - udta.size() + 3] += 40;  // udta runs past the movie atom
    Bytes hugeSize = Cat({big, toEnd});
    hugeSize[8] = 0xFF;  // a 64-bit size far past the file
    // A file whose atoms are well formed but include no movie, and an empty one, give
    // kMovieNotFound. Sizes that cannot be right give kMovieDamaged.
    const std::vector<Case> cases = {
        {"no movie atom", Cat({Atom("ftyp", Str("isom")), Atom("mdat", Bytes(8, 0))}), kMovieNotFound},
        {"empty input", {}, kMovieNotFound},
        {"movie atom past the end", tooLong, kMovieDamaged},
        {"atom smaller than its header", tooSmall, kMovieDamaged},
        {"child past its container", childTooLong, kMovieDamaged},
        {"64-bit size past the end", hugeSize, kMovieDamaged},
        {"cut inside a header", Bytes{0, 0, 0, 20, 'm', 'o'}, kMovieDamaged},
    };
    for (const Case& c : cases) {
        const Result r = Read(c.file);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.date, "before") << c.what;
        EXPECT_EQ(r.location, "before") << c.what;
    }
    // Damaged items inside the user data end it there: items before count.
    Bytes cut = UserText(kDay, "2001");
    // A size of 3 is less than the 8-byte header, so there is no telling where the next item
    // starts. The date before it is kept, the location after it is not reached, and the status
    // stays noErr, unlike for a damaged atom outside the user data.
    const Bytes bad = {0, 0, 0, 3, 'b', 'a', 'd', '!'};
    const Result r = Read(File(Atom("udta", Cat({cut, bad, UserText(kXyz, "+5+5/")}))));
    EXPECT_EQ(r.status, noErr);
    EXPECT_EQ(r.date, "2001");
    EXPECT_EQ(r.location, "before");
    // A text item whose length runs past the item gives nothing.
    Bytes lying = UserText(kXyz, "+6+6/");
    // Byte 9 is the low byte of the text length, behind the 8-byte atom header. It now claims 200
    // bytes where 5 are present.
    lying[9] = 200;
    EXPECT_EQ(Read(File(Atom("udta", lying))).location, "before");
    // Metadata nested without end is not followed for ever.
    Bytes nest = Atom("udta", UserText(kDay, "x"));
    // Each round adds one 8-byte header, so the file stays near 16 KB while the depth passes 2000.
    // Just the status is checked; whether the date at the bottom is found is left open.
    for (int k = 0; k < 2000; ++k) nest = Atom("udta", nest);
    EXPECT_EQ(Read(File(nest)).status, noErr);
}

TEST(MovieAtoms, MovieFileOnDisk) {
    const fs::path dir = fs::path(testing::TempDir()) / ("movie_atoms_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "clip \xC3\xA9t\xC3\xA9 2024.mov";
    const Bytes bytes = File(Cat({MovieHeader(3786912000u), Atom("udta", UserText(kXyz, "+48.8577+002.2950/"))}));
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the file is read back.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    FSSpec spec{};
    pv::files::PathToSpec(file.string(), spec);
    Str255 date, location;
    EXPECT_EQ(GetMovieMetaDateAndLocation(spec, date, location), noErr);
    EXPECT_EQ(date.str(), "2024-01-01T00:00:00Z");
    EXPECT_EQ(location.str(), "+48.8577+002.2950/");
    // exiftool reads the same place and movie-header date from the file.
    if (pvtool::Vorhanden("/usr/bin/exiftool")) {
        std::string out;
        // With -n the coordinates come as plain signed numbers, and -T puts the tags on one line
        // with a tab between them, which the scan below depends on.
        ASSERT_TRUE(pvtool::Ausfuehren(
            {"/usr/bin/exiftool", "-n", "-T", "-UserData:GPSCoordinates", "-QuickTime:CreateDate", file.string()}, &out));
        double lat = 0, lon = 0, ourLat = 0, ourLon = 0;
        char created[32] = {};
        ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf\t%31[^\n]", &lat, &lon, created), 3) << out;
        // The first number ends at the sign of the second and the second at the slash, so
        // "+48.8577+002.2950/" scans as 48.8577 and 2.295.
        ASSERT_EQ(std::sscanf(location.str().c_str(), "%lf%lf", &ourLat, &ourLon), 2);
        EXPECT_DOUBLE_EQ(ourLat, lat);
        EXPECT_DOUBLE_EQ(ourLon, lon);
        EXPECT_EQ(std::string(created), "2024:01:01 00:00:00");
    }
    FSSpec missing{};
    pv::files::PathToSpec((dir / "gone.mov").string(), missing);
    // One string serves as both outputs, so a write to either of them would show.
    Str255 keep("kept");
    EXPECT_NE(GetMovieMetaDateAndLocation(missing, keep, keep), noErr);
    EXPECT_EQ(keep.str(), "kept");
    // With an error code remove_all reports a failure instead of throwing, so a failed clean-up
    // does not fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
