// A movie of 19 JPEGs made from the command line, beside ffmpeg: ours is
// `pixvane -c to-movie.actions <19 JPEGs> <folder>` with "save movie kind" 1
// (the run's files become the frames of one movie, "Movie.mov", motion JPEG)
// and the frame size 1920 x 1080; ffmpeg reads the same JPEGs as an image
// sequence, fits them into the same frame (scale and pad) and writes motion
// JPEG (`-c:v mjpeg -q:v 3`). Wall time (median of the rounds, the two taking
// turns), CPU time, peak resident memory, the movie's size and what ffprobe
// reads of each movie (codec, size, frames). Our run must leave no frame
// picture in its temporary folder.
//
// Usage: bench_movie_command_line [--rounds n] [--scale f] [--quick] [--keep]
//   default 5 rounds of sources of 4000 x 3000; --scale multiplies the
//   sources' sides; --quick is --scale 0.25 --rounds 3.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/make-example-actions/ExampleActions.h"
#include "BenchSupport.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/SaveCodes.h"
#include "records/Aktionen.h"

// Makes its own input, then measures. Seeded convert runs draw the source JPEGs, the action list
// is saved to a file, and a first pixvane run in a private home folder leaves a settings plist
// that SetSettings then edits. That run has to come before the edit, because SetSettings replaces
// values already in the plist and adds none. In each round RunTimed starts pixvane and then ffmpeg
// and stores one Timing per side; the table prints medians of these. Exit code 2 means the
// preparation failed, 1 that a run or its result did.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Figures of one child process. When the child can't be started they stay 0 and ok is false; a
// child that fails later still has its figures filled in.
struct Timing {
    double wall = 0, cpu = 0, rssMiB = 0;
    bool ok = true;
};

// args[0] must be a full path, since posix_spawn does not search PATH. An empty env means that the
// child inherits this process's environment; otherwise env replaces it entirely. argv and envp
// point into the caller's strings, so those must stay unchanged until the spawn returns.
Timing RunTimed(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    Timing t;
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so the wall time includes process start-up.
    const auto start = pvbench::Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        t.ok = false;
        return t;
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN would add up the
    // CPU time of all children so far and give the largest peak among them, mixing the two sides.
    wait4(pid, &status, 0, &usage);
    t.wall = pvbench::SecondsSince(start);
    t.cpu = pvbench::CpuSeconds(usage);
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200 MiB.
    t.rssMiB = double(usage.ru_maxrss) / 1024.0;
    t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return t;
}

// Returns the first line ffprobe writes to scratch, such as "mjpeg,1920,1080,19". With
// -count_frames the frames are read and counted, not taken from the container's header.
std::string Probe(const fs::path& movie, const fs::path& scratch) {
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::File(scratch.string());
    options.err = pvtest::Stream::Null();
    const pvtest::ProcessResult r =
        pvtest::RunProcess({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                            "-show_entries", "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0",
                            movie.string()},
                           options);
    if (!r.Ok()) return "unreadable";
    std::ifstream in(scratch);
    std::string line;
    std::getline(in, line);
    return line;
}

// Each key must already be there with an integer value. If one is missing the result is false and
// the plist stays untouched, because writing comes after the loop. Keys go into the pattern
// unescaped, so they must not contain regex special characters.
bool SetSettings(const fs::path& plist, const std::vector<std::pair<std::string, int>>& values) {
    std::ifstream in(plist);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (const auto& [key, value] : values) {
        const std::regex pattern("(<key>" + key + "</key>\\s*<integer>)-?\\d+(</integer>)");
        if (!std::regex_search(s, pattern)) return false;
        // The group number needs two digits here: "$1" followed by 1920 would read as group 11 and
        // then "920", while "$01" ends before the value starts.
        s = std::regex_replace(s, pattern, "$01" + std::to_string(value) + "$02");
    }
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next pixvane run reads it.
    std::ofstream(plist) << s;
    return true;
}

// Takes a copy because it sorts. With an even count the upper of the two middle values is
// returned: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::size_t PicturesIn(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) n += e.path().extension() == ".pic";
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 5;
    double scale = 1.0;
    bool keep = false, usage = false;
    // Later options win: "--quick --rounds 7" runs 7 rounds at scale 0.25.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--scale" && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else if (a == "--quick")
            scale = 0.25, rounds = 3;
        else if (a == "--keep")
            keep = true;
        else
            usage = true;
    }
    // Written as a negated range so that a NaN from atof is refused too; text that is no number
    // becomes 0 and fails as well.
    if (usage || rounds < 1 || rounds > 99 || !(scale > 0.05 && scale <= 2)) {
        std::fprintf(stderr, "usage: %s [--rounds n] [--scale f] [--quick] [--keep]\n", argv[0]);
        return 2;
    }
    const fs::path pixvane = pvbench::ProgramBeside("pixvane");
    for (const char* tool : {"/usr/bin/convert", "/usr/bin/ffmpeg", "/usr/bin/ffprobe"})
        if (access(tool, X_OK) != 0) {
            std::fprintf(stderr, "%s is needed (scripts/setup installs it)\n", tool);
            return 2;
        }
    if (access(pixvane.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s is needed\n", pixvane.c_str());
        return 2;
    }
    constexpr int kCount = 19, kMovieWidth = 1920, kMovieHeight = 1080;
    const long width = std::max(16L, std::lround(4000 * scale)), height = std::max(16L, std::lround(3000 * scale));

    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    pvbench::TempDir folder("pv-movie-cli-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path(), sources = dir / "sources";
    fs::create_directories(sources);
    std::vector<std::string> files;
    for (int i = 0; i < kCount; ++i) {
        char name[32];
        // Numbers run from 00 without gaps because ffmpeg's input pattern below counts through the
        // same names.
        std::snprintf(name, sizeof name, "frame-%02d.jpg", i);
        const fs::path f = sources / name;
        // Each frame its own picture.
        if (!pvbench::Run({"/usr/bin/convert", "-seed", std::to_string(i + 1), "-size",
                           std::to_string(width) + "x" + std::to_string(height), "plasma:fractal", "-quality", "90",
                           f.string()},
                          nullptr, {}, true)) {
            std::fprintf(stderr, "could not make %s\n", f.c_str());
            return 2;
        }
        files.push_back(f.string());
    }

    // Our settings: a first run writes them, then the movie settings go in.
    const fs::path home = dir / "settings", runtime = dir / "run", actions = dir / "to-movie.actions";
    fs::create_directories(home);
    fs::create_directories(runtime);
    // The XDG rules want a runtime folder that its owner alone can access.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    {
        Aktionenloeschen();
        FSSpec spec;
        const OSErr err = pv::files::PathToSpec(actions.string(), spec);
        // fnfErr is expected, as the action file does not exist yet.
        if ((err != noErr && err != fnfErr) || !pv::examples::AppendTargetFormat(kFilmcode)) return 2;
        Aktionensave(spec);
        Aktionenloeschen();
    }
    const std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string(),
                                          "XDG_RUNTIME_DIR=" + runtime.string(), "PATH=/usr/bin:/bin"};
    {
        const fs::path out = dir / "first";
        fs::create_directories(out);
        // The result is not checked here; what counts is whether a plist turns up below.
        RunTimed({pixvane.string(), "-c", actions.string(), files[0], out.string()}, env);
        fs::remove_all(out);
        fs::path plist;
        for (const auto& e : fs::recursive_directory_iterator(home))
            if (e.path().extension() == ".plist") plist = e.path();
        if (plist.empty() || !SetSettings(plist, {{"save movie kind", 1},
                                                  {"save movie width", kMovieWidth},
                                                  {"save movie height", kMovieHeight}})) {
            std::fprintf(stderr, "could not write the movie settings\n");
            return 2;
        }
    }

    const fs::path ours = dir / "ours", theirs = dir / "ffmpeg";
    std::vector<std::string> oursArgs{pixvane.string(), "-c", actions.string()};
    oursArgs.insert(oursArgs.end(), files.begin(), files.end());
    oursArgs.push_back(ours.string());
    const std::string frame = std::to_string(kMovieWidth) + ":" + std::to_string(kMovieHeight);
    // A 4000 x 3000 source is limited by the frame's height, so it is scaled to 1440 x 1080 and
    // padded with (1920 - 1440) / 2 = 240 pixels on the left and right.
    const std::vector<std::string> ffmpegArgs{
        "/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-framerate", "1", "-i", (sources / "frame-%02d.jpg").string(),
        "-vf", "scale=" + frame + ":force_original_aspect_ratio=decrease,pad=" + frame + ":(ow-iw)/2:(oh-ih)/2",
        "-c:v", "mjpeg", "-q:v", "3", (theirs / "Movie.mov").string()};
    std::printf("%d JPEGs of %ld x %ld into a movie of %d x %d, median of %d rounds\n", kCount, width, height,
                kMovieWidth, kMovieHeight, rounds);
    std::printf("  pixvane -c to-movie.actions frame-00.jpg ... frame-18.jpg <folder>   (save movie kind 1)\n");
    std::printf("  ffmpeg -framerate 1 -i frame-%%02d.jpg -vf scale=%s:force_original_aspect_ratio=decrease,"
                "pad=%s:(ow-iw)/2:(oh-ih)/2 -c:v mjpeg -q:v 3 Movie.mov\n",
                frame.c_str(), frame.c_str());
    std::vector<Timing> a, b;
    bool ok = true;
    std::size_t leftPictures = 0;
    for (int r = 0; r < rounds; ++r) {
        // Emptying both folders each round means that the movies examined at the end come from the
        // last round.
        for (const fs::path& d : {ours, theirs}) {
            fs::remove_all(d);
            fs::create_directories(d);
        }
        a.push_back(RunTimed(oursArgs, env));
        // Nothing here empties the runtime folder between rounds, so a picture that stays there is
        // counted again each time: one left in the first of 5 rounds adds up to 5.
        leftPictures += PicturesIn(runtime);
        b.push_back(RunTimed(ffmpegArgs, {}));
        ok = ok && a.back().ok && b.back().ok;
    }
    // Each figure gets its own median, so the wall and CPU times in one row may stem from
    // different rounds.
    auto med = [](const std::vector<Timing>& v, double Timing::*m) {
        std::vector<double> x;
        for (const Timing& t : v) x.push_back(t.*m);
        return Median(x);
    };
    const fs::path oursMovie = ours / "Movie.mov", theirMovie = theirs / "Movie.mov";
    // A missing movie counts as size 0, which fails the run at the end; file_size would throw
    // instead.
    const double oursSize = fs::exists(oursMovie) ? double(fs::file_size(oursMovie)) : 0;
    const double theirSize = fs::exists(theirMovie) ? double(fs::file_size(theirMovie)) : 0;
    std::printf("  %-8s %9s %9s %10s %10s  %s\n", "", "wall", "CPU", "peak", "movie", "ffprobe: codec,w,h,frames");
    std::printf("  %-8s %7.2f s %7.2f s %6.0f MiB %6.2f MiB  %s\n", "pixvane", med(a, &Timing::wall),
                med(a, &Timing::cpu), med(a, &Timing::rssMiB), oursSize / 1048576.0,
                Probe(oursMovie, dir / "probe.txt").c_str());
    std::printf("  %-8s %7.2f s %7.2f s %6.0f MiB %6.2f MiB  %s\n", "ffmpeg", med(b, &Timing::wall),
                med(b, &Timing::cpu), med(b, &Timing::rssMiB), theirSize / 1048576.0,
                Probe(theirMovie, dir / "probe.txt").c_str());
    std::printf("  ratio pixvane / ffmpeg: wall %.2f, CPU %.2f; frame pictures left behind: %zu\n",
                med(a, &Timing::wall) / std::max(1e-9, med(b, &Timing::wall)),
                med(a, &Timing::cpu) / std::max(1e-9, med(b, &Timing::cpu)), leftPictures);
    if (keep) {
        folder.Keep();
        std::printf("files kept in %s\n", dir.c_str());
    }
    // The ratios don't affect the exit code: being slower than ffmpeg is no failure.
    return ok && oursSize > 0 && leftPictures == 0 ? 0 : 1;
}
