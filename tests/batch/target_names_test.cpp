// Target names of batch steps: the name settings (fixed base, running
// number, normalised last number), the overwrite question with each of its
// answers and the run-wide answers, the free-name search, and the
// placeholder runs of name patterns.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "records/BatchRecords.h"
#include "batch/NameRuns.h"
#include "batch/TargetNames.h"
#include "foundation/DialogItems.h"
#include "foundation/ModalDialogs.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;

std::string Utf8(const HFSUniStr255& n) {
    return pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(n.unicode), n.length));
}

HFSUniStr255 Uni(const std::string& utf8) {
    HFSUniStr255 n;
    const std::u16string u = pv::text::Utf8ToUtf16(utf8);
    n.length = UInt16(u.size());
    std::copy(u.begin(), u.end(), n.unicode);
    return n;
}

// The name settings of one case; restored after each test.
struct Namenseinstellungen {
    SInt32 autorename = 0, changestart = 0, start = 1, step = 1, check = 0, digits = 0;
    UInt8 changeext = 0;
};

class TargetNames : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        savedBase_ = G_prefstrptr->str[20];
        G_origingParameterPtr->Batchoverwrite = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        G_prefstrptr->str[20] = savedBase_;
        DialogEngineTest::TearDown();
    }
    static void Setzen(const Namenseinstellungen& e) {
        Parameterrec& p = *G_origingParameterPtr;
        p.Batchautorename = e.autorename;
        p.Batchchangestartindex = e.changestart;
        p.Batchstartindex = e.start;
        p.Batchindexstep = e.step;
        p.Batchcheckindex = e.check;
        p.Batchindexdigits = e.digits;
        p.Batchchangeextension = e.changeext;
    }
    // A file in the sandbox's target folder and the target naming it.
    FSSpec Datei(const std::string& name, const std::string& inhalt = "existing") {
        FileSandbox::Write(Pfad(name), inhalt);
        return FileSandbox::Spec(Pfad(name));
    }
    std::string Pfad(const std::string& name) const { return box.Path("work/out/" + name); }
    FSSpec Ziel(const std::string& name) {
        FileSandbox::Mkdir(box.Path("work/out"));
        return FileSandbox::Spec(Pfad(name));
    }

    FileSandbox box;
    Parameterrec saved_;
    Str255 savedBase_;
};

TEST_F(TargetNames, NameSettings) {
    G_prefstrptr->str[20] = Str255("Holiday");
    struct Case {
        const char* what;
        Namenseinstellungen e;
        const char* name;
        SInt16 nummer;
        const char* erwartet;
    };
    const Case cases[] = {
        {"running number then four digits", {0, 1, 1, 1, 1, 4, 0}, "IMG_7", 3, "IMG_7.0003"},
        {"a name ending in a digit keeps it from the extension", {0, 1, 1, 1, 1, 4, 1}, "IMG_7", 3, "IMG_7.0003."},
        {"leading zeros go", {0, 0, 1, 1, 1, 2, 0}, "IMG_0042", -1, "IMG_42"},
        {"padded to six", {0, 0, 1, 1, 1, 6, 0}, "IMG_0042", 5, "IMG_000042"},
        {"a longer number is not cut", {0, 0, 1, 1, 1, 1, 0}, "IMG_0042", 5, "IMG_42"},
        {"the last number only, the tail kept", {0, 0, 1, 1, 1, 3, 0}, "a1b22c.jpg", 1, "a1b022c.jpg"},
        {"no digit: unchanged", {0, 0, 1, 1, 1, 4, 1}, "notes", 1, "notes"},
        {"fixed base with running number", {1, 1, 10, 5, 0, 0, 0}, "photo", 3, "Holiday.20"},
        {"a negative number only normalises", {1, 1, 10, 5, 1, 3, 0}, "photo7", -1, "photo007"},
        {"check index other than 1 leaves the number", {0, 0, 1, 1, 2, 4, 0}, "IMG_0042", 1, "IMG_0042"},
    };
    for (const Case& c : cases) {
        Setzen(c.e);
        Str255 name(c.name);
        Zielnamebestimmen(name, c.nummer);
        EXPECT_EQ(name.str(), c.erwartet) << c.what;
    }

    // Step 0 becomes 1, and the setting keeps it.
    Setzen({0, 1, 5, 0, 0, 0, 0});
    Str255 name("a");
    Zielnamebestimmen(name, 2);
    EXPECT_EQ(name.str(), "a.6");
    EXPECT_EQ(G_origingParameterPtr->Batchindexstep, 1);

    // A width beyond what a name can hold is bounded.
    Setzen({0, 0, 1, 1, 1, 100000, 0});
    Str255 breit("x1");
    Zielnamebestimmen(breit, 1);
    EXPECT_EQ(breit.length(), 255);
    EXPECT_EQ(breit[1], 'x');
    EXPECT_EQ(breit[255], '0');
}

TEST_F(TargetNames, DecisionsWithoutAsking) {
    auto mf = std::make_unique<Mfrec>();
    FSSpec ziel = Datei("photo.jpg");
    SInt32 flag = 0;
    HFSUniStr255 uni;
    Boolean stop = false;

    // "batch overwrite": true without looking (a preset answer stays unused).
    G_origingParameterPtr->Batchoverwrite = 1;
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_TRUE(Ueberschreiben(ziel, flag, uni, stop, mf.get()));
    EXPECT_FALSE(stop);
    pv::ui::detail::ResetDialogs();
    G_origingParameterPtr->Batchoverwrite = 0;

    // A missing target, by short name and by Unicode name.
    FSSpec neu = Ziel("new.jpg");
    EXPECT_TRUE(Ueberschreiben(neu, flag, uni, stop, mf.get()));
    FSSpec kurz = Ziel("Tmp_1.jpg");
    SInt32 uflag = 1;
    HFSUniStr255 lang = Uni("a long name that does not exist yet in the folder.jpg");
    EXPECT_TRUE(Ueberschreiben(kurz, uflag, lang, stop, mf.get()));
    HFSUniStr255 vorhanden = Uni("photo.jpg");
    mf->Laufmarken[kLaufalleueberspringen] = 1;
    EXPECT_FALSE(Ueberschreiben(kurz, uflag, vorhanden, stop, mf.get())) << "the Unicode name is looked up";

    // Run-wide answers: skip all, replace all, free names for all.
    EXPECT_FALSE(Ueberschreiben(ziel, flag, uni, stop, mf.get()));
    mf->Laufmarken[kLaufalleueberspringen] = 0;
    mf->Laufmarken[kLaufalleersetzen] = 1;
    EXPECT_TRUE(Ueberschreiben(ziel, flag, uni, stop, mf.get()));
    EXPECT_EQ(Str255(ziel.name).str(), "photo.jpg");
    mf->Laufmarken[kLaufallefreiername] = 1;
    EXPECT_TRUE(Ueberschreiben(ziel, flag, uni, stop, mf.get()));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Utf8(uni), "photo_2.jpg");
    EXPECT_EQ(FileSandbox::Read(Pfad("photo.jpg")), "existing");
}

TEST_F(TargetNames, EachAnswerOfTheQuestion) {
    struct Case {
        SInt16 item;
        bool ergebnis;
        bool stop;
        int marke;  // run-wide answer set, -1 none
        const char* name;  // the target's name afterwards
        SInt32 flag;
    };
    const Case cases[] = {
        {0, false, false, -1, "photo.jpg", 0},  // headless default: keep the file
        {1, false, false, -1, "photo.jpg", 0},
        {2, false, true, -1, "photo.jpg", 0},
        {3, true, false, -1, "photo.jpg", 0},
        {4, true, false, kLaufalleersetzen, "photo.jpg", 0},
        {5, false, false, kLaufalleueberspringen, "photo.jpg", 0},
        {11, true, false, kLaufallefreiername, "photo_2.jpg", 1},
    };
    Datei("photo.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto mf = std::make_unique<Mfrec>();
        FSSpec ziel = FileSandbox::Spec(Pfad("photo.jpg"));
        SInt32 flag = 0;
        HFSUniStr255 uni;
        Boolean stop = false;
        if (c.item) pv::ui::driver::AnswerNextModal(c.item);
        EXPECT_EQ(Ueberschreiben(ziel, flag, uni, stop, mf.get()), c.ergebnis);
        EXPECT_EQ(bool(stop), c.stop);
        for (int m = 0; m < 3; ++m) EXPECT_EQ(mf->Laufmarken[m], m == c.marke ? 1 : 0) << m;
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(flag ? Utf8(uni) : Str255(ziel.name).str(), c.name);
        EXPECT_EQ(FileSandbox::Read(Pfad("photo.jpg")), "existing");
    }

    // Item 11 without a batch record still keeps the existing file.
    FSSpec ziel = FileSandbox::Spec(Pfad("photo.jpg"));
    SInt32 flag = 0;
    HFSUniStr255 uni;
    Boolean stop = false;
    pv::ui::driver::AnswerNextModal(11);
    EXPECT_TRUE(Ueberschreiben(ziel, flag, uni, stop, nullptr));
    EXPECT_EQ(Utf8(uni), "photo_2.jpg");
}

TEST_F(TargetNames, ANameTypedIntoTheQuestion) {
    Datei("photo.jpg");
    Datei("taken.jpg");
    struct Case {
        const char* getippt;  // replaces the selected name in field 9
        bool ergebnis;
        SInt32 flag;
        const char* name;
    };
    const std::string lang(40, 'L');
    const Case cases[] = {
        {"renamed.jpg", true, 0, "renamed.jpg"},
        {"taken.jpg", false, 0, "photo.jpg"},  // refused with a beep, then the default keeps it
        {"\b", false, 0, "photo.jpg"},          // an empty field is refused too
        {lang.c_str(), true, 1, lang.c_str()},  // a long name becomes the Unicode name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getippt);
        pv::foundation::ResetModalBeepCount();
        FSSpec ziel = FileSandbox::Spec(Pfad("photo.jpg"));
        SInt32 flag = 0;
        HFSUniStr255 uni;
        Boolean stop = false;
        pv::ui::driver::TypeText(c.getippt);
        pv::ui::driver::AnswerNextModal(10);
        EXPECT_EQ(Ueberschreiben(ziel, flag, uni, stop, nullptr), c.ergebnis);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(flag ? Utf8(uni) : Str255(ziel.name).str(), c.name);
        if (flag) {
            EXPECT_EQ(Str255(ziel.name).view().substr(0, 9), ".pv-save-");
            EXPECT_EQ(Str255(ziel.name).view().substr(ziel.name.length() - 4), ".tmp");
        }
        pv::ui::driver::Reset();
    }
}

// The name field shows the characters Mac Roman lacks as '?': a name
// edited around them keeps them (the new name is not written with question
// marks); a name typed anew is taken as typed.
TEST_F(TargetNames, ANameEditedInTheQuestionKeepsCharactersTheFieldCannotShow) {
    const std::string alt = "\xE5\x86\x99\xE7\x9C\x9F Sommer.jpg";  // "写真 Sommer.jpg"
    Datei(alt);
    const struct {
        const char* getippt;
        SInt32 flag;
        std::string name;
    } faelle[] = {
        {"?? Winter.jpg", 1, "\xE5\x86\x99\xE7\x9C\x9F Winter.jpg"},
        {"?? Sommer 2.jpg", 1, "\xE5\x86\x99\xE7\x9C\x9F Sommer 2.jpg"},
        {"Winter.jpg", 0, "Winter.jpg"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.getippt);
        FSSpec ziel = Datei(alt);
        SInt32 flag = 0;
        HFSUniStr255 uni;
        Boolean stop = false;
        std::string gezeigt;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            Str255 t;
            Itemtextholen(d, 9, t);
            gezeigt = t.str();
            ItemTextSetzen(d, 9, Str255(f.getippt));
        });
        pv::ui::driver::AnswerNextModal(10);
        EXPECT_TRUE(Ueberschreiben(ziel, flag, uni, stop, nullptr));
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_EQ(gezeigt, "?? Sommer.jpg");
        EXPECT_EQ(flag, f.flag);
        EXPECT_EQ(flag ? Utf8(uni) : Str255(ziel.name).str(), f.name);
        EXPECT_EQ(FileSandbox::Read(Pfad(alt)), "existing");
        pv::ui::driver::Reset();
    }
}

// The question names the existing file by its real name (200 bytes of
// UTF-8 here), not the stand-in name its FSSpec carries, in
// its text and in the name field: Mac Roman as far as it holds the name.
TEST_F(TargetNames, TheQuestionShowsALongNameWhole) {
    std::string roman = "Fotografie-";
    while (roman.size() < 196) roman += "Caf\xC3\xA9 ";  // "Café ": Mac Roman has it
    roman.resize(196);
    roman += ".jpg";
    std::string fremd = "Aufnahme-";
    for (int i = 0; i < 37; ++i) fremd += "\xC3\xBC\xE6\x97\xA5";  // "ü日": Mac Roman lacks 日
    fremd += "xx.xyz";
    ASSERT_EQ(roman.size(), 200u);
    ASSERT_EQ(fremd.size(), 200u);
    struct Fall {
        const std::string& name;
        SInt32 flag;  // 1: the target is named by its Unicode name
    };
    const std::string laengster = std::string(251, 'W') + ".jpg";  // the longest name, of the widest letter
    const Fall faelle[] = {{roman, 0}, {fremd, 0}, {roman, 1}, {fremd, 1}, {laengster, 0}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name + (f.flag ? " (Unicode name)" : ""));
        FSSpec ziel = Datei(f.name);
        ASSERT_NE(ziel.name.view().find('#'), std::string_view::npos) << "no stand-in name";
        HFSUniStr255 uni{};
        SInt32 flag = f.flag;
        if (flag) {
            uni = Uni(f.name);
            ziel = Ziel("Tmp_1.jpg");
        }
        Str255 feld;
        std::string text;
        SInt16 texthoehe = 0, boxhoehe = 0;
        int gesehen = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            ++gesehen;
            DialogItemType art = 0;
            Handle item = nullptr;
            Rect box;
            GetDialogItem(d, 9, &art, &item, &box);
            GetDialogItemText(item, feld);
            // Item 12 shows the name whole, within its box.
            ControlRef name = nullptr;
            ASSERT_EQ(GetDialogItemAsControl(d, 12, &name), noErr);
            char puffer[300];
            Size laenge = 0;
            ASSERT_EQ(GetControlData(name, 0, kControlStaticTextTextTag, sizeof puffer, puffer, &laenge), noErr);
            text.assign(puffer, std::size_t(laenge));
            GetControlData(name, 0, kControlStaticTextTextHeightTag, sizeof texthoehe, &texthoehe, nullptr);
            GetDialogItem(d, 12, &art, &item, &box);
            boxhoehe = SInt16(box.bottom - box.top);
        });
        Boolean stop = false;
        EXPECT_FALSE(Ueberschreiben(ziel, flag, uni, stop, nullptr));  // headless: the file is kept
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        ASSERT_EQ(gesehen, 1);
        EXPECT_EQ(feld.str(), pv::text::Utf8ToMacRoman(f.name));
        EXPECT_EQ(text, pv::text::Utf8ToMacRoman(f.name));
        EXPECT_GT(texthoehe, 0);
        EXPECT_LE(texthoehe, boxhoehe);
        EXPECT_EQ(FileSandbox::Read(Pfad(f.name)), "existing");
    }
}

TEST_F(TargetNames, FreeNames) {
    Datei("photo.jpg");
    FSSpec ziel = FileSandbox::Spec(Pfad("photo.jpg"));
    SInt32 flag = 0;
    HFSUniStr255 uni;
    Unbenutztendateinamenbestimmen(ziel, flag, uni);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Utf8(uni), "photo_2.jpg");
    // The file is written under a hidden name of the program's own first.
    EXPECT_EQ(Str255(ziel.name).view().substr(0, 9), ".pv-save-");
    EXPECT_EQ(Str255(ziel.name).view().substr(ziel.name.length() - 4), ".jpg");
    EXPECT_FALSE(FileSandbox::Exists(Pfad(Str255(ziel.name).str()))) << "a free name, not made yet";

    Datei("photo_2.jpg");
    ziel = FileSandbox::Spec(Pfad("photo.jpg"));
    flag = 0;
    Unbenutztendateinamenbestimmen(ziel, flag, uni);
    EXPECT_EQ(Utf8(uni), "photo_3.jpg");

    // No extension: notes_2, and a temporary name without one.
    Datei("notes");
    ziel = FileSandbox::Spec(Pfad("notes"));
    flag = 0;
    Unbenutztendateinamenbestimmen(ziel, flag, uni);
    EXPECT_EQ(Utf8(uni), "notes_2");
    EXPECT_EQ(Str255(ziel.name).view().find('.', 1), std::string_view::npos);

    // A target that does not exist keeps its name.
    ziel = Ziel("free.jpg");
    flag = 0;
    uni = HFSUniStr255{};
    Unbenutztendateinamenbestimmen(ziel, flag, uni);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(Str255(ziel.name).str(), "free.jpg");

    // A full-length Unicode name: the base gives way for the number.
    const std::string lang = std::string(251, 'q') + ".jpg";
    FileSandbox::Write(Pfad(lang), "long");
    ziel = Ziel("Tmp_1.jpg");
    flag = 1;
    uni = Uni(lang);
    Unbenutztendateinamenbestimmen(ziel, flag, uni);
    EXPECT_EQ(uni.length, 255);
    EXPECT_EQ(Utf8(uni), std::string(249, 'q') + "_2.jpg");

    // Long names as the disk has them: bytes that are no UTF-8 and a colon
    // stay in the free name.
    for (const std::string disk : {"bad\xff\xfe.jpg", "10:30.jpg"}) {
        SCOPED_TRACE(disk);
        FileSandbox::Write(Pfad(disk), "taken");
        ziel = Ziel("Tmp_1.jpg");
        flag = 1;
        const std::u16string u = pv::files::DiskNameToUnicode(disk);
        uni = HFSUniStr255{};
        uni.length = UInt16(u.size());
        std::copy(u.begin(), u.end(), uni.unicode);
        Unbenutztendateinamenbestimmen(ziel, flag, uni);
        std::string frei;
        ASSERT_EQ(pv::files::UnicodeNameToDisk(pv::files::UniView(uni), frei), noErr);
        EXPECT_EQ(frei, disk.substr(0, disk.size() - 4) + "_2.jpg");
    }
}

TEST(NameRuns, PlaceholderRuns) {
    struct Case {
        const char* muster;
        char zeichen;
        SInt32 zahl;
        const char* erwartet;
    };
    const Case cases[] = {
        {"###", '#', 7, "007"},      {"###", '#', 12345, "345"}, {"ab#cd", '#', 42, "ab2cd"},
        {"x##y##", '#', 5, "x05y##"}, {"abc", '#', 5, "abc"},      {"n_##", '#', -3, "n_00"},
    };
    for (const Case& c : cases) {
        Str255 s(c.muster);
        Replacechars(c.zeichen, s, c.zahl);
        EXPECT_EQ(s.str(), c.erwartet) << c.muster << " " << c.zahl;
    }
    Str255 s("IMG_nnn.x");
    Replacecharwithstring('n', s, Str255("holiday"));
    EXPECT_EQ(s.str(), "IMG_holiday.x");
}

}  // namespace
