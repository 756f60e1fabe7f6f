// IPTC find and replace over browser files (judged by exiftool), key lines
// in image comments, and the report of a failed resolution change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/process.h"
#include "browser/BrowserEntries.h"
#include "browser/FileCommands.h"
#include "browser/IptcReplace.h"
#include "foundation/Alerts.h"
#include "metadata/Comments.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"

namespace {

using pvtest::FileSandbox;

constexpr const char* kExiftool = "/usr/bin/exiftool";
constexpr const char* kConvert = "/usr/bin/convert";

bool Have(std::initializer_list<const char*> programs) {
    return std::all_of(programs.begin(), programs.end(), [](const char* p) { return access(p, X_OK) == 0; });
}

std::string Judge(const std::vector<std::string>& args) {
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Capture();
    std::string out = pvtest::RunProcess(args, o).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST(IptcReplaceText, ReplacesEveryOccurrenceOnce) {
    struct Fall {
        const char *text, *suchen, *ersatz, *ergebnis;
        SInt32 anzahl;
    };
    for (const Fall& f : {Fall{"Berlin, Berlin", "Berlin", "Munich", "Munich, Munich", 2},
                          Fall{"x", "x", "ax", "ax", 1},  // the replacement holds the text: no endless loop
                          Fall{"xxx", "x", "xx", "xxxxxx", 3},
                          Fall{"aaaa", "aa", "a", "aa", 2},
                          Fall{"BERLIN berlin", "berlin", "Munich", "BERLIN Munich", 1},
                          Fall{"a-b-c", "-", "", "abc", 2},
                          Fall{"abc", "", "z", "abc", 0},
                          Fall{"", "a", "b", "", 0}}) {
        std::string t = f.text;
        EXPECT_EQ(pv::iptcreplace::Ersetzen(t, f.suchen, f.ersatz), f.anzahl) << f.text;
        EXPECT_EQ(t, f.ergebnis) << f.text;
    }
}

class IptcReplaceFiles : public ::testing::Test {
protected:
    FileSandbox box_;
    std::string dir_ = box_.Path("work/pics");
    Parameterrec saved_{};
    Prefstrrec savedStrings_{};
    Browserrec browser_{};

    void SetUp() override {
        FileSandbox::Mkdir(dir_);
        saved_ = *G_origingParameterPtr;
        savedStrings_ = *G_prefstrptr;
        G_origingParameterPtr->Browserkeepfiledateaftermetadatachange = 1;
    }
    void TearDown() override {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        *G_origingParameterPtr = saved_;
        *G_prefstrptr = savedStrings_;
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }
    void Select(const std::vector<std::string>& names) {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        browser_.Ordnervol = FileSandbox::Spec(At("x")).vRefNum;
        browser_.Ordnerid = FileSandbox::DirID(dir_);
        Browsercatalog(browser_.Ordnervol, browser_.Ordnerid, &browser_, false);
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find(names.begin(), names.end(), e->Dateiname.str()) != names.end();
    }
    void Image(const std::string& name, const std::vector<std::string>& tags) {
        ASSERT_TRUE(pvtest::RunProcess({kConvert, "-size", "16x16", "xc:gray", At(name)}).Ok());
        std::vector<std::string> args = {kExiftool, "-q", "-overwrite_original", "-charset", "iptc=UTF8",
                                         "-IPTC:CodedCharacterSet=UTF8"};
        args.insert(args.end(), tags.begin(), tags.end());
        args.push_back(At(name));
        ASSERT_TRUE(pvtest::RunProcess(args).Ok());
    }
    std::string Tag(const std::string& tag, const std::string& name) {
        return Judge({kExiftool, "-s3", "-charset", "iptc=UTF8", tag, At(name)});
    }
};

// The single pair through its dialog: captions, headlines and keywords of
// JPEG and TIFF files change; a PNG file and a file without a match stay as
// they were; "x" to "ax" ends.
TEST_F(IptcReplaceFiles, SinglePairThroughTheDialog) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Image("a.jpg", {"-IPTC:Caption-Abstract=Berlin, Berlin", "-IPTC:Headline=BERLIN", "-IPTC:Keywords=Berlin",
                    "-IPTC:Keywords=Spree"});
    Image("b.tif", {"-IPTC:Caption-Abstract=x marks Berlin"});
    Image("c.png", {"-XMP-dc:Description=Berlin"});
    Image("d.jpg", {"-IPTC:Caption-Abstract=Hamburg"});
    const std::string unberuehrt = FileSandbox::Read(At("d.jpg"));
    G_prefstrptr->str[pv::iptcreplace::kSuchslot] = Str255("Berlin");
    G_prefstrptr->str[pv::iptcreplace::kErsatzslot] = Str255("M\xC3\xBCnchen");  // UTF-8
    Select({"a.jpg", "b.tif", "c.png", "d.jpg"});
    pv::ui::driver::AnswerNextModal(1);
    Browseriptcfindandreplace(&browser_);
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", "a.jpg"), "M\xC3\xBCnchen, M\xC3\xBCnchen");
    EXPECT_EQ(Tag("-IPTC:Headline", "a.jpg"), "BERLIN");
    EXPECT_EQ(Tag("-IPTC:Keywords", "a.jpg"), "M\xC3\xBCnchen, Spree");
    EXPECT_EQ(Tag("-XMP-dc:Description", "a.jpg"), "M\xC3\xBCnchen, M\xC3\xBCnchen");
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", "b.tif"), "x marks M\xC3\xBCnchen");
    EXPECT_EQ(Tag("-XMP-dc:Description", "c.png"), "Berlin");
    EXPECT_EQ(FileSandbox::Read(At("d.jpg")), unberuehrt);
    G_prefstrptr->str[pv::iptcreplace::kSuchslot] = Str255("x");
    G_prefstrptr->str[pv::iptcreplace::kErsatzslot] = Str255("ax");
    Select({"b.tif"});
    Jpegsubmenu(&browser_, 34, 0, nullptr);
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", "b.tif"), "ax marks M\xC3\xBCnchen");
    // Cancel: nothing runs, the stored texts stay.
    G_prefstrptr->str[pv::iptcreplace::kSuchslot] = Str255("marks");
    pv::ui::driver::AnswerNextModal(2);
    Browseriptcfindandreplace(&browser_);
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", "b.tif"), "ax marks M\xC3\xBCnchen");
}

// Several pairs in order; a pair without a find text is passed over.
TEST_F(IptcReplaceFiles, SeveralPairsInOrder) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Image("a.jpg", {"-IPTC:Caption-Abstract=red green blue", "-IPTC:City=Rome"});
    for (SInt16 s = 0; s < 2 * pv::iptcreplace::kPaare; ++s) G_prefstrptr->str[pv::iptcreplace::kPaarslot + s] = Str255();
    G_prefstrptr->str[96] = Str255("red");
    G_prefstrptr->str[97] = Str255("green");
    G_prefstrptr->str[99] = Str255("ignored");
    G_prefstrptr->str[100] = Str255("green");
    G_prefstrptr->str[101] = Str255("cyan");
    G_prefstrptr->str[114] = Str255("Rome");
    G_prefstrptr->str[115] = Str255("Roma");
    Select({"a.jpg"});
    pv::ui::driver::AnswerNextModal(1);
    Browseriptcmultiplefindandreplace(&browser_);
    EXPECT_EQ(Tag("-IPTC:Caption-Abstract", "a.jpg"), "cyan cyan blue");
    EXPECT_EQ(Tag("-IPTC:City", "a.jpg"), "Roma");
}

// A file that is no JPEG in a JPEG's name: the resolution change says so.
TEST_F(IptcReplaceFiles, FailedResolutionChangeIsReported) {
    FileSandbox::Write(At("broken.jpg"), "not a jpeg at all");
    G_origingParameterPtr->Browserjpegresolution = 300 << 16;
    G_origingParameterPtr->Browserjpegresolutionchangekind = 0;
    Select({"broken.jpg", "x.txt"});
    FileSandbox::Write(At("x.txt"), "x");
    Select({"broken.jpg", "x.txt"});
    const UInt64 vorher = pv::alerts::ReportCount();
    Jpegsubmenu(&browser_, 2, 0, nullptr);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_EQ(FileSandbox::Read(At("broken.jpg")), "not a jpeg at all");
}

// ---- Key lines in comments

std::string Text(Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string("<nil>"); }

TEST(CommentKeys, SettingAndGettingLines) {
    Bildrec bild{};
    Keywordsetzen(&bild, "TITLE", "abc");
    EXPECT_EQ(Text(bild.Kommentarhdl), "TITLE: abc");
    Keywordsetzen(&bild, "DESCRIPTION", "first\nsecond");
    Keywordsetzen(&bild, "OWNER", "me");
    Keywordsetzen(&bild, "TITLE", "xyz");
    Keywordsetzenlong(&bild, "COUNT", -5);
    Keywordsetzen(&bild, "EMPTY", "");
    EXPECT_EQ(Text(bild.Kommentarhdl), "TITLE: xyz\rOWNER: me\rCOUNT: -5\rDESCRIPTION: first\rsecond");
    EXPECT_EQ(Keywordholen(&bild, "DESCRIPTION"), "first\rsecond");
    EXPECT_EQ(Keywordholen(&bild, "OWNER"), "me");
    EXPECT_EQ(Keywordholen(&bild, "NONE"), "");
    EXPECT_EQ(Keywordsuchen(&bild, "OWNER"), 11);
    EXPECT_EQ(Keywordsuchen(&bild, "owner"), -1);
    Keywordsetzen(&bild, "DESCRIPTION", "new");
    EXPECT_EQ(Text(bild.Kommentarhdl), "TITLE: xyz\rOWNER: me\rCOUNT: -5\rDESCRIPTION: new");
    EXPECT_EQ(Stringincommentsuchen(&bild, "COUNT"), 21);
    EXPECT_EQ(Stringincommentsuchen(&bild, "new"), 44);
    EXPECT_EQ(Stringincommentsuchen(&bild, "absent"), -1);
    DisposeHandle(bild.Kommentarhdl);
    bild.Kommentarhdl = nullptr;
    // A key inside a longer key is not that key; a key at the very end
    // without a value is not found; values are cut at 255 bytes.
    Keywordsetzen(&bild, "COOWNER", "other");
    Keywordsetzen(&bild, "LONG", std::string(300, 'v'));
    EXPECT_EQ(Keywordholen(&bild, "OWNER"), "");
    EXPECT_EQ(Keywordholen(&bild, "LONG"), std::string(255, 'v'));
    Kommentarohnecrergaenzen("\rEND:", 5, bild.Kommentarhdl);
    EXPECT_EQ(Keywordsuchen(&bild, "END"), -1);
    EXPECT_EQ(Keywordsuchen(nullptr, "END"), -1);
    DisposeHandle(bild.Kommentarhdl);
    bild.Kommentarhdl = nullptr;
}

}  // namespace
