#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/resources/detail/ForkFormat.h"
#include "platform/resources/detail/ResourceState.h"
#include "platform/rescomp_runner.h"
#include "platform/resfork_builder.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using pvtest::BuildFork;
using pvtest::Bytes;
using pvtest::TestResource;
using pvtest::TestType;

constexpr OSType kPICT = FourCC("PICT");
constexpr OSType kSTRList = FourCC("STR#");
constexpr OSType kTEXT = FourCC("TEXT");
constexpr OSType kIcon = FourCC("ICN#");

std::vector<UInt8> HandleBytes(Handle h) {
    if (!h || !*h) return {};
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    return {p, p + GetHandleSize(h)};
}

Handle NewHandleWith(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
}

std::vector<UInt8> ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const fs::path& p, const std::vector<UInt8>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The sample used across these tests: three types, names on some resources,
// an attribute, a negative id.
std::vector<TestType> SampleTypes() {
    return {
        {kPICT, {{128, "Preview", 0, Bytes("picture one")}, {-4000, "", 0, Bytes("pic 2")}}},
        {kSTRList, {{400, "Messages", resPurgeable, {0, 3, 3, 'o', 'n', 'e', 0, 5, 't', 'h', 'r', 'e', 'e'}}}},
        {kTEXT, {{1, "", 0, Bytes("")}, {2, "Readme", 0, Bytes("Hello\rworld")}}},
    };
}

class ResourceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        dir_ = tempDir_.Path();
        appRef_ = pv::res::ApplicationResFile();
        ASSERT_NE(appRef_, kResFileNotOpened);
    }
    void TearDown() override {
        // Leave only the application's file open for the next test.
        for (ResFileRefNum r : opened_) CloseResFile(r);
        UseResFile(appRef_);
    }
    ResFileRefNum Track(ResFileRefNum r) {
        if (r != kResFileNotOpened) opened_.push_back(r);
        return r;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    pvtest::TempDir tempDir_{"pvres"};
    fs::path dir_;
    ResFileRefNum appRef_ = kResFileNotOpened;
    std::vector<ResFileRefNum> opened_;
};

// ---------------------------------------------------------------------------
// The format

TEST(ResourceForkFormat, WriterMatchesTheClassicLayoutByteForByte) {
    const std::vector<TestType> types = SampleTypes();
    std::vector<pv::res::detail::ForkTypeOut> out;
    for (const TestType& t : types) {
        pv::res::detail::ForkTypeOut ot{t.type, {}};
        for (const TestResource& r : t.resources)
            ot.resources.push_back({r.id, r.attrs, !r.name.empty(), r.name, r.data});
        out.push_back(ot);
    }
    std::vector<UInt8> written;
    ASSERT_EQ(pv::res::detail::WriteFork(out, 0, {}, written), noErr);
    EXPECT_EQ(written, BuildFork(types));

    pv::res::detail::ParsedFork parsed;
    ASSERT_EQ(pv::res::detail::ParseFork(written, parsed), noErr);
    ASSERT_EQ(parsed.types.size(), 3u);
    EXPECT_EQ(parsed.resourceCount, 5u);
    const auto& pict = parsed.types[0];
    EXPECT_EQ(pict.type, kPICT);
    EXPECT_EQ(pict.resources[1].id, -4000);
    EXPECT_FALSE(pict.resources[1].hasName);
    EXPECT_EQ(pict.resources[0].name, "Preview");
    EXPECT_EQ(parsed.types[1].resources[0].attrs, resPurgeable);
    const auto& text = parsed.types[2].resources[1];
    EXPECT_EQ(std::string(written.begin() + long(text.dataOffset), written.begin() + long(text.dataOffset + text.dataLength)),
              "Hello\rworld");
}

TEST(ResourceForkFormat, EmptyMapIs286Bytes) {
    const std::vector<UInt8> empty = pv::res::detail::EmptyFork();
    EXPECT_EQ(empty, BuildFork({}));
    ASSERT_EQ(empty.size(), 286u);
    pv::res::detail::ParsedFork parsed;
    EXPECT_EQ(pv::res::detail::ParseFork(empty, parsed), noErr);
    EXPECT_TRUE(parsed.types.empty());
}

// Damaged forks as small inline byte arrays: each is refused with mapReadErr,
// by the parser and by the Resource Manager, and nothing outside the bytes is
// read (the sanitizer build checks that).
TEST(ResourceForkFormat, DamagedForksAreRefused) {
    const std::vector<UInt8> good = BuildFork({{kPICT, {{128, "a", 0, Bytes("xyz")}}}, {kTEXT, {{1, "", 0, Bytes("t")}}}});
    // Offsets in `good`: data at 256 (PICT: 4 + 3 bytes, TEXT: 4 + 1), map at 268.
    const std::size_t map = 268;
    ASSERT_EQ(good.size(), map + 28 + 2 + 16 + 24 + 2);
    const std::size_t typeList = map + 28;

    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
    };
    std::vector<Case> cases;
    auto with = [&](const char* name, auto change) {
        std::vector<UInt8> b = good;
        change(b);
        cases.push_back({name, b});
    };
    cases.push_back({"header of 15 bytes", std::vector<UInt8>(good.begin(), good.begin() + 15)});
    cases.push_back({"truncated map", std::vector<UInt8>(good.begin(), good.end() - 1)});
    cases.push_back({"truncated in the data area", std::vector<UInt8>(good.begin(), good.begin() + 260)});
    with("data area past the end", [](auto& b) { pvtest::Set32(b, 8, 0x7FFFFFFF); });
    with("map length past the end", [](auto& b) { pvtest::Set32(b, 12, 0xFFFFFFF0); });
    with("map offset past the end", [](auto& b) { pvtest::Set32(b, 4, 0xFFFFFFFF); });
    with("map shorter than its fixed part", [](auto& b) { pvtest::Set32(b, 12, 29); });
    with("data area overlapping the map", [](auto& b) { pvtest::Set32(b, 8, 13); });
    with("map overlapping the header", [](auto& b) { pvtest::Set32(b, 4, 8); });
    with("type list offset past the map", [&](auto& b) { pvtest::Set16(b, map + 24, 0xFFF0); });
    with("name list offset past the map", [&](auto& b) { pvtest::Set16(b, map + 26, 0x0100); });
    with("more types than the map holds", [&](auto& b) { pvtest::Set16(b, typeList, 200); });
    with("type count 0x8000", [&](auto& b) { pvtest::Set16(b, typeList, 0x8000); });
    with("more resources than the list holds", [&](auto& b) { pvtest::Set16(b, typeList + 2 + 4, 5); });
    with("reference list outside the map", [&](auto& b) { pvtest::Set16(b, typeList + 2 + 6, 0x4000); });
    // Both types share one reference list: a loop between them.
    with("two types sharing a reference list", [&](auto& b) { pvtest::Set16(b, typeList + 2 + 8 + 6, 18); });
    with("reference list inside the type list", [&](auto& b) { pvtest::Set16(b, typeList + 2 + 6, 2); });
    with("name past the end of the map", [&](auto& b) { pvtest::Set16(b, typeList + 18 + 2, 40); });
    with("name length past the end", [&](auto& b) { b[typeList + 42] = 200; });
    with("data offset past the data area", [&](auto& b) { b[typeList + 18 + 5] = 0x7F; });
    with("data length past the data area", [&](auto& b) { pvtest::Set32(b, 256, 0xFFFFFFFF); });
    with("last data length one too long", [&](auto& b) { pvtest::Set32(b, 256 + 7, 2); });

    // A good fork passes all of the same checks.
    pv::res::detail::ParsedFork parsed;
    ASSERT_EQ(pv::res::detail::ParseFork(good, parsed), noErr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly sized copies: any read past the end shows in the sanitizer build.
        std::vector<UInt8> exact(c.bytes);
        exact.shrink_to_fit();
        EXPECT_EQ(pv::res::detail::ParseFork(exact, parsed), mapReadErr);
        EXPECT_EQ(pv::res::detail::ParseFork(exact, parsed, false), mapReadErr) << "checked without the resources";
        EXPECT_EQ(pv::res::OpenResourceBytes(exact, fsRdPerm), kResFileNotOpened);
        EXPECT_EQ(ResError(), mapReadErr);
    }
}

TEST(ResourceForkFormat, LenientAboutWhatClassicForksCarry) {
    // Junk in the map's header copy, next-map handle, file reference and
    // the reference entries' handles, data attributes and reserved header
    // bytes: all read as they are.
    std::vector<UInt8> f = BuildFork({{kPICT, {{7, "x", resPurgeable | resLocked, Bytes("abc")}}}});
    const std::size_t map = 256 + 7;
    for (std::size_t i = 0; i < 22; ++i) f[map + i] = UInt8(0xA0 + i);
    f[map + 28 + 2 + 8 + 8] = 0x12;  // reference handle
    for (std::size_t i = 16; i < 256; ++i) f[i] = UInt8(i);
    pv::res::detail::ParsedFork parsed;
    ASSERT_EQ(pv::res::detail::ParseFork(f, parsed), noErr);
    EXPECT_EQ(parsed.types[0].resources[0].attrs, resPurgeable | resLocked);
    EXPECT_EQ(parsed.reserved[0], 16);
    EXPECT_EQ(parsed.reserved[239], 255);

    // An empty map whose type count is 0xFFFF, with extra bytes after the map.
    std::vector<UInt8> empty = BuildFork({});
    empty.insert(empty.end(), {1, 2, 3});
    ASSERT_EQ(pv::res::detail::ParseFork(empty, parsed), noErr);
    EXPECT_TRUE(parsed.types.empty());
}

// ---------------------------------------------------------------------------
// Reading through the Resource Manager

TEST_F(ResourceFiles, ReadsEveryResourceOfAFork) {
    const ResFileRefNum ref = Track(pv::res::OpenResourceBytes(BuildFork(SampleTypes()), fsRdPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    EXPECT_EQ(CurResFile(), ref);

    EXPECT_EQ(Count1Types(), 3);
    ResType t = 0;
    Get1IndType(&t, 3);
    EXPECT_EQ(t, kTEXT);
    Get1IndType(&t, 4);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Count1Resources(kPICT), 2);
    EXPECT_EQ(Count1Resources(kIcon), 0);

    Handle h = Get1Resource(kPICT, -4000);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(HandleBytes(h), Bytes("pic 2"));
    EXPECT_EQ(HGetState(h) & kHandleIsResourceMask, kHandleIsResourceMask);
    EXPECT_EQ(Get1Resource(kPICT, -4000), h);  // the same handle while it lives
    EXPECT_EQ(HomeResFile(h), ref);

    Handle named = Get1NamedResource(kTEXT, Str255("README"));  // names compare without case
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(HandleBytes(named), Bytes("Hello\rworld"));
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(named, &id, &type, name);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(type, kTEXT);
    EXPECT_EQ(name, "Readme");
    EXPECT_EQ(GetResourceSizeOnDisk(named), 11);

    Handle emptyText = Get1IndResource(kTEXT, 1);
    ASSERT_NE(emptyText, nullptr);
    EXPECT_EQ(GetHandleSize(emptyText), 0);
    GetResInfo(emptyText, &id, nullptr, name);
    EXPECT_TRUE(name.empty());

    EXPECT_EQ(GetResAttrs(Get1Resource(kSTRList, 400)), resPurgeable);
    EXPECT_EQ(Get1IndResource(kPICT, 0), nullptr);
    EXPECT_EQ(Get1IndResource(kPICT, 3), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get1Resource(kPICT, 129), nullptr);
    EXPECT_EQ(ResError(), resNotFound);

    // 'STR#' 400 holds "one", "" and "three".
    const char* const items[] = {"", "one", "", "three", ""};
    for (SInt16 i = 0; i <= 4; ++i) {
        Str255 s("junk");
        GetIndString(s, 400, i);
        EXPECT_EQ(s, items[i]) << "item " << i;
    }
}

TEST_F(ResourceFiles, StringListsCutShortGiveTheirWholeItemsOnly) {
    // 'STR#' lists whose last string runs past the end, or whose count
    // promises more strings than they hold: the whole items before the cut
    // are read; the others are empty with mapReadErr. A count above the
    // items is noErr and empty, as for a whole list.
    struct Case {
        SInt16 id;
        std::vector<UInt8> bytes;
        std::vector<std::pair<const char*, OSErr>> items;  // 1, 2, ...
    };
    const Case cases[] = {
        {500, {0, 3, 2, 'a', 'b', 1, 'c', 5, 'x'}, {{"ab", noErr}, {"c", noErr}, {"", mapReadErr}, {"", noErr}}},
        {501, {0, 3, 1, 'a'}, {{"a", noErr}, {"", mapReadErr}, {"", mapReadErr}}},
        {502, {0, 2, 0}, {{"", noErr}, {"", mapReadErr}}},
        {503, {0}, {{"", mapReadErr}}},
        {504, {}, {{"", mapReadErr}}},
        {505, {0, 200, 1, 'z'}, {{"z", noErr}, {"", mapReadErr}, {"", mapReadErr}}},
    };
    std::vector<TestType> types{{kSTRList, {}}};
    for (const Case& c : cases) types[0].resources.push_back({c.id, "", 0, c.bytes});
    const ResFileRefNum ref = Track(pv::res::OpenResourceBytes(BuildFork(types), fsRdPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    for (const Case& c : cases)
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "list " << c.id << " item " << i + 1);
            Str255 s("junk");
            GetIndString(s, c.id, SInt16(i + 1));
            EXPECT_EQ(s, c.items[i].first);
            EXPECT_EQ(ResError(), c.items[i].second);
        }
    // Any range of items in one walk gives what the items one by one give,
    // and the status of the last one.
    for (const Case& c : cases) {
        const SInt16 n = SInt16(c.items.size());
        for (SInt16 first = -1; first <= n + 1; ++first)
            for (SInt16 count = 1; first + count <= n + 2; ++count) {
                SCOPED_TRACE(testing::Message() << "list " << c.id << " items " << first << " + " << count);
                std::vector<Str255> range(std::size_t(count), Str255("junk"));
                GetIndStrings(c.id, first, count, range.data());
                const OSErr rangeErr = ResError();
                OSErr oneErr = noErr;
                for (SInt16 k = 0; k < count; ++k) {
                    Str255 one("junk");
                    GetIndString(one, c.id, SInt16(first + k));
                    oneErr = ResError();
                    EXPECT_EQ(range[std::size_t(k)], one) << "item " << first + k;
                }
                EXPECT_EQ(rangeErr, oneErr);
            }
    }
}

TEST_F(ResourceFiles, ResourceLoadingOffGivesEmptyHandles) {
    const ResFileRefNum ref = Track(pv::res::OpenResourceBytes(BuildFork(SampleTypes()), fsRdPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    SetResLoad(false);
    Handle h = Get1Resource(kPICT, 128);
    SetResLoad(true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(*h, nullptr);
    EXPECT_EQ(GetResourceSizeOnDisk(h), 11);
    LoadResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HandleBytes(h), Bytes("picture one"));
    // With loading on, GetResource fills an empty handle as well.
    SetResLoad(false);
    Handle t = Get1Resource(kTEXT, 2);
    SetResLoad(true);
    EXPECT_EQ(Get1Resource(kTEXT, 2), t);
    EXPECT_EQ(HandleBytes(t), Bytes("Hello\rworld"));
}

// A lookup by id finds the first entry of that id in the map as it is now:
// never one taken out of it, nor one whose id changed, nor a later one of an
// id that an earlier entry took on.
TEST_F(ResourceFiles, LookupsFollowRemovedAndRenumberedResources) {
    const ResFileRefNum ref = Track(pv::res::OpenResourceBytes(BuildFork(SampleTypes()), fsRdWrPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    Handle one = Get1Resource(kPICT, 128);
    ASSERT_NE(one, nullptr);
    RemoveResource(one);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource(kPICT, 128), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    DisposeHandle(one);

    Handle text1 = Get1Resource(kTEXT, 1);
    Handle text2 = Get1Resource(kTEXT, 2);
    ASSERT_NE(text1, nullptr);
    ASSERT_NE(text2, nullptr);
    SetResInfo(text2, 7, nullptr);
    EXPECT_EQ(Get1Resource(kTEXT, 2), nullptr);
    EXPECT_EQ(Get1Resource(kTEXT, 7), text2);
    // TEXT 1 comes first in the map: once it is 7 as well, it is the one found.
    SetResInfo(text1, 7, nullptr);
    EXPECT_EQ(Get1Resource(kTEXT, 7), text1);
}

TEST_F(ResourceFiles, ReleaseDetachAndClose) {
    const ResFileRefNum ref = Track(pv::res::OpenResourceBytes(BuildFork(SampleTypes()), fsRdWrPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    Handle h = Get1Resource(kPICT, 128);
    ReleaseResource(h);
    EXPECT_EQ(ResError(), noErr);
    Handle again = Get1Resource(kPICT, 128);
    EXPECT_EQ(HandleBytes(again), Bytes("picture one"));

    Handle detached = Get1Resource(kTEXT, 2);
    DetachResource(detached);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HGetState(detached) & kHandleIsResourceMask, 0);
    EXPECT_EQ(HomeResFile(detached), kResFileNotOpened);
    EXPECT_EQ(ResError(), resNotFound);
    ReleaseResource(detached);
    EXPECT_EQ(ResError(), resNotFound);

    // A changed resource stays until it is written.
    Handle changed = Get1Resource(kPICT, -4000);
    ChangedResource(changed);
    ReleaseResource(changed);
    EXPECT_EQ(ResError(), resAttrErr);
    DetachResource(changed);
    EXPECT_EQ(ResError(), resAttrErr);

    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    opened_.clear();
    // The detached handle is the caller's and outlives the file.
    EXPECT_EQ(HandleBytes(detached), Bytes("Hello\rworld"));
    DisposeHandle(detached);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), resFNotFound);
}

// ---------------------------------------------------------------------------
// The chain and the application's own file

TEST_F(ResourceFiles, ApplicationFileIsOpenWithItsStringLists) {
    EXPECT_EQ(pv::res::OpenApplicationResources(), noErr);
    EXPECT_EQ(CurResFile(), appRef_);
    // 'STR#' 9999: the unit names of byte counts.
    const char* const want[] = {"", " KB", " MB", " bytes", " GB", ""};
    for (SInt16 i = 0; i <= 5; ++i) {
        Str255 s("junk");
        GetIndString(s, 9999, i);
        EXPECT_EQ(s, want[i]) << "item " << i;
    }
    Handle list = GetResource(kSTRList, 9999);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(HomeResFile(list), appRef_);
    Str255 name;
    GetResInfo(list, nullptr, nullptr, name);
    EXPECT_EQ(name, "Units");
    Str255 none("x");
    GetIndString(none, 9998, 1);
    EXPECT_TRUE(none.empty());

    // It is read-only.
    Handle h = NewHandleWith("no");
    AddResource(h, kTEXT, 5, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(h);
    RemoveResource(list);
    EXPECT_EQ(ResError(), rmvResFailed);
    ChangedResource(list);
    EXPECT_EQ(ResError(), resAttrErr);
    CloseResFile(appRef_);  // never closed
    EXPECT_EQ(pv::res::ApplicationResFile(), appRef_);
    UseResFile(0);
    EXPECT_EQ(CurResFile(), appRef_);
}

// The application's map makes a type's entries when the type is first asked
// for: every type, resource, name, attribute and byte is the fork's, in the
// fork's order, as a whole parse gives them.
TEST_F(ResourceFiles, ApplicationFileGivesEveryResourceOfItsFork) {
    const std::span<const UInt8> fork = pv::res::detail::ApplicationResourceBytes();
    pv::res::detail::ParsedFork whole, checked;
    ASSERT_EQ(pv::res::detail::ParseFork(fork, whole), noErr);
    ASSERT_EQ(pv::res::detail::ParseFork(fork, checked, false), noErr);
    ASSERT_EQ(checked.types.size(), whole.types.size());
    EXPECT_EQ(checked.resourceCount, whole.resourceCount);
    ASSERT_GT(whole.resourceCount, 1000u);
    UseResFile(appRef_);
    // Handles made here stay empty (the data is read when someone asks with
    // loading on), so the test leaves no copies of the whole fork behind.
    SetResLoad(false);
    struct LoadOn {
        ~LoadOn() { SetResLoad(true); }
    } loadOn;
    ASSERT_EQ(Count1Types(), SInt16(whole.types.size()));
    for (std::size_t t = 0; t < whole.types.size(); ++t) {
        const pv::res::detail::ParsedType& type = whole.types[t];
        SCOPED_TRACE(testing::Message() << "type " << t + 1);
        ResType listed = 0;
        Get1IndType(&listed, SInt16(t + 1));
        EXPECT_EQ(listed, type.type);
        std::vector<pv::res::detail::ParsedResource> read;
        ASSERT_EQ(pv::res::detail::ReadTypeResources(fork, checked.types[t], read), noErr);
        ASSERT_EQ(read.size(), type.resources.size());
        ASSERT_EQ(Count1Resources(type.type), SInt16(type.resources.size()));
        for (std::size_t i = 0; i < type.resources.size(); ++i) {
            const pv::res::detail::ParsedResource& r = type.resources[i];
            EXPECT_EQ(read[i].id, r.id);
            EXPECT_EQ(read[i].name, r.name);
            EXPECT_EQ(read[i].dataOffset, r.dataOffset);
            EXPECT_EQ(read[i].dataLength, r.dataLength);
            EXPECT_EQ(read[i].attrs, r.attrs);
            // Every other resource by index, the rest by id.
            Handle h = i % 2 ? Get1IndResource(type.type, SInt16(i + 1)) : Get1Resource(type.type, r.id);
            ASSERT_NE(h, nullptr) << "resource " << r.id;
            ResID id = 0;
            ResType kind = 0;
            Str255 name("junk");
            GetResInfo(h, &id, &kind, name);
            EXPECT_EQ(id, r.id);
            EXPECT_EQ(kind, type.type);
            EXPECT_EQ(name.str(), r.name);
            EXPECT_EQ(GetResAttrs(h), r.attrs);
            // (Its handle may be one that other code of the process holds and
            // has changed: the size on disk is the fork's.)
            EXPECT_EQ(std::size_t(GetResourceSizeOnDisk(h)), r.dataLength);
        }
    }
}

TEST_F(ResourceFiles, SearchGoesFromTheCurrentFileDown) {
    // A type the application's own resources never use, so the counts see only a and b.
    constexpr ResType kOwnType = FourCC("zTST");
    const ResFileRefNum a = Track(pv::res::OpenResourceBytes(
        BuildFork({{kOwnType, {{1, "", 0, Bytes("from a")}, {2, "", 0, Bytes("only a")}}}}), fsRdPerm));
    const ResFileRefNum b = Track(pv::res::OpenResourceBytes(
        BuildFork({{kOwnType, {{1, "", 0, Bytes("from b")}}}, {kPICT, {{5, "", 0, Bytes("p")}}}}), fsRdPerm));
    ASSERT_NE(a, kResFileNotOpened);
    ASSERT_NE(b, kResFileNotOpened);
    ASSERT_EQ(CurResFile(), b);

    EXPECT_EQ(HandleBytes(GetResource(kOwnType, 1)), Bytes("from b"));
    EXPECT_EQ(HandleBytes(GetResource(kOwnType, 2)), Bytes("only a"));  // found below
    EXPECT_EQ(Get1Resource(kOwnType, 2), nullptr);                       // not in b itself
    EXPECT_NE(GetResource(kSTRList, 9999), nullptr);                  // the application's file
    EXPECT_EQ(CountResources(kOwnType), 3);
    EXPECT_EQ(Count1Resources(kOwnType), 1);
    EXPECT_EQ(HandleBytes(GetIndResource(kOwnType, 3)), Bytes("only a"));
    // Types count once across the chain: b's TEXT and PICT (a adds none),
    // then the application's.
    std::vector<ResType> types;
    for (ResourceIndex i = 1; i <= CountTypes(); ++i) {
        ResType t = 0;
        GetIndType(&t, i);
        types.push_back(t);
    }
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], kOwnType);
    EXPECT_EQ(types[1], kPICT);
    EXPECT_EQ(std::count(types.begin(), types.end(), kOwnType), 1);
    EXPECT_NE(std::find(types.begin(), types.end(), kSTRList), types.end());

    UseResFile(a);
    EXPECT_EQ(HandleBytes(GetResource(kOwnType, 1)), Bytes("from a"));
    EXPECT_EQ(GetResource(kPICT, 5), nullptr);  // b lies above a
    UseResFile(12345);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), a);

    // Closing the current file makes the file below it current.
    UseResFile(b);
    CloseResFile(b);
    EXPECT_EQ(CurResFile(), a);
    CloseResFile(a);
    EXPECT_EQ(CurResFile(), appRef_);
    opened_.clear();
}

// ---------------------------------------------------------------------------
// Writing: plain resource files

TEST_F(ResourceFiles, WritesAResourceFileByteForByteAndReadsItBack) {
    const std::string path = Path("collected.rsrc");
    ASSERT_EQ(pv::res::CreateResourceFile(path), noErr);
    EXPECT_EQ(ReadFileBytes(path), BuildFork({}));
    EXPECT_EQ(pv::res::CreateResourceFile(path), dupFNErr);

    ResFileRefNum ref = Track(pv::res::OpenResourceFile(path, fsRdWrPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    for (const TestType& t : SampleTypes())
        for (const TestResource& r : t.resources) {
            Handle h = NewHandle(Size(r.data.size()));
            if (!r.data.empty()) std::memcpy(*h, r.data.data(), r.data.size());
            AddResource(h, t.type, r.id, Str255(r.name));
            ASSERT_EQ(ResError(), noErr);
            if (r.attrs) SetResAttrs(h, r.attrs);
            EXPECT_EQ(GetResAttrs(h), r.attrs | resChanged);
        }
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(ReadFileBytes(path), BuildFork(SampleTypes()));
    EXPECT_EQ(GetResAttrs(Get1Resource(kSTRList, 400)), resPurgeable);  // resChanged cleared

    CloseResFile(ref);
    opened_.clear();
    ref = Track(pv::res::OpenResourceFile(path, fsRdPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    EXPECT_EQ(Count1Types(), 3);
    EXPECT_EQ(HandleBytes(Get1NamedResource(kPICT, Str255("preview"))), Bytes("picture one"));
    Str255 s;
    GetIndString(s, 400, 1);
    EXPECT_EQ(s, "one");
    // Read-only: changes are refused.
    Handle h = Get1Resource(kPICT, 128);
    ChangedResource(h);
    EXPECT_EQ(ResError(), resAttrErr);
    SetResInfo(h, 5, nullptr);
    EXPECT_EQ(ResError(), resAttrErr);
    Handle add = NewHandleWith("x");
    AddResource(add, kPICT, 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(add);
    // Asking for write access to the file open read-only is refused.
    EXPECT_EQ(pv::res::OpenResourceFile(path, fsRdWrPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), opWrErr);
    EXPECT_EQ(pv::res::OpenResourceFile(path, fsRdPerm), ref);  // the same file
}

TEST_F(ResourceFiles, AddReplaceRemoveThenUpdate) {
    const std::string path = Path("edit.rsrc");
    WriteFileBytes(path, BuildFork(SampleTypes()));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    const ResFileRefNum ref = Track(pv::res::OpenResourceFile(path, fsRdWrPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    // Nothing changed: nothing is written (the file is not even replaced).
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    struct stat same {};
    ASSERT_EQ(::stat(path.c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino);

    // Replace PICT 128's data, rename TEXT 2, remove PICT -4000, add an icon.
    Handle pict = Get1Resource(kPICT, 128);
    SetHandleSize(pict, 3);
    std::memcpy(*pict, "new", 3);
    ChangedResource(pict);
    ASSERT_EQ(ResError(), noErr);
    Handle text = Get1Resource(kTEXT, 2);
    SetResInfo(text, 3, Str255("Notes"));
    ASSERT_EQ(ResError(), noErr);
    Handle gone = Get1Resource(kPICT, -4000);
    RemoveResource(gone);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(HGetState(gone) & kHandleIsResourceMask, 0);
    DisposeHandle(gone);
    Handle plain = NewHandle(1);
    RemoveResource(plain);  // not a resource
    EXPECT_EQ(ResError(), rmvResFailed);
    DisposeHandle(plain);
    Handle icon = NewHandleWith("icon bits");
    AddResource(icon, kIcon, 128, Str255("App"));
    ASSERT_EQ(ResError(), noErr);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);

    const std::vector<TestType> expected = {
        {kPICT, {{128, "Preview", 0, Bytes("new")}}},
        {kSTRList, {{400, "Messages", resPurgeable, {0, 3, 3, 'o', 'n', 'e', 0, 5, 't', 'h', 'r', 'e', 'e'}}}},
        {kTEXT, {{1, "", 0, Bytes("")}, {3, "Notes", 0, Bytes("Hello\rworld")}}},
        {kIcon, {{128, "App", 0, Bytes("icon bits")}}},
    };
    EXPECT_EQ(ReadFileBytes(path), BuildFork(expected));
    // The open map goes on working from the newly written fork.
    EXPECT_EQ(HandleBytes(Get1Resource(kTEXT, 3)), Bytes("Hello\rworld"));
    ReleaseResource(pict);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HandleBytes(Get1Resource(kPICT, 128)), Bytes("new"));

    // Removing the last resource of a type drops the type; WriteResource
    // writes the file; closing writes what is left.
    Handle onlyIcon = Get1Resource(kIcon, 128);
    RemoveResource(onlyIcon);
    DisposeHandle(onlyIcon);
    Handle more = NewHandleWith("more");
    AddResource(more, kTEXT, 9, nullptr);
    WriteResource(more);
    ASSERT_EQ(ResError(), noErr);
    std::vector<TestType> afterWrite = expected;
    afterWrite.pop_back();
    afterWrite[2].resources.push_back({9, "", 0, Bytes("more")});
    EXPECT_EQ(ReadFileBytes(path), BuildFork(afterWrite));
    Handle last = Get1Resource(kTEXT, 1);
    RemoveResource(last);
    DisposeHandle(last);
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    opened_.clear();
    afterWrite[2].resources.erase(afterWrite[2].resources.begin());
    EXPECT_EQ(ReadFileBytes(path), BuildFork(afterWrite));
}

TEST_F(ResourceFiles, KeepsTheReservedHeaderBytesOfAFork) {
    std::vector<UInt8> fork = BuildFork({{kTEXT, {{1, "", 0, Bytes("a")}}}});
    for (std::size_t i = 16; i < 256; ++i) fork[i] = UInt8(i * 7);
    const ResFileRefNum ref = Track(pv::res::OpenResourceBytes(fork, fsRdWrPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    Handle h = NewHandleWith("b");
    AddResource(h, kTEXT, 2, nullptr);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    std::vector<UInt8> written;
    ASSERT_EQ(pv::res::ResourceFileBytes(ref, written), noErr);
    std::vector<UInt8> expected = BuildFork({{kTEXT, {{1, "", 0, Bytes("a")}, {2, "", 0, Bytes("b")}}}});
    for (std::size_t i = 16; i < 256; ++i) expected[i] = UInt8(i * 7);
    EXPECT_EQ(written, expected);
}

TEST_F(ResourceFiles, OpenFailuresGiveAStatus) {
    EXPECT_EQ(pv::res::OpenResourceFile(Path("missing"), fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), fnfErr);
    WriteFileBytes(Path("empty"), {});
    EXPECT_EQ(pv::res::OpenResourceFile(Path("empty"), fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), eofErr);
    WriteFileBytes(Path("text"), Bytes("just some text, not a resource fork at all"));
    EXPECT_EQ(pv::res::OpenResourceFile(Path("text"), fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), mapReadErr);
    EXPECT_EQ(pv::res::OpenResourceFile(dir_.string(), fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(pv::res::OpenResourceBytes({}, fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), eofErr);
    // A file above the fork ceiling is refused before it is read (a sparse
    // file: nothing is written to disk).
    {
        std::ofstream(Path("huge")) << "x";
        fs::resize_file(Path("huge"), pv::res::kMaxForkSize + 1);
    }
    EXPECT_EQ(pv::res::OpenResourceFile(Path("huge"), fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), mapReadErr);
    // The current file is unchanged by failed opens.
    EXPECT_EQ(CurResFile(), appRef_);
}

TEST_F(ResourceFiles, AllocationFailureGivesNilAndMemFull) {
    const ResFileRefNum ref = Track(pv::res::OpenResourceBytes(BuildFork(SampleTypes()), fsRdPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    pv::memory::InjectAllocationFailureAfter(0);
    Handle h = Get1Resource(kPICT, 128);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ResError(), memFullErr);
    EXPECT_EQ(HandleBytes(Get1Resource(kPICT, 128)), Bytes("picture one"));
}

// ---------------------------------------------------------------------------
// Resource forks in AppleDouble sidecars

TEST_F(ResourceFiles, ForkInASidecarRoundTrips) {
    const std::string path = Path("photo.dat");
    WriteFileBytes(path, Bytes("data fork stays as it is"));
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(path, spec), noErr);

    // No fork yet: a read-only open fails like a file without resource fork.
    EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), eofErr);
    FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("rsrc"), 0);
    ASSERT_EQ(ResError(), noErr);

    ResFileRefNum ref = Track(FSpOpenResFile(&spec, fsRdWrPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    AddResource(NewHandleWith("picture one"), kPICT, 128, Str255("Preview"));
    AddResource(NewHandleWith("Hello\rworld"), kTEXT, 2, Str255("Readme"));
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    opened_.clear();

    const std::vector<TestType> expected = {{kPICT, {{128, "Preview", 0, Bytes("picture one")}}},
                                            {kTEXT, {{2, "Readme", 0, Bytes("Hello\rworld")}}}};
    EXPECT_TRUE(fs::exists(dir_ / "._photo.dat"));
    std::vector<UInt8> fork;
    ASSERT_EQ(pv::files::ReadResourceFork(path, fork), noErr);
    EXPECT_EQ(fork, BuildFork(expected));
    EXPECT_EQ(ReadFileBytes(path), Bytes("data fork stays as it is"));

    ref = Track(FSpOpenResFile(&spec, fsRdPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    EXPECT_EQ(HandleBytes(Get1Resource(kTEXT, 2)), Bytes("Hello\rworld"));
    FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("rsrc"), 0);
    EXPECT_EQ(ResError(), dupFNErr);

    // FSOpenResourceFile names the fork.
    FSRef fsref;
    ASSERT_EQ(pv::files::PathToRef(path, fsref), noErr);
    static constexpr UniChar kRsrc[] = {'R', 'E', 'S', 'O', 'U', 'R', 'C', 'E', '_', 'F', 'O', 'R', 'K'};
    ResFileRefNum viaRef = kResFileNotOpened;
    EXPECT_EQ(FSOpenResourceFile(&fsref, 13, kRsrc, fsRdPerm, &viaRef), noErr);
    EXPECT_EQ(viaRef, ref);
    static constexpr UniChar kOther[] = {'x'};
    EXPECT_EQ(FSOpenResourceFile(&fsref, 1, kOther, fsRdPerm, &viaRef), paramErr);
    EXPECT_EQ(viaRef, kResFileNotOpened);
    // The data fork of this file is no resource map.
    EXPECT_EQ(FSOpenResourceFile(&fsref, 0, nullptr, fsRdPerm, &viaRef), mapReadErr);
}

// The AppleDouble sidecar of a file written through the Resource Manager,
// read back with a small parser of our own (magic, version, filler, entry
// count, entries of id, offset and length; all big-endian).
TEST_F(ResourceFiles, SidecarHoldsTypeCreatorAndTheMap) {
    const std::string path = Path("Sharpen action");
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(path, spec), fnfErr);
    FSpCreateResFile(&spec, FourCC("<<<<"), FourCC("AKTI"), 0);
    ASSERT_EQ(ResError(), noErr);
    const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, kResFileNotOpened);
    AddResource(NewHandleWith("first"), kTEXT, 128, Str255("One"));
    AddResource(NewHandleWith("second"), kPICT, 129, nullptr);
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);

    const std::vector<UInt8> sidecar = ReadFileBytes(dir_ / "._Sharpen action");
    auto u32 = [&](std::size_t at) {
        return at + 4 <= sidecar.size() ? (UInt32(sidecar[at]) << 24 | UInt32(sidecar[at + 1]) << 16 |
                                           UInt32(sidecar[at + 2]) << 8 | UInt32(sidecar[at + 3]))
                                        : 0u;
    };
    ASSERT_GE(sidecar.size(), 26u);
    EXPECT_EQ(u32(0), 0x00051607u);
    EXPECT_EQ(u32(4), 0x00020000u);
    const std::size_t count = std::size_t(sidecar[24]) << 8 | sidecar[25];
    std::vector<UInt8> finderInfo, fork;
    for (std::size_t i = 0; i < count; ++i) {
        const UInt32 id = u32(26 + 12 * i), off = u32(30 + 12 * i), len = u32(34 + 12 * i);
        ASSERT_LE(std::size_t(off) + len, sidecar.size());
        std::vector<UInt8> bytes(sidecar.begin() + off, sidecar.begin() + off + len);
        if (id == 9) finderInfo = bytes;
        if (id == 2) fork = bytes;
    }
    ASSERT_GE(finderInfo.size(), 8u);
    EXPECT_EQ(std::string(finderInfo.begin(), finderInfo.begin() + 8), "AKTI<<<<");
    EXPECT_EQ(fork, BuildFork({{kTEXT, {{128, "One", 0, Bytes("first")}}}, {kPICT, {{129, "", 0, Bytes("second")}}}}));
}

TEST_F(ResourceFiles, NewFileGetsTypeCreatorAndAForkThatStaysRare) {
    const std::string path = Path("Clipping");
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(path, spec), fnfErr);
    FSpCreateResFile(&spec, FourCC("drag"), FourCC("clpp"), 0);
    ASSERT_EQ(ResError(), noErr);
    ASSERT_TRUE(fs::exists(path));
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("clpp"));
    EXPECT_EQ(info.fdCreator, FourCC("drag"));

    // Opened for writing and closed without resources: no fork is kept.
    const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, kResFileNotOpened);
    EXPECT_EQ(Count1Types(), 0);
    CloseResFile(ref);
    std::vector<UInt8> fork;
    ASSERT_EQ(pv::files::ReadResourceFork(path, fork), noErr);
    EXPECT_TRUE(fork.empty());
}

// ---------------------------------------------------------------------------
// Inputs the fuzzer once found, kept as fixtures: each is refused or read
// without harm.

TEST(ResourceForkFixtures, CrashFixturesAreHandled) {
    const fs::path folder = fs::path(PV_FIXTURES_DIR) / "crashes" / "resfork";
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".rsrc") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<UInt8> bytes = ReadFileBytes(entry.path());
        const ResFileRefNum ref = pv::res::OpenResourceBytes(bytes, fsRdPerm);
        if (ref != kResFileNotOpened) CloseResFile(ref);
        else EXPECT_NE(ResError(), noErr);
    }
}

TEST(ResourceForkFixtures, ForkWrittenByAClassicSystem) {
    // Built by tests/fixtures/resources/make_fixtures.py in the layout of a
    // classic editor: junk in the map's header copy and handles, purgeable
    // attributes, the application's reserved bytes, a name with Mac Roman
    // characters.
    const std::vector<UInt8> bytes = ReadFileBytes(fs::path(PV_FIXTURES_DIR) / "resources" / "classic.rsrc");
    ASSERT_FALSE(bytes.empty());
    const ResFileRefNum ref = pv::res::OpenResourceBytes(bytes, fsRdPerm);
    ASSERT_NE(ref, kResFileNotOpened);
    EXPECT_EQ(Count1Types(), 2);
    EXPECT_EQ(Count1Resources(kSTRList), 1);
    Str255 s;
    GetIndString(s, 128, 2);
    EXPECT_EQ(s, "Gr\x9A\xA7" "e");  // "Größe" in Mac Roman
    Handle pict = Get1Resource(kPICT, 256);
    ASSERT_NE(pict, nullptr);
    EXPECT_EQ(GetHandleSize(pict), 10);
    EXPECT_EQ(GetResAttrs(pict), resPurgeable);
    Str255 name;
    GetResInfo(pict, nullptr, nullptr, name);
    EXPECT_EQ(name, "Vorschau \xA5");  // a bullet in Mac Roman
    CloseResFile(ref);
}

}  // namespace

// ---------------------------------------------------------------------------
// The resource compiler (tools/rescomp), run as the build runs it.

namespace rescomp {

using Run = pvtest::CompileRun;

Run Compile(const fs::path& resources, const fs::path& out, const fs::path& cpp = {}) {
    return pvtest::RunRescomp(resources, out, cpp);
}

void Put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace rescomp

TEST_F(ResourceFiles, CompilerTurnsTextFilesIntoAFork) {
    const fs::path src = dir_ / "resources";
    rescomp::Put(src / "STR#" / "128-Names.txt", "Gr\xC3\xB6\xC3\x9F" "e\n\\x20lead and trail\\x20\n\nlast");
    rescomp::Put(src / "STR" / "133.txt", "pixvane\n");
    rescomp::Put(src / "TEXT" / "200.txt", "line one\nline two\n");
    rescomp::Put(src / "ICN%23" / "-5-Tiny icon.hex", "01 02 # two bytes\n0a FF\n");
    rescomp::Put(src / "README.md", "not a resource");
    rescomp::Put(src / "TEXT" / ".hidden.txt", "ignored");
    const fs::path out = dir_ / "out.rsrc";
    const fs::path cpp = dir_ / "gen" / "App.cpp";
    const rescomp::Run run = rescomp::Compile(src, out, cpp);
    ASSERT_EQ(run.status, 0) << run.errors;

    const ResFileRefNum ref = Track(pv::res::OpenResourceFile(out.string(), fsRdPerm));
    ASSERT_NE(ref, kResFileNotOpened);
    EXPECT_EQ(Count1Types(), 4);
    const char* const names[] = {"", ("Gr\x9A\xA7" "e"), " lead and trail ", "", "last", ""};
    for (SInt16 i = 0; i <= 5; ++i) {
        Str255 s;
        GetIndString(s, 128, i);
        EXPECT_EQ(s, names[i]) << "item " << i;
    }
    StringHandle str = GetString(133);
    ASSERT_NE(str, nullptr);
    EXPECT_EQ(PStringView(*str), "pixvane");
    EXPECT_EQ(HandleBytes(Get1Resource(kTEXT, 200)), Bytes("line one\rline two\r"));
    Handle icon = Get1Resource(kIcon, -5);
    EXPECT_EQ(HandleBytes(icon), (std::vector<UInt8>{0x01, 0x02, 0x0A, 0xFF}));
    Str255 name;
    GetResInfo(icon, nullptr, nullptr, name);
    EXPECT_EQ(name, "Tiny icon");

    std::ifstream in(cpp);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(source.find("ApplicationResourceBytes"), std::string::npos);

    // Unchanged resources leave the outputs untouched.
    struct stat before {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    ASSERT_EQ(rescomp::Compile(src, out, cpp).status, 0);
    struct stat after {};
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(ResourceFiles, CompilerRefusesBrokenResources) {
    struct Case {
        const char* name;
        const char* file;
        std::string content;
        const char* message;
    };
    const Case cases[] = {
        {"same type and id twice", "STR#/7-Other.txt", "b", "the same type and id as"},
        {"character outside Mac Roman", "STR#/8.txt", "arrow \xE2\x86\x92", "Mac OS Roman cannot represent"},
        {"string longer than 255 bytes", "STR#/9.txt", std::string(256, 'x'), "longer than 255 bytes"},
        {"bad hexadecimal digit", "snd/1.hex", "01 0g", "not a hexadecimal digit"},
        {"odd number of digits", "snd/2.hex", "012", "odd number"},
        {"no form for the type", "snd/3.txt", "text", "no form '.txt'"},
        {"file name without id", "TEXT/readme.txt", "x", "must begin with the resource id"},
        {"id out of range", "TEXT/40000.txt", "x", "out of range"},
        {"unknown escape", "STR/1.txt", "a\\q", "unknown escape"},
        {"type of five characters", "ABCDE/1.hex", "00", "one to four characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path src = dir_ / (std::string("src-") + std::to_string(&c - cases));
        rescomp::Put(src / "STR#" / "7.txt", "a");
        rescomp::Put(src / c.file, c.content);
        const fs::path out = dir_ / "broken.rsrc";
        const rescomp::Run run = rescomp::Compile(src, out);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // The message names the file (for a bad type, its folder).
        const std::string where = c.message == std::string("one to four characters") ? "ABCDE" : c.file;
        EXPECT_NE(run.errors.find(where), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(out));
    }
}
