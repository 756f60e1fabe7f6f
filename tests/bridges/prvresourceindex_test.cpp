/*
 * Builds resource forks in memory, puts them where a file's fork is looked up, and checks the
 * index made from them. In the fixture, FileWithFork writes a file with its fork, and Read returns
 * the status, the index and the text sent to stderr, so that a refusal is checked together with
 * its message. Other tests hand the bytes straight to BuildResourceIndex. Handles taken from an
 * index go back through DisposeHandle, the index itself through PrvDisposeResourceIndex. Later
 * tests vary where the fork comes from: sidecars of several layouts, or a path shown by a disk
 * driver.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridges/PrvMemory.h"
#include "bridges/PrvResourceIndex.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/resfork_builder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pvtest::BuildFork;
using pvtest::Bytes;
using pvtest::TestResource;
using pvtest::TestType;

constexpr OSType kPICT = FourCC("PICT");
constexpr OSType kTEXT = FourCC("TEXT");

// Copies the contents out, so the result stays valid after the handle is disposed. A nil handle
// and an empty one both give an empty vector; where the difference matters, the test checks the
// handle itself.
std::vector<UInt8> HandleBytes(Handle h) {
    if (!h || !*h) return {};
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    return {p, p + GetHandleSize(h)};
}

// `types` types of one resource each (codes T000, T001, ..., T010, ...).
std::vector<TestType> ManyTypes(int types) {
    std::vector<TestType> out;
    for (int i = 0; i < types; ++i) {
        // The tens go into the third character and the units into the fourth: i = 23 adds 2 << 8
        // and 3 to "T000" and gives "T023". This yields digits for i below 100.
        const OSType code = FourCC("T000") + OSType((i / 10) << 8) + OSType(i % 10);
        out.push_back({code, {{SInt16(i), "", 0, Bytes("x")}}});
    }
    return out;
}

// Two types holding `a` and `b` resources.
std::vector<TestType> TwoTypes(int a, int b) {
    // The resources have ids from 0 upward within their type and no data, so the count is the one
    // thing that grows.
    std::vector<TestType> out = {{kPICT, {}}, {kTEXT, {}}};
    for (int i = 0; i < a; ++i) out[0].resources.push_back({SInt16(i), "", 0, {}});
    for (int i = 0; i < b; ++i) out[1].resources.push_back({SInt16(i), "", 0, {}});
    return out;
}

class PrvResourceIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        dir_ = tempDir_.Path();
    }

    // A file whose resource fork (in its sidecar) holds `fork`.
    FSSpec FileWithFork(const std::string& name, const std::vector<UInt8>& fork) {
        // The data fork is written first, since the sidecar belongs to an existing file. Calling
        // this again with the same name writes the file anew, as the large-fork test does with
        // "small".
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << "data";
        // An empty vector means that no fork is written at all, which is different from a fork
        // that holds an empty map.
        if (!fork.empty()) {
            EXPECT_EQ(pv::files::WriteResourceFork(path, fork), noErr);
        }
        FSSpec spec;
        EXPECT_EQ(pv::files::PathToSpec(path, spec), noErr);
        return spec;
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Reads the index with stderr captured.
    OSStatus Read(const FSSpec& spec, PrvResourceIndex*& index, std::string& log, SInt32 largeOnly = 0) {
        testing::internal::CaptureStderr();
        const OSStatus err = PrvReadResourceIndex(spec, index, 0, largeOnly);
        log = testing::internal::GetCapturedStderr();
        return err;
    }

    pvtest::TempDir tempDir_{"pvindex"};
    fs::path dir_;
};

TEST_F(PrvResourceIndexTest, IndexesTypesIdsAndDataPositions) {
    // The ids are deliberately out of order and include the lowest 16-bit value: 0x8000 as a
    // signed number is -32768. Entries have to keep the order of the fork and the sign of the id.
    const std::vector<TestType> types = {
        {kPICT, {{128, "a", 0, Bytes("first")}, {SInt16(0x8000), "", 0, Bytes("lowest id")}, {7, "", 0, Bytes("third")}}},
        {kTEXT, {{1, "", 0, Bytes("")}}},
    };
    const std::vector<UInt8> fork = BuildFork(types);
    PrvResourceIndex* index = nullptr;
    std::string log;
    ASSERT_EQ(Read(FileWithFork("f", fork), index, log), noErr);
    EXPECT_EQ(log, "");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->forkLength, SInt32(fork.size()));
    EXPECT_EQ(0, std::memcmp(index->forkBytes, fork.data(), fork.size()));
    ASSERT_EQ(index->entryCount, 4);
    EXPECT_EQ(index->entries[1].type, kPICT);
    EXPECT_EQ(index->entries[1].id, -32768);
    EXPECT_EQ(index->entries[0].dataPosition, 256);
    // Positions count from the start of the fork and point at the 4-byte length before the data.
    // The first resource takes 4 bytes of length and 5 for "first", so the next one begins at 265.
    EXPECT_EQ(index->entries[1].dataPosition, 256 + 4 + 5);
    EXPECT_EQ(index->entries[3].type, kTEXT);

    EXPECT_EQ(PrvCountResources(index, kPICT), 3);
    EXPECT_EQ(PrvCountResources(index, FourCC("none")), 0);
    // Counting in a nil index gives 0, so a caller may ask without checking whether reading
    // succeeded.
    EXPECT_EQ(PrvCountResources(nullptr, kPICT), 0);

    Handle h = PrvGetResource(index, kPICT, -32768);
    EXPECT_EQ(HandleBytes(h), Bytes("lowest id"));
    DisposeHandle(h);
    // 129 lies next to the stored 128 but is not there: an unknown id gives nil and not an empty
    // handle.
    EXPECT_EQ(PrvGetResource(index, kPICT, 129), nullptr);
    h = PrvGetResource(index, kTEXT, 1);
    ASSERT_NE(h, nullptr);
    // A resource without data still gives a handle, of size 0. That is how it differs from a
    // resource that does not exist.
    EXPECT_EQ(GetHandleSize(h), 0);
    DisposeHandle(h);

    struct IndCase {
        SInt16 n;
        const char* want;  // nil: no handle
    };
    // Positions count from 1 within one type. With three 'PICT' resources, 0, 4 and -1 are
    // outside, and 4 must not run on into the 'TEXT' entry that follows them in the index.
    for (const IndCase& c : {IndCase{1, "first"}, IndCase{2, "lowest id"}, IndCase{3, "third"}, IndCase{0, nullptr},
                             IndCase{4, nullptr}, IndCase{-1, nullptr}}) {
        Handle ind = PrvGetIndResource(index, kPICT, c.n);
        if (c.want) {
            EXPECT_EQ(HandleBytes(ind), Bytes(c.want)) << c.n;
        } else {
            EXPECT_EQ(ind, nullptr) << c.n;
        }
        if (ind) DisposeHandle(ind);
    }

    // Takes the address of the variable so that it can set it to nil, which is what makes the
    // repeated call below do nothing.
    EXPECT_EQ(PrvDisposeResourceIndex(&index), noErr);
    EXPECT_EQ(index, nullptr);
    EXPECT_EQ(PrvDisposeResourceIndex(&index), noErr);  // a second dispose does nothing
}

TEST_F(PrvResourceIndexTest, LimitsOfTypesAndResources) {
    struct Case {
        const char* name;
        std::vector<TestType> types;
        OSStatus result;
        const char* message;  // without the path
        SInt32 entries;
    };
    // Pairs on both sides of each limit: 30 types pass and 31 do not; 500 resources pass and 501
    // do not. The second limit counts the resources of the whole fork, as 250 and 251 are each
    // well below it.
    const Case cases[] = {
        {"30 types", ManyTypes(30), noErr, nullptr, 30},
        {"31 types", ManyTypes(31), memFullErr, "[PV] Number of type 31 unusual in file ", 0},
        {"250 and 250 resources", TwoTypes(250, 250), noErr, nullptr, 500},
        {"250 and 251 resources", TwoTypes(250, 251), memFullErr, "[PV] Resource count 501 unusual in file ", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case keeps a fork from an earlier case from being read again, and
        // lets the expected message carry the right path.
        const std::string name = "limits" + std::to_string(n++);
        PrvResourceIndex* index = nullptr;
        std::string log;
        EXPECT_EQ(Read(FileWithFork(name, BuildFork(c.types)), index, log), c.result);
        if (c.message) {
            EXPECT_EQ(log, std::string(c.message) + PathOf(name) + "\n");
            EXPECT_EQ(index, nullptr);
        } else {
            EXPECT_EQ(log, "");
            ASSERT_NE(index, nullptr);
            EXPECT_EQ(index->entryCount, c.entries);
        }
        // Called for the refused cases too, where index is nil and there is nothing to release.
        PrvDisposeResourceIndex(&index);
    }
}

TEST_F(PrvResourceIndexTest, LargeForksOnly) {
    // One 'TEXT' resource of n bytes gives a fork of 310 + n bytes.
    auto forkOfSize = [](std::size_t size) {
        // The 310 bytes are 256 before the data, 4 for the resource's length and 50 for the map.
        // The subtraction is unsigned, so size must be at least 310.
        return BuildFork({{kTEXT, {{1, "", 0, std::vector<UInt8>(size - 310, 'x')}}}});
    };
    ASSERT_EQ(forkOfSize(10239).size(), 10239u);
    PrvResourceIndex* index = nullptr;
    std::string log;
    // With the flag set, 10,239 bytes is one short of the limit and 10,240 is enough. A fork below
    // it gets the same status as a damaged one, but no message, so the status alone does not tell
    // the two apart.
    EXPECT_EQ(Read(FileWithFork("small", forkOfSize(10239)), index, log, 1), memFullErr);
    EXPECT_EQ(index, nullptr);
    EXPECT_EQ(log, "");
    EXPECT_EQ(Read(FileWithFork("large", forkOfSize(10240)), index, log, 1), noErr);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->entryCount, 1);
    PrvDisposeResourceIndex(&index);
    // Without the flag the small fork is indexed.
    EXPECT_EQ(Read(FileWithFork("small", forkOfSize(10239)), index, log, 0), noErr);
    PrvDisposeResourceIndex(&index);
}

TEST_F(PrvResourceIndexTest, DamagedForksAreRefusedWithTheirLine) {
    const std::vector<UInt8> good = BuildFork({{kPICT, {{128, "", 0, Bytes("xyz")}}}, {kTEXT, {{1, "", 0, Bytes("t")}}}});
    // Data at 256 (12 bytes), map at 268 (type count at 296, types from 298,
    // reference lists from 314).
    ASSERT_EQ(good.size(), 268u + 70u);
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // Each case changes a fresh copy of the good fork, so a single fault is tried at a time and
    // the message can be traced to it.
    auto with = [&](const char* name, const char* message, auto change) {
        std::vector<UInt8> b = good;
        change(b);
        cases.push_back({name, b, message});
    };
    with("data offset 0", "[PV] Bad resource data offset 0 and size 12 in file ",
         [](auto& b) { pvtest::Set32(b, 0, 0); });
    with("negative data length", "[PV] Bad resource data offset 256 and size -1 in file ",
         [](auto& b) { pvtest::Set32(b, 8, 0xFFFFFFFF); });
    // The fork has 338 bytes. 256 + 83 is 339, the smallest data length that runs past the end;
    // the map case below does the same with 268 + 71.
    with("data past the end", "[PV] Bad resource data offset 256 and size 83 in file ",
         [](auto& b) { pvtest::Set32(b, 8, 83); });
    with("map past the end", "[PV] Bad resource map offset 268 and size 71 in file ",
         [](auto& b) { pvtest::Set32(b, 12, 71); });
    with("map offset negative", "[PV] Bad resource map offset -2147483648 and size 70 in file ",
         [](auto& b) { pvtest::Set32(b, 4, 0x80000000); });
    // Offset 310 with size 0 lies inside the fork, but the type count sits 28 bytes into the map,
    // at 338, where the fork ends. Checking offset and size alone would not catch this.
    with("map without room for the type count", "[PV] Bad resource map offset 310 and size 0 in file ",
         [](auto& b) { pvtest::Set32(b, 4, 310); pvtest::Set32(b, 12, 0); });
    // The map stores the number of types less one. 0x8000 is -32768 as a signed value, and adding
    // one gives the -32767 of the message.
    with("negative type count", "[PV] Number of type -32767 unusual in file ",
         [](auto& b) { pvtest::Set16(b, 296, 0x8000); });
    // 9 stands for ten types, which passes the limit of 30. Their entries of 8 bytes would reach
    // from 298 to 378, past the end at 338.
    with("type entries past the end", "[PV] Bad resource map offset 268 and size 70 in file ",
         [](auto& b) { pvtest::Set16(b, 296, 9); });
    // Bytes 6 and 7 of a type entry hold the place of its reference list, counted from the type
    // count at 296. 0x7000 moves the list to 28,968.
    with("reference list past the end", "[PV] Bad resource map offset 268 and size 70 in file ",
         [](auto& b) { pvtest::Set16(b, 298 + 6, 0x7000); });
    // Byte 5 of a reference is the high byte of its 3-byte data offset, so 0x40 means 4,194,304.
    // The message still names the whole data area, not the single resource.
    with("resource data past the end", "[PV] Bad resource data offset 256 and size 12 in file ",
         [](auto& b) { b[314 + 5] = 0x40; });
    // The first resource takes 4 + 3 bytes, so the second one's length is at 256 + 7. The
    // reference is fine here; only the length found at its target leads out of the fork.
    with("resource length past the end", "[PV] Bad resource data offset 256 and size 12 in file ",
         [](auto& b) { pvtest::Set32(b, 256 + 7, 1000); });
    // The cut falls inside the data length, of which two zero bytes remain. The message shows size
    // 0, while the data offset, still complete, shows 256.
    cases.push_back({"header of 10 bytes", std::vector<UInt8>(good.begin(), good.begin() + 10),
                     "[PV] Bad resource data offset 256 and size 0 in file "});

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "damaged" + std::to_string(n++);
        PrvResourceIndex* index = nullptr;
        std::string log;
        EXPECT_EQ(Read(FileWithFork(name, c.bytes), index, log), memFullErr);
        EXPECT_EQ(index, nullptr);
        // The whole text is compared, path and line end included, so a second message or a changed
        // wording fails the case as well.
        EXPECT_EQ(log, std::string(c.message) + PathOf(name) + "\n");
    }
}

TEST_F(PrvResourceIndexTest, FileWithoutForkGivesTheOpenStatusSilently) {
    PrvResourceIndex* index = nullptr;
    std::string log;
    // A file with no fork is an ordinary case and not damage: the status of opening comes back
    // unchanged and nothing is printed.
    EXPECT_EQ(Read(FileWithFork("plain", {}), index, log), eofErr);
    EXPECT_EQ(index, nullptr);
    EXPECT_EQ(log, "");

    FSSpec missing;
    // PathToSpec reports that the file does not exist but still fills in the spec, as the read
    // below needs it to reach its own fnfErr.
    ASSERT_EQ(pv::files::PathToSpec(PathOf("missing"), missing), fnfErr);
    EXPECT_EQ(Read(missing, index, log), fnfErr);
    EXPECT_EQ(log, "");

    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(PathOf("plain"), ref), noErr);
    // Neither start value may survive: a failed read has to set the pointer to nil and the length
    // to 0, so a caller cannot go on to use or dispose of a pointer it was never given.
    Ptr data = reinterpret_cast<Ptr>(1);
    SInt32 length = 99;
    EXPECT_EQ(PrvReadResourceFork(ref, data, length), eofErr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(PrvResourceIndexTest, ReadsTheWholeFork) {
    const std::vector<UInt8> fork = BuildFork({{kTEXT, {{1, "", 0, Bytes("abc")}}}});
    FileWithFork("whole", fork);
    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(PathOf("whole"), ref), noErr);
    Ptr data = nullptr;
    SInt32 length = 0;
    ASSERT_EQ(PrvReadResourceFork(ref, data, length), noErr);
    ASSERT_EQ(length, SInt32(fork.size()));
    // The block is exactly as long as the fork, so its size and the returned length can be used
    // interchangeably.
    EXPECT_EQ(GetPtrSize(data), Size(fork.size()));
    EXPECT_EQ(0, std::memcmp(data, fork.data(), fork.size()));
    // The bytes belong to the caller after a successful read.
    PrvDisposePtr(&data);

    // PrvCreateResourceFork gives a file without one an empty map, which is
    // not kept beside the file (it holds nothing).
    FileWithFork("new", {});
    ASSERT_EQ(pv::files::PathToRef(PathOf("new"), ref), noErr);
    EXPECT_EQ(PrvCreateResourceFork(ref), noErr);
    EXPECT_FALSE(fs::exists(dir_ / "._new"));
    // A file with resources keeps them.
    ASSERT_EQ(pv::files::PathToRef(PathOf("whole"), ref), noErr);
    // dupFNErr is the answer for a fork that is already there. The call does not replace it, so a
    // caller may treat this status as "nothing to do".
    EXPECT_EQ(PrvCreateResourceFork(ref), dupFNErr);
}

// An empty map (type count 0xFFFF) indexes nothing. Sidecars do not keep
// such forks, so it is read from bytes.
TEST(PrvResourceIndexBytes, EmptyMapGivesAnEmptyIndex) {
    const std::vector<UInt8> fork = BuildFork({});
    Ptr bytes = PrvNewPtrClear(SInt32(fork.size()));
    std::memcpy(bytes, fork.data(), fork.size());
    PrvResourceIndex* index = nullptr;
    ASSERT_EQ(pv::bridges::detail::BuildResourceIndex(bytes, SInt32(fork.size()), 0, index, nullptr, ""), noErr);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->entryCount, 0);
    EXPECT_EQ(PrvGetIndResource(index, kPICT, 1), nullptr);
    PrvDisposeResourceIndex(&index);
}

TEST(PrvResourceIndexBytes, AllocationFailureGivesNilIndex) {
    const std::vector<UInt8> fork = BuildFork({{kTEXT, {{1, "", 0, Bytes("abc")}}}});
    // Building takes at least two allocations. The first turn lets none succeed and the second
    // lets one through, so the second turn also covers giving up with part of the work done.
    for (int successes = 0; successes < 2; ++successes) {
        Ptr bytes = PrvNewPtrClear(SInt32(fork.size()));
        std::memcpy(bytes, fork.data(), fork.size());
        PrvResourceIndex* index = nullptr;
        // Switched on after the fork's own block has been allocated, so that block does not count,
        // and off again right after the call, before the checks can allocate anything.
        pv::memory::InjectAllocationFailureAfter(successes);
        const OSStatus err = pv::bridges::detail::BuildResourceIndex(bytes, SInt32(fork.size()), 0, index, nullptr, "");
        pv::memory::ClearFailureInjection();
        EXPECT_EQ(err, memFullErr) << successes;
        EXPECT_EQ(index, nullptr);
    }
}

}  // namespace

namespace {

// Writes the number with its highest byte first, as sidecars and forks store it: 3760 (0x0EB0)
// becomes 00 00 0E B0. The vector must already reach at + 4.
void Put32(std::vector<UInt8>& b, std::size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = UInt8(v >> (24 - 8 * i));
}

// A sidecar laid out byte by byte as macOS's copy writes one on a foreign
// volume: two entries, Finder information at 50 whose tail holds the
// extended-attribute block ("ATTR", one attribute, the entry padded to
// `finderLength`), then the resource fork. `filler` is the header's
// 16 bytes ("Mac OS X        "; a file server writes "Netatalk        ").
std::vector<UInt8> MacSidecar(const std::vector<UInt8>& fork, UInt32 finderLength, const char* filler) {
    std::vector<UInt8> b(50 + finderLength, 0);
    Put32(b, 0, 0x00051607);
    Put32(b, 4, 0x00020000);
    std::memcpy(&b[8], filler, 16);
    b[24] = 0, b[25] = 2;
    // An entry is three numbers: its kind, offset and length. Kind 9 is the Finder information and
    // kind 2 the resource fork.
    Put32(b, 26, 9), Put32(b, 30, 50), Put32(b, 34, finderLength);
    Put32(b, 38, 2), Put32(b, 42, 50 + finderLength), Put32(b, 46, UInt32(fork.size()));
    std::memcpy(&b[50], "JPEGttxt", 8);
    // The attribute block after the 32 bytes and 2 pad bytes.
    const std::size_t attr = 50 + 32 + 2;
    const std::string name = "com.apple.quarantine";
    const std::string value = "0081;5f3c1a2b;Safari;";
    const std::size_t entry = attr + 36;
    // The entry has 11 bytes before the name, then the name with its closing zero, rounded up to a
    // multiple of 4. For the 20 characters here, 11 + 20 + 1 is 32 already, so the value starts at
    // 120 + 32 = 152.
    const std::size_t dataStart = entry + ((11 + name.size() + 1 + 3) & ~std::size_t(3));
    std::memcpy(&b[attr], "ATTR", 4);
    Put32(b, attr + 8, UInt32(50 + finderLength));
    Put32(b, attr + 12, UInt32(dataStart));
    Put32(b, attr + 16, UInt32(value.size()));
    b[attr + 35] = 1;  // one attribute
    Put32(b, entry, UInt32(dataStart));
    Put32(b, entry + 4, UInt32(value.size()));
    // The stored length counts the closing zero, so it is 21 for this name. The zero itself is
    // there because the vector was filled with zeros.
    b[entry + 10] = UInt8(name.size() + 1);
    std::memcpy(&b[entry + 11], name.data(), name.size());
    std::memcpy(&b[dataStart], value.data(), value.size());
    // The fork is appended last: until now the vector ends exactly at 50 + finderLength, the
    // offset written into the second entry.
    b.insert(b.end(), fork.begin(), fork.end());
    return b;
}

}  // namespace

// The resources of a file copied from a Mac: its fork in a sidecar as macOS
// writes it (with the attribute block before the fork, also one larger than
// the usual 3,760 bytes) and as a file server writes it.
TEST_F(PrvResourceIndexTest, ForksInSidecarsAsMacSystemsWriteThemAreIndexed) {
    const std::vector<UInt8> iptc = {0x1C, 0x02, 0x05, 0x00, 0x04, 'T', 'e', 's', 't'};
    const std::vector<UInt8> fork =
        BuildFork({{FourCC("ANPA"), {{10000, "", 0, iptc}}}, {kPICT, {{128, "preview", 0, Bytes("pict data")}}}});
    struct Fall {
        const char* name;
        UInt32 finderLength;
        const char* filler;
    };
    for (const Fall& f : {Fall{"copied.jpg", 3760, "Mac OS X        "}, Fall{"tagged.jpg", 7000, "Mac OS X        "},
                          Fall{"served.jpg", 3760, "Netatalk        "}}) {
        SCOPED_TRACE(f.name);
        std::ofstream(PathOf(f.name), std::ios::binary) << "data";
        const std::vector<UInt8> sidecar = MacSidecar(fork, f.finderLength, f.filler);
        // The sidecar is written directly, past WriteResourceFork, because the point is to read a
        // layout that the program's own writer did not produce.
        std::ofstream(PathOf(std::string("._") + f.name), std::ios::binary)
            .write(reinterpret_cast<const char*>(sidecar.data()), std::streamsize(sidecar.size()));
        FSSpec spec;
        ASSERT_EQ(pv::files::PathToSpec(PathOf(f.name), spec), noErr);
        PrvResourceIndex* index = nullptr;
        std::string log;
        ASSERT_EQ(Read(spec, index, log), noErr);
        EXPECT_EQ(log, "");
        ASSERT_NE(index, nullptr);
        // The length must be that of the fork alone. With the attribute block counted in, it would
        // be thousands of bytes longer.
        EXPECT_EQ(index->forkLength, SInt32(fork.size()));
        EXPECT_EQ(PrvCountResources(index, FourCC("ANPA")), 1);
        Handle h = PrvGetResource(index, FourCC("ANPA"), 10000);
        EXPECT_EQ(HandleBytes(h), iptc);
        if (h) DisposeHandle(h);
        h = PrvGetIndResource(index, kPICT, 1);
        EXPECT_EQ(HandleBytes(h), Bytes("pict data"));
        if (h) DisposeHandle(h);
        PrvDisposeResourceIndex(&index);
    }
}

namespace {
// The forks an HFS or HFS+ volume's Linux driver shows as "name/rsrc". No
// such volume can be mounted here: the rule that names the fork is pointed
// at a folder of stand-in forks ("native/<name>.rsrc"), so that the lookup
// after the sidecar is what runs.
std::string g_nativeFolder;
std::string StandInFork(const std::string& path) {
    return g_nativeFolder + "/" + fs::path(path).filename().string() + ".rsrc";
}
}  // namespace

TEST_F(PrvResourceIndexTest, ForksTheDiskDriverShowsBelowTheFileAreReadAfterTheSidecar) {
    // The usual rule is checked before it is replaced: it appends "/rsrc" to the path and leaves
    // spaces and accented letters as they are.
    EXPECT_EQ(pv::files::NativeResourceForkPath("/media/Mac HD/Bilder/Hafen ü.jpg"),
              "/media/Mac HD/Bilder/Hafen ü.jpg/rsrc");
    g_nativeFolder = PathOf("native");
    fs::create_directories(g_nativeFolder);
    // Puts the usual rule back when the test is left, also through a failed ASSERT. The rule is
    // shared by the whole process, and later tests would otherwise look into a folder that is
    // gone.
    struct Zurueck {
        ~Zurueck() { pv::files::detail::SetNativeResourceForkRule(nullptr); }
    } zurueck;
    pv::files::detail::SetNativeResourceForkRule(StandInFork);
    auto native = [&](const std::string& name, const std::vector<UInt8>& fork) {
        std::ofstream(g_nativeFolder + "/" + name + ".rsrc", std::ios::binary)
            .write(reinterpret_cast<const char*>(fork.data()), std::streamsize(fork.size()));
    };
    const std::vector<UInt8> iptc = {0x1C, 0x02, 0x05, 0x00, 0x04, 'H', 'a', 'f', 'n'};
    const std::vector<UInt8> eigene = BuildFork({{FourCC("ANPA"), {{10000, "", 0, iptc}}}});
    // Sums up one reading as text: the status, then the contents of 'TEXT' 1, then a mark for
    // 'ANPA' 10000. An absent 'TEXT' leaves its place empty, so "0::iptc" means success, no 'TEXT'
    // and the right 'ANPA'. A failed reading gives the number alone. It also insists on an empty
    // log.
    auto text = [&](const FSSpec& spec) {
        PrvResourceIndex* index = nullptr;
        std::string log;
        const OSStatus err = Read(spec, index, log);
        EXPECT_EQ(log, "");
        std::string out = std::to_string(err);
        if (index) {
            Handle h = PrvGetResource(index, kTEXT, 1);
            const std::vector<UInt8> b = HandleBytes(h);
            out += ":" + std::string(b.begin(), b.end());
            if (h) DisposeHandle(h);
            h = PrvGetResource(index, FourCC("ANPA"), 10000);
            if (h) out += HandleBytes(h) == iptc ? ":iptc" : ":wrong iptc";
            if (h) DisposeHandle(h);
        }
        PrvDisposeResourceIndex(&index);
        return out;
    };

    // No sidecar: the driver's fork, byte for byte.
    const FSSpec nur = FileWithFork("only native.jpg", {});
    native("only native.jpg", eigene);
    EXPECT_EQ(text(nur), "0::iptc");
    std::vector<UInt8> gelesen;
    ASSERT_EQ(pv::files::ReadResourceFork(PathOf("only native.jpg"), gelesen), noErr);
    EXPECT_EQ(gelesen, eigene);
    // The resource manager opens it too.
    FSSpec offen = nur;
    const ResFileRefNum ref = FSpOpenResFile(&offen, fsRdPerm);
    ASSERT_NE(ref, -1);
    Handle h = Get1Resource(FourCC("ANPA"), 10000);
    EXPECT_EQ(HandleBytes(h), iptc);
    // Get1Resource returns the resource manager's own handle, not a copy as PrvGetResource does.
    // Closing the file releases it, so there is no DisposeHandle and h must not be used
    // afterwards.
    CloseResFile(ref);

    // A sidecar's fork comes first; a sidecar without a fork (a comment
    // only) leaves the driver's.
    const FSSpec beide = FileWithFork("both.jpg", BuildFork({{kTEXT, {{1, "", 0, Bytes("sidecar")}}}}));
    native("both.jpg", BuildFork({{kTEXT, {{1, "", 0, Bytes("native")}}}}));
    // Both places hold a 'TEXT' 1 with different contents, so the answer shows which fork was read
    // and that the two are not merged.
    EXPECT_EQ(text(beide), "0:sidecar");
    const FSSpec kommentiert = FileWithFork("commented.jpg", {});
    ASSERT_EQ(pv::files::WriteFinderComment(PathOf("commented.jpg"), "a note"), noErr);
    // Makes sure the comment really produced a sidecar. Without one, the next check would only
    // repeat the case of a file that has no sidecar.
    ASSERT_TRUE(fs::exists(dir_ / "._commented.jpg"));
    native("commented.jpg", BuildFork({{kTEXT, {{1, "", 0, Bytes("native")}}}}));
    EXPECT_EQ(text(kommentiert), "0:native");

    // An empty driver's fork (every file on such a volume shows one) is no
    // fork; nor is an item there that is no file; a folder has none.
    const FSSpec leer = FileWithFork("empty.jpg", {});
    native("empty.jpg", {});
    EXPECT_EQ(text(leer), std::to_string(eofErr));
    const FSSpec ordnerfork = FileWithFork("folder fork.jpg", {});
    // A folder stands where the fork's file would be. It exists but cannot be read as a fork, so
    // the result is the same as for none.
    fs::create_directories(g_nativeFolder + "/folder fork.jpg.rsrc");
    EXPECT_EQ(text(ordnerfork), std::to_string(eofErr));
    fs::create_directories(PathOf("album"));
    native("album", eigene);
    gelesen = {1};
    EXPECT_EQ(pv::files::ReadResourceFork(PathOf("album"), gelesen), noErr);
    EXPECT_TRUE(gelesen.empty());

    // A damaged one is refused with its line, as any fork; one larger than
    // a fork can be is not read.
    const FSSpec kaputt = FileWithFork("damaged.jpg", {});
    std::vector<UInt8> schaden = eigene;
    // Byte 4 is the highest byte of the map offset. The offset 269 (0x10D) becomes 0x7F00010D, far
    // behind the end of the fork.
    schaden[4] = 0x7F;  // the map beyond the fork
    native("damaged.jpg", schaden);
    PrvResourceIndex* index = nullptr;
    std::string log;
    EXPECT_EQ(Read(kaputt, index, log), memFullErr);
    EXPECT_EQ(index, nullptr);
    EXPECT_NE(log.find("[PV] Bad resource map offset"), std::string::npos) << log;
    const FSSpec riesig = FileWithFork("huge.jpg", {});
    native("huge.jpg", {});
    // One byte over the limit. The file is lengthened in place, so no buffer of that size is
    // needed. The helper expects no message, which sets this refusal apart from the damaged fork
    // above.
    fs::resize_file(g_nativeFolder + "/huge.jpg.rsrc", pv::files::kMaxNativeResourceFork + 1);
    EXPECT_EQ(text(riesig), std::to_string(memFullErr));
    fs::remove(g_nativeFolder + "/huge.jpg.rsrc");

    // Without the stand-in the drivers' rule finds nothing on this volume.
    pv::files::detail::SetNativeResourceForkRule(nullptr);
    // The same file gave "0::iptc" at the start of the test. It has no sidecar, so with the usual
    // rule back in force nothing is left to read.
    EXPECT_EQ(text(nur), std::to_string(eofErr));
}
