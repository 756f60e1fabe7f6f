// The slide show's movie export: a chosen folder becomes one movie through
// the batch conversion, keeping every n-th file ("slideshow export use
// image"); ffprobe counts the frames. A file of the chosen name is replaced
// only by a finished movie, and nothing else is left in the folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../batch/batch_run_support.h"
#include "fileio/FolderLists.h"
#include "platform/ui/Navigation.h"
#include "prefs/SettingsRecords.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideshowSearch.h"

namespace {

using pvtest::FileSandbox;

// Runs the export without a user: the settings are fixed first, the answers to both file dialogs
// are queued, and the result is judged from the finished file and from what lies in the target
// folder.
class SlideshowMovieExport : public pvtest::BatchRunFixture {
protected:
    void SetUp() override {
        BatchRunFixture::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Savemoviesize = 0;
        p.Savemoviewidth = 64;
        p.Savemovieheight = 48;
        p.Savemovieflatten = 1;
        p.Exportmovieuseeffects = 0;
        // The rate goes in the upper 16 bits with the lower half zero, so the stored value is
        // 327680.
        Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, 5 << 16);
    }
    // Frames of the movie's video stream.
    static std::string Bilder(const std::string& pfad) {
        // Counts by decoding the stream. The csv option drops the section name, so the output is
        // the bare number and a line feed, as in "4\n". If ffprobe fails, "?" comes back, which
        // matches no expected count.
        std::string aus;
        if (!pvtool::Programm({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                               "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", pfad},
                              aus))
            return "?";
        return aus;
    }
    // Both answers must be queued before the call, the source folder first and the movie file
    // second, because the export asks in that order.
    void Exportieren(const std::string& film) {
        pv::ui::driver::AnswerNextFileDialog(quelle.c_str());
        pv::ui::driver::AnswerNextFileDialog(film.c_str());
        Exportslideshowtomovie();
    }
};

// With a step of 3, entries 1, 4, 7 and 10 of the ten stay, hence four frames.
TEST_F(SlideshowMovieExport, EveryThirdOfTenFilesGivesFourFrames) {
    if (!pvtool::Vorhanden("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    for (int i = 0; i < 10; ++i) Png(quelle + "/slide" + std::to_string(i) + ".png", 30, 20);
    G_origingParameterPtr->Slideshowexportuseimage = 3;
    FileSandbox::Write(ziel + "/Movie.mov", "a file of the user's");
    // Plain text has no frames to count, so a count of 4 below shows that the file was really
    // replaced.
    FileSandbox::Write(ziel + "/show.mov", "replaced");
    Exportieren(ziel + "/show.mov");
    EXPECT_EQ(Bilder(ziel + "/show.mov"), "4\n");
    EXPECT_EQ(FileSandbox::Read(ziel + "/Movie.mov"), "a file of the user's");
    // The exact list also catches a temporary file left behind.
    EXPECT_EQ(FileSandbox::List(ziel), (std::vector<std::string>{"Movie.mov", "show.mov"}));
    EXPECT_EQ(G_anfdateiptr, nullptr);  // the show's list is freed
    EXPECT_EQ(G_origingParameterPtr->Savemoviekind, 0);

    G_origingParameterPtr->Slideshowexportuseimage = 1;
    Exportieren(ziel + "/all.mov");
    EXPECT_EQ(Bilder(ziel + "/all.mov"), "10\n");
}

// The folder is read as the show reads its folder: with the subfolder
// switch its subfolders count (down to the deepest level set), without it
// only its own files.
TEST_F(SlideshowMovieExport, TheShowsFolderSettingsChooseTheFiles) {
    if (!pvtool::Vorhanden("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    // Saved after the skip check, so a skipped run has changed nothing. The checks in the loop are
    // non-fatal, so a wrong count still reaches the restore at the end.
    const Slideshowsettingsrec gespeichert = *G_slideshowsettingsptr;
    Png(quelle + "/a.png", 30, 20);
    Png(quelle + "/b.png", 30, 20);
    FileSandbox::Mkdir(quelle + "/sub/deeper");
    Png(quelle + "/sub/c.png", 30, 20);
    Png(quelle + "/sub/deeper/d.png", 30, 20);
    G_origingParameterPtr->Slideshowexportuseimage = 1;
    struct Fall {
        SInt32 unterordner, maxtiefe;
        const char* bilder;
    };
    // Without subfolders a and b count; with depth 10 c and d join them. Depth 2 gives three
    // because the chosen folder itself is level 1, "sub" level 2 and "deeper" level 3.
    for (const Fall& f : {Fall{0, 10, "2\n"}, Fall{1, 10, "4\n"}, Fall{1, 2, "3\n"}}) {
        SCOPED_TRACE(std::to_string(f.unterordner) + " " + std::to_string(f.maxtiefe));
        G_slideshowsettingsptr->Unterordner = f.unterordner;
        G_slideshowsettingsptr->Maxtiefe = f.maxtiefe;
        // A name for each case, such as tiefe12.mov, keeps an earlier movie from being counted
        // again.
        const std::string film = ziel + "/tiefe" + std::to_string(f.unterordner) + std::to_string(f.maxtiefe) + ".mov";
        Exportieren(film);
        EXPECT_EQ(Bilder(film), f.bilder);
    }
    *G_slideshowsettingsptr = gespeichert;
}

TEST_F(SlideshowMovieExport, KeepingEveryNthEntry) {
    // Step 3 keeps 1, 4, 7, 10 and step 4 keeps 1, 5, 9. Steps 10 and 11 both keep just the first
    // entry, even where the step exceeds the list's length.
    for (SInt32 n : {1, 2, 3, 4, 10, 11}) {
        SCOPED_TRACE(n);
        std::vector<std::string> namen;
        for (int i = 1; i <= 10; ++i) {
            FileSandbox::Write(quelle + "/" + std::to_string(i), "x");
            Datei(quelle + "/" + std::to_string(i));
        }
        const SInt32 anzahl = Jedesnteeintragbehalten(liste, n);
        for (Mfdateihdl e = liste; e; e = (**e).Naechstes) namen.emplace_back((**e).Name.view());
        std::vector<std::string> erwartet;
        for (int i = 1; i <= 10; i += n) erwartet.push_back(std::to_string(i));
        EXPECT_EQ(namen, erwartet);
        EXPECT_EQ(anzahl, SInt32(erwartet.size()));
        // The next step needs a list of ten new entries, not the remainder of this one.
        Listeleeren();
    }
}

// Cancels once at the folder dialog, then at the movie dialog with a folder already chosen. No
// movie is made, so ffprobe is not needed.
TEST_F(SlideshowMovieExport, CancellingLeavesNothing) {
    Png(quelle + "/a.png", 8, 8);
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Exportslideshowtomovie();
    pv::ui::driver::AnswerNextFileDialog(quelle.c_str());
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Exportslideshowtomovie();
    EXPECT_TRUE(FileSandbox::List(ziel).empty());
    EXPECT_EQ(G_anfdateiptr, nullptr);
}

}  // namespace
