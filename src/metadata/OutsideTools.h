// The outside programs of the metadata layer and the formats that need them
// (exiftool, dcraw, bfconvert, ddjvu and the SVG converter Inkfold): where
// they are, the one runner that starts them, and every command built for
// them.
//
// Programs are started with an argument vector (fork and exec), never through
// a shell: a path or a value is always one argument, whatever characters it
// holds. Standard output and standard error are read to the end (what goes
// past the caller's cap is read and dropped) and the exit status decides
// success. Outputs that a tool writes to standard output (dcraw's) go into a
// new file in the application's private temporary folder, never beside the
// user's file. A tool whose path was never set, or is not an executable
// file, is not started (fnfErr).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// ---- Tool places

// The tools beside the program ("inkfold") and in its helper folder
// (exiftool, bfconvert, Inkfold) are located once, on the first question
// for a tool's place or the first setting of one, in every mode the program
// runs in (window, command line, scripts); a path set later replaces them.
// LocateOutsideTools does it at once.
void LocateOutsideTools();

// Store the program's POSIX path. An empty path puts the tool back at its
// installed path (/usr/bin/exiftool; bfconvert and Inkfold have none); one
// that is no executable file leaves the tool where it was.
void SetExiftoolPath(const std::string& path);
void SetBfconvertPath(const std::string& path);
void SetInkfoldPath(const std::string& path);
// The path a tool is started from; empty when it has none.
std::string ExiftoolPath();
std::string BfconvertPath();
std::string InkfoldPath();
// The DjVu decoder and the raw decoder at their installed paths.
inline constexpr const char* kDdjvuPath = "/usr/bin/ddjvu";
inline constexpr const char* kDcrawPath = "/usr/bin/dcraw";

// ---- The runner

// The most output kept from one run by default (the rest is read and
// dropped).
inline constexpr std::size_t kToolOutputCap = 102400;

struct ToolResult {
    bool started = false;    // the program could be started
    bool timedOut = false;   // it ran past its wall-clock limit and was killed
    int exitStatus = -1;     // its exit status; -1 when it did not exit normally
    int signal = 0;          // the signal that ended it, 0 when it exited
    UInt64 memoryLimit = 0;  // the least of the memory limits it ran under
    std::string program;     // the path it was started from
    std::string output;      // standard output and error, in the order written, up to the cap
    bool truncated = false;  // output went past the cap
    bool Ok() const { return started && exitStatus == 0; }
};

// Runs arguments[0] (an absolute path) with the arguments. `standardOutput`
// non-empty sends the tool's standard output into that file (created new,
// 0600) and only its standard error into the result's text.
ToolResult RunTool(const std::vector<std::string>& arguments, std::size_t cap = kToolOutputCap,
                   const std::string& standardOutput = {});

// A run with a wall-clock limit and a working folder. Past `timeLimit`
// seconds (0: none) the tool and every process it started are killed (the
// tool runs in a process group of its own) and the result says so.
// `workingFolder` non-empty: the tool runs in that folder.
//
// Every tool runs under a limit of its data (RLIMIT_DATA: its heap and
// other private writable memory, set in the child before the program
// starts): `dataLimit`, or ToolDataLimit() when 0. `addressSpace` non-zero
// adds a limit of its whole address space (RLIMIT_AS). A decoder handed a
// file whose header claims a huge picture thus fails instead of taking the
// machine's memory. Neither limit is ever raised above the one this process
// has.
struct ToolRunOptions {
    std::size_t cap = kToolOutputCap;
    std::string standardOutput;
    double timeLimit = 0;
    std::string workingFolder;
    UInt64 addressSpace = 0;
    UInt64 dataLimit = 0;
};
// The data limit of every tool run without one of its own: a quarter of
// the machine's physical memory, at least 2 GB. It leaves room for what
// real files take (a 100-megapixel raw decoded at 16 bits, a PDF page at
// 600 dpi, a Java converter's heap) and keeps a runaway tool from the rest
// of the machine.
UInt64 ToolDataLimit();
// The limit of the address space a decoder of a file of `inputBytes` is
// given: 1 GB, and 64 bytes for each byte of the file beyond that.
UInt64 DecoderAddressSpace(UInt64 inputBytes);
ToolResult RunTool(const std::vector<std::string>& arguments, const ToolRunOptions& options);

// noErr when the run succeeded; fnfErr when the tool could not be started;
// memFullErr when it ran out of memory (ToolRanOutOfMemory; the words for
// it are kept for TakeToolMemoryWords); ioErr when it failed otherwise (its
// exit status not 0, or a signal ended it).
OSErr ToolStatus(const ToolResult& r);
// Whether a run met its memory limit: its output says that memory ran out
// (a failed allocation; "std::bad_alloc" of a program that aborts), even
// when it then exited with 0.
bool ToolRanOutOfMemory(const ToolResult& r);
// The words for such a run: "the converter (ddjvu) ran out of the 2 GB of
// memory it may use", the program's name from its path.
std::string ToolMemoryWords(const ToolResult& r, const std::string& program);
// The words of the last run on this thread that ToolStatus found out of
// memory (empty when none), cleared by taking them.
std::string TakeToolMemoryWords();

// ---- Private working places

// A new empty file (mode 0600) in the private temporary folder whose name
// ends in `suffix` (".tif", ".pdf"); its POSIX path and FSSpec. The
// name is unique (mkstemps), whatever else runs at the same time.
OSErr MakeTemporaryOutput(const char* suffix, std::string& path, FSSpec& spec);
// A new empty folder (mode 0700) in the private temporary folder, for a
// tool to run in; removed with everything in it by RemoveWorkFolder.
OSErr MakeWorkFolder(std::string& path);
void RemoveWorkFolder(const std::string& path);

// ---- Ghostscript and the DjVu decoder

// The interpreter of the PostScript routes that start it by itself (the
// PDF route), /usr/bin/gs by default; the DjVu decoder, kDdjvuPath by
// default. Setting an executable path moves them (tests run recording
// stand-ins of the tools); an empty path restores the default.
void SetGhostscriptPath(const std::string& path);
std::string GhostscriptPath();
void SetDdjvuPath(const std::string& path);
std::string DdjvuPath();

// ---- dcraw (the program is given by the caller)

// The embedded thumbnail (dcraw -e -c) as a new file in the private
// temporary folder; the caller deletes it.
OSErr DcrawExtractThumbnail(const FSSpec& dcraw, const FSSpec& raw, FSSpec& thumbnail);
// The raw image as a 16-bit linear TIFF (-4 -T -c) in the private temporary
// folder.
OSErr DcrawConvertToTIFF(const FSSpec& dcraw, const FSSpec& raw, FSSpec& tiff);
// The raw image decoded with the reader's settings as a TIFF in the private
// temporary folder: brightness (16.16 fixed), camera white, automatic white,
// interpolation quality, half size, four colours, custom black level.
OSErr DcrawDecodeRaw(const FSSpec& dcraw, const FSSpec& raw, FSSpec& tiff, Fixed brightness, bool cameraWhite,
                     bool autoWhite, SInt32 quality, bool halfSize, bool fourColours, bool customBlack,
                     SInt32 blackLevel);

// ---- bfconvert, Inkfold, ddjvu, DCMTK

OSErr BfconvertRun(const FSSpec& input, const FSSpec& output, bool log);
// The medical converter at its installed path: a DICOM file (any transfer
// syntax it knows, RLE and JPEG included) as a TIFF file (dcmj2pnm
// --write-tiff) made new in the private temporary folder; the caller deletes
// it. fnfErr without the tool; the file is removed when the run fails.
inline constexpr const char* kDcmj2pnmPath = "/usr/bin/dcmj2pnm";
// util-linux's prlimit, which starts a tool under a limit of its resources.
inline constexpr const char* kPrlimitPath = "/usr/bin/prlimit";
// `options` go before the files (the grey window: "+Wi" "1", "+Wm").
OSErr DcmtkConvertToTIFF(const FSSpec& dicom, FSSpec& tiff, bool log, const std::vector<std::string>& options = {});
// Whether the converter is installed.
bool Dcmtkvorhanden();
// An existing PDF is deleted first.
OSErr InkfoldRun(const FSSpec& svg, const FSSpec& pdf, bool log);
// Page `page` (from 0; -1 all pages at 1/16 scale; `preview` the first page
// at 1/4 scale) of the DjVu file as a TIFF file; the tool's output text
// into `output`.
OSErr DjvuConvertToTIFF(const FSSpec& djvu, const FSSpec& tiff, SInt32 page, bool preview, std::string& output,
                        bool log);

// ---- exiftool

// Every tag of the file, grouped (-a -g1), in the interface language when
// exiftool has it ("FR", "DE", "IT", "ES", "JP"); lines end in carriage
// returns. The handle (nil on failure) belongs to the caller.
OSErr ExiftoolListTags(const FSSpec& datei, Handle& listing, const Str255& language);

// The editors change the file in place. Each keeps the file's creation
// date, and its modification date when `keepDate` is set; `log` writes the
// tool's output to standard error.
OSErr ExiftoolResetOrientation(const FSSpec& datei, const FSSpec* thumbnail, bool log, bool keepDate);
OSErr ExiftoolSetGPS(const FSSpec& datei, double latitude, const std::string& latitudeRef, double longitude,
                     const std::string& longitudeRef, double altitude, bool withAltitude, bool withExtra,
                     const std::string& satellites, double direction, const std::string& directionRef,
                     double distance, const std::string& distanceRef, bool log, bool keepDate);
OSErr ExiftoolDeleteGPS(const FSSpec& datei, bool log, bool keepDate);
OSErr ExiftoolRemoveMetadata(const FSSpec& datei, bool exif, bool iptc, bool icc, bool comment, bool xmp, bool log,
                             bool keepDate);
OSErr ExiftoolSetCameraInfo(const FSSpec& datei, const std::string& make, const std::string& model,
                            const std::string& software, const std::string& date, bool log, bool keepDate);
// Orientation 1 to 8; any other value runs nothing (paramErr).
OSErr ExiftoolSetOrientation(const FSSpec& datei, SInt32 orientation, bool log, bool keepDate);
OSErr ExiftoolRemovePrivateTags(const FSSpec& datei, bool log, bool keepDate);
OSErr ExiftoolRebuildMetadata(const FSSpec& datei, bool log, bool keepDate);
OSErr ExiftoolClearDescriptionAndCopyright(const FSSpec& datei, bool log, bool keepDate);
OSErr ExiftoolRemoveThumbnail(const FSSpec& datei, bool log, bool keepDate);
// `date` empty: the modification date tag is left alone.
OSErr ExiftoolRemoveSoftwareTags(const FSSpec& datei, const std::string& date, bool log, bool keepDate);
OSErr ExiftoolSetDates(const FSSpec& datei, const std::string& date, bool log, bool keepDate);
// DateTimeOriginal and CreateDate, and ModifyDate only with `modifyDate`.
OSErr ExiftoolSetCaptureDates(const FSSpec& datei, const std::string& date, bool modifyDate, bool log,
                              bool keepDate);
// The target's IPTC replaced by the source's.
OSErr ExiftoolCopyIPTC(const FSSpec& source, const FSSpec& target, bool log, bool keepDate);
OSErr ExiftoolConvertIPTCToUTF8(const FSSpec& datei, bool log, bool keepDate);
