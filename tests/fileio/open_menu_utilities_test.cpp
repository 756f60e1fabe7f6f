// The utilities of the open menu: inverting black-and-white GIF headers of a
// folder (ImageMagick sees the colours swapped; other GIFs and short files
// stay as they were), copying a file's data into resources of another file
// (ids 128, then another), and writing string lists as text files.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <tuple>
#include <cstring>

#include "fileio/OpenMenuUtilities.h"
#include "foundation/Alerts.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/settings_state.h"
#include "windows/FileListWindow.h"
#include "records/WindowRecords.h"

namespace {

using pvtest::FileSandbox;

class OpenMenuUtilities : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    static std::string Colours(const std::string& path) {
        std::string out;
        EXPECT_TRUE(pvtool::Programm({pvtool::kConvert, path, "-format", "%[pixel:p{0,0}] %[pixel:p{1,0}]", "info:"}, out));
        return out;
    }
    FileSandbox box_;
    Parameterrec saved_{};
};

TEST_F(OpenMenuUtilities, BlackAndWhiteGifsOfTheFolderGetTheirColoursSwapped) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    FileSandbox::Mkdir(box_.Path("work/gifs"));
    const std::string bw = box_.Path("work/gifs/bw.gif"), four = box_.Path("work/gifs/four.gif");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "1x1", "xc:black", "xc:white", "+append", "-type",
                                    "Bilevel", bw}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "1x1", "xc:red", "xc:lime", "xc:blue", "+append", four}));
    std::string shortGif("GIF89a\x02\x00\x01\x00\x80\x00", 12);  // ends before its colour table
    FileSandbox::Write(box_.Path("work/gifs/short.gif"), shortGif);
    const std::string bwBefore = Colours(bw), fourBefore = FileSandbox::Read(four);
    ASSERT_EQ(bwBefore, "srgb(0,0,0) srgb(255,255,255)");

    pv::ui::driver::AnswerNextFileDialog(bw.c_str());
    testing::internal::CaptureStderr();
    Gifinvertierenauswahlbox();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Colours(bw), "srgb(255,255,255) srgb(0,0,0)");
    EXPECT_EQ(FileSandbox::Read(four), fourBefore);
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/gifs/short.gif")), shortGif);

    // A GIF87a of 20 bytes with a two-colour table: bytes 13 to 18 inverted,
    // the length kept.
    std::string tiny = "GIF87a";
    tiny += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);
    tiny += std::string("\x00\x00\x00\xFF\xFF\xFF\x3B", 7);
    const std::string tinyPath = box_.Path("work/tiny.gif");
    FileSandbox::Write(tinyPath, tiny);
    EXPECT_TRUE(pv::fileio::detail::InvertBlackAndWhiteGif(tinyPath));
    std::string expected = tiny;
    for (int i = 13; i <= 18; ++i) expected[std::size_t(i)] = char(~UInt8(tiny[std::size_t(i)]));
    EXPECT_EQ(FileSandbox::Read(tinyPath), expected);
}

TEST_F(OpenMenuUtilities, CopyingIntoAResourceAndExtractingStringLists) {
    const std::string source = box_.Path("work/data.bin"), target = box_.Path("work/target.rsrc");
    FileSandbox::Write(source, std::string("\x00\x01payload", 9));
    FileSandbox::Write(target, "data fork");
    for (int round = 0; round < 2; ++round) {
        pv::ui::driver::AnswerNextFileDialog(source.c_str());
        pv::ui::driver::AnswerNextFileDialog(target.c_str());
        testing::internal::CaptureStderr();
        Dateiinresourcekopieren();  // the type dialog answers OK with "DATA"
        testing::internal::GetCapturedStderr();
    }
    FSSpec spec = FileSandbox::Spec(target);
    const ResFileRefNum before = CurResFile();
    ResFileRefNum ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    EXPECT_EQ(Count1Resources(FourCC("DATA")), 2);
    Handle first = Get1Resource(FourCC("DATA"), 128);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(*first), std::size_t(GetHandleSize(first))),
              std::string("\x00\x01payload", 9));
    Str255 name;
    ResID id = 0;
    ResType type = 0;
    GetResInfo(first, &id, &type, name);
    EXPECT_EQ(name.str(), "data.bin");
    EXPECT_NE(Get1Resource(FourCC("DATA"), 129), nullptr);
    CloseResFile(ref);
    UseResFile(before);
    EXPECT_EQ(FileSandbox::Read(target), "data fork");

    // String lists: a named one with two strings and an empty one.
    const std::string lists = box_.Path("work/lists.rsrc");
    FileSandbox::Write(lists, "");
    spec = FileSandbox::Spec(lists);
    FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("rsrc"), 0);
    ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    for (const auto& [rid, rname, bytes] :
         std::vector<std::tuple<ResID, const char*, std::string>>{{200, "Menu", std::string("\x00\x02\x01" "a\x01" "b", 7)},
                                                                  {7, "", std::string("\x00\x00", 2)}}) {
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, FourCC("STR#"), rid, Str255(rname));
        WriteResource(h);
    }
    CloseResFile(ref);
    UseResFile(before);
    FileSandbox::Write(box_.Path("work/string_7.txt"), "old");
    pv::ui::driver::AnswerNextFileDialog(lists.c_str());
    Extractstr();
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/string_200.txt")),
              "// Description: Menu\n// String Count: 2\n(\"a\", \"b\")\n");
    EXPECT_EQ(FileSandbox::Read(box_.Path("work/string_7.txt")), "// String Count: 0\n()\n");

    // A file without resources: said so, naming the file; no text file.
    const UInt64 reports = pv::alerts::ReportCount();
    pv::ui::driver::AnswerNextFileDialog(source.c_str());
    testing::internal::CaptureStderr();
    Extractstr();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pv::alerts::ReportCount(), reports + 1);
    EXPECT_NE(pv::alerts::LastReport().status, 0);
    EXPECT_NE(pv::alerts::LastReport().text.find("data.bin"), std::string::npos) << pv::alerts::LastReport().text;
}

// A folder into the file list: each file with its format, size and depth;
// a file that does not load with "not readable"; Command-period empties the
// list; cancelling the folder leaves the list as it was.
TEST_F(OpenMenuUtilities, AFolderFillsTheFileList) {
    const std::string ordner = box_.Path("work/liste");
    FileSandbox::Mkdir(ordner);
    FileSandbox::Mkdir(ordner + "/sub");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "30x20", "xc:red", "-density", "72", "-units",
                                    "PixelsPerInch", ordner + "/b bild ü.png"}));
    FileSandbox::Write(ordner + "/a notiz.txt", "notes");
    Dateilisteloeschen();
    pv::ui::driver::AnswerNextFileDialog(ordner.c_str());
    testing::internal::CaptureStderr();
    Dateilisteauswahlbox();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(Dateilisteanzahl(), 2);
    Handle text = Listealshdlholen();
    ASSERT_NE(text, nullptr);
    const std::string liste(*text, std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    const std::size_t a = liste.find("a notiz.txt\tunreadable\t");
    const std::size_t b = liste.find("\tPNG\t30*20\t");
    EXPECT_NE(a, std::string::npos) << liste;
    EXPECT_NE(b, std::string::npos) << liste;
    EXPECT_LT(a, b);  // sorted by name
    Listefensterloeschen();

    // Cancelling the folder leaves the list.
    testing::internal::CaptureStderr();
    Dateilisteauswahlbox();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Dateilisteanzahl(), 2);
    // Command-period while the files are read: the list is empty.
    pv::ui::driver::AnswerNextFileDialog(ordner.c_str());
    pv::ui::driver::KeyDown('.', cmdKey);
    testing::internal::CaptureStderr();
    Dateilisteauswahlbox();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Dateilisteanzahl(), 0);
    Listefensterloeschen();
}

// Listing a file's string resources: the lists are offered by id (here 128,
// 200, 300 from a file that holds them as 300, 128, 200); OK puts the strings
// of the chosen one, one a line, into the file-list window as a string list.
// A file without string lists gets message 11; Cancel leaves the list.
TEST_F(OpenMenuUtilities, AStringListOfAFileFillsTheFileList) {
    const std::string datei = box_.Path("work/strings.rsrc");
    FileSandbox::Write(datei, "");
    FSSpec spec = FileSandbox::Spec(datei);
    FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("rsrc"), 0);
    const ResFileRefNum before = CurResFile();
    ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    for (const auto& [rid, rname, bytes] : std::vector<std::tuple<ResID, const char*, std::string>>{
             {300, "", std::string("\x00\x01\x01z", 4)},
             {128, "Errors", std::string("\x00\x02\x03one\x03two", 10)},
             {200, "Menu", std::string("\x00\x00", 2)}}) {
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, FourCC("STR#"), rid, Str255(rname));
        WriteResource(h);
    }
    CloseResFile(ref);
    UseResFile(before);

    Dateilisteloeschen();
    pv::ui::driver::AnswerNextFileDialog(datei.c_str());
    pv::ui::driver::AnswerNextModal(1);
    testing::internal::CaptureStderr();
    Strresourcedrucken();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(Dateilisteanzahl(), 2);
    EXPECT_EQ(G_listerec.Listenart, 1);
    EXPECT_EQ(G_listerec.Listentitel.str(), "\"STR#\" resource 128 of \xD2strings.rsrc\xD3");
    Handle text = Listealshdlholen();
    ASSERT_NE(text, nullptr);
    const std::string liste(*text, std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    EXPECT_NE(liste.find("\r1\tone\t"), std::string::npos) << liste;
    EXPECT_NE(liste.find("\r2\ttwo\t"), std::string::npos) << liste;
    Listefensterloeschen();

    // Cancel: the list stays.
    pv::ui::driver::AnswerNextFileDialog(datei.c_str());
    pv::ui::driver::AnswerNextModal(2);
    testing::internal::CaptureStderr();
    Strresourcedrucken();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Dateilisteanzahl(), 2);

    // A fork without string lists: message 11 names the file; a file without
    // a fork: the open status with its name.
    const std::string ohne = box_.Path("work/other.rsrc");
    FileSandbox::Write(ohne, "");
    FSSpec ohnespec = FileSandbox::Spec(ohne);
    FSpCreateResFile(&ohnespec, FourCC("PXVN"), FourCC("rsrc"), 0);
    ref = FSpOpenResFile(&ohnespec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    Handle daten = NewHandle(3);
    AddResource(daten, FourCC("DATA"), 128, Str255());
    WriteResource(daten);
    CloseResFile(ref);
    UseResFile(before);
    const std::string schlicht = box_.Path("work/plain.txt");
    FileSandbox::Write(schlicht, "text");
    for (const auto& [pfad, erwartet] : std::vector<std::pair<std::string, std::string>>{
             {ohne, "other.rsrc holds no string lists"}, {schlicht, "plain.txt"}}) {
        pv::ui::driver::AnswerNextFileDialog(pfad.c_str());
        testing::internal::CaptureStderr();
        Strresourcedrucken();
        const std::string meldung = testing::internal::GetCapturedStderr();
        EXPECT_NE(meldung.find(erwartet), std::string::npos) << meldung;
        EXPECT_EQ(Dateilisteanzahl(), 2);
    }
    Dateilisteloeschen();
    G_listerec.Listenart = 0;
}

}  // namespace
