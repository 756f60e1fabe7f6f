// The central open routine end to end on bitmap files: a batch load into a
// record without a window, an interactive open into a listed document with
// its title, a damaged file (one message, nothing left behind), a symbolic
// link, a caller's own record, the open dialog's cancel, the refused kinds,
// stationery and the opened-files counter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "fileio/open_test_support.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

namespace {

using pvtest::FileSandbox;

// Runs Bildladen on small files written into a sandbox and checks the record, global state and
// console text it leaves. Datei writes a file and returns its FSSpec; Oeffnen passes that on with
// bild_ and turns the captured error output into number lists and an alert count, which replace
// those of the previous open. SetUp pins the settings the outcome depends on and TearDown restores
// them. Ownership of bild_ follows the window: a record without one is released by the test or
// TearDown, while one in a window belongs to the window list, so a test must then set bild_ to
// nullptr.
class OpenRoutine : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        // The copy has to be taken before the assignments below, or TearDown would put the test
        // values back as the user's settings.
        gespeichert_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        // Oeffnen reads message numbers from the console text, which carries them only with this
        // setting on.
        p.Miscverboseconsole = 1;
        p.Openformatselection = 1;
        p.Displayrememberrecentfiles = 0;
        p.Openchangefiletype = 0;
        p.Openonlyclearformats = 0;
        p.Displayshowfooter = 0;
        p.Editshowrulers = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Displayusecolormatching = 0;
        p.Editshowpicturetools = 0;
        p.Windowarrange = 0;
        pv::alerts::AnswerAlertsWith(0);
        AllesSchliessen();
        FileSandbox::Mkdir(box_.Path("work"));
    }
    void TearDown() override {
        // Listed documents go first, through their windows; what bild_ still holds after that is a
        // record no window owns. The settings come back last, so closing runs under the test's
        // values.
        AllesSchliessen();
        if (bild_) Fensterinhaltloeschen(bild_);
        *G_origingParameterPtr = gespeichert_;
        // This flag lies outside the settings record, so restoring the record does not reset it.
        G_messagenormal = true;
        pv::ui::driver::Reset();
    }
    // The head record G_anfbildptr stays; its successor is closed again and again until none is
    // left. A refused close would leave the same successor in place, so the assertion also ends
    // the loop by returning.
    static void AllesSchliessen() {
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool abgelehnt = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, abgelehnt);
            ASSERT_FALSE(abgelehnt);
        }
    }
    // Starts after the head record, which is not a document, so an empty vector means nothing is
    // open.
    static std::vector<Bildrec*> Dokumente() {
        std::vector<Bildrec*> v;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) v.push_back(b);
        return v;
    }

    FSSpec Datei(const std::string& name, const std::string& bytes) {
        const std::string pfad = box_.Path("work/" + name);
        FileSandbox::Write(pfad, bytes);
        return FileSandbox::Spec(pfad);
    }
    // Opens in the mode; the messages reported (ALRTOK numbers and OS error
    // lines) and the alerts shown are kept.
    bool Oeffnen(const FSSpec& datei, SInt32 modus, bool fenster, bool neu = true) {
        // Both streams are captured to keep the test output quiet; the stdout text is dropped,
        // since messages, errors and alerts are all searched for in stderr.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok =
            Bildladen(1, bild_, neu, datei, true, modus, false, false, 0, 0, fenster, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        const std::string fehler = testing::internal::GetCapturedStderr();
        const std::string& aus = fehler;
        // The number must follow the marker directly, as Nummern converts it with std::stoi: "[PV]
        // Error (ALRTOK): 29" adds 29 here. The two markers differ after "Error", so a line counts
        // in one list only.
        meldungen_ = opentest::Nummern(aus, "[PV] Error (ALRTOK): ");
        fehler_ = opentest::Nummern(aus, "[PV] Error: ");
        alarme_ = 0;
        for (std::size_t p = fehler.find("[PV] Alert"); p != std::string::npos; p = fehler.find("[PV] Alert", p + 1))
            ++alarme_;
        fehlerausgabe_ = fehler;
        return ok;
    }

    FileSandbox box_;
    Parameterrec gespeichert_;
    Bildrec* bild_ = nullptr;
    std::vector<int> meldungen_;
    std::vector<int> fehler_;  // operating-system errors reported
    std::string fehlerausgabe_;  // standard error of the last open
    int alarme_ = 0;
};

TEST_F(OpenRoutine, BatchLoadFillsARecordWithoutAWindow) {
    const FSSpec datei = Datei("photo.bmp", opentest::Bmp24(5, 4, 10, 20, 30));
    // SetUp does not reset this counter, so the test compares with its value before the open.
    const SInt32 gezaehlt = G_origingParameterPtr->Openedfiles;
    ASSERT_TRUE(Oeffnen(datei, 1, false));
    ASSERT_NE(bild_, nullptr);
    EXPECT_FALSE(Ladeerror);
    EXPECT_EQ(bild_->Bildbreite, 5);
    EXPECT_EQ(bild_->Bildhoehe, 4);
    EXPECT_EQ(bild_->Formatcode, FourCC("BMP "));
    EXPECT_EQ(bild_->Bildfenster, nullptr);
    EXPECT_FALSE(bild_->Inbildliste);
    EXPECT_TRUE(Dokumente().empty());
    EXPECT_EQ(bild_->Dateispec.name.str(), "photo.bmp");
    EXPECT_EQ(bild_->Quelldateispec.name.str(), "photo.bmp");
    // A row of 5 pixels takes 15 bytes, padded to 16; 4 rows give 64, and with the 54 header bytes
    // the size is 118.
    EXPECT_EQ(bild_->Bilddateigroesse, SInt32(opentest::Bmp24(5, 4, 10, 20, 30).size()));
    EXPECT_EQ(bild_->Unicodenamevorhanden, 1);
    EXPECT_EQ(G_origingParameterPtr->Openedfiles, gezaehlt + 1);
    ASSERT_NE(bild_->Bildgworld, nullptr);
    PrvLockGWorld(bild_->Bildgworld);
    // Bytes 1 to 3 of the first pixel are red, green and blue, though the file stores blue first.
    // Byte 0 is not checked. All pixels share one colour, so the row order does not matter here.
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild_->Bildgworld));
    EXPECT_EQ(p[1], 10);
    EXPECT_EQ(p[2], 20);
    EXPECT_EQ(p[3], 30);
    PrvUnlockGWorld(bild_->Bildgworld);
    EXPECT_TRUE(meldungen_.empty());
}

TEST_F(OpenRoutine, InteractiveOpenMakesAListedDocumentWithItsTitle) {
    ASSERT_TRUE(Oeffnen(Datei("harbour.bmp", opentest::Bmp24(30, 20, 0, 0, 255)), 0, true));
    const std::vector<Bildrec*> docs = Dokumente();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0], bild_);
    ASSERT_NE(bild_->Bildfenster, nullptr);
    Str255 titel;
    GetWTitle(bild_->Bildfenster, titel);
    // rfind with position 0 finds the name only at the very start, so the title may continue after
    // it.
    EXPECT_EQ(titel.str().rfind("harbour.bmp", 0), 0u) << titel.str();
    EXPECT_EQ(alarme_, 0);
    bild_ = nullptr;  // the window list owns it
}

// A name an FSSpec cannot hold opens like any other: the window shows the
// file's own name.
TEST_F(OpenRoutine, NamesWithoutAMacFormOpenWithTheirOwnTitle) {
    const std::string names[] = {
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.bmp",  // 日本語
        std::string(196, 'n') + ".bmp",                     // 200 bytes
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Oeffnen(Datei(name, opentest::Bmp24(6, 5, 1, 2, 3)), 0, true));
        ASSERT_NE(bild_, nullptr);
        EXPECT_EQ(bild_->Bildbreite, 6);
        EXPECT_EQ(bild_->Unicodenamevorhanden, 1);
        // The Mac name in Dateispec cannot carry these names, so the check converts the record's
        // UTF-16 name back to UTF-8.
        EXPECT_EQ(pv::text::Utf16ToUtf8(pv::files::UniView(bild_->Unicodename)), name);
        EXPECT_EQ(alarme_, 0);
        // Closing the document also ends the life of its record, so bild_ is cleared before the
        // next name, and TearDown does not release it a second time.
        AllesSchliessen();
        bild_ = nullptr;
    }
}

TEST_F(OpenRoutine, ADamagedFileGivesTheReadersMessageOnceAndLeavesNothing) {
    // The header claims a width far beyond any image buffer.
    const FSSpec datei = Datei("broken.bmp", opentest::Bmp24(2, 2, 1, 1, 1, 200000000));
    // The rows are written for 2 pixels, so the file has only 54 + 2 * 8 = 70 bytes, while its
    // header gives a width of 200000000.
    EXPECT_FALSE(Oeffnen(datei, 0, true));
    EXPECT_EQ(bild_, nullptr);
    EXPECT_TRUE(Dokumente().empty());
    EXPECT_TRUE(Ladeerror);
    EXPECT_EQ(fehler_, std::vector<int>{paramErr});  // the reader's own report, once
    // No reader took it: the raw-import question was offered; with nobody to
    // answer it, the file is reported as not openable (message 30).
    EXPECT_EQ(meldungen_, (std::vector<int>{29, 30}));  // the error line, then the report
    EXPECT_EQ(alarme_, 2);
}

TEST_F(OpenRoutine, ASymbolicLinkOpensItsTarget) {
    const FSSpec ziel = Datei("real.bmp", opentest::Bmp24(3, 3, 5, 5, 5));
    const std::string link = box_.Path("work/link.bmp");
    ASSERT_EQ(symlink(box_.Path("work/real.bmp").c_str(), link.c_str()), 0);
    ASSERT_TRUE(Oeffnen(FileSandbox::Spec(link), 1, false));
    // Name and folder must be those of the target; link.bmp must not remain in the record.
    EXPECT_EQ(bild_->Dateispec.name.str(), "real.bmp");
    EXPECT_EQ(bild_->Dateispec.parID, ziel.parID);
    EXPECT_EQ(bild_->Bildbreite, 3);
}

TEST_F(OpenRoutine, ACallersOwnRecordIsKeptWhenTheOpenFails) {
    Initbildptr(bild_);
    ASSERT_NE(bild_, nullptr);
    Bildrec* eigenes = bild_;
    // The last argument passes false for neu, so Bildladen works on the record in bild_ instead of
    // making one. Comparing with eigenes catches a record that was replaced or set to null.
    EXPECT_FALSE(Oeffnen(Datei("notes.txt", "plain words, no picture"), 1, false, false));
    EXPECT_EQ(bild_, eigenes);  // still the caller's, disposed by TearDown
    EXPECT_EQ(bild_->Bildgworld, nullptr);

    // And it is filled when the open succeeds.
    EXPECT_TRUE(Oeffnen(Datei("photo.bmp", opentest::Bmp24(2, 3, 1, 1, 1)), 1, false, false));
    EXPECT_EQ(bild_, eigenes);
    EXPECT_EQ(bild_->Bildhoehe, 3);
}

TEST_F(OpenRoutine, ACancelledOpenDialogReturnsFalse) {
    // An empty FSSpec makes the open ask for a file. No answer was queued after the driver's
    // reset, which counts as a cancel: Ladeerror is set, but no message appears.
    EXPECT_FALSE(Oeffnen(FSSpec{}, 0, true));
    EXPECT_NE(fehlerausgabe_.find("[PV] File dialog"), std::string::npos) << fehlerausgabe_;
    EXPECT_EQ(bild_, nullptr);
    EXPECT_TRUE(Ladeerror);
    EXPECT_TRUE(meldungen_.empty());
}

TEST_F(OpenRoutine, RefusedKindsGiveTheirMessageAndNoRecord) {
    struct Fall {
        const char* name;
        std::string bytes;
        int meldung;
    };
    const Fall faelle[] = {
        {"plan.dwg", "AC1015 drawing data follows here", 278},
        {"archive.sit", "SIT! and then a compressed archive", 72},
    };
    for (const Fall& f : faelle) {
        // Made anew for each file, before the open: its constructor clears the shared list of
        // positions asked, so an empty list afterwards shows that no reader of the trial order
        // ran.
        opentest::Probenprotokoll protokoll;
        EXPECT_FALSE(Oeffnen(Datei(f.name, f.bytes), 1, false)) << f.name;
        EXPECT_EQ(meldungen_, std::vector<int>{f.meldung}) << f.name;
        EXPECT_EQ(bild_, nullptr);
        EXPECT_TRUE(protokoll.Gefragt().empty()) << f.name << ": no recognition by content";
    }
}

TEST_F(OpenRoutine, StationeryBecomesUntitledOnlyInAnInteractiveOpen) {
    const FSSpec datei = Datei("template.bmp", opentest::Bmp24(4, 4, 7, 7, 7));
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&datei, &info), noErr);
    // 0x0800 is the Finder's stationery flag; it is added to the flags read from the file so that
    // the others stay.
    info.fdFlags |= 0x0800;
    ASSERT_EQ(FSpSetFInfo(&datei, &info), noErr);

    ASSERT_TRUE(Oeffnen(datei, 1, false));
    EXPECT_EQ(bild_->Dateispec.name.str(), "template.bmp");
    // No window owns the batch record, so it is released before the second open puts another into
    // bild_.
    Fensterinhaltloeschen(bild_);

    ASSERT_TRUE(Oeffnen(datei, 0, true));
    Str255 unbenannt;
    Stringholen(kUnbenanntstring, unbenannt);
    EXPECT_EQ(bild_->Dateispec.name.str(), unbenannt.str());
    // The untitled document is detached from the template: it counts as having no file and keeps
    // no Unicode name that could bring "template.bmp" back.
    EXPECT_FALSE(bild_->Dateivorhanden);
    EXPECT_EQ(bild_->Unicodenamevorhanden, 0);
    Str255 titel;
    GetWTitle(bild_->Bildfenster, titel);
    EXPECT_EQ(titel.str(), unbenannt.str());
    bild_ = nullptr;  // the window list owns it
}

}  // namespace
