// Editing the IPTC data of browser files through the IPTC dialog, driven
// without a person: the headless dialog answers preset items and an observer
// types into its fields just before. The files are judged by exiftool: the
// edit reaches the IPTC and the XMP, the file's own EXIF description and
// copyright are never cleared, and several files edited at once keep their
// own values in every field not marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/browser_folder.h"
#include "../support/external_tools.h"
#include "browser/BrowserEntries.h"
#include "browser/IptcEditing.h"
#include "codecs/Iptc.h"
#include "foundation/DialogItems.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

std::string Exif(const std::vector<std::string>& tags, const std::string& file) {
    std::vector<std::string> args{"/usr/bin/exiftool", "-s3", "-f"};
    args.insert(args.end(), tags.begin(), tags.end());
    args.push_back("--");
    args.push_back(file);
    std::string out;
    EXPECT_TRUE(pvtool::Ausfuehren(args, &out));
    return out;
}

class IptcEditing : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    pvtest::BrowserFolder folder_;
    Browserrec& browser_ = folder_.Browser();
    std::vector<std::function<void(DialogRef)>> steps_;
    std::size_t next_ = 0;

    void SetUp() override {
        if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert))
            GTEST_SKIP() << "exiftool or ImageMagick is missing";
        Parameterrec& p = *G_origingParameterPtr;
        p.Iptccurrenttab = 1;
        p.Editsetcaptionwriter = 0;
        p.Iptcignorelengthstandard = 0;
        p.Saveaddiptc = 1;
        p.Iptcremoveexif = 0;
        p.Iptcremovexmp = 0;
        p.Browseriptcmoveup = 1;
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    }
    std::string At(const std::string& name) const { return folder_.At(name); }
    void Jpeg(const std::string& name, const std::vector<std::string>& tags) {
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "xc:olive", At(name)}));
        std::vector<std::string> args{"/usr/bin/exiftool", "-q", "-overwrite_original"};
        args.insert(args.end(), tags.begin(), tags.end());
        args.push_back(At(name));
        ASSERT_TRUE(pvtool::Ausfuehren(args));
    }
    void Read(const std::vector<std::string>& selected) { folder_.Read(selected); }
    // The dialog answers `item` after `edit` ran on it.
    void Answer(std::function<void(DialogRef)> edit, DialogItemIndex item) {
        steps_.push_back(std::move(edit));
        pv::ui::driver::AnswerNextModal(item);
        pv::ui::driver::SetHeadlessAnswerObserver([this](DialogRef d) {
            if (next_ < steps_.size() && steps_[next_]) steps_[next_](d);
            ++next_;
        });
    }
};

// One JPEG: the new caption is in the IPTC and in the XMP description; the
// EXIF description follows it, and the EXIF copyright, which the record does
// not fill, stays.
TEST_F(IptcEditing, OneJpegCarriesTheEditInIptcAndXmpAndKeepsItsExif) {
    Jpeg("photo.jpg", {"-IPTC:Caption-Abstract=Old caption", "-IPTC:By-line=Anna", "-EXIF:Copyright=EXIF Owner",
                       "-EXIF:ImageDescription=Old description", "-EXIF:Artist=Artist"});
    Read({"photo.jpg"});
    Answer([](DialogRef d) { SetDialogItemTextUtf8(d, 8 + 1, "New caption"); }, 1);
    Browseriptcaendern(&browser_, 1);
    EXPECT_EQ(Exif({"-IPTC:Caption-Abstract", "-XMP-dc:Description", "-IPTC:By-line", "-EXIF:Copyright",
                    "-EXIF:ImageDescription", "-EXIF:Artist"},
                   At("photo.jpg")),
              "New caption\nNew caption\nAnna\nEXIF Owner\nNew caption\nAnna\n");
    EXPECT_EQ(FileSandbox::List(folder_.Sandbox().Path("work/pics")), (std::vector<std::string>{"photo.jpg"})) << "no side file is left";

    // Cancel writes nothing.
    const std::string bytes = FileSandbox::Read(At("photo.jpg"));
    Answer([](DialogRef d) { SetDialogItemTextUtf8(d, 8 + 1, "Never"); }, 2);
    Browseriptcaendern(&browser_, 1);
    EXPECT_EQ(FileSandbox::Read(At("photo.jpg")), bytes);
}

// Two files with only the caption marked: both get the caption, each keeps
// its own by-line and headline, also where it had none.
TEST_F(IptcEditing, SeveralFilesTakeOnlyTheMarkedFields) {
    Jpeg("a.jpg", {"-IPTC:By-line=Anna", "-IPTC:Headline=Alpha", "-IPTC:Caption-Abstract=First"});
    Jpeg("b.jpg", {"-IPTC:By-line=Ben", "-EXIF:Copyright=B Owner"});
    Read({"a.jpg", "b.jpg"});
    Answer([](DialogRef d) { SetDialogItemTextUtf8(d, 8 + 1, "Shared caption"); }, 1);
    Browseriptcaendern(&browser_, 1);
    EXPECT_EQ(G_origingParameterPtr->Ipctarray[0], 1) << "the caption was marked";
    EXPECT_EQ(Exif({"-IPTC:Caption-Abstract", "-XMP-dc:Description", "-IPTC:By-line", "-IPTC:Headline"}, At("a.jpg")),
              "Shared caption\nShared caption\nAnna\nAlpha\n");
    EXPECT_EQ(Exif({"-IPTC:Caption-Abstract", "-XMP-dc:Description", "-IPTC:By-line", "-IPTC:Headline",
                    "-EXIF:Copyright"},
                   At("b.jpg")),
              "Shared caption\nShared caption\nBen\n-\nB Owner\n");
}

// Stepping on without a change leaves a JPEG byte for byte; a PNG is still
// written.
TEST_F(IptcEditing, NextWithoutAChangeLeavesAJpegButWritesAPng) {
    Jpeg("a.jpg", {"-IPTC:Caption-Abstract=Kept"});
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:navy", At("b.png")}));
    Read({"a.jpg"});
    const std::string jpeg = FileSandbox::Read(At("a.jpg")), png = FileSandbox::Read(At("b.png"));
    // The stepping form has Next and Previous among its base items (10).
    Answer(nullptr, 8);  // Next
    Answer([](DialogRef d) { SetDialogItemTextUtf8(d, 10 + 1, "Png caption"); }, 1);
    Browseriptcaendern(&browser_, 1);
    EXPECT_EQ(next_, 2u) << "both dialogs answered";
    EXPECT_EQ(FileSandbox::Read(At("a.jpg")), jpeg);
    EXPECT_NE(FileSandbox::Read(At("b.png")), png);
    EXPECT_EQ(Exif({"-XMP-dc:Description"}, At("b.png")), "Png caption\n");
}

// A caption emptied in the dialog leaves the IPTC and the XMP: no later read
// fills it back from the packet, while what the packet holds besides (a
// headline only in XMP) stays.
TEST_F(IptcEditing, AnEmptiedFieldLeavesIptcAndXmpAlike) {
    Jpeg("photo.jpg", {"-IPTC:Caption-Abstract=Old caption", "-XMP-dc:Description=Old caption",
                       "-XMP-photoshop:Caption=Old caption", "-XMP-photoshop:Headline=Only in XMP",
                       "-IPTC:By-line=Anna"});
    Read({"photo.jpg"});
    Answer([](DialogRef d) { SetDialogItemTextUtf8(d, 8 + 1, ""); }, 1);
    Browseriptcaendern(&browser_, 1);
    EXPECT_EQ(Exif({"-IPTC:Caption-Abstract", "-XMP-dc:Description", "-XMP-photoshop:Caption", "-XMP-photoshop:Headline",
                    "-IPTC:By-line"},
                   At("photo.jpg")),
              "-\n-\n-\nOnly in XMP\nAnna\n");

    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(browser_.Ordnervol, browser_.Ordnerid, Str255("photo.jpg"), &spec), noErr);
    Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
    void* xmp = nullptr;
    OSType format = 0;
    ReadFileMetadata(spec, iptc, paket, xmp, kommentar, format);
    ASSERT_NE(iptc, nullptr) << "the by-line and the headline are still read";
    const Iptcrec* r = Iptcrecholen(iptc);
    EXPECT_EQ(pv::iptc::Text(r->Caption), "");
    EXPECT_EQ(pv::iptc::Text(r->Headline), "Only in XMP");
    Exitiptchdl(iptc);
    if (paket) DisposeHandle(paket);
    if (kommentar) DisposeHandle(kommentar);
    XMPDispose(xmp);
}

}  // namespace
