// The IPTC information dialog, driven without a person at the keyboard: the
// headless dialog answers preset items, and an observer edits its fields the
// way typing would just before each answer. Cancel leaves the caller's record
// and so the file untouched; OK, also for urgency or date alone, hands the
// edits over; lists are split and cut as the fields ask.
#include <gtest/gtest.h>

#include "platform/text/TextEncoding.h"

#include <functional>
#include <string>
#include <vector>

#include "browser/IptcEditing.h"
#include "codecs/Iptc.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/file_sandbox.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcDialog.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

TEST(IptcLists, ElementsAreTrimmedEmptiesDroppedAndLongOnesCut) {
    struct Fall {
        std::string text;
        std::size_t grenze;
        bool ohnegrenze;
        std::vector<std::string> teile;
        bool gekuerzt;
    };
    const std::string siebzig(70, 'k');
    const Fall faelle[] = {
        {" a ; ;  b;c  ", 64, false, {"a", "b", "c"}, false},
        {"x;;", 64, false, {"x"}, false},
        {"", 64, false, {}, false},
        {siebzig + ";y", 64, false, {siebzig.substr(0, 64), "y"}, true},
        {siebzig, 64, true, {siebzig}, false},
        {std::string(300, 'z'), 64, true, {std::string(255, 'z')}, false},
        {std::string(40, 's'), 32, false, {std::string(32, 's')}, true},
    };
    for (const Fall& f : faelle) {
        bool gekuerzt = false;
        EXPECT_EQ(Iptclisteteilen(f.text, f.grenze, f.ohnegrenze, gekuerzt), f.teile) << f.text;
        EXPECT_EQ(gekuerzt, f.gekuerzt) << f.text;
    }
}

class IptcDialog : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Iptccurrenttab = 1;
        G_origingParameterPtr->Editsetcaptionwriter = 0;
        G_origingParameterPtr->Iptcignorelengthstandard = 0;
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        *G_origingParameterPtr = saved_;
    }
    // Each answer first runs the next step on the dialog (page items counted
    // after the dialog's eight base items), then answers its item.
    struct Schritt {
        std::function<void(DialogRef)> tun;
        DialogItemIndex antwort;
    };
    void Ablauf(std::vector<Schritt> schritte) {
        schritte_ = std::move(schritte);
        naechster_ = 0;
        for (const Schritt& s : schritte_) pv::ui::driver::AnswerNextModal(s.antwort);
        pv::ui::driver::SetHeadlessAnswerObserver([this](DialogRef d) {
            if (naechster_ < schritte_.size() && schritte_[naechster_].tun) schritte_[naechster_].tun(d);
            ++naechster_;
        });
    }
    static void Text(DialogRef d, SInt16 seitenitem, const std::string& text, SInt16 basis = 8) {
        SetDialogItemTextUtf8(d, SInt16(basis + seitenitem), text);
    }
    static void Seite(DialogRef d, SInt16 seite) { Popcontrolwertsetzen(d, 3, seite); }

    Parameterrec saved_{};
    std::vector<Schritt> schritte_;
    std::size_t naechster_ = 0;
};

// The dialog's Cancel leaves the record and the file byte for byte as they
// were, also after edits on another page that a page switch stored; OK hands
// the edits over and the file then carries them.
TEST_F(IptcDialog, CancelLeavesTheFileAndOkWritesTheEdits) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no exiftool";
    FileSandbox box;
    const std::string pfad = box.Path("work/photo.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "xc:olive", pfad}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-IPTC:Caption-Abstract=Old caption",
                                    "-IPTC:Keywords=sea", "-IPTC:Urgency=5", pfad}));
    const FSSpec datei = FileSandbox::Spec(pfad);
    // The caller: read the record, run the dialog, write only what it accepted.
    auto bearbeiten = [&](bool& geaendert) {
        Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
        void* xmp = nullptr;
        OSType format = 0;
        ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
        EXPECT_NE(iptc, nullptr);
        const Handle vorher = Iptckopieren(iptc);
        SInt32 schritt = 7;
        const bool ok = Iptcfileinfo(iptc, false, false, false, schritt, geaendert, false);
        EXPECT_EQ(schritt, 0);
        if (!ok) EXPECT_TRUE(Iptcgleich(iptc, vorher));
        if (ok) EXPECT_EQ(Iptcmetadatenaktualisieren(datei, format, Str255("JPG"), iptc, nullptr, true, false), noErr);
        Handle v = vorher;
        Exitiptchdl(v);
        Exitiptchdl(iptc);
        if (paket) DisposeHandle(paket);
        if (kommentar) DisposeHandle(kommentar);
        return ok;
    };
    const std::string bytes = FileSandbox::Read(pfad);
    Ablauf({{[](DialogRef d) { Text(d, 1, "New caption"); Seite(d, 2); }, 3},
            {[](DialogRef d) { Text(d, 2, "sea; sky"); }, 2}});
    bool geaendert = true;
    EXPECT_FALSE(bearbeiten(geaendert));
    EXPECT_FALSE(geaendert);
    EXPECT_EQ(FileSandbox::Read(pfad), bytes);
    EXPECT_EQ(G_origingParameterPtr->Iptccurrenttab, 2);  // the page shown last stays

    Ablauf({{[](DialogRef d) { Text(d, 2, "sea; sky ; "); Seite(d, 1); }, 3},
            {[](DialogRef d) { Text(d, 1, "New caption"); }, 1}});
    EXPECT_TRUE(bearbeiten(geaendert));
    EXPECT_TRUE(geaendert);
    std::string aus;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-s3", "-IPTC:Caption-Abstract", "-IPTC:Keywords", pfad}, &aus));
    EXPECT_EQ(aus, "New caption\nsea, sky\n");
}

// Texts in characters Mac Roman lacks: the fields show them as '?', and OK
// with nothing typed keeps them whole (no change is counted); an edit of a
// field's end keeps the characters of the rest.
TEST_F(IptcDialog, TextsInOtherScriptsSurviveOk) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no exiftool";
    FileSandbox box;
    const std::string pfad = box.Path("work/moscow.jpg");
    const std::string caption = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE2\x98\x83";
    const std::string stichwort = "\xD0\x93\xD0\xB0\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x8C";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x12", "xc:olive", pfad}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-IPTC:CodedCharacterSet=UTF8",
                                    "-IPTC:Caption-Abstract=" + caption, "-IPTC:Keywords=" + stichwort,
                                    "-IPTC:Keywords=sea", pfad}));
    const FSSpec datei = FileSandbox::Spec(pfad);
    auto bearbeiten = [&](bool& geaendert) {
        Handle iptc = nullptr, paket = nullptr, kommentar = nullptr;
        void* xmp = nullptr;
        OSType format = 0;
        ReadFileMetadata(datei, iptc, paket, xmp, kommentar, format);
        EXPECT_NE(iptc, nullptr);
        SInt32 schritt = 7;
        const bool ok = Iptcfileinfo(iptc, false, false, false, schritt, geaendert, false);
        if (ok) EXPECT_EQ(Iptcmetadatenaktualisieren(datei, format, Str255("JPG"), iptc, nullptr, true, false), noErr);
        Exitiptchdl(iptc);
        if (paket) DisposeHandle(paket);
        if (kommentar) DisposeHandle(kommentar);
        return ok;
    };
    auto lesen = [&] {
        std::string aus;
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-s3", "-IPTC:Caption-Abstract", "-IPTC:Keywords", pfad}, &aus));
        return aus;
    };
    // OK on page 1, then on page 2 (the keywords), nothing typed.
    Ablauf({{[](DialogRef d) { Seite(d, 2); }, 3}, {nullptr, 1}});
    bool geaendert = true;
    EXPECT_TRUE(bearbeiten(geaendert));
    EXPECT_FALSE(geaendert);
    EXPECT_EQ(lesen(), caption + "\n" + stichwort + ", sea\n");
    // The field's end edited: " ok" after the '?' form of the caption.
    G_origingParameterPtr->Iptccurrenttab = 1;
    Ablauf({{[&](DialogRef d) { Text(d, 1, pv::text::Utf8ToMacRoman(caption) + " ok"); }, 1}});
    EXPECT_TRUE(bearbeiten(geaendert));
    EXPECT_TRUE(geaendert);
    EXPECT_EQ(lesen(), caption + " ok\n" + stichwort + ", sea\n");
}

// Urgency and date edits alone count as changes; a nil record is made and
// handed back even when the dialog is cancelled.
TEST_F(IptcDialog, UrgencyAndDateEditsMarkTheRecordChanged) {
    Handle iptc = nullptr;
    SInt32 schritt = 0;
    bool geaendert = true;
    Ablauf({{nullptr, 2}});
    EXPECT_FALSE(Iptcfileinfo(iptc, false, false, false, schritt, geaendert, false));
    ASSERT_NE(iptc, nullptr);
    EXPECT_EQ(Iptcrecholen(iptc)->Urgency, -1);
    EXPECT_FALSE(geaendert);

    G_origingParameterPtr->Iptccurrenttab = 3;
    Ablauf({{[](DialogRef d) { Popcontrolwertsetzen(d, 8 + 5, 3); }, 1}});
    EXPECT_TRUE(Iptcfileinfo(iptc, false, false, false, schritt, geaendert, false));
    EXPECT_TRUE(geaendert);
    EXPECT_EQ(Iptcrecholen(iptc)->Urgency, 3);

    // Popup entry 10 is no urgency.
    Ablauf({{[](DialogRef d) { Popcontrolwertsetzen(d, 8 + 5, 10); }, 1}});
    EXPECT_TRUE(Iptcfileinfo(iptc, false, false, false, schritt, geaendert, false));
    EXPECT_TRUE(geaendert);
    EXPECT_EQ(Iptcrecholen(iptc)->Urgency, -1);

    // OK without any edit changes nothing.
    Ablauf({{nullptr, 1}});
    EXPECT_TRUE(Iptcfileinfo(iptc, false, false, false, schritt, geaendert, false));
    EXPECT_FALSE(geaendert);

    G_origingParameterPtr->Iptccurrenttab = 5;
    Ablauf({{[](DialogRef d) { Text(d, 2, "2021-07-04"); }, 1}});
    EXPECT_TRUE(Iptcfileinfo(iptc, false, false, false, schritt, geaendert, false));
    EXPECT_TRUE(geaendert);
    EXPECT_EQ(pv::iptc::Text(Iptcrecholen(iptc)->Datecreated), "20210704");
    Exitiptchdl(iptc);
}

// Return typed into a field breaks its line there instead of leaving the
// dialog; Enter then confirms.
TEST_F(IptcDialog, ReturnBreaksTheLineInTheFocusedField) {
    Handle iptc = nullptr;
    SInt32 schritt = 0;
    bool geaendert = false;
    std::string gesehen;
    pv::ui::driver::TypeText("ab");
    pv::ui::driver::TypeKey(13);
    pv::ui::driver::TypeText("cd");
    pv::ui::driver::TypeKey(3);
    EXPECT_TRUE(Iptcfileinfo(iptc, false, false, false, schritt, geaendert, false));
    ASSERT_NE(iptc, nullptr);
    EXPECT_TRUE(geaendert);
    EXPECT_EQ(pv::iptc::Text(Iptcrecholen(iptc)->Caption), "ab\rcd");
    Exitiptchdl(iptc);
}

// The several-files form ticks the box of a field typed into; a page number
// out of range opens page 1; Next in the stepping form steps on.
TEST_F(IptcDialog, SeveralFilesTickTheirBoxesAndNextSteps) {
    for (SInt32& f : G_origingParameterPtr->Ipctarray) f = 0;
    G_origingParameterPtr->Iptccurrenttab = 7;
    Handle iptc = nullptr;
    SInt32 schritt = 0;
    bool geaendert = false;
    Ablauf({{[](DialogRef d) { Text(d, 3, "Headline", 10); }, 3}, {nullptr, 8}});
    EXPECT_TRUE(Iptcfileinfo(iptc, true, true, true, schritt, geaendert, true));
    EXPECT_EQ(schritt, 1);
    EXPECT_TRUE(geaendert);
    EXPECT_EQ(G_origingParameterPtr->Iptccurrenttab, 1);
    EXPECT_EQ(G_origingParameterPtr->Ipctarray[2], 1);  // headline
    EXPECT_EQ(G_origingParameterPtr->Ipctarray[0], 0);  // caption
    EXPECT_EQ(pv::iptc::Text(Iptcrecholen(iptc)->Headline), "Headline");
    Exitiptchdl(iptc);
}

}  // namespace
