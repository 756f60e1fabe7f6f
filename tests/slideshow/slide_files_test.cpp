// The slide show's file operations on temporary folders: copying, moving and
// aliasing into folder slots (by the copy-and-move setting and the option
// key), free names, any UTF-8 name, the Trash (and what happens when it
// fails), renaming, and the entry leaving the list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvNames.h"
#include "bridges/PrvSound.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "slideshow/SlideCommands.h"
#include "slideshow/SlideFiles.h"
#include "slideshow_fixture.h"

namespace {

using pvtest::FileSandbox;
using pvtest::SlideshowFixture;
using Names = std::vector<std::string>;

class SlideFiles : public SlideshowFixture {
protected:
    static void Befehl(SInt32 n, bool option = false) { Slideshowfunktion(n, 0, option, Point{100, 100}); }
    static SInt16 LetzteMeldung() { return pv::alerts::LastReport().message; }
    // True when the file is an alias file of ours ('alis' 0 "Pixvane Alias"
    // and the alias flag).
    static bool Aliasdatei(const std::string& pfad) {
        FSSpec s = FileSandbox::Spec(pfad);
        FInfo info{};
        if (FSpGetFInfo(&s, &info) != noErr || !(info.fdFlags & 0x8000)) return false;
        const ResFileRefNum fork = FSpOpenResFile(&s, fsRdPerm);
        if (fork <= 0) return false;
        Handle h = Get1Resource(FourCC("alis"), 0);
        bool ok = h != nullptr;
        if (h) {
            ResID id = 0;
            ResType typ = 0;
            Str255 name;
            GetResInfo(h, &id, &typ, name);
            ok = name == Str255("Pixvane Alias");
        }
        CloseResFile(fork);
        return ok;
    }
};

// "browser copy  and move behaviour": 0 moves, 1 copies into slots 0-9 and
// moves into 10-29, 2 makes aliases, 3 copies only with the option key.
TEST_F(SlideFiles, SlotsCopyMoveOrAliasByTheSetting) {
    struct Fall {
        SInt32 verhalten;
        SInt32 slot;
        bool option;
        char was;  // 'c' copy, 'm' move, 'a' alias
    };
    const Fall faelle[] = {
        {0, 0, false, 'm'}, {1, 0, false, 'c'}, {1, 10, false, 'm'}, {2, 3, false, 'a'},
        {2, 25, true, 'a'}, {3, 0, true, 'c'},  {3, 0, false, 'm'},  {3, 12, true, 'c'},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(::testing::Message() << "behaviour " << f.verhalten << " slot " << f.slot << " option " << f.option);
        G_origingParameterPtr->Browsercopyandmovebehaviour = f.verhalten;
        const std::string ziel = Slot(f.slot, "slot" + std::to_string(&f - faelle));
        Show({"a.jpg", "b.jpg", "c.jpg"}, 1);
        Befehl(kSlideordner + f.slot, f.option);
        EXPECT_EQ(Dateien(ziel), Names{"b.jpg"});
        if (f.was == 'm') {
            EXPECT_FALSE(FileSandbox::Exists(At("b.jpg")));
            EXPECT_EQ(Namen(), (Names{"a.jpg", "c.jpg"}));
            EXPECT_EQ(FileSandbox::Read(ziel + "/b.jpg"), "b.jpg");
        } else {
            EXPECT_EQ(FileSandbox::Read(At("b.jpg")), "b.jpg");
            EXPECT_EQ(Namen(), (Names{"a.jpg", "b.jpg", "c.jpg"}));
            EXPECT_EQ(Aliasdatei(ziel + "/b.jpg"), f.was == 'a');
            if (f.was == 'c') EXPECT_EQ(FileSandbox::Read(ziel + "/b.jpg"), "b.jpg");
        }
        EXPECT_TRUE(Offen());
        EXPECT_TRUE(G_slideshowrec.Dateiengeaendert);
        DisposeWindow(G_slideshowrec.Showfenster);
        G_slideshowrec = Slideshowrec{};
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) FileSandbox::Write(At(n), n);
    }
}

// Names Linux allows but an FSSpec cannot hold (long, accented,
// Japanese, quotes, a leading dash) arrive under their own names.
TEST_F(SlideFiles, AnyUtf8NameIsCopiedMovedAndAliasedUnderItsName) {
    const std::string lang = "-Ein \"sehr\" langer Name mit Umlauten äöü und 写真 der über 63 Bytes hinausgeht.jpg";
    G_origingParameterPtr->Browsercopyandmovebehaviour = 1;
    const std::string kopie = Slot(0, "copies");
    const std::string weg = Slot(10, "moved");
    const std::string aliase = Slot(30, "aliases");
    Show({lang, "写真.jpg"}, 0);
    Befehl(kSlideordner + 0);
    EXPECT_EQ(Dateien(kopie), Names{lang});
    Befehl(kSlidealias);
    EXPECT_EQ(Dateien(aliase), Names{lang});
    EXPECT_TRUE(Aliasdatei(aliase + "/" + lang));
    Befehl(kSlideordner + 10);
    EXPECT_EQ(Dateien(weg), Names{lang});
    EXPECT_EQ(FileSandbox::Read(weg + "/" + lang), lang);
    EXPECT_EQ(Dateien(dir_), Names{"写真.jpg"});
    ASSERT_EQ(G_dateianz, 0);
    Befehl(kSlideordner + 10);
    EXPECT_EQ(Dateien(weg), (Names{lang, "写真.jpg"}));
    EXPECT_FALSE(Offen());  // the last slide went: the show ends
}

// With "slideshow automatic rename" a taken name gets _1, then _1_2 and so
// on; the alias command never replaces a file of the same name.
TEST_F(SlideFiles, FreeNamesAndNoReplacedAlias) {
    G_origingParameterPtr->Browsercopyandmovebehaviour = 1;
    G_origingParameterPtr->Slideshowautomaticrename = 1;
    const std::string ziel = Slot(0, "copies");
    const std::string aliase = Slot(30, "aliases");
    FileSandbox::Write(aliase + "/x.jpg", "mine");
    Show({"x.jpg"});
    for (int i = 0; i < 3; ++i) Befehl(kSlideordner);
    EXPECT_EQ(Dateien(ziel), (Names{"x.jpg", "x_1.jpg", "x_1_2.jpg"}));
    Befehl(kSlidealias);
    EXPECT_EQ(FileSandbox::Read(aliase + "/x.jpg"), "mine");
    EXPECT_EQ(Dateien(aliase), Names{"x.jpg"});
}

// With "custom sound effects" on, a made alias is confirmed with the short
// sound of the application's resources; off, or when no alias was made,
// nothing plays.
TEST_F(SlideFiles, AnAliasIsConfirmedBySoundOnlyWhenSoundEffectsAreOn) {
    Handle h = GetResource(FourCC("snd "), -16504);
    ASSERT_NE(h, nullptr);
    std::vector<SInt16> samples;
    SInt32 rate = 0, channels = 0;
    ASSERT_TRUE(PrvDecodeSndResource(reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h)), samples, rate,
                                     channels));
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 1);
    EXPECT_GT(samples.size(), 1000u);

    const SInt32 vorher = G_origingParameterPtr->Customsoundeffects;
    const std::string aliase = Slot(30, "aliases");
    Show({"a.jpg", "b.jpg"}, 0);
    struct Fall {
        bool effekte;
        const char* bild;
        SInt32 toene;
    };
    for (const Fall& f : {Fall{false, "a.jpg", 0}, Fall{true, "b.jpg", 1}, Fall{true, "b.jpg", 0}}) {
        SCOPED_TRACE(::testing::Message() << f.effekte << " " << f.bild);
        G_origingParameterPtr->Customsoundeffects = f.effekte ? 1 : 0;
        G_slideshowrec.Aktindex = std::string(f.bild) == "a.jpg" ? 0 : 1;
        G_slideshowrec.Vorbereitindex = G_slideshowrec.Aktindex + 1;
        const SInt32 gespielt = PrvSoundEffectsStarted();
        Befehl(kSlidealias);
        EXPECT_TRUE(FileSandbox::Exists(aliase + "/" + f.bild));
        EXPECT_EQ(PrvSoundEffectsStarted() - gespielt, f.toene);  // the third finds its alias there
    }
    G_origingParameterPtr->Customsoundeffects = vorher;
}

// A slot without folder, a folder that is gone and the file's own folder
// are reported and change nothing.
TEST_F(SlideFiles, SlotsThatCannotTakeTheFile) {
    G_origingParameterPtr->Browsercopyandmovebehaviour = 0;
    const std::string weg = Slot(1, "gone");
    Show({"a.jpg", "b.jpg"});
    Befehl(kSlideordner + 4);
    EXPECT_EQ(LetzteMeldung(), kSlotohneordnermeldung);
    std::filesystem::remove_all(weg);
    Befehl(kSlideordner + 1);
    EXPECT_EQ(LetzteMeldung(), kSlotnichtgefundenmeldung);
    AliasHandle& eigen = G_folderptr->Slideshowmovefolder[2];
    ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(dir_), eigen), noErr);
    Befehl(kSlideordner + 2);
    EXPECT_EQ(LetzteMeldung(), kSchonimordnermeldung);
    EXPECT_EQ(Dateien(dir_), (Names{"a.jpg", "b.jpg"}));
    EXPECT_EQ(Namen(), (Names{"a.jpg", "b.jpg"}));
}

// A move deletes the original only after the whole file arrived: a file too
// large for the copy routine stays where it is, and no part of it is left
// in the folder.
TEST_F(SlideFiles, AMoveThatCannotCopyEverythingKeepsTheOriginal) {
    G_origingParameterPtr->Browsercopyandmovebehaviour = 0;
    const std::string ziel = Slot(0, "target");
    Show({"a.jpg", "big.jpg"}, 1);
    ASSERT_EQ(truncate(At("big.jpg").c_str(), 3LL << 30), 0);  // sparse, 3 GB
    Befehl(kSlideordner);
    EXPECT_TRUE(FileSandbox::Exists(At("big.jpg")));
    EXPECT_EQ(std::filesystem::file_size(At("big.jpg")), 3ULL << 30);
    EXPECT_EQ(FileSandbox::List(ziel), Names{});
    EXPECT_EQ(Namen(), (Names{"a.jpg", "big.jpg"}));
}

// To the Trash: the file goes to $XDG_DATA_HOME/Trash, the follower is
// shown; the last slide going ends the show. When the Trash cannot take
// the file it is deleted only when the user says so.
TEST_F(SlideFiles, TrashAndItsFailure) {
    Show({"a.jpg", "b.jpg", "c.jpg"}, 1);
    Befehl(kSlidepapierkorb);
    EXPECT_EQ(Dateien(box_.Path("data/Trash/files")), Names{"b.jpg"});
    EXPECT_EQ(Namen(), (Names{"a.jpg", "c.jpg"}));
    EXPECT_EQ(G_slideshowrec.Aktindex, 1);
    EXPECT_TRUE(G_slideshowrec.Dateiengeaendert);
    // The Trash made impossible: a file where its folder would be.
    std::filesystem::remove_all(box_.Path("data/Trash"));
    FileSandbox::Write(box_.Path("data/Trash"), "in the way");
    Befehl(kSlidepapierkorb);  // alert 513 answers its default: keep
    EXPECT_EQ(Dateien(dir_), (Names{"a.jpg", "c.jpg"}));
    EXPECT_EQ(Namen(), (Names{"a.jpg", "c.jpg"}));
    pv::alerts::AnswerAlertsWith(2);  // "Delete Now"
    Befehl(kSlidepapierkorb);
    EXPECT_EQ(Dateien(dir_), (Names{"a.jpg"}));
    EXPECT_FALSE(Offen());  // c was the last slide
}

// The rename dialog: a new name renames the file, also one that differs in
// letter case alone (another name on Linux); the very same name renames
// nothing. The old name's line shows the whole name in
// its own characters; the field (a Mac Roman text edit) shows characters Mac
// Roman lacks as '?', and where the user left them alone the file keeps them.
TEST_F(SlideFiles, Rename) {
    Show({"a写真 alt.jpg", "b.jpg"});
    std::string getippt;
    std::string gezeigt, altzeile;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Str255 t;
        Itemtextholen(d, 6, t);
        gezeigt = t.str();
        ControlRef zeile = nullptr;
        altzeile = GetDialogItemAsControl(d, 4, &zeile) == noErr ? pv::ui::StaticTextUtf8(zeile) : "(no item)";
        ItemTextSetzen(d, 6, Str255(getippt));
    });
    getippt = "a?? Ferien.jpg";
    pv::ui::driver::AnswerNextModal(1);
    Befehl(kSlideumbenennen);
    EXPECT_EQ(gezeigt, "a?? alt.jpg");
    EXPECT_EQ(altzeile, "a写真 alt.jpg");
    EXPECT_EQ(Dateien(dir_), (Names{"a写真 Ferien.jpg", "b.jpg"}));
    Dateinamenrec* e = Slideeintrag(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Langernamegueltig, 1);
    EXPECT_EQ(PrvPStringTextToUTF8(e->Anzeigename.view()), "a写真 Ferien.jpg") << "the entry's display name";
    getippt = "a?? Ferien.jpg";
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_FALSE(Slideumbenennen(e));
    EXPECT_EQ(Dateien(dir_), (Names{"a写真 Ferien.jpg", "b.jpg"}));
    getippt = "A?? FERIEN.JPG";
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_TRUE(Slideumbenennen(e));
    EXPECT_EQ(Dateien(dir_), (Names{"A写真 FERIEN.JPG", "b.jpg"}));
    getippt = "Neu.jpg";
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Slideumbenennen(e));
    EXPECT_EQ(Dateien(dir_), (Names{"A写真 FERIEN.JPG", "b.jpg"}));
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_TRUE(Slideumbenennen(e));
    EXPECT_EQ(Dateien(dir_), (Names{"Neu.jpg", "b.jpg"}));
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
}

// Removing the entry at index i lowers the prepare index when it is at most
// i + 1 and leaves a larger one alone; the unshuffled links skip it.
TEST_F(SlideFiles, RemovingAnEntryFromTheList) {
    struct Fall {
        SInt32 index;
        SInt32 vorbereitet;
        SInt32 erwartet;
    };
    for (const Fall& f : {Fall{1, 2, 1}, Fall{1, 1, 0}, Fall{1, 3, 3}, Fall{0, 0, -1}}) {
        Show({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
        Dateinamenrec* a = Slideeintrag(0);
        Dateinamenrec* weg = Slideeintrag(f.index);
        a->Zufallnaechster = weg;
        weg->Zufallnaechster = Slideeintrag(3);
        G_slideshowrec.Vorbereitindex = f.vorbereitet;
        Slideausliste(weg);
        EXPECT_EQ(G_dateianz, 2);
        EXPECT_EQ(G_slideshowrec.Vorbereitindex, f.erwartet) << f.index << " " << f.vorbereitet;
        if (f.index != 0) EXPECT_EQ(a->Zufallnaechster, Slideeintrag(2));
        DisposeWindow(G_slideshowrec.Showfenster);
        G_slideshowrec = Slideshowrec{};
    }
}

}  // namespace
