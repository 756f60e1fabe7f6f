#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/temp_dir.h"

namespace {

// Each test gets an empty desktop (XDG_DESKTOP_DIR in a fresh temporary
// folder), default routing state and default settings.
class Reporting : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        root_ = tempDir_.String();
        std::filesystem::create_directories(root_ + "/Desktop");
        for (const char* v : {"HOME", "XDG_DESKTOP_DIR"}) {
            const char* old = std::getenv(v);
            saved_.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
        }
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (root_ + "/Desktop").c_str(), 1);
        savedPrefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Batchshowerrors = 0;
        G_origingParameterPtr->Browserlogging = 0;
        G_origingParameterPtr->Batchsilentmode = 0;
        G_scriptaktiv = false;
        G_messagenormal = true;
        G_evtflag = false;
        G_showerrors = true;
        G_abbrechen = false;
        G_ScriptResultStr.clear();
        G_scriptfehler = 0;
        pv::alerts::AnswerAlertsWith(0);
    }
    void TearDown() override {
        *G_origingParameterPtr = savedPrefs_;
        G_scriptaktiv = false;
        G_abbrechen = false;
        pv::alerts::AnswerAlertsWith(0);
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    std::string ErrorFile(SInt16 index) {
        Str255 name;
        PVGetIndString(name, 181, index);
        std::ifstream in(root_ + "/Desktop/" + name.str(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    pvtest::TempDir tempDir_{"pv-alerts"};
    std::string root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    Parameterrec savedPrefs_;
};

std::string MessageText(SInt16 n) {
    Str255 s;
    PVGetIndString(s, 400, n);
    return s.str();
}

// The error text of a file not found (-43), as the system-error alert quotes it.
constexpr const char* kNotFoundText =
    "\"The file was not found: it was moved, renamed or deleted, or its disk is not connected; check where it is "
    "(-43)\"";

// Message 29 with the texts put in, as ALRTOK delivers it.
std::string Message29(const std::string& t1, const std::string& t2) {
    std::string s = MessageText(29);
    s.replace(s.find('#'), 1, t1);
    s.replace(s.find('#', s.find(t1) + t1.size()), 1, t2);
    return s;
}

}  // namespace

TEST_F(Reporting, InteractiveShowsTheAlertWithTheTextsInserted) {
    testing::internal::CaptureStderr();
    ALRTOK(29, Str255("-43"), Str255("photo.jpg"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(Message29("-43", "photo.jpg")), std::string::npos) << err;
    Str255 t0, t1, t2, t3;
    pv::alerts::GetParamTexts(t0, t1, t2, t3);
    EXPECT_EQ(t0.str(), Message29("-43", "photo.jpg"));
    EXPECT_TRUE(ErrorFile(1).empty());
}

// A '#' in a file name is the name's own: the second text goes to the
// message's own second mark, not into the name ("Invoice #12.jpg" stayed
// "Invoice X12.jpg" with the second mark left showing).
TEST_F(Reporting, AMarkInTheFirstTextStaysAndTheSecondGoesToTheMessagesMark) {
    G_scriptaktiv = true;
    ALRTOK(29, Str255("Invoice #12.jpg"), Str255("X"), 0);
    EXPECT_EQ(G_ScriptResultStr.str(), Message29("Invoice #12.jpg", "X"));
    EXPECT_NE(G_ScriptResultStr.str().find("Invoice #12.jpg"), std::string::npos);
    // Interactively the UTF-8 text shown holds the name whole as well.
    G_scriptaktiv = false;
    testing::internal::CaptureStderr();
    ALRTOK(29, Str255("Rechnung #3.jpg"), Str255("-43"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(Message29("Rechnung #3.jpg", "-43")), std::string::npos) << err;
}

TEST_F(Reporting, ScriptAndSilentModeTakeTheTextAndShowNothing) {
    for (int silent : {0, 1}) {
        G_scriptaktiv = silent == 0;
        G_origingParameterPtr->Batchsilentmode = silent;
        G_ScriptResultStr.clear();
        G_scriptfehler = 0;
        testing::internal::CaptureStderr();
        ALRTOK(29, Str255("-43"), Str255("x.tif"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(G_ScriptResultStr.str(), Message29("-43", "x.tif"));
        EXPECT_EQ(G_scriptfehler, -1);
    }
}

TEST_F(Reporting, BatchErrorsGoToTheDesktopFileOrTheCancellableAlert) {
    // With "batch show errors" = 1: a four-line entry with the current file's path.
    const std::string source = root_ + "/source.png";
    std::ofstream(source) << "x";
    ASSERT_EQ(pv::files::PathToSpec(source, G_fehlerindateispecrec), noErr);
    G_origingParameterPtr->Batchshowerrors = 1;
    testing::internal::CaptureStderr();
    ALRTOK(29, Str255("-39"), Str255("source.png"), 1);
    ALRTOK(29, Str255("-36"), Str255("source.png"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string file = ErrorFile(1);
    const std::string entry = source + "\r" + Message29("-39", "source.png") + "\r\r";
    const std::size_t at = file.find(entry);
    ASSERT_NE(at, std::string::npos) << file;
    // Date, one blank, time (hh:mm) then CR, and the second entry appended after the first.
    const std::string dateTime = file.substr(0, at - 1);
    EXPECT_EQ(file[at - 1], '\r');
    EXPECT_EQ(dateTime.find('\r'), std::string::npos);
    EXPECT_EQ(dateTime[dateTime.size() - 3], ':');
    EXPECT_NE(file.find(Message29("-36", "source.png"), at + entry.size()), std::string::npos);

    // Any other value shows alert 2002; its item 2 cancels the batch.
    G_origingParameterPtr->Batchshowerrors = 0;
    for (SInt16 answer : {1, 2}) {
        G_abbrechen = false;
        pv::alerts::AnswerAlertsWith(answer);
        testing::internal::CaptureStderr();
        ALRTOK(28, Str255("-36"), Str255(), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Alert 2002"), std::string::npos) << err;
        EXPECT_EQ(G_abbrechen, answer == 2);
    }
}

TEST_F(Reporting, BrowserAndOtherRoutes) {
    testing::internal::CaptureStderr();
    ALRTOK(28, Str255("-36"), Str255(), 4);  // browser logging off: dropped
    G_messagenormal = false;
    ALRTOK(28, Str255("-37"), Str255(), 0);  // kept only
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(G_messagestr.str().find("-37"), std::string::npos);
    EXPECT_EQ(Alrtausfuehrenmitrueckgabe(2001, 0, Str255(), Str255()), 1);
    EXPECT_EQ(G_messagestr, "ALRT ID:2001");
    G_messagenormal = true;

    G_evtflag = true;
    ALRTOK(28, Str255("-36"), Str255(), 0);
    EXPECT_EQ(G_evtcode, -28);
    EXPECT_NE(G_evtmsgstr.str().find("-36"), std::string::npos);
    G_evtflag = false;

    G_origingParameterPtr->Browserlogging = 1;
    ALRTOK(28, Str255("-35"), Str255(), 4);
    const std::string file = ErrorFile(2);
    EXPECT_NE(file.find(": " + MessageText(28).replace(MessageText(28).find('#'), 1, "-35") + "\r"),
              std::string::npos)
        << file;

    // An empty message text: nothing at all.
    G_scriptaktiv = true;
    ALRTOK(399, Str255("x"), Str255(), 0);
    EXPECT_TRUE(G_ScriptResultStr.empty());
}

TEST_F(Reporting, VerboseLineOnlyWithTheConsoleSetting) {
    for (int verbose : {0, 1}) {
        G_origingParameterPtr->Miscverboseconsole = verbose;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ALRTOK(28, Str255("a"), Str255("b"), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(err.find("[PV] Error (ALRTOK): 28 at: ab\n") != std::string::npos, verbose == 1) << err;
        EXPECT_EQ(out, "") << "standard output carries no diagnostic line";
    }
}

TEST_F(Reporting, SystemErrorsWithTheirErrorText) {
    G_scriptaktiv = true;
    Systemalrtausfuehren(-43, Str255("photo.jpg"), 0);
    EXPECT_EQ(G_ScriptResultStr.str(),
Message29(kNotFoundText, "photo.jpg"));
    // Without an 'Errs' resource the bare number; without a name message 28.
    Systemalrtausfuehren(-3333, Str255(), 0);
    std::string m28 = MessageText(28);
    m28.replace(m28.find('#'), 1, "-3333");
    EXPECT_EQ(G_ScriptResultStr.str(), m28);
    G_ScriptResultStr.clear();
    Systemalrtausfuehren(-1857, Str255("x"), 0);
    EXPECT_TRUE(G_ScriptResultStr.empty());
}

// Every status of the toolbox that can reach the system-error alert is told
// in words that say what went wrong and what to do, never as a bare number;
// the desktop's opener that found no program names the programs it needs.
TEST_F(Reporting, ToolboxStatusesAreToldInWords) {
    G_scriptaktiv = true;
    const SInt16 statuses[] = {-33,  -34,  -35,  -36,  -37,  -38,  -39,  -40,  -42,   -43,   -44,   -45,  -46, -47,
                               -48,  -49,  -50,  -51,  -54,  -61,  -108, -109, -117,  -120,  -148,  -157, -192,
                               -193, -194, -196, -199, -600, -609, -1302, -1708, -1712, -1728, -8962, -8969};
    for (SInt16 status : statuses) {
        G_ScriptResultStr.clear();
        Systemalrtausfuehren(status, Str255(), 0);
        const std::string shown = G_ScriptResultStr.str();
        const std::string number = "(" + std::to_string(status) + ")";
        EXPECT_NE(shown.find(number), std::string::npos) << status << ": " << shown;
        // Words before the number: a sentence, and after a colon what to do.
        const std::size_t open = shown.find('"');
        ASSERT_NE(open, std::string::npos) << status << ": " << shown;
        const std::string words = shown.substr(open + 1);
        EXPECT_GE(shown.find(number) - open, 25u) << status << ": " << shown;
        EXPECT_NE(words.find(": "), std::string::npos) << status << " says what to do: " << shown;
    }
    G_ScriptResultStr.clear();
    Systemalrtausfuehren(-600, Str255(), 0);
    EXPECT_NE(G_ScriptResultStr.str().find("No program to open it was found"), std::string::npos);
    EXPECT_NE(G_ScriptResultStr.str().find("xdg-open"), std::string::npos);
    G_ScriptResultStr.clear();
}

// The errors with a message of their own name the file in words that fit
// them: no permission, a file not on this computer, a stopped operation.
TEST_F(Reporting, SystemErrorsWithAMessageOfTheirOwn) {
    G_scriptaktiv = true;
    struct Case {
        SInt16 error;
        const char* words;
    } cases[] = {
        {-5000, "You do not have permission to open photo.jpg."},
        {-8795, "The file photo.jpg could not be handled because it is not available on this computer."},
        {128, "The operation stopped with code 128 at the file photo.jpg."},
    };
    for (const Case& c : cases) {
        G_ScriptResultStr.clear();
        Systemalrtausfuehren(c.error, Str255("photo.jpg"), 0);
        EXPECT_EQ(G_ScriptResultStr.str(), c.words) << c.error;
    }
    G_ScriptResultStr.clear();
}

TEST_F(Reporting, FourParameterTextsSurviveAlrtausfuehren) {
    pv::alerts::SetParamTexts(Str255("a"), Str255("b"), Str255("c"), Str255("d"));
    testing::internal::CaptureStderr();
    Alrtausfuehren(506, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Alert 506: a b c d"), std::string::npos);
}

// While a written file stands in for another, every route names the other
// one; guards nest (the inner one's result goes on to the outer one) and each
// restores the one before it.
// A file whose name has no 63-byte Mac form is named by its real name
// (UTF-8 on disk, 200 bytes here) in the error files and, where a Mac
// Roman text can hold it, in what scripts and Apple-event replies receive.
TEST_F(Reporting, LongNamesReachTheErrorFilesAndScriptsWhole) {
    std::string roman = "Fotografie-";
    while (roman.size() < 196) roman += "Caf\xC3\xA9 ";  // "Café ": Mac Roman has it
    roman.resize(196);
    roman += ".png";
    std::string fremd = "Aufnahme-";
    for (int i = 0; i < 37; ++i) fremd += "\xC3\xBC\xE6\x97\xA5";  // "ü日": Mac Roman lacks 日
    fremd += "xx.xyz";
    ASSERT_EQ(roman.size(), 200u);
    ASSERT_EQ(fremd.size(), 200u);
    struct Fall {
        const std::string& name;
        bool skripttext;  // the script's Mac Roman text holds the real name
    };
    const Fall faelle[] = {{roman, true}, {fremd, false}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        std::filesystem::remove(root_ + "/Desktop/Pixvane Batch Errors.txt");
        std::filesystem::remove(root_ + "/Desktop/Pixvane Browser Errors.txt");
        const std::string pfad = root_ + "/" + f.name;
        std::ofstream(pfad) << "x";
        FSSpec spec;
        ASSERT_EQ(pv::files::PathToSpec(pfad, spec), noErr);
        const Str255 ersatz(spec.name.view());
        ASSERT_NE(ersatz.view().find('#'), std::string_view::npos) << "no stand-in name";

        G_scriptaktiv = true;
        ALRTOK(29, Str255("-43"), ersatz, 0);
        G_scriptaktiv = false;
        const std::string erwartet = Message29("-43", f.name);
        // The reply of an Apple event the same.
        G_evtflag = true;
        ALRTOK(29, Str255("-43"), ersatz, 0);
        G_evtflag = false;
        for (const Str255* text : {&G_ScriptResultStr, &G_evtmsgstr}) {
            if (f.skripttext)
                EXPECT_EQ(pv::text::MacRomanToUtf8(text->view()), erwartet);
            else  // the stand-in is kept, and resolves to the real name
                EXPECT_EQ(pv::files::RealNamesInText(text->view()), erwartet);
        }

        // The error files, UTF-8 throughout: the entries of ALRTOK, of a
        // message handed over directly, and the batch log's line.
        G_origingParameterPtr->Batchshowerrors = 1;
        G_origingParameterPtr->Browserlogging = 1;
        G_fehlerindateispecrec = spec;
        ALRTOK(29, Str255("-39"), ersatz, 1);
        ALRTOK(29, Str255("-38"), ersatz, 4);
        Str255 notiz("Kept: ");
        notiz.append(ersatz.view());
        FehlerInDatei(notiz, 1, nullptr);
        Messageindateirec zeile;
        zeile.quellspec = spec;
        zeile.quellstr = Str255("\t");
        zeile.quellstr.append(ersatz.view());
        zeile.quellstr.append("\t");
        zeile.zielspec = spec;
        Messageindatei(zeile);
        const std::string stapel = ErrorFile(1), browser = ErrorFile(2);
        EXPECT_NE(stapel.find("\r" + pfad + "\r" + Message29("-39", f.name) + "\r\r"), std::string::npos) << stapel;
        EXPECT_NE(stapel.find(": Kept: " + f.name + "\r"), std::string::npos) << stapel;
        EXPECT_NE(stapel.find(pfad + "\t" + f.name + "\t" + pfad + "\r"), std::string::npos) << stapel;
        EXPECT_NE(browser.find(": " + Message29("-38", f.name) + "\r"), std::string::npos) << browser;
        for (const std::string* datei : {&stapel, &browser})
            EXPECT_EQ(datei->find(ersatz.str()), std::string::npos) << *datei;
        G_origingParameterPtr->Batchshowerrors = 0;
        G_origingParameterPtr->Browserlogging = 0;
    }
}

TEST_F(Reporting, AFileWrittenInPlaceOfAnotherIsReportedUnderTheOthersName) {
    FSSpec ziel, geschwister, lokal, quelle;
    std::ofstream(root_ + "/photo.png") << "x";
    std::ofstream(root_ + "/in.bmp") << "x";
    ASSERT_EQ(pv::files::PathToSpec(root_ + "/photo.png", ziel), noErr);
    ASSERT_EQ(pv::files::PathToSpec(root_ + "/in.bmp", quelle), noErr);
    ASSERT_EQ(pv::files::PathToSpec(root_ + "/42.tmp", geschwister), fnfErr);
    std::filesystem::create_directories(root_ + "/tmp");
    ASSERT_EQ(pv::files::PathToSpec(root_ + "/tmp/42.tmp", lokal), fnfErr);
    {
        pv::alerts::ScopedShownFile aussen(geschwister, ziel);
        {
            pv::alerts::ScopedShownFile innen(lokal, geschwister);
            EXPECT_EQ(pv::alerts::ShownFile(lokal).name.str(), "photo.png");
            EXPECT_EQ(pv::alerts::ShownFile(lokal).parID, ziel.parID);
            EXPECT_EQ(pv::alerts::ShownFile(quelle).name.str(), "in.bmp");

            G_scriptaktiv = true;
            Systemalrtausfuehren(-43, Str255("42.tmp"), 0);
            EXPECT_EQ(G_ScriptResultStr.str(), Message29(kNotFoundText, "photo.png"));
            ALRTOK(29, Str255("42.tmp"), Str255("in.bmp"), 0);
            EXPECT_EQ(G_ScriptResultStr.str(), Message29("photo.png", "in.bmp"));
            G_scriptaktiv = false;

            pv::alerts::SetParamTexts(Str255("42.tmp"), Str255("b"), Str255("c"), Str255("d"));
            testing::internal::CaptureStderr();
            Alrtausfuehren(506, 0);
            Alrtausfuehrenmitrueckgabe(506, 0, Str255("x"), Str255("42.tmp"));
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("Alert 506: photo.png b c d"), std::string::npos) << err;
            EXPECT_NE(err.find("Alert 506: x photo.png"), std::string::npos) << err;

            // The error file and the batch log give the path of the file the
            // user knows.
            G_origingParameterPtr->Batchshowerrors = 1;
            G_fehlerindateispecrec = lokal;
            ALRTOK(28, Str255("-34"), Str255(), 1);
            Messageindateirec zeile;
            zeile.quellspec = quelle;
            zeile.quellstr = Str255("\t1\t");
            zeile.zielspec = lokal;
            Messageindatei(zeile);
            const std::string datei = ErrorFile(1);
            EXPECT_NE(datei.find("\r" + root_ + "/photo.png\r"), std::string::npos) << datei;
            EXPECT_NE(datei.find(root_ + "/in.bmp\t1\t" + root_ + "/photo.png\r"), std::string::npos) << datei;
            EXPECT_EQ(datei.find("42.tmp"), std::string::npos) << datei;
        }
        // The outer guard alone: the copy in the other folder is itself again.
        EXPECT_EQ(pv::alerts::ShownFile(lokal).parID, lokal.parID);
        EXPECT_EQ(pv::alerts::ShownName(Str255("42.tmp")).str(), "photo.png");
    }
    EXPECT_EQ(pv::alerts::ShownName(Str255("42.tmp")).str(), "42.tmp");
    EXPECT_EQ(pv::alerts::ShownFile(geschwister).name.str(), "42.tmp");
}
