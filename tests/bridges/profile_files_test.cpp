// Profile files: storing embedded profile bytes under a name made from the
// profile (its product name, cut and given an extension), the profiles that
// are not stored, and flattening a profile found by its description among
// the installed profiles or read from its file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <string>
#include <vector>

#include "bridges/PrvProfileFiles.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "support/image_records.h"

namespace {

using Bytes = std::vector<UInt8>;

using pvtest::Profil;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

class ProfileFiles : public ::testing::Test {
protected:
    pvtest::FileSandbox sandbox;
    std::string ordner = sandbox.Path("work/profiles");
    void SetUp() override { sandbox.Mkdir(ordner); }
    // An FSSpec of the folder with an empty name, as an image record
    // keeps it before a profile is stored.
    FSSpec Ordnerspec() const {
        FSSpec spec;
        spec.vRefNum = kPVVolumeRefNum;
        spec.parID = sandbox.DirID(ordner);
        return spec;
    }
};

TEST_F(ProfileFiles, StoresUnderNameMadeFromProduct) {
    struct Fall {
        std::string beschreibung, hersteller, modell, datei;
    };
    const Fall faelle[] = {
        {"Abcdefghij ", "", "", "Abcdefghij .icc"},                          // ten letters and a blank
        {"abc.icm", "", "", "abc.icm"},                                      // an extension of its own
        {std::string(40, 'Q'), "", "", std::string(26, 'Q') + ".icc"},      // cut to 26 characters
        {"ignored", "Maker", "Model X", "Model X - Maker.icc"},              // model and maker win
        {"ignored", "MakerCorp", "MakerCorp X1", "MakerCorp X1.icc"},        // model repeats the maker
        {"ignored", "", "Solo", "Solo.icc"},                                 // no maker: the model
        {"Time: 10:20", "", "", "Time- 10-20.icc"},                          // no path separators
        {"../../evil/x", "", "", "-.-..-evil-x.icc"},                        // never another folder
        {"..", "", "", "-..icc"},                                            // never "." or ".."
        {".hidden", "", "", "-hidden.icc"},                                  // never a hidden file
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        const Bytes p = Profil(f.beschreibung, f.hersteller, f.modell);
        FSSpec spec = Ordnerspec();
        ASSERT_EQ(PrvSaveProfileData(p.data(), SInt32(p.size()), spec), noErr);
        EXPECT_EQ(spec.name.str(), f.datei);
        EXPECT_EQ(sandbox.Read(ordner + "/" + f.datei), Text(p));
        FInfo info;
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, FourCC("prof"));
        EXPECT_EQ(info.fdCreator, FourCC("sync"));
    }
}

TEST_F(ProfileFiles, KeepsGivenNameAndReplacesOldFile) {
    sandbox.Write(ordner + "/mine.icc", "old contents that are much longer than nothing");
    const Bytes p = Profil("Anything");
    FSSpec spec = Ordnerspec();
    spec.name = Str63("mine.icc");
    ASSERT_EQ(PrvSaveProfileData(p.data(), SInt32(p.size()), spec), noErr);
    EXPECT_EQ(sandbox.Read(ordner + "/mine.icc"), Text(p));
}

// The new profile is written beside the old file and then takes its name:
// a write that fails (here the file-size limit stops it) leaves the old file
// whole and nothing else in the folder; one that succeeds leaves only the
// new file (with its sidecar).
TEST_F(ProfileFiles, AFailedWriteKeepsTheOldFile) {
    const std::string alt = "old contents that are much longer than nothing";
    sandbox.Write(ordner + "/mine.icc", alt);
    const Bytes p = Profil("Anything");
    ASSERT_GT(p.size(), 200u);
    FSSpec spec = Ordnerspec();
    spec.name = Str63("mine.icc");
    {
        // Writes past the limit fail (EFBIG) instead of ending the program.
        const sighandler_t vorher = std::signal(SIGXFSZ, SIG_IGN);
        rlimit alte{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &alte), 0);
        rlimit knapp = alte;
        knapp.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &knapp), 0);
        const OSErr err = PrvSaveProfileData(p.data(), SInt32(p.size()), spec);
        setrlimit(RLIMIT_FSIZE, &alte);
        std::signal(SIGXFSZ, vorher);
        EXPECT_NE(err, noErr);
    }
    EXPECT_EQ(sandbox.Read(ordner + "/mine.icc"), alt);
    EXPECT_EQ(sandbox.List(ordner), std::vector<std::string>{"mine.icc"});

    ASSERT_EQ(PrvSaveProfileData(p.data(), SInt32(p.size()), spec), noErr);
    EXPECT_EQ(sandbox.Read(ordner + "/mine.icc"), Text(p));
    // The file and its sidecar with the profile's type and creator.
    EXPECT_EQ(sandbox.List(ordner), (std::vector<std::string>{"._mine.icc", "mine.icc"}));
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("prof"));
}

TEST_F(ProfileFiles, SrgbAndCmykAreNotStored) {
    for (const char* name : {"sRGB", "CMYK"}) {
        const Bytes p = Profil(name);
        FSSpec spec = Ordnerspec();
        EXPECT_EQ(PrvSaveProfileData(p.data(), SInt32(p.size()), spec), noErr);
        EXPECT_EQ(spec.name.str(), std::string(name) + ".icc");
    }
    EXPECT_TRUE(sandbox.List(ordner).empty());
}

TEST_F(ProfileFiles, RefusesBytesThatAreNoProfile) {
    Bytes p = Profil("Valid");
    FSSpec spec = Ordnerspec();
    // Shorter than the header, or shorter than the size the header declares.
    EXPECT_EQ(PrvSaveProfileData(p.data(), 100, spec), eofErr);
    EXPECT_EQ(PrvSaveProfileData(p.data(), SInt32(p.size() - 1), spec), eofErr);
    // A header the engine cannot read any further (no tag table).
    Bytes kopf(p.begin(), p.begin() + 128);
    kopf[0] = kopf[1] = kopf[2] = 0, kopf[3] = 128;
    EXPECT_EQ(PrvSaveProfileData(kopf.data(), SInt32(kopf.size()), spec), -1);
    // Without the profile signature.
    p[36] = 'x';
    EXPECT_EQ(PrvSaveProfileData(p.data(), SInt32(p.size()), spec), -4204);
    EXPECT_TRUE(spec.name.empty());
    EXPECT_TRUE(sandbox.List(ordner).empty());
}

TEST_F(ProfileFiles, FlattensByDescriptionElseFromFile) {
    // An installed profile in the desktop's profile folder and one of the
    // user's profiles folder, and a separate file.
    const Bytes installiert = Profil("Studio Display Calibrated");
    const Bytes eigen = Profil("Own Profile");
    const Bytes datei = Profil("File Profile");
    sandbox.Write(sandbox.Path("data/icc/sub/display.icc"), Text(installiert));
    sandbox.Write(sandbox.Support() + "/Profiles/own.icc", Text(eigen));
    sandbox.Write(sandbox.Path("data/icc/junk.icc"), "not a profile at all");
    sandbox.Write(ordner + "/file.icc", Text(datei));
    FSSpec spec = Ordnerspec();
    spec.name = Str63("file.icc");

    struct Fall {
        const char* name;
        const Bytes* erwartet;
    };
    const Fall faelle[] = {
        {"studio display CALIBRATED", &installiert},  // case does not matter
        {"Own Profile", &eigen},
        {"No Such Profile", &datei},                  // not installed: the file
        {"", &datei},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        SInt32 laenge = -1;
        Ptr daten = nullptr;
        ASSERT_EQ(PrvFlattenProfile(spec, Str255(f.name), laenge, daten), noErr);
        ASSERT_NE(daten, nullptr);
        EXPECT_EQ(Bytes(daten, daten + laenge), *f.erwartet);
        DisposePtr(daten);
    }
}

TEST_F(ProfileFiles, FlattenFailures) {
    sandbox.Write(ordner + "/text.icc", std::string(300, 'x'));
    Bytes kurz = Profil("Short");
    kurz.resize(kurz.size() / 2);
    sandbox.Write(ordner + "/short.icc", Text(kurz));
    struct Fall {
        const char* datei;
        OSErr erwartet;
    };
    const Fall faelle[] = {
        {"", -4205},            // no file named
        {"missing.icc", -4205}, // the file is gone
        {"text.icc", -4204},    // no profile
        {"short.icc", eofErr},  // cut short
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        FSSpec spec = Ordnerspec();
        spec.name = Str63(f.datei);
        SInt32 laenge = -1;
        Ptr daten = reinterpret_cast<Ptr>(1);
        EXPECT_EQ(PrvFlattenProfile(spec, Str255(), laenge, daten), f.erwartet);
        EXPECT_EQ(daten, nullptr);
        EXPECT_EQ(laenge, 0);
    }
}

}  // namespace

namespace {

TEST_F(ProfileFiles, ReferencesByFileDescriptionAndDisplay) {
    const Bytes studio = Profil("Ecran Studio");
    sandbox.Write(sandbox.Path("data/icc/a/studio.icc"), Text(studio));
    sandbox.Write(sandbox.Path("data/icc/b/studio-copy.icc"), Text(studio));
    sandbox.Write(ordner + "/file.icc", Text(Profil("File Profile")));

    // By description, without regard to case or diacritics ("\x83" is E
    // with an acute accent in Mac Roman).
    PrvProfileRef ref = nullptr;
    ASSERT_EQ(PrvFindProfileRefByName(ref, Str255("\x83" "cran STUDIO")), 0);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->bytes, studio);
    Str255 name;
    EXPECT_EQ(PrvGetProfileName(ref, name), 0);
    EXPECT_EQ(name.str(), "Ecran Studio");
    PrvCloseProfile(ref);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(PrvFindProfileRefByName(ref, Str255("Nothing Like It")), -1);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(PrvGetProfileName(nullptr, name), -1);

    // The file of a name: of two, the one visited last.
    FSSpec spec;
    ASSERT_EQ(PrvFindProfileByName(Str255("ecran studio"), spec), 0);
    EXPECT_EQ(spec.name.str(), "studio-copy.icc");
    FSSpec unchanged = spec;
    EXPECT_EQ(PrvFindProfileByName(Str255("Nothing Like It"), spec), -1);
    EXPECT_EQ(spec.name, unchanged.name);

    // From a file; a missing file and bytes that are no profile.
    FSSpec datei = Ordnerspec();
    datei.name = Str63("file.icc");
    ASSERT_EQ(PrvOpenProfileSpec(datei, ref), noErr);
    EXPECT_EQ(PrvGetProfileName(ref, name), 0);
    EXPECT_EQ(name.str(), "File Profile");
    PrvCloseProfile(ref);
    datei.name = Str63("missing.icc");
    EXPECT_EQ(PrvOpenProfileSpec(datei, ref), -4205);
    sandbox.Write(ordner + "/text.icc", std::string(300, 'x'));
    datei.name = Str63("text.icc");
    EXPECT_EQ(PrvOpenProfileSpec(datei, ref), -4204);
    EXPECT_EQ(ref, nullptr);

    // The display shows sRGB.
    ASSERT_EQ(PrvGetDisplayProfile(ref), noErr);
    PrvCloseProfile(ref);
    EXPECT_EQ(PrvGetDisplayProfileName(name), noErr);
    EXPECT_NE(name.str().find("sRGB"), std::string::npos) << name.str();
}

}  // namespace

namespace {

// Display, input and abstract profiles go to the first menu, printer
// profiles to the second, other classes nowhere; each item holds its file.
TEST_F(ProfileFiles, ProfileMenusListProfilesByClassWithTheirFiles) {
    auto mitKlasse = [](Bytes b, const char* klasse) {
        std::copy(klasse, klasse + 4, b.begin() + 12);
        return b;
    };
    sandbox.Write(sandbox.Path("data/icc/1-display.icc"), Text(Profil("Bildschirm")));
    sandbox.Write(sandbox.Path("data/icc/2-printer.icc"), Text(mitKlasse(Profil("Drucker"), "prtr")));
    sandbox.Write(sandbox.Path("data/icc/3-scanner.icc"), Text(mitKlasse(Profil("Scanner"), "scnr")));
    sandbox.Write(sandbox.Path("data/icc/4-link.icc"), Text(mitKlasse(Profil("Link"), "link")));
    MenuRef a = NewMenu(300, Str255("A"));
    MenuRef b = NewMenu(301, Str255("B"));
    PrvFillProfileMenus(a, b);
    ASSERT_EQ(CountMenuItems(a), 2);
    ASSERT_EQ(CountMenuItems(b), 1);
    Str255 text;
    GetMenuItemText(a, 1, text);
    EXPECT_EQ(text.str(), "Bildschirm");
    GetMenuItemText(a, 2, text);
    EXPECT_EQ(text.str(), "Scanner");
    GetMenuItemText(b, 1, text);
    EXPECT_EQ(text.str(), "Drucker");
    FSSpec spec;
    ASSERT_EQ(PrvGetProfileMenuItemSpec(b, 1, spec), noErr);
    EXPECT_EQ(spec.name.str(), "2-printer.icc");
    std::string pfad;
    ASSERT_EQ(pv::files::SpecToPath(spec, pfad), noErr);
    EXPECT_EQ(pfad, sandbox.Path("data/icc/2-printer.icc"));
    AppendMenuItemText(a, Str255("plain"));
    EXPECT_EQ(PrvGetProfileMenuItemSpec(a, 3, spec), menuPropertyNotFoundErr);
    DisposeMenu(a);
    DisposeMenu(b);
}

}  // namespace
