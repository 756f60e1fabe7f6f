// Completing a save over an existing file: the new contents take the old
// file's place under its name (comment and Finder flags kept, no temporary
// sibling left), the old file's own resources are carried over except those
// a save writes anew, the creator follows "save creator kind", and the IPTC
// step runs for every save.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../platform/resfork_builder.h"
#include "fileio/FileReplacement.h"
#include "foundation/Alerts.h"
#include "codecs/Iptc.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;
using pvtest::TestResource;
using pvtest::TestType;
using Names = std::vector<std::string>;

constexpr SInt32 kResourceflag = 176;  // byte offset in the save settings

// The resources of a file's fork as "TYPE id name=data" lines.
std::set<std::string> Ressourcen(const FSSpec& datei) {
    std::set<std::string> alle;
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdPerm);
    if (ref == kResFileNotOpened) return alle;
    for (ResourceIndex t = 1; t <= Count1Types(); ++t) {
        ResType typ = 0;
        Get1IndType(&typ, t);
        for (ResourceIndex i = 1; i <= Count1Resources(typ); ++i) {
            Handle h = Get1IndResource(typ, i);
            ResID id = 0;
            ResType gelesen = 0;
            Str255 name;
            GetResInfo(h, &id, &gelesen, name);
            const std::string typtext{char(typ >> 24), char(typ >> 16), char(typ >> 8), char(typ)};
            alle.insert(typtext + " " + std::to_string(id) + " " + name.str() + "=" +
                        std::string(*h, std::size_t(GetHandleSize(h))));
        }
    }
    CloseResFile(ref);
    UseResFile(vorher);
    return alle;
}

TestResource Res(SInt16 id, const std::string& daten, const std::string& name = {}) {
    return TestResource{id, name, 0, pvtest::Bytes(daten)};
}

class FileReplacement : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Savecopyoriginalresource = 1;
        G_origingParameterPtr->Savecreatorkind = 1;
        G_origingParameterPtr->Savecreator = FourCC("ABCD");
        G_origingParameterPtr->Miscverboseconsole = 0;
        Speicherwortsetzen(einstellungen_, kResourceflag, 1);
        pv::alerts::AnswerAlertsWith(0);
        Initbildptr(bild_);
        FileSandbox::Mkdir(box_.Path("work"));
    }
    void TearDown() override {
        Disposebildptr(bild_);
        *G_origingParameterPtr = gespeichert_;
    }

    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }
    // A file with its data, type and creator, Finder comment and resources.
    FSSpec Datei(const std::string& name, const std::string& daten, OSType typ, OSType creator,
                 const std::string& kommentar = {}, const std::vector<TestType>& fork = {}) {
        FileSandbox::Write(Pfad(name), daten);
        const FSSpec spec = FileSandbox::Spec(Pfad(name));
        FInfo info{};
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
        info.fdType = typ;
        info.fdCreator = creator;
        info.fdFlags = 0x0002;  // a label bit: kept with the name
        EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
        if (!kommentar.empty()) {
            EXPECT_EQ(pv::files::WriteFinderComment(Pfad(name), kommentar), noErr);
        }
        if (!fork.empty()) {
            EXPECT_EQ(pv::files::WriteResourceFork(Pfad(name), pvtest::BuildFork(fork)), noErr);
        }
        return spec;
    }
    // The old file "photo.jpg" and the written sibling "4711.tmp".
    void Zweidateien(const std::vector<TestType>& altfork, const std::vector<TestType>& neufork = {}) {
        ziel_ = Datei("photo.jpg", "old data", FourCC("JPEG"), FourCC("8BIM"), "keep me", altfork);
        geschrieben_ = Datei("4711.tmp", "new data", FourCC("BMP "), FourCC("PXVN"), {}, neufork);
    }
    OSErr Ersetzen(bool neuedatei = false) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const OSErr status = Zieldateiersetzen(bild_, ziel_, geschrieben_, neuedatei, 1, einstellungen_);
        ausgabe_ = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        return status;
    }

    FileSandbox box_;
    Bildrec* bild_ = nullptr;
    Speichereinstellungen einstellungen_;
    FSSpec ziel_, geschrieben_;
    std::string ausgabe_;

private:
    Parameterrec gespeichert_;
};

TEST_F(FileReplacement, TheNewContentsTakeTheOldNameAndNoSiblingIsLeft) {
    // Whether the volume exchanges files itself or the exchange is made of
    // renames, the result is the same.
    for (const bool nativ : {true, false}) {
        SCOPED_TRACE(nativ ? "native exchange" : "exchange by renaming");
        pv::files::SetNativeExchangeReported(nativ);
        Zweidateien({});
        const OSErr status = Ersetzen();
        pv::files::SetNativeExchangeReported(true);
        ASSERT_EQ(status, noErr);
        EXPECT_EQ(FileSandbox::List(box_.Path("work")), (Names{"._photo.jpg", "photo.jpg"}));
        EXPECT_EQ(FileSandbox::Read(Pfad("photo.jpg")), "new data");
        std::string kommentar;
        EXPECT_EQ(pv::files::ReadFinderComment(Pfad("photo.jpg"), kommentar), noErr);
        EXPECT_EQ(kommentar, "keep me");
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&ziel_, &info), noErr);
        EXPECT_EQ(info.fdType, FourCC("BMP "));  // the written file's type
        EXPECT_EQ(info.fdFlags, 0x0002);         // the old file's flags
        // A JPEG keeps its IPTC data inside: the IPTC step adds no resources.
        EXPECT_TRUE(Ressourcen(ziel_).empty());
    }
}

TEST_F(FileReplacement, CreatorFollowsTheCreatorKind) {
    struct Fall {
        SInt32 art;
        OSType creator;
    };
    const Fall faelle[] = {{0, FourCC("PXVN")}, {1, FourCC("8BIM")}, {2, FourCC("ABCD")}, {3, FourCC("????")},
                           {7, FourCC("8BIM")}};
    for (const Fall& f : faelle) {
        G_origingParameterPtr->Savecreatorkind = f.art;
        Zweidateien({});
        ASSERT_EQ(Ersetzen(), noErr) << f.art;
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&ziel_, &info), noErr);
        EXPECT_EQ(info.fdCreator, f.creator) << f.art;
        EXPECT_EQ(info.fdType, FourCC("BMP ")) << f.art;
    }
}

TEST_F(FileReplacement, OldResourcesAreCarriedOverExceptThoseASaveWritesAnew) {
    const std::vector<TestType> alt = {
        {FourCC("icns"), {Res(-16455, "icon family")}},
        {FourCC("ICN#"), {Res(-16455, "icon")}},
        {FourCC("TEXT"), {Res(128, "iptc text"), Res(200, "notes", "mine")}},
        {FourCC("STR "), {Res(-16396, "creator")}},
        {FourCC("PICT"), {Res(5, "picture")}},
        {FourCC("pnot"), {Res(0, "preview note")}},
        // The rest a save writes anew, each beside a neighbour that is carried over.
        {FourCC("ANPA"), {Res(9999, "n1"), Res(10000, "iptc")}},
        {FourCC("STR#"), {Res(127, "n2"), Res(128, "strings")}},
        {FourCC("vers"), {Res(1, "n3"), Res(2, "version")}},
        {FourCC("icl8"), {Res(-16455, "x")}},
        {FourCC("icl4"), {Res(-16455, "x")}},
        {FourCC("ics#"), {Res(-16455, "x")}},
        {FourCC("ics8"), {Res(-16455, "x")}},
        {FourCC("ics4"), {Res(-16455, "x"), Res(-16454, "n4")}},
        {FourCC("clut"), {Res(128, "table"), Res(129, "n5")}},
        {FourCC("pltt"), {Res(128, "palette")}},
        {FourCC("PICT"), {Res(29876, "preview"), Res(29877, "n6")}},
        {FourCC("TEXT"), {Res(29876, "preview text")}},
    };
    const std::set<std::string> nachbarn = {"ANPA 9999 =n1", "STR# 127 =n2", "vers 1 =n3",
                                            "ics4 -16454 =n4", "clut 129 =n5", "PICT 29877 =n6"};
    const auto mit = [&](std::set<std::string> s) {
        s.insert(nachbarn.begin(), nachbarn.end());
        return s;
    };
    struct Fall {
        const char* was;
        SInt32 kopieren;       // "save copy original resource"
        SInt32 resourceflag;   // of the save settings
        std::vector<TestType> neu;  // what the written file carries itself
        std::set<std::string> erwartet;
    };
    const Fall faelle[] = {
        {"copied", 1, 1, {}, mit({"PICT 5 =picture", "TEXT 200 mine=notes"})},
        {"not asked for", 0, 1, {}, {}},
        {"resource flag off", 1, 0, {}, {}},
        {"the written file's own resources win",
         1,
         1,
         {{FourCC("PICT"), {Res(5, "new picture")}}},
         mit({"PICT 5 =new picture", "TEXT 200 mine=notes"})},
    };
    for (const Fall& f : faelle) {
        G_origingParameterPtr->Savecopyoriginalresource = f.kopieren;
        Speicherwortsetzen(einstellungen_, kResourceflag, f.resourceflag);
        Zweidateien(alt, f.neu);
        ASSERT_EQ(Ersetzen(), noErr) << f.was;
        EXPECT_EQ(Ressourcen(ziel_), f.erwartet) << f.was;
        EXPECT_EQ(FileSandbox::List(box_.Path("work")), (Names{"._photo.jpg", "photo.jpg"})) << f.was;
    }
}

TEST_F(FileReplacement, WithoutOldResourcesTheNewForkHoldsOnlyItsOwn) {
    ziel_ = Datei("photo.jpg", "old data", FourCC("JPEG"), FourCC("PXVN"));
    geschrieben_ = Datei("4711.tmp", "new data", FourCC("BMP "), FourCC("PXVN"), {},
                         {{FourCC("TEXT"), {Res(300, "own")}}});
    ASSERT_EQ(Ersetzen(), noErr);
    EXPECT_EQ(Ressourcen(ziel_), (std::set<std::string>{"TEXT 300 =own"}));
    EXPECT_TRUE(ausgabe_.empty()) << ausgabe_;
}

TEST_F(FileReplacement, ANewFileOnlyGetsTheIptcStep) {
    Zweidateien({});
    geschrieben_ = ziel_;
    ASSERT_EQ(Ersetzen(true), noErr);
    EXPECT_EQ(FileSandbox::Read(Pfad("photo.jpg")), "old data");
    EXPECT_EQ(FileSandbox::Read(Pfad("4711.tmp")), "new data");

    // A format without IPTC of its own gets the record in its resource fork.
    ziel_ = geschrieben_ = Datei("photo.gif", "new data", FourCC("GIFf"), FourCC("PXVN"));
    Initiptchdl(bild_->Iptcdaten);
    pv::iptc::Textsetzen(Iptcrecholen(bild_->Iptcdaten)->Caption, "Harbour");
    ASSERT_NE(G_saveprefsptr, nullptr);
    Speicherwortsetzen(*G_saveprefsptr, kResourceflag, 1);
    ASSERT_EQ(Ersetzen(true), noErr);
    Handle block = Iptcrecorderzeugen(bild_->Iptcdaten);
    ASSERT_NE(block, nullptr);
    const std::string iim(*block, std::size_t(GetHandleSize(block)));
    DisposeHandle(block);
    EXPECT_EQ(Ressourcen(ziel_), (std::set<std::string>{"ANPA 10000 =" + iim, "TEXT 128 =Harbour"}));
    EXPECT_EQ(FileSandbox::Read(Pfad("photo.gif")), "new data");
    Exitiptchdl(bild_->Iptcdaten);
}

TEST_F(FileReplacement, AFailedExchangeIsReportedAndReturned) {
    Zweidateien({});
    // A target whose format would get the IPTC record in its resource fork.
    ziel_ = Datei("photo.gif", "old data", FourCC("GIFf"), FourCC("PXVN"));
    Initiptchdl(bild_->Iptcdaten);
    pv::iptc::Textsetzen(Iptcrecholen(bild_->Iptcdaten)->Caption, "Harbour");
    ASSERT_NE(G_saveprefsptr, nullptr);
    Speicherwortsetzen(*G_saveprefsptr, kResourceflag, 1);
    FileSandbox::Write(Pfad("gone.tmp"), "x");
    geschrieben_ = FileSandbox::Spec(Pfad("gone.tmp"));
    std::remove(Pfad("gone.tmp").c_str());
    G_origingParameterPtr->Miscverboseconsole = 1;  // reports are logged
    const OSErr status = Ersetzen();
    EXPECT_EQ(status, fnfErr);
    EXPECT_NE(ausgabe_.find("[PV] Error: " + std::to_string(fnfErr)), std::string::npos) << ausgabe_;
    EXPECT_EQ(FileSandbox::Read(Pfad("photo.gif")), "old data");
    // No IPTC step after a failure: the target's resource fork got nothing.
    EXPECT_TRUE(Ressourcen(ziel_).empty());
    Exitiptchdl(bild_->Iptcdaten);
}

}  // namespace
