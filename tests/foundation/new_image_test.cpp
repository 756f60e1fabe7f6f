// Defaults of a new image record taken from the preferences, the profile
// location, and the defaults of the save settings.
#include <gtest/gtest.h>

#include <cstring>

#include "file_sandbox.h"
#include "foundation/NewImage.h"
#include "platform/files/Folders.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

using pvtest::FileSandbox;

class NewImage : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        Initbildptr(bild);
        ASSERT_NE(bild, nullptr);
    }
    void TearDown() override {
        Disposebildptr(bild);
        *G_origingParameterPtr = saved_;
    }
    FileSandbox box;
    Bildrec* bild = nullptr;
    Parameterrec saved_;
};

// Values copied from the preferences, and the footer bar for every kind of
// "display show footer" value.
TEST_F(NewImage, InheritsThePreferences) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Copytransparentindex = 7;
    p.Copytransparentcolor = RGBColor{0x1111, 0x2222, 0x3333};
    p.Copytransparentactive = 1;
    p.Openmnc = 262;
    p.Openmcc = 49;
    p.Editdefaultgamma = 180;
    p.Savejpeg2000quality = 65;
    p.Editcaliperunit = 3;
    for (int i = 0; i < 8; ++i) p.Editgoniometer[i] = 10 * (i + 1);

    struct Footer {
        SInt32 setting;
        bool shown;
    };
    for (const Footer f : {Footer{0, false}, Footer{1, true}, Footer{-1, true}, Footer{2, true}}) {
        p.Displayshowfooter = f.setting;
        Initfuerneuesbild(bild);
        EXPECT_EQ(bild->Fussleistevorhanden, f.shown) << f.setting;
    }

    EXPECT_EQ(bild->Markierungshintergrundindex, 7);
    EXPECT_EQ(bild->Markierungshintergrund.red, 0x1111);
    EXPECT_EQ(bild->Markierungshintergrund.green, 0x2222);
    EXPECT_EQ(bild->Markierungshintergrund.blue, 0x3333);
    EXPECT_EQ(bild->Markierungshintergrundaktiv, 1);
    EXPECT_EQ(bild->Mobilnetzcode, 262);
    EXPECT_EQ(bild->Mobillandcode, 49);
    EXPECT_EQ(bild->Gamma, 180);
    EXPECT_EQ(bild->Jpeg2000qualitaet, 65);
    EXPECT_EQ(bild->Messeinheit, 3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bild->Messpunkte[i], 10 * (i + 1)) << i;

    // The defaults of their own.
    const SInt32 operators[7] = {100, 0, 100, 100, 100, 100, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bild->Korrekturwerte[i], operators[i]) << i;
    EXPECT_EQ(bild->Messmassstab, 1.0);
    EXPECT_EQ(bild->Vorherigeswerkzeug, -1);
    EXPECT_EQ(bild->Gelesenresid, -1);
    EXPECT_EQ(bild->Filmschleifenanzahl, 1);
    EXPECT_FALSE(bild->Filmschleife);
    EXPECT_FALSE(bild->Filmlaeuft);
}

// The profile location: the user's Profiles support folder, created when
// missing; both profile FSSpecs point into it with an empty name.
TEST_F(NewImage, ProfilesFolderIsCreatedAndUsed) {
    bild->Farbprofilname.assign("old.icc");
    Initfuerneuesbild(bild);
    const SInt32 profiles = FileSandbox::DirID(box.Support() + "/Profiles");
    EXPECT_EQ(bild->Farbprofilordnerid, profiles);
    EXPECT_EQ(bild->Farbprofilspec.parID, profiles);
    EXPECT_EQ(bild->Farbprofilspec.vRefNum, bild->Farbprofilordnervol);
    EXPECT_TRUE(bild->Farbprofilspec.name.empty());
    EXPECT_EQ(bild->Cmykprofilspec.parID, profiles);
    EXPECT_TRUE(bild->Farbprofilname.empty());
    EXPECT_FALSE(bild->Farbprofilaktiv);
}

// Without a Profiles folder, and none creatable, the location is the
// temporary-items folder.
TEST_F(NewImage, NoProfilesFolderFallsBackToTemporaryItems) {
    FileSandbox::Write(box.Support() + "/Profiles", "a file in the folder's place");
    Initfuerneuesbild(bild);
    SInt16 volume = 0;
    SInt32 temp = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &temp), noErr);
    EXPECT_EQ(bild->Farbprofilordnervol, volume);
    EXPECT_EQ(bild->Farbprofilordnerid, temp);
    EXPECT_EQ(bild->Farbprofilspec.parID, temp);
    EXPECT_EQ(bild->Cmykprofilspec.parID, temp);
    EXPECT_EQ(FileSandbox::Read(box.Support() + "/Profiles"), "a file in the folder's place");
}

class SaveDefaults : public ::testing::Test {
protected:
    void SetUp() override { saved_ = *G_saveprefsptr; }
    void TearDown() override { *G_saveprefsptr = saved_; }
    Speichereinstellungen saved_;
};

TEST_F(SaveDefaults, EveryWordAndTheKeptOne) {
    Speicherwortsetzen(*G_saveprefsptr, 196, 400);
    Speichereinstellungen record;
    std::memset(record.image, 0xA5, sizeof record.image);  // nothing old survives
    Speicherwortsetzen(record, 100, 50);                   // a JPEG quality of 50
    Speicherwortsetzen(record, 196, 77);                   // kept from the global record, not this one
    EXPECT_TRUE(Setdefaultsaveprefs(record));

    struct Word {
        SInt32 at;
        SInt32 value;
    };
    const Word words[] = {
        {4, 1},      {8, 1},       {12, 1},                            // the three after the first field
        {44, SInt32(FourCC("jpeg"))}, {54, 768},                      // still-image compression
        {58, SInt32(FourCC("rpza"))}, {68, 768}, {72, 768},           // movie compression
        {76, 12 << 16}, {80, 24}, {84, 512000}, {92, 768}, {96, 768},  // temporal and data rate
        {100, 90},   {120, 512},   {124, 512},                         // JPEG quality and size limits
        {128, 1},    {132, 1},     {136, 1}, {140, 1}, {144, 1}, {148, 1}, {152, 1},
        {176, 1},    {192, 1},  // resource-fork extras: custom icon (180) and preview (188) off
        {196, 400},
    };
    Speichereinstellungen expected;
    for (const Word& w : words) Speicherwortsetzen(expected, w.at, w.value);
    for (SInt32 i = 0; i < kSpeichereinstellungenSize; ++i)
        EXPECT_EQ(record.image[i], expected.image[i]) << "byte " << i;

    // The global record reset in place keeps its own word.
    Speicherwortsetzen(*G_saveprefsptr, 100, 50);
    EXPECT_TRUE(Setdefaultsaveprefs(*G_saveprefsptr));
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 100), 90);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, 196), 400);
}

}  // namespace
