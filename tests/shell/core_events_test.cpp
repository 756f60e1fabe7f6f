// The core Apple events and the input queue, driven in-process: events are
// built with AECreateAppleEvent and handed to the handlers; what opened is
// seen in the opened documents and browsers, the queue and the alert lines.
#include <gtest/gtest.h>

#include "../support/opened_browsers.h"

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../foundation/window_kinds_support.h"
#include "foundation/Alerts.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/InputQueue.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "shell/CoreEvents.h"
#include "records/Globals.h"
#include "shell/WindowClosing.h"
#include "records/Bildrec.h"
#include "fileio/SaveSeam.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;
using pvtest::WindowKinds;
using Names = std::vector<std::string>;

const OSType kBlanks = FourCC("    ");

// One item of an open-documents list: a file or folder of the sandbox's work
// folder, sent as an FSSpec or as a reference; or a descriptor that is
// neither.
struct Item {
    std::string name;
    enum Form { spec, ref, number } form = spec;
};

class CoreEvents : public testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        WindowKinds::Clear();
        savedPrefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Showsavecommand = 1;
        G_origingParameterPtr->Batchsilentmode = 0;
        savedHandle_ = G_inhdl;
        savedCount_ = G_inanz;
        G_inhdl = NewHandle(kInlisteStartplaetze * Size(sizeof(Inlisteeintrag)));
        ASSERT_NE(G_inhdl, nullptr);
        G_inanz = 0;
        G_dialoganz = 0;
        G_scriptaktiv = false;
        G_openedbyevent = false;
        G_messagenormal = true;
        G_showerrors = true;
        G_evtflag = false;
        Ende = false;
        pv::alerts::AnswerAlertsWith(0);
    }
    void TearDown() override {
        pvtest::CloseOpenedBrowsers();
        pv::alerts::AnswerAlertsWith(0);
        FreeImages();
        WindowKinds::Clear();
        pv::ui::driver::Reset();
        if (G_inhdl) DisposeHandle(G_inhdl);
        G_inhdl = savedHandle_;
        G_inanz = savedCount_;
        *G_origingParameterPtr = savedPrefs_;
        G_dialoganz = 0;
        G_scriptaktiv = false;
        G_openedbyevent = false;
        Ende = false;
        // Quitting recorded the open files for reopening.
        for (AliasHandle& a : G_recentrec.Recentfilealias) {
            if (a) DisposeHandle(a);
            a = nullptr;
        }
        G_recentrec.Recentfilelist = 0;
    }

    // The image records left in the list (closing frees the others).
    static void FreeImages() {
        while (Bildrec* b = G_anfbildptr->Naechstes) {
            G_anfbildptr->Naechstes = b->Naechstes;
            Disposebildptr(b);
        }
    }
    // An image record in the list, on a window, naming a file of the work folder.
    Bildrec* Image(const std::string& fileName, bool changed = false) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        b->Bildfenster = WindowKinds::Window();
        b->Inbildliste = true;
        b->Dateispec = Spec(fileName);
        b->Dateivorhanden = true;
        b->Bildveraendert = changed;
        Bildrec* last = G_anfbildptr;
        while (last->Naechstes) last = last->Naechstes;
        last->Naechstes = b;
        return b;
    }
    static SInt32 ImageCount() {
        SInt32 n = 0;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) ++n;
        return n;
    }

    std::string Path(const std::string& name) const { return box.Path("work/" + name); }
    FSSpec Spec(const std::string& name) const { return FileSandbox::Spec(Path(name)); }
    void File(const std::string& name) const { FileSandbox::Write(Path(name), "x"); }
    void Folder(const std::string& name) const { FileSandbox::Mkdir(Path(name)); }

    AppleEvent Event(AEEventID id) {
        AppleEvent event;
        EXPECT_EQ(AECreateAppleEvent(kCoreEventClass, id, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event),
                  noErr);
        return event;
    }
    // An open-documents event (odoc or odo2) with the items as its direct object.
    AppleEvent OpenEvent(AEEventID id, const std::vector<Item>& items) {
        AppleEvent event = Event(id);
        AEDescList list;
        EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
        for (const Item& item : items) {
            const FSSpec spec = Spec(item.name);
            if (item.form == Item::ref) {
                FSRef ref;
                EXPECT_EQ(PrvSpecToRef(spec.vRefNum, spec.parID, spec.name, &ref), noErr) << item.name;
                EXPECT_EQ(AEPutPtr(&list, 0, typeFSRef, &ref, sizeof ref), noErr);
            } else if (item.form == Item::number) {
                const SInt32 n = 42;
                EXPECT_EQ(AEPutPtr(&list, 0, typeSInt32, &n, sizeof n), noErr);
            } else {
                EXPECT_EQ(AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec), noErr);
            }
        }
        EXPECT_EQ(AEPutParamDesc(&event, keyDirectObject, &list), noErr);
        AEDisposeDesc(&list);
        return event;
    }
    static OSErr Send(OSErr (*handler)(const AppleEvent*, AppleEvent*, SRefCon), AppleEvent& event) {
        AppleEvent reply;
        const OSErr err = handler(&event, &reply, 0);
        AEDisposeDesc(&event);
        return err;
    }

    static const Inlisteeintrag& Entry(int i) { return reinterpret_cast<const Inlisteeintrag*>(*G_inhdl)[i]; }
    // "name/kind" of every queued entry, in order.
    static Names Queue() {
        Names names;
        for (int i = 0; i < G_inanz; ++i) names.push_back(Entry(i).file.name.str() + "/" + std::to_string(Entry(i).kind));
        return names;
    }
    // Runs `step` and returns the files it tried to open, in order: the
    // test's files are no images, so every attempt ends in the message that
    // names the file.
    template <typename Step>
    static Names Tried(Step&& step) {
        testing::internal::CaptureStderr();
        step();
        const std::string err = testing::internal::GetCapturedStderr();
        static const std::string before = "The file ", after = " cannot be opened as an image.";
        Names names;
        for (std::size_t p = err.find(before); p != std::string::npos; p = err.find(before, p + 1)) {
            const std::size_t end = err.find(after, p);
            if (end == std::string::npos) break;
            names.push_back(err.substr(p + before.size(), end - p - before.size()));
        }
        return names;
    }
    // The folders opened as browsers.
    static Names Browsers() {
        Names names;
        for (const auto& b : pvtest::OpenedBrowsers()) names.push_back(b.name);
        return names;
    }

    FileSandbox box;
    WindowKinds kinds;

private:
    Parameterrec savedPrefs_;
    Handle savedHandle_ = nullptr;
    SInt32 savedCount_ = 0;
};

// ---- Open documents: queuing

TEST_F(CoreEvents, OpenDocumentsQueuesFilesInNameOrderAndFoldersWhereTheyArrive) {
    for (const char* f : {"c.jpg", "a.jpg", "b.jpg"}) File(f);
    Folder("album");
    AppleEvent event = OpenEvent(kAEOpenDocuments, {{"c.jpg"}, {"album"}, {"a.jpg", Item::ref}, {"b.jpg"}});
    // Queuing opens nothing.
    EXPECT_TRUE(Tried([&] { EXPECT_EQ(Send(OdocEventAusfuehren, event), noErr); }).empty());
    EXPECT_TRUE(Browsers().empty());

    EXPECT_EQ(Queue(), (Names{"a.jpg/1", "b.jpg/1", "c.jpg/1", "album/2"}));
    EXPECT_TRUE(G_openedbyevent);
    EXPECT_FALSE(G_scriptaktiv);
    // A file keeps its folder; a folder is queued with its own directory id.
    EXPECT_EQ(Entry(0).file.parID, FileSandbox::DirID(box.Path("work")));
    EXPECT_EQ(Entry(3).file.parID, FileSandbox::DirID(Path("album")));
}

TEST_F(CoreEvents, OpenDocumentsStoresTheFileTypeOfTheEvent) {
    File("a.jpg");
    struct Case {
        const char* what;
        DescType type;  // typeNull: no FSnd parameter
        std::string data;
        OSType code;
        OSType expected;
    };
    const Case cases[] = {
        {"type code", typeType, "", FourCC("JPEG"), FourCC("JPEG")},
        {"missing", typeNull, "", 0, kBlanks},
        {"not a type", typeSInt32, "12345678", 0, kBlanks},
    };
    for (const Case& c : cases) {
        G_inanz = 0;
        AppleEvent event = OpenEvent(kAEOpenDocuments, {{"a.jpg"}});
        if (c.type == typeType) {
            ASSERT_EQ(AEPutParamPtr(&event, FourCC("FSnd"), typeType, &c.code, sizeof c.code), noErr);
        } else if (c.type != typeNull) {
            ASSERT_EQ(AEPutParamPtr(&event, FourCC("FSnd"), c.type, c.data.data(), Size(c.data.size())), noErr);
        }
        EXPECT_EQ(Send(OdocEventAusfuehren, event), noErr) << c.what;
        ASSERT_EQ(G_inanz, 1) << c.what;
        EXPECT_EQ(Entry(0).eventType, c.expected) << c.what;
    }
}

TEST_F(CoreEvents, OpenDocumentsFailures) {
    File("a.jpg");
    File("b.jpg");

    // No direct object: its status, nothing queued.
    AppleEvent bare = Event(kAEOpenDocuments);
    EXPECT_EQ(Send(OdocEventAusfuehren, bare), errAEDescNotFound);
    EXPECT_EQ(G_inanz, 0);

    // An item that names no file stops the queuing; what came before stays.
    AppleEvent mixed = OpenEvent(kAEOpenDocuments, {{"b.jpg"}, {"", Item::number}, {"a.jpg"}});
    EXPECT_NE(Send(OdocEventAusfuehren, mixed), noErr);
    EXPECT_EQ(Queue(), (Names{"b.jpg/1"}));

    // An item that no longer exists is skipped.
    G_inanz = 0;
    AppleEvent gone = OpenEvent(kAEOpenDocuments, {{"missing.jpg"}, {"a.jpg"}});
    EXPECT_EQ(Send(OdocEventAusfuehren, gone), noErr);
    EXPECT_EQ(Queue(), (Names{"a.jpg/1"}));
}

TEST_F(CoreEvents, VerboseConsoleWritesOneLinePerItem) {
    File("b.jpg");
    File("Äpfel.jpg");
    box.Verbose(true);
    AppleEvent event = OpenEvent(kAEOpenDocuments, {{"b.jpg"}, {"Äpfel.jpg"}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Send(OdocEventAusfuehren, event), noErr);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "[PV] Open Event with file: b.jpg\n"
              "[PV] Open Event with file: Äpfel.jpg\n");
}

// ---- Opening the first entry

TEST_F(CoreEvents, AFileAlreadyOpenIsBroughtToTheFrontAndNotLoaded) {
    File("a.jpg");
    Bildrec* open = Image("a.jpg");
    WindowRef other = WindowKinds::Window();  // now in front of the image
    ASSERT_EQ(FrontWindow(), other);
    Inlisteergaenzen(Spec("a.jpg"), 1, kBlanks);

    EXPECT_TRUE(Tried([] { EXPECT_TRUE(Naechstedateioeffnen()); }).empty());
    EXPECT_EQ(FrontWindow(), open->Bildfenster);
    EXPECT_EQ(ImageCount(), 1);
    EXPECT_EQ(G_inanz, 0);
}

TEST_F(CoreEvents, EmptyQueueOpensNothing) {
    EXPECT_TRUE(Tried([] { EXPECT_TRUE(Naechstedateioeffnen()); }).empty());
    EXPECT_TRUE(Browsers().empty());
}

TEST_F(CoreEvents, EntriesOpenOneAtATimeInQueueOrder) {
    for (const char* f : {"b.jpg", "a.jpg"}) File(f);
    Folder("album");
    FSSpec album = Spec("album");
    album.parID = FileSandbox::DirID(Path("album"));  // a queued folder carries its own id
    Inlisteergaenzen(Spec("b.jpg"), 1, kBlanks);
    Inlisteergaenzen(album, 2, kBlanks);
    Inlisteergaenzen(Spec("a.jpg"), 1, kBlanks);
    pv::alerts::AnswerAlertsWith(2);  // go on after each failed open (nothing can be read yet)
    EXPECT_EQ(Tried(Naechstedateioeffnen), (Names{"a.jpg"}));
    EXPECT_EQ(G_inanz, 2);
    EXPECT_EQ(Tried(Naechstedateioeffnen), (Names{"b.jpg"}));
    EXPECT_EQ(G_inanz, 1);
    EXPECT_TRUE(Browsers().empty());
    EXPECT_TRUE(Tried(Naechstedateioeffnen).empty());
    EXPECT_EQ(Browsers(), (Names{"album"}));
    EXPECT_EQ(G_inanz, 0);
}

// A folder whose browser is open already comes forward: that is no failed
// open, so nothing is asked and the entries after it stay queued.
TEST_F(CoreEvents, AFolderShownAlreadyIsNoFailedOpen) {
    Folder("album");
    File("z.jpg");
    FSSpec album = Spec("album");
    album.parID = FileSandbox::DirID(Path("album"));
    Inlisteergaenzen(album, 2, kBlanks);
    EXPECT_TRUE(Naechstedateioeffnen());
    ASSERT_EQ(Browsers(), (Names{"album"}));
    Inlisteergaenzen(album, 2, kBlanks);
    Inlisteergaenzen(Spec("z.jpg"), 1, kBlanks);
    ASSERT_EQ(G_inanz, 2);
    pv::alerts::AnswerAlertsWith(1);  // a question would drop the rest
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Naechstedateioeffnen());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("[PV] Alert 2018"), std::string::npos) << err;
    EXPECT_EQ(Queue(), (Names{"z.jpg/1"}));
    EXPECT_EQ(Browsers(), (Names{"album"})) << "no second browser";
}

TEST_F(CoreEvents, AFailedOpenAsksWhetherToGoOnWithTheRest) {
    struct Case {
        int entries;
        SInt16 answer;
        bool result;
        SInt32 remaining;
        bool alert;
    };
    const Case cases[] = {
        {3, 2, true, 2, true},    // Continue keeps the others
        {3, 1, false, 0, true},   // Stop drops them
        {1, 2, false, 0, false},  // the last entry: nothing to ask about
    };
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) File(f);
    for (const Case& c : cases) {
        G_inanz = 0;
        const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
        for (int i = 0; i < c.entries; ++i) Inlisteergaenzen(Spec(names[i]), 1, kBlanks);
        pv::alerts::AnswerAlertsWith(c.answer);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Naechstedateioeffnen(), c.result) << c.entries << "/" << c.answer;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(G_inanz, c.remaining) << c.entries << "/" << c.answer;
        EXPECT_EQ(err.find("[PV] Alert 2018") != std::string::npos, c.alert) << err;
    }
}

TEST_F(CoreEvents, SynchronousOpenOpensTheQueueBeforeReplying) {
    File("a.jpg");
    File("b.jpg");
    Bildrec* open = Image("b.jpg");
    WindowKinds::Window();

    // Only a file that is open already: it comes to the front, success.
    AppleEvent good = OpenEvent(FourCC("odo2"), {{"b.jpg"}});
    EXPECT_EQ(Send(Odo2EventAusfuehren, good), noErr);
    EXPECT_EQ(FrontWindow(), open->Bildfenster);
    EXPECT_EQ(G_inanz, 0);
    EXPECT_FALSE(G_openedbyevent);

    // A file that cannot be opened: -1, and with alerts quiet during the
    // event the rest of the queue is dropped.
    AppleEvent bad = OpenEvent(FourCC("odo2"), {{"a.jpg"}, {"b.jpg"}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Send(Odo2EventAusfuehren, bad), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ImageCount(), 1);
    EXPECT_EQ(G_inanz, 0);
    EXPECT_FALSE(G_scriptaktiv);
}

// ---- Quit, preferences, open application

TEST_F(CoreEvents, QuitPassesItsSaveOption) {
    struct Case {
        const char* what;
        DescType type;  // typeNull: no savo parameter
        OSType option;
        bool presetCancel;  // the save question (if asked) answers Cancel
        bool quits;
    };
    const Case cases[] = {
        {"no: close without asking", typeSaveOptions, kSaveNo, true, true},
        {"no as an enumeration", typeEnumerated, kSaveNo, true, true},
        {"missing: ask (answered cancel)", typeNull, 0, true, false},
        {"missing: ask (answered don't save)", typeNull, 0, false, true},
    };
    int saves = 0;
    pv::fileio::detail::ScopedImageSaveStub countSaves([&saves](Bildrec*, FSSpec&, bool, bool) {
        ++saves;
        return false;
    });
    for (const Case& c : cases) {
        File("a.jpg");
        File("b.jpg");
        Image("a.jpg", true);
        Image("b.jpg", true);
        Ende = false;
        saves = 0;
        if (c.presetCancel) {
            pv::ui::driver::AnswerNextSaveChanges(kNavUserActionCancel);
        } else {
            pv::ui::driver::AnswerNextSaveChanges(kNavUserActionDontSaveChanges);
            pv::ui::driver::AnswerNextSaveChanges(kNavUserActionDontSaveChanges);
        }
        AppleEvent event = Event(kAEQuitApplication);
        if (c.type != typeNull) {
            ASSERT_EQ(AEPutParamPtr(&event, keyAESaveOptions, c.type, &c.option, 4), noErr);
        }
        EXPECT_EQ(Send(QuitEventAusfuehren, event), noErr) << c.what;
        EXPECT_EQ(Ende, c.quits) << c.what;
        EXPECT_EQ(ImageCount(), c.quits ? 0 : 2) << c.what;
        EXPECT_EQ(saves, 0) << c.what;
        pv::ui::detail::ResetNavigation();
        FreeImages();
    }
}

TEST_F(CoreEvents, QuitIsRefusedWhileADialogIsOpen) {
    File("a.jpg");
    Image("a.jpg", true);
    G_dialoganz = 1;
    AppleEvent event = Event(kAEQuitApplication);
    const OSType option = kSaveNo;
    ASSERT_EQ(AEPutParamPtr(&event, keyAESaveOptions, typeSaveOptions, &option, 4), noErr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Send(QuitEventAusfuehren, event), noErr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot quit while a dialog is open"), std::string::npos) << err;
    EXPECT_FALSE(Ende);
    EXPECT_EQ(ImageCount(), 1);

    // Sent by a script: answered at once, with the reason in words, and no
    // alert that would keep the script waiting.
    AppleEvent outside = Event(kAEQuitApplication);
    const AEEventSource source = kAELocalProcess;
    ASSERT_EQ(AEPutAttributePtr(&outside, keyEventSourceAttr, typeSInt16, &source, sizeof source), noErr);
    AppleEvent reply;
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &reply),
              noErr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(QuitEventAusfuehren(&outside, &reply, 0), errAEEventFailed);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot quit"), std::string::npos) << "no alert";
    char text[512] = {};
    DescType type = 0;
    Size size = 0;
    ASSERT_EQ(AEGetParamPtr(&reply, keyErrorString, typeUTF8Text, &type, text, sizeof text - 1, &size), noErr);
    EXPECT_NE(std::string(text, std::size_t(size)).find("waiting for the user to answer a dialog"), std::string::npos)
        << text;
    AEDisposeDesc(&reply);
    AEDisposeDesc(&outside);
    EXPECT_FALSE(Ende);
    EXPECT_EQ(ImageCount(), 1);
}

TEST_F(CoreEvents, ShowPreferencesAndOpenApplication) {
    testing::internal::CaptureStderr();
    SInt16 shown = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&shown](DialogRef d) { shown = GetDialogID(d); });
    AppleEvent pref = Event(kAEShowPreferences);
    EXPECT_EQ(Send(PrefEventAusfuehren, pref), noErr);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, 4034) << "the short settings dialog";

    AppleEvent oapp = Event(kAEOpenApplication);
    EXPECT_EQ(Send(OappEventAusfuehren, oapp), noErr);
    EXPECT_EQ(G_inanz, 0);
    EXPECT_FALSE(Ende);
}

}  // namespace
