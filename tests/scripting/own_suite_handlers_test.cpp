// The own suite's handlers: each event, written in the script text form and
// sent to this process, must reach its routine with the converted arguments
// (or reach none), and answer the reply its command promises. The routines
// are the recorders of the worker table: no window or file is touched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/appleevents/ScriptText.h"
#include "platform/files_test_util.h"
#include "records/Globals.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptHandlers.h"
#include "scripting/ScriptOwnSuite.h"

namespace {

using pv::scripting::Recording;
using pv::scripting::WorkerRecording;

// Replaces every occurrence of from. The search goes on behind the inserted text, so a replacement
// that contains from itself does not loop; from must not be empty, as it would be found
// everywhere.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string Join(const std::vector<std::string>& calls) {
    std::string s;
    for (const std::string& c : calls) s += (s.empty() ? "" : ";") + c;
    return s;
}

// Each test gets the handlers of the own suite installed, the recording workers in place and a
// temporary home with two files. Send() drives a command through parsing, dispatch and reply, with
// the recorders at the far end. Members are public because the tests pass the address of Send to
// RunCases(), a free function.
class OwnSuiteHandlerTest : public ::testing::Test {
public:
    void SetUp() override {
        for (const OwnSuiteHandler& h : ::OwnSuiteHandlers())
            ASSERT_EQ(AEInstallEventHandler(FourCC("PXVN"), h.id, h.handler, nullptr, false), noErr);
        Recording() = WorkerRecording();
        pvtest::WriteBytes(home.path("a.jpg"), std::string("a"));
        pvtest::WriteBytes(home.path("b c.jpg"), std::string("b"));
    }
    void TearDown() override {
        pv::ae::ResetHandlers();
        Recording() = WorkerRecording();
    }

    // Sends the line ($ stands for the work folder) and answers what the
    // client would print.
    std::string Send(const std::string& line) {
        const ProcessSerialNumber self{0, kCurrentProcess};
        AEAddressDesc address;
        AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address);
        pv::ae::script::ParseOptions options;
        options.target = &address;
        AppleEvent event;
        std::string problem;
        // The $ is replaced before parsing, so the handlers get full paths. A line that cannot be
        // parsed is answered with "parse: " and is not sent, which keeps a typing error in a test
        // apart from an error of a handler.
        const OSErr parsed = pv::ae::script::ParseLine(Replace(line, "$", home.work()), options, &event, problem);
        AEDisposeDesc(&address);
        if (parsed != noErr) return "parse: " + problem;
        AppleEvent reply;
        OSErr err = AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
        AEDisposeDesc(&event);
        std::string text;
        // The reply is read even when sending failed, because it carries the error text. The send
        // error takes precedence, and the error found in the reply counts when sending went well.
        const OSErr replied = pv::ae::script::ReadReply(reply, text);
        AEDisposeDesc(&reply);
        if (err == noErr) err = replied;
        // Checked after each command that was sent, successful or not: a handler that left the
        // script state on or the nesting above 0 would carry it into the next command.
        EXPECT_FALSE(G_scriptaktiv) << line << ": the script state stays on";
        EXPECT_EQ(ScriptNesting(), 0) << line;
        return err == noErr ? "result: " + text : "error " + std::to_string(err) + ": " + text;
    }

    pv::scripting::ScopedWorkers workers{pv::scripting::RecordingWorkers()};
    pvtest::TempHome home;
};

TEST_F(OwnSuiteHandlerTest, InstallOrderIsTheDictionarys) {
    const char* const order =
        "scal inve mirr colo rota marg gamm shar comp taqu newW newC efld ofld sfld trim swap icon leve comm auto "
        "brig cont huee satu mini reso fold conc ccol stol htol vmax unsh setd sava rlls caqu stop dtxt dtxl ourl "
        "EXIF EXIG uske gipt sipt gexi info mfol rsrc usel gdpx lsli srun thre cfil rsli noti autc csel rexi spts";
    std::string ids;
    for (const OwnSuiteHandler& h : ::OwnSuiteHandlers()) {
        // Unpacks the four-character code from its highest byte down and adds a zero, so
        // FourCC("scal") becomes the text scal again. The list is compared as one string, so
        // adding, removing or moving a handler needs the same change in order.
        const char c[] = {char(h.id >> 24), char(h.id >> 16), char(h.id >> 8), char(h.id), 0};
        ids += (ids.empty() ? "" : " ") + std::string(c);
        EXPECT_NE(h.handler, nullptr);
    }
    EXPECT_EQ(ids, order);
}

// One row: a command, the calls it must cause and the reply it must give. The rest presets the
// recorders, with defaults for a successful run, so a row with three texts describes plain success
// or a refusal before the routine runs. The texts are bare pointers, so one built at run time must
// be kept alive elsewhere.
struct Case {
    const char* line;
    const char* calls;  // the recorded calls, ";" between them
    const char* reply;  // as the client prints it
    // What the recorders answer.
    SInt16 status = 0;
    const char* errorText = "";
    // False makes uske answer error -10000. Next, running is what srun reports, and compareDone
    // set to false turns the reply of comp from true into 0.
    bool unskewResult = true;
    bool running = false;
    bool compareDone = true;
};

// Compares calls as they stand, so a row whose expected calls contain $ must be expanded by the
// caller first. A failed row does not stop the ones after it.
void RunCases(OwnSuiteHandlerTest* fixture, const std::vector<Case>& cases,
              std::string (OwnSuiteHandlerTest::*send)(const std::string&)) {
    for (const Case& c : cases) {
        WorkerRecording& r = Recording();
        // The reset comes first, as it would wipe the answers set below it; it also removes the
        // calls of the row before.
        r = WorkerRecording();
        r.status = c.status;
        r.errorText = c.errorText;
        r.unskewResult = c.unskewResult;
        r.running = c.running;
        r.compareDone = c.compareDone;
        r.colourCount = 7;
        const std::string reply = (fixture->*send)(c.line);
        EXPECT_EQ(Join(r.calls), c.calls) << c.line;
        EXPECT_EQ(reply, c.reply) << c.line;
    }
}

// Reals are multiplied by 1000 and cut toward zero: 1.0009 gives 1000, -0.0019 gives -1. Angles
// become tenths within one turn: -90 is -900, plus 3600 is 2700; -7200.5 is -72005, which leaves
// -5 after twenty turns and so 3595; 0.04 is cut to 0 and, like 360, calls no routine yet answers
// 0.
TEST_F(OwnSuiteHandlerTest, ImageCommandsConvertTheirArguments) {
    // An empty second text means that the command must fail before its routine, except for the
    // turns that come to nothing. Windows 1, 2 and 9 are found here, 10 and 12 are not. In the
    // dtxt row the é takes two bytes in the text, hence the count 3, while the font name arrives
    // in Mac Roman, where é is the single byte 0x8E.
    const std::vector<Case> cases = {
        // Reals as thousandths, truncated toward zero; the default algorithm.
        {"PXVN scal window 1 xfac: 1.0009 yfac: 0.5", "AScale(w1,1000,500,1)", "result: 0"},
        {"PXVN scal window \"w2\" xfac: 2 yfac: -0.0019 algo: 3", "AScale(w2,2000,-1,3)", "result: 0"},
        {"PXVN scal window 1 xfac: 3e9 yfac: 1", "", "error -1700: The data could not be converted to the type needed."},
        {"PXVN scal window 1 yfac: 1", "", "error -1701: A required item of the event is missing."},
        // Angles in tenths brought into 0..3599; a whole turn does nothing.
        {"PXVN rota window 1 angl: -90", "ARotate(w1,2700,true,true)", "result: 0"},
        {"PXVN rota window 1 angl: 450 dith: false alpa: false", "ARotate(w1,900,false,false)", "result: 0"},
        {"PXVN rota window 1 angl: 359.99", "ARotate(w1,3599,true,true)", "result: 0"},
        {"PXVN rota window 1 angl: 360", "", "result: 0"},
        {"PXVN rota window 1 angl: -360", "", "result: 0"},
        {"PXVN rota window 1 angl: 0.04", "", "result: 0"},
        {"PXVN rota window 1 angl: -7200.5", "ARotate(w1,3595,true,true)", "result: 0"},
        // Lists item by item; a short list calls nothing.
        {"PXVN marg window 1 mlst: [1, 2, 3, 4]", "AMargins(w1,1,2,3,4)", "result: 0"},
        {"PXVN marg window 1 mlst: [1, 2, 3]", "", "error -1719: The event failed (error -1719)."},
        {"PXVN reso window 2 resv: [300, 150] calc: false", "PasSetWindowResolution(w2,300,150,false)", "result: 0"},
        {"PXVN uske window 1 poin: [1, 2, 3, 4, 5, 6, 7, 8]", "PasUnskew(w1,1,2,3,4,5,6,7,8)", "result: none"},
        // The enumeration of the mirror direction.
        {"PXVN mirr window 1 dire: 'hori'", "AMirror(w1,true)", "result: 0"},
        {"PXVN mirr window 1 dire: 'vert'", "AMirror(w1,false)", "result: 0"},
        {"PXVN colo window 1 bits: 8", "AColorChange(w1,8,true,false)", "result: 0"},
        {"PXVN leve window 1 mini: 10 medi: 1.25 maxi: 240 mino: 0 maxo: 255", "ALevels(w1,10,1250,240,0,255)",
         "result: 0"},
        {"PXVN swap window 1 col1: rgb(65535, 0, 0) col2: rgb(0, 0, 65535)",
         "ASwapColors(w1,rgb(65535,0,0),rgb(0,0,65535),false)", "result: 0"},
        {"PXVN unsh window 1 radi: 0.7 amou: 150 tres: 4", "AUnsharpMask(w1,700,150,4)", "result: 0"},
        {"PXVN trim window 1", "ATrim(w1,0)", "result: 0"},
        {"PXVN brig window 1 vala: -20", "ABrightness(w1,-20)", "result: 0"},
        {"PXVN thre window 1 valu: 128", "AThreshold(w1,128)", "result: 0"},
        {"PXVN stol window 1", "ShowHideTools(w1,1)", "result: 0"},
        {"PXVN htol window 1", "ShowHideTools(w1,0)", "result: 0"},
        {"PXVN csel window 1", "ACropSelection(w1)", "result: none"},
        // Text: UTF-8, its count, and the zero byte after it; Mac text for the font.
        {"PXVN dtxt window 1 text: \"h\xC3\xA9\" just: 1 colo: rgb(1, 2, 3) bbox: rect(0, 0, 10, 20) font: \"Caf\xC3\xA9\" "
         "size: 12",
         "APasDrawText(w1,\"h\xC3\xA9\"/3,true,1,rgb(1,2,3),rect(0,0,10,20),\"Caf\x8E\",12,0,false)", "result: 0"},
        {"PXVN dtxl window 1 text: \"x\" just: 0 colo: rgb(0, 0, 0) poin: point(5, 6) font: \"Sans\" size: 9 stil: 2 "
         "anti: true",
         "APasDrawTextLine(w1,\"x\"/1,true,0,rgb(0,0,0),pt(5,6),\"Sans\",9,2,true)", "result: 0"},
        // No window: -1728 and nothing called.
        {"PXVN inve window 10", "", "error -1728: The event failed (error -1728)."},
        {"PXVN inve window \"nobody\"", "", "error -1728: The event failed (error -1728)."},
        {"PXVN inve 5", "", "error -1700: The data could not be converted to the type needed."},
        {"PXVN comp window 1 with: window 9 valu: 0.5", "ACompare(w1,w9,500)", "result: true"},
        {"PXVN comp window 1 with: window 12 valu: 0.5", "", "error -1728: The event failed (error -1728)."},
    };
    RunCases(this, cases, &OwnSuiteHandlerTest::Send);
}

TEST_F(OwnSuiteHandlerTest, TextsAreCappedAtCharacterBoundaries) {
    // The leading a puts each two-byte é at an odd offset, so 1024 falls in the middle of one: 1 +
    // 511 × 2 = 1023 is the longest whole prefix. Without it the cut would hit a boundary and the
    // test would not see a split character.
    std::string long8 = "a";
    for (int i = 0; i < 1000; ++i) long8 += "\xC3\xA9";  // 2001 bytes
    Recording() = WorkerRecording();
    EXPECT_EQ(Send("PXVN spts \"" + long8 + "\" picf: true"), "result: none");
    ASSERT_EQ(Recording().calls.size(), 1u);
    // 1024 bytes would split the 512th character: 1023 are passed.
    EXPECT_EQ(Recording().calls[0], "PasSpotlightSearch(\"" + long8.substr(0, 1023) + "\"/1023,true)");

    // A Mac text longer than 255 bytes is refused, not cut.
    Recording() = WorkerRecording();
    // 20 bytes of address and 300 of x make 320, past the 255 a Pascal string can hold. The
    // routine must not see a shortened address, so no call is recorded.
    EXPECT_EQ(Send("PXVN ourl \"https://example.com/" + std::string(300, 'x') + "\""),
              "error -1700: The data could not be converted to the type needed.");
    EXPECT_TRUE(Recording().calls.empty());
    EXPECT_EQ(Send("PXVN caqu \"" + std::string(255, 's') + "\""), "result: 0");
    EXPECT_EQ(Join(Recording().calls), "ACallAquirePlugin(\"" + std::string(255, 's') + "\")");
}

TEST_F(OwnSuiteHandlerTest, FileCommandsListsAndReplyForms) {
    // Values after the reply fill Case in order: -43 and a text are status and errorText, a false
    // behind them is unskewResult. In the icon row with -43 two files are given but one call is
    // expected, as the work on the list ends at the first failure. Without size and prev the
    // routine gets 0 and true.
    const std::vector<Case> cases = {
        // File lists: one call per item; an empty list gives -1.
        {"PXVN icon [file \"$/a.jpg\", file \"$/b c.jpg\"] size: 64",
         "ACreateIcon($/a.jpg,true,64,true);ACreateIcon($/b c.jpg,true,64,true)", "result: 0"},
        {"PXVN icon file \"$/a.jpg\" prev: false shar: false", "ACreateIcon($/a.jpg,false,0,false)", "result: 0"},
        {"PXVN icon []", "", "error -1: no file was given"},
        {"PXVN comm [] tcom: \"x\"", "", "error -1: no file was given"},
        {"PXVN rsrc []", "", "error -1: no file was given"},
        {"PXVN icon [file \"$/a.jpg\", file \"$/b c.jpg\"]", "ACreateIcon($/a.jpg,true,0,true)",
         "error -43: no such file", -43, "no such file"},
        {"PXVN comm [file \"$/a.jpg\", file \"$/b c.jpg\"] tcom: \"caf\xC3\xA9\"",
         "AChangeComment($/a.jpg,handle(caf\xC3\xA9));AChangeComment($/b c.jpg,handle(caf\xC3\xA9))", "result: 0"},
        {"PXVN comm [file \"$/a.jpg\"]", "", "error -1701: A required item of the event is missing."},
        {"PXVN rsrc [file \"$/a.jpg\"]", "PasRemoveResource($/a.jpg)", "result: none"},
        {"PXVN rsrc [file \"$/a.jpg\"]", "PasRemoveResource($/a.jpg)", "error -50: The event failed (error -50).",
         -50},
        {"PXVN newW [file \"$/a.jpg\"] FSnd: type 'ABCD'", "ANewImageWithSender($/a.jpg,'ABCD')", "result: 0"},
        {"PXVN newW [] FSnd: type 'ABCD'", "", "error -1: no file was given"},
        // A failure of the routine is answered as a failure.
        {"PXVN newW [file \"$/a.jpg\"] FSnd: type 'ABCD'", "ANewImageWithSender($/a.jpg,'ABCD')",
         "error -1: cannot", -1, "cannot"},
        {"PXVN conc file \"$/a.jpg\" dest: file \"$/b c.jpg\"", "PasConcatTIFF($/a.jpg,$/b c.jpg)",
         "error -1: not a TIFF file", -1, "not a TIFF file"},
        {"PXVN fold file \"$\"", "OrdnerDrucken(1,$,1)", "result: 0"},
        {"PXVN fold file \"$\" dlog: false", "OrdnerDrucken(1,$,0)", "error -1: not available", -1, "not available"},
        {"PXVN uske window 1 poin: [1, 2, 3, 4, 5, 6, 7, 8]", "PasUnskew(w1,1,2,3,4,5,6,7,8)",
         "error -10000: The event failed (error -10000).", 0, "", false},
        {"PXVN lsli file \"$/a.jpg\"", "SlideshowOpen($/a.jpg)", "result: none"},
        {"PXVN lsli file \"$/a.jpg\"", "SlideshowOpen($/a.jpg)", "error -50: The event failed (error -50).", -50},
        {"PXVN rexi file \"$/a.jpg\"", "PasRebuildEXIFPreview($/a.jpg)", "result: none"},
        {"PXVN setd file \"$/a.jpg\"", "ASetDateFromContent($/a.jpg)", "result: 0"},
        {"PXVN rlls file \"$/a.jpg\" angl: 90", "ARotateJPEGLossless($/a.jpg,90)", "result: 0"},
        {"PXVN cfil file \"$/a.jpg\" batc: file \"$/b c.jpg\" fold: file \"$\"", "DoBatch($/a.jpg,$/b c.jpg,$)",
         "result: none"},
        {"PXVN cfil file \"$/a.jpg\" batc: file \"$/b c.jpg\"", "", "error -1701: A required item of the event is missing."},
        // Move-folder slots 1..30 go to the routine as they are.
        {"PXVN mfol 1 alia: file \"$/a.jpg\"", "PasSetMoveFolderAlias(1,", "result: none"},
        {"PXVN mfol 30 alia: file \"$\"", "PasSetMoveFolderAlias(30,", "result: none"},
        {"PXVN mfol 0 alia: file \"$\"", "", "error -1: the move folder slot must be between 1 and 30"},
        {"PXVN mfol 31 alia: file \"$\"", "", "error -1: the move folder slot must be between 1 and 30"},
        {"PXVN mfol 3", "", "error -1701: A required item of the event is missing."},
        // Reply forms: none, boolean, count, window.
        {"PXVN stop", "AStopSlidehow()", "result: none"},
        {"PXVN taqu", "ATWAINAquire()", "result: none"},
        {"PXVN autc", "StartWatchMode()", "result: none"},
        {"PXVN noti true", "ANotificationStatus(true)", "result: none"},
        {"PXVN rsli 3", "RemoteSlideshow(3)", "result: none"},
        {"PXVN rsli 3", "RemoteSlideshow(3)", "error -1: no show", -1, "no show"},
        {"PXVN srun", "PasSlideshowRunning()", "result: false"},
        {"PXVN srun", "PasSlideshowRunning()", "result: true", 0, "", true, true},
        {"PXVN ccol window 1 crgb: rgb(1, 1, 1)", "ACountColor(w1,rgb(1,1,1))", "result: 7"},
        {"PXVN comp window 1 with: window 2 valu: 1", "ACompare(w1,w2,1000)", "result: 0", 0, "", true, false, false},
        {"PXVN newC", "ANewImageFromClipboard();MakeWindowSpecifier(w3,1)", "result: window \"w3\""},
        {"PXVN newC", "ANewImageFromClipboard()", "error 1: The event failed (error 1).", 1},
        {"PXVN ourl \"https://example.com/a.jpg\"", "OpenFromURL(\"https://example.com/a.jpg\",true)", "result: 0"},
        {"PXVN ourl \"\"", "", "error -1: no web address was given"},
        {"PXVN sava window 1", "ASaveAs(w1)", "error 1: The event failed (error 1).", 1},
    };
    std::vector<Case> expanded = cases;
    std::vector<std::string> keep;
    // The rows point into these strings. One is added per row, and the reserve keeps the vector
    // from moving them; short strings usually hold their characters inside the object, so a move
    // would leave earlier c_str() pointers dangling.
    keep.reserve(cases.size() * 3);
    for (Case& c : expanded) {
        keep.push_back(Replace(c.calls, "$", home.work()));
        c.calls = keep.back().c_str();
    }
    for (const Case& c : expanded) {
        WorkerRecording& r = Recording();
        r = WorkerRecording();
        r.status = c.status;
        r.errorText = c.errorText;
        r.unskewResult = c.unskewResult;
        r.running = c.running;
        r.compareDone = c.compareDone;
        r.colourCount = 7;
        const std::string reply = Send(c.line);
        const std::string calls = Join(r.calls);
        // The expected text ends after the slot number, so the recorded call is cut to the same
        // length before comparing. The refused slots 0 and 31 have an empty expectation and take
        // the exact comparison, where any call fails the row.
        if (std::string(c.calls).rfind("PasSetMoveFolderAlias(", 0) == 0)
            EXPECT_EQ(calls.substr(0, std::strlen(c.calls)), c.calls) << c.line;  // the alias bytes vary
        else
            EXPECT_EQ(calls, c.calls) << c.line;
        EXPECT_EQ(reply, c.reply) << c.line;
    }
}

TEST_F(OwnSuiteHandlerTest, MetadataCommandsAnswerWhatTheRoutineFilledOrItsError) {
    // "meta" is what the recorders fill in. Leaving out desc passes false. The value 70000 does
    // not fit 16 bits and is refused before the routine, unlike a nonzero status, where the call
    // is recorded and the error is then answered instead of the text.
    const std::vector<Case> cases = {
        {"PXVN EXIF window 1 valu: 33434 desc: true", "PasGetEXIF(w1,33434,true)", "result: \"meta\""},
        {"PXVN EXIF window 1 valu: 271", "PasGetEXIF(w1,271,false)", "result: \"meta\""},
        {"PXVN EXIF window 1 valu: 70000", "", "error -1700: The data could not be converted to the type needed."},
        {"PXVN EXIF window 1", "", "error -1701: A required item of the event is missing."},
        {"PXVN EXIF window 1 valu: 1", "PasGetEXIF(w1,1,false)", "error -1728: The event failed (error -1728).",
         -1728},
        {"PXVN EXIG window 2", "PasGetEXIFAsText(w2)", "result: \"meta\""},
        {"PXVN EXIG window 0", "", "error -1728: The event failed (error -1728)."},
        {"PXVN gipt file \"$/a.jpg\"", "PasGetFileIPTC($/a.jpg)", "result: \"meta\""},
        {"PXVN gipt file \"$/a.jpg\"", "PasGetFileIPTC($/a.jpg)", "error -2: The event failed (error -2).", -2},
        {"PXVN sipt file \"$/a.jpg\" iptc: [\"caption\", \"New York\"]", "PasSetFileIPTC($/a.jpg,2 items)",
         "result: 0"},
        {"PXVN sipt file \"$/a.jpg\"", "", "error -1701: A required item of the event is missing."},
        {"PXVN gexi file \"$/a.jpg\"", "PasGetFileEXIFText($/a.jpg)", "result: \"meta\""},
        {"PXVN info file \"$/a.jpg\"", "PasGetFileInfo($/a.jpg)", "result: \"meta\""},
        {"PXVN gdpx file \"$/a.jpg\"", "PasGetDPXMetadata($/a.jpg)", "error -1: unreadable", -1, "unreadable"},
        {"PXVN info 12", "", "error -1700: The data could not be converted to the type needed."},
    };
    std::vector<Case> expanded = cases;
    std::vector<std::string> keep;
    // One string per row, reserved up front so that the pointers taken below stay valid; keep must
    // also live until RunCases() has returned.
    keep.reserve(cases.size());
    for (Case& c : expanded) {
        keep.push_back(Replace(c.calls, "$", home.work()));
        c.calls = keep.back().c_str();
    }
    RunCases(this, expanded, &OwnSuiteHandlerTest::Send);
}

// A failure recorded by an earlier command never leaks into the reply of a
// later one that fails before its routine runs.
TEST_F(OwnSuiteHandlerTest, AnEarlierErrorTextDoesNotLeak) {
    Recording().status = -1;
    Recording().errorText = "first failure";
    EXPECT_EQ(Send("PXVN inve window 1"), "error -1: first failure");
    // Resets only the recorders. A text still held elsewhere from the first command would show in
    // the next reply, which must carry the general message for -1728.
    Recording() = WorkerRecording();
    EXPECT_EQ(Send("PXVN inve window 11"), "error -1728: The event failed (error -1728).");
    EXPECT_EQ(Send("PXVN inve window 1"), "result: 0");
}

// The real table names a routine for every entry, and a command whose
// routine is not built yet says so.
TEST_F(OwnSuiteHandlerTest, RealWorkersAreAllThere) {
    const pv::scripting::OwnSuiteWorkers& real = pv::scripting::RealWorkers();
    // Together with the copy below this treats the table as an array of pointers. That holds as
    // long as the struct has nothing but function pointers; a member of another kind would be read
    // as an entry or break the assertion.
    static_assert(sizeof real % sizeof(void*) == 0);
    void* entries[sizeof real / sizeof(void*)];
    std::memcpy(entries, &real, sizeof real);
    for (std::size_t i = 0; i < std::size(entries); ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i;

    // Puts the real table in place of the fixture's recorders until the end of the test, so the
    // commands below reach real routines. The two that are sent name no window and no file.
    pv::scripting::ScopedWorkers restore(real);
    const std::string reply = Send("PXVN stop");
    // Both answers are accepted: success, or a failure naming the routine in curly quotes. The
    // literal is split before AStopSlidehow because A is also a hex digit and would be read into
    // the escape.
    if (reply != "result: none")  // built: the show was not running
        EXPECT_EQ(reply, "error -1: \xE2\x80\x9C" "AStopSlidehow\xE2\x80\x9D is not available in this version");
    EXPECT_EQ(Send("PXVN srun"), "result: false");
}

}  // namespace
