// Colour profiles: converting an sRGB image to an Adobe RGB (1998)-compatible
// profile and back gives what Little CMS's transicc gives for the same
// colours (within one level); an image without a profile only gets it
// assigned; a conversion that cannot be done records nothing; the generic
// profiles are written once and again when one is deleted; the profile
// question and the colour-management dialog keep or put back what the user
// confirmed or cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "effects/ColourProfiles.h"
#include "effects/ProfileQuestion.h"
#include "foundation/Aliases.h"
#include "foundation/DialogPopups.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Navigation.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SupportFolders.h"
#include "records/Bildrec.h"
#include "support/dialog_environment.h"
#include "support/image_records.h"
#include "support/process.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;

const std::string kIccordner = "/usr/share/color/icc/ghostscript/";

const UInt8 kFarben[][3] = {{255, 0, 0},   {0, 255, 0},     {0, 0, 255},   {12, 200, 99}, {128, 128, 128},
                            {250, 240, 5}, {30, 60, 90},    {201, 99, 177}, {0, 0, 0},    {255, 255, 255}};
constexpr SInt32 kAnzahl = SInt32(std::size(kFarben));

class ColourProfiles : public pvtest::DialogEnvironmentTest {
protected:
    void SetUp() override {
        DialogEnvironmentTest::SetUp();
        if (!fs::exists(kIccordner + "srgb.icc") || !fs::exists(kIccordner + "a98.icc"))
            GTEST_SKIP() << "ghostscript's ICC profiles are not installed";
        G_origingParameterPtr->Openiccconversion = 4;  // relative colorimetric
        ASSERT_NE(G_folderptr, nullptr);
        for (int i = 0; i < 4; ++i) std::swap(gemerkt_[i], G_folderptr->*kAliasfelder[i]);
        for (const char* n : {"srgb.icc", "a98.icc"}) fs::copy_file(kIccordner + n, box_.Path(std::string("work/") + n));
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        if (G_folderptr)
            for (int i = 0; i < 4; ++i) {
                AliasHandle& a = G_folderptr->*kAliasfelder[i];
                if (a && a != gemerkt_[i]) DisposeHandle(reinterpret_cast<Handle>(a));
                a = gemerkt_[i];
            }
        DialogEnvironmentTest::TearDown();
    }
    FSSpec Spec(const std::string& name) {
        FSSpec s;
        EXPECT_LE(pv::files::PathToSpec(box_.Path("work/" + name), s), 0);
        return s;
    }
    Bildrec* Bild() {
        Bildrec* b = pvtest::Testbild(kAnzahl, 1, 32, [](SInt32 x, SInt32) {
            return 0xFF000000u | UInt32(kFarben[x][0]) << 16 | UInt32(kFarben[x][1]) << 8 | kFarben[x][2];
        });
        b->Farbmodus = 4;
        bilder_.push_back(b);
        return b;
    }
    // The user's Profiles support folder; empty when there is none.
    static std::string Profilordner() {
        SInt16 vol = 0;
        SInt32 dir = 0;
        std::string ordner;
        if (!Getprofilesfolder(vol, dir) || pv::files::DirIDToPath(dir, ordner) != noErr) return {};
        return ordner;
    }
    static std::vector<UInt32> Pixel(const Bildrec* b) {
        pv::bridges::GWorldLock s(b->Bildgworld);
        std::vector<UInt32> v;
        for (SInt32 x = 0; x < b->Bildbreite; ++x) v.push_back(pvtest::Zeilenwert(pvtest::Zeile(b->Bildgworld, 0), 32, x));
        return v;
    }
    // transicc's answer for the colours, from one profile to the other.
    std::vector<std::array<double, 3>> Transicc(const std::vector<UInt32>& farben, const char* von, const char* nach) {
        const std::string eingabe = box_.Path(std::string("work/farben-") + von + "-" + nach + ".txt");
        std::ofstream aus(eingabe);
        for (UInt32 f : farben) aus << (f >> 16 & 0xFF) << " " << (f >> 8 & 0xFF) << " " << (f & 0xFF) << "\n";
        aus.close();
        pvtest::ProcessOptions o;
        o.in = pvtest::Stream::File(eingabe);
        o.out = pvtest::Stream::Capture();
        o.err = pvtest::Stream::Null();
        o.judgeInputs = {eingabe, kIccordner + von, kIccordner + nach};
        const auto r = pvtest::RunProcess({"/usr/bin/transicc", "-i", kIccordner + von, "-o", kIccordner + nach,
                                           "-t", "1", "-n"},
                                          o);
        EXPECT_TRUE(r.Ok()) << r.err;
        std::vector<std::array<double, 3>> werte;
        std::istringstream zeilen(r.out);
        std::string zeile;
        while (std::getline(zeilen, zeile)) {
            std::istringstream z(zeile);
            std::array<double, 3> w{};
            if (z >> w[0] >> w[1] >> w[2]) werte.push_back(w);
        }
        return werte;
    }
    static void Vergleichen(const std::vector<UInt32>& unsere, const std::vector<std::array<double, 3>>& richter) {
        ASSERT_EQ(unsere.size(), richter.size());
        for (std::size_t i = 0; i < unsere.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(std::abs(int(unsere[i] >> (16 - 8 * k) & 0xFF) - int(std::lround(richter[i][std::size_t(k)]))), 1)
                    << "colour " << i << " channel " << k;
    }
    static constexpr AliasHandle Folderrec::*kAliasfelder[4] = {&Folderrec::SRGBalias, &Folderrec::CMYKalias,
                                                                 &Folderrec::RGBalias, &Folderrec::Uncalibratedalias};
    pvtest::FileSandbox box_;
    AliasHandle gemerkt_[4] = {};
    std::vector<Bildrec*> bilder_;
};

TEST_F(ColourProfiles, ConvertingToAdobeRgbAndBackMatchesTransicc) {
    Bildrec* b = Bild();
    const auto anfang = Pixel(b);

    // Without a profile the first call only assigns it.
    ASSERT_EQ(Changecolorprofile(b, Spec("srgb.icc"), true), noErr);
    EXPECT_TRUE(b->Farbprofilaktiv);
    EXPECT_EQ(Pixel(b), anfang);

    ASSERT_EQ(Changecolorprofile(b, Spec("a98.icc"), true), noErr);
    EXPECT_EQ(std::string(b->Farbprofilspec.name.view()), "a98.icc");
    const auto adobe = Pixel(b);
    Vergleichen(adobe, Transicc(anfang, "srgb.icc", "a98.icc"));
    for (std::size_t i = 0; i < adobe.size(); ++i) EXPECT_EQ(adobe[i] >> 24, 0xFFu);  // alpha kept

    ASSERT_EQ(Changecolorprofile(b, Spec("srgb.icc"), true), noErr);
    const auto zurueck = Pixel(b);
    Vergleichen(zurueck, Transicc(adobe, "a98.icc", "srgb.icc"));
    // Back near the start: 8-bit steps in the wider space cost a few levels
    // in dark channels.
    for (std::size_t i = 0; i < anfang.size(); ++i)
        for (int k = 0; k < 24; k += 8)
            EXPECT_LE(std::abs(int(zurueck[i] >> k & 0xFF) - int(anfang[i] >> k & 0xFF)), 5) << i;
}

TEST_F(ColourProfiles, AFailedConversionRecordsNothing) {
    Bildrec* b = Bild();
    ASSERT_EQ(Changecolorprofile(b, Spec("srgb.icc"), true), noErr);
    const auto anfang = Pixel(b);
    std::ofstream(box_.Path("work/kein.icc")) << "no profile";
    EXPECT_NE(Changecolorprofile(b, Spec("kein.icc"), true), noErr);
    EXPECT_EQ(std::string(b->Farbprofilspec.name.view()), "srgb.icc");
    EXPECT_EQ(Pixel(b), anfang);

    // The image's own profile gone: nothing converts, nothing is recorded.
    fs::remove(box_.Path("work/srgb.icc"));
    EXPECT_NE(Changecolorprofile(b, Spec("a98.icc"), true), noErr);
    EXPECT_EQ(std::string(b->Farbprofilspec.name.view()), "srgb.icc");
    EXPECT_EQ(Pixel(b), anfang);

    // A file that is no profile is not assigned either.
    Bildrec* ohne = Bild();
    EXPECT_NE(Changecolorprofile(ohne, Spec("kein.icc"), true), noErr);
    EXPECT_FALSE(ohne->Farbprofilaktiv);
    // An 8-bit image is left alone.
    ohne->Bildtiefe = 8;
    EXPECT_EQ(Changecolorprofile(ohne, Spec("a98.icc"), true), noErr);
    EXPECT_FALSE(ohne->Farbprofilaktiv);
}

TEST_F(ColourProfiles, GenericProfilesAreWrittenAgainWhenDeleted) {
    const std::string ordner = Profilordner();
    ASSERT_FALSE(ordner.empty());
    Setgenericprofiles();
    for (const char* n : {"sRGB.icc", "AdobeRGB1998.icc"}) EXPECT_TRUE(fs::exists(ordner + "/" + n)) << n;
    ASSERT_NE(G_folderptr->Uncalibratedalias, nullptr);
    fs::remove(ordner + "/AdobeRGB1998.icc");
    Setgenericprofiles();
    EXPECT_TRUE(fs::exists(ordner + "/AdobeRGB1998.icc"));
    // The written profile is an RGB profile the conversions take.
    Bildrec* b = Bild();
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(ordner + "/AdobeRGB1998.icc", spec), noErr);
    ASSERT_EQ(Changecolorprofile(b, Spec("srgb.icc"), true), noErr);
    const auto anfang = Pixel(b);
    ASSERT_EQ(Changecolorprofile(b, spec, true), noErr);
    const auto adobe = Pixel(b);
    const auto richter = Transicc(anfang, "srgb.icc", "a98.icc");
    for (std::size_t i = 0; i < adobe.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(int(adobe[i] >> (16 - 8 * k) & 0xFF) - int(std::lround(richter[i][std::size_t(k)]))), 2);
}

// At start a stored profile is kept while its file can be read and holds
// something; an empty or missing one is replaced by the generic profile.
TEST_F(ColourProfiles, StoredProfilesAreKeptOnlyWhileTheirFilesHoldSomething) {
    const std::string ordner = Profilordner();
    ASSERT_FALSE(ordner.empty());
    struct Fall {
        AliasHandle Folderrec::*alias;
        const char* datei;  // in work/
        bool leer;          // emptied before the start
        bool behalten;
    };
    const Fall faelle[] = {{&Folderrec::CMYKalias, "srgb.icc", false, true},
                           {&Folderrec::SRGBalias, "a98.icc", true, false},
                           {&Folderrec::Uncalibratedalias, "gone.icc", false, false}};
    fs::copy_file(kIccordner + "srgb.icc", box_.Path("work/gone.icc"));
    for (const Fall& f : faelle) {
        AliasHandle neu = nullptr;
        ASSERT_EQ(Newaliasfuerfile(Spec(f.datei), neu), noErr);
        G_folderptr->*f.alias = neu;
    }
    std::ofstream(box_.Path("work/a98.icc"), std::ios::trunc).close();
    fs::remove(box_.Path("work/gone.icc"));
    Setgenericprofiles();
    for (const Fall& f : faelle) {
        FSSpec ziel;
        ASSERT_NE(G_folderptr->*f.alias, nullptr) << f.datei;
        ASSERT_EQ(Getaliasspecrec(G_folderptr->*f.alias, ziel), noErr) << f.datei;
        std::string pfad;
        ASSERT_EQ(pv::files::SpecToPath(ziel, pfad), noErr);
        if (f.behalten)
            EXPECT_EQ(pfad, box_.Path(std::string("work/") + f.datei));
        else
            EXPECT_EQ(fs::path(pfad).parent_path(), fs::path(ordner)) << f.datei << " -> " << pfad;
        EXPECT_GT(fs::file_size(pfad), 128u) << pfad;
    }
    // The profile of uncalibrated pictures is the one now stored.
    std::string generisch;
    ASSERT_EQ(pv::files::SpecToPath(PrvGetGenericProfile(), generisch), noErr);
    EXPECT_EQ(generisch, ordner + "/AdobeRGB1998.icc");
}

// Every start of the program writes the generic profiles; a run beside it
// (command-line conversions side by side) reads them meanwhile and must never
// find one empty or cut short.
TEST_F(ColourProfiles, GenericProfilesAreReplacedWholeWhileAnotherRunReads) {
    const std::string ordner = Profilordner();
    ASSERT_FALSE(ordner.empty());
    Setgenericprofiles();
    const std::string datei = ordner + "/sRGB.icc";
    const auto voll = fs::file_size(datei);
    ASSERT_GT(voll, 128u);
    std::atomic<bool> fertig{false};
    std::atomic<int> kurz{0}, gelesen{0};
    std::thread leser([&] {
        while (!fertig) {
            std::ifstream in(datei, std::ios::binary);
            if (!in) continue;
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ++gelesen;
            if (bytes.size() != voll) ++kurz;
        }
    });
    for (int i = 0; i < 200; ++i) {
        for (AliasHandle Folderrec::*a : {&Folderrec::CMYKalias, &Folderrec::SRGBalias, &Folderrec::Uncalibratedalias}) {
            DisposeHandle(reinterpret_cast<Handle>(G_folderptr->*a));
            G_folderptr->*a = nullptr;
        }
        Setgenericprofiles();
    }
    fertig = true;
    leser.join();
    EXPECT_GT(gelesen.load(), 0);
    EXPECT_EQ(kurz.load(), 0) << "reads of " << gelesen.load() << " found the file cut short";
    EXPECT_EQ(fs::file_size(datei), voll);
}

TEST_F(ColourProfiles, TheQuestionAssignsOnOkAndPutsBackOnCancel) {
    const std::string ordner = Profilordner();
    ASSERT_FALSE(ordner.empty());
    fs::copy_file(kIccordner + "a98.icc", ordner + "/Wide.icc");
    // The popup at its last entry (the folder's file), hit, then the answer.
    const auto waehlen = [](SInt16 antwort, bool nichtmehr) {
        pv::ui::driver::AnswerNextModal(3);
        pv::ui::driver::AnswerNextModal(antwort);
        pv::ui::driver::SetHeadlessAnswerObserver([nichtmehr](DialogRef d) {
            if (MenuRef m = Popupmenuhandleholen(d, 3)) Popcontrolwertsetzen(d, 3, SInt16(CountMenuItems(m)));
            if (nichtmehr) Controlstatussetzen(d, 6, true);
        });
    };
    Bildrec* b = Bild();
    G_origingParameterPtr->Defaultprofilemode = 1;
    waehlen(2, true);
    Askforprofile(b);
    EXPECT_FALSE(b->Farbprofilaktiv);  // Cancel: no profile, as before
    EXPECT_EQ(G_origingParameterPtr->Defaultprofilemode, 0);  // but ask no more
    EXPECT_EQ(G_origingParameterPtr->Displayusecolormatching, 1);

    waehlen(1, false);
    Askforprofile(b);
    EXPECT_TRUE(b->Farbprofilaktiv);
    EXPECT_EQ(std::string(b->Farbprofilspec.name.view()), "Wide.icc");
    EXPECT_EQ(std::string(b->Farbprofilname.view()), "Wide.icc");

    // The colour-management dialog: Cancel after choosing another profile
    // puts the image's profile back; OK keeps the settings shown.
    const FSSpec vorher = b->Farbprofilspec;
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(2);
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { Popcontrolwertsetzen(d, 3, 1); });
    Editcolorsyncprofile(true, b);
    EXPECT_TRUE(b->Farbprofilaktiv);
    EXPECT_EQ(std::string(b->Farbprofilspec.name.view()), std::string(vorher.name.view()));
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        Popcontrolwertsetzen(d, 16, 3);
        Popcontrolwertsetzen(d, 17, 2);
    });
    Editcolorsyncprofile(false, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Openiccconversion, 3);
    EXPECT_EQ(G_origingParameterPtr->Defaultprofilemode, 1);
}

// The colour-management dialog shows the display's profile by name, keeps
// the stored printer profile chosen (the last of the list too), and a file
// chosen for the uncalibrated images becomes that alias alone.
TEST_F(ColourProfiles, TheDialogKeepsThePrinterProfileAndSetsTheChosenAlias) {
    const std::string ordner = Profilordner();
    ASSERT_FALSE(ordner.empty());
    for (const char* n : {"default_cmyk.icc", "ps_cmyk.icc"}) fs::copy_file(kIccordner + n, ordner + "/" + n);
    std::string monitor;
    std::vector<std::string> drucker;
    SInt16 gewaehlt = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 t;
        Itemtextholen(d, 7, t);
        monitor = t.str();
        drucker.clear();
        if (MenuRef m = Popupmenuhandleholen(d, 5))
            for (SInt16 i = 1; i <= CountMenuItems(m); ++i) {
                GetMenuItemText(m, i, t);
                drucker.push_back(t.str());
            }
        gewaehlt = Popupcontrolwertholen(d, 5);
    });
    pv::ui::driver::AnswerNextModal(2);
    Editcolorsyncprofile(false, nullptr);
    EXPECT_EQ(monitor, "sRGB built-in");
    ASSERT_GE(drucker.size(), 2u) << "the two output profiles";
    Parameterrec& p = *G_origingParameterPtr;
    for (std::size_t k : {drucker.size() - 1, std::size_t(0)}) {
        p.Printerprofile = Str255(drucker[k]);
        pv::ui::driver::AnswerNextModal(1);
        Editcolorsyncprofile(false, nullptr);
        EXPECT_EQ(gewaehlt, SInt16(k + 1)) << drucker[k];
        EXPECT_EQ(p.Printprofilindex, SInt32(k + 1));
        EXPECT_EQ(p.Printerprofile.str(), drucker[k]);
    }

    const std::string datei = box_.Path("work/a98.icc");
    pv::ui::driver::AnswerNextFileDialog(datei.c_str());
    pv::ui::driver::AnswerNextModal(22);
    pv::ui::driver::AnswerNextModal(1);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    Editcolorsyncprofile(false, nullptr);
    FSSpec spec{};
    ASSERT_NE(G_folderptr->Uncalibratedalias, nullptr);
    ASSERT_EQ(Getaliasspecrec(G_folderptr->Uncalibratedalias, spec), noErr);
    std::string pfad;
    ASSERT_EQ(pv::files::SpecToPath(spec, pfad), noErr);
    EXPECT_EQ(fs::canonical(pfad), fs::canonical(datei));
    EXPECT_EQ(G_folderptr->RGBalias, nullptr);
    EXPECT_EQ(G_folderptr->SRGBalias, nullptr);
    EXPECT_EQ(G_folderptr->CMYKalias, nullptr);
}

// The choose buttons open the file dialog in the Profiles support folder.
TEST_F(ColourProfiles, TheChooseButtonsStartInTheProfilesFolder) {
    const std::string ordner = Profilordner();
    ASSERT_FALSE(ordner.empty());
    fs::copy_file(kIccordner + "a98.icc", ordner + "/Wide.icc");
    pv::ui::detail::ResetNavigation();
    pv::ui::driver::AnswerNextModal(11);  // choose the sRGB profile: the dialog cancels
    pv::ui::driver::AnswerNextModal(2);
    testing::internal::CaptureStderr();
    Editcolorsyncprofile(false, nullptr);
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> liste = pv::ui::driver::NextFileDialogItems();
    EXPECT_NE(std::find(liste.begin(), liste.end(), "Wide.icc"), liste.end());
}

}  // namespace
