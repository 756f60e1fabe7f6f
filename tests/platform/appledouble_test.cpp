// AppleDouble sidecars: what gets one, what a Mac writes, damaged input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/files_test_util.h"
#include "support/test_paths.h"

using namespace pvtest;

namespace {

// ---- an AppleDouble reader of the test's own -------------------------------

UInt32 BE32(const std::string& s, std::size_t at) {
    // Each char goes through UInt8 first because char may be signed: a byte of 0xA5 would
    // otherwise widen to a negative number and fill the upper bits with ones. No bounds check
    // here, so callers make sure that at + 3 lies inside the string.
    return (UInt32(UInt8(s[at])) << 24) | (UInt32(UInt8(s[at + 1])) << 16) | (UInt32(UInt8(s[at + 2])) << 8) |
           UInt32(UInt8(s[at + 3]));
}
UInt16 BE16(const std::string& s, std::size_t at) { return UInt16((UInt8(s[at]) << 8) | UInt8(s[at + 1])); }

// Default values double as the result for input too short to hold a header, so a test that
// compares the magic fails cleanly on an empty or absent sidecar.
struct ParsedSidecar {
    UInt32 magic = 0, version = 0;
    std::string filler;
    std::vector<UInt32> order;               // entry ids in table order
    std::map<UInt32, std::string> entries;   // id -> bytes
    std::map<UInt32, UInt32> offsets;        // id -> offset
};

// Walks the fixed header (4 magic, 4 version, 16 filler, 2 count) and then the 12-byte table rows
// of id, offset and length. It shares no code with pv::files, so an error made alike in that
// builder and parser still shows up in the tests.
ParsedSidecar ParseIndependently(const std::string& bytes) {
    ParsedSidecar p;
    if (bytes.size() < 26) return p;
    p.magic = BE32(bytes, 0);
    p.version = BE32(bytes, 4);
    p.filler = bytes.substr(8, 16);
    const UInt16 count = BE16(bytes, 24);
    // Stops at the last table row that lies wholly inside the bytes, whatever the count claims.
    // With a count of 2 the rows sit at 26 and 38 and the table ends at 50.
    for (UInt16 i = 0; i < count && 26 + 12u * (i + 1) <= bytes.size(); ++i) {
        const std::size_t at = 26 + 12u * i;
        const UInt32 id = BE32(bytes, at), offset = BE32(bytes, at + 4), length = BE32(bytes, at + 8);
        // Adding as size_t keeps a large offset from wrapping around on 64-bit builds. An entry
        // that reaches past the end is left out of all three containers, so tests see it as
        // absent.
        if (std::size_t(offset) + length > bytes.size()) continue;
        p.order.push_back(id);
        // A repeated id overwrites the earlier bytes here but is listed twice in order, which is
        // why tests that care about the exact table compare order as well.
        p.entries[id] = bytes.substr(offset, length);
        p.offsets[id] = offset;
    }
    return p;
}

// ---- a resource fork built by hand -----------------------------------------

struct Res {
    std::string type;
    SInt16 id;
    std::string data;
};

// Appends the high byte first, as resource forks and AppleDouble store numbers: 288 becomes 00 00
// 01 20.
void Put32(std::string& s, UInt32 v) {
    for (int i = 3; i >= 0; --i) s.push_back(char(v >> (8 * i)));
}
void Put16(std::string& s, UInt16 v) {
    s.push_back(char(v >> 8));
    s.push_back(char(v));
}

// A resource fork: 256-byte header, the data, the map with one type per
// resource and no names.
std::vector<UInt8> BuildFork(const std::vector<Res>& resources) {
    std::string data;
    std::vector<UInt32> dataOffsets;
    for (const Res& r : resources) {
        // Offsets are counted from the start of the data area and point at the length word, not at
        // the bytes after it. For "first resource" (14 bytes) and "second one" they are 0 and 18.
        dataOffsets.push_back(UInt32(data.size()));
        Put32(data, UInt32(r.data.size()));
        data += r.data;
    }
    const UInt32 typeCount = UInt32(resources.size());
    std::string map(16 + 4 + 2 + 2, '\0');  // header copy, next map, file ref, attributes
    const UInt16 typeListOffset = 28;
    // Reference lists start after the 2-byte type count and one 8-byte row per type; two types
    // give 2 + 16 = 18.
    const UInt16 refListStart = UInt16(2 + 8 * typeCount);  // from the type list
    // The name list begins where the map ends, since no resource has a name. With two types that
    // is 28 + 18 + 24 = 70, which is also the size of the finished map.
    const UInt16 nameListOffset = UInt16(typeListOffset + refListStart + 12 * typeCount);
    Put16(map, typeListOffset);
    Put16(map, nameListOffset);
    // The format stores the number of types less one. An empty list therefore gives 0xFFFF, the
    // mark of a map without types.
    Put16(map, UInt16(typeCount - 1));
    for (UInt32 i = 0; i < typeCount; ++i) {
        map += resources[i].type;
        // The count per type is stored less one too, so 0 stands for one resource.
        Put16(map, 0);  // one resource of the type
        Put16(map, UInt16(refListStart + 12 * i));
    }
    for (UInt32 i = 0; i < typeCount; ++i) {
        Put16(map, UInt16(resources[i].id));
        Put16(map, 0xFFFF);  // no name
        // The top byte of this word holds the resource's attributes, left at 0 here; the offset
        // has the lower 24 bits.
        Put32(map, dataOffsets[i] & 0xFFFFFF);
        // Four bytes that the Resource Manager keeps for a handle in memory; they bring each
        // reference to 12 bytes.
        Put32(map, 0);
    }
    std::string fork;
    // The map follows the data directly. With 32 bytes of data it starts at 256 + 32 = 288.
    const UInt32 dataOffset = 256, mapOffset = 256 + UInt32(data.size());
    Put32(fork, dataOffset);
    Put32(fork, mapOffset);
    Put32(fork, UInt32(data.size()));
    Put32(fork, UInt32(map.size()));
    // Must be taken while fork holds just the four header words, before the padding to 256,
    // because the map opens with a copy of exactly these 16 bytes.
    std::string headerCopy = fork;
    fork.resize(256, '\0');
    fork += data;
    // Overwrites the 16 zero bytes reserved at the front of the map. The length stays the same, so
    // the map size already written to the header remains right.
    map.replace(0, 16, headerCopy);
    fork += map;
    return std::vector<UInt8>(fork.begin(), fork.end());
}

// The (type, id, data) triples of a fork, read by the test's own walk.
std::vector<Res> ListFork(const std::string& fork) {
    std::vector<Res> out;
    if (fork.size() < 16) return out;
    const UInt32 dataOffset = BE32(fork, 0), mapOffset = BE32(fork, 4);
    // The fixed part of the map is 30 bytes, up to and including the type count at 28.
    if (mapOffset + 30 > fork.size()) return out;
    const UInt32 typeList = mapOffset + BE16(fork, mapOffset + 24);
    const int types = BE16(fork, typeList) + 1;
    for (int t = 0; t < types && t < 100; ++t) {
        const std::size_t at = typeList + 2 + 8 * t;
        const std::string type = fork.substr(at, 4);
        const int count = BE16(fork, at + 4) + 1;
        // Reference list offsets count from the type list, not from the start of the map.
        const UInt32 refs = typeList + BE16(fork, at + 6);
        for (int r = 0; r < count && r < 100; ++r) {
            const std::size_t ref = refs + 12 * r;
            const UInt32 offset = dataOffset + (BE32(fork, ref + 4) & 0xFFFFFF);
            const UInt32 length = BE32(fork, offset);
            out.push_back({type, SInt16(BE16(fork, ref)), fork.substr(offset + 4, length)});
        }
    }
    return out;
}

// Type and creator are taken as arrays of 5 chars, so a literal that is not exactly four
// characters long does not compile. The Finder information is read before it is changed, which
// keeps the fields not set here as they were.
FSSpec CreateFile(const TempHome& home, const std::string& name, const char (&type)[5], const char (&creator)[5]) {
    WriteBytes(home.path(name), "contents");
    FSSpec spec = SpecOf(home.path(name));
    FInfo fi;
    EXPECT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    fi.fdType = FourCC(type);
    fi.fdCreator = FourCC(creator);
    EXPECT_EQ(FSpSetFInfo(&spec, &fi), noErr);
    return spec;
}

std::string Fixture(const char* name) { return ReadBytes(std::string(PV_FIXTURES_DIR) + "/appledouble/" + name); }

}  // namespace

TEST(AppleDoubleTest, ActionFileGetsASidecarAnIndependentReaderUnderstands) {
    TempHome home;
    FSSpec spec;
    SInt32 dirID = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.work(), dirID), noErr);
    // The file does not exist yet, so fnfErr is the expected answer; the spec is filled in all the
    // same and can be handed to FSpCreate.
    ASSERT_EQ(FSMakeFSSpec(kPVVolumeRefNum, dirID, Str255("Sharpen.action"), &spec), fnfErr);
    // FSpCreate takes the creator before the type, while Finder information stores the type first.
    // That is why the sidecar entry below reads "AKTI<<<<".
    ASSERT_EQ(FSpCreate(&spec, FourCC("<<<<"), FourCC("AKTI"), 0), noErr);
    const std::vector<UInt8> fork = BuildFork({{"STR ", 128, "first resource"}, {"TEXT", 129, "second one"}});
    ASSERT_EQ(pv::files::WriteResourceFork(home.path("Sharpen.action"), fork), noErr);

    const std::string bytes = ReadBytes(home.path("._Sharpen.action"));
    const ParsedSidecar p = ParseIndependently(bytes);
    EXPECT_EQ(p.magic, 0x00051607u);
    EXPECT_EQ(p.version, 0x00020000u);
    EXPECT_EQ(p.filler, "Mac OS X        ");
    // The at() calls further down throw on an absent id, so the test stops here if either entry is
    // missing.
    ASSERT_TRUE(p.entries.count(9));
    ASSERT_TRUE(p.entries.count(2));
    EXPECT_EQ(p.order.front(), 9u);
    EXPECT_EQ(p.order.back(), 2u);  // the resource fork comes last, as Mac systems write it
    // 16 bytes of basic Finder information followed by 16 of the extended record.
    EXPECT_EQ(p.entries.at(9).size(), 32u);
    EXPECT_EQ(p.entries.at(9).substr(0, 8), "AKTI<<<<");
    EXPECT_EQ(p.entries.at(2), std::string(fork.begin(), fork.end()));
    const std::vector<Res> listed = ListFork(p.entries.at(2));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].type, "STR ");
    EXPECT_EQ(listed[0].id, 128);
    EXPECT_EQ(listed[0].data, "first resource");
    EXPECT_EQ(listed[1].type, "TEXT");
    EXPECT_EQ(listed[1].id, 129);
    EXPECT_EQ(listed[1].data, "second one");

    // Read back through the calls.
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    EXPECT_EQ(fi.fdType, FourCC("AKTI"));
    EXPECT_EQ(fi.fdCreator, FourCC("<<<<"));
    std::vector<UInt8> back;
    ASSERT_EQ(pv::files::ReadResourceFork(home.path("Sharpen.action"), back), noErr);
    EXPECT_EQ(back, fork);
}

TEST(AppleDoubleTest, OrdinaryFilesGetNoSidecar) {
    TempHome home;
    // The cases cover a type the name implies, a creator on its own, unknown or zero codes, and a
    // name whose only dot is the leading one. None of these is worth a sidecar.
    struct Case {
        const char* name;
        const char* type;
        const char* creator;
    } cases[] = {
        {"photo.png", "PNGf", "PXVN"}, {"photo.jpg", "JPEG", "????"}, {"scan.TIFF", "TIFF", "PXVN"},
        {"notes", "????", "????"},     {"raw.bin", "\0\0\0\0", "\0\0\0\0"}, {"copy.jpg", "????", "PXVN"},
        {".profile", "????", "????"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FSSpec spec;
        SInt32 dirID = 0;
        ASSERT_EQ(pv::files::PathToDirID(home.work(), dirID), noErr);
        FSMakeFSSpec(kPVVolumeRefNum, dirID, Str255(c.name), &spec);
        char type[5] = {0}, creator[5] = {0};
        // Copies a fixed four bytes because the codes of raw.bin are null characters, at which a
        // string copy would stop.
        std::memcpy(type, c.type, 4);
        std::memcpy(creator, c.creator, 4);
        const OSType t = (OSType(UInt8(type[0])) << 24) | (OSType(UInt8(type[1])) << 16) |
                         (OSType(UInt8(type[2])) << 8) | UInt8(type[3]);
        const OSType cr = (OSType(UInt8(creator[0])) << 24) | (OSType(UInt8(creator[1])) << 16) |
                          (OSType(UInt8(creator[2])) << 8) | UInt8(creator[3]);
        ASSERT_EQ(FSpCreate(&spec, cr, t, 0), noErr);
        EXPECT_FALSE(Exists(pv::files::SidecarPath(home.path(c.name))));
    }
    // A resource fork without resources, Finder information the name implies:
    // still nothing to keep.
    const std::string photo = home.path("photo.png");
    // BuildFork({}) is not empty: it yields 286 bytes, a 256-byte header and a 30-byte map that
    // lists no types. The decision thus depends on the fork's content and not on its length.
    ASSERT_EQ(pv::files::WriteResourceFork(photo, BuildFork({})), noErr);
    ASSERT_EQ(pv::files::WriteResourceFork(photo, {}), noErr);
    FSSpec spec = SpecOf(photo);
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    EXPECT_EQ(fi.fdType, FourCC("PNGf"));
    // The file was created with creator PXVN, but without a sidecar there is nowhere to keep it,
    // so it reads back as unknown.
    EXPECT_EQ(fi.fdCreator, FourCC("????"));
    fi.fdFlags |= kHasBeenInited;
    ASSERT_EQ(FSpSetFInfo(&spec, &fi), noErr);
    EXPECT_FALSE(Exists(home.path("._photo.png")));
    std::vector<UInt8> fork;
    // A file without a sidecar has an empty fork, which is a success and not an error.
    ASSERT_EQ(pv::files::ReadResourceFork(photo, fork), noErr);
    EXPECT_TRUE(fork.empty());
}

TEST(AppleDoubleTest, WhatNeedsASidecarAndWhenItGoes) {
    TempHome home;
    struct Case {
        const char* what;
        UInt16 flags;
        const char* type;
        bool needed;
    } cases[] = {
        {"label", 0x0006, "JPEG", true},         {"custom icon", kHasCustomIcon, "JPEG", true},
        {"stationery", kIsStationery, "JPEG", true}, {"alias", kIsAlias, "JPEG", true},
        {"hidden extension", kIsHiddenExtension, "JPEG", true}, {"inited only", kHasBeenInited, "JPEG", false},
        {"other type", 0, "TIFF", true},         {"nothing", 0, "JPEG", false},
    };
    WriteBytes(home.path("p.jpg"), "x");
    FSSpec spec = SpecOf(home.path("p.jpg"));
    // All cases use the same file, so their order matters. "inited only" and "nothing" each follow
    // a case that left a sidecar behind, and so check that it is removed, not merely that none is
    // made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FInfo fi;
        ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
        // The label sits in bits 1 to 3 of the flags, so 0x0006 is label 3.
        fi.fdFlags = c.flags;
        fi.fdType = (OSType(UInt8(c.type[0])) << 24) | (OSType(UInt8(c.type[1])) << 16) |
                    (OSType(UInt8(c.type[2])) << 8) | UInt8(c.type[3]);
        ASSERT_EQ(FSpSetFInfo(&spec, &fi), noErr);
        EXPECT_EQ(Exists(home.path("._p.jpg")), c.needed);
        FInfo back;
        ASSERT_EQ(FSpGetFInfo(&spec, &back), noErr);
        // Flags and type are compared only where a sidecar holds them; without one the type comes
        // from the name and a flag such as kHasBeenInited may be lost.
        if (c.needed) {
            EXPECT_EQ(back.fdFlags, c.flags);
            EXPECT_EQ(back.fdType, fi.fdType);
        }
    }
    // A comment alone, then removed: the sidecar goes with it.
    ASSERT_EQ(pv::files::WriteFinderComment(home.path("p.jpg"), "A comment \x8E"), noErr);
    std::string comment;
    ASSERT_EQ(pv::files::ReadFinderComment(home.path("p.jpg"), comment), noErr);
    EXPECT_EQ(comment, "A comment \x8E");
    EXPECT_TRUE(ParseIndependently(ReadBytes(home.path("._p.jpg"))).entries.count(pv::files::kADEntryComment));
    ASSERT_EQ(pv::files::WriteFinderComment(home.path("p.jpg"), ""), noErr);
    EXPECT_FALSE(Exists(home.path("._p.jpg")));

    // Folders carry labels the same way.
    ASSERT_EQ(mkdir(home.path("folder").c_str(), 0700), 0);
    FSRef folder = RefOf(home.path("folder"));
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    FolderInfo fo = GetCatalogFolderInfo(info);
    fo.finderFlags = 0x000A;  // label 5
    SetCatalogFolderInfo(info, fo);
    ASSERT_EQ(FSSetCatalogInfo(&folder, kFSCatInfoFinderInfo, &info), noErr);
    EXPECT_TRUE(Exists(home.path("._folder")));
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(GetCatalogFolderInfo(info).finderFlags, 0x000A);
}

// Every byte of both Finder records is stored and read back: the last one
// (a file's folder number, a folder's reserved word) and the extended
// record's too, in the sidecar's 32-byte entry.
TEST(AppleDoubleTest, AllThirtyTwoFinderInfoBytesReadBackAsStored) {
    TempHome home;
    WriteBytes(home.path("p.dat"), "data");
    FSRef ref = RefOf(home.path("p.dat"));
    FSCatalogInfo info;
    // Gives all 32 bytes different values, 0x41 to 0x50 and 0xE0 to 0xEF, so a byte that is lost,
    // swapped or moved shows up at its own index.
    for (int i = 0; i < 16; ++i) {
        info.finderInfo[i] = UInt8(0x41 + i);
        info.extFinderInfo[i] = UInt8(0xE0 + i);
    }
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo, &info), noErr);
    const ParsedSidecar p = ParseIndependently(ReadBytes(home.path("._p.dat")));
    ASSERT_TRUE(p.entries.count(9));
    ASSERT_EQ(p.entries.at(9).size(), 32u);
    EXPECT_EQ(p.entries.at(9), std::string(reinterpret_cast<const char*>(info.finderInfo), 16) +
                                   std::string(reinterpret_cast<const char*>(info.extFinderInfo), 16));
    FSCatalogInfo back;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo, &back, nullptr, nullptr, nullptr),
              noErr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(back.finderInfo[i], info.finderInfo[i]) << i;
        EXPECT_EQ(back.extFinderInfo[i], info.extFinderInfo[i]) << i;
    }
    // The extended record read field by field and written back leaves every
    // byte as it was.
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(home.path("p.dat"), spec), noErr);
    FXInfo fx;
    ASSERT_EQ(FSpGetFXInfo(&spec, &fx), noErr);
    // The record starts at 0xE0, so bytes 0 and 1 form 0xE0E1 and the last four 0xECEDEEEF. The
    // casts to unsigned are needed because these values have their top bit set and would be
    // negative in signed fields.
    EXPECT_EQ(UInt16(fx.fdIconID), 0xE0E1);
    EXPECT_EQ(UInt16(fx.fdReserved[0]), 0xE2E3);
    EXPECT_EQ(UInt16(fx.fdReserved[1]), 0xE4E5);
    EXPECT_EQ(UInt16(fx.fdReserved[2]), 0xE6E7);
    EXPECT_EQ(UInt32(fx.fdPutAway), 0xECEDEEEFu);
    ASSERT_EQ(FSpSetFXInfo(&spec, &fx), noErr);
    // p still holds the entry parsed before the FXInfo round trip, so this compares the sidecar
    // before and after it.
    EXPECT_EQ(ParseIndependently(ReadBytes(home.path("._p.dat"))).entries.at(9), p.entries.at(9));
}

TEST(AppleDoubleTest, CreationDatesLiveInTheSidecarWhenThereIsOne) {
    TempHome home;
    // The type AKTI is not implied by the name, so the file has a sidecar before any date is set.
    FSSpec spec = CreateFile(home, "a.action", "AKTI", "<<<<");
    ASSERT_TRUE(Exists(home.path("._a.action")));
    FSRef ref = RefOf(home.path("a.action"));
    FSCatalogInfo info;
    info.createDate = pv::files::UnixToUTCDateTime(1'000'000'000);
    info.backupDate = pv::files::UnixToUTCDateTime(1'100'000'000);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoCreateDate | kFSCatInfoBackupDate, &info), noErr);
    FSCatalogInfo back;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoAllDates, &back, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(pv::files::UTCDateTimeToUnix(back.createDate), 1'000'000'000);
    EXPECT_EQ(pv::files::UTCDateTimeToUnix(back.backupDate), 1'100'000'000);
    const ParsedSidecar p = ParseIndependently(ReadBytes(home.path("._a.action")));
    ASSERT_TRUE(p.entries.count(8));
    // Entry 8 holds the file dates with the creation date first, as signed seconds from 2000. Here
    // that is 1,000,000,000 - 946,684,800 = 53,315,200.
    EXPECT_EQ(SInt32(BE32(p.entries.at(8), 0)), 1'000'000'000 - 946684800);  // seconds since 2000

    // Through the parameter block (local seconds since 1904).
    CInfoPBRec pb;
    pb.hFileInfo.ioNamePtr = spec.name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlCrDat, pv::files::UnixToMacLocalSeconds(1'000'000'000));
    pb.hFileInfo.ioFlCrDat = pv::files::UnixToMacLocalSeconds(1'200'000'000);
    // PBGetCatInfoSync returns the file's own ID in ioDirID, so the parent's ID has to be put back
    // before the same block is used to set information.
    pb.hFileInfo.ioDirID = spec.parID;
    ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoCreateDate, &back, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(pv::files::UTCDateTimeToUnix(back.createDate), 1'200'000'000);
}

TEST(AppleDoubleTest, SidecarsTravelWithTheirFiles) {
    TempHome home;
    CreateFile(home, "x.action", "AKTI", "<<<<");
    ASSERT_EQ(mkdir(home.path("dest").c_str(), 0700), 0);
    FSSpec spec = SpecOf(home.path("x.action"));
    ASSERT_EQ(FSpRename(&spec, Str255("y.action")), noErr);
    EXPECT_FALSE(Exists(home.path("._x.action")));
    EXPECT_TRUE(Exists(home.path("._y.action")));
    // The spec still carries the old name after the rename and has to be made anew before the
    // move.
    spec = SpecOf(home.path("y.action"));
    FSSpec dest = SpecOf(home.path("dest"));
    ASSERT_EQ(FSpCatMove(&spec, &dest), noErr);
    EXPECT_TRUE(Exists(home.path("dest/._y.action")));
    EXPECT_FALSE(Exists(home.path("._y.action")));
    ASSERT_EQ(pv::files::CopyItem(home.path("dest/y.action"), home.path("copy.action")), noErr);
    FSSpec copy = SpecOf(home.path("copy.action"));
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&copy, &fi), noErr);
    EXPECT_EQ(fi.fdType, FourCC("AKTI"));
    // Copying onto an existing item is refused, not treated as a replacement.
    EXPECT_EQ(pv::files::CopyItem(home.path("dest/y.action"), home.path("copy.action")), dupFNErr);
    ASSERT_EQ(FSpDelete(&copy), noErr);
    EXPECT_FALSE(Exists(home.path("._copy.action")));

    // A sidecar left behind by a file that is gone does not pass its
    // information on to a new file of that name.
    WriteBytes(home.path("._fresh.jpg"), ReadBytes(home.path("dest/._y.action")));
    FSSpec fresh;
    SInt32 dirID = 0;
    ASSERT_EQ(pv::files::PathToDirID(home.work(), dirID), noErr);
    FSMakeFSSpec(kPVVolumeRefNum, dirID, Str255("fresh.jpg"), &fresh);
    ASSERT_EQ(FSpCreate(&fresh, FourCC("????"), FourCC("JPEG"), 0), noErr);
    ASSERT_EQ(FSpGetFInfo(&fresh, &fi), noErr);
    EXPECT_EQ(fi.fdType, FourCC("JPEG"));
    EXPECT_FALSE(Exists(home.path("._fresh.jpg")));
}

TEST(AppleDoubleTest, ReadsTheSidecarOfAMac) {
    TempHome home;
    const std::string mac = Fixture("mac_attr.ad");
    ASSERT_EQ(mac.size(), 4096u);
    WriteBytes(home.path("note.txt"), "hello");
    WriteBytes(home.path("._note.txt"), mac);
    FSSpec spec = SpecOf(home.path("note.txt"));
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    EXPECT_EQ(fi.fdType, FourCC("TEXT"));
    EXPECT_EQ(fi.fdCreator, FourCC("ttxt"));
    EXPECT_EQ((fi.fdFlags & kColor) >> 1, 2);
    std::vector<UInt8> fork;
    ASSERT_EQ(pv::files::ReadResourceFork(home.path("note.txt"), fork), noErr);
    // 256 bytes of header and 30 of map: the size BuildFork also gives for no resources at all.
    EXPECT_EQ(fork.size(), 286u);
    EXPECT_FALSE(pv::files::ResourceForkHasResources(fork));

    // Changing the label keeps the Mac layout and its attribute block.
    fi.fdFlags = static_cast<UInt16>((fi.fdFlags & ~kColor) | (3 << 1));
    ASSERT_EQ(FSpSetFInfo(&spec, &fi), noErr);
    std::string rewritten = ReadBytes(home.path("._note.txt"));
    ParsedSidecar p = ParseIndependently(rewritten);
    ASSERT_EQ(p.order, (std::vector<UInt32>{9, 2}));
    // The header and two table rows take 26 + 24 = 50 bytes, so Finder information starts right
    // behind the table.
    EXPECT_EQ(p.offsets.at(9), 50u);
    ASSERT_EQ(p.entries.at(9).size(), 3760u);
    EXPECT_EQ(p.entries.at(9).substr(32), mac.substr(50 + 32, 3760 - 32));  // "ATTR" and all after it
    // The attribute block starts at 34, two bytes of padding after the 32 bytes of Finder
    // information.
    EXPECT_EQ(p.entries.at(9).substr(34, 4), "ATTR");
    // Type and creator fill bytes 0 to 7 and the big-endian flags bytes 8 and 9, so the label is
    // in byte 9: 3 << 1 = 6.
    EXPECT_EQ(UInt8(p.entries.at(9)[9]), 3 << 1);

    // A comment needs another entry: the attribute block (whose offsets
    // count on the Mac layout) is dropped, the rest kept.
    ASSERT_EQ(pv::files::WriteFinderComment(home.path("note.txt"), "note"), noErr);
    p = ParseIndependently(ReadBytes(home.path("._note.txt")));
    // Cut from 3760 bytes to the plain Finder information. A third table row moves all entries by
    // 12 bytes, which would leave the offsets inside the attribute block pointing at the wrong
    // places.
    EXPECT_EQ(p.entries.at(9).size(), 32u);
    EXPECT_EQ(p.entries.at(4), "note");
    ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    EXPECT_EQ(fi.fdCreator, FourCC("ttxt"));
}

TEST(AppleDoubleTest, ReadsEntriesInAnyOrderAndKeepsUnknownOnes) {
    const std::string bytes = Fixture("reordered.ad");
    pv::files::SidecarData data;
    ASSERT_EQ(pv::files::ParseAppleDouble({reinterpret_cast<const UInt8*>(bytes.data()), bytes.size()}, data), noErr);
    ASSERT_TRUE(data.hasFinderInfo);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.finderInfo), 8), "AKTI<<<<");
    EXPECT_EQ(data.comment, "Comment \x8E");
    EXPECT_EQ(std::string(data.resourceFork.begin(), data.resourceFork.end()), "not a resource fork");
    ASSERT_EQ(data.otherEntries.size(), 1u);
    EXPECT_EQ(data.otherEntries[0].id, 15u);
    // Bytes that are no resource fork are kept rather than lost.
    EXPECT_TRUE(pv::files::ResourceForkHasResources(data.resourceFork));

    // A second parse of the rebuilt bytes shows that the comment, the fork and the unknown entry
    // survive a full round trip, even if the table order changes.
    const std::vector<UInt8> rebuilt = pv::files::BuildAppleDouble(data);
    pv::files::SidecarData again;
    ASSERT_EQ(pv::files::ParseAppleDouble(rebuilt, again), noErr);
    EXPECT_EQ(again.comment, data.comment);
    EXPECT_EQ(again.resourceFork, data.resourceFork);
    ASSERT_EQ(again.otherEntries.size(), 1u);
    EXPECT_EQ(again.otherEntries[0].bytes, data.otherEntries[0].bytes);
}

TEST(AppleDoubleTest, BuildsExactBytes) {
    pv::files::SidecarData data;
    data.hasFinderInfo = true;
    std::memcpy(data.finderInfo, "AKTI<<<<", 8);
    data.resourceFork = {1, 2, 3};
    const std::vector<UInt8> bytes = pv::files::BuildAppleDouble(data);
    // The offsets follow from the sizes: 26 + 2 * 12 = 50 for Finder information and 50 + 32 = 82
    // for the fork. Nothing is padded, so the whole is 85 bytes.
    const std::vector<UInt8> expected = {
        0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00,                          // magic, version
        'M', 'a', 'c', ' ', 'O', 'S', ' ', 'X', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',  // filler
        0x00, 0x02,                                                               // 2 entries
        0, 0, 0, 9, 0, 0, 0, 50, 0, 0, 0, 32,                                     // Finder info
        0, 0, 0, 2, 0, 0, 0, 82, 0, 0, 0, 3,                                      // resource fork
        'A', 'K', 'T', 'I', '<', '<', '<', '<', 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        1, 2, 3,
    };
    EXPECT_EQ(bytes, expected);
}

TEST(AppleDoubleTest, DamagedSidecarsGiveAStatusNeverACrash) {
    const std::string mac = Fixture("mac_attr.ad");
    const std::string reordered = Fixture("reordered.ad");
    auto parse = [](const std::string& s) {
        pv::files::SidecarData d;
        return pv::files::ParseAppleDouble({reinterpret_cast<const UInt8*>(s.data()), s.size()}, d);
    };
    // Every cut of a valid sidecar: either read (when all entries still fit)
    // or refused.
    for (const std::string* whole : {&mac, &reordered}) {
        // Runs over all proper prefixes, the empty one included, and expects ioErr for each. In
        // the Mac sidecar the fork ends at 50 + 3760 + 286 = 4096, so even a cut of one byte
        // breaks an entry.
        for (std::size_t n = 0; n < whole->size(); ++n) {
            const OSErr err = parse(whole->substr(0, n));
            EXPECT_TRUE(err == ioErr) << n;
        }
    }
    // Returns a copy of the Mac sidecar with bytes overwritten from position at. Its table rows
    // start at 26 and 38, which puts the first entry's offset at 30 and length at 34, and the
    // second entry's id at 38 and offset at 42.
    auto patched = [&](std::size_t at, std::initializer_list<UInt8> bytes) {
        std::string s = mac;
        for (UInt8 b : bytes) s[at++] = char(b);
        return s;
    };
    // Each case but the last changes one field of a valid sidecar. The wrapping one adds
    // 0xFFFFFFF0 to the length 3760, which in 32 bits gives 3744 and would pass a simple end
    // check. The overlapping one moves the fork to 3584, inside Finder information that runs to
    // 3810.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"AppleSingle magic", patched(3, {0x00})},
        {"version 3", patched(4, {0x00, 0x03})},
        {"count beyond the bytes", patched(24, {0xFF, 0xFF})},
        {"offset past the end", patched(30, {0x7F, 0xFF, 0xFF, 0xF0})},
        {"length past the end", patched(34, {0x00, 0x00, 0x10, 0x00})},
        {"offset inside the header", patched(30, {0, 0, 0, 4})},
        {"overlapping entries", patched(42, {0, 0, 0x0E, 0x00})},
        {"offset + length wraps", patched(30, {0xFF, 0xFF, 0xFF, 0xF0})},
        {"the same id twice", patched(38, {0, 0, 0, 9})},
        {"garbage", std::string(300, '\xA5')},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.bytes), ioErr) << c.what;
    // The unpatched bytes parse, so the refusals above come from the patches and not from the
    // fixture.
    EXPECT_EQ(parse(mac), noErr);

    // Through the calls: reading reports it, writing leaves it alone.
    TempHome home;
    WriteBytes(home.path("bad.jpg"), "x");
    // 100 bytes keep the header and the whole table but cut into the Finder information.
    WriteBytes(home.path("._bad.jpg"), mac.substr(0, 100));
    FSSpec spec = SpecOf(home.path("bad.jpg"));
    FInfo fi;
    EXPECT_EQ(FSpGetFInfo(&spec, &fi), ioErr);
    // Setting has to fail as well: writing a new sidecar over one that cannot be read would
    // destroy whatever it still holds.
    EXPECT_EQ(FSpSetFInfo(&spec, &fi), ioErr);
    std::vector<UInt8> fork;
    EXPECT_EQ(pv::files::ReadResourceFork(home.path("bad.jpg"), fork), ioErr);
    EXPECT_EQ(pv::files::WriteResourceFork(home.path("bad.jpg"), {1}), ioErr);
    EXPECT_EQ(ReadBytes(home.path("._bad.jpg")), mac.substr(0, 100));
    // A sidecar too large to be one is refused before it is read.
    const std::string huge = home.path("._huge.jpg");
    WriteBytes(home.path("huge.jpg"), "x");
    WriteBytes(huge, "x");
    // Extends the one-byte file to a single byte over the limit without writing that much data.
    ASSERT_EQ(truncate(huge.c_str(), off_t(pv::files::kMaxSidecarSize) + 1), 0);
    EXPECT_EQ(pv::files::ReadResourceFork(home.path("huge.jpg"), fork), ioErr);
    // A missing file gives fnfErr, unlike an existing file without a sidecar, which reads as an
    // empty fork.
    EXPECT_EQ(pv::files::ReadResourceFork(home.path("missing.jpg"), fork), fnfErr);
}

TEST(AppleDoubleTest, ImpliedTypes) {
    struct Case {
        const char* name;
        OSType type;
    } cases[] = {
        {"a.jpg", FourCC("JPEG")}, {"A.JPEG", FourCC("JPEG")}, {"b.png", FourCC("PNGf")},
        {"c.tif", FourCC("TIFF")}, {"d.psd", FourCC("8BPS")},  {"e.pict", FourCC("PICT")},
        {"noext", FourCC("????")}, {".jpg", FourCC("????")},   {"x.", FourCC("????")},
        {"f.unknown", FourCC("????")},
    };
    for (const Case& c : cases) EXPECT_EQ(pv::files::ImpliedFileType(c.name), c.type) << c.name;
}

namespace {

// Names of 253 to 255 bytes (the longest a folder entry may have): the
// longer two leave no room for a sidecar's "._". Their catalog information
// reads (none to find), information the name implies is set without a
// sidecar, and information that needs one is refused with a status.
TEST(AppleDoubleTest, NamesTooLongForASidecarReadAndWriteWithoutOne) {
    TempHome home;
    for (const std::size_t length : {std::size_t(253), std::size_t(254), std::size_t(255)}) {
        SCOPED_TRACE(length);
        // The four bytes of ".png" are part of the length, and the extension gives the name an
        // implied type that needs no sidecar.
        const std::string name = std::string(length - 4, 'n') + ".png";
        const std::string path = home.path(name);
        std::fclose(std::fopen(path.c_str(), "w"));
        // The "._" prefix adds two bytes, so 253 just reaches the limit of 255 while 254 and 255
        // go over it.
        const bool fits = length <= 253;
        EXPECT_EQ(pv::files::SidecarNameFits(path), fits);
        FSSpec spec = SpecOf(path);
        FInfo fi;
        ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
        EXPECT_EQ(fi.fdType, FourCC("PNGf"));
        // Writes back what was just read. The type is the implied one, so this succeeds even where
        // no sidecar can exist.
        ASSERT_EQ(FSpSetFInfo(&spec, &fi), noErr);
        std::vector<UInt8> fork;
        EXPECT_EQ(pv::files::ReadResourceFork(path, fork), noErr);
        EXPECT_TRUE(fork.empty());
        // A comment needs a sidecar.
        EXPECT_EQ(pv::files::WriteFinderComment(path, "kept"), fits ? noErr : OSErr(bdNamErr));
        std::string comment;
        EXPECT_EQ(pv::files::ReadFinderComment(path, comment), noErr);
        // After a refused write the comment reads as empty with noErr: the name is too long to
        // have a sidecar, which counts as having none and not as a failure.
        EXPECT_EQ(comment, fits ? "kept" : "");
    }
}

}  // namespace
