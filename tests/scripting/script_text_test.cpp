// The text form of events read by pixvane-script and by script files the
// application runs: lines to events (written back in the same form, which
// must read again to the same event), the errors with their line numbers,
// and the rendering of replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/ScriptText.h"
#include "platform/files_test_util.h"

namespace {

using namespace pv::ae::script;

// Folds the three outcomes of ParseLine into one string that a table can compare. An event comes
// back as its DescribeEvent text, which opens with the quoted class, so its first character tells
// it from "(no event)" and "problem: ...". The text is taken before the event is disposed of.
std::string Parsed(const std::string& line, const ParseOptions& options = ParseOptions()) {
    AppleEvent e;
    std::string problem;
    const OSErr err = ParseLine(line, options, &e, problem);
    // A result of 1 means a blank or comment-only line, not a failure, so it has to be tested
    // before the general error check.
    if (err == 1) return "(no event)";
    if (err != noErr) return "problem: " + problem;
    std::string text = DescribeEvent(e);
    AEDisposeDesc(&e);
    return text;
}

// The right column is the normal form: bare codes gain quotes, spacing and comments go, a direct
// object given as "----:" loses its keyword, 1e-3 becomes 0.001 and enum 'yes ' becomes plain 'yes
// '.
TEST(ScriptTextForm, LinesBecomeEventsAndReadBack) {
    struct Case {
        const char* line;
        const char* event;
    } const cases[] = {
        {"PXVN scal window 1 xfac: 0.5 yfac: 2", "'PXVN' 'scal' window 1 'xfac': 0.5 'yfac': 2"},
        {"  PXVN   rota window \"My photo\"  angl: -90   # turn left", "'PXVN' 'rota' window \"My photo\" 'angl': -90"},
        {"misc 'cut ' window 2", "'misc' 'cut ' window 2"},
        {"core getd property 'pnam' of window 1", "'core' 'getd' property 'pnam' of window 1"},
        {"core getd property vers", "'core' 'getd' property 'vers'"},
        {"core cnte kocl: type cwin", "'core' 'cnte' 'kocl': type 'cwin'"},
        {"core cnte none kocl: type cwin", "'core' 'cnte' none 'kocl': type 'cwin'"},
        {"PXVN mirr window 1 dire: 'hori'", "'PXVN' 'mirr' window 1 'dire': 'hori'"},
        {"PXVN srun", "'PXVN' 'srun'"},
        {"PXVN noti false", "'PXVN' 'noti' false"},
        {"PXVN sipt ----: file \"/tmp/a b.jpg\" iptc: [\"New York\", \"\", \"a\\\"b\\\\c\\n\"]",
         "'PXVN' 'sipt' file \"/tmp/a b.jpg\" 'iptc': [\"New York\", \"\", \"a\\\"b\\\\c\\n\"]"},
        {"PXVN dtxt window 1 text: \"caf\xC3\xA9 \\x01\" colo: rgb(65535, 0, 7) bbox: rect(-1, 0, 10, 20) poin: "
         "point(3, 4)",
         "'PXVN' 'dtxt' window 1 'text': \"caf\xC3\xA9 \\x01\" 'colo': rgb(65535, 0, 7) 'bbox': rect(-1, 0, 10, 20) "
         "'poin': point(3, 4)"},
        {"core crel kocl: type cwin prdt: {pnam: \"x\", 'ptsz': [640, 480], flag: true, deep: {a_b_: []}}",
         "'core' 'crel' 'kocl': type 'cwin' 'prdt': {'pnam': \"x\", 'ptsz': [640, 480], 'flag': true, 'deep': "
         "{'a_b_': []}}"},
        {"PXVN xxxx -2147483648 big_: 2147483647 real: 1e-3 enum: enum 'yes '",
         "'PXVN' 'xxxx' -2147483648 'big_': 2147483647 'real': 0.001 'enum': 'yes '"},
        {"", "(no event)"},
        {"   # only a comment", "(no event)"},
    };
    for (const Case& c : cases) {
        const std::string text = Parsed(c.line);
        EXPECT_EQ(text, c.event) << c.line;
        // Only event texts start with a quote, so the "(no event)" rows skip this step. Parsing
        // the normal form must give exactly the same text again.
        if (text.rfind("'", 0) == 0) EXPECT_EQ(Parsed(text), text) << "written back: " << text;
    }
}

// The number rows sit just past or well past a limit: 2147483648 is one more than a signed 32-bit
// integer holds, 1e999 overflows a double, 70000 exceeds the 65535 of a colour part and 40000 the
// 32767 of a 16-bit coordinate.
TEST(ScriptTextForm, BadLinesSayWhy) {
    struct Case {
        const char* line;
        const char* problem;  // a part of the reason
    } const cases[] = {
        {"PXVN", "the event id"},
        {"PX scal", "the event class"},
        {"PXVN scal window 1 xfac 0.5", "a keyword is followed by \":\""},
        {"PXVN scal window", "window needs an index or a name"},
        {"PXVN scal window 1.5", "window needs an index or a name"},
        {"PXVN scal xfac: ", "a value was expected"},
        {"PXVN scal xfac: 1 xfac: 2", "given twice"},
        {"PXVN scal 1 ----: 2", "a second direct object"},
        {"PXVN scal \"open", "closing quote"},
        {"PXVN scal 'abc'", "four characters"},
        {"PXVN scal 'abc", "closing quote"},
        {"PXVN scal 2147483648", "no 32-bit integer"},
        {"PXVN scal 12abc", "no 32-bit integer"},
        {"PXVN scal 1e999", "no number"},
        {"PXVN scal [1, 2", "\"]\" expected"},
        {"PXVN scal {abcd 1}", "\":\" expected"},
        {"PXVN scal rgb(1, 2)", "\",\" expected"},
        {"PXVN scal rgb(70000, 0, 0)", "out of range"},
        {"PXVN scal rect(0, 0, 40000, 0)", "out of range"},
        {"PXVN scal file 12", "file needs a path"},
        {"PXVN scal banana", "unknown word \"banana\""},
        {"PXVN scal \"\\q\"", "unknown escape"},
        {"PXVN scal \"\\x4\"", "two hexadecimal digits"},
        {"PXVN scal ; ", "unexpected character"},
    };
    for (const Case& c : cases) {
        const std::string text = Parsed(c.line);
        // A match at position 0 is required, so a line that wrongly parses, or counts as empty,
        // fails here with its text shown.
        EXPECT_EQ(text.rfind("problem: ", 0), 0u) << c.line << " gave " << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << c.line << " gave " << text;
    }
    // Nesting is bounded.
    EXPECT_NE(Parsed("PXVN scal " + std::string(40, '[') + std::string(40, ']')).find("nested too deeply"),
              std::string::npos);
    // Twenty levels must pass and forty must not; the exact limit between them is left open.
    EXPECT_EQ(Parsed("PXVN scal " + std::string(20, '[') + std::string(20, ']')).rfind("'PXVN'", 0), 0u);
}

TEST(ScriptTextForm, TextsAndFilesKeepTheirLinesAndFolders) {
    pvtest::TempHome home;
    const std::string text =
        "# a script\n"
        "PXVN inve window 1\n"
        "\n"
        "PXVN icon [file \"a.jpg\", file \"/x/b.jpg\"]\r\n"
        "PXVN srun";
    ScriptEventList list;
    ScriptProblem problem;
    ParseOptions options;
    // Only relative paths are joined to this folder: "a.jpg" gains it, while "/x/b.jpg" stays as
    // written.
    options.baseFolder = home.work();
    ASSERT_EQ(ParseText(text, options, list, problem), noErr) << problem.message;
    ASSERT_EQ(list.events.size(), 3u);
    EXPECT_EQ(list.events[0].line, 2);
    EXPECT_EQ(list.events[1].line, 4);
    EXPECT_EQ(list.events[2].line, 5);
    EXPECT_EQ(DescribeEvent(list.events[1].event),
              "'PXVN' 'icon' [file \"" + home.work() + "/a.jpg\", file \"/x/b.jpg\"]");

    // An item that exists goes as an alias record, a missing one (a
    // target to be made) as a file URL.
    pvtest::WriteBytes(home.path("a.jpg"), std::string("a"));
    ASSERT_EQ(ParseText("PXVN abcd file \"a.jpg\" dest: file \"new.jpg\"", options, list, problem), noErr);
    // The list still held three events from the first text, so a size of 1 also shows that
    // ParseText replaces the contents instead of adding to them.
    ASSERT_EQ(list.events.size(), 1u);
    DescType type = 0;
    Size size = 0;
    EXPECT_EQ(AESizeOfParam(&list.events[0].event, keyDirectObject, &type, &size), noErr);
    EXPECT_EQ(type, typeAlias);
    EXPECT_EQ(AESizeOfParam(&list.events[0].event, FourCC("dest"), &type, &size), noErr);
    EXPECT_EQ(type, typeFileURL);

    // The first bad line is named and nothing is kept.
    ASSERT_EQ(ParseText("PXVN inve window 1\n#\nPXVN inve window\nPXVN bad_ line", options, list, problem), paramErr);
    EXPECT_EQ(problem.line, 3);
    EXPECT_TRUE(list.events.empty());

    // A file's relative paths are taken from its own folder.
    mkdir(home.path("scripts").c_str(), 0700);
    pvtest::WriteBytes(home.path("scripts/run.txt"), std::string("PXVN lsli file \"../show.slid\"\n"));
    // The options name no folder, so "../show.slid" is resolved from the script's own folder,
    // scripts, and the ".." is folded away in the resulting path.
    ASSERT_EQ(ParseFile(home.path("scripts/run.txt"), ParseOptions(), list, problem), noErr) << problem.message;
    ASSERT_EQ(list.events.size(), 1u);
    EXPECT_EQ(DescribeEvent(list.events[0].event), "'PXVN' 'lsli' file \"" + home.path("show.slid") + "\"");
    EXPECT_EQ(ParseFile(home.path("missing.txt"), ParseOptions(), list, problem), fnfErr);
    EXPECT_EQ(problem.line, 0);
}

TEST(ScriptTextForm, RepliesAreReadAsResultsOrErrors) {
    // Builds an empty reply without a target address; whoever calls it must dispose of the result.
    auto reply = [] {
        AppleEvent r;
        AECreateAppleEvent(FourCC("aevt"), FourCC("ansr"), nullptr, kAutoGenerateReturnID, kAnyTransactionID, &r);
        return r;
    };
    std::string text;
    AppleEvent r = reply();
    EXPECT_EQ(ReadReply(r, text), noErr);
    // A reply with neither a result nor an error reads as "none", which keeps it apart from a
    // direct object of 0, read as "0" below.
    EXPECT_EQ(text, "none");
    const SInt32 zero = 0;
    AEPutParamPtr(&r, keyDirectObject, typeSInt32, &zero, 4);
    EXPECT_EQ(ReadReply(r, text), noErr);
    EXPECT_EQ(text, "0");
    AEDisposeDesc(&r);

    r = reply();
    const SInt32 n = -1728;
    AEPutParamPtr(&r, keyErrorNumber, typeSInt32, &n, 4);
    EXPECT_EQ(ReadReply(r, text), -1728);
    // With an error number alone, the text falls back to the general wording for that number.
    EXPECT_EQ(text, pv::ae::ErrorText(-1728));
    // The error text is Mac Roman.
    AEPutParamPtr(&r, keyErrorString, typeChar, "\xD2x\xD3 is not available", 20);
    // The reply now holds both number and string: the number is still returned, but the string
    // replaces the general wording. Its 20 bytes leave out the terminating null, and the Mac Roman
    // quotes D2 and D3 become three UTF-8 bytes each.
    EXPECT_EQ(ReadReply(r, text), -1728);
    EXPECT_EQ(text, "\xE2\x80\x9Cx\xE2\x80\x9D is not available");
    AEDisposeDesc(&r);

    // Data of a type the form has no word for.
    AEDesc odd;
    AECreateDesc(FourCC("abcd"), "\x01\xFF", 2, &odd);
    // Such data is shown between guillemets as its type code and its bytes in lowercase
    // hexadecimal, so 01 FF gives 01ff.
    EXPECT_EQ(Describe(odd), "\xC2\xAB'abcd' 01ff\xC2\xBB");
    AEDisposeDesc(&odd);
}

}  // namespace
