// The save options: which dialog each save-format code opens and what the
// dispatch answers, the generic two-choice dialog run through the program's
// own dialog 201 with scripted answers, and the defaults of the save
// settings record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "prefs/SaveCodes.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/FormatOptionDialogsSeam.h"
#include "formats/core/JpegSaveOptions.h"
#include "formats/core/JpegSaveOptionsDetail.h"
#include "formats/core/SaveOptions.h"
#include "foundation/NewImage.h"
#include "foundation/dialog_test_support.h"
#include "foundation/Messages.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"

namespace {

// Both watches push into geoeffnet_, so resource dialogs and JPEG dialogs stand in one list, in
// the order they opened. The callbacks hold this, so the fixture must stay at its address as long
// as they are installed.
class SaveOptions : public pvtest::DialogEngineTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
    // The dialogs opened, by their resource ids.
    pv::formatoptions::detail::ScopedDialogWatch watch_{
        [this](DialogRef d) { geoeffnet_.push_back("DLOG " + std::to_string(GetDialogID(d))); }};
    // The JPEG and JPEG 2000 dialogs, by their routines.
    pv::formats::detail::ScopedJpegdialogbeobachter jpegdialoge_{
        [this](DialogRef, SInt16 id, pv::formats::detail::Jpegdialogereignis e) {
            // Only kBereit counts. The watch is called with an event as well as the dialog, and
            // the size checks of the tests rest on one entry for each dialog shown.
            if (e != pv::formats::detail::Jpegdialogereignis::kBereit) return;
            geoeffnet_.push_back(id == kJpegoptionendialog        ? "Jpegoptionen"
                                 : id == kJpeg2000optionendialog ? "Jpeg2000optionen"
                                                                 : "Jpegverlustlosoptionen");
        }};
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }
    // The options dialogs shown since the last Vergessen, by their resources.
    std::vector<std::string> Dialoge() const { return geoeffnet_; }
    void Vergessen() {
        geoeffnet_.clear();
    }
    Parameterrec& P() { return *G_origingParameterPtr; }
    Parameterrec saved_{};
    std::vector<std::string> geoeffnet_;
};

// No answer is queued here, so each dialog ends as the headless driver ends it unasked, and the
// dispatch must answer true for every code in the table, with a dialog or without.
TEST_F(SaveOptions, EachCodeOpensItsDialog) {
    struct Fall {
        SInt16 code;
        const char* dialog;  // "" when the code has no dialog of its own
    };
    // Several codes share a dialog: the three PBM kinds open 4031, GIF and JIF 210, the PICT
    // resource and the clipping 208. The rows with an empty name include two bare numbers, -1 and
    // 85, for which nothing opens and the answer is still true.
    const Fall faelle[] = {
        {kOhneformatcode, ""},
        {kPictcode, "DLOG 207"},
        {kMacpaintcode, ""},
        {kTiffcode, "DLOG 200"},
        {kGifcode, "DLOG 210"},
        {kPcxcode, ""},
        {kStartscreencode, "DLOG 206"},
        {kBmpcode, "DLOG 211"},
        {kJpegcode, "Jpegoptionen"},
        {kPhotoshopcode, "DLOG 4020"},
        {kHpglcode, ""},
        {kEpsfcode, "DLOG 204"},
        {kPictresourcecode, "DLOG 208"},
        {kPbmcode, "DLOG 4031"},
        {kPnmcode, "DLOG 4031"},
        {kPpmcode, "DLOG 4031"},
        {kSgicode, "DLOG 205"},
        {kPngcode, "DLOG 212"},
        {kRawcode, "DLOG 213"},
        {kClippingcode, "DLOG 208"},
        {kAsciicode, "DLOG 214"},
        {kIconwandcode, "DLOG 202"},
        {kPalmcode, "DLOG 224"},
        {kSlicecode, "DLOG 215"},
        {kNolcode, "DLOG 216"},
        {kJifcode, "DLOG 210"},
        {kElectricimagecode, "DLOG 428"},
        {kSwfcode, "DLOG 225"},
        {kPgpfcode, "DLOG 227"},
        {kJpeg2000code, "Jpeg2000optionen"},
        {kSvgcode, "DLOG 220"},
        {kRsbcode, "DLOG 228"},
        {kDdscode, "DLOG 485"},
        {kBytearraycode, "DLOG 229"},
        {kT2bcode, ""},
        {-1, ""},
        {85, ""},
        {kFilmcode, ""},  // movie compression: not available, still true
    };
    auto eigen = std::make_unique<Bildrec>();
    Bildrec& bild = *eigen;
    for (const Fall& f : faelle) {
        Vergessen();
        EXPECT_TRUE(Optionendialog(&bild, f.code, false, false)) << "code " << f.code;
        const std::vector<std::string> d = Dialoge();
        if (*f.dialog) {
            ASSERT_EQ(d.size(), 1u) << "code " << f.code;
            EXPECT_EQ(d[0], f.dialog) << "code " << f.code;
        } else {
            // The message after << is built only when the check fails, and it fails only when d
            // has an entry, so d[0] exists whenever it is read.
            EXPECT_TRUE(d.empty()) << "code " << f.code << " opened " << d[0];
        }
    }
}

TEST_F(SaveOptions, CancelDecidesOnlyForItsCodes) {
    struct Fall {
        SInt16 code;
        bool ergebnis;
    };
    // The first seven codes pass Cancel on as false; the last five answer true although their
    // dialog was cancelled too.
    const Fall faelle[] = {{11, false}, {67, false}, {69, false}, {72, false}, {75, false}, {77, false},
                           {79, false}, {3, true},   {1, true},   {9, true},   {26, true},  {44, true}};
    auto eigen = std::make_unique<Bildrec>();
    Bildrec& bild = *eigen;
    for (const Fall& f : faelle) {
        Vergessen();
        // The answer must be queued before the call, because the dialog runs inside Optionendialog
        // and that returns only when the dialog has ended.
        pv::ui::driver::AnswerNextModal(2);  // Cancel
        EXPECT_EQ(Optionendialog(&bild, f.code, false, false), f.ergebnis) << "code " << f.code;
        // Shows that the true of the second group comes from a dialog that opened and was
        // cancelled, not from one that was left out.
        EXPECT_EQ(Dialoge().size(), 1u) << "code " << f.code;
    }
}

TEST_F(SaveOptions, JpegSelectionOfAnUnchangedJpegGetsTheLosslessDialog) {
    struct Fall {
        bool mitbild, unveraendert, ohnebild, auswahl;
        const char* dialog;
    };
    // The first row meets the four conditions for the lossless dialog: an image, unchanged, not
    // options for files in general, a selection. Each later row breaks exactly one of them, so a
    // condition dropped from the dispatch makes a row fail.
    const Fall faelle[] = {
        {true, true, false, true, "Jpegverlustlosoptionen"},
        {true, true, true, true, "Jpegoptionen"},   // options for files in general
        {true, true, false, false, "Jpegoptionen"}, // the whole image
        {true, false, false, true, "Jpegoptionen"}, // pixels changed since loading
        {false, true, false, true, "Jpegoptionen"}, // no image (batch, browser)
    };
    for (const Fall& f : faelle) {
        auto eigen = std::make_unique<Bildrec>();
        Bildrec& bild = *eigen;
        bild.Jpegunveraendert = f.unveraendert;
        Vergessen();
        pv::ui::driver::AnswerNextModal(2);  // Cancel
        EXPECT_FALSE(Optionendialog(f.mitbild ? &bild : nullptr, kJpegcode, f.ohnebild, f.auswahl));
        const std::vector<std::string> d = Dialoge();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0], f.dialog) << f.mitbild << f.unveraendert << f.ohnebild << f.auswahl;
    }
}

// ---- The generic two-choice dialog (the program's own dialog 201)

struct Allgemeinfall {
    const char* name;
    SInt16 code;
    // Exactly one of the two accessors is filled in a row; the other is null and tests as false.
    // Each returns a reference, so the same accessor puts the start value in and reads the result
    // out.
    std::function<SInt32&(Parameterrec&)> feld32;   // 32-bit preference, or
    std::function<SInt16&(Parameterrec&)> feld16;   // 16-bit preference
    SInt32 vorher;
    // Item 1 is OK and 2 is Cancel, and one of them has to come last to end the dialog; 3 and 4
    // pick the first and the second choice.
    std::vector<DialogItemIndex> antworten;  // the items hit, in order
    SInt32 nachher;
};

TEST_F(SaveOptions, TwoChoiceDialogClampsAndStores) {
    // Codes 30 and 83 store 0 or 1 for items 3 and 4, the others 1 or 2. Values out of range are
    // clamped when the dialog opens and written back only on OK: iff 7 becomes 2 with OK and stays
    // 7 with Cancel.
    const Allgemeinfall faelle[] = {
        {"wmf 0 opens on item 3, item 4 stores 1", 30, [](Parameterrec& p) -> SInt32& { return p.Savewmfmethod; },
         nullptr, 0, {4, 1}, 1},
        {"wmf 0 OK keeps 0", 30, [](Parameterrec& p) -> SInt32& { return p.Savewmfmethod; }, nullptr, 0, {1}, 0},
        {"webclip 1 opens on item 4", 83, [](Parameterrec& p) -> SInt32& { return p.Openwebclip; }, nullptr, 1, {1},
         1},
        {"webclip 1, item 3 stores 0", 83, [](Parameterrec& p) -> SInt32& { return p.Openwebclip; }, nullptr, 1,
         {3, 1}, 0},
        {"iff 7 opens clamped to 2", 5, nullptr, [](Parameterrec& p) -> SInt16& { return p.Saveiffmethod; }, 7, {1},
         2},
        {"iff 7 cancelled stays 7", 5, nullptr, [](Parameterrec& p) -> SInt16& { return p.Saveiffmethod; }, 7,
         {3, 2}, 7},
        {"iff -3 opens clamped to 1", 5, nullptr, [](Parameterrec& p) -> SInt16& { return p.Saveiffmethod; }, -3,
         {1}, 1},
        {"tga 1, item 4 stores 2", 10, nullptr, [](Parameterrec& p) -> SInt16& { return p.Savetgamethod; }, 1,
         {4, 1}, 2},
        {"img 2, item 3 then 4 then 3", 7, [](Parameterrec& p) -> SInt32& { return p.Saveimgmethod; }, nullptr, 2,
         {3, 4, 3, 1}, 1},
        {"xbm cancelled after a choice", 32, [](Parameterrec& p) -> SInt32& { return p.Savexbmmethod; }, nullptr, 1,
         {4, 2}, 1},
        {"vpb", 39, [](Parameterrec& p) -> SInt32& { return p.Openvpbask; }, nullptr, 1, {4, 1}, 2},
        {"mbm", 41, [](Parameterrec& p) -> SInt32& { return p.Savembncompression; }, nullptr, 2, {3, 1}, 1},
        {"cel", 46, [](Parameterrec& p) -> SInt32& { return p.Savecelmethod; }, nullptr, 0, {1}, 1},
        {"bld", 52, [](Parameterrec& p) -> SInt32& { return p.Savebldmethod; }, nullptr, 1, {4, 1}, 2},
        {"yuv", 65, [](Parameterrec& p) -> SInt32& { return p.Openyuvformat; }, nullptr, 2, {3, 1}, 1},
        {"webclip 0-based, out of range 5 opens clamped", 83,
         [](Parameterrec& p) -> SInt32& { return p.Openwebclip; }, nullptr, 5, {1}, 1},
    };
    for (const Allgemeinfall& f : faelle) {
        if (f.feld32) f.feld32(P()) = f.vorher;
        if (f.feld16) f.feld16(P()) = SInt16(f.vorher);
        // The hits are queued ahead, because the one call below uses them up in order. {3, 4, 3,
        // 1} changes the choice three times, and the last choice before OK is the one stored.
        for (DialogItemIndex a : f.antworten) pv::ui::driver::AnswerNextModal(a);
        // True is expected for the cancelled rows as well, so the outcome shows only in the
        // preference read next.
        EXPECT_TRUE(Optionendialog(nullptr, f.code, true, false)) << f.name;
        const SInt32 wert = f.feld32 ? f.feld32(P()) : f.feld16(P());
        EXPECT_EQ(wert, f.nachher) << f.name;
    }
}

TEST_F(SaveOptions, TwoChoiceDialogReportsOkAndRemembersItsPlace) {
    struct Fall {
        SInt32 wert;
        std::vector<DialogItemIndex> antworten;
        bool ok;
        SInt32 nachher;
    };
    // 0 and 99 are clamped to 1 and 2 and stored by OK. {4, 2} picks the second choice and then
    // cancels, so 1 stays; in {5, 3, 1} the hit on item 5 changes nothing and item 3 still
    // decides.
    const Fall faelle[] = {
        {1, {1}, true, 1}, {2, {1}, true, 2}, {0, {1}, true, 1}, {99, {1}, true, 2},
        {1, {4, 1}, true, 2}, {2, {3, 1}, true, 1}, {1, {4, 2}, false, 1}, {2, {5, 3, 1}, true, 1},
    };
    for (SInt16 art : {SInt16(0), SInt16(11), SInt16(17)}) {
        for (const Fall& f : faelle) {
            SInt32 wert = f.wert;
            SInt32 position = 0;
            for (DialogItemIndex a : f.antworten) pv::ui::driver::AnswerNextModal(a);
            EXPECT_EQ(Optionenallgemein(art, wert, position), f.ok) << "kind " << art << " from " << f.wert;
            EXPECT_EQ(wert, f.ok ? f.nachher : f.wert) << "kind " << art << " from " << f.wert;
            EXPECT_NE(position, 0) << "the position is stored on OK and on Cancel";
        }
    }
}

TEST_F(SaveOptions, TwoChoiceTextsExistForTheSaveKinds) {
    for (SInt16 art : {kAllgemeiniff, kAllgemeintga, kAllgemeinwmf, kAllgemeinxbm, kAllgemeinimg, kAllgemeinmbm,
                       kAllgemeincel, kAllgemeinbld, kAllgemeinyuv, kAllgemeinwebclip, kAllgemeinvpb}) {
        for (SInt16 i = 1; i <= 4; ++i) {
            Str255 s;
            // Each kind owns four texts in a row, counted from 1: kind 0 has 1 to 4, kind 11 has
            // 45 to 48. The texts must therefore stand in the order of the kind numbers.
            PVGetIndString(s, kOptionenallgemeintexte, SInt16(4 * art + i));
            EXPECT_FALSE(s.empty()) << "kind " << art << " item " << i;
        }
    }
}

// ---- The save settings record

TEST(SaveSettingsRecord, DefaultsMatchTheTable) {
    struct Feld {
        SInt32 stelle;
        SInt32 wert;
    };
    // Offsets are bytes into the record's image, and each row covers four of them. Bytes 52, 53,
    // 66 and 67 fall between two rows and are checked as zero bytes below.
    const Feld felder[] = {
        {0, 0},   {4, 1},      {8, 1},   {12, 1},  {16, 0},   {20, 0},   {44, SInt32(0x6A706567)},
        {48, 0},  {54, 768},   {58, SInt32(0x72707A61)},      {62, 0},   {68, 768}, {72, 768},
        {76, 12 << 16},        {80, 24}, {84, 512000},        {88, 0},   {92, 768}, {96, 768},
        {100, 90}, {112, 0},   {116, 0}, {120, 512}, {124, 512}, {128, 1}, {132, 1}, {136, 1},
        {140, 1}, {144, 1},    {148, 1}, {152, 1}, {156, 0},  {160, 0},  {168, 0},  {172, 0},
        {176, 1}, {180, 0},    {188, 0}, {192, 1}, {220, 0},  {224, 0},  {228, 0},  {232, 0},
        {236, 0}, {240, 0},    {244, 0},
    };
    // This test has no fixture to restore anything, so it keeps the global pointer itself and
    // points it at a local record for the one call.
    Speichereinstellungen* gesichert = G_saveprefsptr;
    Speichereinstellungen global{};
    // Only the word at 196 may be taken over from the record in memory. The -1 words from 200 to
    // 251 would show up in the result if the defaults copied more than that.
    Speicherwortsetzen(global, 196, 4711);
    for (SInt32 i = 200; i < 252; i += 4) Speicherwortsetzen(global, i, -1);
    G_saveprefsptr = &global;
    Speichereinstellungen r{};
    // Filled with a value that no default contains, so a byte that Setdefaultsaveprefs leaves
    // alone is noticed.
    for (auto& b : r.image) b = 0xAB;
    // The check must not be fatal: a return here would leave the global pointer on a local record
    // that is gone.
    EXPECT_TRUE(Setdefaultsaveprefs(r));
    G_saveprefsptr = gesichert;

    // Marks the bytes the table accounts for, so the last loop can demand 0 of the rest.
    std::vector<bool> gesetzt(kSpeichereinstellungenSize, false);
    for (const Feld& f : felder) {
        EXPECT_EQ(Speicherwort(r, f.stelle), f.wert) << "offset " << f.stelle;
        const SInt32 breite = (f.stelle == 52 || f.stelle == 66) ? 2 : 4;
        for (SInt32 i = 0; i < breite; ++i) gesetzt[std::size_t(f.stelle + i)] = true;
    }
    EXPECT_EQ(Speicherwort(r, 196), 4711) << "kept from the record in memory";
    EXPECT_EQ(r.image[52], 0);
    EXPECT_EQ(r.image[53], 0);
    for (SInt32 i = 0; i < kSpeichereinstellungenSize; ++i) {
        if (gesetzt[std::size_t(i)] || (i >= 196 && i < 200)) continue;
        EXPECT_EQ(r.image[i], 0) << "byte " << i << " not in the table is 0";
    }
    EXPECT_EQ(Speicherwort(r, kSpJpegqualitaet), 90);
    EXPECT_EQ(Speicherwort(r, kSpJpegkodierung), 0);
}

}  // namespace
