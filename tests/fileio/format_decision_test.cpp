#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bridges/PrvMemory.h"
#include "fileio/FileIO.h"
#include "fileio/FormatDecision.h"
#include "foundation/Aliases.h"
#include "foundation/ProgressDialog.h"
#include "foundation/file_sandbox.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"

namespace {

using pvtest::FileSandbox;

bool SameSpec(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name == b.name;
}

// What one run of the format decision gave: its result, the buffer and
// length, the flags, and the messages (ALRTOK numbers and OS errors) read from
// the console lines that verbose console output writes.
struct Lauf {
    bool ergebnis = false;
    Ptr puffer = nullptr;
    SInt32 laenge = 0;
    Dateiauswahlrec datei;
    FInfo finderinfo;
    bool photocd = false;
    std::vector<int> meldungen;
    std::vector<int> fehler;
    std::string fehlerausgabe;         // standard error (the headless dialogs' lines)

    ~Lauf() { PrvDisposePtr(&puffer); }
    std::string Daten(std::size_t n) const { return puffer ? std::string(puffer, n) : std::string(); }
};

std::vector<int> Nummern(const std::string& aus, const std::string& marke) {
    std::vector<int> n;
    for (std::size_t p = aus.find(marke); p != std::string::npos; p = aus.find(marke, p + 1))
        n.push_back(std::stoi(aus.substr(p + marke.size())));
    return n;
}

class FormatDecision : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 1;
        G_origingParameterPtr->Openformatselection = 1;
        G_origingParameterPtr->Displayrememberrecentfiles = 0;
        G_messagenormal = false;
        Resourcepruefen = true;
        FileSandbox::Mkdir(box.Path("work"));
    }
    void TearDown() override {
        *G_origingParameterPtr = gespeichert_;
        G_messagenormal = true;
        Resourcepruefen = true;
        G_filtertransferarr[5] = 0;
    }

    void Ausfuehren(Lauf& l, const FSSpec& datei, SInt32 modus) {
        l.datei.datei = datei;
        Prozentdialogrec* prozent = nullptr;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        l.ergebnis = Dateizumladenvorbereiten(l.puffer, l.laenge, l.datei, l.finderinfo, l.photocd, modus, false,
                                              prozent);
        l.fehlerausgabe = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        const std::string aus = l.fehlerausgabe;
        Infodialogloeschen(prozent);
        l.meldungen = Nummern(aus, "[PV] Error (ALRTOK): ");
        l.fehler = Nummern(aus, "[PV] Error: ");
        // Only the dialog failures report through ALRTOK 28/29; keep the others.
        std::erase_if(l.meldungen, [](int n) { return n == 28 || n == 29; });
    }
    void Ausfuehren(Lauf& l, const std::string& pfad, SInt32 modus = 1) {
        Ausfuehren(l, FileSandbox::Spec(pfad), modus);
    }

    void SetType(const std::string& pfad, const char (&typ)[5]) {
        const FSSpec spec = FileSandbox::Spec(pfad);
        FInfo info;
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        info.fdType = FourCC(typ);
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }
    // A resource fork with one resource of each given type (none: an empty fork).
    void MakeResources(const std::string& pfad, std::vector<ResType> typen) {
        const FSSpec spec = FileSandbox::Spec(pfad);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("PICT"), 0);
        const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(res, kResFileNotOpened);
        for (ResType t : typen) {
            Handle h = NewHandle(4);
            AddResource(h, t, 128, Str255());
        }
        CloseResFile(res);
        UseResFile(Meineresource);
    }
    void MakeAliasFile(const std::string& pfad, const std::string& ziel, bool ordner) {
        AliasHandle alias = nullptr;
        if (ordner)
            ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(ziel), alias), noErr);
        else
            ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(ziel), alias), noErr);
        FileSandbox::Write(pfad, "");
        const FSSpec spec = FileSandbox::Spec(pfad);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("alis"), 0);
        const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(res, kResFileNotOpened);
        AddResource(reinterpret_cast<Handle>(alias), FourCC("alis"), 0, Str255());
        CloseResFile(res);
        UseResFile(Meineresource);
        ASSERT_EQ(Setaliasflag(spec), noErr);
    }
    // A well-formed resource fork whose map lists no types, written into the
    // sidecar directly (the file calls never keep such a fork themselves).
    void EmptyResourceMap(const std::string& pfad) {
        std::vector<UInt8> fork(256 + 30, 0);
        const UInt8 kopf[16] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30};
        std::copy(kopf, kopf + 16, fork.begin());
        std::copy(kopf, kopf + 16, fork.begin() + 256);
        fork[256 + 25] = 28;  // type list offset
        fork[256 + 27] = 30;  // name list offset
        fork[256 + 28] = 0xFF;  // type count - 1
        fork[256 + 29] = 0xFF;
        pv::files::SidecarData daten;
        daten.resourceFork = fork;
        FileSandbox::Write(pv::files::SidecarPath(pfad), "");
        const std::vector<UInt8> bytes = pv::files::BuildAppleDouble(daten);
        FileSandbox::Write(pv::files::SidecarPath(pfad), std::string(bytes.begin(), bytes.end()));
    }
    void Sparse(const std::string& pfad, off_t groesse) {
        const int fd = open(pfad.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, groesse), 0);
        close(fd);
    }

    FileSandbox box;
    Parameterrec gespeichert_;
};

TEST_F(FormatDecision, AnOrdinaryFileIsReadWithItsTypeAndTheZeroReserve) {
    const std::string pfad = box.Path("work/photo.jpg");
    FileSandbox::Write(pfad, "\xFF\xD8\xFF\xE0 jpeg bytes");
    Lauf l;
    Ausfuehren(l, pfad);
    EXPECT_TRUE(l.ergebnis);
    EXPECT_TRUE(l.datei.gewaehlt);
    EXPECT_EQ(l.datei.dateityp, FourCC("JPEG"));
    EXPECT_EQ(l.finderinfo.fdType, FourCC("JPEG"));
    EXPECT_EQ(l.laenge, 15);
    EXPECT_EQ(l.Daten(15), "\xFF\xD8\xFF\xE0 jpeg bytes");
    EXPECT_EQ(GetPtrSize(l.puffer), 15 + kPufferreserve);
    EXPECT_FALSE(l.photocd);
    EXPECT_FALSE(Layoutdatei);
    EXPECT_FALSE(Resourcebild);
    EXPECT_TRUE(l.meldungen.empty());
    // No decoder of encoded input took the file: it is read as it is.
    EXPECT_TRUE(SameSpec(l.datei.datei, FileSandbox::Spec(box.Path("work/photo.jpg"))));
}

TEST_F(FormatDecision, AnEmptyNameAsksForAFileAndACancelledDialogSaysNothing) {
    G_masterspecrec = FileSandbox::Spec(box.Path("work/old.jpg"));
    Lauf l;
    Ausfuehren(l, FSSpec{}, 0);
    EXPECT_FALSE(l.ergebnis);
    // The open dialog ran (headless, nobody answered it) and was cancelled.
    EXPECT_NE(l.fehlerausgabe.find("[PV] File dialog \"Pixvane: Open Images\": no input, cancelled"), std::string::npos)
        << l.fehlerausgabe;
    EXPECT_TRUE(G_masterspecrec.name.empty());
    EXPECT_TRUE(l.meldungen.empty());
    EXPECT_TRUE(l.fehler.empty());
}

// Messages by case: which message (or OS error) a refused file gives, in the
// interactive mode 0 and the silent mode 1.
TEST_F(FormatDecision, RefusedFilesAndTheirMessages) {
    FileSandbox::Write(box.Path("work/empty.jpg"), "");
    FileSandbox::Write(box.Path("work/plan.DWG"), "AC1015");
    FileSandbox::Write(box.Path("work/archive"), "SIT!");
    SetType(box.Path("work/archive"), "SITD");
    FileSandbox::Write(box.Path("work/addition"), "x");
    SetType(box.Path("work/addition"), "osax");
    FileSandbox::Mkdir(box.Path("work/folder"));
    // A resource fork that is no resource fork: the file has something in it,
    // but its resources cannot be read.
    FileSandbox::Write(box.Path("work/nores"), "");
    EmptyResourceMap(box.Path("work/nores"));
    FileSandbox::Write(box.Path("work/badfork"), "");
    ASSERT_EQ(pv::files::WriteResourceFork(box.Path("work/badfork"), std::vector<UInt8>(300, 0xEE)), noErr);
    struct Fall {
        const char* name;
        SInt32 modus;
        std::vector<int> meldungen;
        std::vector<int> fehler;
    };
    const Fall faelle[] = {
        {"empty.jpg", 0, {145}, {}},
        // A batch run says it too: "was not converted" alone did not say why.
        {"empty.jpg", 1, {145}, {}},
        {"empty.jpg", 4, {}, {}},
        {"plan.DWG", 1, {278}, {}},
        {"archive", 1, {72}, {}},
        {"addition", 0, {}, {}},
        {"missing.jpg", 1, {}, {fnfErr}},
        {"folder", 1, {}, {paramErr}},
        {"nores", 1, {140}, {}},
        {"badfork", 1, {}, {mapReadErr}},
    };
    for (const Fall& f : faelle) {
        Lauf l;
        Ausfuehren(l, box.Path(std::string("work/") + f.name), f.modus);
        EXPECT_FALSE(l.ergebnis) << f.name;
        EXPECT_EQ(l.puffer, nullptr) << f.name;
        EXPECT_EQ(l.meldungen, f.meldungen) << f.name << " mode " << f.modus;
        EXPECT_EQ(l.fehler, f.fehler) << f.name;
    }
}

// A data fork of 2 GiB or more is refused before anything is allocated: a
// sparse file of that size costs neither memory nor reading.
TEST_F(FormatDecision, FilesOf2GiBAndMoreAreRefusedBeforeAnyAllocation) {
    struct Fall {
        const char* name;
        off_t groesse;
    };
    const Fall faelle[] = {
        {"big.jpg", off_t(1) << 31},
        {"bigger.jpg", (off_t(1) << 32) + 10},  // its low 32 bits alone would say 10 bytes
    };
    const Size grenze = pv::memory::AllocationLimit();
    pv::memory::SetAllocationLimit(Size(64) << 20);
    for (const Fall& f : faelle) {
        const std::string pfad = box.Path(std::string("work/") + f.name);
        Sparse(pfad, f.groesse);
        Lauf l;
        Ausfuehren(l, pfad, 0);
        EXPECT_FALSE(l.ergebnis) << f.name;
        EXPECT_EQ(l.puffer, nullptr) << f.name;
        EXPECT_EQ(l.meldungen, std::vector<int>{193}) << f.name;
        EXPECT_LT(l.laenge, 0) << f.name;
    }
    pv::memory::SetAllocationLimit(grenze);
    // Just below the limit the length is positive and would be read.
    Lauf l;
    const std::string pfad = box.Path("work/fits.jpg");
    Sparse(pfad, 10);
    Ausfuehren(l, pfad);
    EXPECT_TRUE(l.ergebnis);
    EXPECT_EQ(l.laenge, 10);
}

TEST_F(FormatDecision, AliasesAndLinksLeadToTheirTargetsAndFoldersAreRefused) {
    FileSandbox::Mkdir(box.Path("work/real"));
    const std::string ziel = box.Path("work/real/photo.png");
    FileSandbox::Write(ziel, "\x89PNG\r\n\x1A\n");
    const FSSpec zielspec = FileSandbox::Spec(ziel);
    ASSERT_EQ(symlink("real/photo.png", box.Path("work/link").c_str()), 0);
    ASSERT_EQ(symlink("real", box.Path("work/folderlink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.png", box.Path("work/dangling.png").c_str()), 0);
    MakeAliasFile(box.Path("work/photo alias"), ziel, false);
    MakeAliasFile(box.Path("work/folder alias"), box.Path("work/real"), true);

    for (const char* name : {"link", "photo alias"}) {
        Lauf l;
        Ausfuehren(l, box.Path(std::string("work/") + name));
        EXPECT_TRUE(l.ergebnis) << name;
        EXPECT_TRUE(SameSpec(l.datei.datei, zielspec)) << name << ": " << l.datei.datei.name.str();
        EXPECT_EQ(l.datei.dateityp, FourCC("PNGf")) << name;
        EXPECT_EQ(l.laenge, 8) << name;
        EXPECT_EQ(l.Daten(8), "\x89PNG\r\n\x1A\n") << name;
    }
    for (const char* name : {"folderlink", "folder alias"}) {
        Lauf l;
        Ausfuehren(l, box.Path(std::string("work/") + name));
        EXPECT_FALSE(l.ergebnis) << name;
        EXPECT_EQ(l.fehler, std::vector<int>{paramErr}) << name;
    }
    Lauf l;
    Ausfuehren(l, box.Path("work/dangling.png"));
    EXPECT_FALSE(l.ergebnis);
    EXPECT_EQ(l.fehler, std::vector<int>{fnfErr});
}

// Kinds that open without their data being read.
TEST_F(FormatDecision, KindsThatAreNotReadHere) {
    FileSandbox::Write(box.Path("work/holiday.PCD.bak"), "pcd data");
    FileSandbox::Write(box.Path("work/disc image"), "pcd data");
    SetType(box.Path("work/disc image"), "PCDI");
    FileSandbox::Write(box.Path("work/page"), "layout");
    SetType(box.Path("work/page"), "Layo");
    FileSandbox::Write(box.Path("work/anim"), "pics data");
    SetType(box.Path("work/anim"), "PICS");
    FileSandbox::Write(box.Path("work/resonly"), "");
    MakeResources(box.Path("work/resonly"), {FourCC("PICT")});

    struct Fall {
        const char* name;
        bool photocd;
        bool layout;
        bool resource;
    };
    const Fall faelle[] = {
        {"holiday.PCD.bak", true, false, false},
        {"disc image", true, false, false},
        {"page", false, true, false},
        {"anim", false, false, true},
        {"resonly", false, false, true},
    };
    for (const Fall& f : faelle) {
        Lauf l;
        Ausfuehren(l, box.Path(std::string("work/") + f.name));
        EXPECT_TRUE(l.ergebnis) << f.name;
        EXPECT_EQ(l.puffer, nullptr) << f.name;
        EXPECT_EQ(l.photocd, f.photocd) << f.name;
        EXPECT_EQ(Layoutdatei, f.layout) << f.name;
        EXPECT_EQ(Resourcebild, f.resource) << f.name;
    }

    // While images in the resource fork are not looked for, a PICS file is
    // read like any other.
    Resourcepruefen = false;
    Lauf l;
    Ausfuehren(l, box.Path("work/anim"));
    EXPECT_TRUE(l.ergebnis);
    EXPECT_FALSE(Resourcebild);
    EXPECT_EQ(l.Daten(9), "pics data");
    Resourcepruefen = true;

    // The open-format choice of PICT resources takes any file with data as
    // a resource image.
    FileSandbox::Write(box.Path("work/plain.bin"), "data");
    G_origingParameterPtr->Openformatselection = 5;
    G_filtertransferarr[5] = 136;
    Lauf r;
    Ausfuehren(r, box.Path("work/plain.bin"));
    EXPECT_TRUE(r.ergebnis);
    EXPECT_TRUE(Resourcebild);
    EXPECT_EQ(r.puffer, nullptr);
}

// MrSID and ECW files: only their first 1024 bytes (the readers read the file
// themselves); web archives are never unwrapped here.
TEST_F(FormatDecision, OnlyTheHeadOfSidAndEcwAndNoUnwrappingOfMht) {
    std::string gross(50000, 'm');
    gross[0] = 'S';
    FileSandbox::Write(box.Path("work/map.sid"), gross);
    FileSandbox::Write(box.Path("work/tiny.ECW"), "ecw");
    FileSandbox::Write(box.Path("work/page.mht"), "Content-Type: image/jpeg\r\n");

    Lauf sid;
    Ausfuehren(sid, box.Path("work/map.sid"));
    EXPECT_TRUE(sid.ergebnis);
    EXPECT_EQ(sid.laenge, 1024);
    EXPECT_EQ(GetPtrSize(sid.puffer), 1024 + kPufferreserve);
    EXPECT_EQ(sid.Daten(1025), gross.substr(0, 1024) + '\0');

    Lauf ecw;
    Ausfuehren(ecw, box.Path("work/tiny.ECW"));
    EXPECT_TRUE(ecw.ergebnis);
    EXPECT_EQ(ecw.laenge, 3);
    EXPECT_TRUE(ecw.fehler.empty());

    Lauf mht;
    Ausfuehren(mht, box.Path("work/page.mht"));
    EXPECT_TRUE(mht.ergebnis);
    EXPECT_NE(mht.puffer, nullptr);
}

}  // namespace
