// File copying of the batch: forks, Finder information, dates and comment
// carried over; the overwrite question's "keep" answers leave an existing
// target byte for byte; a copy that fails part way leaves neither a half
// file nor a damaged target; batch entries with long names.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "records/BatchRecords.h"
#include "batch/FileCopy.h"
#include "fileio/FinderComments.h"
#include "foundation/Aliases.h"
#include "foundation/ProgressDialog.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/WriteFailure.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;

// Byte i is (i * 131 + i / 977) modulo 256, so bytes 0, 1 and 2 are 0, 131 and 6. Without the i /
// 977 term the pattern would repeat every 256 bytes, and a block written at the wrong place could
// go unnoticed. With it, data shifted by 65536 bytes differs by 67 or 68 in each byte.
std::string Gross(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 131 + i / 977) & 0xFF);
    return s;
}

// Each test gets its own sandbox with a source folder work/in and a target folder work/out. Quelle
// builds a source there and Kopieren runs one Dokopieren on it. The overwrite setting and the stop
// flag are globals, so SetUp and TearDown bracket them to keep one test from affecting the next.
class FileCopy : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        savedOverwrite_ = G_origingParameterPtr->Batchoverwrite;
        // With 0 the tests below get the replace question when the target exists, unless
        // ohnefragen is set.
        G_origingParameterPtr->Batchoverwrite = 0;
        G_abbrechen = false;
        FileSandbox::Mkdir(box.Path("work/in"));
        FileSandbox::Mkdir(box.Path("work/out"));
    }
    void TearDown() override {
        // Cleared here as well as in the test, so that an early exit from a test body cannot leave
        // the injected failure active for the next one.
        pv::files::ClearWriteFailureInjection();
        G_abbrechen = false;
        G_origingParameterPtr->Batchoverwrite = savedOverwrite_;
        DialogEngineTest::TearDown();
    }
    std::string Ein(const std::string& n) const { return box.Path("work/in/" + n); }
    std::string Aus(const std::string& n) const { return box.Path("work/out/" + n); }

    // A source file with a data fork, optionally a resource fork, type and
    // creator, a comment and an old modification date.
    FSSpec Quelle(const std::string& name, const std::string& daten, const std::string& resource) {
        // The data fork is written first because the later steps attach the resource fork, Finder
        // information and comment to an existing file. The dates are set last, after those writes,
        // so that none of them can move the modification date.
        FileSandbox::Write(Ein(name), daten);
        if (!resource.empty()) {
            EXPECT_EQ(pv::files::WriteResourceFork(Ein(name), std::vector<UInt8>(resource.begin(), resource.end())),
                      noErr);
        }
        FSSpec spec = FileSandbox::Spec(Ein(name));
        FInfo fi;
        // The checks in this helper are EXPECT, not ASSERT: a fatal assertion returns without a
        // value, which a function returning an FSSpec does not allow.
        EXPECT_EQ(FSpGetFInfo(&spec, &fi), noErr);
        fi.fdType = FourCC("TEST");
        fi.fdCreator = FourCC("ABCD");
        EXPECT_EQ(FSpSetFInfo(&spec, &fi), noErr);
        const std::string kommentar = "a comment";
        DTCommentSichern(spec.vRefNum, spec.parID, Str255(spec.name), kommentar.data(), SInt32(kommentar.size()));
        // Both values lie above 2147483647, so they also show that dates survive as unsigned
        // 32-bit numbers.
        EXPECT_EQ(Setfilecreationmodificationdate(spec, 3000000000u, 3100000000u), noErr);
        return spec;
    }
    // A file without a resource fork is expected to read as noErr with no bytes, so callers
    // compare with "" to check that there is none.
    static std::string Fork(const std::string& path) {
        std::vector<UInt8> f;
        EXPECT_EQ(pv::files::ReadResourceFork(path, f), noErr);
        return std::string(f.begin(), f.end());
    }
    static SInt32 Laenge(const std::string& s) { return SInt32(s.size()); }
    // The fork sizes come from the strings passed in, not from the file, so they must match what
    // Quelle wrote. The resource size is filled in even when beide is false; that flag alone then
    // has to keep the fork from being copied.
    bool Kopieren(const FSSpec& quelle, FSSpec& ziel, const std::string& daten, const std::string& resource,
                  bool beide, bool ohnefragen = false, Mfrec* mf = nullptr) {
        Dokopierenrec p;
        p.mf = mf;
        p.quelle = quelle;
        p.ziel = &ziel;
        p.datengroesse = Laenge(daten);
        p.resourcegroesse = Laenge(resource);
        // Deliberately different from the TEST and ABCD that Quelle gives the source, so a test
        // can tell which pair ended up on the target.
        p.creator = FourCC("NEWC");
        p.dateityp = FourCC("NEWT");
        p.ohnefragen = ohnefragen;
        p.beidezweige = beide;
        p.fortschritt = true;
        // The progress dialog belongs to this helper. The result is kept in ok so that the dialog
        // is disposed of after a failed copy too.
        p.prozent = Infodialogzeichnen(1, Str255(), Str255(), kProzentmodusstill);
        const bool ok = Dokopieren(p);
        Infodialogloeschen(p.prozent);
        return ok;
    }

    FileSandbox box;
    // The overwrite setting as it was before the test, put back by TearDown.
    SInt32 savedOverwrite_ = 0;
};

TEST_F(FileCopy, ForksFinderInformationDatesAndComment) {
    struct Case {
        const char* what;
        std::string daten;
        std::string resource;
        bool beide;
        bool gibtresource;  // the target has the resource fork
    };
    // beide is what the caller asks for, gibtresource what must result. They differ in the fourth
    // case: the resource fork is asked for, but it is empty, so the target gets none.
    const Case cases[] = {
        {"both forks, several chunks", Gross(250000), "resource fork bytes", true, true},
        {"data fork only", "just data", "resource fork bytes", false, false},
        {"an empty data fork and a resource fork", "", "only a resource fork", true, true},
        {"both forks empty", "", "", true, false},
        {"an empty data fork, the resource fork not asked for", "", "not copied", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name per case, src1 to src5, lets the copies pile up so that the listing after
        // the loop can check them together.
        const std::string name = "src" + std::to_string(++n);
        const FSSpec quelle = Quelle(name, c.daten, c.resource);
        FSSpec ziel = FileSandbox::Spec(Aus(name));
        ASSERT_TRUE(Kopieren(quelle, ziel, c.daten, c.resource, c.beide));
        EXPECT_EQ(FileSandbox::Read(Aus(name)), c.daten);
        EXPECT_EQ(Fork(Aus(name)), c.gibtresource ? c.resource : "");
        FInfo fi;
        ASSERT_EQ(FSpGetFInfo(&ziel, &fi), noErr);
        EXPECT_EQ(fi.fdType, FourCC("TEST")) << "the source's Finder information";
        EXPECT_EQ(fi.fdCreator, FourCC("ABCD"));
        UInt32 erstellt = 0, geaendert = 0;
        ASSERT_EQ(Getfilecreationmodificationdate(ziel, erstellt, geaendert), noErr);
        EXPECT_EQ(geaendert, 3100000000u);
        char puffer[256] = {};
        SInt32 laenge = 0;
        // The comment's length comes back in laenge, and the string is built from that length
        // instead of relying on a terminating zero.
        DTCommentHolen(ziel.vRefNum, ziel.parID, Str255(ziel.name), puffer, laenge, sizeof puffer);
        EXPECT_EQ(std::string(puffer, std::size_t(laenge)), "a comment");
    }
    // Nothing but the copies is left in the target folder.
    EXPECT_EQ(FileSandbox::List(box.Path("work/out")),
              (std::vector<std::string>{"._src1", "._src2", "._src3", "._src4", "._src5", "src1", "src2", "src3",
                                        "src4", "src5"}));
}

TEST_F(FileCopy, KeepAnswersLeaveTheTargetAsItWas) {
    const std::string daten = "new contents";
    const FSSpec quelle = Quelle("photo.jpg", daten, "");
    FileSandbox::Write(Aus("photo.jpg"), "old contents");
    const FSSpec alt = FileSandbox::Spec(Aus("photo.jpg"));
    // The comment gives the old target a sidecar file, so the test can also check that a refused
    // copy leaves the sidecar unchanged.
    DTCommentSichern(alt.vRefNum, alt.parID, Str255(alt.name), "old", 3);
    const std::string altsidecar = FileSandbox::Read(pv::files::SidecarPath(Aus("photo.jpg")));
    for (SInt16 item : {SInt16(1), SInt16(2), SInt16(5)}) {
        SCOPED_TRACE(item);
        auto mf = std::make_unique<Mfrec>();
        // Reset in each round: answer 2 sets the flag, and without this the following round with
        // answer 5 would still find it true.
        G_abbrechen = false;
        // Dokopieren receives a pointer to the target spec, so each round starts from a fresh copy
        // of alt.
        FSSpec ziel = alt;
        // The answer has to be queued before the copy starts, because the question is asked inside
        // Dokopieren.
        pv::ui::driver::AnswerNextModal(item);
        EXPECT_FALSE(Kopieren(quelle, ziel, daten, "", true, false, mf.get()));
        EXPECT_EQ(FileSandbox::Read(Aus("photo.jpg")), "old contents");
        EXPECT_EQ(FileSandbox::Read(pv::files::SidecarPath(Aus("photo.jpg"))), altsidecar);
        EXPECT_EQ(G_abbrechen, item == 2) << "the stop answer stops the run";
        EXPECT_EQ(FileSandbox::List(box.Path("work/out")), (std::vector<std::string>{"._photo.jpg", "photo.jpg"}));
    }
    // Replace (item 3) does replace it.
    FSSpec ziel = alt;
    pv::ui::driver::AnswerNextModal(3);
    EXPECT_TRUE(Kopieren(quelle, ziel, daten, "", true));
    EXPECT_EQ(FileSandbox::Read(Aus("photo.jpg")), daten);
}

TEST_F(FileCopy, TheReplaceQuestionShowsTheTargetsRealName) {
    // A name of 200 bytes with characters Mac Roman lacks: its file
    // FSSpec holds a stand-in name, the question the real one.
    std::string name = "日本-photo Ωmega";
    while (name.size() < 196) name += " word";
    // The padding grows by five bytes at a time and can overshoot 196 by up to four. The cut falls
    // within the ASCII padding, so it splits no multi-byte character; ".png" then brings the name
    // to 200 bytes.
    name.resize(196);
    name += ".png";
    ASSERT_EQ(name.size(), 200u);
    const std::string daten = "new contents";
    const FSSpec quelle = Quelle("photo.png", daten, "");
    FileSandbox::Write(Aus(name), "old contents");
    const FSSpec alt = FileSandbox::Spec(Aus(name));
    // Precondition of the test: if the spec already held the converted real name, the checks below
    // could not tell the two names apart.
    ASSERT_NE(alt.name.str(), pv::text::Utf8ToMacRoman(name));
    struct Shown {
        std::string text, tag, field;
    } shown;
    // The observer runs during the Kopieren call below, while the dialog still exists, and copies
    // out what it shows. It holds a reference to the local shown, so it must be removed before
    // this test returns.
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        ControlRef c = nullptr;
        ASSERT_EQ(GetDialogItemAsControl(d, 12, &c), noErr);
        shown.text = pv::ui::StaticTextUtf8(c);
        char buffer[256] = {};
        Size actual = 0;
        GetControlData(c, 0, kControlStaticTextTextTag, sizeof buffer, buffer, &actual);
        // The reported size is clamped to the buffer, so that assign cannot read past its 256
        // bytes.
        shown.tag.assign(buffer, size_t(std::clamp<Size>(actual, 0, 256)));
        Handle h = nullptr;
        GetDialogItem(d, 9, nullptr, &h, nullptr);
        Str255 field;
        GetDialogItemText(h, field);
        shown.field = field.str();
    });
    FSSpec ziel = alt;
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_FALSE(Kopieren(quelle, ziel, daten, "", true));
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(shown.text, name) << "the name drawn, whole";
    EXPECT_EQ(shown.tag, pv::text::Utf8ToMacRoman(name)) << "the Mac Roman form";
    EXPECT_EQ(shown.field, pv::text::Utf8ToMacRoman(name)) << "the name field";
    EXPECT_EQ(FileSandbox::Read(Aus(name)), "old contents");
}

TEST_F(FileCopy, AFailedWriteLeavesNoHalfFileAndTheTargetIntact) {
    const std::string daten = Gross(300000);
    const FSSpec quelle = Quelle("big.raw", daten, "");
    for (bool vorhanden : {true, false}) {
        SCOPED_TRACE(vorhanden);
        if (vorhanden) FileSandbox::Write(Aus("big.raw"), "the old target");
        FSSpec ziel = FileSandbox::Spec(Aus("big.raw"));
        // Set only after the source and the old target are written. The copy needs 300000 bytes,
        // so it breaks off half way.
        pv::files::InjectWriteFailureAfter(150000);
        EXPECT_FALSE(Kopieren(quelle, ziel, daten, "", true, true));
        pv::files::ClearWriteFailureInjection();
        if (vorhanden) {
            EXPECT_EQ(FileSandbox::Read(Aus("big.raw")), "the old target");
            // The exact listing also rules out a leftover temporary file or a sidecar beside the
            // old target.
            EXPECT_EQ(FileSandbox::List(box.Path("work/out")), std::vector<std::string>{"big.raw"});
        } else {
            EXPECT_EQ(FileSandbox::List(box.Path("work/out")), std::vector<std::string>{});
        }
        // Clears the target for the second round, where none may exist. Removing a missing file
        // just returns false, so the second round passes here too.
        std::filesystem::remove(Aus("big.raw"));
    }
    // A source shorter than the size asked for is a read error: nothing written.
    FSSpec ziel = FileSandbox::Spec(Aus("short"));
    // The record is filled by hand because Kopieren derives the size from the string. Here 300010
    // bytes are asked of a source that holds 300000.
    Dokopierenrec p;
    p.quelle = quelle;
    p.ziel = &ziel;
    p.datengroesse = Laenge(daten) + 10;
    p.ohnefragen = true;
    EXPECT_FALSE(Dokopieren(p));
    EXPECT_EQ(FileSandbox::List(box.Path("work/out")), std::vector<std::string>{});
}

TEST_F(FileCopy, CopyingBatchEntries) {
    const std::string lang(40, 'x');
    // 36 letters and ".jpg" make 40 characters.
    const std::string langname = lang.substr(0, 36) + ".jpg";
    Quelle(langname, "long named", "resource fork bytes");
    Quelle("short.jpg", "short named", "resource fork bytes");
    Quelle("empty", "", "");
    Mfdateihdl liste = nullptr;
    bool hinzu = false;
    OSErr status = noErr;
    Str255 arbeit;
    auto besucht = std::make_unique<Besuchteordner>();
    Unterordnerlesen(nullptr, kPVVolumeRefNum, FileSandbox::DirID(box.Path("work/in")), 1, liste, hinzu, arbeit, status, true, 1,
                     *besucht);
    ASSERT_EQ(status, noErr);
    std::vector<Mfdateirec*> e;
    for (Mfdateihdl h = liste; h; h = (*h)->Naechstes) e.push_back(*h);
    ASSERT_EQ(e.size(), 3u);
    // The entry for "empty" is expected first in the list. The other two are told apart by name,
    // so their order does not matter. These pointers lead into the list, which must therefore live
    // until the end of the test.
    Mfdateirec* empty = e[0];
    Mfdateirec* langeintrag = e[1]->Anzeigename.str() == langname ? e[1] : e[2];
    Mfdateirec* kurz = langeintrag == e[1] ? e[2] : e[1];
    ASSERT_EQ(langeintrag->Anzeigename.str(), langname);

    // A 40-character name: written under a numeric name, then renamed.
    FSSpec ziel;
    // Only the volume and folder are given; Bildkopieren puts in the file name itself, as the
    // check of ziel2.name shows.
    ziel.vRefNum = kPVVolumeRefNum;
    ziel.parID = FileSandbox::DirID(box.Path("work/out"));
    EXPECT_TRUE(Bildkopieren(langeintrag, ziel, false, false));
    EXPECT_EQ(FileSandbox::Read(Aus(langname)), "long named");
    // The source has a fork of 19 bytes. Copying without it also sets the size in the list entry
    // to 0, so the entry is changed by the call.
    EXPECT_EQ(langeintrag->Resourcegroesse, 0) << "the resource fork is not copied";
    EXPECT_EQ(Fork(Aus(langname)), "");

    // With the resource fork; the short name is used at once.
    FSSpec ziel2 = ziel;
    EXPECT_TRUE(Bildkopieren(kurz, ziel2, true, false));
    EXPECT_EQ(Str255(ziel2.name).str(), "short.jpg");
    EXPECT_EQ(FileSandbox::Read(Aus("short.jpg")), "short named");
    EXPECT_EQ(Fork(Aus("short.jpg")), "resource fork bytes");

    // An empty file: nothing to copy unless asked for.
    FSSpec ziel3 = ziel;
    // Skipping an empty file counts as success: the result is true although no target appears.
    // Only the last argument makes the difference in the next call.
    EXPECT_TRUE(Bildkopieren(empty, ziel3, true, false));
    EXPECT_FALSE(FileSandbox::Exists(Aus("empty")));
    EXPECT_TRUE(Bildkopieren(empty, ziel3, true, true));
    EXPECT_TRUE(FileSandbox::Exists(Aus("empty")));

    // The long-named target exists now: the default answer keeps it.
    FSSpec ziel4 = ziel;
    // No answer is queued here, so the question gets its default, and keeping the target is
    // reported as false.
    EXPECT_FALSE(Bildkopieren(langeintrag, ziel4, false, false));
    std::vector<std::string> namen;
    // Sidecar files are left out, since only the names of the copies matter here.
    for (const std::string& n : FileSandbox::List(box.Path("work/out")))
        if (n.rfind("._", 0) != 0) namen.push_back(n);
    EXPECT_EQ(namen, (std::vector<std::string>{"empty", "short.jpg", langname}));
    // The list read above is released only now, after the last use of its entries.
    Listeloeschen(liste);
}

}  // namespace
