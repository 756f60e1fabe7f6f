// Finishing an opened image: stamping the file with the application's type
// and creator, the comment kept in the resource fork, the steps that depend
// on the open mode (comment, IPTC resource, Finder comment, label), and a
// record that the document maker refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileio/FileIO.h"
#include "fileio/OpenFinishing.h"
#include "fileio/open_test_support.h"
#include "foundation/Aliases.h"
#include "foundation/file_sandbox.h"
#include "codecs/Iptc.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;

// Packs the first four characters into one code, the first in the top byte: "PNGf" gives
// 0x504E4766. The UInt8 casts keep a character above 0x7F from being sign-extended over the bytes
// beside it. The string must have at least four characters, which is why a blank code is written
// as four spaces.
OSType Vierzeichen(const char* s) {
    return OSType(UInt8(s[0])) << 24 | OSType(UInt8(s[1])) << 16 | OSType(UInt8(s[2])) << 8 | OSType(UInt8(s[3]));
}

// Each test runs with fixed settings and puts its files in its own sandbox. bild_ is the record
// handed to the functions under test; whatever a test leaves in it is released by TearDown.
class OpenFinishing : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        gespeichert_ = *G_origingParameterPtr;
        ausnahmen_ = G_prefstrptr->str[47];
        Parameterrec& p = *G_origingParameterPtr;
        p.Miscverboseconsole = 1;
        p.Openformatselection = 1;
        p.Displayrememberrecentfiles = 0;
        p.Openchangefiletype = 0;
        p.Displayshowfooter = 0;
        p.Editshowrulers = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Displayusecolormatching = 0;
        p.Editshowpicturetools = 0;
        p.Windowarrange = 0;
        // An extension found in this list keeps a file from being stamped, so the tests start with
        // an empty list.
        G_prefstrptr->str[47].clear();
        G_messagenormal = false;
        FileSandbox::Mkdir(box_.Path("work"));
    }
    void TearDown() override {
        // The head of the list is not an image itself, so each pass closes the record after it
        // until none follows. This happens before the settings are put back.
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool abgelehnt = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, abgelehnt);
        }
        // A record that never entered the image list is not reached by the loop above and is
        // released here. The line reads through bild_, so a test that closes the record's window
        // must set bild_ to null.
        if (bild_ && !bild_->Inbildliste) Fensterinhaltloeschen(bild_);
        *G_origingParameterPtr = gespeichert_;
        G_prefstrptr->str[47] = ausnahmen_;
        G_messagenormal = true;
        pv::ui::driver::Reset();
    }

    // Type and creator are written only when typ is not zero; a creator given without a type is
    // ignored.
    FSSpec Datei(const std::string& name, const std::string& bytes, OSType typ = 0, OSType creator = 0) {
        const std::string pfad = box_.Path("work/" + name);
        FileSandbox::Write(pfad, bytes);
        FSSpec spec = FileSandbox::Spec(pfad);
        if (typ) {
            FInfo info{};
            // The information is read first, so that writing it back changes only type and
            // creator. These checks are EXPECT because a fatal assertion returns without a value,
            // which a function returning an FSSpec cannot do.
            EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
            info.fdType = typ;
            info.fdCreator = creator;
            EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
        }
        return spec;
    }
    // Gives the file a resource fork with the comment text resource.
    static void Kommentarresource(const FSSpec& datei, const std::string& text) {
        FSpCreateResFile(&datei, FourCC("ttxt"), FourCC("TEXT"), 0);
        const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdWrPerm);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_NE(fork, kResFileNotOpened);
        Handle h = NewHandle(Size(text.size()));
        std::memcpy(*h, text.data(), text.size());
        // From here on the resource file owns the handle. Closing the fork writes the resource out
        // and releases it, so the handle must not be disposed of here.
        AddResource(h, FourCC("TEXT"), 29876, Str255("comment"));
        CloseResFile(fork);
        UseResFile(0);
    }
    // Copies by the handle's size, as the text has no terminator. A null handle and an empty one
    // both give "", so tests that need to tell them apart compare the handle with nullptr.
    static std::string Text(Handle h) { return h && *h ? std::string(*h, std::size_t(GetHandleSize(h))) : ""; }

    FileSandbox box_;
    Parameterrec gespeichert_;
    Str255 ausnahmen_;
    Bildrec* bild_ = nullptr;
};

// Each row changes what can prevent a stamp. The exemption check ignores case, as "DAT" exempts
// photo.dat, and it looks for the extension inside the list, so "jpe" is found in "jpeg".
TEST_F(OpenFinishing, StampingFollowsTheSettingTheExemptionsAndTheFilesType) {
    struct Fall {
        UInt8 einschalten;
        const char* ausnahmen;
        const char* name;
        const char* typ;
        const char* creator;
        const char* format;
        bool typbehalten;
        bool gestempelt;
    };
    // Names whose extension implies no type, so that the Finder information
    // written is read back as it is (a file whose name implies its type keeps
    // no record of a creator and reports none).
    const Fall faelle[] = {
        {1, "", "photo.dat", "TEXT", "ttxt", "PNGf", false, true},
        {0, "", "photo.dat", "TEXT", "ttxt", "PNGf", false, false},
        {1, "TIF DAT", "photo.dat", "TEXT", "ttxt", "PNGf", false, false},
        {1, "jpeg", "photo.jpe", "TEXT", "ttxt", "JPEG", false, false},  // a substring search
        {1, "JPEG", "photo.dat", "TEXT", "ttxt", "PNGf", false, true},
        {1, "", "photo.dat", "PNGf", "PXVN", "PNGf", false, false},    // already stamped
        {1, "", "photo.png", "PNGf", "????", "PNGf", false, false},    // the same, as such a file reports it
        {1, "", "photo.dat", "PNGf", "ogle", "PNGf", false, true},     // only the creator differs
        {1, "", "drawing.agd", "AGD5", "ttxt", "PNGf", false, false},
        {1, "", "photo.dat", "TEXT", "ttxt", "PNGf", true, false},     // keep-type from the embedded JPEG
        {1, "", "photo.dat", "TEXT", "ttxt", "    ", false, false},    // no format code
    };
    for (const Fall& f : faelle) {
        G_origingParameterPtr->Openchangefiletype = f.einschalten;
        G_prefstrptr->str[47] = Str255(f.ausnahmen);
        // Most rows reuse the name photo.dat. Writing type and creator again for each row keeps
        // the stamp of an earlier row from counting in the next.
        const FSSpec datei = Datei(f.name, "data", Vierzeichen(f.typ), Vierzeichen(f.creator));
        // The information is read back instead of taken from the row, because a file can report
        // something other than what was set, and an unstamped file is compared with what it
        // reported.
        FInfo vorher{};
        ASSERT_EQ(FSpGetFInfo(&datei, &vorher), noErr);
        Initbildptr(bild_);
        bild_->Formatcode = Vierzeichen(f.format);
        EXPECT_EQ(Dateitypstempeln(bild_, datei, vorher, f.typbehalten), f.gestempelt) << f.name << " " << f.typ;
        Disposebildptr(bild_);

        FInfo nachher{};
        ASSERT_EQ(FSpGetFInfo(&datei, &nachher), noErr);
        // The return value alone would not show what happened to the file. A stamp replaces both
        // type and creator; without one, both must be as they were.
        EXPECT_EQ(nachher.fdType, f.gestempelt ? Vierzeichen(f.format) : vorher.fdType) << f.name;
        EXPECT_EQ(nachher.fdCreator, f.gestempelt ? FourCC("PXVN") : vorher.fdCreator) << f.name;
    }
}

TEST_F(OpenFinishing, TheCommentResourceIsTakenOnlyWhenTheReaderSetNone) {
    const FSSpec mit = Datei("with.bmp", "data");
    Kommentarresource(mit, "Taken at dawn");
    const FSSpec ohne = Datei("without.bmp", "data");
    // Taken after the helper has closed its fork and switched the current resource file, so the
    // comparison at the end concerns only the calls under test.
    const ResFileRefNum aktuell = CurResFile();

    Initbildptr(bild_);
    Kommentarausresourcefork(bild_, mit);
    EXPECT_EQ(Text(bild_->Kommentarhdl), "Taken at dawn");

    Kommentarausresourcefork(bild_, mit);  // a second time changes nothing
    EXPECT_EQ(Text(bild_->Kommentarhdl), "Taken at dawn");
    DisposeHandle(bild_->Kommentarhdl);

    // Makes a new handle and overwrites the disposed one in the record. 15 is the length of the
    // text without its terminator.
    PtrToHand("from the reader", &bild_->Kommentarhdl, 15);
    Kommentarausresourcefork(bild_, mit);
    EXPECT_EQ(Text(bild_->Kommentarhdl), "from the reader");
    DisposeHandle(bild_->Kommentarhdl);
    // The next call takes a comment only if the record has none, so a stale handle here would hide
    // the result. It would also be released a second time in TearDown.
    bild_->Kommentarhdl = nullptr;

    Kommentarausresourcefork(bild_, ohne);
    EXPECT_EQ(bild_->Kommentarhdl, nullptr);
    EXPECT_EQ(CurResFile(), aktuell) << "the resource file current before is current again";
}

TEST_F(OpenFinishing, SlicesComeFromTheRectResourcesUpToTheFirstGap) {
    struct Fall {
        std::vector<SInt16> ids;
        SInt32 slices;
    };
    // Reading starts at id 128 and stops at the first missing id: 128 and 129 count, 130 is
    // missing, so 131 is never reached. Without 128 there are no slices at all.
    const Fall faelle[] = {{{128, 129, 131}, 2}, {{129, 130}, 0}, {{}, 0}};
    int n = 0;
    for (const Fall& f : faelle) {
        // A new file for each row, since resources added to one fork would still be there for the
        // next row.
        const FSSpec datei = Datei("sliced" + std::to_string(++n) + ".bmp", opentest::Bmp24(4, 4, 1, 2, 3));
        FSpCreateResFile(&datei, FourCC("ttxt"), FourCC("TEXT"), 0);
        const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdWrPerm);
        ASSERT_NE(fork, kResFileNotOpened);
        for (SInt16 id : f.ids) {
            // Four big-endian 16-bit numbers in the order top, left, bottom, right. Only right
            // depends on the id: 128 gives 8 and 129 gives 9, which shows below that the entries
            // keep the order of the ids.
            const UInt8 rechteck[8] = {0, 1, 0, 2, 0, 3, 0, UInt8(id - 120)};
            Handle h = NewHandle(8);
            std::memcpy(*h, rechteck, 8);
            AddResource(h, FourCC("RECT"), id, Str255(id == 128 ? "header" : ""));
        }
        CloseResFile(fork);
        UseResFile(0);
        Initbildptr(bild_);
        Slicesausresourcefork(bild_, datei);
        EXPECT_EQ(bild_->Sliceanzahl, f.slices);
        // The entries are looked at only when there are some, as the handle is dereferenced
        // without a check.
        if (f.slices > 0) {
            const auto* e = reinterpret_cast<const Sliceeintrag*>(*bild_->Slices);
            EXPECT_EQ(e[0].rechteck.top, 1);
            EXPECT_EQ(e[0].rechteck.right, 8);
            // The resource's name becomes the slice's first text; an empty name leaves the handle
            // null.
            EXPECT_EQ(Text(e[0].text1), "header");
            EXPECT_EQ(e[1].text1, nullptr);
            EXPECT_EQ(e[1].rechteck.right, 9);
        }
        // The slices go first, while the record that holds them still exists.
        Slicesfreigeben(bild_);
        Disposebildptr(bild_);
    }
    // At most 51 slices, ids 128 to 178.
    const FSSpec datei = Datei("many.bmp", opentest::Bmp24(4, 4, 1, 2, 3));
    FSpCreateResFile(&datei, FourCC("ttxt"), FourCC("TEXT"), 0);
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdWrPerm);
    ASSERT_NE(fork, kResFileNotOpened);
    // 62 resources without a gap, so only the upper limit can end the reading: 178 - 128 + 1 = 51.
    for (SInt16 id = 128; id < 190; ++id) {
        Handle h = NewHandleClear(8);
        AddResource(h, FourCC("RECT"), id, Str255(""));
    }
    CloseResFile(fork);
    UseResFile(0);
    Initbildptr(bild_);
    Slicesausresourcefork(bild_, datei);
    EXPECT_EQ(bild_->Sliceanzahl, 51);
    Slicesfreigeben(bild_);
    Disposebildptr(bild_);
}

TEST_F(OpenFinishing, StepsThatDependOnTheOpenMode) {
    const FSSpec datei = Datei("labelled.bmp", opentest::Bmp24(6, 6, 40, 50, 60));
    Kommentarresource(datei, "Resource comment");
    {
        // The fork's IPTC block: a caption.
        const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdWrPerm);
        ASSERT_NE(fork, kResFileNotOpened);
        // One IPTC dataset: the marker 0x1C, record 2, dataset 0x78 (120, the caption), then the
        // length 9 in two bytes. The explicit 5 is needed because the zero byte would end the
        // string early. The text is added separately because its F would be read as another hex
        // digit of \x09.
        const std::string iim = std::string("\x1C\x02\x78\x00\x09", 5) + "From fork";
        Handle h = NewHandle(Size(iim.size()));
        std::memcpy(*h, iim.data(), iim.size());
        AddResource(h, FourCC("ANPA"), 10000, Str255());
        CloseResFile(fork);
        UseResFile(0);
    }
    ASSERT_EQ(originSetFileLabel(datei, 5), noErr);
    ASSERT_EQ(pv::files::WriteFinderComment(box_.Path("work/labelled.bmp"), "Harbour at dawn"), noErr);
    struct Fall {
        SInt32 modus;
        bool kommentar;
        bool iptc;
        bool findercomment;
    };
    // Each mode listed drops one more step than the one before it: first the comment, then the
    // IPTC block, then the Finder comment. Label and creation date have no column because they are
    // expected in every row.
    const Fall faelle[] = {
        {0, true, true, true},
        {1, false, true, true},
        {2, false, false, true},
        {4, false, false, false},
    };
    for (const Fall& f : faelle) {
        const bool fenster = f.modus == 0;
        // Fatal on failure, as the checks below read through bild_.
        ASSERT_TRUE(Bildladen(1, bild_, true, datei, false, f.modus, false, false, 0, 0, fenster, nullptr, nullptr))
            << "mode " << f.modus;
        EXPECT_EQ(bild_->Kommentarhdl != nullptr, f.kommentar) << "mode " << f.modus;
        const Iptcrec* iptc = Iptcrecholen(bild_->Iptcdaten);
        EXPECT_EQ(iptc ? pv::iptc::Text(iptc->Caption) : std::string(), f.iptc ? "From fork" : "")
            << "mode " << f.modus;
        EXPECT_EQ(bild_->Labelwert, 5) << "mode " << f.modus;
        EXPECT_EQ(bild_->Finderkommentargeholt, f.findercomment) << "mode " << f.modus;
        // Built from the stored length, so a comment that was not fetched must have length 0.
        EXPECT_EQ(std::string(bild_->Finderkommentar, std::size_t(bild_->Finderkommentarlaenge)),
                  f.findercomment ? "Harbour at dawn" : "")
            << "mode " << f.modus;
        EXPECT_TRUE(bild_->Erstellungsdatumgueltig) << "mode " << f.modus;
        EXPECT_GT(bild_->Erstellungsdatum, 0u) << "mode " << f.modus;
        if (fenster) {
            bool abgelehnt = false;
            // Only mode 0 opens a window. Its record is closed through the window, and the pointer
            // is then cleared so that TearDown does not touch it.
            Fenster_loeschen(bild_, abgelehnt);
            bild_ = nullptr;
        } else {
            Fensterinhaltloeschen(bild_);
        }
    }
}

TEST_F(OpenFinishing, ARefusedRecordEndsTheOpenWithoutStampingTheFile) {
    // With stamping switched on, an unchanged type at the end shows that the refusal prevented the
    // stamp, not the setting.
    G_origingParameterPtr->Openchangefiletype = 1;
    constexpr SInt16 kPosition = 251;
    // Leads this table position to load code 16, whose reader is replaced below.
    G_filtertransferarr[kPosition] = 16;
    // A reader that claims success but leaves no pixels.
    opentest::Ladecodeersatz ersatz(16, [](Leserkontext& k) -> Boolean {
        // A blank format code would prevent stamping by itself, so the reader supplies a real one.
        k.bild->Formatcode = FourCC("BMP ");
        return true;
    });
    const FSSpec datei = Datei("empty.bmp", "data", FourCC("TEXT"), FourCC("ttxt"));
    testing::internal::CaptureStderr();
    const bool ok = Bildladen(kPosition, bild_, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr);
    const std::string aus = testing::internal::GetCapturedStderr();
    // Put back before the checks, so that a fatal one cannot leave the changed table to later
    // tests.
    G_filtertransferarr[kPosition] = 0;
    EXPECT_FALSE(ok);
    EXPECT_EQ(bild_, nullptr);
    // Exactly one alert, number 61, is expected.
    EXPECT_EQ(opentest::Nummern(aus, "[PV] Error (ALRTOK): "), std::vector<int>{61});
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&datei, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("TEXT"));
}

}  // namespace
