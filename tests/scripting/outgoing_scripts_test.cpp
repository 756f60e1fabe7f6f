// Running script files and the hand-offs to other programs: stand-in
// xdg-email and xdg-open scripts first on PATH record the argument vectors
// they were started with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvSpotlight.h"
#include "fake_desktop_programs.h"
#include "foundation/Aliases.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/HeadlessDriver.h"
#include "records/Globals.h"
#include "scripting/MailFiles.h"
#include "scripting/OutgoingScripts.h"
#include "scripting/ScriptFrame.h"

namespace {

using pvtest::FileSandbox;
using Args = std::vector<std::string>;

// ---- Mail

class MailHandOff : public ::testing::Test {
protected:
    FileSandbox box_;
    // Declared after box_ because its folder comes from box_.Path(). Members are built in this
    // order, so swapping the two would use the sandbox before it exists.
    pvtest::FakeDesktopPrograms programs_{box_.Path("work/bin"), {"xdg-email", "xdg-open"}};
    std::string stderr_;
    // gtest allows one stderr capture at a time. The capture started here runs until TearDown()
    // ends it; a path that left it open would make the next CaptureStderr() abort.
    void SetUp() override { ::testing::internal::CaptureStderr(); }
    void TearDown() override {
        pv::mail::Warten();
        ::testing::internal::GetCapturedStderr();
    }
    // The alerts shown so far (headless, each writes a line "[PV] Alert ...").
    int Alerts() {
        // Reading the capture also ends it, so the text is added to stderr_ and a new capture
        // starts at once; TearDown() relies on one being open. A second call therefore counts the
        // earlier alerts again.
        stderr_ += ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        int n = 0;
        for (std::size_t at = stderr_.find("[PV] Alert"); at != std::string::npos; at = stderr_.find("[PV] Alert", at + 1))
            ++n;
        return n;
    }
    // Writes the file before making its FSSpec, so the spec names a file that exists. Tests that
    // need a missing file take such a spec and change its name.
    FSSpec File(const std::string& name) {
        const std::string p = box_.Path("work/" + name);
        FileSandbox::Write(p, "x");
        return FileSandbox::Spec(p);
    }
};

TEST_F(MailHandOff, EveryFileIsOneAttachAndTheTextsAreArgumentsOfTheirOwn) {
    const std::string a = "Ferien am Meer 1.jpg", b = "Crème brûlée – 東京.png";
    const FSSpec files[] = {File(a), File(b)};
    const std::string folder = box_.Path("work/mailcopies");
    FileSandbox::Mkdir(folder);
    // $(id) and the quotes must arrive as plain characters. The body goes in with the classic Mac
    // line end \r and is expected with \n.
    ASSERT_EQ(MailFilesWithScript(files, 2, Str255("ann@example.org"), Str255("Summer; $(id) \"pics\""),
                                  Str255("Line one\rline two"), 1, folder),
              noErr);
    // The recorded runs are read after Warten(), since the mail program is a process of its own
    // and its record may not be written yet when MailFilesWithScript() returns.
    pv::mail::Warten();
    EXPECT_EQ(programs_.Runs("xdg-email"), 1);
    EXPECT_EQ(programs_.Args("xdg-email"),
              (Args{"--utf8", "--subject", "Summer; $(id) \"pics\"", "--body", "Line one\nline two", "--attach",
                    box_.Path("work/" + a), "--attach", box_.Path("work/" + b), "ann@example.org"}));
    EXPECT_FALSE(FileSandbox::Exists(folder)) << "the folder goes once the mail program has the files";
    EXPECT_EQ(Alerts(), 0);
}

TEST_F(MailHandOff, MailTextsInMacRomanArriveAsUtf8) {
    const FSSpec file = File("a.jpg");
    // In Mac Roman 0x9F is ü and 0xA7 is ß. The literal is cut before the e, which would otherwise
    // be read as a third hex digit of the escape. The empty recipient and body leave no argument
    // behind, not even an empty one.
    ASSERT_EQ(MailFilesWithScript(&file, 1, Str255(), Str255("Gr\x9F\xA7" "e"), Str255(), 10), noErr);
    pv::mail::Warten();
    EXPECT_EQ(programs_.Args("xdg-email"),
              (Args{"--utf8", "--subject", "Grüße", "--attach", box_.Path("work/a.jpg")}));
}

TEST_F(MailHandOff, ARecipientThatLooksLikeAnOptionIsLeftOut) {
    const FSSpec file = File("a.jpg");
    // xdg-email would take a recipient starting with -- for an option of its own. The mail still
    // goes with its file; only the address is dropped, and the call reports noErr.
    ASSERT_EQ(MailFilesWithScript(&file, 1, Str255("--attach=/etc/passwd"), Str255(), Str255(), 1), noErr);
    pv::mail::Warten();
    EXPECT_EQ(programs_.Args("xdg-email"), (Args{"--utf8", "--attach", box_.Path("work/a.jpg")}));
}

TEST_F(MailHandOff, AtMostAThousandFilesGo) {
    std::vector<FSSpec> files;
    // Names run from f0.jpg to f1199.jpg, so the thousandth file is f999.jpg. With no recipient
    // its path is also the last argument, and the 200 names after it must be missing.
    for (int i = 0; i < 1200; ++i) files.push_back(File("f" + std::to_string(i) + ".jpg"));
    ASSERT_EQ(MailFilesWithScript(files.data(), SInt32(files.size()), Str255(), Str255(), Str255(), 1), noErr);
    pv::mail::Warten();
    const Args a = programs_.Args("xdg-email");
    EXPECT_EQ(std::count(a.begin(), a.end(), "--attach"), 1000);
    EXPECT_EQ(a.back(), box_.Path("work/f999.jpg"));
}

TEST_F(MailHandOff, NothingStartsForAnUnknownProgramOrAMissingFile) {
    const FSSpec good = File("a.jpg");
    FSSpec missing = FileSandbox::Spec(box_.Path("work/a.jpg"));
    missing.name = Str63("gone.jpg");
    // Other tests here get a mail out with the programs 1 and 10; 0, 11 and -3 lie outside them.
    // Such a number is no error for the caller, yet the folder of copies must go, because no mail
    // program starts that could need it.
    for (SInt32 programm : {0, 11, -3}) {
        const std::string folder = box_.Path("work/copies" + std::to_string(programm));
        FileSandbox::Mkdir(folder);
        EXPECT_EQ(MailFilesWithScript(&good, 1, Str255(), Str255(), Str255(), programm, folder), noErr) << programm;
        EXPECT_FALSE(FileSandbox::Exists(folder)) << "no mail: its copies are not left behind";
    }
    const FSSpec two[] = {good, missing};
    EXPECT_EQ(MailFilesWithScript(two, 2, Str255(), Str255(), Str255(), 1), fnfErr);
    pv::mail::Warten();
    EXPECT_EQ(programs_.Runs("xdg-email"), 0);
    EXPECT_EQ(Alerts(), 0);
}

TEST_F(MailHandOff, AMissingMailProgramIsSaid) {
    // The name is set outside the fixture. The mail call is checked with EXPECT and not ASSERT, so
    // the second SetMailProgram() is reached even when the check fails and this name does not
    // carry over into later tests.
    pv::mail::detail::SetMailProgram("pixvane-no-such-mailer");
    const FSSpec file = File("a.jpg");
    EXPECT_NE(MailFilesWithScript(&file, 1, Str255(), Str255(), Str255(), 1), noErr);
    pv::mail::detail::SetMailProgram("");
    EXPECT_EQ(Alerts(), 1);
}

// ---- Other senders

TEST_F(MailHandOff, FinderCommentsAreWrittenDirectly) {
    const FSSpec file = File("Kommentar é.jpg");
    const std::string comment = "Am Strand – été";
    // The length counts bytes, not characters: the dash takes three and each é two, so these 15
    // characters are passed as 19 bytes.
    ASSERT_EQ(SetFinderCommentWithScript(file, comment.data(), SInt32(comment.size())), noErr);
    char read[256] = {};
    SInt32 length = 0;
    ASSERT_EQ(PrvGetSpotlightComment(box_.Path("work/Kommentar é.jpg").c_str(), read, length, 255), noErr);
    EXPECT_EQ(std::string(read, std::size_t(length)), comment);

    FSSpec missing = file;
    missing.name = Str63("gone.jpg");
    EXPECT_EQ(SetFinderCommentWithScript(missing, "x", 1), fnfErr);
    EXPECT_EQ(SetFinderCommentWithScript(file, nullptr, 3), paramErr);
}

TEST_F(MailHandOff, DiscAndDvdHandOffsAreNotAvailableAndTheGlobeShowsTheMap) {
    const FSSpec file = File("a.jpg");
    // A count of 0 is settled before the question of availability: it gives noErr and no alert,
    // while one file gives unimpErr.
    EXPECT_EQ(SendFilesToDiscLabelScript(&file, 0), noErr);
    EXPECT_EQ(Alerts(), 0) << "nothing to send, nothing to say";

    PasScriptInit();  // as from a script command: the alert text is recorded
    EXPECT_EQ(SendFilesToDiscLabelScript(&file, 1), unimpErr);
    EXPECT_NE(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
    PasScriptExit(0);
    PasScriptInit();
    EXPECT_EQ(ExportToIDVDWithScript(&file, 1, Str255("a"), Str255("b")), unimpErr);
    EXPECT_NE(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
    PasScriptExit(0);

    EXPECT_EQ(ShowInGoogleEarthWithScript(10.5, -20.25, 1000, 0, 0, 1, true), noErr);
    EXPECT_EQ(programs_.Args("xdg-open"), (Args{"https://maps.google.com/?q=10.500000,-20.250000+(Image)"}));
    // Starts as a non-null value that must never be dereferenced, so the nullptr expected
    // afterwards can only come from the failing call itself.
    Handle script = reinterpret_cast<Handle>(1);
    EXPECT_NE(LoadScriptFromResources("Mail.scpt", script), noErr) << "the bundle has no scripts";
    EXPECT_EQ(script, nullptr);
    EXPECT_EQ(ExecuteScriptWithEvent(nullptr, nullptr), paramErr);
}

// ---- Subroutine-call events

std::string Text(const AEDesc& list, long index) {
    char buffer[2048] = {};
    DescType type = 0;
    Size size = 0;
    if (AEGetNthPtr(&list, index, typeChar, nullptr, &type, buffer, sizeof buffer, &size) != noErr) return "<none>";
    return std::string(buffer, std::size_t(size));
}

struct Call {
    AEEventClass cls = 0;
    AEEventID id = 0;
    std::string handler;
    ProcessSerialNumber to;
    AEDesc params;  // the direct-object list
};

// Takes an event apart without disposing it. Failed reads leave the zero defaults of Call, which
// then show up as mismatches. The list in params belongs to the caller, who disposes it before the
// variable receives the next result; otherwise the earlier list would leak.
Call Parts(const AppleEvent& e) {
    Call c;
    AEGetAttributePtr(&e, keyEventClassAttr, typeType, nullptr, &c.cls, 4, nullptr);
    AEGetAttributePtr(&e, keyEventIDAttr, typeType, nullptr, &c.id, 4, nullptr);
    AEGetAttributePtr(&e, keyAddressAttr, typeProcessSerialNumber, nullptr, &c.to, sizeof c.to, nullptr);
    char name[64] = {};
    Size size = 0;
    DescType type = 0;
    AEGetParamPtr(&e, FourCC("snam"), typeChar, &type, name, sizeof name, &size);
    c.handler.assign(name, std::size_t(size));
    AEGetParamDesc(&e, keyDirectObject, typeAEList, &c.params);
    return c;
}

TEST(SubroutineCalls, BuildersPutTheHandlerAndThePositionalParameters) {
    FileSandbox box;
    const std::string path = box.Path("work/Bild ä.jpg");
    FileSandbox::Write(path, "x");
    const FSSpec files[] = {FileSandbox::Spec(path)};

    AppleEvent e;
    ASSERT_EQ(BuildSendImagesAsAttachmentEvent(e, "Subject", "to@example.org", "Body", "OK", files, 1, 1), noErr);
    Call c = Parts(e);
    EXPECT_EQ(c.cls, FourCC("ascr"));
    EXPECT_EQ(c.id, FourCC("psbr"));
    EXPECT_EQ(c.handler, "sendimagesasattachment");
    EXPECT_EQ(c.to.lowLongOfPSN, UInt32(kCurrentProcess));
    long count = 0;
    // Six positions: the four texts, the number of files and the list of files. Event lists count
    // from 1, so the number is item 5.
    AECountItems(&c.params, &count);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(Text(c.params, 1), "Subject");
    EXPECT_EQ(Text(c.params, 4), "OK");
    SInt32 n = 0;
    AEGetNthPtr(&c.params, 5, typeSInt32, nullptr, nullptr, &n, sizeof n, nullptr);
    EXPECT_EQ(n, 1);
    AEDesc paths;
    ASSERT_EQ(AEGetNthDesc(&c.params, 6, typeAEList, nullptr, &paths), noErr);
    EXPECT_EQ(Text(paths, 1), path) << "client 1 gets POSIX paths";
    AEDisposeDesc(&paths);
    AEDisposeDesc(&c.params);
    AEDisposeDesc(&e);

    ASSERT_EQ(BuildSendImagesAsAttachmentEvent(e, "a", "b", "c", "OK", files, 1, 2), noErr);
    c = Parts(e);
    AEDesc aliases;
    ASSERT_EQ(AEGetNthDesc(&c.params, 6, typeAEList, nullptr, &aliases), noErr);
    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(AESizeOfNthItem(&aliases, 1, &type, &size), noErr);
    EXPECT_EQ(type, typeAlias) << "other clients get alias records";
    AEDisposeDesc(&aliases);
    AEDisposeDesc(&c.params);
    AEDisposeDesc(&e);

    ASSERT_EQ(BuildShowInGoogleEarthEvent(e, 1.5, 2.5, 1000, 45, -90, 3), noErr);
    c = Parts(e);
    EXPECT_EQ(c.handler, "showingoogleearth");
    std::vector<double> reals;
    for (long i = 1; i <= 6; ++i) {
        double v = 0;
        AEGetNthPtr(&c.params, i, typeIEEE64BitFloatingPoint, nullptr, nullptr, &v, sizeof v, nullptr);
        reals.push_back(v);
    }
    EXPECT_EQ(reals, (std::vector<double>{1.5, 2.5, 1000, 45, -90, 3}));
    AEDisposeDesc(&c.params);
    AEDisposeDesc(&e);

    // The second column is the folder flag: '1' makes the last argument true and must give
    // renamefolder, '0' must give renamefile.
    const char* const kNames[][2] = {{"renamefile", "0"}, {"renamefolder", "1"}};
    for (const auto& name : kNames) {
        ASSERT_EQ(BuildRenameEvent(e, "old", "new", name[1][0] == '1'), noErr);
        c = Parts(e);
        EXPECT_EQ(c.handler, name[0]);
        EXPECT_EQ(Text(c.params, 2), "new");
        AEDisposeDesc(&c.params);
        AEDisposeDesc(&e);
    }

    FSSpec missing = files[0];
    missing.name = Str63("gone.jpg");
    EXPECT_NE(BuildSetCommentEvent(e, missing, "c", 1), noErr) << "no alias record of a missing file";
    EXPECT_EQ(e.descriptorType, typeNull);
    ASSERT_EQ(BuildSetCommentEvent(e, files[0], "c\xC3\xA9", 3), noErr);
    c = Parts(e);
    ASSERT_EQ(AESizeOfNthItem(&c.params, 2, &type, &size), noErr);
    EXPECT_EQ(type, typeUTF8Text);
    EXPECT_EQ(size, 3);
    AEDisposeDesc(&c.params);
    AEDisposeDesc(&e);
    // A comment of bytes that are not there is refused; no comment at all is empty.
    EXPECT_EQ(BuildSetCommentEvent(e, files[0], nullptr, 4), paramErr);
    EXPECT_EQ(BuildSetCommentEvent(e, files[0], "c", -1), paramErr);
    // Null with length 0 is a valid empty comment. The item must still stand at position 2 with
    // size 0, as the parameters are told apart by position.
    ASSERT_EQ(BuildSetCommentEvent(e, files[0], nullptr, 0), noErr);
    c = Parts(e);
    ASSERT_EQ(AESizeOfNthItem(&c.params, 2, &type, &size), noErr);
    EXPECT_EQ(size, 0);
    AEDisposeDesc(&c.params);
    AEDisposeDesc(&e);
}

// ---- Running script files

constexpr AEEventClass kTestClass = FourCC("PVts");
constexpr AEEventID kTestId = FourCC("echo");

std::vector<std::string> g_delivered;

OSErr Echo(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    char text[64] = {};
    Size size = 0;
    DescType type = 0;
    AEGetParamPtr(event, keyDirectObject, typeChar, &type, text, sizeof text, &size);
    const std::string s(text, std::size_t(std::clamp<Size>(size, 0, Size(sizeof text))));  // size: the whole text's
    g_delivered.push_back(s);
    if (s != "fail") return noErr;
    const std::string why = "the test handler refused it";
    AEPutParamPtr(reply, keyErrorString, typeChar, why.data(), Size(why.size()));
    return errAENoSuchObject;
}

// A reader of a tiny text form: one event a line, the line's text as its
// direct object.
bool g_readerCalled = false;
// Turns the text into events numbered from 1 in zeile. The text "one\nfail\nthree" gives three
// events; a line end at the very end adds none, while an empty line in between would give an event
// with an empty text. The events are not disposed here, as the list handed back carries them on.
OSErr Reader(const std::string& text, const std::string&, std::vector<pv::outgoing::Textformereignis>& events,
             std::string&) {
    g_readerCalled = true;
    SInt32 line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++line;
        pv::outgoing::Textformereignis e;
        e.zeile = line;
        AECreateAppleEvent(kTestClass, kTestId, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &e.event);
        AEPutParamPtr(&e.event, keyDirectObject, typeChar, text.data() + start, Size(end - start));
        events.push_back(e);
        start = end + 1;
    }
    return noErr;
}

// Runs script files with Echo installed for the test event, so a test can tell from g_delivered,
// g_readerCalled and the two recorded programs what a script set off.
class ScriptFiles : public ::testing::Test {
protected:
    FileSandbox box_;
    pvtest::FakeDesktopPrograms programs_{box_.Path("work/bin"), {"xdg-email", "xdg-open"}};
    void SetUp() override {
        g_delivered.clear();
        g_readerCalled = false;
        AEInstallEventHandler(kTestClass, kTestId, Echo, 0, false);
    }
    void TearDown() override {
        AERemoveEventHandler(kTestClass, kTestId, Echo, false);
        // A reader set by one test must not parse the files of the next, since one test relies on
        // the program's own text form.
        pv::outgoing::detail::SetTextformleser(nullptr);
    }
    FSSpec Script(const std::string& name, const std::string& bytes) {
        FileSandbox::Write(box_.Path("work/" + name), bytes);
        return FileSandbox::Spec(box_.Path("work/" + name));
    }
    // Expects that no program ran and no event arrived. A test that has already delivered events
    // must clear g_delivered before calling it.
    void NothingStarted() {
        EXPECT_EQ(programs_.Runs("xdg-email"), 0);
        EXPECT_EQ(programs_.Runs("xdg-open"), 0);
        EXPECT_TRUE(g_delivered.empty());
    }
};

TEST_F(ScriptFiles, ScriptTextsAndCompiledScriptsAreNotAvailable) {
    pv::outgoing::detail::SetTextformleser(Reader);
    const std::string text = "tell application \"Finder\" to do shell script \"xdg-open http://x\"";
    EXPECT_EQ(RunScriptText(text.data(), SInt32(text.size())), unimpErr);
    EXPECT_NE(pv::outgoing::Runmeldung().find("not available"), std::string::npos) << pv::outgoing::Runmeldung();

    // The length is given because the bytes contain zeros, at which a plain conversion from a
    // literal would stop.
    const std::string compiled = std::string("FasdUAS 1.101.10\x0E\0\0\0\x04\x0F\xFF\xFF", 22);
    const std::string binary = std::string("\xFF\xD8\xFF\xE0 echo", 9);
    // A lone 0xE9 followed by a space is no valid UTF-8, so this file is refused although nearly
    // all of it is plain text.
    const std::string latin1 = "caf\xE9 au lait";
    for (const std::string& bytes : {compiled, binary, latin1}) {
        EXPECT_EQ(RunCompiledScriptFile(Script("s.scpt", bytes)), unimpErr);
        EXPECT_NE(pv::outgoing::Runmeldung().find("not available"), std::string::npos);
    }
    EXPECT_FALSE(g_readerCalled) << "nothing of a file that is no text is read as events";
    NothingStarted();
    EXPECT_EQ(RunCompiledScriptFile(FileSandbox::Spec(box_.Path("work/none.scpt"))), fnfErr);
}

// A script file of 16 MB runs; one byte more is no script this program
// runs, and none of its events is read.
TEST_F(ScriptFiles, AFileOverSixteenMegabytesRunsNothing) {
    pv::outgoing::detail::SetTextformleser(Reader);
    const std::size_t kGroesste = 16u * 1024 * 1024;
    // The first four bytes are "one" and a line end; the rest is one long line of x. That makes
    // 16,777,216 bytes and two events, of whose second text Echo keeps at most 64 bytes.
    std::string text = "one\n" + std::string(kGroesste - 4, 'x');
    ASSERT_EQ(text.size(), kGroesste);
    EXPECT_EQ(RunCompiledScriptFile(Script("limit.txt", text)), noErr) << pv::outgoing::Runmeldung();
    ASSERT_EQ(g_delivered.size(), 2u);
    EXPECT_EQ(g_delivered[0], "one");
    g_delivered.clear();
    g_readerCalled = false;
    text += 'x';
    EXPECT_EQ(RunCompiledScriptFile(Script("over.txt", text)), unimpErr);
    EXPECT_NE(pv::outgoing::Runmeldung().find("not available"), std::string::npos) << pv::outgoing::Runmeldung();
    EXPECT_FALSE(g_readerCalled);
    NothingStarted();
}

TEST_F(ScriptFiles, ATextFormFileRunsItsEventsAndABadLineRunsNone) {
    EXPECT_EQ(RunCompiledScriptFile(Script("s.txt", "# two events\nPVts echo \"a\"\n\nPVts echo \"b c\"\n")), noErr)
        << pv::outgoing::Runmeldung();
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"a", "b c"}));

    g_delivered.clear();
    // The first line is valid, yet nothing is delivered: the whole file must be parsed before the
    // first event is sent.
    EXPECT_EQ(RunCompiledScriptFile(Script("bad.txt", "PVts echo \"a\"\nPVts echo \"unclosed\n")), paramErr);
    EXPECT_TRUE(g_delivered.empty()) << "a script with a bad line runs none of its events";
    EXPECT_EQ(pv::outgoing::Runmeldung().rfind("Line 2: ", 0), 0u) << pv::outgoing::Runmeldung();
    NothingStarted();
}

TEST_F(ScriptFiles, TextFormEventsAreDeliveredInProcessUntilOneFails) {
    pv::outgoing::detail::SetTextformleser(Reader);
    EXPECT_EQ(RunCompiledScriptFile(Script("ok.txt", "one\ntwo – zwei")), noErr);
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"one", "two – zwei"}));
    EXPECT_EQ(pv::outgoing::Runmeldung(), "");

    g_delivered.clear();
    // The failing handler's own code comes back from the run, and "three" is not delivered; the 2
    // in the message is the zeile Reader gave the event.
    EXPECT_EQ(RunCompiledScriptFile(Script("fails.txt", "one\nfail\nthree")), errAENoSuchObject);
    EXPECT_EQ(g_delivered, (std::vector<std::string>{"one", "fail"})) << "the run ends at the failing event";
    EXPECT_EQ(pv::outgoing::Runmeldung(), "Line 2: the test handler refused it");
}

}  // namespace
