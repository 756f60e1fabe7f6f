// The batch movie with the slide show's background music: ffprobe finds the
// sound track beside the frames, cut to the movie's length; without the
// music flag, or with a music file that is gone, the movie has no sound.
// The frames take the images' own size only with the size switch on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "batch_run_support.h"
#include "foundation/Aliases.h"
#include "prefs/FolderRecord.h"
#include "prefs/SettingsRecords.h"
#include "records/SlideshowSettings.h"

namespace pvtest {
namespace {

constexpr SInt16 kPosMusikfilm = 6;

class BatchMovieMusic : public BatchRunFixture {
protected:
    void SetUp() override {
        BatchRunFixture::SetUp();
        position_ = G_savefiltertransferarr[kPosMusikfilm];
        G_savefiltertransferarr[kPosMusikfilm] = kFilmcode;
        diashow_ = *G_slideshowsettingsptr;
        musik_ = G_folderptr->Slideshowsound;
        G_folderptr->Slideshowsound = nullptr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Savemoviekind = 1;
        p.Savemoviesize = 9;  // the number of the key's first field, a new user's 9: not the size switch
        p.Savemoviesize2 = 0;
        p.Savemoviewidth = 64;
        p.Savemovieheight = 48;
        p.Exportmovieuseeffects = 0;
        Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, 2 << 16);
    }
    void TearDown() override {
        if (G_folderptr->Slideshowsound) DisposeHandle(G_folderptr->Slideshowsound);
        G_folderptr->Slideshowsound = musik_;
        *G_slideshowsettingsptr = diashow_;
        G_savefiltertransferarr[kPosMusikfilm] = position_;
        BatchRunFixture::TearDown();
    }
    static void Musikflag(bool an) {
        std::memset(G_slideshowsettingsptr->image + 124, 0, 4);
        G_slideshowsettingsptr->image[124] = an ? 1 : 0;
    }
    void Bilder() {
        Listeleeren();
        for (const char* n : {"a.png", "b.png", "c.png", "d.png"}) {
            if (!std::filesystem::exists(quelle + "/" + n)) Png(quelle + "/" + n, 30, 20);
            Datei(quelle + "/" + n);
        }
    }
    std::string Videogroesse() {
        std::string aus;
        Programm({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                  "-of", "csv=p=0", ziel + "/Movie.mov"},
                 aus);
        return aus;
    }
    // A run over four images with the music flag as given; the movie's streams.
    std::string Filmlauf(bool musik) {
        std::filesystem::remove(ziel + "/Movie.mov");
        Musikflag(musik);
        mf = Mfrec{};
        Bilder();
        Laufen(1, kPosMusikfilm);
        return Stroeme();
    }
    // "codec_type,duration" of every stream, one a line.
    std::string Stroeme() {
        std::string aus;
        Programm({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration", "-of", "csv=p=0",
                  ziel + "/Movie.mov"},
                 aus);
        return aus;
    }

private:
    SInt16 position_ = 0;
    Slideshowsettingsrec diashow_{};
    AliasHandle musik_ = nullptr;
};

TEST_F(BatchMovieMusic, SlideshowMusicBecomesTheMoviesSoundTrack) {
    if (!pvtool::AlleVorhanden({"/usr/bin/ffprobe", "/usr/bin/ffmpeg"})) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string musik = box.Path("musik.m4a");
    std::string aus;
    ASSERT_TRUE(Programm({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=5",
                          "-c:a", "aac", musik},
                         aus));
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(musik), G_folderptr->Slideshowsound), noErr);

    // Four frames at two a second: two seconds of sound out of five.
    std::string stroeme = Filmlauf(true);
    ASSERT_NE(stroeme.find("video"), std::string::npos) << stroeme;
    const std::size_t ton = stroeme.find("audio,");
    ASSERT_NE(ton, std::string::npos) << stroeme;
    const double laenge = std::atof(stroeme.c_str() + ton + 6);
    EXPECT_GT(laenge, 1.8);
    EXPECT_LT(laenge, 2.3);
    // The frames have the size of the settings unless the size switch (the
    // dialog's check box) takes the images' own.
    EXPECT_EQ(Videogroesse(), "64,48\n");

    // Flag off: no sound.
    stroeme = Filmlauf(false);
    EXPECT_NE(stroeme.find("video"), std::string::npos) << stroeme;
    EXPECT_EQ(stroeme.find("audio"), std::string::npos) << stroeme;

    // A music file that is gone leaves the movie silent, and it is made; the
    // images' own size with the switch on.
    G_origingParameterPtr->Savemoviesize2 = 1;
    std::filesystem::remove(musik);
    stroeme = Filmlauf(true);
    EXPECT_NE(stroeme.find("video"), std::string::npos) << stroeme;
    EXPECT_EQ(stroeme.find("audio"), std::string::npos) << stroeme;
    EXPECT_EQ(Videogroesse(), "30,20\n");
}

}  // namespace
}  // namespace pvtest
