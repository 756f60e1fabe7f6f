// Navigation Services: listing with type lists and filter procedures, preset
// answers, the headless rule, replies, the event procedure and the dialogs
// driven by keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/file_sandbox.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ControlsInternal.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"

namespace {

using Names = std::vector<std::string>;

// Fixture with a folder whose entries differ in type and visibility: three plain files, a dot
// file, a file with the invisible flag and a subfolder. The tests share the one dialog_ slot, so a
// dialog has to be disposed of before the next one takes its place; TearDown disposes of the last.
class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        // This state outlives a single dialog, so it is cleared before a test begins; a leftover
        // key or answer could otherwise steer the next run.
        pv::ui::driver::Reset();
        pv::ui::detail::ResetNavigation();
        pv::ui::detail::ResetDialogs();
        pv::ui::SetSleepDisabled(true);
        folder_ = box_.Path("work/pics");
        pvtest::FileSandbox::Mkdir(folder_ + "/sub");
        for (const char* name : {"a.jpg", "b.png", "c.txt", ".dot.jpg"}) pvtest::FileSandbox::Write(folder_ + "/" + name, "x");
        pvtest::FileSandbox::Write(folder_ + "/sub/inner.jpg", "x");
        pvtest::FileSandbox::Write(folder_ + "/hidden.jpg", "x");
        SetFlags(folder_ + "/hidden.jpg", kIsInvisible);
        ASSERT_EQ(pv::files::PathToRef(folder_, folderRef_), noErr);
    }
    void TearDown() override {
        if (dialog_) NavDialogDispose(dialog_);
        pv::ui::detail::ResetNavigation();
        pv::ui::driver::Reset();
    }
    // Reads the file's Finder info, adds the flags with OR and writes the info back, so flags
    // already set stay set. A type of 0 leaves the type as it was. The file has to exist by then,
    // which is why SetUp writes hidden.jpg first.
    static void SetFlags(const std::string& path, UInt16 flags, OSType type = 0) {
        FSSpec spec = pvtest::FileSandbox::Spec(path);
        FInfo info;
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr) << path;
        info.fdFlags = UInt16(info.fdFlags | flags);
        if (type) info.fdType = type;
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr) << path;
    }
    // Builds a type list in a new handle, which the caller must dispose of. The types follow the
    // header in the same block, so the size has to come from NavTypeListBytes with the number of
    // types.
    static NavTypeListHandle Types(std::vector<OSType> types) {
        auto h = reinterpret_cast<NavTypeListHandle>(NewHandleClear(NavTypeListBytes(int(types.size()))));
        (**h).componentSignature = FourCC("PXVN");
        (**h).osTypeCount = short(types.size());
        for (size_t i = 0; i < types.size(); ++i) (**h).osType[i] = types[i];
        return h;
    }
    // Runs an open dialog at the test folder and answers `answer` (nil: cancel).
    NavUserAction RunGet(NavTypeListHandle types, NavObjectFilterUPP filter, void* ud, const char* answer,
                         NavDialogOptionFlags flags = kNavDefaultNavDlogOptions) {
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        options.optionFlags = flags;
        // The dialog stays in dialog_ after the run so that the caller can still ask for its
        // reply. The caller also disposes of it before the next RunGet, which would overwrite the
        // slot.
        EXPECT_EQ(NavCreateGetFileDialog(&options, types, nullptr, nullptr, filter, ud, &dialog_), noErr);
        EXPECT_EQ(NavCustomControl(dialog_, kNavCtlSetLocation, &folderRef_), noErr);
        // The answer has to be in place before the run, since NavDialogRun does not return until
        // the dialog has ended.
        pv::ui::driver::AnswerNextFileDialog(answer);
        EXPECT_EQ(NavDialogRun(dialog_), noErr);
        return NavDialogGetUserAction(dialog_);
    }
    // Gives an empty string for a cancelled dialog. In an open dialog the reference is the chosen
    // file itself; in a save dialog it is the folder, so the save tests put the path together from
    // the folder and the spec's name.
    std::string ReplyPath() {
        NavReplyRecord reply;
        EXPECT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
        std::string path;
        FSRef ref;
        if (reply.validRecord && NavReplyGetFSRef(&reply, 1, &ref) == noErr) pv::files::RefToPath(ref, path);
        NavDisposeReply(&reply);
        return path;
    }
    pvtest::FileSandbox box_;
    std::string folder_;
    FSRef folderRef_;
    NavDialogRef dialog_ = nullptr;
};

TEST_F(Navigation, TypeListsAndDefaultRulesDecideWhatIsListed) {
    struct Case {
        const char* what;
        std::vector<OSType> types;  // empty: no type list
        NavDialogOptionFlags flags;
        Names want;
    };
    const Case cases[] = {
        {"no type list: every visible file and folder", {}, kNavDefaultNavDlogOptions, {"a.jpg", "b.png", "c.txt", "sub"}},
        {"a type list keeps folders navigable", {FourCC("JPEG")}, kNavDefaultNavDlogOptions, {"a.jpg", "sub"}},
        {"several types", {FourCC("PNGf"), FourCC("TEXT")}, kNavDefaultNavDlogOptions, {"b.png", "c.txt", "sub"}},
        {"invisible items when asked", {FourCC("JPEG")}, kNavAllowInvisibleFiles, {".dot.jpg", "a.jpg", "hidden.jpg", "sub"}},
    };
    for (const Case& c : cases) {
        // An empty vector stands for a nil list, not for a list with a count of 0.
        NavTypeListHandle list = c.types.empty() ? nullptr : Types(c.types);
        // The nil answer cancels the dialog, yet the folder has been listed by then, so the driver
        // still has the items to compare.
        EXPECT_EQ(RunGet(list, nullptr, nullptr, nullptr, c.flags), kNavUserActionCancel) << c.what;
        EXPECT_EQ(pv::ui::driver::NextFileDialogItems(), c.want) << c.what;
        if (list) DisposeHandle(reinterpret_cast<Handle>(list));
        NavDialogDispose(dialog_);
        dialog_ = nullptr;
    }
}

TEST_F(Navigation, ATypeListCountIsReadOnlyAsFarAsTheHandleGoes) {
    // The count says 1000 but the handle holds one type.
    NavTypeListHandle list = Types({FourCC("JPEG")});
    (**list).osTypeCount = 1000;
    RunGet(list, nullptr, nullptr, nullptr);
    // The same listing as with a true count of 1: a.jpg matches JPEG and sub passes as a folder.
    // The other 999 entries would lie past the end of the handle and must not be read.
    EXPECT_EQ(pv::ui::driver::NextFileDialogItems(), (Names{"a.jpg", "sub"}));
    DisposeHandle(reinterpret_cast<Handle>(list));
}

// Three parallel vectors: the filter adds one entry to each of them at every call, so index i
// describes the same item in all three.
struct FilterSeen {
    std::vector<std::string> names;
    std::vector<bool> folders;
    std::vector<bool> visible;
};

// Notes the item first and decides afterwards, so refused items are recorded too. The record
// travels through ud because a plain function has no state of its own.
Boolean RecordingFilter(NavFilterItem* item, void* info, void* ud, NavFilterModes mode) {
    auto* seen = static_cast<FilterSeen*>(ud);
    auto* fi = static_cast<NavFileOrFolderInfo*>(info);
    EXPECT_EQ(mode, kNavFilteringBrowserList);
    EXPECT_EQ(item->descriptorType, typeFSS);
    // spec.name is a Pascal string: byte 0 holds the length and the text starts at byte 1, so the
    // string is built from a pointer and a count.
    const std::string name(reinterpret_cast<const char*>(&item->spec.name[1]), item->spec.name[0]);
    seen->names.push_back(name);
    seen->folders.push_back(fi->isFolder);
    seen->visible.push_back(fi->visible);
    // Show folders and files whose name has no "b".
    return fi->isFolder || name.find('b') == std::string::npos;
}

TEST_F(Navigation, TheFilterProcedureSeesEveryItemAndDecides) {
    FilterSeen seen;
    RunGet(nullptr, RecordingFilter, &seen, nullptr);
    // The filter alone decides: dot names and invisible items reach it too,
    // sidecars never do.
    EXPECT_EQ(pv::ui::driver::NextFileDialogItems(), (Names{".dot.jpg", "a.jpg", "c.txt", "hidden.jpg", "sub"}));
    // Six calls for five listed items: b.png was shown to the filter and refused. sub/inner.jpg is
    // not among the six, so the listing does not go down into folders.
    ASSERT_EQ(seen.names.size(), 6u);
    for (size_t i = 0; i < seen.names.size(); ++i) {
        EXPECT_EQ(seen.folders[i], seen.names[i] == "sub") << seen.names[i];
        // Visibility follows the Finder flag here: hidden.jpg is reported as invisible, while
        // .dot.jpg is reported as visible in spite of its name.
        EXPECT_EQ(seen.visible[i], seen.names[i] != "hidden.jpg") << seen.names[i];
        // A backward search from position 0 can match at the very start and nowhere else, so this
        // tests for the prefix "._".
        EXPECT_NE(seen.names[i].rfind("._", 0), 0u) << "sidecar " << seen.names[i];
    }
}

TEST_F(Navigation, PresetAnswersChooseOfferedFilesOnly) {
    NavTypeListHandle list = Types({FourCC("JPEG")});
    const std::string a = folder_ + "/a.jpg";
    EXPECT_EQ(RunGet(list, nullptr, nullptr, a.c_str()), kNavUserActionOpen);
    EXPECT_EQ(ReplyPath(), a);
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
    long count = 0;
    NavReplyCountItems(&reply, &count);
    EXPECT_EQ(count, 1);
    FSSpec spec;
    ASSERT_EQ(NavReplyGetFSSpec(&reply, 1, &spec), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&spec.name[1]), spec.name[0]), "a.jpg");
    // Reply items are counted from 1. With one file chosen, index 2 is past the end and gets an
    // error, not the last item again.
    EXPECT_EQ(NavReplyGetFSSpec(&reply, 2, &spec), -1701);
    NavDisposeReply(&reply);
    NavDialogDispose(dialog_);
    dialog_ = nullptr;

    // A file the type list hides cannot be the answer: the dialog cancels.
    const std::string b = folder_ + "/b.png";
    testing::internal::CaptureStderr();
    // b.png exists in the folder, so the refusal comes from the type list and not from a missing
    // file.
    EXPECT_EQ(RunGet(list, nullptr, nullptr, b.c_str()), kNavUserActionCancel);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is not offered"), std::string::npos) << err;
    ASSERT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
    // A cancelled dialog still hands out a reply; validRecord is what tells it from a real answer,
    // and it is disposed of like the others.
    EXPECT_FALSE(reply.validRecord);
    NavDisposeReply(&reply);
    DisposeHandle(reinterpret_cast<Handle>(list));
}

// Files whose names have a colon on the disk or bytes that are no UTF-8
// are offered and answered under their real names.
TEST_F(Navigation, FilesOfEveryNameAreOfferedUnderTheirRealNames) {
    // The bytes FF and FE occur nowhere in UTF-8, and E9 would need two continuation bytes where a
    // plain "t" or a dot follows. The path is compared byte for byte after the run, so a replaced
    // byte or a swapped colon would show.
    for (const std::string name : {"10:30 shot.jpg", "bad\xff\xfe.jpg", "\xe9t\xe9.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = folder_ + "/" + name;
        pvtest::FileSandbox::Write(path, "x");
        EXPECT_EQ(RunGet(nullptr, nullptr, nullptr, path.c_str()), kNavUserActionOpen);
        EXPECT_EQ(ReplyPath(), path);
        NavDialogDispose(dialog_);
        dialog_ = nullptr;
    }
}

TEST_F(Navigation, WithoutInputAFileDialogCancelsAndSaysSo) {
    NavDialogRef d = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &d), noErr);
    dialog_ = d;
    NavReplyRecord reply;
    EXPECT_EQ(NavDialogGetReply(d, &reply), kNavWrongDialogStateErr) << "no reply before the run";
    NavCustomControl(d, kNavCtlSetLocation, &folderRef_);
    testing::internal::CaptureStderr();
    ASSERT_EQ(NavDialogRun(d), noErr);
    const std::string err = testing::internal::GetCapturedStderr();
    // The whole of stderr is compared, so an extra line fails the test as surely as other wording.
    // With nil options the dialog goes by the title "Open".
    EXPECT_EQ(err, "[PV] File dialog \"Open\": no input, cancelled\n");
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionCancel);
    // The folder is listed even though no input comes, so such a run still tells what would have
    // been offered.
    EXPECT_EQ(pv::ui::driver::NextFileDialogItems(), (Names{"a.jpg", "b.png", "c.txt", "sub"}));
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_FALSE(reply.validRecord);
    NavDisposeReply(&reply);
}

TEST_F(Navigation, SaveRepliesNameTheTargetAndWhetherItIsReplaced) {
    struct Case {
        const char* name;
        bool replacing;
    };
    // b.png is there from SetUp and has to come back as a replacement; the other name is new to
    // the folder.
    for (const Case c : {Case{"new file.png", false}, Case{"b.png", true}}) {
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        ASSERT_EQ(NavCreatePutFileDialog(&options, FourCC("PNGf"), FourCC("PXVN"), nullptr, nullptr, &dialog_), noErr);
        const std::string path = folder_ + "/" + c.name;
        // The preset is a full path and no location is set, so the folder in the reply comes from
        // the answer itself.
        pv::ui::driver::AnswerNextFileDialog(path.c_str());
        ASSERT_EQ(NavDialogRun(dialog_), noErr);
        EXPECT_EQ(NavDialogGetUserAction(dialog_), kNavUserActionSaveAs);
        NavReplyRecord reply;
        ASSERT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
        ASSERT_TRUE(reply.validRecord);
        EXPECT_EQ(reply.replacing, c.replacing) << c.name;
        FSSpec spec;
        ASSERT_EQ(NavReplyGetFSSpec(&reply, 1, &spec), noErr);
        std::string specPath;
        ASSERT_EQ(pv::files::SpecToPath(spec, specPath), noErr);
        EXPECT_EQ(specPath, path);
        FSRef ref;
        // An FSRef can refer to existing items only, and the target of a save may not exist yet.
        // So the reference stands for the folder, while the spec above names the file.
        ASSERT_EQ(NavReplyGetFSRef(&reply, 1, &ref), noErr);
        std::string refPath;
        pv::files::RefToPath(ref, refPath);
        EXPECT_EQ(refPath, folder_) << "the reference names the folder";
        char name[64] = {};
        ASSERT_TRUE(CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingUTF8));
        EXPECT_STREQ(name, c.name);
        NavDisposeReply(&reply);
        // Disposing of the reply also clears the field, so no stale string reference is left in
        // the record.
        EXPECT_EQ(reply.saveFileName, nullptr);
        NavDialogDispose(dialog_);
        dialog_ = nullptr;
    }
    // A folder is no save target, and neither is a missing folder.
    for (const std::string& bad : {folder_ + "/sub", folder_ + "/missing/x.png"}) {
        ASSERT_EQ(NavCreatePutFileDialog(nullptr, 0, 0, nullptr, nullptr, &dialog_), noErr);
        // The first path is an existing folder, the second has a parent that does not exist. Both
        // have to end as a cancel and not as a reply that cannot be written to.
        pv::ui::driver::AnswerNextFileDialog(bad.c_str());
        testing::internal::CaptureStderr();
        NavDialogRun(dialog_);
        // Fetching the text ends the capture and keeps it out of the test's output; the wording is
        // not checked here.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(NavDialogGetUserAction(dialog_), kNavUserActionCancel) << bad;
        NavDialogDispose(dialog_);
        dialog_ = nullptr;
    }
    // Without a name given the field proposes "untitled".
    ASSERT_EQ(NavCreatePutFileDialog(nullptr, 0, 0, nullptr, nullptr, &dialog_), noErr);
    // The string is handed over with a reference for the caller, hence the release below.
    CFStringRef proposed = NavDialogGetSaveFileName(dialog_);
    char text[32] = {};
    CFStringGetCString(proposed, text, sizeof text, kCFStringEncodingUTF8);
    EXPECT_STREQ(text, "untitled");
    CFRelease(proposed);
}

// What RecordingEvents saw: messages holds every callback in its order, and the other members hold
// details of some of them. A test needs a fresh one for each dialog, because nothing in it is
// cleared.
struct Calls {
    std::vector<NavEventCallbackMessage> messages;
    std::vector<NavUserAction> actions;
    std::vector<WindowRef> updated;
    bool sawWindowAtStart = false;
};

void RecordingEvents(NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
    auto* calls = static_cast<Calls*>(ud);
    calls->messages.push_back(message);
    if (message == kNavCBStart) calls->sawWindowAtStart = parms->window != nullptr;
    if (message == kNavCBUserAction) calls->actions.push_back(parms->userAction);
    if (message == kNavCBEvent && parms->eventData.eventDataParms.event &&
        parms->eventData.eventDataParms.event->what == updateEvt) {
        // An update event carries its window in the message field, not in a member of its own.
        WindowRef w = reinterpret_cast<WindowRef>(parms->eventData.eventDataParms.event->message);
        calls->updated.push_back(w);
        // The pair empties the window's update region. Without it the window would stay due for an
        // update and the same event would come again.
        BeginUpdate(w);
        EndUpdate(w);
    }
}

TEST_F(Navigation, AskSaveChangesAnswersAndReportsTheUserAction) {
    for (NavUserAction preset : {kNavUserActionSaveChanges, kNavUserActionDontSaveChanges, kNavUserActionCancel}) {
        Calls calls;
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        options.saveFileName = CFStringCreateWithCString(nullptr, "Doc", kCFStringEncodingUTF8);
        ASSERT_EQ(NavCreateAskSaveChangesDialog(&options, kNavSaveChangesClosingDocument, RecordingEvents, &calls,
                                                &dialog_),
                  noErr);
        CFRelease(options.saveFileName);  // the dialog keeps its own reference
        pv::ui::driver::AnswerNextSaveChanges(preset);
        ASSERT_EQ(NavDialogRun(dialog_), noErr);
        // The exact sequence: with a preset answer no event messages come in between, and the user
        // action is reported before the dialog terminates.
        EXPECT_EQ(calls.messages, (std::vector<NavEventCallbackMessage>{kNavCBStart, kNavCBUserAction, kNavCBTerminate}));
        EXPECT_EQ(calls.actions, std::vector<NavUserAction>{preset});
        NavReplyRecord reply;
        // A question about saving has no file to report, so a request for its reply is a class
        // error even after the run. A file dialog asked too early gives a state error instead.
        EXPECT_EQ(NavDialogGetReply(dialog_, &reply), kNavWrongDialogClassErr);
        NavDialogDispose(dialog_);
        dialog_ = nullptr;
    }
    Calls calls;
    // Nil options leave the document without a name, which shows as "untitled" in the message
    // below.
    ASSERT_EQ(NavCreateAskSaveChangesDialog(nullptr, kNavSaveChangesQuittingApplication, RecordingEvents, &calls, &dialog_),
              noErr);
    testing::internal::CaptureStderr();
    NavDialogRun(dialog_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[PV] Save changes dialog \"untitled\": no input, cancelled\n");
    // The lack of input reaches the client as an ordinary Cancel, so it needs no case of its own
    // for it.
    EXPECT_EQ(calls.actions, std::vector<NavUserAction>{kNavUserActionCancel});
    // An action code the call does not know is a parameter error.
    EXPECT_EQ(NavCreateAskSaveChangesDialog(nullptr, 7, nullptr, nullptr, &dialog_), paramErr);
}

TEST_F(Navigation, KeysDriveTheOpenDialogThroughFolders) {
    // Down selects "a.jpg"… the list is a.jpg, b.png, c.txt, sub: End-like
    // moves with four downs reach "sub", Return opens it, down selects
    // "inner.jpg", Return chooses it.
    Calls calls;
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, RecordingEvents, nullptr, nullptr, &calls, &dialog_), noErr);
    NavCustomControl(dialog_, kNavCtlSetLocation, &folderRef_);
    for (int i = 0; i < 4; ++i) pv::ui::driver::TypeKey(31);
    pv::ui::driver::TypeKey('\r');
    pv::ui::driver::TypeKey(31);
    pv::ui::driver::TypeKey('\r');
    // The keys were queued beforehand, as the run does not return until the dialog has closed. The
    // second down and Return already act on the listing of sub, because the first Return has
    // changed the folder by then.
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    EXPECT_TRUE(calls.sawWindowAtStart);
    EXPECT_EQ(NavDialogGetUserAction(dialog_), kNavUserActionOpen);
    EXPECT_EQ(ReplyPath(), folder_ + "/sub/inner.jpg");
    EXPECT_EQ(NavDialogGetWindow(dialog_), nullptr) << "the window is gone after the run";
    NavDialogDispose(dialog_);
    dialog_ = nullptr;

    // Typing selects by name; Command-up goes to the enclosing folder; Escape cancels.
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog_), noErr);
    const std::string sub = folder_ + "/sub";
    FSRef subRef;
    ASSERT_EQ(pv::files::PathToRef(sub, subRef), noErr);
    NavCustomControl(dialog_, kNavCtlSetLocation, &subRef);
    // The dialog starts in sub, so the way to c.txt leads up one folder first. There "c." is
    // enough, since no other name begins with it.
    pv::ui::driver::TypeKey(30, cmdKey);
    pv::ui::driver::TypeText("c.");
    pv::ui::driver::TypeKey('\r');
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    EXPECT_EQ(ReplyPath(), folder_ + "/c.txt");
    NavDialogDispose(dialog_);
    dialog_ = nullptr;

    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog_), noErr);
    pv::ui::driver::TypeKey(27);
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    EXPECT_EQ(NavDialogGetUserAction(dialog_), kNavUserActionCancel);
}

// Saving over a file of a long name (200 bytes of UTF-8, and one that
// leaves no room for the question beside it) asks under the file's whole
// name; the safe answer keeps the file.
TEST_F(Navigation, TheReplaceQuestionNamesALongNameWhole) {
    std::string roman = "Fotografie-";
    while (roman.size() < 196) roman += "Caf\xC3\xA9 ";
    // The 11 bytes of "Fotografie-" and 31 times 6 bytes make 197. Cutting to 196 takes off one
    // trailing space, so no two-byte letter is split and the name stays valid UTF-8.
    roman.resize(196);
    roman += ".png";
    ASSERT_EQ(roman.size(), 200u);
    // And one with characters Mac Roman lacks, drawn as it is.
    std::string unicode = "日本-photo Ωmega";
    while (unicode.size() < 196) unicode += " word";
    // The first 19 bytes and 36 times 5 make 199, so the cut takes three letters off the last
    // "word". They are ASCII, and the name stays valid.
    unicode.resize(196);
    unicode += ".png";
    std::string drawn;
    // The observer writes to a variable of this test, so it has to be taken out again before the
    // test returns. It clears the text at every call, so drawn holds the latest alert, with
    // whichever of items 5 and 6 exist joined together.
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef alert) {
        drawn.clear();
        for (DialogItemIndex item : {5, 6}) {
            ControlRef c = nullptr;
            if (GetDialogItemAsControl(alert, item, &c) == noErr) drawn += pv::ui::StaticTextUtf8(c) + "|";
        }
    });
    // The three names are 200, 250 and 200 bytes long.
    for (const std::string& name : {roman, std::string(246, 'L') + ".png", unicode}) {
        SCOPED_TRACE(name.size());
        pvtest::FileSandbox::Write(folder_ + "/" + name, "old");
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        options.saveFileName = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(name.data()),
                                                       CFIndex(name.size()), kCFStringEncodingUTF8, false);
        ASSERT_EQ(NavCreatePutFileDialog(&options, FourCC("PNGf"), FourCC("PXVN"), nullptr, nullptr, &dialog_),
                  noErr);
        CFRelease(options.saveFileName);
        NavCustomControl(dialog_, kNavCtlSetLocation, &folderRef_);
        // Return accepts the proposed name, and since that file exists the question comes up. No
        // key is left for the question, so it gets the headless answer.
        pv::ui::driver::TypeKey('\r');
        testing::internal::CaptureStderr();
        ASSERT_EQ(NavDialogRun(dialog_), noErr);
        const std::string err = testing::internal::GetCapturedStderr();
        // The name is searched for together with the curly quotation marks on both sides, so a
        // shortened name cannot match.
        EXPECT_NE(err.find("\xE2\x80\x9C" + name + "\xE2\x80\x9D"), std::string::npos) << err;
        EXPECT_NE(err.find("replace it?"), std::string::npos) << err;
        EXPECT_NE(drawn.find("\xE2\x80\x9C" + name + "\xE2\x80\x9D"), std::string::npos) << drawn;
        EXPECT_NE(NavDialogGetUserAction(dialog_), kNavUserActionSaveAs);
        // The action alone would not show whether the file was touched; the old content does.
        EXPECT_EQ(pvtest::FileSandbox::Read(folder_ + "/" + name), "old");
        NavDialogDispose(dialog_);
        dialog_ = nullptr;
    }
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
}

TEST_F(Navigation, TheSaveDialogTakesATypedNameAndUpdatesGoToTheEventProcedure) {
    WindowRef behind = nullptr;
    // A Rect lists top, left, bottom, right: this window is 150 wide and 100 high, the same size
    // as the rectangle invalidated further down.
    Rect r{200, 50, 300, 200};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &behind), noErr);
    ShowWindow(behind);
    Calls calls;
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.saveFileName = CFStringCreateWithCString(nullptr, "photo.png", kCFStringEncodingUTF8);
    ASSERT_EQ(NavCreatePutFileDialog(&options, FourCC("PNGf"), FourCC("PXVN"), RecordingEvents, &calls, &dialog_), noErr);
    CFRelease(options.saveFileName);
    NavCustomControl(dialog_, kNavCtlSetLocation, &folderRef_);
    // The proposed name is selected without its extension: typing replaces "photo".
    pv::ui::driver::TypeText("holiday");
    pv::ui::driver::TypeKey('\r');
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    EXPECT_EQ(NavDialogGetUserAction(dialog_), kNavUserActionSaveAs);
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
    FSSpec spec;
    ASSERT_EQ(NavReplyGetFSSpec(&reply, 1, &spec), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&spec.name[1]), spec.name[0]), "holiday.png");
    // The typed base and the kept extension make holiday.png, which the folder does not hold, so
    // no question about replacing comes between Return and the reply.
    EXPECT_FALSE(reply.replacing);
    NavDisposeReply(&reply);
    NavDialogDispose(dialog_);
    dialog_ = nullptr;
    (void)behind;

    // Update events of other windows reach the event procedure while the dialog waits.
    Calls more;
    ASSERT_EQ(NavCreatePutFileDialog(nullptr, 0, 0, RecordingEvents, &more, &dialog_), noErr);
    Rect all{0, 0, 100, 150};
    // The window is invalidated after the first dialog has been disposed of, so the update event
    // is due during the second run and lands in more, not in calls.
    InvalWindowRect(behind, &all);
    pv::ui::driver::KeyUp('x');  // some input, so the dialog runs interactively
    testing::internal::CaptureStderr();
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    // A key-up is enough to open the dialog but chooses nothing. Once the queue is empty the
    // dialog ends as one without input, and the update has been delivered by then.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no input, cancelled"), std::string::npos);
    EXPECT_NE(std::find(more.updated.begin(), more.updated.end(), behind), more.updated.end());
}

// The save dialog's name field shows Mac Roman ('?' for what it cannot
// show), but the name keeps every character: typed text in any script goes
// in at the caret, edits of the rest leave the other characters as they are,
// and a file clicked in the list offers its whole name.
TEST_F(Navigation, TheSaveNameKeepsCharactersInAnyScriptWhileItIsEdited) {
    const std::string hafen = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C";  // three characters
    const std::string tokio = "\xE6\x9D\xB1\xE4\xBA\xAC";              // two characters
    struct Case {
        const char* what;
        // Queues its keys and returns at once; the dialog takes them in the same order during the
        // run.
        std::function<void()> edit;
        std::string expected;
    };
    // In the second case the base has three characters: the caret goes before ".png", one delete
    // removes the third character and "ab" takes its place. The expected text is split into two
    // literals because a and b are hex digits and would be read as part of the escape before them.
    const Case cases[] = {
        {"typed over the selected base", [&] { pv::ui::driver::TypeUnicode(tokio + "x"); }, tokio + "x.png"},
        {"an ASCII edit after the base",
         [&] {
             pv::ui::driver::TypeKey(29);  // right arrow: the caret after the base
             pv::ui::driver::TypeKey(8);   // delete the last character
             pv::ui::driver::TypeText("ab");
         },
         "\xE6\xB8\xAF\xE3\x81\xAE" "ab.png"},
        {"typed within ASCII text",
         [&] {
             // "new" replaces the selected base, so the caret stands between ASCII letters and
             // ".png" when the other script comes in. Both neighbours have to stay as they are.
             pv::ui::driver::TypeText("new");
             pv::ui::driver::TypeUnicode(tokio);
         },
         "new" + tokio + ".png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        const std::string proposed = hafen + ".png";
        options.saveFileName = CFStringCreateWithCString(nullptr, proposed.c_str(), kCFStringEncodingUTF8);
        ASSERT_EQ(NavCreatePutFileDialog(&options, FourCC("PNGf"), FourCC("PXVN"), nullptr, nullptr, &dialog_), noErr);
        CFRelease(options.saveFileName);
        NavCustomControl(dialog_, kNavCtlSetLocation, &folderRef_);
        c.edit();
        pv::ui::driver::TypeKey('\r');
        ASSERT_EQ(NavDialogRun(dialog_), noErr);
        ASSERT_EQ(NavDialogGetUserAction(dialog_), kNavUserActionSaveAs);
        NavReplyRecord reply;
        ASSERT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
        char name[512] = {};
        ASSERT_TRUE(reply.saveFileName && CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingUTF8));
        EXPECT_EQ(std::string(name), c.expected);
        FSSpec spec;
        ASSERT_EQ(NavReplyGetFSSpec(&reply, 1, &spec), noErr);
        std::string path;
        ASSERT_EQ(pv::files::SpecToPath(spec, path), noErr);
        // The reply carries the name twice, as a string and in the spec. The spec has to lead to
        // the same full name, so a character lost on either way would show.
        EXPECT_EQ(path, folder_ + "/" + c.expected);
        NavDisposeReply(&reply);
        NavDialogDispose(dialog_);
        dialog_ = nullptr;
    }
}

// A file clicked in a save dialog's list offers its whole name, which the
// user may then edit.
TEST_F(Navigation, AFileClickedInTheSaveListOffersItsWholeName) {
    // A folder of its own with a single file in it, so that it is known what the first row holds.
    const std::string ordner = box_.Path("work/jp");
    const std::string hafen = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C";
    pvtest::FileSandbox::Mkdir(ordner);
    pvtest::FileSandbox::Write(ordner + "/" + hafen + ".png", "x");
    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(ordner, ref), noErr);
    bool geklickt = false;
    // A lambda without captures converts to the plain function pointer the dialog takes, so the
    // flag travels through ud. The flag also keeps the click and the keys from being queued again
    // at every later event.
    auto Klicken = [](NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
        auto* done = static_cast<bool*>(ud);
        if (message != kNavCBEvent || !parms->window || *done) return;
        *done = true;
        // The first row of the list, below the name field and the folder line.
        GrafPtr saved = nullptr;
        // LocalToGlobal works with the current port, so the dialog's window is made current for
        // the conversion and the former port is put back afterwards.
        GetPort(&saved);
        SetPortWindowPort(parms->window);
        // A Point gives the vertical part first. In a save dialog the list starts at 72 and a row
        // is 18 high, so 81 is the middle of the first row.
        Point row{81, 40};
        LocalToGlobal(&row);
        SetPort(saved);
        pv::ui::driver::Click(row);
        // The click leaves the caret behind the whole name, so four deletes take away the
        // extension with its dot and the typed text becomes the new ending.
        for (int i = 0; i < 4; ++i) pv::ui::driver::TypeKey(8);  // ".png" away
        pv::ui::driver::TypeText("2.png");
        pv::ui::driver::TypeKey('\r');
    };
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.saveFileName = CFStringCreateWithCString(nullptr, "proposed.png", kCFStringEncodingUTF8);
    ASSERT_EQ(NavCreatePutFileDialog(&options, FourCC("PNGf"), FourCC("PXVN"), Klicken, &geklickt, &dialog_), noErr);
    CFRelease(options.saveFileName);
    NavCustomControl(dialog_, kNavCtlSetLocation, &ref);
    pv::ui::driver::KeyUp('x');  // some input, so the dialog runs in its window
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    ASSERT_TRUE(geklickt);
    ASSERT_EQ(NavDialogGetUserAction(dialog_), kNavUserActionSaveAs);
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
    char name[512] = {};
    ASSERT_TRUE(reply.saveFileName && CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_EQ(std::string(name), hafen + "2.png");
    NavDisposeReply(&reply);
}

// The folder shown above the list is named by its whole path, in any script.
TEST_F(Navigation, TheFolderLineShowsAPathInAnyScript) {
    const std::string ordner = box_.Path("work/\xE5\x86\x99\xE7\x9C\x9F \xC3\xA9t\xC3\xA9");
    pvtest::FileSandbox::Mkdir(ordner);
    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(ordner, ref), noErr);
    struct Texts {
        std::vector<std::string> seen;
    } texts;
    // Goes through the window's controls at every event and keeps each text it can read. The same
    // text may be stored many times, which makes no difference to the search after the run.
    auto Sammeln = [](NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
        if (message != kNavCBEvent || !parms->window) return;
        auto* t = static_cast<Texts*>(ud);
        ControlRef root = nullptr;
        UInt16 n = 0;
        if (GetRootControl(parms->window, &root) != noErr || CountSubControls(root, &n) != noErr) return;
        // Subcontrols are numbered from 1, so the loop runs up to and including n.
        for (UInt16 i = 1; i <= n; ++i) {
            ControlRef c = nullptr;
            CFStringRef text = nullptr;
            if (GetIndexedSubControl(root, i, &c) != noErr ||
                GetControlData(c, 0, kControlStaticTextCFStringTag, sizeof text, &text, nullptr) != noErr || !text)
                continue;
            char utf8[1024] = {};
            CFStringGetCString(text, utf8, sizeof utf8, kCFStringEncodingUTF8);
            // Under this tag the control hands out a reference that the caller has to release.
            CFRelease(text);
            t->seen.emplace_back(utf8);
        }
    };
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, Sammeln, nullptr, nullptr, &texts, &dialog_), noErr);
    NavCustomControl(dialog_, kNavCtlSetLocation, &ref);
    pv::ui::driver::KeyUp('x');  // some input, so the dialog runs in its window
    testing::internal::CaptureStderr();
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    testing::internal::GetCapturedStderr();
    // A text has to equal the whole path, so a shortened path or one with replaced characters does
    // not count.
    EXPECT_NE(std::find(texts.seen.begin(), texts.seen.end(), ordner), texts.seen.end());
}

// A path too long for the folder line loses its middle behind an ellipsis,
// so that the line shows its start and the folder itself, within the line.
TEST_F(Navigation, ALongFolderPathIsShortenedWithAnEllipsis) {
    // Three folders of 60 letters make 180 characters before the sandbox's own path and the last
    // folder are added, which is more than the line can show.
    const std::string lang(60, 'd');
    const std::string ordner = box_.Path("work/" + lang + "/" + lang + "/" + lang + "/Letzter Ordner \xC3\xA9t\xC3\xA9");
    pvtest::FileSandbox::Mkdir(ordner);
    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(ordner, ref), noErr);
    // Overwritten at every event, so it holds the last state seen. Both numbers are pixels: the
    // width of the text and the width of its control.
    struct Line {
        std::string text;
        short width = 0, fits = 0;
    } line;
    auto Sammeln = [](NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
        if (message != kNavCBEvent || !parms->window) return;
        auto* l = static_cast<Line*>(ud);
        ControlRef root = nullptr;
        UInt16 n = 0;
        if (GetRootControl(parms->window, &root) != noErr || CountSubControls(root, &n) != noErr) return;
        for (UInt16 i = 1; i <= n; ++i) {
            ControlRef c = nullptr;
            CFStringRef text = nullptr;
            if (GetIndexedSubControl(root, i, &c) != noErr ||
                GetControlData(c, 0, kControlStaticTextCFStringTag, sizeof text, &text, nullptr) != noErr || !text)
                continue;
            char utf8[2048] = {};
            CFStringGetCString(text, utf8, sizeof utf8, kCFStringEncodingUTF8);
            CFRelease(text);
            const std::string t(utf8);
            // The folder line is found by the last folder's name, which has to survive the
            // shortening; other texts of the dialog are passed over.
            if (t.find("Letzter") == std::string::npos) continue;
            l->text = t;
            // A text's width depends on the current port and font, so both are set to the
            // control's own before measuring. Otherwise the result would belong to whatever font
            // was current.
            pv::ui::detail::ControlPort port(c);
            pv::ui::detail::ApplyFont(c);
            Rect box;
            GetControlBounds(c, &box);
            l->width = pv::qd::Utf8TextWidth(t);
            l->fits = short(box.right - box.left);
        }
    };
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, Sammeln, nullptr, nullptr, &line, &dialog_), noErr);
    NavCustomControl(dialog_, kNavCtlSetLocation, &ref);
    pv::ui::driver::KeyUp('x');  // some input, so the dialog runs in its window
    testing::internal::CaptureStderr();
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(line.text.empty()) << "the folder line names the folder";
    EXPECT_NE(line.text, ordner);
    EXPECT_NE(line.text.find("\xE2\x80\xA6"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.substr(0, 5), ordner.substr(0, 5)) << "the path's start stays";
    const std::string ende = "Letzter Ordner \xC3\xA9t\xC3\xA9";
    // The tail is taken in the byte length of the folder's name, so the name has to be complete
    // and has to come last.
    EXPECT_EQ(line.text.substr(line.text.size() - ende.size()), ende) << "the folder shown stays";
    EXPECT_LE(line.width, line.fits) << "the shortened path fits the line";
}

// The location field: Ctrl+L (or a typed "/" or "~") takes a path, Return
// goes to a folder or takes the file it names; "~" is the home folder; a
// wrong location is said in the dialog and the field keeps it for mending.
// In a save dialog the name field takes a path with a slash.
TEST_F(Navigation, ATypedLocationGoesToItsFolderOrTakesItsFile) {
    // With HOME set to this folder, "~/pics" is the fixture's folder_ and "~" alone is its parent.
    const std::string home = box_.Path("work");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the text getenv points to may change when setenv runs.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    // The destructor puts HOME back on every way out of the test, also when a failed ASSERT
    // returns early. had tells an unset HOME from an empty one, since value is "" for both.
    struct Restore {
        std::string value;
        bool had;
        ~Restore() {
            if (had) setenv("HOME", value.c_str(), 1);
            else unsetenv("HOME");
        }
    } restore{savedHome, oldHome != nullptr};
    const std::string sub = folder_ + "/sub";
    // The key itself is the letter l; the cases pass cmdKey with it to make it the shortcut.
    constexpr unsigned char kCtrlL = 'l', kBackspace = 8;
    enum class Make { open, save, folder };
    struct Case {
        const char* what;
        Make make;
        std::function<void()> keys;
        NavUserAction want;
        std::string reply;      // the chosen path
        // Matched as a part of the status line. Nil demands that the status line is empty.
        const char* complaint;  // in the status line, or nil
    };
    auto type = [](const std::string& text) { pv::ui::driver::TypeText(text); };
    auto key = [](unsigned char ch, EventModifiers m = 0) { pv::ui::driver::TypeKey(ch, m); };
    // Every case is a row of keys and the result they must lead to. "~/pics/./sub/../c.txt" drops
    // the dot and steps back out of sub, which leaves c.txt in folder_. In the save cases the
    // extension shows what was selected: "sub/holiday" typed over the base of photo.png gives
    // holiday.png, while "trip" typed after Command-A replaces the extension too.
    const std::vector<Case> cases = {
        {"Ctrl+L, a location relative to the folder shown", Make::open,
         [&] { key(kCtrlL, cmdKey); type("sub/inner.jpg"); key('\r'); }, kNavUserActionOpen, sub + "/inner.jpg",
         nullptr},
        {"a typed ~ starts a location in the home folder", Make::open,
         [&] { type("~/pics/./sub/../c.txt"); key('\r'); }, kNavUserActionOpen, folder_ + "/c.txt", nullptr},
        {"a typed / starts an absolute location; a folder is shown, then type-select there", Make::open,
         [&] { type(sub + "/"); key('\r'); type("inn"); key('\r'); }, kNavUserActionOpen, sub + "/inner.jpg",
         nullptr},
        {"a wrong location is said and stays in the field to be mended", Make::open,
         [&] {
             type("/nosuch");
             key('\r');
             // "/nosuch" has seven characters, so seven deletes empty the field that stayed open
             // after the complaint. The new text has no slash in front and is taken from the
             // folder shown.
             for (int i = 0; i < 7; ++i) key(kBackspace);
             type("sub/inner.jpg");
             key('\r');
         },
         kNavUserActionOpen, sub + "/inner.jpg", "\xE2\x80\x9C/nosuch\xE2\x80\x9D does not exist."},
        {"Escape closes the field, a second one the dialog", Make::open,
         [&] { key(kCtrlL, cmdKey); type("zzz"); key(27); type("b"); key(27); }, kNavUserActionCancel, "", nullptr},
        {"a file the dialog does not offer is not opened", Make::open,
         [&] { type("~/pics/.dot.jpg"); key('\r'); key(27); key(27); }, kNavUserActionCancel, "",
         "is not among the items this dialog offers."},
        {"a path in the save dialog's name field saves in its folder", Make::save,
         [&] { type("sub/holiday"); key('\r'); }, kNavUserActionSaveAs, sub + "/holiday.png", nullptr},
        {"Ctrl+L in the save dialog shows a folder and leaves the name", Make::save,
         [&] { key(kCtrlL, cmdKey); type("~/pics/sub/"); key('\r'); key('\r'); }, kNavUserActionSaveAs,
         sub + "/photo.png", nullptr},
        {"Command-A (with caps lock too) selects the whole name to be typed over", Make::save,
         [&] { key(29); key('A', cmdKey | alphaLock); type("trip"); key('\r'); }, kNavUserActionSaveAs,
         folder_ + "/trip", nullptr},
        {"a name field path to no folder is said; the dialog stays", Make::save,
         [&] { type("nosuch/x"); key('\r'); key(27); }, kNavUserActionCancel, "",
         "\xE2\x80\x9Cnosuch/x.png\xE2\x80\x9D does not exist."},
        {"the folder chooser goes to a typed folder and chooses it", Make::folder,
         [&] { type("~/pics/sub"); key('\r'); key('\r'); }, kNavUserActionChoose, sub, nullptr},
        {"the folder chooser takes no file", Make::folder, [&] { type("~/pics/a.jpg"); key('\r'); key(27); key(27); },
         kNavUserActionCancel, "", "\xE2\x80\x9C~/pics/a.jpg\xE2\x80\x9D is not a folder."},
        {"~ alone is the home folder", Make::folder, [&] { type("~"); key('\r'); key('\r'); }, kNavUserActionChoose,
         home, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test, so SetUp does not run between them; this clears what the case
        // before left behind.
        pv::ui::detail::ResetNavigation();
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        switch (c.make) {
        case Make::open:
            ASSERT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog_), noErr);
            break;
        case Make::save:
            options.saveFileName = CFStringCreateWithCString(nullptr, "photo.png", kCFStringEncodingUTF8);
            ASSERT_EQ(NavCreatePutFileDialog(&options, FourCC("PNGf"), FourCC("PXVN"), nullptr, nullptr, &dialog_),
                      noErr);
            CFRelease(options.saveFileName);
            break;
        case Make::folder:
            ASSERT_EQ(NavCreateChooseFolderDialog(&options, nullptr, nullptr, nullptr, &dialog_), noErr);
            break;
        }
        NavCustomControl(dialog_, kNavCtlSetLocation, &folderRef_);
        c.keys();
        testing::internal::CaptureStderr();
        ASSERT_EQ(NavDialogRun(dialog_), noErr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(NavDialogGetUserAction(dialog_), c.want) << err;
        // In a save reply the reference is the folder and the spec holds the file's name, so the
        // path is joined here. A cancelled save takes the other branch, where ReplyPath gives an
        // empty string for the invalid reply.
        if (c.make == Make::save && c.want == kNavUserActionSaveAs) {
            NavReplyRecord reply;
            ASSERT_EQ(NavDialogGetReply(dialog_, &reply), noErr);
            FSRef parent;
            std::string parentPath;
            FSSpec spec;
            ASSERT_EQ(NavReplyGetFSRef(&reply, 1, &parent), noErr);
            ASSERT_EQ(NavReplyGetFSSpec(&reply, 1, &spec), noErr);
            pv::files::RefToPath(parent, parentPath);
            EXPECT_EQ(parentPath + "/" + std::string(reinterpret_cast<const char*>(&spec.name[1]), spec.name[0]),
                      c.reply);
            NavDisposeReply(&reply);
        } else {
            EXPECT_EQ(ReplyPath(), c.reply);
        }
        // The driver keeps the status after the window is gone. A complaint may stay in it
        // although the dialog succeeded later: the case that mends "/nosuch" expects both the
        // complaint and an opened file.
        const std::string status = pv::ui::driver::LastFileDialogStatus();
        if (c.complaint) EXPECT_NE(status.find(c.complaint), std::string::npos) << status;
        else EXPECT_EQ(status, "");
        NavDialogDispose(dialog_);
        dialog_ = nullptr;
    }
}

}  // namespace

namespace {

// Dark pixels of a window's port inside the rectangle (window coordinates).
int InkIn(WindowRef w, const Rect& r) {
    const PixMap& pm = **GetPortPixMap(GetWindowPort(w));
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        // Lines are rowBytes apart, which may be more than four bytes for every pixel, so a line
        // is found through rowBytes and not through the width.
        const auto* row = reinterpret_cast<const unsigned char*>(pm.baseAddr) + std::size_t(y) * pm.rowBytes;
        for (int x = r.left; x < r.right; ++x) {
            const unsigned char* p = row + x * 4;
            // Of a pixel's four bytes the first is no colour; the next three are red, green and
            // blue. A sum below 384 is an average below 128, so light greys do not count as ink.
            if (p[1] + p[2] + p[3] < 3 * 128) ++ink;
        }
    }
    return ink;
}

}  // namespace

// A name too long for its row is shortened in the list: a folder's name
// ends clear of the folder's arrow, which shows alone at the row's end.
TEST_F(Navigation, ALongNameInTheListEndsClearOfTheFolderArrow) {
    const std::string ordner = box_.Path("work/long");
    // The literal is broken after BC because the letters "de" would otherwise be read as further
    // hex digits of the escape.
    const std::string lang = "Bilder \xE2\x80\x93 Ferien im S\xC3\xBC" "den, ein sehr langer Ordnername und noch mehr dazu";
    pvtest::FileSandbox::Mkdir(ordner + "/" + lang);
    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(ordner, ref), noErr);
    struct Seen {
        bool done = false;
        // -1 means not measured. 0 could not serve for that, because it is the result wanted for
        // beforeArrow.
        int beforeArrow = -1, arrow = -1, text = -1;
    } seen;
    auto Messen = [](NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
        auto* s = static_cast<Seen*>(ud);
        if (message != kNavCBEvent || !parms->window || s->done) return;
        s->done = true;
        // The first row of the list: 40..58 down, 14..430 across; the arrow
        // stands 14 pixels from the row's right end.
        s->text = InkIn(parms->window, Rect{40, 20, 58, 200});
        // The arrow starts at 430 - 14 = 416. The strip covers columns 411 to 414, just short of
        // it, so ink there means that the name ran too far.
        s->beforeArrow = InkIn(parms->window, Rect{40, 411, 58, 415});
        s->arrow = InkIn(parms->window, Rect{40, 416, 58, 424});
        // Escape is queued once the measuring is done, which ends the run with a cancel.
        pv::ui::driver::TypeKey(27);
    };
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, Messen, nullptr, nullptr, &seen, &dialog_), noErr);
    NavCustomControl(dialog_, kNavCtlSetLocation, &ref);
    pv::ui::driver::KeyUp('x');  // some input, so the dialog runs in its window
    testing::internal::CaptureStderr();
    ASSERT_EQ(NavDialogRun(dialog_), noErr);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(seen.done);
    EXPECT_GT(seen.text, 50) << "the name's start is drawn";
    EXPECT_GT(seen.arrow, 0) << "the folder's arrow is drawn";
    EXPECT_EQ(seen.beforeArrow, 0) << "the name runs into the arrow";
}

namespace {

// One row of the list as drawn in the window's port: its pixels' grey
// levels (the darkest channel), 18 rows of 416 columns.
struct Row {
    std::vector<int> grey;
    RGBColor back{};
    // x counts from the row's left end, which is window column 14, and y from the row's top. The
    // 416 columns are those from 14 up to 430.
    int At(int x, int y) const { return grey[std::size_t(y) * 416 + std::size_t(x)]; }
};

// Copies the pixels while the dialog is up. The window is gone after the run, so the checks work
// on these copies.
Row RowOf(WindowRef w, int listTop, int index) {
    const PixMap& pm = **GetPortPixMap(GetWindowPort(w));
    Row row;
    // Rows are 18 high: with listTop 40, row 0 starts at 40 and row 1 at 58.
    const int top = listTop + 18 * index;
    for (int y = top; y < top + 18; ++y) {
        const auto* line = reinterpret_cast<const unsigned char*>(pm.baseAddr) + std::size_t(y) * pm.rowBytes;
        for (int x = 14; x < 430; ++x) {
            const unsigned char* p = line + x * 4;
            // The first byte of the pixel is no colour and is left out. A chosen row's blue of B5,
            // D5, FF gives B5, which is 181 and so lighter than kInk.
            row.grey.push_back(std::min({p[1], p[2], p[3]}));
        }
    }
    // One pixel stands for the row's background: the second line of the row at window column 300.
    // It has to be free of ink, which holds for the short names used in these tests.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pm.baseAddr) + std::size_t(top + 1) * pm.rowBytes + 300 * 4;
    // Times 257 repeats the byte in both halves of the 16-bit channel: B5 becomes B5B5 and FF
    // becomes FFFF.
    row.back = RGBColor{UInt16(p[1] * 257), UInt16(p[2] * 257), UInt16(p[3] * 257)};
    return row;
}

}  // namespace

// Ink of a row: its extent, and the rightmost ink column of each line.
// Darker than this is ink (the blue of a chosen row is lighter).
constexpr int kInk = 150;

// -1 marks a range without ink, which the tests use as "nothing is drawn here"; darkest then stays
// at 255.
struct RowInk {
    int left = -1, right = -1, top = -1, bottom = -1, darkest = 255;
};
// Looks at the row's columns from x0 up to but not including x1, over all 18 lines.
RowInk InkOf(const Row& r, int x0, int x1) {
    RowInk k;
    for (int y = 0; y < 18; ++y)
        for (int x = x0; x < x1; ++x) {
            const int g = r.At(x, y);
            if (g >= kInk) continue;
            // The lines are scanned downwards, so the first one with ink is the top. The left edge
            // has to be a minimum, because a lower line may begin further left.
            if (k.left < 0 || x < k.left) k.left = x;
            k.right = std::max(k.right, x);
            if (k.top < 0) k.top = y;
            k.bottom = y;
            k.darkest = std::min(k.darkest, g);
        }
    return k;
}

// The rows of the file list as a person sees them: every entry is drawn in
// its row, the name six pixels in and centred from top to bottom, a folder
// with an arrow that points right at the row's end, and files a save dialog
// cannot choose in grey; a chosen row is filled blue while the list is
// active.
TEST_F(Navigation, TheListRowsShowEachEntry) {
    const std::string ordner = box_.Path("work/rows");
    pvtest::FileSandbox::Mkdir(ordner + "/Hg folder");
    pvtest::FileSandbox::Write(ordner + "/Hg one.jpg", "x");
    pvtest::FileSandbox::Write(ordner + "/Hg two.jpg", "x");
    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(ordner, ref), noErr);
    // Where "H" puts its first ink when drawn at a pen position of 0.
    GWorldPtr probe = nullptr;
    const Rect probeRect{0, 0, 24, 24};
    ASSERT_EQ(NewGWorld(&probe, 32, &probeRect, nullptr, nullptr, 0), noErr);
    CGrafPtr oldPort = nullptr;
    GDHandle oldDevice = nullptr;
    // The port and device are noted before the probe becomes current, and put back before the
    // probe is disposed of, so that the current port does not point to a world that is gone.
    GetGWorld(&oldPort, &oldDevice);
    SetGWorld(probe, nullptr);
    // The probe is whitened first, so that the only dark pixels in it are those of the letter.
    EraseRect(&probeRect);
    MoveTo(0, 16);
    pv::qd::DrawUtf8Text("H");
    int bearing = -1;
    {
        const PixMap& pm = **GetPortPixMap(probe);
        // Columns are scanned from the left and the first with ink gives the letter's own white
        // margin. The list's names begin with the same letter, so their first ink is expected at 6
        // plus this margin. Without any ink it stays -1 and the test stops.
        for (int x = 0; x < 24 && bearing < 0; ++x)
            for (int y = 0; y < 24; ++y) {
                const unsigned char* px = reinterpret_cast<const unsigned char*>(pm.baseAddr) + std::size_t(y) * pm.rowBytes + x * 4;
                if (std::min({px[1], px[2], px[3]}) < kInk) {
                    bearing = x;
                    break;
                }
            }
    }
    SetGWorld(oldPort, oldDevice);
    DisposeGWorld(probe);
    ASSERT_GE(bearing, 0);
    struct Seen {
        // The flags are steps: select asks for the click, clicked waits for the key behind it, and
        // done ends the measuring.
        bool done = false, select = false, clicked = false;
        int listTop = 40;
        std::vector<Row> rows;
    };
    auto Messen = [](NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
        auto* s = static_cast<Seen*>(ud);
        if (message != kNavCBEvent || !parms->window || s->done) return;
        if (s->select) {
            // The second row chosen by a click; the rows are looked at once
            // the key after it comes.
            s->select = false;
            s->clicked = true;
            SetPortWindowPort(parms->window);
            // 40 + 18 + 9 = 67 is the middle of the second row, which runs from 58 to 76.
            Point p{short(s->listTop + 18 + 9), 200};
            LocalToGlobal(&p);
            pv::ui::driver::Click(p);
            // This key serves as a marker. It is queued behind the click, so the click has been
            // dealt with when the key comes up.
            pv::ui::driver::KeyUp('z');
            return;
        }
        const EventRecord* e = parms->eventData.eventDataParms.event;
        // Without a click the first event will do. After a click all other events are passed over
        // until the marker arrives, or the rows would be copied before the choice shows.
        if (s->clicked && !(e && e->what == keyUp && (e->message & charCodeMask) == 'z')) return;
        s->done = true;
        for (int i = 0; i < 4; ++i) s->rows.push_back(RowOf(parms->window, s->listTop, i));
        pv::ui::driver::TypeKey(27);
    };
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save dialog" : "open dialog");
        Seen seen;
        // The click is made in the open dialog alone, so no row of the save dialog is expected to
        // be blue.
        seen.select = !save;
        seen.listTop = save ? 72 : 40;  // below the name field in a save dialog
        if (dialog_) NavDialogDispose(dialog_);
        dialog_ = nullptr;
        if (save)
            ASSERT_EQ(NavCreatePutFileDialog(nullptr, 0, 0, Messen, &seen, &dialog_), noErr);
        else
            ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, Messen, nullptr, nullptr, &seen, &dialog_), noErr);
        NavCustomControl(dialog_, kNavCtlSetLocation, &ref);
        pv::ui::driver::KeyUp('x');  // some input, so the dialog runs in its window
        testing::internal::CaptureStderr();
        ASSERT_EQ(NavDialogRun(dialog_), noErr);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(seen.done);
        ASSERT_EQ(seen.rows.size(), 4u);
        // Rows 0..2: "Hg folder", "Hg one.jpg", "Hg two.jpg"; row 3 is empty.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Row& row = seen.rows[size_t(i)];
            // The columns from 380 to 395 are left out, so that the name and the arrow are
            // measured apart.
            const RowInk name = InkOf(row, 0, 380), arrow = InkOf(row, 396, 416);
            ASSERT_GE(name.left, 0) << "the entry is drawn";
            EXPECT_EQ(name.left, 6 + bearing) << "the name starts six pixels in";
            EXPECT_LE(std::abs(name.top - (17 - name.bottom)), 1) << "the name is centred in its row";
            // Row 0 is the folder, which stays black in a save dialog too; the two files below it
            // are the grey ones.
            const bool dimmed = save && i > 0;
            if (dimmed) {
                EXPECT_GT(name.darkest, 0x60) << "a file the save dialog cannot choose is grey";
                EXPECT_LT(name.darkest, 0xA0);
            } else {
                EXPECT_LT(name.darkest, 0x20) << "a choosable entry is black";
            }
            if (i == 0) {
                ASSERT_GE(arrow.left, 0) << "a folder has its arrow";
                // It points right: its middle line reaches further right than its top.
                int topRight = -1, midRight = -1;
                // Halfway between the arrow's first and last line of ink. An arrow pointing left
                // ends equally far right on both lines and one pointing down reaches less far
                // here, so neither passes.
                const int mid = (arrow.top + arrow.bottom) / 2;
                for (int x = 396; x < 416; ++x) {
                    if (row.At(x, arrow.top) < kInk) topRight = x;
                    if (row.At(x, mid) < kInk) midRight = x;
                }
                EXPECT_GT(midRight, topRight) << "the arrow points right";
            } else {
                EXPECT_LT(arrow.left, 0) << "a file has no arrow";
            }
            const bool chosen = !save && i == 1;
            const RGBColor back = row.back;
            if (chosen) {
                EXPECT_EQ(back.red, 0xB5B5);
                EXPECT_EQ(back.green, 0xD5D5);
                EXPECT_EQ(back.blue, 0xFFFF);
            } else {
                // The AND of the three channels is FFFF only if all three are, so one check covers
                // the whole colour.
                EXPECT_EQ(back.red & back.green & back.blue, 0xFFFF) << "an unchosen row stays white";
            }
        }
        EXPECT_LT(InkOf(seen.rows[3], 0, 416).left, 0) << "no fourth entry";
    }
}

// Going into a folder with fewer entries leaves no row of the folder before
// on the screen, also when the event procedure left another port current.
TEST_F(Navigation, ANewFolderLeavesNoOldRowsBehind) {
    // The listing goes from three rows to one. Leftovers would show in rows 1 and 2, and in the
    // arrow's columns of row 0, where the folder stood before.
    const std::string ordner = box_.Path("work/rows");
    pvtest::FileSandbox::Mkdir(ordner + "/Hg folder");
    pvtest::FileSandbox::Write(ordner + "/Hg folder/inner.jpg", "x");
    pvtest::FileSandbox::Write(ordner + "/Hg one.jpg", "x");
    pvtest::FileSandbox::Write(ordner + "/Hg two.jpg", "x");
    FSRef ref;
    ASSERT_EQ(pv::files::PathToRef(ordner, ref), noErr);
    struct Seen {
        bool started = false, done = false;
        GWorldPtr elsewhere = nullptr;
        std::vector<Row> rows;
    } seen;
    const Rect small{0, 0, 8, 8};
    ASSERT_EQ(NewGWorld(&seen.elsewhere, 32, &small, nullptr, nullptr, 0), noErr);
    auto Messen = [](NavEventCallbackMessage message, NavCBRecPtr parms, void* ud) {
        auto* s = static_cast<Seen*>(ud);
        if (message != kNavCBEvent || !parms->window || s->done) return;
        if (!s->started) {
            // Down selects "Hg folder", Return opens it.
            s->started = true;
            pv::ui::driver::TypeKey(31);
            pv::ui::driver::TypeKey('\r');
            // The marker stands behind the down key and Return, so the new folder is open when it
            // comes up and the rows are copied.
            pv::ui::driver::KeyUp('z');
        }
        const EventRecord* e = parms->eventData.eventDataParms.event;
        if (e && e->what == keyUp && (e->message & charCodeMask) == 'z') {
            s->done = true;
            for (int i = 0; i < 3; ++i) s->rows.push_back(RowOf(parms->window, 40, i));
            pv::ui::driver::TypeKey(27);
        }
        // The offscreen world is current when this call ends, so the dialog has to choose its own
        // port before it erases or draws its rows.
        SetGWorld(s->elsewhere, nullptr);  // the program's own drawing goes on offscreen
    };
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    // The callback does not put the port back, so it is noted here, before the run.
    GetGWorld(&port, &device);
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, Messen, nullptr, nullptr, &seen, &dialog_), noErr);
    NavCustomControl(dialog_, kNavCtlSetLocation, &ref);
    pv::ui::driver::KeyUp('x');  // some input, so the dialog runs in its window
    testing::internal::CaptureStderr();
    // The result is kept and checked after the cleaning up. An ASSERT at this point would return
    // with the offscreen world still current and not disposed of.
    const OSStatus run = NavDialogRun(dialog_);
    testing::internal::GetCapturedStderr();
    // The former port comes back first, because the world disposed of next is still the current
    // one.
    SetGWorld(port, device);
    DisposeGWorld(seen.elsewhere);
    ASSERT_EQ(run, noErr);
    ASSERT_TRUE(seen.done);
    ASSERT_EQ(seen.rows.size(), 3u);
    EXPECT_GE(InkOf(seen.rows[0], 0, 380).left, 0) << "inner.jpg is drawn";
    // Row 0 is drawn over the old folder's row, so its name alone would not show whether the arrow
    // at the row's end was erased.
    EXPECT_LT(InkOf(seen.rows[0], 396, 416).left, 0) << "no arrow of the folder before";
    for (int i = 1; i < 3; ++i) EXPECT_LT(InkOf(seen.rows[size_t(i)], 0, 416).left, 0) << "row " << i << " is empty";
}
