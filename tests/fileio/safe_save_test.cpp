// Saving over an existing file: a save that fails part way (a full disk, a
// writer error, the user stopping) leaves the old file and its sidecar byte
// for byte and no temporary file behind, with and without the dialog, in
// interactive and batch use; a save that succeeds keeps the old file's
// comment; files of saves that were killed are cleaned up at the next save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/FinderComments.h"
#include "foundation/FileHelpers.h"
#include "prefs/SaveCodes.h"
#include "platform/files/AppleDouble.h"
#include "save_test_support.h"

namespace {

using pvtest::FileSandbox;
using Namen = std::vector<std::string>;

class SafeSave : public pvtest::SaveFixture {
protected:
    // The old file: bytes of its own and a Finder comment in its sidecar.
    Bildrec* Alt() {
        FileSandbox::Write(Pfad("old.png"), altinhalt);
        const FSSpec alt = Spec("old.png");
        DTCommentSichern(alt.vRefNum, alt.parID, Str255(alt.name), kommentar.data(), SInt32(kommentar.size()));
        altsidecar = FileSandbox::Read(pv::files::SidecarPath(Pfad("old.png")));
        EXPECT_FALSE(altsidecar.empty());
        Bildrec* b = Bild(40, 30, FourCC("PNGf"));
        b->Dateispec = alt;
        b->Dateivorhanden = true;
        G_origingParameterPtr->Saveformatselection = kPngcode;
        return b;
    }
    bool Ueberschreiben(Bildrec* b, bool dialog, SInt32 modus) {
        if (dialog) return Dialogspeichern(b, "old.png", modus);
        HFSUniStr255 uni{};
        SInt32 flag = 0;
        return Bildspeichern(b, Spec("old.png"), uni, flag, false, modus != 0, false, false, modus, true,
                             einstellungen);
    }
    std::string Kommentar() const {
        const FSSpec alt = Spec("old.png");
        char puffer[256] = {};
        SInt32 laenge = 0;
        DTCommentHolen(alt.vRefNum, alt.parID, Str255(alt.name), puffer, laenge, sizeof puffer);
        return std::string(puffer, laenge);
    }

    const std::string altinhalt = std::string("old file, not to be lost\n") + std::string(3000, 'o');
    const std::string kommentar = "the old comment";
    std::string altsidecar;
};

TEST_F(SafeSave, AFailedSaveLeavesTheOldFileAsItWas) {
    enum class Fehler { Platte, Abbruch };
    struct Case {
        const char* what;
        bool dialog;
        SInt32 modus;
        Fehler fehler;
    };
    const Case cases[] = {
        {"disk full, no dialog, interactive", false, 0, Fehler::Platte},
        {"disk full, no dialog, batch", false, 1, Fehler::Platte},
        {"disk full, dialog, interactive", true, 0, Fehler::Platte},
        {"disk full, dialog, batch", true, 1, Fehler::Platte},
        {"stopped, no dialog, interactive", false, 0, Fehler::Abbruch},
        {"stopped, no dialog, batch", false, 1, Fehler::Abbruch},
        {"stopped, dialog, interactive", true, 0, Fehler::Abbruch},
        {"stopped, dialog, batch", true, 1, Fehler::Abbruch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bildrec* b = Alt();
        if (c.fehler == Fehler::Platte)
            pv::files::InjectWriteFailureAfter(200);  // part way through the pixel data
        else
            G_abbrechen = true;
        G_messagenormal = false;
        G_messagestr.clear();
        G_letzterordner = FSSpec{};
        testing::internal::CaptureStderr();

        EXPECT_FALSE(Ueberschreiben(b, c.dialog, c.modus));
        // The save got as far as the writer: the dialog chose the old file,
        // and a full disk was reported.
        if (c.dialog) {
            EXPECT_EQ(G_letzterordner.name.str(), "old.png");
        }
        if (c.fehler == Fehler::Platte) {
            EXPECT_FALSE(G_messagestr.empty());
        }

        testing::internal::GetCapturedStderr();
        G_messagenormal = true;
        G_abbrechen = false;
        pv::files::ClearWriteFailureInjection();
        EXPECT_EQ(FileSandbox::Read(Pfad("old.png")), altinhalt);
        EXPECT_EQ(FileSandbox::Read(pv::files::SidecarPath(Pfad("old.png"))), altsidecar);
        EXPECT_EQ(FileSandbox::List(ordner), (Namen{"._old.png", "old.png"}));
        EXPECT_EQ(Reste(), Namen{});
        EXPECT_TRUE(b->Bildveraendert);
        EXPECT_EQ(b->Formatname.str(), "-");
    }
}

TEST_F(SafeSave, ASuccessfulSaveReplacesTheContentsAndKeepsTheComment) {
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "dialog" : "no dialog");
        Bildrec* b = Alt();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Ueberschreiben(b, dialog, 1));
        testing::internal::GetCapturedStderr();
        pvtest::Rgbbild gelesen;
        ASSERT_TRUE(pvtest::Lesen(Pfad("old.png"), gelesen));
        EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(0, 0, 40, 30));
        EXPECT_EQ(Kommentar(), kommentar);
        EXPECT_EQ(Reste(), Namen{});
        EXPECT_FALSE(b->Bildveraendert);
    }
}

TEST_F(SafeSave, SecureSaveWritesInTheTemporaryFolderOfAnotherFileSystem) {
    // The temporary folder on a memory file system: the write goes there
    // first and the finished file is copied beside the target.
    struct stat shm {}, hier {};
    if (stat("/dev/shm", &shm) != 0 || stat(ordner.c_str(), &hier) != 0 || shm.st_dev == hier.st_dev)
        GTEST_SKIP() << "no second file system for the temporary folder";
    const char* altruntime = getenv("XDG_RUNTIME_DIR");
    const std::string runtime = altruntime ? altruntime : "";
    const std::string tmp = "/dev/shm/pv-secure-save-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", tmp.c_str(), 1);
    G_origingParameterPtr->Savesecure = 1;

    Bildrec* b = Alt();
    ASSERT_TRUE(Ueberschreiben(b, false, 1));
    pvtest::Rgbbild gelesen;
    ASSERT_TRUE(pvtest::Lesen(Pfad("old.png"), gelesen));
    EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(0, 0, 40, 30));
    EXPECT_EQ(Kommentar(), kommentar);
    EXPECT_EQ(Reste(), Namen{});
    // Nothing is left in the temporary folder either.
    EXPECT_EQ(FileSandbox::List(tmp + "/pixvane"), Namen{});

    G_origingParameterPtr->Savesecure = 0;
    if (altruntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(tmp);
}

TEST_F(SafeSave, FilesOfKilledSavesAreRemovedAtTheNextSave) {
    const pid_t tot = fork();
    if (tot == 0) _exit(0);
    ASSERT_GT(tot, 0);
    waitpid(tot, nullptr, 0);  // its id now names no running program
    const std::string rechner = pv::io::SaveFileHostTag();
    const std::string verwaist = ".pv-save-" + std::to_string(tot) + "-" + rechner + "-0123456789ab";
    const std::string lebend = ".pv-save-1-" + rechner + "-0123456789ab";  // a running program's save
    const std::string altform = ".pv-save-0123456789ab";    // no program id: cannot be judged
    const std::string ohnerechner = ".pv-save-" + std::to_string(tot) + "-0123456789ab";  // no machine: not judged
    for (const std::string& n : {verwaist, "._" + verwaist, lebend, altform, ohnerechner})
        FileSandbox::Write(Pfad(n), "x");

    Bildrec* b = Bild(4, 4, FourCC("PNGf"));
    ASSERT_TRUE(Speichern(b, "next.png"));

    Namen bleiben{lebend, altform, ohnerechner, "next.png"};
    std::sort(bleiben.begin(), bleiben.end());
    EXPECT_EQ(FileSandbox::List(ordner), bleiben);
}

}  // namespace
