// Fuzz target: movie files through the movie bridge. The libraries read the
// file themselves, so the input is written to a file of a private folder;
// a movie that opens has its first and last frames drawn into a small
// buffer. Whatever the input, the calls end (no hang) and leave nothing open.

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovie.h"
#include "platform/files/Files.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzMovie(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-movie-XXXXXX");
    (void)setUp;
    FSSpec datei{};
    if (!pv::fuzz::WriteInputFile(data, size, "fuzz.mov", datei)) return 0;
    Movie film = nullptr;
    SInt32 breite = 0, hoehe = 0;
    if (PrvOpenMovie(datei, film, breite, hoehe) != noErr) {
        pv::fuzz::Check(film == nullptr);
        return 0;
    }
    pv::fuzz::Check(breite > 0 && hoehe > 0 && PrvMovieFrameCount(film) > 0);
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, 16, 16, 32, nullptr) == noErr && gw) {
        PrvMovieFrameToGWorld(film, 0, gw);
        PrvMovieFrameToGWorld(film, PrvMovieDuration(film), gw);
        PrvDisposeGWorld(&gw);
    }
    PrvDisposeMovie(film);
    pv::fuzz::Check(film == nullptr);
    return 0;
}
