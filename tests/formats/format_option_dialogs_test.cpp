// The per-format options dialogs, the split dialog and the movie-frame
// options, each opened through the program's own dialog resources and
// answered with the headless dialog driver: what each shows of the stored
// settings, what OK stores after clicks and typing, and that Cancel stores
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "prefs/SaveCodes.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/FormatOptionDialogsSeam.h"
#include "formats/core/SaveOptions.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/dialog_test_support.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

using PR = Parameterrec;
using SE = Speichereinstellungen;
using pv::formatoptions::detail::ScopedDialogWatch;

// The bytes of a record, to see that nothing in it changed.
template <typename T>
std::vector<UInt8> Bytes(const T& t) {
    // Copies the raw object, padding included, so T must be trivially copyable. Comparing two
    // copies then catches a change in any field, also in ones no test names.
    std::vector<UInt8> v(sizeof(T));
    std::memcpy(v.data(), &t, sizeof(T));
    return v;
}

// What a dialog showed when it was ready.
struct Gesehen {
    // The dialog's resource ID. The tests compare it first, since item numbers mean something only
    // within one particular dialog.
    SInt16 id = 0;
    // Keyed by item number. An item without a control gets no entry in this map or the next ones,
    // so reading it with at() throws and fails the test.
    std::map<SInt16, SInt16> werte;
    std::map<SInt16, std::string> texte;
    std::map<SInt16, bool> sichtbar, aktiv;
    std::string titel;
    Rect fenster{};
};

// Takes a snapshot of the dialog by walking its items, because the dialog is gone by the time a
// test looks at the result. It has to run before typing and clicks take effect, or it would show
// the edits instead of the stored settings.
Gesehen Ansehen(DialogRef d) {
    Gesehen g;
    g.id = GetDialogID(d);
    // Dialog items count from 1, and CountDITL is itself a valid item number, hence the <=.
    for (SInt16 i = 1; i <= CountDITL(d); ++i) {
        ControlRef c = DialogControlHandleHolen(d, i);
        // Items without a control are passed over. They are missing from the maps rather than
        // recorded as zero or hidden.
        if (!c) continue;
        g.werte[i] = GetControlValue(c);
        g.sichtbar[i] = IsControlVisible(c);
        g.aktiv[i] = IsControlActive(c);
        Str255 t;
        // The item's own text is tried first. If it is empty the control's title is taken, so one
        // map serves edit fields, labels and buttons. A field that is really empty can still end
        // up as "".
        Itemtextholen(d, i, t);
        if (t.empty()) Controltextholen(d, i, t);  // a button's title
        g.texte[i] = t.str();
    }
    Str255 titel;
    GetWTitle(GetDialogWindow(d), titel);
    g.titel = titel.str();
    GetWindowPortBounds(GetDialogWindow(d), &g.fenster);
    return g;
}

// Keeps copies of the three global settings records and writes them back after each test, so a
// test may change the live records freely. The copies also serve as the common starting point for
// each row of the table test. Other global state, such as the dialog positions, is not covered and
// must be restored by the test that changes it.
class FormatOptionDialogs : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        // The base class goes first, so the copies below hold the records as its set-up left them.
        DialogEngineTest::SetUp();
        p_ = *G_origingParameterPtr;
        s_ = *G_saveprefsptr;
        t_ = *G_prefstrptr;
    }
    void TearDown() override {
        *G_origingParameterPtr = p_;
        *G_saveprefsptr = s_;
        *G_prefstrptr = t_;
        // The base class is torn down last, after the records have their old contents back.
        DialogEngineTest::TearDown();
    }
    // Queues the typing, the clicks and the closing item, runs `dialog` and
    // answers what the first dialog showed.
    static Gesehen Laufen(const std::string& tippen, const std::vector<SInt16>& klicks, SInt16 schluss,
                          const std::function<void()>& dialog) {
        // Everything is queued before the dialog opens, because the modal call does not return
        // until it has been answered. Without typing nothing is queued.
        if (!tippen.empty()) pv::ui::driver::TypeText(tippen);
        for (SInt16 k : klicks) pv::ui::driver::AnswerNextModal(k);
        // The closing item must be queued last. Answers are used in order, and an OK or Cancel
        // ahead of a click would end the dialog before that click.
        pv::ui::driver::AnswerNextModal(schluss);
        Gesehen g;
        // A dialog can open further ones, as the slice options do, and the watch may then be
        // called again. The flag keeps the first snapshot from being overwritten by a
        // sub-dialog's.
        bool erster = true;
        // The watch holds references to g and erster, so it has to stay within this scope, around
        // the dialog call.
        ScopedDialogWatch watch([&](DialogRef d) {
            if (erster) g = Ansehen(d);
            erster = false;
        });
        dialog();
        return g;
    }
    PR p_{};
    SE s_{};
    Prefstrrec t_{};
};

// One row of the table test: which dialog to open, the settings it starts from, what it must show,
// what is done in it and what OK must have stored. The same row is also run with Cancel.
struct Zeile {
    const char* name;
    SInt16 code;
    // Passed on as the without-image flag: true stands for options for files in general or the
    // batch window, false for those of one image.
    bool ohnebild;
    SInt16 dialog;
    // Runs after the records are reset and before they are copied for the Cancel check, so its own
    // writes do not count as changes made by the dialog.
    std::function<void(PR&, SE&)> vorher;
    std::vector<std::pair<SInt16, SInt16>> werte;      // item: control value shown
    std::vector<std::pair<SInt16, std::string>> texte;  // item: text shown
    // Items that must be hidden or disabled as the dialog opens, before the row's clicks.
    std::vector<SInt16> versteckt, inaktiv;
    // A tab moves on to the next field: "12\t14" in the icon row fills x with 12 and y with 14.
    // The typing replaces the field's old text, so 300 over 128 gives 300.
    std::string tippen;
    std::vector<SInt16> klicks;
    // Called only in the OK pass. It gets two of the three records; a row that checks a preference
    // text reads the global itself.
    std::function<void(const PR&, const SE&)> nachher;  // after OK
};

SInt32 Sw(const SE& s, SInt32 stelle) { return Speicherwort(s, stelle); }

TEST_F(FormatOptionDialogs, EachDialogShowsItsSettingsStoresOnOkAndNothingOnCancel) {
    // The separator comes from the program, so the expected GIF delay text matches whatever
    // separator is in use.
    const std::string komma(1, Nachkommatrennzeichen());
    const Zeile zeilen[] = {
        {"PICT", kPictcode, false, 207,
         [](PR& p, SE&) { p.Savepictmethod = 1; p.Savedither = 1; p.Editcopyicc = 0; },
         {{3, 1}, {4, 0}, {6, 1}, {10, 0}}, {}, {}, {5}, "", {4, 6, 10},
         [](const PR& p, const SE&) {
             // Method 1 showed as item 3, and the click on item 4 stores 2. Items 6 and 10 are
             // switches, so one click turns the dither from 1 to 0 and the profile from 0 to 1.
             EXPECT_EQ(p.Savepictmethod, 2);
             EXPECT_EQ(p.Savedither, 0);
             EXPECT_EQ(p.Editcopyicc, 1);
         }},
        {"PICT resource", kPictresourcecode, false, 208,
         [](PR& p, SE&) {
             p.Savepictresourcemethod = 2;
             p.Savepictresourcecreator = FourCC("RSED");
             p.Savepictresourceuseindex = 2;
             p.Savepictresourcestartindex = 128;
             G_prefstrptr->str[19].assign("PICTs.rsrc");
         },
         {{4, 1}, {10, 1}, {9, 0}}, {{6, "RSED"}, {11, "128"}, {12, "PICTs.rsrc"}}, {}, {}, "300", {8, 7},
         [](const PR& p, const SE&) {
             // Index use 2 showed as item 10; the click on item 8 stores 0. The typed start index
             // is stored although that choice changed in the same run.
             EXPECT_EQ(p.Savepictresourceuseindex, 0);
             EXPECT_EQ(p.Savepictresourcestartindex, 300);
             EXPECT_EQ(p.Savepictresourceaddresource, 1);
             // The creator is shown as text in item 6 and read back from there on OK, so an
             // untouched field must give the same four characters.
             EXPECT_EQ(p.Savepictresourcecreator, FourCC("RSED"));
         }},
        {"TIFF for one image", kTiffcode, false, 200,
         [](PR& p, SE&) {
             p.Savetiffmethod = 3;
             p.Savetiffendianess = 1;
             p.Openfillorder = 0;
             p.Savetiffphotometric = 1;
             p.Savetiff16bit = 0;
         },
         {{5, 1}, {9, 1}, {10, 0}, {11, 0}, {12, 1}, {22, 1}, {30, 0}}, {}, {13, 19, 31, 32, 33}, {}, "",
         {10, 11, 8, 30},
         [](const PR& p, const SE&) {
             // In this group the item number is the method plus 2: the stored 3 showed as item 5,
             // and the click on item 8 stores 6.
             EXPECT_EQ(p.Savetiffmethod, 6);
             EXPECT_EQ(p.Savetiffendianess, 0);
             EXPECT_EQ(p.Openfillorder, 1);
             EXPECT_EQ(p.Savetiff16bit, 1);
             EXPECT_EQ(p.Savetiffphotometric, 1);
         }},
        {"TIFF from the batch window", kTiffcode, true, 200,
         [](PR& p, SE&) { p.Savetiffmultipage = 2; p.Savetiffnewafterfolderchange = 0; },
         {{33, 1}, {13, 0}}, {}, {}, {}, "", {31, 13},
         [](const PR& p, const SE&) {
             // Items 31 to 33 form one group. The stored 2 showed as item 33, and the click on
             // item 31 stores 0. These items are hidden in the row for one image.
             EXPECT_EQ(p.Savetiffmultipage, 0);
             EXPECT_EQ(p.Savetiffnewafterfolderchange, 1);
         }},
        {"GIF", kGifcode, false, 210,
         [](PR& p, SE&) { p.Savegifanimationdelay = 250; p.Savegifinterlace = 1; p.Savegifcolororder = 0; },
         {{4, 1}, {22, 1}}, {{11, "0" + komma + "250"}}, {}, {}, "1.5", {3, 23, 25},
         [](const PR& p, const SE&) {
             // The delay is stored in thousandths and edited as a decimal number: 250 shows as
             // 0.250 with the program's separator, and the typed 1.5 becomes 1500.
             EXPECT_EQ(p.Savegifanimationdelay, 1500);
             EXPECT_EQ(p.Savegifinterlace, 0);
             EXPECT_EQ(p.Savegifcolororder, 1);
         }},
        {"JIF", kJifcode, false, 210, [](PR&, SE&) {}, {}, {}, {5, 6, 7}, {}, "", {},
         [](const PR&, const SE&) {}},
        {"startup screen", kStartscreencode, false, 206,
         [](PR& p, SE&) { p.Savestartupscreenmethod = 2; p.Savestartupscreenwidth = 640; },
         {{3, 1}}, {{6, "640"}}, {}, {}, "2\t3", {3},
         [](const PR& p, const SE&) {
             // Item 3 was on for method 2, so the click switches it off and method 1 is stored.
             EXPECT_EQ(p.Savestartupscreenmethod, 1);
             // The typed 2 and 3 are both below the smallest size, and each is raised to 5.
             EXPECT_EQ(p.Savestartupscreenwidth, 5);
             EXPECT_EQ(p.Savestartupscreenheight, 5);
         }},
        {"BMP", kBmpcode, false, 211, [](PR& p, SE&) { p.Savebmpmethod = 1; p.Savebmpversion = 0; },
         {{4, 1}, {5, 1}}, {}, {}, {}, "", {6},
         [](const PR& p, const SE&) { EXPECT_EQ(p.Savebmpversion, 1); EXPECT_EQ(p.Savebmpmethod, 1); }},
        {"PSD", kPhotoshopcode, false, 4020,
         [](PR&, SE& s) {
             // The flags do not follow the item order: items 7, 8 and 9 belong to flag1, flag3 and
             // flag2. The differing start values would reveal a mix-up of the last two.
             Speicherwortsetzen(s, kSpPsdoption, 1);
             Speicherwortsetzen(s, kSpPsdflag1, 0);
             Speicherwortsetzen(s, kSpPsdflag3, 1);
             Speicherwortsetzen(s, kSpPsdflag2, 0);
         },
         {{4, 1}, {7, 0}, {8, 1}, {9, 0}}, {}, {}, {}, "", {3, 7, 8},
         [](const PR&, const SE& s) {
             EXPECT_EQ(Sw(s, kSpPsdoption), 0);
             EXPECT_EQ(Sw(s, kSpPsdflag1), 1);
             EXPECT_EQ(Sw(s, kSpPsdflag3), 0);
             EXPECT_EQ(Sw(s, kSpPsdflag2), 0);
         }},
        {"EPS, a method out of range opens clamped", kEpsfcode, false, 204,
         [](PR& p, SE&) { p.Saveepsmethod = 7; p.Saveepsjpegquality = 4; p.Saveepslineending = 1; },
         {{5, 1}, {10, 1}, {18, 1}}, {}, {}, {}, "", {3, 19},
         [](const PR& p, const SE&) {
             // The stored 7 opened with item 5 on, the last choice of the group, and the click on
             // item 3 stores 0. A clamped value may exist only in the dialog until OK: the Cancel
             // pass demands that the record still holds the 7. The RSB row makes no click, so
             // there OK itself writes the clamped 0 over -2.
             EXPECT_EQ(p.Saveepsmethod, 0);
             EXPECT_EQ(p.Saveepslineending, 2);
             EXPECT_EQ(p.Saveepsjpegquality, 4);
         }},
        {"PPM", kPpmcode, false, 4031, [](PR&, SE& s) { Speicherwortsetzen(s, kSpPnmmethode, 2); },
         {{4, 1}, {6, 0}}, {}, {}, {}, "", {3, 6},
         [](const PR&, const SE& s) {
             EXPECT_EQ(Sw(s, kSpPnmmethode), 1);
             EXPECT_EQ(Sw(s, kSpPnmflag), 1);
         }},
        {"SGI", kSgicode, false, 205, [](PR& p, SE&) { p.Savesgimethod = 4; }, {{6, 1}}, {}, {}, {}, "", {3},
         [](const PR& p, const SE&) { EXPECT_EQ(p.Savesgimethod, 1); }},
        {"PNG", kPngcode, false, 212,
         [](PR& p, SE&) {
             p.Savepngfilter = 5;
             p.Savepngstoreicc = 0;
             p.Savereducepngdepth = 1;
         },
         {{10, 1}, {17, 0}, {15, 1}}, {{5, "None"}, {9, "Paeth"}, {10, "Adaptive"}}, {15}, {18}, "", {4, 5},
         [](const PR& p, const SE&) {
             EXPECT_EQ(p.Savepnginterlace, 1);
             // Items 5 to 10 stand for filters 0 to 5, so the stored 5 showed as item 10 and the
             // click on item 5 gives 0.
             EXPECT_EQ(p.Savepngfilter, 0);
             // Its switch, item 15, is hidden here but was loaded with 1. OK must keep that value
             // and not clear it because the item cannot be seen.
             EXPECT_EQ(p.Savereducepngdepth, 1);
         }},
        {"raw data", kRawcode, false, 213,
         [](PR& p, SE& s) { p.Saverawrgbformat = 3; Speicherwortsetzen(s, kSpRawoption, 1); },
         {{19, 1}, {25, 1}}, {}, {}, {}, "", {25, 21, 3},
         [](const PR& p, const SE& s) {
             // Format 3 showed as item 19, and the click on item 21 stores 5: the item number is
             // the format plus 16.
             EXPECT_EQ(p.Saverawrgbformat, 5);
             EXPECT_EQ(Sw(s, kSpRawoption), 0);
             EXPECT_EQ(p.Saverawwidth, 1);
         }},
        {"ASCII", kAsciicode, false, 214, [](PR& p, SE&) {
             p.Saveasciimethod = 0;
             const char* endungen[4] = {"r", "g", "b", "pal"};
             for (int i = 0; i < 4; ++i) p.Unstored1720[i].assign(endungen[i]);
         },
         {{3, 0}}, {{5, "r"}, {7, "g"}, {9, "b"}}, {}, {}, "redchannel", {3},
         [](const PR& p, const SE&) {
             EXPECT_EQ(p.Saveasciimethod, 1);
             // The field takes five characters, so "redchannel" is cut to "redch". The next ending
             // stays "g", which shows that the surplus does not run into its field.
             EXPECT_EQ(p.Unstored1720[0].str(), "redch");
             EXPECT_EQ(p.Unstored1720[1].str(), "g");
         }},
        {"icon", kIconwandcode, false, 202, [](PR& p, SE&) { p.Saveiconwandx = 10; p.Saveiconwandwhite = 0; },
         {{8, 0}}, {{6, "10"}}, {}, {}, "12\t14", {8},
         [](const PR& p, const SE&) {
             EXPECT_EQ(p.Saveiconwandx, 12);
             EXPECT_EQ(p.Saveiconwandy, 14);
             EXPECT_EQ(p.Saveiconwandwhite, 1);
         }},
        {"handheld, item 21 leaves the other groups", kPalmcode, false, 224,
         [](PR& p, SE&) {
             p.Savefireviewercolors = 2;
             p.Savefireviewermethod = 1;
             p.Savetealpaintmethod = 1;
             p.Savetinyviewercompression = 0;
             p.Savepalmmethod = 5;
         },
         {{5, 1}, {11, 1}, {17, 1}, {20, 1}, {29, 1}}, {}, {}, {}, "", {21},
         [](const PR& p, const SE&) {
             // The dialog holds several independent groups. The click on item 21 may switch off
             // only its neighbour, item 20; the other four settings start with values other than
             // 0, so a wrongly reset group would show.
             EXPECT_EQ(p.Savetinyviewercompression, 1);
             EXPECT_EQ(p.Savefireviewercolors, 2);
             EXPECT_EQ(p.Savefireviewermethod, 1);
             EXPECT_EQ(p.Savetealpaintmethod, 1);
             EXPECT_EQ(p.Savepalmmethod, 5);
         }},
        {"HTML slices", kSlicecode, false, 215,
         [](PR& p, SE&) {
             p.Savesliceformat = 5;
             p.Saveslicecreator = FourCC("MOSS");
             G_prefstrptr->str[4].assign("images");
             G_prefstrptr->str[5].assign("part_");
             G_prefstrptr->str[6].assign("#000000");
         },
         {{11, 1}}, {{3, "images"}, {4, "part_"}, {5, "#000000"}, {15, "MOSS"}}, {}, {}, "pics", {10, 17},
         [](const PR& p, const SE&) {
             // Item numbers and format codes do not run in step here: item 11 stood for format 5,
             // while item 10 stores 0.
             EXPECT_EQ(p.Savesliceformat, 0);
             EXPECT_EQ(p.Saveonlysliceimages, 1);
             EXPECT_EQ(G_prefstrptr->str[4].str(), "pics");
             EXPECT_EQ(p.Saveslicecreator, FourCC("MOSS"));
         }},
        {"operator logo for files in general", kNolcode, true, 216,
         [](PR& p, SE&) { p.Openmnc = 262; p.Openmcc = 1; }, {}, {{3, "262"}, {4, "1"}}, {}, {}, "7\t9", {},
         [](const PR& p, const SE&) { EXPECT_EQ(p.Openmnc, 7); EXPECT_EQ(p.Openmcc, 9); }},
        {"ElectricImage", kElectricimagecode, false, 428, [](PR& p, SE&) { p.Saveelectricimagekind = 5; },
         {{4, 1}}, {}, {}, {}, "", {3}, [](const PR& p, const SE&) { EXPECT_EQ(p.Saveelectricimagekind, 0); }},
        {"SWF", kSwfcode, false, 225, [](PR& p, SE&) { p.Saveswfquality = 3; }, {{6, 1}}, {}, {}, {3}, "", {7},
         [](const PR& p, const SE&) { EXPECT_EQ(p.Saveswfquality, 4); }},
        {"PGPF", kPgpfcode, false, 227,
         [](PR& p, SE&) { p.Savesonycliemethod = 3; p.Openpgpfresize = 2; p.Savepalmusepalmcreator = 0; },
         {{4, 1}, {8, 1}, {10, 0}}, {}, {}, {}, "", {6, 10},
         [](const PR& p, const SE&) {
             EXPECT_EQ(p.Savesonycliemethod, 1);
             // The stored 2 showed as item 8, and the click on item 6 stores 0.
             EXPECT_EQ(p.Openpgpfresize, 0);
             EXPECT_EQ(p.Savepalmusepalmcreator, 1);
         }},
        {"SVG", kSvgcode, false, 220, [](PR& p, SE&) { p.Savesvgmethod = 9; }, {{5, 1}}, {}, {}, {}, "", {4},
         [](const PR& p, const SE&) { EXPECT_EQ(p.Savesvgmethod, 1); }},
        {"RSB", kRsbcode, false, 228, [](PR& p, SE&) { p.Saversbkind = -2; }, {{3, 1}}, {}, {}, {}, "", {},
         [](const PR& p, const SE&) { EXPECT_EQ(p.Saversbkind, 0); }},
        {"DDS", kDdscode, false, 485, [](PR& p, SE&) { p.Saveddsmethod = 8; }, {{6, 1}}, {}, {}, {}, "", {4},
         [](const PR& p, const SE&) { EXPECT_EQ(p.Saveddsmethod, 1); }},
        {"byte array, sizes clamped and made even", kBytearraycode, false, 229,
         [](PR& p, SE&) { p.Savebytearrayxsize = 7; p.Savebytearrayysize = 40; p.Savebytearraybgrorder = 1; },
         {{16, 1}}, {{6, "7"}, {7, "32"}}, {}, {}, "7\t1", {15, 17},
         [](const PR& p, const SE&) {
             // Odd sizes become even downwards: the typed 7 is stored as 6.
             EXPECT_EQ(p.Savebytearrayxsize, 6);
             // The stored 40 already showed as 32, the upper limit. The typed 1 is below the
             // smallest even size and is stored as 2.
             EXPECT_EQ(p.Savebytearrayysize, 2);
             EXPECT_EQ(p.Savebytearraybgrorder, 0);
             EXPECT_EQ(p.Saveimagelabonly8bit, 1);
         }},
    };
    // One empty image record serves every row, also those for files in general.
    auto eigen = std::make_unique<Bildrec>();
    for (const Zeile& z : zeilen) {
        // Both passes do the same typing and clicks and differ only in the closing item, so Cancel
        // is tested with real edits to throw away.
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(z.name) + (ok ? ", OK" : ", Cancel"));
            *G_origingParameterPtr = p_;
            *G_saveprefsptr = s_;
            *G_prefstrptr = t_;
            z.vorher(*G_origingParameterPtr, *G_saveprefsptr);
            // Copied after the row's preparation, so that a difference later can come only from
            // the dialog.
            const std::vector<UInt8> p0 = Bytes(*G_origingParameterPtr), s0 = Bytes(*G_saveprefsptr),
                                     t0 = Bytes(*G_prefstrptr);
            const Gesehen g = Laufen(z.tippen, z.klicks, ok ? 1 : 2,
                                     [&] { Optionendialog(eigen.get(), z.code, z.ohnebild, false); });
            // The wrong dialog ends the whole test here, because the item numbers checked below
            // would then refer to unrelated controls.
            ASSERT_EQ(g.id, z.dialog);
            for (const auto& [item, wert] : z.werte) EXPECT_EQ(g.werte.at(item), wert) << "item " << item;
            for (const auto& [item, text] : z.texte) EXPECT_EQ(g.texte.at(item), text) << "item " << item;
            for (SInt16 item : z.versteckt) EXPECT_FALSE(g.sichtbar.at(item)) << "item " << item;
            for (SInt16 item : z.inaktiv) EXPECT_FALSE(g.aktiv.at(item)) << "item " << item;
            if (ok) {
                z.nachher(*G_origingParameterPtr, *G_saveprefsptr);
            } else {
                // The comparison sits inside EXPECT_TRUE so that a failure prints the short
                // message and not the bytes of both records.
                EXPECT_TRUE(Bytes(*G_origingParameterPtr) == p0) << "Cancel changed a setting";
                EXPECT_TRUE(Bytes(*G_saveprefsptr) == s0) << "Cancel changed a save setting";
                EXPECT_TRUE(Bytes(*G_prefstrptr) == t0) << "Cancel changed a preference text";
            }
        }
    }
}

// The dispatch passes the variant and the without-image flag: the JIF
// variant is titled so; options for files in general end the GIF window
// beside item 24; the TIFF dialog of one image hides the series settings,
// which the batch window shows.
TEST_F(FormatOptionDialogs, VariantsChangeTheWindow) {
    // These runs end with Cancel and pass no image; only the first view of each window matters.
    const Gesehen gif = Laufen("", {}, 2, [] { Optionendialog(nullptr, kGifcode, false, false); });
    const Gesehen jif = Laufen("", {}, 2, [] { Optionendialog(nullptr, kJifcode, false, false); });
    const Gesehen allgemein = Laufen("", {}, 2, [] { Optionendialog(nullptr, kGifcode, true, false); });
    EXPECT_EQ(jif.titel, "JIF");
    EXPECT_NE(gif.titel, "JIF");
    for (SInt16 item = 5; item <= 7; ++item) {
        EXPECT_TRUE(gif.sichtbar.at(item));
        EXPECT_FALSE(jif.sichtbar.at(item));
    }
    // Only the width shrinks for files in general; the height must stay the same.
    EXPECT_LT(allgemein.fenster.right - allgemein.fenster.left, gif.fenster.right - gif.fenster.left);
    EXPECT_EQ(allgemein.fenster.bottom - allgemein.fenster.top, gif.fenster.bottom - gif.fenster.top);

    const Gesehen eines = Laufen("", {}, 2, [] { Optionendialog(nullptr, kTiffcode, false, false); });
    const Gesehen serie = Laufen("", {}, 2, [] { Optionendialog(nullptr, kTiffcode, true, false); });
    for (SInt16 item : {13, 31, 32, 33}) {
        EXPECT_FALSE(eines.sichtbar.at(item)) << item;
        EXPECT_TRUE(serie.sichtbar.at(item)) << item;
    }
}

// The operator logo of one image (the dispatch passes it) shows and sets the
// image's own codes.
TEST_F(FormatOptionDialogs, OperatorLogoOfAnImageSetsTheImagesCodes) {
    auto bild = std::make_unique<Bildrec>();
    bild->Mobilnetzcode = 33;
    bild->Mobillandcode = 44;
    // A value unlike the image's 33, so the test can tell which source the dialog read, and at the
    // end that OK did not write the typed code into the general settings.
    G_origingParameterPtr->Openmnc = 262;
    const Gesehen g = Laufen("5\t6", {}, 1, [&] { Optionendialog(bild.get(), kNolcode, false, false); });
    EXPECT_EQ(g.texte.at(3), "33");
    EXPECT_EQ(g.texte.at(4), "44");
    EXPECT_EQ(bild->Mobilnetzcode, 5);
    EXPECT_EQ(bild->Mobillandcode, 6);
    EXPECT_EQ(G_origingParameterPtr->Openmnc, 262);
}

// The PICT dialogs' compression button works only while the compressed
// method is on; the PNG option 18 only with the colour profile.
TEST_F(FormatOptionDialogs, ButtonsFollowTheirSwitches) {
    // The opposite cases are in the table above: with method 1 item 5 is inactive, and without the
    // stored profile item 18 is.
    G_origingParameterPtr->Savepictmethod = 2;
    EXPECT_TRUE(Laufen("", {}, 2, [] { Pictoptionen(nullptr, true); }).aktiv.at(5));
    G_origingParameterPtr->Savepngstoreicc = 1;
    EXPECT_TRUE(Laufen("", {}, 2, [] { Pngoptionen(); }).aktiv.at(18));
}

// The slice options' sub-dialogs store their own settings on their own OK,
// whatever the slice dialog's outcome.
TEST_F(FormatOptionDialogs, SliceSubDialogsKeepWhatTheyStored) {
    // A reference to the live record, so the checks below see what the dialogs wrote without
    // fetching it again.
    Parameterrec& p = *G_origingParameterPtr;
    p.Savegifinterlace = 0;
    p.Savepnginterlace = 0;
    p.Savesliceformat = 0;
    // Slice: GIF options (interlaced, OK), PNG options (interlaced, Cancel),
    // PNG as the format, Cancel.
    Laufen("", {12, 4, 1, 14, 4, 2, 11}, 2, [] { Sliceoptionen(); });
    // One queue of answers serves the nested dialogs: 12 opens the GIF options, where 4 and 1 set
    // interlacing and confirm; 14 opens the PNG options, where 4 and 2 set it and cancel; 11 and
    // the final 2 go to the slice dialog again.
    EXPECT_EQ(p.Savegifinterlace, 1);
    EXPECT_EQ(p.Savepnginterlace, 0);
    // Item 11 chose another format, but the slice dialog's own Cancel drops that choice.
    EXPECT_EQ(p.Savesliceformat, 0);
}

// ---- Splitting

TEST_F(FormatOptionDialogs, SplitDialog) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savesplitkind = 0;
    p.Savesplitwidth = 320;
    p.Savesplitheight = 200;
    p.Savesplitlong = 4;
    p.Savesplitshort = 3;
    G_prefstrptr->str[29].assign("n-cc-rr.x");
    Str255 breite, lang;
    Stringholen(kSplitbreitetext, breite);
    Stringholen(kSplitlangtext, lang);
    // Guards the label check further down: with an empty resource string, a missing label would
    // compare equal.
    ASSERT_FALSE(lang.empty());

    // By size: width 3 is stored as 5. The kind's own labels show.
    bool ok = false;
    Gesehen g = Laufen("3", {}, 1, [&] { ok = Splittendialog(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(g.id, kSplitdialog);
    // Items 9 and 10 are the two kinds: 9 by size, stored as 0, and 10 by count, stored as 1.
    EXPECT_EQ(g.werte.at(9), 1);
    EXPECT_EQ(g.texte.at(5), "320");
    EXPECT_EQ(g.texte.at(6), "200");
    EXPECT_EQ(g.texte.at(13), "n-cc-rr.x");
    EXPECT_EQ(p.Savesplitwidth, 5);
    EXPECT_EQ(p.Savesplitkind, 0);

    // Switching to the count keeps the typed width for later; a long-side
    // count of 500 is stored as 128.
    p.Savesplitwidth = 320;
    // The typing reaches the width field before the click on item 10 changes the kind. The 77
    // therefore belongs to the width, and the long-side count stays 4.
    g = Laufen("77", {10}, 1, [&] { ok = Splittendialog(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.Savesplitkind, 1);
    EXPECT_EQ(p.Savesplitwidth, 77);
    EXPECT_EQ(p.Savesplitlong, 4);
    // Starts from the kind the previous run stored, so the dialog opens by count without a click,
    // and item 5, which held the width before, now shows the count.
    g = Laufen("500", {}, 1, [&] { ok = Splittendialog(); });
    EXPECT_EQ(g.werte.at(10), 1);
    EXPECT_EQ(g.texte.at(3), lang.str());
    EXPECT_EQ(g.texte.at(5), "4");
    EXPECT_EQ(g.texte.at(7), "");
    EXPECT_EQ(p.Savesplitlong, 128);
    EXPECT_EQ(p.Savesplitshort, 3);

    // Cancel after switching and typing changes nothing.
    const std::vector<UInt8> vorher = Bytes(p);
    // Goes back to splitting by size and cancels; neither the kind nor the typed 9 may reach the
    // record.
    g = Laufen("9", {9}, 2, [&] { ok = Splittendialog(); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Bytes(p) == vorher);
}

// ---- Movie frames

TEST_F(FormatOptionDialogs, MovieFrameOptions) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savequicktimekind = 1;
    p.Savequicktimeinterval = 250;
    bool ok = false;
    // The arguments are the number of frames, shown in brackets in item 5, and whether there is a
    // current frame to offer, which decides if item 3 is active.
    Gesehen g = Laufen("0", {}, 1, [&] { ok = Quicktimeframeoptionen(120, true); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(g.id, kFilmbilderdialog);
    EXPECT_EQ(g.werte.at(4), 1);
    EXPECT_EQ(g.texte.at(6), "250");
    // Needed before the substr below: with fewer than six characters, size() - 6 would wrap around
    // and substr would throw. " (120)" is exactly six characters long.
    ASSERT_GE(g.texte.at(5).size(), 6u);
    EXPECT_EQ(g.texte.at(5).substr(g.texte.at(5).size() - 6), " (120)");
    EXPECT_TRUE(g.aktiv.at(3));
    EXPECT_EQ(p.Savequicktimeinterval, 1) << "an interval of 0 is stored as 1";
    EXPECT_EQ(p.Savequicktimekind, 1);

    g = Laufen("200000", {5}, 1, [&] { ok = Quicktimeframeoptionen(7, false); });
    EXPECT_FALSE(g.aktiv.at(3)) << "no current frame to offer";
    EXPECT_EQ(p.Savequicktimekind, 2);
    // The upper limit: the typed 200000 is stored as 100000.
    EXPECT_EQ(p.Savequicktimeinterval, 100000);

    const SInt32 position = G_dialogposptr->pos[kFilmbilderslot];
    // Cleared so that any position the dialog saves on closing can be told from the one before.
    G_dialogposptr->pos[kFilmbilderslot] = 0;
    g = Laufen("", {3}, 2, [&] { ok = Quicktimeframeoptionen(7, true); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.Savequicktimekind, 2);
    EXPECT_NE(G_dialogposptr->pos[kFilmbilderslot], 0) << "the position is kept on Cancel too";
    // The fixture does not save the dialog positions, so the old one is put back by hand.
    G_dialogposptr->pos[kFilmbilderslot] = position;
}

}  // namespace
