// The movie of a movie slide: start, pause and resume keep the time already
// played, "to the end" puts it at its last frame, and nothing happens without
// a movie. The space bar on a movie slide starts and pauses it in turn.
#include <gtest/gtest.h>

#include <string>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovie.h"
#include "platform/ui/Events.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowKeys.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow_fixture.h"

namespace {

using pvtest::FileSandbox;
using pvtest::SlideshowFixture;

UInt32 g_jetzt = 0;
UInt32 Uhr() { return g_jetzt; }

class SlideshowMovieControl : public SlideshowFixture {
protected:
    void SetUp() override {
        SlideshowFixture::SetUp();
        pv::slideshow::SetTickSourceForTests(&Uhr);
        g_jetzt = 1000;
    }
    void TearDown() override {
        PrvDisposeMovie(G_slideshowrec.Gezeigtfilm);
        pv::slideshow::SetTickSourceForTests(nullptr);
    }
    // A movie of ten 16 x 16 frames of a tenth of a second (60 600ths) each.
    Movie Film() {
        const std::string pfad = At("clip.mov");
        PrvMovieWriter* schreiber = nullptr;
        EXPECT_EQ(PrvCreateMovieWriter(FileSandbox::Spec(pfad), 16, 16, FourCC("png "), 1023, 0, schreiber), noErr);
        GWorldPtr bild = nullptr;
        EXPECT_EQ(PrvNewGWorld(&bild, 16, 16, 32, nullptr), 0);
        for (int i = 0; i < 10 && schreiber; ++i) EXPECT_EQ(PrvAddMovieFrame(schreiber, bild, 60), noErr);
        PrvDisposeGWorld(&bild);
        EXPECT_EQ(PrvCloseMovieWriter(schreiber, true), noErr);
        Movie film = nullptr;
        SInt32 b = 0, h = 0;
        EXPECT_EQ(PrvOpenMovie(FileSandbox::Spec(pfad), film, b, h), noErr);
        return film;
    }
    static void Leertaste() {
        EventRecord e{};
        e.what = keyDown;
        e.message = UInt32(' ') | (UInt32(0x31) << 8);
        Slideshowtaste(e);
    }
};

TEST_F(SlideshowMovieControl, StartPauseResumeAndEnd) {
    Show({"a.jpg", "b.jpg"});
    Slideshowrec& s = G_slideshowrec;

    // Without a movie nothing changes.
    for (Slideshowfilmbefehl b : {kFilmstarten, kFilmanhalten, kFilmansende}) Slideshowfilmsteuern(b);
    EXPECT_FALSE(s.Filmspielt);
    EXPECT_FALSE(s.Filmgestartet);
    EXPECT_EQ(s.Filmstart, 0);

    s.Gezeigtfilm = Film();
    ASSERT_NE(s.Gezeigtfilm, nullptr);
    const SInt32 dauer = PrvMovieDuration(s.Gezeigtfilm);
    ASSERT_EQ(dauer, 600);

    // Each step: the command at a time, then playing, and the ticks played
    // (now - start while it plays, the start field itself while paused).
    struct Schritt {
        UInt32 zeit;
        Slideshowfilmbefehl befehl;
        bool spielt;
        double gespielt;
    };
    const Schritt schritte[] = {
        {1000, kFilmstarten, true, 0},    // starts now
        {1010, kFilmstarten, true, 10},   // already playing: nothing changes
        {1030, kFilmanhalten, false, 30}, // paused after 30 ticks
        {1050, kFilmanhalten, false, 30}, // paused twice: still 30
        {1100, kFilmstarten, true, 30},   // resumes where it stopped
        {1110, kFilmansende, true, 60},   // at its end: the whole 60 ticks played
    };
    for (const Schritt& x : schritte) {
        SCOPED_TRACE(x.zeit);
        g_jetzt = x.zeit;
        Slideshowfilmsteuern(x.befehl);
        EXPECT_EQ(s.Filmspielt, x.spielt);
        EXPECT_TRUE(s.Filmgestartet);
        EXPECT_DOUBLE_EQ(x.spielt ? double(g_jetzt) - s.Filmstart : s.Filmstart, x.gespielt);
    }
    // To the end when paused: playing again, at the end.
    Slideshowfilmsteuern(kFilmanhalten);
    g_jetzt = 1500;
    Slideshowfilmsteuern(kFilmansende);
    EXPECT_TRUE(s.Filmspielt);
    EXPECT_DOUBLE_EQ(double(g_jetzt) - s.Filmstart, dauer / 10.0);
}

// The space bar on a movie slide: start, pause, start again; the show itself
// stays on the slide.
TEST_F(SlideshowMovieControl, SpaceBarTogglesTheMovie) {
    Show({"a.jpg", "b.jpg"});
    Slideshowrec& s = G_slideshowrec;
    s.Gezeigtfilm = Film();
    ASSERT_NE(s.Gezeigtfilm, nullptr);
    Leertaste();
    EXPECT_TRUE(s.Filmspielt);
    g_jetzt += 20;
    Leertaste();
    EXPECT_FALSE(s.Filmspielt);
    EXPECT_DOUBLE_EQ(s.Filmstart, 20);
    g_jetzt += 100;
    Leertaste();
    EXPECT_TRUE(s.Filmspielt);
    EXPECT_DOUBLE_EQ(double(g_jetzt) - s.Filmstart, 20);
    EXPECT_EQ(s.Aktindex, 0);
}

}  // namespace
