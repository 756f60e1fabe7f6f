// The batch functions' parameter dialogs: settings are written only on the
// accepting item (item 2 of the TIFF offset dialog), every kind of item goes
// to its setting, the remove-metadata dialog leaves "metadata verify iptc"
// at 0, the multiple-size dialog shows algorithm 2 for 0, and the popups of
// rename patterns and IPTC templates list the folder's files newest first.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchParameterDialogs.h"
#include "batch/CutOuts.h"
#include "cut_out_settings.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/SlideshowSettings.h"
#include "support/open_documents.h"

namespace {

using pvtest::FileSandbox;

class BatchParameterDialogs : public pvtest::Dokumenttest {
protected:
    // Answers the dialog with `antworten`, running `tun` on it at the first.
    static bool Lauf(const std::function<bool()>& dialog, std::vector<DialogItemIndex> antworten,
                     std::function<void(DialogRef)> tun = nullptr) {
        bool erst = true;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (erst && tun) tun(d);
            erst = false;
        });
        for (DialogItemIndex a : antworten) pv::ui::driver::AnswerNextModal(a);
        const bool ok = dialog();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        return ok;
    }
    static std::function<void(DialogRef)> Texte(std::vector<std::pair<SInt16, const char*>> t) {
        return [t](DialogRef d) {
            for (const auto& [item, text] : t) ItemTextSetzen(d, item, Str255(text));
        };
    }
};

TEST_F(BatchParameterDialogs, SettingsChangeOnlyOnTheAcceptingItem) {
    Parameterrec& p = *G_origingParameterPtr;
    // Concatenation: numbers and a radio group.
    p.Batchconcatxcount = 1;
    p.Batchconcatycount = 1;
    p.Batchconcatkind = 0;
    EXPECT_FALSE(Lauf(Concatparameter, {9, 2}, Texte({{5, "3"}, {6, "4"}})));
    EXPECT_EQ(p.Batchconcatxcount, 1);
    EXPECT_EQ(p.Batchconcatkind, 0);
    EXPECT_TRUE(Lauf(Concatparameter, {9, 1}, Texte({{5, "3"}, {6, "4"}})));
    EXPECT_EQ(p.Batchconcatxcount, 3);
    EXPECT_EQ(p.Batchconcatycount, 4);
    EXPECT_EQ(p.Batchconcatkind, 2);
    // The TIFF offset dialog accepts with item 2, cancels with item 1.
    p.Batchtiffoffset = 8;
    EXPECT_FALSE(Lauf(Tiffoffsetoptionen, {1}, Texte({{4, "4096"}})));
    EXPECT_EQ(p.Batchtiffoffset, 8);
    EXPECT_TRUE(Lauf(Tiffoffsetoptionen, {2}, Texte({{4, "4096"}})));
    EXPECT_EQ(p.Batchtiffoffset, 4096);
    // A creator code from the first four characters of the text.
    p.Batchchangecreator = FourCC("ABCD");
    EXPECT_TRUE(Lauf(Changecreatorparameter, {1}, Texte({{4, "8BIMxyz"}})));
    EXPECT_EQ(p.Batchchangecreator, FourCC("8BIM"));
    // The IPTC export flags: field 21 has no item and keeps its value.
    for (SInt32& f : p.Ipctexportarray) f = 0;
    p.Ipctexportarray[21] = 1;
    p.Iptcexportencoding = 0;
    EXPECT_TRUE(Lauf(Iptcexportparameter, {4, 24, 33, 36, 31, 1}, Texte({{40, ";"}})));
    EXPECT_EQ(p.Ipctexportarray[0], 1);
    EXPECT_EQ(p.Ipctexportarray[20], 1);
    EXPECT_EQ(p.Ipctexportarray[21], 1);
    EXPECT_EQ(p.Ipctexportarray[22], 1);
    EXPECT_EQ(p.Ipctexportarray[25], 1);
    EXPECT_EQ(p.Ipctexportarray[1], 0);
    EXPECT_EQ(p.Iptcexportencoding, 0);  // no effect here: its radio buttons are inactive
    EXPECT_EQ(p.Listseparator.str(), ";");
}

TEST_F(BatchParameterDialogs, RemoveMetadataAndMultipleSizesRules) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Metadataverifyiptc = 1;
    p.Batchmetadata2 = 1;
    bool versteckt = false;
    EXPECT_FALSE(Lauf([] { return Removemetadataparameter(nullptr); }, {2}, [&](DialogRef d) {
        const Rect r = Itemrechteck(d, 11);
        versteckt = r.left > 8000;
    }));
    EXPECT_TRUE(versteckt);
    EXPECT_EQ(p.Metadataverifyiptc, 0);
    p.Batchmetadata1 = 0;
    p.Metadataremoveapp14 = 1;
    EXPECT_TRUE(Lauf([] { return Removemetadataparameter(nullptr); }, {4, 13, 1}));
    EXPECT_EQ(p.Batchmetadata1, 1);
    EXPECT_EQ(p.Metadataremoveapp14, 0);
    EXPECT_EQ(p.Batchmetadata2, 1);
    EXPECT_EQ(p.Metadataverifyiptc, 0);

    p.Multiscalealgorithm = 0;
    p.Multiscaleinsertchar = '_';
    SInt16 gezeigt = 0;
    EXPECT_TRUE(Lauf(Multiscaleparameter, {3 + 8, 1}, [&](DialogRef d) {
        gezeigt = Popupcontrolwertholen(d, 73);
        ItemTextSetzen(d, 4 + 8, Str255("640"));
        ItemTextSetzen(d, 10 + 8, Str255("-small"));
        ItemTextSetzen(d, 70, Str255("-x"));
    }));
    EXPECT_EQ(gezeigt, 2);
    EXPECT_EQ(p.Multiscalealgorithm, 2);
    EXPECT_EQ(p.Multiscalewidth[1], 640);
    EXPECT_EQ(p.Multiscaleaddtoname[1].str(), "-small");
    EXPECT_EQ(p.Multiscaleinsertchar, '-');
}

// Rename patterns: files a, b, c of type 'renx' in the Rename folder come
// out c, b, a before the three fixed entries; an alias, an invisible file
// and a file of another type are not listed; the named one is chosen.
TEST_F(BatchParameterDialogs, PatternPopupListsTheFolderNewestFirst) {
    FileSandbox box;
    const std::string ordner = box.Support() + "/Rename";
    struct Datei {
        const char* name;
        OSType typ;
        UInt16 flags;
    };
    for (const Datei& f : {Datei{"a", FourCC("renx"), 0}, Datei{"b", FourCC("renx"), 0}, Datei{"c", FourCC("renx"), 0},
                           Datei{"d alias", FourCC("renx"), kIsAlias}, Datei{"e hidden", FourCC("renx"), kIsInvisible},
                           Datei{"f text", FourCC("TEXT"), 0}}) {
        FileSandbox::Write(ordner + "/" + f.name, "x");
        FSSpec s = FileSandbox::Spec(ordner + "/" + f.name);
        FInfo fi;
        ASSERT_EQ(FSpGetFInfo(&s, &fi), noErr);
        fi.fdType = f.typ;
        fi.fdFlags |= f.flags;
        ASSERT_EQ(FSpSetFInfo(&s, &fi), noErr);
    }
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(475, position);
    ASSERT_NE(d, nullptr);
    SInt16 item = 0;
    for (SInt16 i = 1; i <= CountDITL(d) && !item; ++i) {
        MenuRef m = Popupmenuhandleholen(d, i);
        if (m && GetMenuID(m) == 31015) item = i;
    }
    ASSERT_GT(item, 0);
    MenuRef m = Popupmenuhandleholen(d, item);
    while (CountMenuItems(m) > 0) DeleteMenuItem(m, 1);
    for (const char* t : {"old", "Save Pattern...", "Delete Pattern..."}) AppendMenu(m, Str255(t).data);
    Rebuildliste(Str255("B"), d, item, false);
    std::vector<std::string> namen;
    for (SInt16 i = 1; i <= CountMenuItems(m); ++i) {
        Str255 t;
        GetMenuItemText(m, i, t);
        namen.push_back(t.str());
    }
    EXPECT_EQ(namen, (std::vector<std::string>{"c", "b", "a", "old", "Save Pattern...", "Delete Pattern..."}));
    EXPECT_EQ(GetControl32BitValue(DialogControlHandleHolen(d, item)), 2);
    EXPECT_EQ(GetControl32BitMaximum(DialogControlHandleHolen(d, item)), 6);
    Rebuildliste(Str255(), d, item, true);
    EXPECT_EQ(CountMenuItems(m), 3);
    ModalLoeschen(d, position);
}

// The movie export settings (dialog 177) and the cut-out settings (dialog
// 4063): OK waits for a usable size or for both background pictures,
// seconds per image become the movie's frame rate, and the background-music
// flag goes to the slideshow settings.
class MovieAndCutoutDialogs : public BatchParameterDialogs {
protected:
    void SetUp() override {
        BatchParameterDialogs::SetUp();
        speicher_ = *G_saveprefsptr;
        diashow_ = *G_slideshowsettingsptr;
        sicher_ = std::make_unique<pvtest::FreistellereinstellungenSicher>();
    }
    void TearDown() override {
        sicher_.reset();
        *G_slideshowsettingsptr = diashow_;
        *G_saveprefsptr = speicher_;
        BatchParameterDialogs::TearDown();
    }
    FileSandbox box;

private:
    Speichereinstellungen speicher_{};
    Slideshowsettingsrec diashow_{};
    std::unique_ptr<pvtest::FreistellereinstellungenSicher> sicher_;
};

TEST_F(MovieAndCutoutDialogs, MovieSettingsAreStoredOnAcceptOnly) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savemoviewidth = 5;
    p.Savemovieheight = 240;
    p.Savemoviesize2 = 0;
    p.Savemovieflatten = 0;
    Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, 2 << 16);
    G_slideshowsettingsptr->Hintergrundmusik = 0;
    bool okan = true;
    std::string sekunden;
    auto Aendern = [&](DialogRef d) {
        okan = Controlflagholen(d, 1);
        Str255 t;
        Itemtextholen(d, 46, t);
        sekunden = t.str();
        ItemTextSetzen(d, 8, Str255("320"));
        ItemTextSetzen(d, 46, Str255("0.25"));
        Controlstatussetzen(d, 4, true);
        Controlstatussetzen(d, 37, true);
    };
    EXPECT_FALSE(Lauf([] { return Movieparameter(true); }, {2}, Aendern));
    // A width below 10 keeps OK off; half a second per image at 2 frames a second.
    EXPECT_FALSE(okan);
    EXPECT_EQ(sekunden.substr(0, 3), "0.5");
    EXPECT_EQ(p.Savemoviewidth, 5);
    EXPECT_EQ(p.Savemovieflatten, 0);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpFilmbildrate), 2 << 16);
    EXPECT_EQ(Slideshowsettingswert(124), 0);

    EXPECT_TRUE(Lauf([] { return Movieparameter(true); }, {1}, Aendern));
    EXPECT_EQ(p.Savemoviewidth, 320);
    EXPECT_EQ(p.Savemovieflatten, 1);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpFilmbildrate), 4 << 16);
    EXPECT_EQ(Slideshowsettingswert(124), 1);
}

// Settings without effect on this system (movie frames are always made in
// millions of colours; the IPTC text export always writes UTF-8): their
// controls stay inactive before every wait, a hit changes nothing, the
// stored value survives accepting, and the help tag says why.
TEST_F(MovieAndCutoutDialogs, SettingsWithoutEffectHereAreInactiveAndSaySo) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savemoviewidth = 320;
    p.Savemovieheight = 240;
    p.Savemoviedepth = 3;  // would enable the colour table popup
    p.Savemoviedither = 0;
    p.Batchmoviecolortable = 1;
    p.Iptcexportencoding = 0;
    p.Displayshowtooltips = 1;
    struct Fall {
        std::function<bool()> dialog;
        SInt16 id;
        std::vector<SInt16> items;
        std::vector<DialogItemIndex> antworten;
    };
    const Fall faelle[] = {
        {[] { return Movieparameter(true); }, 177, {7, 18, 20}, {18, 7, 20, 18, 1}},
        {Iptcexportparameter, 4016, {30, 31}, {31, 30, 31, 1}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.id);
        int gesehen = 0, aktiv = 0;
        std::vector<std::string> tags;  // as the Help Manager asks for them
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            ++gesehen;
            for (SInt16 i : f.items) aktiv += Controlflagholen(d, i) ? 1 : 0;
            if (gesehen > 1) return;
            // The modal dialogs' help callback, as the program installs it.
            HMSetHelpTagsDisplayed(true);
            HMInstallWindowContentCallback(GetDialogWindow(d), NewHMWindowContentUPP(Modalhelpproc));
            SetPortDialogPort(d);
            for (SInt16 i : f.items) {
                const Rect r = Itemrechteck(d, i);
                Point p{SInt16((r.top + r.bottom) / 2), SInt16(r.left + 4)};
                LocalToGlobal(&p);
                HMHelpContentRec tag{};
                tags.push_back(pv::ui::HelpTagAt(p, &tag) ? tag.content[0].tagString.str() : std::string());
            }
        });
        for (DialogItemIndex a : f.antworten) pv::ui::driver::AnswerNextModal(a);
        EXPECT_TRUE(f.dialog());
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(gesehen, int(f.antworten.size()));
        EXPECT_EQ(aktiv, 0);
        pv::ui::detail::ResetHelpTags();
        ASSERT_EQ(tags.size(), f.items.size());
        for (const std::string& t : tags) EXPECT_EQ(t.rfind("No effect here: ", 0), 0u) << t;
    }
    EXPECT_EQ(p.Savemoviedepth, 3);
    EXPECT_EQ(p.Savemoviedither, 0);
    EXPECT_EQ(p.Batchmoviecolortable, 1);
    EXPECT_EQ(p.Iptcexportencoding, 0);
}

TEST_F(MovieAndCutoutDialogs, CutoutSettingsNeedBothBackgrounds) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Bscale0 = 80;
    p.Bscalequality = 90;
    p.Bscalemoebelmodus = 0;
    bool okan = true;
    auto Aendern = [&](DialogRef d) {
        okan = Controlflagholen(d, 1);
        ItemTextSetzen(d, 3, Str255("800"));
        ItemTextSetzen(d, 7, Str255("_gross"));
        ItemTextSetzen(d, 28, Str255("250"));
    };
    EXPECT_FALSE(Lauf(Freistellerparameter, {37, 2}, Aendern));
    EXPECT_FALSE(okan);
    EXPECT_EQ(p.Bscale0, 80);
    EXPECT_EQ(p.Bscalemoebelmodus, 0);

    pvtest::FileSandbox::Write(box.Path("quer.tif"), "x");
    pvtest::FileSandbox::Write(box.Path("hoch.tif"), "x");
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(box.Path("quer.tif")), G_folderptr->Backgroundlandscape), noErr);
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(box.Path("hoch.tif")), G_folderptr->Backgroundportrait), noErr);
    EXPECT_TRUE(Lauf(Freistellerparameter, {37, 1}, Aendern));
    EXPECT_TRUE(okan);
    EXPECT_EQ(p.Bscale0, 800);
    EXPECT_EQ(G_prefstrptr->str[116].str(), "_gross");
    EXPECT_EQ(p.Bscalequality, 100);  // kept within 1 to 100
    EXPECT_EQ(p.Bscalemoebelmodus, 1);
}

}  // namespace
