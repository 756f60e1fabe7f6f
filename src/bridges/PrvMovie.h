// Movies through the FFmpeg libraries (libavformat, libavcodec, libswscale):
// movie files opened for their frames, and movie files written frame by
// frame.
//
// Movie times are counted in 600ths of a second, the time scale of the
// movies this program makes. Every movie is decoded with bounds: frames of
// at most kPrvMovieMaxSide pixels a side and the image ceiling, at most
// kPrvMovieMaxFrames frames indexed, and a bounded number of packets read
// for one frame, so that a damaged movie ends with a status instead of
// running on.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct MovieType;
using Movie = MovieType**;
struct ComponentInstanceRecord;
using MovieController = ComponentInstanceRecord*;

inline constexpr SInt32 kPrvMovieTimeScale = 600;
inline constexpr SInt32 kPrvMovieMaxSide = 16384;
inline constexpr SInt32 kPrvMovieMaxFrames = 1000000;

// Statuses beyond the file system's.
inline constexpr OSErr kPrvMovieNotAMovie = -2048;  // no video stream, or not a container the libraries know
inline constexpr OSErr kPrvMovieEmptyBox = -39;     // a video stream without a size
inline constexpr OSErr kPrvMovieDamaged = -2041;    // the frame could not be decoded
inline constexpr OSErr kPrvMovieTooLarge = -108;    // frames beyond the size bounds

// True when the file holds a video stream the libraries can decode (reads
// only the file's head).
bool PrvIsMovieFile(const FSSpec& file);

// Opens the movie of the file. noErr with the movie in `movie` and its frame
// size, or a status (movie stays nil).
OSErr PrvOpenMovie(const FSSpec& file, Movie& movie, SInt32& width, SInt32& height);
// Closes the movie and clears the variable (nil and the hidden marker are
// accepted). Declared in PrvMemory.h as well.
void PrvDisposeMovie(MovieType**& movie);

// A movie's controller (the movie's play state in a window); nil for nil.
// The controller does not own the movie.
MovieController PrvNewMovieController(Movie movie);
// Disposes of the controller and clears the variable (nil accepted).
void PrvDisposeMovieController(MovieController& controller);

// The movie's duration and frame count, its current time and the time of the
// frame after `time` (`time` itself after the last frame). All 0 for nil.
SInt32 PrvMovieDuration(Movie movie);
SInt32 PrvMovieFrameCount(Movie movie);
SInt32 PrvMovieTime(Movie movie);
void PrvSetMovieTime(Movie movie, SInt32 time);
SInt32 PrvMovieNextFrameTime(Movie movie, SInt32 time);
// The number of streams (tracks) of the movie's file; 0 for nil.
SInt32 PrvMovieTrackCount(Movie movie);

// Draws the frame shown at `time` into the 32-bit buffer, scaled to its
// bounds. noErr or a status; the buffer is unchanged on failure.
OSErr PrvMovieFrameToGWorld(Movie movie, SInt32 time, GWorldPtr buffer);

// Decodes the first sound stream of the file (a movie or a sound file) as
// interleaved 16-bit samples of at most two channels, at most `maxLength`
// 600ths of a second. False when the file holds no sound the libraries can
// decode.
bool PrvDecodeSound(const FSSpec& file, SInt32 maxLength, std::vector<SInt16>& samples, SInt32& rate,
                    SInt32& channels);

// ---- Writing

// The codecs a movie can be written with, by their four-character type:
// 'jpeg' (the default for unknown types), 'rle ', 'png ', 'raw '.
struct PrvMovieWriter;

// Starts a movie file of one video track. The file is written beside the
// target and takes its place in PrvCloseMovieWriter; `quality` is 0 to 1023
// (1023 the best), `keyFrameRate` the distance of key frames (0: every
// frame).
OSErr PrvCreateMovieWriter(const FSSpec& file, SInt32 width, SInt32 height, OSType codec, SInt32 quality,
                           SInt32 keyFrameRate, PrvMovieWriter*& writer);
// Adds a frame from a 32-bit buffer of the movie's size, shown for
// `duration` 600ths of a second (at least 1).
OSErr PrvAddMovieFrame(PrvMovieWriter* writer, GWorldPtr frame, SInt32 duration);
// A frame converted to the movie's pixels ahead of its turn.
struct PrvMovieFrame;
// Converts a 32-bit buffer of the movie's size to the movie's pixels, as
// PrvAddMovieFrame does. Runs on any thread, beside the writer's other calls
// (it reads only what the writer was made with). Nil when the buffer does
// not fit the movie or memory runs out.
PrvMovieFrame* PrvConvertMovieFrame(PrvMovieWriter* writer, GWorldPtr frame);
// Adds a converted frame as PrvAddMovieFrame adds a buffer (the same bytes),
// and disposes of it; the variable becomes nil.
OSErr PrvAddConvertedMovieFrame(PrvMovieWriter* writer, PrvMovieFrame*& frame, SInt32 duration);
void PrvDisposeMovieFrame(PrvMovieFrame*& frame);
// Adds a sound track: the first sound stream of the file, cut after
// `length` 600ths of a second (the movie's length). Must come before the
// first frame. A file without a sound the libraries can decode is skipped:
// noErr and no track. paramErr after the first frame or a second time.
OSErr PrvAddMovieSound(PrvMovieWriter* writer, const FSSpec& sound, SInt32 length);
// Gives the video track a matte: the 8-bit grey buffer of the movie's size
// (an image's alpha buffer, black opaque), stored as it is in the track's
// 'matt' atom when the file is finished. paramErr for another size or depth.
OSErr PrvSetMovieMatte(PrvMovieWriter* writer, GWorldPtr matte);
// Finishes the file when `keep` and no step failed (the target is then
// replaced), else removes the partial file. The variable becomes nil.
OSErr PrvCloseMovieWriter(PrvMovieWriter*& writer, bool keep);
