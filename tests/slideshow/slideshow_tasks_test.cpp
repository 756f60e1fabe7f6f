// The slide show's loading and music tasks: the hand-over of requests and
// decoded pictures through the idle flag, ending a task that is still
// decoding, and a music task that sleeps between its steps. The loader makes
// no pictures of its own (it hands back marker records), so this file and
// src/slideshow/SlideshowTasks.cpp are also built alone under
// ThreadSanitizer (slideshow_tasks_tsan, docs/ci.md).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "slideshow/SlideshowTasks.h"

namespace {

// A decoded picture as far as these tests need one: the file name.
struct Marke {
    std::string name;
};
Bildrec* Alsbild(Marke* m) { return reinterpret_cast<Bildrec*>(m); }
Marke* Alsmarke(Bildrec* b) { return reinterpret_cast<Marke*>(b); }

// A gate the loader waits at until the test opens it.
struct Tor {
    std::mutex m;
    std::condition_variable cv;
    bool offen = true;
    std::atomic<int> wartend{0};
    void Warten() {
        std::unique_lock<std::mutex> l(m);
        ++wartend;
        cv.wait(l, [&] { return offen; });
        --wartend;
    }
    void Setzen(bool o) {
        std::lock_guard<std::mutex> l(m);
        offen = o;
        cv.notify_all();
    }
};
Tor g_tor;
std::atomic<int> g_geladen{0};
std::atomic<int> g_freigegeben{0};

Bildrec* Laden(const FSSpec& datei, bool skaliert, SInt32 b, SInt32 h) {
    g_tor.Warten();
    ++g_geladen;
    const std::string name(datei.name.view());
    if (name.rfind("bad", 0) == 0) return nullptr;
    return Alsbild(new Marke{name + (skaliert ? "@" + std::to_string(b) + "x" + std::to_string(h) : "")});
}
void Freigeben(Bildrec*& bild) {
    delete Alsmarke(bild);
    bild = nullptr;
    ++g_freigegeben;
}

FSSpec Datei(const char* name) {
    FSSpec d;
    d.vRefNum = -100;
    d.parID = 2;
    d.name = Str63(name);
    return d;
}

bool Warten(Slideshowtaskrec* t) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    return Slideshowaufidlewarten(t, [&] { return std::chrono::steady_clock::now() < ende; });
}

// Waits (at most ten seconds) until `n` pictures have been freed.
bool Freigegebenwarten(int n) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_freigegeben < n && std::chrono::steady_clock::now() < ende)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return g_freigegeben >= n;
}

class SlideshowTasks : public ::testing::Test {
protected:
    void SetUp() override {
        g_tor.Setzen(true);
        g_geladen = 0;
        g_freigegeben = 0;
    }
    void TearDown() override { g_tor.Setzen(true); }
};

TEST_F(SlideshowTasks, RequestsAndPicturesPassThroughTheIdleFlag) {
    Slideshowtaskrec* t = Slideshowladetaskstarten(&Laden, &Freigeben, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(Slideshowtaskidle(t));
    const char* namen[] = {"a.jpg", "bad.jpg", "c.jpg"};
    std::vector<std::string> ergebnis;
    for (const char* n : namen) {
        Slideshowladeauftrag(t, Datei(n), std::string(n) == "c.jpg", 800, 600);
        ASSERT_TRUE(Warten(t));
        Bildrec* b = t->Bild;
        t->Bild = nullptr;
        ergebnis.push_back(b ? Alsmarke(b)->name : "(failed)");
        if (b) Freigeben(b);
    }
    EXPECT_EQ(ergebnis, (std::vector<std::string>{"a.jpg", "(failed)", "c.jpg@800x600"}));
    EXPECT_TRUE(Slideshowladetaskbeenden(t, [] { return true; }));
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(g_geladen, 3);
}

TEST_F(SlideshowTasks, AClosingThatStopsWaitingLeavesTheRecordToTheTaskWhichFreesItsPicture) {
    Slideshowtaskrec* t = Slideshowladetaskstarten(&Laden, &Freigeben, nullptr);
    ASSERT_NE(t, nullptr);
    g_tor.Setzen(false);
    Slideshowladeauftrag(t, Datei("big.jpg"), false, 0, 0);
    while (g_tor.wartend == 0) std::this_thread::yield();
    // The waiting pass gives up after a few turns instead of waiting on.
    int turns = 0;
    EXPECT_FALSE(Slideshowaufidlewarten(t, [&] { return ++turns < 3; }));
    EXPECT_EQ(turns, 3);
    turns = 0;
    EXPECT_FALSE(Slideshowladetaskbeenden(t, [&] { return ++turns < 3; }));
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(g_freigegeben, 0);
    g_tor.Setzen(true);
    // The task finishes the picture nobody takes any more and frees it with its record.
    EXPECT_TRUE(Freigegebenwarten(1));
    EXPECT_EQ(g_freigegeben, 1);
}

TEST_F(SlideshowTasks, ManyHandOversKeepEveryPictureAndFreeAllLeftOvers) {
    Slideshowtaskrec* t = Slideshowladetaskstarten(&Laden, &Freigeben, nullptr);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 200; ++i) {
        const std::string n = "p" + std::to_string(i) + ".jpg";
        Slideshowladeauftrag(t, Datei(n.c_str()), false, 0, 0);
        ASSERT_TRUE(Warten(t));
        ASSERT_NE(t->Bild, nullptr);
        EXPECT_EQ(Alsmarke(t->Bild)->name, n);
        // Every other picture is left in the record: the next request frees it.
        if (i % 2 == 0) Freigeben(t->Bild);
        else {
            Bildrec* b = t->Bild;
            t->Bild = nullptr;
            Freigeben(b);
        }
    }
    Slideshowladeauftrag(t, Datei("last.jpg"), false, 0, 0);
    ASSERT_TRUE(Warten(t));
    EXPECT_TRUE(Slideshowladetaskbeenden(t, [] { return true; }));
    // The last one is freed with the record, by whichever side lets go last.
    EXPECT_TRUE(Freigegebenwarten(201));
    EXPECT_EQ(g_freigegeben, 201);
}

// A player whose music lasts `laenge` steps.
struct Spieler {
    std::atomic<int> schritte{0};
    std::atomic<int> vonvorn{0};
    std::atomic<int> angehalten{0};
    int laenge = 3;
    int position = 0;  // the music task's only
};

TEST_F(SlideshowTasks, TheMusicTaskSleepsBetweenStepsLoopsTheMusicAndStopsAtOnce) {
    Spieler sp;
    Slideshowmusikspieler s;
    s.Film = &sp;
    s.Schritt = [](void* f) {
        auto* p = static_cast<Spieler*>(f);
        ++p->schritte;
        return ++p->position >= p->laenge;
    };
    s.Vonvorn = [](void* f) {
        auto* p = static_cast<Spieler*>(f);
        p->position = 0;
        ++p->vonvorn;
    };
    s.Anhalten = [](void* f) { ++static_cast<Spieler*>(f)->angehalten; };
    Slideshowmusicrec* m = Slideshowmusiktaskstarten(s);
    ASSERT_NE(m, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // About ten steps of 40 ms, not the thousands of a task that spins.
    EXPECT_GE(sp.schritte.load(), 3);
    EXPECT_LE(sp.schritte.load(), 30);
    EXPECT_GE(sp.vonvorn.load(), 1);
    const auto vorher = std::chrono::steady_clock::now();
    std::vector<std::string> zeilen;
    EXPECT_TRUE(Slideshowmusikstoppen(m, [] { return true; },
                                      [&](bool st, bool f) { zeilen.push_back(std::to_string(st) + std::to_string(f)); }));
    EXPECT_LT(std::chrono::steady_clock::now() - vorher, std::chrono::milliseconds(300));
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(sp.angehalten.load(), 1);
}

}  // namespace
