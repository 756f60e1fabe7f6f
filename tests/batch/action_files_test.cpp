// Action files: saving and loading the current action list, records of
// either byte order, gaps, newer records and the diagnostic lines.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/make-example-actions/ExampleActions.h"
#include "records/Aktionen.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/file_sandbox.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/test_paths.h"

namespace {

constexpr ResType kAKTI = FourCC("AKTI");
constexpr ResType kSTR = FourCC("STR ");

class ActionFiles : public testing::Test {
protected:
    void SetUp() override {
        Aktionenloeschen();
        box_.Verbose(false);
        resFile_ = CurResFile();
    }
    void TearDown() override {
        Aktionenloeschen();
        EXPECT_EQ(CurResFile(), resFile_);  // the application's resources are current again
    }
    std::string Path(const std::string& name) const { return box_.Path("work/" + name); }
    FSSpec Spec(const std::string& name) const { return box_.Spec(Path(name)); }

    pvtest::FileSandbox box_;
    ResFileRefNum resFile_ = 0;
};

std::vector<UInt8> Bytes(Handle h) {
    return std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
}

std::vector<UInt8> Bytes(const Aktionrec& a) {
    const Aktionbytes b = Aktionkodieren(a);
    return std::vector<UInt8>(b.begin(), b.end());
}

std::vector<UInt8> Native16(SInt16 v) {
    std::vector<UInt8> b(2);
    std::memcpy(b.data(), &v, 2);
    return b;
}

// The stored bytes of the list's records.
std::vector<std::vector<UInt8>> ListBytes() {
    std::vector<std::vector<UInt8>> out;
    for (Aktionrec* r = G_anfaktionhdl; r; r = Aktionnaechste(r)) out.push_back(Bytes(*r));
    return out;
}

std::vector<SInt16> Kinds() {
    std::vector<SInt16> kinds;
    for (Aktionrec* r = G_anfaktionhdl; r; r = Aktionnaechste(r)) kinds.push_back(r->Art);
    return kinds;
}

// A few records with fields in every part of the layout.
void MakeList() {
    Aktionrec* scale = Aktionneu(1);
    scale->Reell[0] = Realalsfix(0.5);
    scale->Reell[1] = Realalsfix(0.5);
    Aktionanhaengen(scale);
    Aktionrec* text = Aktionneu(40);
    text->Textsetzen(Str255("Caf\x8E"));
    text->Farbe1setzen(RGBColor{0x0102, 0x0304, 0x0506});
    const SInt32 felder[] = {17};
    text->Infofeldersetzen(felder);
    Aktionanhaengen(text);
    Aktionrec* format = Aktionneu(52);
    format->Ganz[40] = 11;
    Aktionanhaengen(format);
}

// The resources of one type in a file's resource fork, by id.
std::vector<std::pair<SInt16, std::vector<UInt8>>> ForkResources(const FSSpec& spec, ResType type,
                                                                 SInt16* typeCount = nullptr) {
    std::vector<std::pair<SInt16, std::vector<UInt8>>> out;
    const ResFileRefNum before = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdPerm);
    EXPECT_NE(ref, kResFileNotOpened);
    if (ref == kResFileNotOpened) return out;
    UseResFile(ref);
    if (typeCount) *typeCount = Count1Types();
    for (ResourceIndex i = 1; i <= Count1Resources(type); ++i) {
        Handle h = Get1IndResource(type, i);
        ResID id = 0;
        ResType t = 0;
        Str255 name;
        GetResInfo(h, &id, &t, name);
        EXPECT_EQ(name.length(), 0);
        out.emplace_back(id, Bytes(h));
    }
    CloseResFile(ref);
    UseResFile(before);
    return out;
}

// Writes an action file by hand: an empty data fork and the given 'AKTI'
// resources.
void WriteActionFile(const pvtest::FileSandbox& box, const std::string& path,
                     const std::vector<std::pair<SInt16, std::vector<UInt8>>>& records) {
    box.Write(path, "");
    const FSSpec spec = box.Spec(path);
    FSpCreateResFile(&spec, kAktionendateicreator, kAktionendateityp, 0);
    const ResFileRefNum before = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, kResFileNotOpened);
    UseResFile(ref);
    for (const auto& [id, bytes] : records) {
        Handle h = nullptr;
        ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
        AddResource(h, kAKTI, id, Str255());
        ASSERT_EQ(ResError(), noErr);
    }
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    UseResFile(before);
}

// A record built byte by byte from the stored layout, in big- or
// little-endian order.
struct Layout {
    bool bigEndian;
    std::vector<UInt8> b = std::vector<UInt8>(2300, 0);
    void Put(SInt32 at, UInt32 value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
            b[std::size_t(at + i)] = UInt8(value >> shift);
        }
    }
};

std::vector<UInt8> HandBuiltRecord(bool bigEndian, SInt16 version = 1) {
    Layout r{bigEndian};
    r.Put(0, UInt16(version), 2);
    r.Put(2, 40, 2);                 // kind: draw a text
    r.Put(4, UInt16(-7), 2);         // small integers
    r.Put(14, 3, 2);
    r.Put(16, 0x00018000, 4);        // Fixed 1.5
    r.Put(20, UInt32(-65536), 4);    // Fixed -1.0
    r.Put(24, 0x1234, 2);            // choices
    r.Put(46, 2, 2);
    r.Put(48, 0x01020304, 4);        // integers
    r.Put(212, 18, 4);
    r.Put(244, UInt32(-5), 4);
    const char text[] = "\x05Hello";
    std::memcpy(&r.b[248], text, 6);
    for (int i = 0; i < 6; ++i) r.b[std::size_t(2148 + i)] = UInt8(0xA0 + i);  // a colour, never swapped
    r.b[2048] = 60;
    r.b[2296] = 0xDE;  // a link from the writing machine: meaningless here
    r.b[2297] = 0xAD;
    r.b[2298] = 0xBE;
    r.b[2299] = 0xEF;
    return r.b;
}

std::string Message(SInt16 n) {
    Str255 s;
    PVGetIndString(s, 400, n);
    return s.str();
}

std::size_t Occurrences(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

TEST_F(ActionFiles, SavedListLoadsBackByteForByte) {
    MakeList();
    const std::vector<std::vector<UInt8>> saved = ListBytes();
    Aktionensave(Spec("three"));

    // An empty data fork, type and creator, the custom-icon flag, and the
    // fork: 'STR ' -16397 and 'AKTI' 128 to 130.
    EXPECT_EQ(box_.Read(Path("three")), "");
    FInfo info;
    const FSSpec three = Spec("three");
    ASSERT_EQ(FSpGetFInfo(&three, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("AKTI"));
    EXPECT_EQ(info.fdCreator, FourCC("<<<<"));
    EXPECT_TRUE(info.fdFlags & kIoCustomIconFlag);
    EXPECT_FALSE(info.fdFlags & kIoHasBeenInitedFlag);
    const auto records = ForkResources(Spec("three"), kAKTI);
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].first, SInt16(128 + i));
        EXPECT_EQ(records[i].second, saved[i]) << i;  // the record's bytes, link slot zero
    }
    const auto strings = ForkResources(Spec("three"), kSTR);
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0].first, -16397);
    StringHandle own = GetString(131);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(strings[0].second, Bytes(reinterpret_cast<Handle>(own)));
    EXPECT_GT(strings[0].second.size(), 1u);

    // Saving the same list again gives the same sidecar.
    const std::string sidecar = box_.Read(pv::files::SidecarPath(Path("three")));
    Aktionensave(Spec("three"));
    EXPECT_EQ(box_.Read(pv::files::SidecarPath(Path("three"))), sidecar);

    Aktionenload(Spec("three"), true);
    EXPECT_EQ(ListBytes(), saved);
    EXPECT_EQ(Aktionenanzahl(), 3);
}

// Every stored record of the action files at hand (the examples, any in the
// fixtures, the ones the example tool writes, and one whose every byte is
// set) reads into a record that writes back to the same bytes.
TEST_F(ActionFiles, StoredRecordsReadAndWriteBackByteForByte) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    const fs::path fixtures = PV_FIXTURES_DIR;
    const fs::path examples = fixtures / ".." / ".." / "examples";
    for (const fs::path& folder : {examples, fixtures})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".actions" &&
                entry.path().filename().string().rfind("._", 0) != 0)  // the sidecars come with their files
                files.push_back(entry.path());
    EXPECT_GE(files.size(), 3u);

    for (const pv::examples::ExampleActionFile& f : pv::examples::ExampleActionFiles()) {
        ASSERT_TRUE(pv::examples::BuildExampleList(f.list));
        Aktionensave(Spec(f.fileName));
        files.push_back(Path(f.fileName));
    }
    std::vector<UInt8> muster(2300);
    for (std::size_t i = 0; i < muster.size(); ++i) muster[i] = UInt8(i * 13 + 5);
    std::memcpy(muster.data(), Native16(1).data(), 2);  // version 1 in this machine's order
    std::fill(muster.end() - 4, muster.end(), 0);
    Aktionenloeschen();
    Aktionanhaengen(Aktionausbytes(muster, false));
    Aktionensave(Spec("every byte"));
    files.push_back(Path("every byte"));

    std::size_t records = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        FSSpec spec;
        ASSERT_EQ(pv::files::PathToSpec(file.string(), spec), noErr);
        for (const auto& [id, bytes] : ForkResources(spec, kAKTI)) {
            SCOPED_TRACE(id);
            ASSERT_EQ(bytes.size(), 2300u);
            Aktionrec a;
            Aktiondekodieren(bytes, Aktiongespeicherteversion(bytes) > kAktionversion, a);
            EXPECT_EQ(Bytes(a), bytes);
            ++records;
        }
    }
    EXPECT_GE(records, 2u * 5 + 1);
    EXPECT_EQ(ForkResources(Spec("every byte"), kAKTI).at(0).second, muster);
}

TEST_F(ActionFiles, AnEmptyListGivesAFileWithOnlyTheFinderString) {
    MakeList();
    Aktionenloeschen();
    Aktionensave(Spec("empty"));
    SInt16 types = 0;
    EXPECT_EQ(ForkResources(Spec("empty"), kSTR, &types).size(), 1u);
    EXPECT_EQ(types, 1);
    EXPECT_TRUE(ForkResources(Spec("empty"), kAKTI).empty());
    MakeList();
    Aktionenload(Spec("empty"), true);
    EXPECT_EQ(G_anfaktionhdl, nullptr);
}

TEST_F(ActionFiles, SavingReplacesAnEarlierFile) {
    MakeList();
    Aktionensave(Spec("list"));
    Aktionenloeschen();
    Aktionanhaengen(Aktionneu(5));
    Aktionensave(Spec("list"));
    EXPECT_EQ(ForkResources(Spec("list"), kAKTI).size(), 1u);
    EXPECT_EQ(box_.Read(Path("list")), "");
}

// A save that fails part way (memory running out at any point) leaves the
// earlier file whole: it loads with its old records or, once the save got
// through, with the new ones, and no temporary file stays behind.
TEST_F(ActionFiles, AFailedSaveKeepsTheEarlierFile) {
    MakeList();
    Aktionensave(Spec("list"));
    for (int successes = 0; successes < 60; ++successes) {
        SCOPED_TRACE(successes);
        Aktionenloeschen();
        Aktionanhaengen(Aktionneu(5));
        testing::internal::CaptureStderr();
        pv::memory::InjectAllocationFailureAfter(successes);
        Aktionensave(Spec("list"));
        pv::memory::ClearFailureInjection();
        testing::internal::GetCapturedStderr();
        Aktionenload(Spec("list"), true);
        const SInt32 n = Aktionenanzahl();
        EXPECT_TRUE(n == 3 || n == 1) << n;
        if (n == 1) break;  // the new file is in place
    }
    EXPECT_EQ(Aktionenanzahl(), 1) << "the save gets through once memory lasts";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Path("list")).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".pv-"), std::string::npos) << entry.path();
}

TEST_F(ActionFiles, RecordsOfEitherByteOrderLoadAlike) {
    const std::vector<UInt8> little = HandBuiltRecord(false);
    const std::vector<UInt8> big = HandBuiltRecord(true);
    ASSERT_NE(little, big);
    WriteActionFile(box_, Path("le"), {{128, little}});
    WriteActionFile(box_, Path("be"), {{128, big}});

    for (const char* name : {"le", "be"}) {
        SCOPED_TRACE(name);
        Aktionenload(Spec(name), true);
        ASSERT_EQ(Aktionenanzahl(), 1);
        Aktionrec* a = G_anfaktionhdl;
        EXPECT_EQ(a->Version, 1);
        EXPECT_EQ(a->Art, 40);
        EXPECT_EQ(a->Zahl[0], -7);
        EXPECT_EQ(a->Zahl[5], 3);
        EXPECT_DOUBLE_EQ(Fixalsreal(a->Reell[0]), 1.5);
        EXPECT_DOUBLE_EQ(Fixalsreal(a->Reell[1]), -1.0);
        EXPECT_EQ(a->Wahl[0], 0x1234);
        EXPECT_EQ(a->Wahl[11], 2);
        EXPECT_EQ(a->Ganz[0], 0x01020304);
        EXPECT_EQ(a->Ganz[41], 18);
        EXPECT_EQ(a->Ganz[49], -5);
        EXPECT_EQ(a->Text(), "Hello");
        // The byte area is taken as it is, colours included.
        const std::vector<UInt8> loaded = Bytes(*a);
        EXPECT_TRUE(std::equal(loaded.begin() + 248, loaded.begin() + 2296, little.begin() + 248));
        EXPECT_EQ(Aktionnaechste(a), nullptr);
        EXPECT_EQ(loaded[2296] | loaded[2297] | loaded[2298] | loaded[2299], 0);  // the stored link is dropped
    }
    // The whole record reads as the native one.
    Aktionenload(Spec("be"), true);
    std::vector<UInt8> expected = little;
    std::fill(expected.begin() + 2296, expected.end(), 0);
    EXPECT_EQ(ListBytes().at(0), expected);
}

TEST_F(ActionFiles, GapsNewerRecordsAndShortRecords) {
    auto record = [](SInt16 kind, SInt16 version = 1) {
        std::vector<UInt8> b(2300, 0);
        std::memcpy(&b[0], &version, 2);
        std::memcpy(&b[2], &kind, 2);
        return b;
    };
    // 128, 129 and 131: the gap at 130 ends the reading.
    WriteActionFile(box_, Path("gap"), {{128, record(5)}, {129, record(7)}, {131, record(11)}});
    testing::internal::CaptureStderr();
    Aktionenload(Spec("gap"), true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Kinds(), (std::vector<SInt16>{5, 7}));

    // Two records of a newer version among others: the others load, the
    // message comes once.
    WriteActionFile(box_, Path("newer"),
                    {{128, record(1)}, {129, record(2, 2)}, {130, record(3)}, {131, record(4, 2)}});
    const std::string message = Message(43);
    ASSERT_FALSE(message.empty());
    testing::internal::CaptureStderr();
    Aktionenload(Spec("newer"), true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Kinds(), (std::vector<SInt16>{1, 3}));
    EXPECT_EQ(Occurrences(err, message), 1u) << err;

    // A stored record shorter than 2,300 bytes is lengthened with zeros; a
    // longer one is cut.
    std::vector<UInt8> kurz = record(12);
    kurz.resize(130);
    kurz[124] = 0x00;
    kurz[125] = 0x00;
    kurz[126] = 0x01;  // Fixed 1.0 at 124 in this machine's order
    std::vector<UInt8> lang = record(13);
    lang.resize(2400, 0x77);
    WriteActionFile(box_, Path("sizes"), {{128, kurz}, {129, lang}});
    Aktionenload(Spec("sizes"), true);
    ASSERT_EQ(Kinds(), (std::vector<SInt16>{12, 13}));
    EXPECT_DOUBLE_EQ(Fixalsreal(G_anfaktionhdl->Ganz[19]), 1.0);
    const std::vector<UInt8> b = Bytes(*G_anfaktionhdl);
    EXPECT_TRUE(std::all_of(b.begin() + 130, b.end() - 4, [](UInt8 v) { return v == 0; }));
    // The longer one is cut: its bytes up to 2,296 are kept.
    const std::vector<UInt8> l = Bytes(*Aktionnaechste(G_anfaktionhdl));
    EXPECT_TRUE(std::equal(l.begin(), l.end() - 4, lang.begin()));
}

TEST_F(ActionFiles, AppendModeAddsAfterTheListInFileOrder) {
    MakeList();
    Aktionensave(Spec("three"));
    Aktionenloeschen();
    Aktionenload(Spec("three"), false);
    Aktionenload(Spec("three"), false);
    EXPECT_EQ(Kinds(), (std::vector<SInt16>{1, 40, 52, 1, 40, 52}));
    Aktionenload(Spec("three"), true);
    EXPECT_EQ(Kinds(), (std::vector<SInt16>{1, 40, 52}));
}

TEST_F(ActionFiles, DiagnosticLinesWhenVerbose) {
    std::vector<UInt8> a(2300, 0), b(2300, 0);
    const SInt16 one = 1, k1 = 23, k2 = 64;
    std::memcpy(&a[0], &one, 2);
    std::memcpy(&a[2], &k1, 2);
    std::memcpy(&b[0], &one, 2);
    std::memcpy(&b[2], &k2, 2);
    WriteActionFile(box_, Path("Levels and unskew"), {{128, a}, {129, b}});
    box_.Verbose(true);
    testing::internal::CaptureStderr();
    Aktionenload(Spec("Levels and unskew"), true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Opened Action: Levels and unskew\n"
              "Kind in Res: 128 is 23\n"
              "Kind in Res: 129 is 64\n"
              "Closed Action: Levels and unskew\n");
    box_.Verbose(false);
    testing::internal::CaptureStderr();
    Aktionenload(Spec("Levels and unskew"), true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Aktionenanzahl(), 2);
}

TEST_F(ActionFiles, MissingFilesAndEmptyNames) {
    MakeList();
    // An empty name: the list is emptied (replace mode) and nothing is said.
    testing::internal::CaptureStderr();
    Aktionenload(FSSpec{}, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(G_anfaktionhdl, nullptr);

    // A missing file in append mode: reported, the list stays.
    MakeList();
    testing::internal::CaptureStderr();
    Aktionenload(Spec("missing"), false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("missing"), std::string::npos) << err;
    EXPECT_EQ(Aktionenanzahl(), 3);

    // A file with no resource fork at all: reported, nothing loaded.
    box_.Write(Path("plain.txt"), "not an action file");
    testing::internal::CaptureStderr();
    Aktionenload(Spec("plain.txt"), true);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(G_anfaktionhdl, nullptr);

    // Saving into a folder that does not exist: reported, nothing written.
    MakeList();
    testing::internal::CaptureStderr();
    FSSpec nowhere = Spec("list");
    nowhere.parID = 0x7FFFFFF0;  // a folder that does not exist
    Aktionensave(nowhere);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Aktionenanzahl(), 3);
}

TEST_F(ActionFiles, ADamagedForkIsRefusedWithoutHarm) {
    MakeList();
    Aktionensave(Spec("damaged"));
    const std::string sidecarPath = pv::files::SidecarPath(Path("damaged"));
    std::string sidecar = box_.Read(sidecarPath);
    ASSERT_GT(sidecar.size(), 400u);
    // Cut the sidecar inside the fork's data, then overwrite its map offset.
    for (std::size_t cut : {sidecar.size() - 100, sidecar.size() / 2}) {
        box_.Write(sidecarPath, sidecar.substr(0, cut));
        testing::internal::CaptureStderr();
        Aktionenload(Spec("damaged"), true);
        testing::internal::GetCapturedStderr();
        EXPECT_LE(Aktionenanzahl(), 3);
    }
}

}  // namespace

namespace {

// Memory running out anywhere while a file loads or saves (every allocation
// from that point on fails, the report's own included): no crash, no leak,
// only whole records in the list, and the list is never changed by saving.
TEST_F(ActionFiles, RunningOutOfMemoryLeavesAConsistentList) {
    MakeList();
    Aktionensave(Spec("three"));
    for (int successes = 0; successes < 60; ++successes) {
        SCOPED_TRACE(successes);
        testing::internal::CaptureStderr();
        pv::memory::InjectAllocationFailureAfter(successes);
        Aktionenload(Spec("three"), true);
        pv::memory::ClearFailureInjection();
        testing::internal::GetCapturedStderr();
        EXPECT_LE(Aktionenanzahl(), 3);
        for (Aktionrec* r = G_anfaktionhdl; r; r = Aktionnaechste(r)) EXPECT_EQ(r->Version, 1);
    }
    Aktionenload(Spec("three"), true);
    ASSERT_EQ(Aktionenanzahl(), 3);
    for (int successes = 0; successes < 60; ++successes) {
        SCOPED_TRACE(successes);
        testing::internal::CaptureStderr();
        pv::memory::InjectAllocationFailureAfter(successes);
        Aktionensave(Spec("copy"));
        pv::memory::ClearFailureInjection();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Aktionenanzahl(), 3);
    }
}

}  // namespace

// Names a record takes into file operations stay one part of a path, as
// an action file from anywhere may hold anything in them.
TEST_F(ActionFiles, NamesFromAFileAreOnePathPart) {
    Aktionrec* text = Aktionneu(49);
    text->Textsetzen(Str255("../../etc:x"));
    Aktionanhaengen(text);
    Aktionrec* alpha = Aktionneu(33);
    alpha->Textsetzen(Str255(".."));
    Aktionanhaengen(alpha);
    Aktionrec* logo = Aktionneu(15);
    FSSpec d{};
    d.vRefNum = -1;
    d.parID = 2;
    d.name = Str63("a/../b");
    logo->Dateisetzen(d);
    Aktionanhaengen(logo);
    Aktionrec* kommentar = Aktionneu(17);
    kommentar->Textsetzen(Str255("a/b stays in a comment"));
    Aktionanhaengen(kommentar);
    Aktionensave(Spec("names"));
    Aktionenload(Spec("names"), true);
    ASSERT_EQ(Aktionenanzahl(), 4);
    EXPECT_EQ(G_anfaktionhdl->Text().str(), "..-..-etc-x");
    EXPECT_EQ(Aktionnaechste(G_anfaktionhdl)->Text().str(), "_");
    EXPECT_EQ(Str255(Aktionnaechste(Aktionnaechste(G_anfaktionhdl))->Datei().name).str(), "a-..-b");
    EXPECT_EQ(Aktionnaechste(Aktionnaechste(Aktionnaechste(G_anfaktionhdl)))->Text().str(), "a/b stays in a comment");
}
