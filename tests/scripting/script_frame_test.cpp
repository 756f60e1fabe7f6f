/*
 * Checks the script command frame: nested entry and exit, the reply built from a command's result,
 * and the readers and converters for descriptors and strings. The nesting tests work on shared
 * globals, so state left by one command is visible to the next until a new outermost PasScriptInit
 * clears it. The reply tests pass a status and the global error text through MakeScriptResult and
 * PutScriptReply, then read the parameters back out of a real Apple event.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/Globals.h"
#include "scripting/ScriptFrame.h"

namespace {

AppleEvent NewReply() {
    AppleEvent reply;
    AECreateAppleEvent(FourCC("aevt"), FourCC("ansr"), nullptr, kAutoGenerateReturnID, kAnyTransactionID, &reply);
    return reply;
}

std::string TextParam(const AppleEvent& e, AEKeyword key) {
    char buffer[300] = {};
    DescType type = 0;
    Size size = 0;
    if (AEGetParamPtr(&e, key, typeChar, &type, buffer, sizeof buffer, &size) != noErr) return "<none>";
    return std::string(buffer, static_cast<std::size_t>(size));
}

// The status is ignored on purpose: a missing or unreadable parameter leaves v at 0x7fffffff,
// which the case table uses to mean "not in the reply".
SInt32 LongParam(const AppleEvent& e, AEKeyword key) {
    SInt32 v = 0x7fffffff;
    DescType type = 0;
    Size size = 0;
    AEGetParamPtr(&e, key, typeSInt32, &type, &v, sizeof v, &size);
    return v;
}

TEST(ScriptFrameTest, NestedEntryPointsKeepTheOuterStateAndText) {
    PasScriptInit();
    EXPECT_TRUE(G_scriptaktiv);
    G_scriptfehler = -1;
    G_ScriptResultStr = "outer failed";
    PasScriptInit();  // an entry point called by another
    EXPECT_EQ(G_ScriptResultStr, "outer failed");
    // The inner command passes 0, yet -1 comes back: an error already recorded in G_scriptfehler
    // wins over the status handed in.
    EXPECT_EQ(PasScriptExit(0), -1);
    EXPECT_TRUE(G_scriptaktiv) << "the inner end must not end the outer command";
    EXPECT_EQ(G_ScriptResultStr, "outer failed");
    EXPECT_EQ(PasScriptExit(0), -1);
    EXPECT_FALSE(G_scriptaktiv);
    EXPECT_EQ(ScriptNesting(), 0);

    // With nesting back at 0, this call starts a new outer command, so the old -1 and its text
    // must be gone and the exit returns its own 5.
    PasScriptInit();
    EXPECT_EQ(G_scriptfehler, 0);
    EXPECT_TRUE(G_ScriptResultStr.empty());
    EXPECT_EQ(PasScriptExit(5), 5);
}

TEST(ScriptFrameTest, RepliesCarryTheResultOrTheErrorNumberOrText) {
    struct Case {
        SInt16 fehler;
        const char* text;
        SInt32 direct;
        SInt32 errn;
        std::string errs;
    };
    // Exactly one parameter is expected per case: success gives direct object 0, -1728 without
    // text gives the error number, and -1 with text gives the string alone.
    const Case cases[] = {
        {0, "", 0, 0x7fffffff, "<none>"},
        {-1728, "", 0x7fffffff, -1728, "<none>"},
        {-1, "image has no color table", 0x7fffffff, 0x7fffffff, "image has no color table"},
    };
    for (const Case& c : cases) {
        // MakeScriptResult takes no text argument, so the global must be set before it runs.
        G_ScriptResultStr = c.text;
        AEDesc result;
        InitDescriptors({&result});
        MakeScriptResult(&result, c.fehler);
        AppleEvent reply = NewReply();
        EXPECT_EQ(PutScriptReply(&result, &reply, c.fehler), c.fehler);
        EXPECT_EQ(LongParam(reply, keyDirectObject), c.direct) << c.fehler;
        EXPECT_EQ(LongParam(reply, keyErrorNumber), c.errn) << c.fehler;
        EXPECT_EQ(TextParam(reply, keyErrorString), c.errs) << c.fehler;
        DisposeDescriptors({&result, &reply});
    }
    G_ScriptResultStr.clear();

    // A sender that asked for no reply gets nothing, and the error still returns.
    AEDesc result, noReply;
    InitDescriptors({&result, &noReply});
    MakeScriptResult(&result, -43);
    EXPECT_EQ(PutScriptReply(&result, &noReply, -43), -43);
    DisposeDescriptors({&result});
}

TEST(ScriptFrameTest, ReadersCoerceAndRefuseTooLongTexts) {
    AEDesc d;
    const SInt32 n = 42;
    AECreateDesc(typeSInt32, &n, sizeof n, &d);
    double v = 0;
    EXPECT_EQ(GetDescDouble(&d, v), noErr);
    EXPECT_EQ(v, 42.0);
    Str255 text;
    EXPECT_EQ(GetDescText(&d, text), noErr);
    EXPECT_EQ(text, "42");
    AEDisposeDesc(&d);

    // One byte more than a Str255 can hold is refused, not shortened; 255 bytes below just fit.
    const std::string lang(256, 'x');
    AECreateDesc(typeChar, lang.data(), static_cast<Size>(lang.size()), &d);
    EXPECT_EQ(GetDescText(&d, text), errAECoercionFail);
    EXPECT_EQ(GetDescText(&d, text, 255), errAECoercionFail);
    AEDisposeDesc(&d);
    AECreateDesc(typeChar, lang.data(), 255, &d);
    EXPECT_EQ(GetDescText(&d, text), noErr);
    EXPECT_EQ(text.length(), 255);
    SInt32 zahl = 0;
    EXPECT_EQ(GetDescLong(&d, zahl), errAECoercionFail);
    AEDisposeDesc(&d);
}

TEST(ScriptFrameTest, StringConversionsStopAtTheirLimits) {
    char c[256];
    PToCStr(Str255("abc"), c);
    EXPECT_STREQ(c, "abc");
    Str255 p;
    // Unlike GetDescText, these conversions cut at 255 and report nothing.
    const std::string lang(300, 'y');
    CToPStr(lang.c_str(), p);
    EXPECT_EQ(p.length(), 255);
    // NewHandle does not clear its memory, so only the length can be checked.
    Handle h = NewHandle(400);
    HandleToStr255(h, p);
    EXPECT_EQ(p.length(), 255);
    DisposeHandle(h);
}

}  // namespace
