// The preview and big-preview tasks' hand-over, with the per-file work
// replaced by a loader that waits on a latch. Also built with
// ThreadSanitizer on its own (browser_tasks_tsan, docs/ci.md).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/PreviewTasks.h"

namespace {

// A latch the loaders wait on until the test opens it.
struct TasksLatch {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> waiting{0};
    void Wait() {
        std::unique_lock<std::mutex> l(m);
        ++waiting;
        cv.wait(l, [&] { return open; });
        --waiting;
    }
    void Open() {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
};

TasksLatch* g_tasksLatch = nullptr;
std::atomic<int> g_tasksLoaded{0};
std::atomic<int> g_tasksFreed{0};

pv::browser::Vorschauergebnis TasksLatchedLoader(Previewthreaditem& item, const pv::browser::Vorschauvorgaben&) {
    g_tasksLatch->Wait();
    item.Systemvorschaufertig = 1;
    item.Datengroesse = 42;  // stands for the work's result
    ++g_tasksLoaded;
    return pv::browser::Vorschauergebnis::weiter;
}

pv::browser::Vorschauergebnis TasksFullDisk(Previewthreaditem&, const pv::browser::Vorschauvorgaben&) {
    return pv::browser::Vorschauergebnis::platzmangel;
}

void TasksFree(Previewthreaditem* item) {
    ++g_tasksFreed;
    delete item;
}

Previewthreaditem* TasksItem(int i) {
    auto* item = new Previewthreaditem;
    item->Spec.vRefNum = -100;
    item->Spec.parID = 2;
    item->Spec.name = Str63("file" + std::to_string(i) + ".jpg");
    return item;
}

template <typename Pred>
bool TasksPoll(Pred pred) {
    for (int i = 0; i < 1000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

void TasksFreeParked() {
    ASSERT_TRUE(TasksPoll([] {
        Globalthreadidle();
        return pv::browser::Geparktetasks() == 0;
    }));
}

class PreviewTasks : public ::testing::Test {
protected:
    void SetUp() override {
        g_tasksLatch = &latch_;
        g_tasksLoaded = 0;
        g_tasksFreed = 0;
    }
    void TearDown() override {
        latch_.Open();
        pv::browser::Previewrecordsparken(records_);
        TasksFreeParked();
        g_tasksLatch = nullptr;
    }
    void Fill(int files, pv::browser::Vorschaumacher macher) {
        for (Previewthreadrec*& r : records_) r = pv::browser::Previewrecordneu(nullptr, {}, macher, TasksFree);
        SInt32 n = 0;
        for (int i = 0; i < files; ++i) pv::browser::Previewitemeinreihen(records_, n, TasksItem(i));
    }
    TasksLatch latch_;
    Previewthreadrec* records_[8]{};
};

TEST_F(PreviewTasks, TwentyFilesQueueRoundRobinAndAllEightTasksFinish) {
    Fill(20, TasksLatchedLoader);
    std::vector<SInt32> counts;
    for (Previewthreadrec* r : records_) counts.push_back(r->Anzahl.load());
    EXPECT_EQ(counts, (std::vector<SInt32>{3, 3, 3, 3, 2, 2, 2, 2}));
    // Items 0, 8, 16 go to the first record, 1, 9, 17 to the second.
    EXPECT_EQ(records_[0]->Eintraege[1]->Spec.name, Str63("file8.jpg"));
    EXPECT_EQ(records_[1]->Eintraege[2]->Spec.name, Str63("file17.jpg"));
    for (Previewthreadrec* r : records_) ASSERT_TRUE(pv::browser::Previewtaskstarten(r));
    ASSERT_TRUE(TasksPoll([&] { return latch_.waiting.load() == 8; }));
    // Blocked on their first file: nothing is finished, nothing to collect.
    for (Previewthreadrec* r : records_) {
        EXPECT_EQ(r->Laeuft.load(), 1);
        EXPECT_EQ(r->Bearbeitungsindex.load(), 0);
    }
    latch_.Open();
    ASSERT_TRUE(TasksPoll([&] {
        for (Previewthreadrec* r : records_)
            if (r->Laeuft.load()) return false;
        return true;
    }));
    EXPECT_EQ(g_tasksLoaded.load(), 20);
    for (Previewthreadrec* r : records_) {
        ASSERT_EQ(r->Bearbeitungsindex.load(), r->Anzahl.load());
        for (SInt32 i = 0; i < r->Bearbeitungsindex.load(); ++i) {
            EXPECT_EQ(r->Eintraege[std::size_t(i)]->Systemvorschaufertig, 1);
            EXPECT_EQ(r->Eintraege[std::size_t(i)]->Datengroesse, 42u);
        }
    }
}

TEST_F(PreviewTasks, NothingIsFreedAfterAStopUntilTheTasksEnd) {
    Fill(20, TasksLatchedLoader);
    for (Previewthreadrec* r : records_) ASSERT_TRUE(pv::browser::Previewtaskstarten(r));
    ASSERT_TRUE(TasksPoll([&] { return latch_.waiting.load() == 8; }));
    Previewthreadrec* first = records_[0];
    pv::browser::Previewrecordsparken(records_);
    for (Previewthreadrec* r : records_) EXPECT_EQ(r, nullptr);
    EXPECT_EQ(first->Stopanforderung.load(), 1);
    EXPECT_EQ(pv::browser::Geparktetasks(), 8);
    for (int pass = 0; pass < 20; ++pass) {
        Globalthreadidle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(g_tasksFreed.load(), 0);
    EXPECT_EQ(pv::browser::Geparktetasks(), 8);
    latch_.Open();
    TasksFreeParked();
    // Each task finished the file it was on and stopped: one per record.
    EXPECT_EQ(g_tasksLoaded.load(), 8);
    EXPECT_EQ(g_tasksFreed.load(), 20);
}

TEST_F(PreviewTasks, ParkedListGrowsPastTwoHundredRunningRecords) {
    for (int round = 0; round < 26; ++round) {
        Fill(8, TasksLatchedLoader);
        for (Previewthreadrec* r : records_) {
            ASSERT_TRUE(pv::browser::Previewtaskstarten(r));
        }
        pv::browser::Previewrecordsparken(records_);
    }
    EXPECT_EQ(pv::browser::Geparktetasks(), 208);
    latch_.Open();
    TasksFreeParked();
    EXPECT_EQ(g_tasksFreed.load(), 208);
}

TEST_F(PreviewTasks, FullDiskStopsTheTaskAndSaysSo) {
    Fill(3, TasksFullDisk);
    ASSERT_TRUE(pv::browser::Previewtaskstarten(records_[0]));
    ASSERT_TRUE(TasksPoll([&] { return records_[0]->Laeuft.load() == 0; }));
    EXPECT_EQ(records_[0]->Platzmangel.load(), 1);
    EXPECT_EQ(records_[0]->Bearbeitungsindex.load(), 0);  // nothing to collect
    // A record without items gets no task and is never "running".
    EXPECT_FALSE(pv::browser::Previewtaskstarten(records_[5]));
    EXPECT_EQ(records_[5]->Laeuft.load(), 0);
}

// ---- Big preview.

std::atomic<int> g_bigLoads{0};
std::atomic<int> g_bigFrees{0};
std::atomic<SInt32> g_bigLastWidth{0};

Bildrec* BigLatchedLoader(const FSSpec& file, SInt32 w, SInt32) {
    g_tasksLatch->Wait();
    if (file.name.str().starts_with("bad")) return nullptr;  // cannot be loaded
    g_bigLastWidth = w;
    ++g_bigLoads;
    return reinterpret_cast<Bildrec*>(new int(7));
}

void BigFree(Bildrec* b) {
    ++g_bigFrees;
    delete reinterpret_cast<int*>(b);
}

TEST_F(PreviewTasks, BigPreviewQueueLoadsInOrderRefusesWhenFullAndFreesOnClose) {
    g_bigLoads = 0;
    g_bigFrees = 0;
    Bigpreviewthreadrec* big = pv::browser::Bigpreviewrecordneu(nullptr, BigLatchedLoader, BigFree);
    ASSERT_EQ(big->Laeuft.load(), 1);
    big->Maxbreite = 300;
    big->Maxhoehe = 200;
    FSSpec f{};
    for (int i = 0; i < pv::browser::kBigpreviewitems; ++i) {
        f.name = Str63("b" + std::to_string(i));
        ASSERT_TRUE(pv::browser::Bigpreviewanfordern(big, f));
    }
    EXPECT_FALSE(pv::browser::Bigpreviewanfordern(big, f));  // full
    ASSERT_TRUE(TasksPoll([&] { return latch_.waiting.load() == 1; }));
    EXPECT_FALSE(pv::browser::Bigpreviewleeren(big));  // the task is on item 0
    // Items nobody waits for are skipped.
    for (int i = 3; i < pv::browser::kBigpreviewitems; ++i) big->Eintraege[i].Gewuenscht = 0;
    latch_.Open();
    ASSERT_TRUE(TasksPoll([&] { return big->Naechsterindex.load() == pv::browser::kBigpreviewitems; }));
    EXPECT_EQ(g_bigLoads.load(), 3);
    EXPECT_EQ(g_bigLastWidth.load(), 300);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(big->Eintraege[i].Fertig.load(), 1);
    // A slot takes the first image; the queue is emptied with the rest.
    BigFree(big->Eintraege[0].Bild.exchange(nullptr));
    ASSERT_TRUE(pv::browser::Bigpreviewleeren(big));
    EXPECT_EQ(big->Anzahl.load(), 0);
    EXPECT_EQ(g_bigFrees.load(), 3);
    // Queued again after the reset: the task starts from the first item.
    f.name = Str63("again");
    ASSERT_TRUE(pv::browser::Bigpreviewanfordern(big, f));
    big->Zeige100prozent = 1;
    ASSERT_TRUE(TasksPoll([&] { return big->Eintraege[0].Fertig.load() == 1; }));
    EXPECT_EQ(g_bigLastWidth.load(), pv::browser::kBigpreviewgrenze);
    big->Stopanforderung = 1;
    ASSERT_TRUE(TasksPoll([&] { return big->Laeuft.load() == 0; }));
    pv::browser::Bigpreviewrecordfreigeben(big);  // frees the image no slot took
    EXPECT_EQ(g_bigFrees.load(), 4);
}

// A box waiting for a file that cannot be loaded keeps the queue from being
// emptied; once it is full and the task has passed every item, the items no
// box waits for make room (their images freed) and new files are taken.
TEST_F(PreviewTasks, AFullQueueThatIsNeverEmptiedMakesRoomForNewFiles) {
    g_bigLoads = 0;
    g_bigFrees = 0;
    latch_.Open();
    Bigpreviewthreadrec* big = pv::browser::Bigpreviewrecordneu(nullptr, BigLatchedLoader, BigFree);
    FSSpec f{};
    for (int i = 0; i < pv::browser::kBigpreviewitems; ++i) {
        f.name = Str63((i == 0 ? "bad" : "b") + std::to_string(i));
        ASSERT_TRUE(pv::browser::Bigpreviewanfordern(big, f));
    }
    ASSERT_TRUE(TasksPoll([&] { return big->Naechsterindex.load() == pv::browser::kBigpreviewitems; }));
    EXPECT_EQ(g_bigLoads.load(), pv::browser::kBigpreviewitems - 1);
    // The boxes still wait for the bad file and for b5; the rest are gone.
    for (int i = 0; i < pv::browser::kBigpreviewitems; ++i) big->Eintraege[i].Gewuenscht = (i == 0 || i == 5);
    f.name = Str63("new");
    ASSERT_TRUE(pv::browser::Bigpreviewanfordern(big, f));
    ASSERT_EQ(big->Anzahl.load(), 3);
    EXPECT_EQ(big->Eintraege[0].Spec.name.str(), "bad0");
    EXPECT_EQ(big->Eintraege[0].Fertig.load(), 1);
    EXPECT_EQ(big->Eintraege[0].Bild.load(), nullptr);
    EXPECT_EQ(big->Eintraege[1].Spec.name.str(), "b5");
    EXPECT_NE(big->Eintraege[1].Bild.load(), nullptr);  // still there for its box
    EXPECT_EQ(g_bigFrees.load(), pv::browser::kBigpreviewitems - 2);
    ASSERT_TRUE(TasksPoll([&] { return big->Eintraege[2].Fertig.load() == 1; }));
    EXPECT_EQ(big->Eintraege[2].Spec.name.str(), "new");
    EXPECT_NE(big->Eintraege[2].Bild.load(), nullptr);
    big->Stopanforderung = 1;
    ASSERT_TRUE(TasksPoll([&] { return big->Laeuft.load() == 0; }));
    pv::browser::Bigpreviewrecordfreigeben(big);
    EXPECT_EQ(g_bigFrees.load(), pv::browser::kBigpreviewitems);
}

}  // namespace
