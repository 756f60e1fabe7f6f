// The one table of readers: every reader of the open routine once, with the
// load codes that name it, whether and when the trial by content offers it a
// file, and its call. The trial order (ContentRecognition) and the dispatch
// by load code (ReaderDispatch) are both derived from it and are constant.
#pragma once

#include <array>
#include <map>
#include <span>
#include <string_view>

#include "fileio/ContentRecognition.h"
#include "fileio/ReaderDispatch.h"
#include "platform/MacTypes.h"
#include "platform/memory/MacMemory.h"

namespace pv::fileio::detail {

// The most load codes one reader has (the camera raw reader).
inline constexpr std::size_t kLadecodesjeleser = 7;

// One reader. The rows stand in the trial order; a row whose condition is
// `nurladecode` is not tried by content. A reader that tells a trial from a
// call through its load code by an argument has a trial call of its own.
struct Leserzeile {
    const char* leser;  // the reader's routine name
    Probebedingung bedingung;
    std::array<SInt16, kLadecodesjeleser> ladecodes;  // the load codes naming it; the list ends at the first 0
    Leseraufruf aufruf;                               // the call through a load code (and in the trial)
    Leseraufruf probeaufruf = nullptr;                // the trial's own call, when it differs
};

std::span<const Leserzeile> Lesertabelle();

// The most bytes one buffer may take while `leser` reads a file of `laenge`
// bytes (pv::memory::ScopedDataBound): 4096 bytes of picture for each byte
// of the file and 64 MiB more, far beyond what plain, run-length or
// entropy-coded rows reach, so that a small file whose header claims a huge
// picture is refused as damaged before its buffer is made. Vector drawings
// and documents (whose page size is not bound to their data), the codecs
// that code a flat area in next to nothing (fax, deflate, LZW, the modern
// image codecs) and the readers that weigh their own data (Datenreichen and
// the like) are held by memory alone: 0. A drawing's or document's page,
// whose size its data do not bound, may take 512 MB (kSeitenbudget), for
// its buffer and the renderer's own beside it: a poster at print
// resolution fits, and a few kilobytes claiming a page of metres cannot take
// the machine's memory; a PDF or PostScript page over it is rendered at a
// lower resolution, the others refused with the memory they need.
inline constexpr Size kSeitenbudget = Size(512) << 20;
Size Datengrenze(std::string_view leser, SInt32 laenge);
// Which bound Datengrenze gives: fileData, or renderBudget for the drawings
// and documents.
pv::memory::MemoryLimit Grenzart(std::string_view leser);
// The routine name of the reader a load code names (empty for none).
std::string_view Ladecodeleser(SInt16 ladecode);

// The call at a trial position (index from 0) and the call of a load code
// (nil for none), each as a test's Leserersatz may have replaced it.
Leseraufruf Probeaufruf(std::size_t index);
Leseraufruf Ladecodeaufruf(SInt16 ladecode);

// For tests: replaces reader calls for the life of the object, without
// touching the constant tables. Replacements of a later object are asked
// first. Made and destroyed on the thread that opens files.
class Leserersatz {
public:
    Leserersatz();
    ~Leserersatz();
    Leserersatz(const Leserersatz&) = delete;
    Leserersatz& operator=(const Leserersatz&) = delete;

    // The trial position `position` (from 1) calls `aufruf`.
    void Probeposition(int position, Leseraufruf aufruf);
    // The load code calls `aufruf`.
    void Ladecode(SInt16 ladecode, Leseraufruf aufruf);
    // Every trial position and load code that names the reader calls `aufruf`.
    void Leser(std::string_view leser, Leseraufruf aufruf);

private:
    friend Leseraufruf Probeaufruf(std::size_t index);
    friend Leseraufruf Ladecodeaufruf(SInt16 ladecode);
    std::map<std::size_t, Leseraufruf> positionen_;  // by index from 0
    std::map<SInt16, Leseraufruf> ladecodes_;
    Leserersatz* vorher_ = nullptr;
};

}  // namespace pv::fileio::detail
