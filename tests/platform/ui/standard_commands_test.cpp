// The Quit and Preferences commands chosen in a menu reach the application
// as core Apple events posted to itself, not as menu choices.
#include <gtest/gtest.h>

#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/detail/MenuRecords.h"

namespace {

// Packs a choice the way MenuSelect returns it, menu in the high word and item in the low: Id(128,
// 4) is 0x00800004.
long Id(MenuID menu, int item) { return (long(menu) << 16) | item; }

struct Arrived {
    AEEventID id;
    bool hasSaveOption;
};
// Filled by Record, which is a plain function installed with a nil refcon and so has no fixture to
// write to.
std::vector<Arrived> g_arrived;

// Stands in for both core handlers, so it reads the event's own ID to tell them apart. Any error
// on the save option counts as the option being absent. Returning noErr is what lets
// ServeHighLevelEvents expect noErr from AEProcessAppleEvent.
OSErr Record(const AppleEvent* event, AppleEvent*, SRefCon) {
    DescType type = 0;
    Size size = 0;
    AEEventID id = 0;
    AEGetAttributePtr(event, keyEventIDAttr, typeType, &type, &id, sizeof id, &size);
    OSType option = 0;
    const bool hasOption = AEGetParamPtr(event, keyAESaveOptions, typeEnumerated, &type, &option, sizeof option,
                                         &size) == noErr;
    g_arrived.push_back({id, hasOption});
    return noErr;
}

class StandardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        g_arrived.clear();
        for (AEEventID id : {AEEventID(kAEQuitApplication), AEEventID(kAEShowPreferences)}) {
            Saved s{id};
            // Must come before the install below, which replaces the handler. The result is not
            // checked: a handler still null tells TearDown to remove Record instead of putting an
            // earlier handler back.
            AEGetEventHandler(kCoreEventClass, id, &s.handler, &s.refcon, false);
            saved_.push_back(s);
            AEInstallEventHandler(kCoreEventClass, id, Record, nullptr, false);
        }
        app_ = NewMenu(128, Str255("App"));
        // A semicolon separates items and a slash gives the command key, so Settings is item 2
        // with the comma key, Quit item 3 and Hide item 4.
        AppendMenu(app_, Str255("About;Settings/,;Quit/Q;Hide/H"));
        SetMenuItemCommandID(app_, 2, kHICommandPreferences);
        SetMenuItemCommandID(app_, 3, kHICommandQuit);
        SetMenuItemCommandID(app_, 4, FourCC("hide"));
        // The menu has to be in the menu bar before MenuSelect or MenuKey can find its items.
        InsertMenu(app_, 0);
    }
    void TearDown() override {
        for (const Saved& s : saved_) {
            if (s.handler)
                AEInstallEventHandler(kCoreEventClass, s.id, s.handler, s.refcon, false);
            else
                AERemoveEventHandler(kCoreEventClass, s.id, nullptr, false);
        }
        ClearMenuBar();
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
    }

    // Serves every waiting high-level event as the event loop does.
    static void ServeHighLevelEvents() {
        // With a sleep of 0 WaitNextEvent returns false once nothing is waiting, which ends the
        // loop.
        EventRecord e;
        while (WaitNextEvent(highLevelEventMask, &e, 0, nullptr)) EXPECT_EQ(AEProcessAppleEvent(&e), noErr);
    }
    // Takes the mouse-down queued by ChooseMenuItem and hands its global point to MenuSelect. The
    // 100 tries keep a lost event from hanging the test, and -1 matches no expected result.
    static long SelectFromQueue() {
        EventRecord e;
        for (int i = 0; i < 100; ++i) {
            if (!WaitNextEvent(mDownMask, &e, 0, nullptr)) continue;
            return MenuSelect(e.where);
        }
        ADD_FAILURE() << "no mouse-down arrived";
        return -1;
    }

    struct Saved {
        AEEventID id;
        AEEventHandlerUPP handler = nullptr;
        SRefCon refcon = nullptr;
    };
    std::vector<Saved> saved_;
    MenuRef app_ = nullptr;
};

TEST_F(StandardCommands, ChoosingQuitOrPreferencesPostsTheCoreEvent) {
    struct Case {
        int item;
        long result;
        std::vector<AEEventID> events;
    };
    // A result of 0 goes with one posted event, and a real menu choice goes with none.
    const Case cases[] = {
        {3, 0, {kAEQuitApplication}},
        {2, 0, {kAEShowPreferences}},
        {4, Id(128, 4), {}},  // any other command id is an ordinary choice
        {1, Id(128, 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        g_arrived.clear();
        ASSERT_EQ(pv::ui::driver::ChooseMenuItem(128, SInt16(c.item)), noErr);
        EXPECT_EQ(SelectFromQueue(), c.result);
        if (c.result == 0) {
            EXPECT_EQ(pv::ui::detail::Menus().hilited, 0);
        }
        // An ordinary choice leaves its menu title highlighted until the application clears it, so
        // this keeps one case from affecting the next.
        HiliteMenu(0);
        EXPECT_TRUE(g_arrived.empty());  // posted, not handled inside the menu call
        ServeHighLevelEvents();
        std::vector<AEEventID> ids;
        for (const Arrived& a : g_arrived) {
            ids.push_back(a.id);
            EXPECT_FALSE(a.hasSaveOption);
        }
        EXPECT_EQ(ids, c.events);
    }
}

TEST_F(StandardCommands, CommandKeysOfQuitAndPreferencesPostTheCoreEvent) {
    // The lower-case key matches the Q in the item text. The 0 means no menu choice, although the
    // Quit event is now waiting in the queue.
    EXPECT_EQ(MenuKey('q'), 0);
    EXPECT_EQ(MenuKey('h'), Id(128, 4));
    EventRecord key{};
    key.what = keyDown;
    key.message = ',';
    key.modifiers = cmdKey;
    EXPECT_EQ(MenuEvent(&key), 0u);
    ServeHighLevelEvents();
    // Stops before the indexing below if an event is missing. Hide added none, and the two are
    // served in the order they were posted.
    ASSERT_EQ(g_arrived.size(), 2u);
    EXPECT_EQ(g_arrived[0].id, AEEventID(kAEQuitApplication));
    EXPECT_EQ(g_arrived[1].id, AEEventID(kAEShowPreferences));

    // A disabled Quit is no choice at all and posts nothing.
    g_arrived.clear();
    DisableMenuItem(app_, 3);
    EXPECT_EQ(MenuKey('q'), 0);
    ServeHighLevelEvents();
    EXPECT_TRUE(g_arrived.empty());
}

}  // namespace
