// The scripting dictionary in-process: events sent to this process after
// InstallAppleEventHandlers reach the core-suite handlers, windows are named
// by index, negative index, name and every, the application's properties
// are answered, make, exists, close, save and move work on real image
// windows, and the coercions turn names into the application's codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/NewImageCommand.h"
#include "foundation/WindowLookup.h"
#include "platform/appleevents/AEObjects.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/WindowTitling.h"
#include "records/Bildrec.h"
#include "scripting/ScriptCommands.h"
#include "scripting/ScriptFrame.h"
#include "scripting/ScriptHandlers.h"
#include "scripting/ScriptObjects.h"
#include "../foundation/file_sandbox.h"
#include "support/external_tools.h"
#include "support/image_windows.h"
#include "tools/WindowClick.h"

namespace scframe_test {

namespace fs = std::filesystem;

// What came back for one event.
struct Antwort {
    // The result of AESend itself. What the handler reported is in errn.
    OSErr send = noErr;
    SInt32 errn = 0;  // 0 when the reply has none
    AEDesc direct;    // the null descriptor when the reply has none
    // The destructor disposes direct in any case, so it must be a valid null descriptor even when
    // no event is ever sent.
    Antwort() { AEInitializeDesc(&direct); }
    ~Antwort() { AEDisposeDesc(&direct); }
    // A copy would share the descriptor's data, and both destructors would dispose it.
    Antwort(const Antwort&) = delete;
    Antwort& operator=(const Antwort&) = delete;
    bool HasDirect() const { return direct.descriptorType != typeNull; }
    // Takes a real 4-byte typeSInt32 and converts nothing, so an answer of another type shows up
    // as 0x7fffffff instead of passing as a number.
    SInt32 Long() const {
        SInt32 v = 0x7fffffff;
        if (direct.descriptorType == typeSInt32 && AEGetDescDataSize(&direct) == 4) AEGetDescData(&direct, &v, 4);
        return v;
    }
    // Reads four bytes whatever the type is, and gives 0 for other sizes. Tests that care about
    // the type check it separately.
    OSType Code() const {
        OSType v = 0;
        if (AEGetDescDataSize(&direct) == 4) AEGetDescData(&direct, &v, 4);
        return v;
    }
    // Gives the raw bytes of the answer, not necessarily text: the version test reads a binary
    // record through it.
    std::string Text() const {
        std::string s(static_cast<std::size_t>(AEGetDescDataSize(&direct)), '\0');
        if (!s.empty()) AEGetDescData(&direct, s.data(), static_cast<Size>(s.size()));
        return s;
    }
};

// The helpers from here on return descriptors that belong to whoever receives them: they are
// disposed by hand, or handed to a function that uses them up.
AEDesc TextDesc(const std::string& s) {
    AEDesc d;
    AECreateDesc(typeChar, s.data(), static_cast<Size>(s.size()), &d);
    return d;
}

AEDesc CodeDesc(DescType type, OSType code) {
    AEDesc d;
    AECreateDesc(type, &code, sizeof code, &d);
    return d;
}

AEDesc NullDesc() {
    AEDesc d;
    AEInitializeDesc(&d);
    return d;
}

// window <key> of the application.
AEDesc Window(DescType form, AEDesc key) {
    // The true makes CreateObjSpecifier dispose app and key, so a key given to Window is used up
    // and the returned specifier is all that remains. The null application descriptor as container
    // makes it a window of the application.
    AEDesc app = NullDesc(), spec;
    CreateObjSpecifier(cWindow, &app, form, &key, true, &spec);
    return spec;
}
// Positive numbers count from the front window, 1 being the first, and negative ones from the
// back, -1 being the last.
AEDesc WindowAt(SInt32 index) {
    AEDesc key;
    CreateOffsetDescriptor(index, &key);
    return Window(formAbsolutePosition, key);
}
AEDesc WindowNamed(const std::string& name) { return Window(formName, TextDesc(name)); }
// property <code> of the container (nil: of the application).
AEDesc Property(OSType code, AEDesc* container) {
    // Disposing the inputs includes the container, through the caller's pointer. After this call
    // the caller's variable no longer holds a window specifier, and a later AEDisposeDesc on it
    // finds a null descriptor.
    AEDesc app = NullDesc(), key = CodeDesc(typeType, code), spec;
    CreateObjSpecifier(cProperty, container ? container : &app, formPropertyID, &key, true, &spec);
    return spec;
}

// Events take their full path here without a socket: Send builds one, addresses it to this
// process, AESend dispatches it to the handlers from InstallAppleEventHandlers, and the reply is
// unpacked into an Antwort. Get, TitleOf and Count are built on Send. The windows are real image
// windows made by Neues, so tests can compare what an event answered with the state of the window
// list and the image records.
class ScriptDictionaryTest : public pvtest::ImageWindowsTest {
protected:
    void SetUp() override {
        ImageWindowsTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        // New images take their size from these defaults. The odd 9 x 5 is what later checks look
        // for in the image record and in saved files.
        p.Defaultwidth = 9;
        p.Defaultheight = 5;
        p.Defaultbitsperpixel = 32;
        // The tables are emptied first, so that what answers in a test comes from
        // InstallAppleEventHandlers and not from an earlier test in the same program.
        pv::ae::ResetHandlers();
        pv::ae::ResetObjectAccessors();
        InstallAppleEventHandlers();
    }
    void TearDown() override {
        // The handler and accessor tables belong to the process, so they are emptied again for
        // tests that do not use this fixture.
        pv::ae::ResetHandlers();
        pv::ae::ResetObjectAccessors();
        ImageWindowsTest::TearDown();
    }

    // A new image window titled `title` (in front of the others).
    static WindowRef Neues(const std::string& title) {
        FSSpec keine;
        OSType typ = FourCC("    ");
        WindowRef w = DoNeuesBildErzeugen(keine, typ);
        EXPECT_NE(w, nullptr);
        // The title is replaced at once, so tests do not depend on the name a new image is given.
        if (w) SetWTitle(w, Str255(title).data);
        return w;
    }

    // Sends the event to this process with the parameters `fill` puts in.
    template <typename Fill>
    static void Send(AEEventClass cls, AEEventID id, Fill fill, Antwort& a) {
        // kCurrentProcess as the low part addresses the event to the calling process.
        const ProcessSerialNumber self{0, kCurrentProcess};
        AEAddressDesc target;
        AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
        AppleEvent event, reply;
        AECreateAppleEvent(cls, id, &target, kAutoGenerateReturnID, kAnyTransactionID, &event);
        AEDisposeDesc(&target);
        fill(event);
        a.send = AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
        // A missing error number leaves errn at its 0, which therefore means success.
        AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &a.errn, sizeof a.errn, nullptr);
        // typeWildCard asks for the answer in the type it was sent in, so tests can check that
        // type.
        AEGetParamDesc(&reply, keyDirectObject, typeWildCard, &a.direct);
        AEDisposeDesc(&event);
        AEDisposeDesc(&reply);
    }
    // core/getd (or dsiz) of the object, which the call disposes.
    static void Get(AEDesc object, Antwort& a, AEEventID id = kAEGetData, DescType requested = 0) {
        // The object comes by value but owns data. Putting it into the event copies it, so it is
        // disposed after the send. A requested type of 0 leaves that parameter out.
        Send(
            kAECoreSuite, id,
            [&](AppleEvent& e) {
                AEPutParamDesc(&e, keyDirectObject, &object);
                if (requested) AEPutParamPtr(&e, keyAERequestedType, typeType, &requested, sizeof requested);
            },
            a);
        AEDisposeDesc(&object);
    }
    // The title a window specifier answered by get names.
    static std::string TitleOf(AEDesc object) {
        Antwort a;
        Get(object, a);
        // An error is returned as a text in angle brackets, so a failed title comparison shows the
        // error number in its message.
        if (a.errn != 0 || a.direct.descriptorType != typeObjectSpecifier) return "<errn " + std::to_string(a.errn) + ">";
        DescType form = 0, type = 0;
        Size n = 0;
        AEGetKeyPtr(&a.direct, keyAEKeyForm, typeEnumerated, &type, &form, sizeof form, &n);
        EXPECT_EQ(form, formName);
        // 300 bytes hold the longest Str255 title with room to spare.
        char text[300];
        if (AEGetKeyPtr(&a.direct, keyAEKeyData, typeChar, &type, text, sizeof text, &n) != noErr) return "<no key>";
        return std::string(text, static_cast<std::size_t>(n));
    }
    static SInt32 Count() {
        Antwort a;
        Send(
            kAECoreSuite, FourCC("cnte"),
            [](AppleEvent& e) {
                AEDesc app = NullDesc();
                AEPutParamDesc(&e, keyDirectObject, &app);
                const DescType k = cWindow;
                AEPutParamPtr(&e, keyAEObjectClass, typeType, &k, sizeof k);
            },
            a);
        EXPECT_EQ(a.errn, 0);
        // When the reply holds no number this is 0x7fffffff, which fails the comparisons made with
        // it.
        return a.Long();
    }
};

TEST_F(ScriptDictionaryTest, ApplicationPropertiesAreAnswered) {
    Antwort name, klasse, vers, groesse, falsch, setzen;
    Get(Property(FourCC("pnam"), nullptr), name);
    Str255 erwartet;
    ProcessInfoRec info;
    // GetProcessInformation writes the name through this pointer, so it must point to a buffer
    // before the call. The expected name is taken from the system, not written down here.
    info.processName = erwartet.data;
    const ProcessSerialNumber self{0, kCurrentProcess};
    ASSERT_EQ(GetProcessInformation(&self, &info), noErr);
    EXPECT_EQ(name.errn, 0);
    EXPECT_EQ(name.direct.descriptorType, typeChar);
    EXPECT_EQ(name.Text(), std::string(erwartet.view()));

    Get(Property(FourCC("pcls"), nullptr), klasse);
    EXPECT_EQ(klasse.direct.descriptorType, typeType);
    EXPECT_EQ(klasse.Code(), cApplication);

    // The version resource's bytes: 0.1, final, then the short and long texts.
    Get(Property(FourCC("vers"), nullptr), vers);
    ASSERT_EQ(vers.errn, 0);
    EXPECT_EQ(vers.direct.descriptorType, FourCC("vers"));
    const std::string bytes = vers.Text();
    // Seven bytes are the least a version record can have: four for the version number, two for
    // the region and one for the length of the short text.
    ASSERT_GE(bytes.size(), 7u);
    // The number is packed in decimal digits: 00 is the major version 0, the upper half of 10 is
    // the minor version 1, and 80 marks a final release.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x10);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0x80);
    EXPECT_NE(bytes.find("Pixvane 0.1"), std::string::npos);

    // Data size answers the size of the answer's data; a property the
    // application does not have and setting one are refused.
    Get(Property(FourCC("pcls"), nullptr), groesse, FourCC("dsiz"));
    // The answer to pcls is a four-character code, so its size is 4.
    EXPECT_EQ(groesse.Long(), 4);
    Get(Property(FourCC("zzzz"), nullptr), falsch);
    EXPECT_EQ(falsch.errn, errAEEventNotHandled);
    Send(
        kAECoreSuite, kAESetData,
        [](AppleEvent& e) {
            AEDesc p = Property(FourCC("pnam"), nullptr), d = TextDesc("x");
            AEPutParamDesc(&e, keyDirectObject, &p);
            AEPutParamDesc(&e, keyAEData, &d);
            AEDisposeDesc(&p);
            AEDisposeDesc(&d);
        },
        setzen);
    // Setting a property the application does have gives another error than asking for one it
    // lacks: "failed" here, "not handled" above.
    EXPECT_EQ(setzen.errn, errAEEventFailed);
}

TEST_F(ScriptDictionaryTest, WindowsAreNamedByIndexNameAndEvery) {
    EXPECT_EQ(Count(), 0);
    {
        Antwort keins;
        Get(WindowAt(1), keins);
        EXPECT_EQ(keins.errn, errAENoSuchObject) << "no window open";
    }
    // A new window opens in front of the others, so the one made last is window 1 and the first is
    // window 3.
    Neues("Hinten.png");
    Neues("Mitte (2)");
    Neues("Vorne.jpg");
    EXPECT_EQ(Count(), 3);

    // With three windows index -1 is the last, the same as 3, and -3 is the first, the same as 1.
    EXPECT_EQ(TitleOf(WindowAt(1)), "Vorne.jpg");
    EXPECT_EQ(TitleOf(WindowAt(3)), "Hinten.png");
    EXPECT_EQ(TitleOf(WindowAt(-1)), "Hinten.png");
    EXPECT_EQ(TitleOf(WindowAt(-3)), "Vorne.jpg");
    // "Every window" is answered with a single specifier, the one of the front window.
    EXPECT_EQ(TitleOf(Window(formAbsolutePosition, CodeDesc(typeAbsoluteOrdinal, kAEAll))), "Vorne.jpg");
    // Names ignore case; an image's title is also found without its " (n)".
    EXPECT_EQ(TitleOf(WindowNamed("hinten.PNG")), "Hinten.png");
    EXPECT_EQ(TitleOf(WindowNamed("Mitte (2)")), "Mitte (2)");
    EXPECT_EQ(TitleOf(WindowNamed("mitte")), "Mitte (2)");

    struct Fall {
        const char* was;
        AEDesc objekt;
        SInt32 errn;
    };
    // The errors fall into three groups. A proper key that meets no window is "no such object": 0
    // because counting starts at 1, -4 because there are three windows. A key that cannot be used
    // is a failed coercion: a word as index, an ordinal other than all, or 256 bytes where a
    // Str255 holds 255. A key form without support is "not handled". "Mitte (3)" fails because the
    // number may be left out but not differ.
    Fall faelle[] = {
        {"window 99", WindowAt(99), errAENoSuchObject},
        {"window 0", WindowAt(0), errAENoSuchObject},
        {"window -4", WindowAt(-4), errAENoSuchObject},
        {"first window", Window(formAbsolutePosition, CodeDesc(typeAbsoluteOrdinal, kAEFirst)), errAECoercionFail},
        {"a name of 256 bytes", WindowNamed(std::string(256, 'a')), errAECoercionFail},
        {"a name no window has", WindowNamed("Mitte (3)"), errAENoSuchObject},
        {"window by id", Window(formUniqueID, CodeDesc(typeSInt32, 1)), errAEEventNotHandled},
        {"an index that is no number", Window(formAbsolutePosition, TextDesc("x")), errAECoercionFail},
    };
    for (Fall& f : faelle) {
        Antwort a;
        Get(f.objekt, a);
        EXPECT_EQ(a.errn, f.errn) << f.was;
        EXPECT_FALSE(a.HasDirect()) << f.was;
    }
    // A property of a window goes to the window property table.
    AEDesc fenster = WindowAt(1);
    Antwort eigenschaft;
    Get(Property(FourCC("zzzz"), &fenster), eigenschaft);
    AEDisposeDesc(&fenster);
    // The exact error is left open. It must not be "no such object", which would mean that the
    // window itself was not found.
    EXPECT_NE(eigenschaft.errn, 0);
    EXPECT_NE(eigenschaft.errn, errAENoSuchObject);
}

TEST_F(ScriptDictionaryTest, MakeExistsAndCloseAWindow) {
    // One window is open beforehand, so the new window has to be put in front of it to get index
    // 1.
    Neues("Alt");
    const SInt32 vorher = Count();
    auto exists = [](AEDesc objekt) {
        Antwort a;
        Send(
            kAECoreSuite, FourCC("doex"), [&](AppleEvent& e) { AEPutParamDesc(&e, keyDirectObject, &objekt); }, a);
        AEDisposeDesc(&objekt);
        // 2 is neither true nor false, so a reply without a boolean fails a check for 1 as well as
        // one for 0.
        Boolean b = 2;
        if (a.direct.descriptorType == typeBoolean) AEGetDescData(&a.direct, &b, 1);
        return b;
    };
    // The properties are copied into the record, so they still belong to the caller, who disposes
    // them afterwards. With an empty list the event carries no property record at all.
    auto make = [](const std::vector<std::pair<OSType, AEDesc>>& props, DescType klasse, Antwort& a) {
        Send(
            kAECoreSuite, FourCC("crel"),
            [&](AppleEvent& e) {
                AEPutParamPtr(&e, keyAEObjectClass, typeType, &klasse, sizeof klasse);
                if (props.empty()) return;
                AERecord satz;
                AECreateList(nullptr, 0, true, &satz);
                for (const auto& p : props) AEPutKeyDesc(&satz, p.first, &p.second);
                AEPutParamDesc(&e, keyAEPropData, &satz);
                AEDisposeDesc(&satz);
            },
            a);
    };

    Antwort neu;
    make({}, cWindow, neu);
    ASSERT_EQ(neu.errn, 0);
    ASSERT_EQ(neu.direct.descriptorType, typeObjectSpecifier);
    SInt32 index = 0;
    DescType typ = 0;
    Size n = 0;
    EXPECT_EQ(AEGetKeyPtr(&neu.direct, keyAEKeyData, typeSInt32, &typ, &index, sizeof index, &n), noErr);
    EXPECT_EQ(index, 1) << "make answers the new window by index, and it is in front";
    EXPECT_EQ(Count(), vorher + 1);
    // From the index the test goes on to the window and its image record, to show that a real
    // image of the default size was made and that it has no file.
    WindowRef gemacht = PasGetWindowAtIndex(1);
    Bildrec* bild = nullptr;
    ASSERT_TRUE(Bildfenstersuchen(bild, gemacht) && bild);
    EXPECT_EQ(bild->Bildbreite, 9);
    EXPECT_EQ(bild->Bildhoehe, 5);
    EXPECT_FALSE(bild->Dateivorhanden);

    EXPECT_EQ(exists(WindowAt(1)), 1);
    EXPECT_EQ(exists(WindowAt(99)), 0);
    EXPECT_EQ(exists(NullDesc()), 1) << "the application";

    // Close without saving: answered as what the close did.
    Antwort zu;
    Send(
        kAECoreSuite, FourCC("clos"),
        [](AppleEvent& e) {
            AEDesc w = WindowAt(1);
            AEPutParamDesc(&e, keyDirectObject, &w);
            AEDisposeDesc(&w);
            const OSType no = kAENo;
            AEPutParamPtr(&e, keyAESaveOptions, typeEnumerated, &no, sizeof no);
        },
        zu);
    // Index 0 means that the window is no longer among the open ones. The check goes both ways: no
    // error exactly when the window is gone.
    const bool geschlossen = PasGetWindowIndexNum(gemacht) == 0;
    EXPECT_EQ(zu.errn == 0, geschlossen) << "errn " << zu.errn;
    if (geschlossen) EXPECT_EQ(zu.Long(), 0);

    // A window that does not exist; a class other than window.
    Antwort keins, klasse;
    Send(
        kAECoreSuite, FourCC("clos"),
        [](AppleEvent& e) {
            AEDesc w = WindowAt(99);
            AEPutParamDesc(&e, keyDirectObject, &w);
            AEDisposeDesc(&w);
        },
        keins);
    EXPECT_EQ(keins.errn, errAENoSuchObject);
    // Counted anew, so the last check holds whatever the close above did.
    const SInt32 jetzt = Count();
    make({}, FourCC("docu"), klasse);
    EXPECT_EQ(klasse.errn, errAEEventNotHandled);

    // A property that cannot be set fails the make, and no window is left.
    Antwort halb;
    // The class of a window cannot be set. The failing make must also take away its window, so the
    // count is the same before and after.
    std::vector<std::pair<OSType, AEDesc>> klasseSetzen = {{FourCC("pcls"), CodeDesc(typeType, cWindow)}};
    make(klasseSetzen, cWindow, halb);
    AEDisposeDesc(&klasseSetzen[0].second);
    EXPECT_NE(halb.errn, 0);
    EXPECT_FALSE(halb.HasDirect());
    EXPECT_EQ(Count(), jetzt);
}

TEST_F(ScriptDictionaryTest, CountOfOtherThingsAndUnreadParametersAreNoWindows) {
    Neues("Eins");
    Antwort anderes, zuviel, nicht;
    Send(
        kAECoreSuite, FourCC("cnte"),
        [](AppleEvent& e) {
            AEDesc app = NullDesc();
            AEPutParamDesc(&e, keyDirectObject, &app);
            const DescType k = FourCC("docu");
            AEPutParamPtr(&e, keyAEObjectClass, typeType, &k, sizeof k);
        },
        anderes);
    EXPECT_EQ(anderes.errn, 0);
    // Counting something other than windows is no error, but the reply has no number, not even 0.
    EXPECT_FALSE(anderes.HasDirect());
    Send(
        kAECoreSuite, FourCC("cnte"),
        [](AppleEvent& e) {
            AEDesc app = NullDesc();
            AEPutParamDesc(&e, keyDirectObject, &app);
            const DescType k = cWindow;
            AEPutParamPtr(&e, keyAEObjectClass, typeType, &k, sizeof k);
            // Without this parameter the event is the plain window count that Count sends. The
            // unread extra one alone turns it into a refusal.
            const SInt32 x = 1;
            AEPutParamPtr(&e, FourCC("xtra"), typeSInt32, &x, sizeof x);
        },
        zuviel);
    EXPECT_EQ(zuviel.errn, errAEEventNotHandled) << "a parameter the handler does not know";
    Send(kAECoreSuite, FourCC("qobj"), [](AppleEvent&) {}, nicht);
    EXPECT_EQ(nicht.errn, errAEEventNotHandled);
}

TEST_F(ScriptDictionaryTest, MoveAndDuplicateUseTheInsertionLocation) {
    // Windows are made from back to front, since a new one goes to the front.
    WindowRef c = Neues("C");
    WindowRef b = Neues("B");
    WindowRef a = Neues("A");  // front to back: A B C
    // Sends a move, or another event with the same parameters. The place is a record of a
    // reference object and a position beside it, with a null object standing for the application.
    // objekt is used up, index is counted before the move.
    auto move = [](SInt32 index, OSType position, AEDesc objekt, Antwort& antwort, AEEventID id = FourCC("move")) {
        Send(
            kAECoreSuite, id,
            [&](AppleEvent& e) {
                AEDesc w = WindowAt(index);
                AEPutParamDesc(&e, keyDirectObject, &w);
                AEDisposeDesc(&w);
                AERecord ort;
                AECreateList(nullptr, 0, true, &ort);
                AEPutKeyDesc(&ort, keyAEObject, &objekt);
                AEPutKeyPtr(&ort, keyAEPosition, typeEnumerated, &position, sizeof position);
                AEDesc insl;
                AECoerceDesc(&ort, typeInsertionLoc, &insl);
                // If the coercion does not give an insertion location, the record is copied and
                // given that type by hand. The contents are the same, so the handler can read the
                // two keys either way.
                if (insl.descriptorType != typeInsertionLoc) {
                    AEDisposeDesc(&insl);
                    AEDuplicateDesc(&ort, &insl);
                    insl.descriptorType = typeInsertionLoc;
                }
                AEPutParamDesc(&e, keyAEInsertHere, &insl);
                AEDisposeDesc(&insl);
                AEDisposeDesc(&ort);
            },
            antwort);
        // The record took a copy, so the object is still to be disposed here.
        AEDisposeDesc(&objekt);
    };
    // Joins the one-letter titles from front to back, so a single string such as "ABC" describes
    // the whole order.
    auto order = [] {
        std::string s;
        for (SInt32 i = 1; i <= PasNumWindowsOpen(); ++i) {
            Str255 t;
            GetWTitle(PasGetWindowAtIndex(i), t.data);
            s += std::string(t.view());
        }
        return s;
    };
    ASSERT_EQ(order(), "ABC");
    Antwort r1, r2, r3, r4, r5;
    // Window 3 of ABC is C; at the beginning it gives CAB. The next move takes window 1, now C, to
    // the end and restores ABC.
    move(3, kAEBeginning, NullDesc(), r1);
    EXPECT_EQ(r1.errn, 0);
    EXPECT_EQ(order(), "CAB");
    move(1, kAEEnd, NullDesc(), r2);
    EXPECT_EQ(order(), "ABC");
    // C goes behind window 1, which is A, giving ACB. C is then second, and the reply must name it
    // by that new index.
    move(3, kAEAfter, WindowAt(1), r3);
    EXPECT_EQ(order(), "ACB");
    SInt32 index = 0;
    DescType typ = 0;
    Size n = 0;
    AEGetKeyPtr(&r3.direct, keyAEKeyData, typeSInt32, &typ, &index, sizeof index, &n);
    EXPECT_EQ(index, 2) << "the moved window's new index";
    // A text is no reference to a window, so the move fails and the order must stay as it was.
    move(1, kAEAfter, TextDesc("no window"), r4);
    EXPECT_NE(r4.errn, 0);
    EXPECT_EQ(order(), "ACB");
    // Before a window: in its place, the window pushed back one.
    struct Schritt {
        SInt32 index;
        OSType position;
        SInt32 objekt;
        const char* danach;
    };
    // The steps build on one another, starting from ACB. Both numbers refer to the order before
    // the step: in ABC the second step takes window 1, A, and puts it before window 3, C, which
    // gives BAC.
    const Schritt schritte[] = {
        {3, kAEBefore, 2, "ABC"},  // B before C
        {1, kAEBefore, 3, "BAC"},  // A before C, from the front
        {3, kAEBefore, 1, "CBA"},  // C before B: to the front
        {3, kAEReplace, 2, "CAB"},  // A takes B's place
    };
    for (const Schritt& s : schritte) {
        Antwort r;
        move(s.index, s.position, WindowAt(s.objekt), r);
        EXPECT_EQ(r.errn, 0);
        EXPECT_EQ(order(), s.danach) << s.index << " " << s.objekt;
    }
    // Replacing: the window also takes the replaced one's place on the screen.
    MoveWindow(PasGetWindowAtIndex(3), 300, 200, false);
    Antwort ersetzt;
    // The order is CAB, so C replaces B, the window just moved. C becomes second, B is pushed to
    // third, and both must have the same upper left corner.
    move(1, kAEReplace, WindowAt(3), ersetzt);
    EXPECT_EQ(order(), "ACB");
    Rect wo{}, dort{};
    GetWindowBounds(PasGetWindowAtIndex(2), kWindowContentRgn, &wo);
    GetWindowBounds(PasGetWindowAtIndex(3), kWindowContentRgn, &dort);
    EXPECT_EQ(wo.left, dort.left);
    EXPECT_EQ(wo.top, dort.top);
    // The same parameters as a move to the front, sent as clon: the event is refused and there are
    // still three windows.
    move(1, kAEBeginning, NullDesc(), r5, FourCC("clon"));
    EXPECT_EQ(r5.errn, errAEEventNotHandled) << "windows are not duplicated";
    EXPECT_EQ(PasNumWindowsOpen(), 3);
    (void)a;
    (void)b;
    (void)c;
}

TEST_F(ScriptDictionaryTest, SaveRefusesUnknownFormatsAndLeavesNoEmptyFile) {
    Neues("Bild");
    char tmpl[] = "/tmp/pv-scsave-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string ordner = tmpl;
    // The path goes out in the descriptor type given, and the format as plain text without a
    // terminating zero.
    auto save = [&](const std::string& path, const char* format, Antwort& a, DescType pathType = typeChar) {
        Send(
            kAECoreSuite, FourCC("save"),
            [&](AppleEvent& e) {
                AEDesc w = WindowAt(1);
                AEPutParamDesc(&e, keyDirectObject, &w);
                AEDisposeDesc(&w);
                AEPutParamPtr(&e, keyAEFile, pathType, path.data(), static_cast<Size>(path.size()));
                AEPutParamPtr(&e, FourCC("fltp"), typeChar, format, static_cast<Size>(std::strlen(format)));
            },
            a);
    };
    Antwort falsch, richtig;
    save(ordner + "/a.jpg", "jpeg", falsch);
    EXPECT_EQ(falsch.errn, errAEWrongDataType) << "names match with their case";
    // A wrong format name must not leave a file behind at the path that was asked for.
    EXPECT_FALSE(fs::exists(ordner + "/a.jpg"));

    const std::string ziel = ordner + "/b.png";
    save(ziel, "PNG", richtig);
    struct stat st {};
    const bool da = ::stat(ziel.c_str(), &st) == 0;
    // A path given as text names the file saved: the 9 x 5 window as a PNG.
    EXPECT_EQ(richtig.errn, 0);
    // An independent program reads the file back and prints format, width and height, which shows
    // that it is a complete picture of the window.
    EXPECT_EQ(pvtool::Zeilen({pvtool::kConvert, ziel, "-format", "%m %w %h", "info:"}), "PNG 9 5");
    // A long UTF-8 name beyond Mac Roman, new in its folder, is the name saved.
    const std::string lang = ordner + "/Größere Übersicht – Фотография 写真 🌄 ein Dateiname von mehr als einunddreißig Zeichen.png";
    Antwort langer;
    // The path is sent as UTF-8 text because typeChar text is Mac Roman, which has no signs for
    // part of this name.
    save(lang, "PNG", langer, typeUTF8Text);
    EXPECT_EQ(langer.errn, 0);
    EXPECT_EQ(pvtool::Zeilen({pvtool::kConvert, lang, "-format", "%m %w %h", "info:"}), "PNG 9 5");
    // The reply and the disk must agree: no error exactly when a file with contents is there.
    EXPECT_EQ(richtig.errn == 0, da && st.st_size > 0) << "errn " << richtig.errn;
    if (richtig.errn != 0) EXPECT_FALSE(da) << "a failed save leaves no empty file";
    // The format's code works alike as an enumeration ('PNGf') and as a
    // type (type 'PNGf'): as the name does.
    for (const DescType art : {typeEnumerated, typeType}) {
        const std::string datei = ordner + (art == typeType ? "/type.png" : "/enum.png");
        const OSType png = FourCC("PNGf");
        Antwort a;
        Send(
            kAECoreSuite, FourCC("save"),
            [&](AppleEvent& e) {
                AEDesc w = WindowAt(1);
                AEPutParamDesc(&e, keyDirectObject, &w);
                AEDisposeDesc(&w);
                AEPutParamPtr(&e, keyAEFile, typeChar, datei.data(), static_cast<Size>(datei.size()));
                AEPutParamPtr(&e, FourCC("fltp"), art, &png, sizeof png);
            },
            a);
        // Compared with the result of saving by name, since all three ways of giving the format
        // have to behave alike.
        EXPECT_EQ(a.errn, richtig.errn) << (art == typeType ? "type" : "enum");
        EXPECT_EQ(fs::exists(datei), da) << datei;
    }
    fs::remove_all(ordner);
}

// A save writes the resource-fork extras the settings ask for (here the
// creator string and the image's slice); a save "ready for the web" writes
// the file alone.
TEST_F(ScriptDictionaryTest, SaveWritesTheForkExtrasUnlessReadyForTheWeb) {
    G_origingParameterPtr->Savepnotwithcreator = 1;
    WindowRef fenster = Neues("Bild");
    Bildrec* b = nullptr;
    ASSERT_TRUE(Bildfenstersuchen(b, fenster) && b);
    // The handle has room for exactly one entry, and the count set below has to match it.
    b->Slices = NewHandleClear(Size(sizeof(Sliceeintrag)));
    // A Rect lists top, left, bottom, right, so this slice is 3 high and 4 wide and lies within
    // the 9 x 5 image.
    reinterpret_cast<Sliceeintrag*>(*b->Slices)[0].rechteck = Rect{0, 0, 3, 4};
    b->Sliceanzahl = 1;
    char tmpl[] = "/tmp/pv-scsave-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string ordner = tmpl;
    // A null pointer leaves the parameter out, which is a different case from sending false. The
    // result tells whether the saved file's resource fork holds any resources.
    auto save = [&](const std::string& path, const Boolean* web) {
        Antwort a;
        Send(
            kAECoreSuite, FourCC("save"),
            [&](AppleEvent& e) {
                AEDesc w = WindowAt(1);
                AEPutParamDesc(&e, keyDirectObject, &w);
                AEDisposeDesc(&w);
                AEPutParamPtr(&e, keyAEFile, typeChar, path.data(), static_cast<Size>(path.size()));
                AEPutParamPtr(&e, FourCC("fltp"), typeChar, "PNG", 3);
                if (web) AEPutParamPtr(&e, FourCC("wwwR"), typeBoolean, web, sizeof *web);
            },
            a);
        EXPECT_EQ(a.errn, 0) << path;
        EXPECT_EQ(pvtool::Zeilen({pvtool::kConvert, path, "-format", "%m %w %h", "info:"}), "PNG 9 5") << path;
        std::vector<UInt8> fork;
        pv::files::ReadResourceFork(path, fork);
        return pv::files::ResourceForkHasResources(fork);
    };
    const Boolean ja = true, nein = false;
    // Leaving the parameter out and sending false must have the same effect; true alone suppresses
    // the fork.
    EXPECT_TRUE(save(ordner + "/plain.png", nullptr)) << "a plain save writes the extras";
    EXPECT_TRUE(save(ordner + "/not-web.png", &nein));
    EXPECT_FALSE(save(ordner + "/web.png", &ja)) << "a save for the web writes no resource fork";
    // The settings record is shared by the whole program, so the setting is switched off again for
    // the tests that follow.
    G_origingParameterPtr->Savepnotwithcreator = 0;
    fs::remove_all(ordner);
}

TEST_F(ScriptDictionaryTest, WindowServicesNameTheKindTheFileAndTheFront) {
    WindowRef hinten = Neues("Hinten");
    WindowRef vorne = Neues("Vorne");
    AEDesc art;
    AEInitializeDesc(&art);
    // Asks about the window at the back, so an answer that merely described the front one would
    // not be tied to the argument.
    ASSERT_EQ(PasGetWindowTyp(hinten, &art), noErr);
    Str255 text;
    ASSERT_EQ(GetDescText(&art, text), noErr);
    EXPECT_EQ(std::string(text.view()), "image");
    AEDisposeDesc(&art);

    // An untitled image shows no file: the front file is empty.
    char pfad[2048] = "x";
    // Path and length start with values that are not the expected ones, so the checks show that
    // the call wrote both of them.
    SInt32 laenge = -1;
    PGetVisibleFile(pfad, laenge);
    EXPECT_EQ(laenge, 0);
    EXPECT_EQ(pfad[0], '\0');
    Antwort datei;
    // The same question put as an application property: no file is an empty text and not an error.
    Get(Property(FourCC("thef"), nullptr), datei);
    EXPECT_EQ(datei.errn, 0);
    EXPECT_EQ(datei.direct.descriptorType, typeChar);
    EXPECT_EQ(datei.Text(), "");

    EXPECT_EQ(PasGetWindowAtIndex(1), vorne);
    // Making the back window active brings it to the front, so the other one drops to index 2. A
    // null window further down changes nothing in the order.
    SetActiveWindow(hinten);
    EXPECT_EQ(PasGetWindowAtIndex(1), hinten);
    EXPECT_EQ(PasGetWindowIndexNum(vorne), 2);
    SetActiveWindow(nullptr);
    EXPECT_EQ(PasGetWindowAtIndex(1), hinten);

    // Set data hands a window property to the property table, which
    // answers for it.
    Antwort setzen;
    Send(
        kAECoreSuite, kAESetData,
        [](AppleEvent& e) {
            AEDesc w = WindowAt(1);
            AEDesc p = Property(FourCC("pcls"), &w), d = CodeDesc(typeType, cWindow);
            AEPutParamDesc(&e, keyDirectObject, &p);
            AEPutParamDesc(&e, keyAEData, &d);
            for (AEDesc* x : {&w, &p, &d}) AEDisposeDesc(x);
        },
        setzen);
    EXPECT_NE(setzen.errn, 0) << "the class of a window cannot be set";
}

// Copy as JPEG takes the quality the script gives (0 is the codec's 10,
// 50 its 512); without one it copies at 80 %.
TEST_F(ScriptDictionaryTest, CopyAsJpegTakesTheQualityGiven) {
    WindowRef fenster = Neues("Bild");
    Bildrec* b = nullptr;
    ASSERT_TRUE(Bildfenstersuchen(b, fenster) && b);
    bool geaendert = false;
    Maxmarkierung(b, false, 0, 1, 1, 1, 1, geaendert, false);
    // Copying works on the selection, so the test goes no further if the image has none.
    ASSERT_NE(b->Markierungvorhanden, 0);
    // Sends the copy and returns the quality found in the image record afterwards, the place where
    // the value used can be seen. A null pointer leaves the quality out.
    auto kopieren = [&](const SInt32* qualitaet) {
        Antwort a;
        Send(
            kAEMiscStandards, FourCC("copy"),
            [&](AppleEvent& e) {
                AEDesc w = WindowAt(1);
                AEPutParamDesc(&e, keyDirectObject, &w);
                AEDisposeDesc(&w);
                const Boolean jpeg = true;
                AEPutParamPtr(&e, FourCC("jpeg"), typeBoolean, &jpeg, sizeof jpeg);
                if (qualitaet) AEPutParamPtr(&e, FourCC("qual"), typeSInt32, qualitaet, sizeof *qualitaet);
            },
            a);
        EXPECT_EQ(a.errn, 0);
        return b->Kompressionqualitaet;
    };
    const SInt32 null = 0, fuenfzig = 50, achtzig = 80;
    EXPECT_EQ(kopieren(&null), 10);
    EXPECT_EQ(kopieren(&fuenfzig), 512);
    // The copy before this one left 512 in the record. A copy without a quality must not simply
    // keep that, so it is compared with an explicit 80 and also checked to differ from 512.
    const SInt32 ohne = kopieren(nullptr);
    EXPECT_EQ(ohne, kopieren(&achtzig)) << "no quality given: 80 %";
    EXPECT_NE(ohne, 512);
}

TEST_F(ScriptDictionaryTest, WindowCommandsNeedAWindow) {
    Neues("Eins");
    // These events act on a window named by their direct object. They are run through the same two
    // mistakes, so that none of them answers for a window that was not found.
    const std::pair<AEEventClass, AEEventID> befehle[] = {
        {kAEMiscStandards, FourCC("undo")}, {kAEMiscStandards, FourCC("rvrt")}, {kAEMiscStandards, FourCC("copy")},
        {kAEMiscStandards, FourCC("cut ")}, {kAEMiscStandards, FourCC("past")}, {kAECoreSuite, FourCC("save")},
        {kAECoreSuite, FourCC("delo")},     {kAECoreSuite, FourCC("move")},     {kAECoreSuite, FourCC("clon")},
    };
    for (const auto& [klasse, id] : befehle) {
        // The four characters of the event code, used as a label in failure messages.
        const std::string name(reinterpret_cast<const char*>(&id), 4);
        Antwort keins, text;
        Send(
            klasse, id,
            [](AppleEvent& e) {
                AEDesc w = WindowAt(99);
                AEPutParamDesc(&e, keyDirectObject, &w);
                AEDisposeDesc(&w);
            },
            keins);
        EXPECT_EQ(keins.errn, errAENoSuchObject) << name;
        EXPECT_FALSE(keins.HasDirect()) << name;
        // A direct object that is no object specifier.
        Send(
            klasse, id,
            [](AppleEvent& e) {
                // A plain number cannot be resolved to an object. Which error comes back is left
                // open, since the events may differ in it.
                const SInt32 eins = 1;
                AEPutParamPtr(&e, keyDirectObject, typeSInt32, &eins, sizeof eins);
            },
            text);
        EXPECT_NE(text.errn, 0) << name;
    }
}

TEST(ScriptPathTest, PathTextsBecomePosixPaths) {
    struct Fall {
        std::string text;
        bool ok;
        std::string pfad;
    };
    // A text starting with a slash is taken as it is, colons included. Other texts are colon paths
    // beginning with a volume, where Computer stands for the root and a slash within a name
    // becomes a colon: "a/b.png" gives "a:b.png". Empty parts, "..", an unknown volume and a text
    // without any colon are refused.
    std::vector<Fall> faelle = {
        {"/tmp/a b.png", true, "/tmp/a b.png"},
        {"/tmp/x:y.png", true, "/tmp/x:y.png"},
        {"Computer:tmp:x.png", true, "/tmp/x.png"},
        {"Computer:tmp:a/b.png", true, "/tmp/a:b.png"},
        {"Computer:tmp::x.png", false, ""},
        {"Computer:tmp:..:etc", false, ""},
        {"relative.png", false, ""},
        {"", false, ""},
        {"No such volume here:x.png", false, ""},
    };
    // A mounted volume is found by the last name of its mount point.
    std::ifstream mounts("/proc/self/mounts");
    std::string geraet, ort, rest;
    // Reads device, mount point and the rest of the line, and takes the first mount that can be
    // used. The root has no last name, a backslash marks an escaped character such as a space, and
    // a mount called Computer would be mistaken for the root.
    while (mounts >> geraet >> ort && std::getline(mounts, rest)) {
        const std::size_t schnitt = ort.find_last_of('/');
        const std::string name = ort.substr(schnitt + 1);
        if (ort == "/" || name.empty() || ort.find('\\') != std::string::npos || name == "Computer") continue;
        // The first mount of that name is the one taken.
        std::ifstream wieder("/proc/self/mounts");
        // A second pass over the table, because several mounts may end in the same name and the
        // expected path has to use the first of them.
        std::string g, o, r, erstes;
        while (wieder >> g >> o && std::getline(wieder, r))
            if (erstes.empty() && o.substr(o.find_last_of('/') + 1) == name) erstes = o;
        faelle.push_back({name + ":Ordner:Bild.tif", true, erstes + "/Ordner/Bild.tif"});
        break;
    }
    for (const Fall& f : faelle) {
        std::string pfad;
        EXPECT_EQ(ScriptPathToPosix(f.text, pfad), f.ok) << f.text;
        // The path is compared for accepted texts only, as its content after a refusal is not
        // fixed.
        if (f.ok) EXPECT_EQ(pfad, f.pfad) << f.text;
    }
}

TEST(ScriptCoercionTest, NamesBecomeCodesAndEnumerationsAreRetyped) {
    // There is no fixture here, so the test installs the coercions itself and empties the tables
    // again at its end.
    pv::ae::ResetHandlers();
    pv::ae::ResetObjectAccessors();
    InstallAppleEventHandlers();
    struct Fall {
        DescType von;
        std::string daten;
        DescType nach;
        OSErr err;
        OSType code;
    };
    // Format names (sfor) and picture kinds (ptyp) are separate lists, so "PNG" fits the first and
    // is refused by the second. Names must match completely and with their case: "JPE" and "jpeg"
    // are refused, as are an empty text and one of 300 characters. Enumerations are given the new
    // type without a look at their value, as "abcd" shows, while numbers are refused.
    const Fall faelle[] = {
        {typeChar, "JPEG", FourCC("sfor"), noErr, FourCC("JPEG")},
        {typeChar, "PNG", FourCC("sfor"), noErr, FourCC("PNGf")},
        {typeChar, "JPEG 2000", FourCC("sfor"), noErr, FourCC("jp2 ")},
        {typeChar, "jpeg", FourCC("sfor"), errAEWrongDataType, 0},
        {typeChar, "JPE", FourCC("sfor"), errAEWrongDataType, 0},
        {typeChar, "", FourCC("sfor"), errAEWrongDataType, 0},
        {typeChar, std::string(300, 'J'), FourCC("sfor"), errAEWrongDataType, 0},
        {typeUTF8Text, "PNG", FourCC("sfor"), noErr, FourCC("PNGf")},
        {typeChar, "grayscale", FourCC("ptyp"), noErr, FourCC("pic3")},
        {typeChar, "bitmap", FourCC("ptyp"), noErr, FourCC("pic1")},
        {typeChar, "direct color", FourCC("ptyp"), noErr, FourCC("pic4")},
        {typeChar, "Grayscale", FourCC("ptyp"), errAEWrongDataType, 0},
        {typeChar, "PNG", FourCC("ptyp"), errAEWrongDataType, 0},
        {typeChar, "yes ", typeSaveOptions, errAEWrongDataType, 0},
        {typeEnumerated, "abcd", typeSaveOptions, noErr, FourCC("abcd")},
        {typeEnumerated, "hori", FourCC("hove"), noErr, FourCC("hori")},
        {typeEnumerated, "TIFF", FourCC("sfor"), noErr, FourCC("TIFF")},
        {typeEnumerated, "pic2", FourCC("ptyp"), noErr, FourCC("pic2")},
        {typeSInt32, "\1\0\0\0", FourCC("sfor"), errAEWrongDataType, 0},
        {typeSInt32, "\1\0\0\0", typeSaveOptions, errAEWrongDataType, 0},
    };
    for (const Fall& f : faelle) {
        // Cut to 20 characters so that the text of 300 does not fill the message.
        SCOPED_TRACE(f.daten.substr(0, 20) + " to " + std::string(reinterpret_cast<const char*>(&f.nach), 4));
        AEDesc von, nach;
        ASSERT_EQ(AECreateDesc(f.von, f.daten.data(), static_cast<Size>(f.daten.size()), &von), noErr);
        const OSErr err = AECoerceDesc(&von, f.nach, &nach);
        EXPECT_EQ(err, f.err);
        if (err == noErr) {
            EXPECT_EQ(nach.descriptorType, f.nach);
            OSType code = 0;
            ASSERT_EQ(AEGetDescDataSize(&nach), 4);
            AEGetDescData(&nach, &code, 4);
            // Names give the code's characters; enumerations keep their bytes.
            if (f.von == typeEnumerated) {
                // The data of an enumeration passes through unchanged, so its bytes are compared
                // directly with those put in.
                EXPECT_EQ(std::memcmp(&code, f.daten.data(), 4), 0);
            } else {
                EXPECT_EQ(code, f.code);
            }
        }
        AEDisposeDesc(&von);
        AEDisposeDesc(&nach);
    }
    // A path text names a file, one that exists or one still to be made in
    // a folder that exists.
    char tmpl[] = "/tmp/pv-sccoerce-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string ordner = tmpl;
    // The stream is a temporary that closes at the end of the statement. da.png then exists, while
    // neu.png does not; both must give an FSSpec.
    std::ofstream(ordner + "/da.png") << "x";
    for (const char* name : {"da.png", "neu.png"}) {
        SCOPED_TRACE(name);
        const std::string pfad = ordner + "/" + name;
        AEDesc von, nach;
        ASSERT_EQ(AECreateDesc(typeUTF8Text, pfad.data(), static_cast<Size>(pfad.size()), &von), noErr);
        ASSERT_EQ(AECoerceDesc(&von, typeFSS, &nach), noErr);
        FSSpec spec{};
        // Checked before copying, so that the bytes really are one whole FSSpec.
        ASSERT_EQ(AEGetDescDataSize(&nach), Size(sizeof spec));
        AEGetDescData(&nach, &spec, sizeof spec);
        EXPECT_EQ(std::string(spec.name.view()), name);
        // The spec names its folder by number, which has to be that of the temporary folder.
        EXPECT_EQ(spec.parID, pvtest::FileSandbox::DirID(ordner));
        AEDisposeDesc(&von);
        AEDisposeDesc(&nach);
    }
    fs::remove_all(ordner);
    pv::ae::ResetHandlers();
    pv::ae::ResetObjectAccessors();
}


// Titles of files named in any language: a name sent as UTF-8 finds its
// window with or without case and accents, and a title outside Mac Roman is
// found by its own name only.
TEST_F(ScriptDictionaryTest, NamesInUtf8FindTheirWindowsIgnoringCaseAndAccents) {
    // Sets the title as a CFString, because the Str255 way used by Neues cannot hold Cyrillic or
    // Japanese characters. The ASSERT returns from this lambda and not from the test.
    auto titeln = [](WindowRef w, const char* utf8) {
        CFStringRef t = CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
        ASSERT_NE(t, nullptr);
        SetWindowTitleWithCFString(w, t);
        CFRelease(t);
    };
    WindowRef cafe = Neues("x"), moskau = Neues("y"), kyoto = Neues("z");
    titeln(cafe, "Caf\xC3\xA9 cr\xC3\xA8me.png");
    titeln(moskau, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.jpg");  // Moskva
    titeln(kyoto, "\xE4\xBA\xAC\xE9\x83\xBD.tif");                               // Kyoto
    // The key is typed as UTF-8 text and used up by Window; the specifier belongs to the caller.
    auto named = [](const std::string& utf8) {
        AEDesc key;
        AECreateDesc(typeUTF8Text, utf8.data(), static_cast<Size>(utf8.size()), &key);
        return Window(formName, key);
    };
    // Resolves the name through the object accessors without sending an event. The token's data is
    // the window reference itself, and null comes back when nothing was found or the size does not
    // fit.
    auto found = [&](const std::string& utf8) {
        AEDesc o = named(utf8);
        AEDesc token;
        AEInitializeDesc(&token);
        WindowRef w = nullptr;
        if (AEResolve(&o, kAEIDoMinimum, &token) == noErr && AEGetDescDataSize(&token) == sizeof w)
            AEGetDescData(&token, &w, sizeof w);
        AEDisposeDesc(&token);
        AEDisposeDesc(&o);
        return w;
    };
    // The same window must be found by its exact title, in capitals with accents, and in small
    // letters without them.
    EXPECT_EQ(found("Caf\xC3\xA9 cr\xC3\xA8me.png"), cafe);
    EXPECT_EQ(found("CAF\xC3\x89 CR\xC3\x88ME.PNG"), cafe);
    EXPECT_EQ(found("cafe creme.png"), cafe);
    EXPECT_EQ(found("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.jpg"), moskau);
    EXPECT_EQ(found("\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.JPG"), moskau);  // lower-case m
    EXPECT_EQ(found("\xE4\xBA\xAC\xE9\x83\xBD.tif"), kyoto);
    // Half of the name must not be enough to find the window.
    EXPECT_EQ(found("\xE4\xBA\xAC.tif"), nullptr);
    // Six question marks are what the six Cyrillic letters turn into when forced into a character
    // set without them. Such a text must not match the title by accident.
    EXPECT_EQ(found("??????.jpg"), nullptr);
    // get window answers a specifier by name that finds the same window.
    for (WindowRef w : {cafe, moskau, kyoto}) {
        // A round trip: the index gives a specifier by name, and resolving that must lead back to
        // the same window, also for the two titles outside Mac Roman.
        Antwort a;
        Get(WindowAt(PasGetWindowIndexNum(w)), a);
        AEDesc token;
        AEInitializeDesc(&token);
        WindowRef zurueck = nullptr;
        if (AEResolve(&a.direct, kAEIDoMinimum, &token) == noErr && AEGetDescDataSize(&token) == sizeof zurueck)
            AEGetDescData(&token, &zurueck, sizeof zurueck);
        AEDisposeDesc(&token);
        EXPECT_EQ(zurueck, w);
    }
}

}  // namespace scframe_test
