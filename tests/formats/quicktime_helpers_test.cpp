// The movie helpers on a system without a movie library, and the progress
// procedure, which needs none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/QuickTimeHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "records/Globals.h"
#include "records/Bildrec.h"

namespace {

TEST(MovieHelpers, NoFileIsTakenForAMovie) {
    struct Case {
        OSType type;
        const char* name;
    };
    const Case cases[] = {
        {FourCC("MooV"), "clip.mov"}, {FourCC("TEXT"), "clip.MPG"}, {FourCC("VfW "), "clip.avi"},
        {0, "WINMAIL.DAT"},           {FourCC("MooV"), "x.img"},    {0, ""},
    };
    for (const Case& c : cases) EXPECT_FALSE(Istquicktimedatei(c.type, Str255(c.name), 0, 0)) << c.name;
}

TEST(MovieHelpers, CompressionDialogsSayTheyAreNotAvailable) {
    Str255 expected;
    PVGetIndString(expected, 400, kMeldungkompressionnichtverfuegbar);
    ASSERT_FALSE(expected.empty());
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    bild->Eigenefilmkompression = true;
    bild->Kompressionqualitaet = 512;
    using Dialog = Boolean (*)(Bildrec*, bool);
    for (Dialog dialog : {Dialog(Standbildkompressionfestlegen), Dialog(Filmkompressionfestlegen)}) {
        for (bool programWide : {false, true}) {
            G_messagenormal = false;
            G_messagestr.clear();
            EXPECT_FALSE(dialog(bild, programWide));
            G_messagenormal = true;
            EXPECT_EQ(G_messagestr.str(), expected.str());
            EXPECT_TRUE(bild->Eigenefilmkompression);
            EXPECT_EQ(bild->Kompressionqualitaet, 512);
            EXPECT_FALSE(bild->Kompressionvorhanden);
            EXPECT_EQ(bild->Kompressioncodectyp, 0u);
        }
    }
    Disposebildptr(bild);
}

TEST(MovieHelpers, FrameRoutinesWithoutAMovie) {
    EXPECT_EQ(Getmovieframes(nullptr), 0);
    for (TimeValue t : {0, 600, -1}) EXPECT_EQ(Getnextframe(nullptr, t), t);
}

class MovieProgress : public testing::Test {
protected:
    void SetUp() override {
        // A record whose dialog would open only after four seconds.
        progress_ = Infodialogzeichnen(0, Str255(), Str255(), kProzentmodusnormal);
        ASSERT_NE(progress_, nullptr);
        ref_.prozent = progress_;
    }
    void TearDown() override { Infodialogloeschen(progress_); }
    Prozentdialogrec* progress_ = nullptr;
    Qtprogressrec ref_;
};

TEST_F(MovieProgress, OpenUpdateClose) {
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressoeffnen, 0, &ref_), noErr);
    EXPECT_EQ(progress_->letzterprozent, 0);
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressprozent, 0x4000, &ref_), noErr);  // a quarter
    EXPECT_EQ(progress_->letzterprozent, 25);
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressprozent, 0x8000, &ref_), noErr);
    EXPECT_EQ(progress_->letzterprozent, 50);
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressprozent, 0x7FFFFFFF, &ref_), noErr);  // clamped
    EXPECT_EQ(progress_->letzterprozent, 100);
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressschliessen, 0, &ref_), noErr);
    EXPECT_EQ(progress_->letzterprozent, 100);
    EXPECT_EQ(Prvquicktimeprogressproc(7, 0, &ref_), noErr) << "other messages are ignored";
    EXPECT_EQ(Prvquicktimeprogressproc(kQtprogressprozent, 0x8000, nullptr), noErr);
}

TEST_F(MovieProgress, SavedPortModeLeavesPortAndStackAsTheyWere) {
    GWorldPtr saved = nullptr, current = nullptr;
    ASSERT_EQ(PrvNewGWorld(&saved, 2, 2, 32, nullptr), noErr);
    ASSERT_EQ(PrvNewGWorld(&current, 2, 2, 32, nullptr), noErr);
    CGrafPtr startPort = nullptr;
    GDHandle startDevice = nullptr;
    GetGWorld(&startPort, &startDevice);

    SetGWorld(saved, nullptr);
    GWorldRetten();
    SetGWorld(current, nullptr);
    const SInt32 level = G_rettenanz;
    ref_.modus = kQtprogressgespeicherterport;
    for (SInt16 message : {kQtprogressoeffnen, kQtprogressprozent, kQtprogressschliessen}) {
        EXPECT_EQ(Prvquicktimeprogressproc(message, 0x10000, &ref_), noErr);
        CGrafPtr port = nullptr;
        GetGWorld(&port, nullptr);
        EXPECT_EQ(port, current);
        EXPECT_EQ(G_rettenanz, level);
        EXPECT_EQ(G_alterport[level - 1], saved);
    }
    GWorldRestaurieren();
    SetGWorld(startPort, startDevice);
    PrvDisposeGWorld(&saved);
    PrvDisposeGWorld(&current);
}

}  // namespace
