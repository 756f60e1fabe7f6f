// The codec modules' notification centre: matching, delivery order, growth,
// removal by moving the last registration, the log lines, and changes of
// the centre during a post from the same thread and from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "codecs/NotificationCenter.h"

namespace {

// The name is copied, so it stays valid after the post; the pointers are kept for comparison and
// never followed.
struct Delivery {
    void* observer;
    std::string name;
    const void* object;
    const void* userInfo;
};
// Shared by the recording callbacks and not locked, so posts that record here must come from one
// thread.
std::vector<Delivery> g_deliveries;

void Record(NotificationCenter*, void* observer, const char* name, const void* object, const void* userInfo) {
    g_deliveries.push_back({observer, name ? name : "", object, userInfo});
}

// Keeps delivery order and repeats, so one comparison checks who was reached, in which order and
// how often.
std::vector<void*> Observers() {
    std::vector<void*> v;
    for (const Delivery& d : g_deliveries) v.push_back(d.observer);
    return v;
}

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_deliveries.clear();
        center = NotificationCenterNew();
        ASSERT_NE(center, nullptr);
    }
    void TearDown() override { NotificationCenterDispose(center); }
    void Add(void* observer, const char* name, const void* object) {
        NotificationCenterAddObserver(center, observer, Record, name, object);
    }
    NotificationCenter* center = nullptr;
    // Used for their addresses alone, as distinct observers and objects; the values are never
    // read.
    int a = 0, b = 0, c = 0, image1 = 0, image2 = 0;
};

// The 0x in the format is literal. Where %p writes its own prefix, as in glibc, the result starts
// with 0x0x, and the log must match it character for character.
std::string Hex(const void* p) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%p", p);
    return text;
}

TEST_F(NotificationCenterTest, LogLinesWordForWordAndTripleRemoval) {
    testing::internal::CaptureStderr();
    Add(&a, "N", nullptr);
    Add(&a, "N", nullptr);
    Add(&a, "N", nullptr);
    Add(&b, "N", nullptr);
    // Null name and null object act as wildcards: one call takes out all three registrations of
    // &a, each with its own log line. Adding does not merge duplicates.
    EXPECT_EQ(NotificationCenterRemoveObserver(center, &a, nullptr, nullptr), 0);
    const std::string out = testing::internal::GetCapturedStderr();
    std::string expected;
    for (unsigned n = 1; n <= 3; ++n) expected += "added observer " + Hex(&a) + ". Now " + std::to_string(n) + " observers total.\n";
    expected += "added observer " + Hex(&b) + ". Now 4 observers total.\n";
    for (unsigned n = 3; n >= 1; --n) expected += "removed observer " + Hex(&a) + ". Now " + std::to_string(n) + " observers total.\n";
    EXPECT_EQ(out, expected);
    NotificationCenterPost(center, "N", nullptr, nullptr, true);
    EXPECT_EQ(Observers(), std::vector<void*>{&b});
    // One registration is left, in slot 0, and the slot after the last one must have a null
    // callback.
    EXPECT_EQ(center->entries[1].callback, nullptr);
}

TEST_F(NotificationCenterTest, MatchingByNameAndObject) {
    testing::internal::CaptureStderr();
    NotificationCenterPost(center, "X", nullptr, nullptr, true);  // nobody registered: nothing happens
    EXPECT_TRUE(g_deliveries.empty());
    Add(&a, "Changed", &image1);
    Add(&b, "changed", nullptr);
    Add(&c, nullptr, &image2);
    struct Case {
        const char* name;
        const void* object;
        std::vector<void*> reached;
    };
    // A null in the post or in the registration matches anything, but name and object must both
    // match. {"Other", &image1} reaches nobody: &c hears every name but wants &image2, while &a
    // and &b differ in name.
    const Case cases[] = {
        {nullptr, nullptr, {&a, &b, &c}},  // absent name and object reach everyone
        {"Changed", nullptr, {&a, &c}},    // case matters; a registration without a name hears every name
        {"changed", &image1, {&b}},
        {"Changed", &image1, {&a}},
        {nullptr, &image2, {&b, &c}},
        {"Other", &image1, {}},
    };
    for (const Case& k : cases) {
        g_deliveries.clear();
        NotificationCenterPost(center, k.name, k.object, &image2, true);
        EXPECT_EQ(Observers(), k.reached) << (k.name ? k.name : "(no name)");
        // Receivers get the arguments of the post, not those they registered with: in the first
        // case &a sees a null name although it registered for "Changed".
        for (const Delivery& d : g_deliveries) {
            EXPECT_EQ(d.name, k.name ? k.name : "");
            EXPECT_EQ(d.object, k.object);
            EXPECT_EQ(d.userInfo, &image2);
        }
    }
    // Ends the capture though the text is not needed: googletest allows one stderr capture at a
    // time, so the next CaptureStderr would fail.
    testing::internal::GetCapturedStderr();
}

TEST_F(NotificationCenterTest, GrowsKeepingOrderAndRemovalMovesTheLast) {
    testing::internal::CaptureStderr();
    std::vector<int> observers(70);
    for (int i = 0; i < 63; ++i) Add(&observers[std::size_t(i)], "N", nullptr);
    EXPECT_EQ(center->capacity, 63u);
    // The 64th registration no longer fits into 63 slots; the capacity goes to 127, which is 2 *
    // 63 + 1.
    Add(&observers[63], "N", nullptr);
    EXPECT_EQ(center->capacity, 127u);
    EXPECT_EQ(center->numberOfObservers, 64u);
    NotificationCenterPost(center, "N", nullptr, nullptr, true);
    ASSERT_EQ(g_deliveries.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(g_deliveries[i].observer, &observers[i]);
    // Removing slot 10 moves the last registration there.
    NotificationCenterRemoveObserver(center, &observers[10], nullptr, nullptr);
    g_deliveries.clear();
    NotificationCenterPost(center, "N", nullptr, nullptr, true);
    ASSERT_EQ(g_deliveries.size(), 63u);
    // The observer from slot 63 is now delivered eleventh, while the one in slot 62 stays put and
    // becomes the last. Registration order therefore does not survive a removal.
    EXPECT_EQ(g_deliveries[10].observer, &observers[63]);
    EXPECT_EQ(g_deliveries[62].observer, &observers[62]);
    EXPECT_EQ(center->entries[63].callback, nullptr);
    // Everything absent empties the centre; a nil callback is never stored.
    NotificationCenterRemoveObserver(center, nullptr, nullptr, nullptr);
    NotificationCenterAddObserver(center, &a, nullptr, "N", nullptr);
    EXPECT_EQ(center->numberOfObservers, 0u);
    testing::internal::GetCapturedStderr();
}

// Callbacks that change the centre delivering to them.
NotificationCenter* g_center = nullptr;
int g_removeTarget = 0;
// Records first, then removes g_removeTarget from inside the post that is calling it, on the same
// thread.
void RemoveOther(NotificationCenter* center, void* observer, const char*, const void*, const void*) {
    g_deliveries.push_back({observer, "", nullptr, nullptr});
    NotificationCenterRemoveObserver(center, &g_removeTarget, nullptr, nullptr);
}
void AddAnother(NotificationCenter* center, void* observer, const char*, const void*, const void*) {
    g_deliveries.push_back({observer, "", nullptr, nullptr});
    NotificationCenterAddObserver(center, &g_removeTarget, Record, "N", nullptr);
}

TEST_F(NotificationCenterTest, CallbacksMayRegisterAndRemove) {
    testing::internal::CaptureStderr();
    // The slots are &a, &b, the target, &c. The first callback removes slot 2 and &c moves there
    // from slot 3 while the post is still at slot 0; the post must then skip the target and reach
    // &c exactly once.
    NotificationCenterAddObserver(center, &a, RemoveOther, "N", nullptr);
    Add(&b, "N", nullptr);
    Add(&g_removeTarget, "N", nullptr);
    Add(&c, "N", nullptr);
    NotificationCenterPost(center, "N", nullptr, nullptr, true);
    // The removed registration is not called; the one moved into its slot still is.
    EXPECT_EQ(Observers(), (std::vector<void*>{&a, &b, &c}));
    NotificationCenterRemoveObserver(center, nullptr, nullptr, nullptr);
    g_deliveries.clear();
    NotificationCenterAddObserver(center, &a, AddAnother, "N", nullptr);
    NotificationCenterPost(center, "N", nullptr, nullptr, true);
    EXPECT_EQ(Observers(), std::vector<void*>{&a});  // the new registration waits for the next post
    EXPECT_EQ(center->numberOfObservers, 2u);
    testing::internal::GetCapturedStderr();
}

std::atomic<long> g_threadDeliveries{0};
// Runs on several threads at once, where push_back on g_deliveries would be a data race. It
// ignores the observer pointer, so the changers' local vectors are never read through it.
void CountAtomically(NotificationCenter*, void*, const char*, const void*, const void*) { ++g_threadDeliveries; }

TEST_F(NotificationCenterTest, PostsFromThreadsWhileObserversComeAndGo) {
    testing::internal::CaptureStderr();
    NotificationCenterAddObserver(center, &a, CountAtomically, "N", nullptr);
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&] {
            while (!stop) NotificationCenterPost(center, "N", nullptr, nullptr, true);
        });
    std::vector<std::thread> changers;
    for (int t = 0; t < 2; ++t)
        changers.emplace_back([&, t] {
            // Local to the thread: each round removes all 100 observers it added, so after 20
            // rounds none of them remains in the centre.
            std::vector<int> mine(100);
            for (int round = 0; round < 20; ++round) {
                for (int& o : mine) NotificationCenterAddObserver(center, &o, CountAtomically, t ? "N" : nullptr, nullptr);
                for (int& o : mine) NotificationCenterRemoveObserver(center, &o, nullptr, nullptr);
            }
        });
    // The changers finish first, while posts continue; then the flag ends the posters. All threads
    // must be joined before the count is read and TearDown disposes of the centre.
    for (std::thread& th : changers) th.join();
    stop = true;
    for (std::thread& th : posters) th.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(center->numberOfObservers, 1u);
    EXPECT_EQ(center->entries[1].callback, nullptr);
    EXPECT_GT(g_threadDeliveries.load(), 0);
}

}  // namespace
