#include "batch/CommandLineConversion.h"

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "records/Aktionen.h"
#include "batch/BatchFiles.h"
#include "records/BatchRecords.h"
#include "batch/BatchRun.h"
#include "batch/ParallelConversion.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/ProgressDialog.h"
#include "platform/text/TextEncoding.h"

namespace pv::batch {

namespace {

constexpr SInt16 kConvertFunction = 1;
constexpr SInt16 kFirstPopupPosition = 1;
// The batch run's progress title: this program string and the file's name.
constexpr SInt16 kProgressTitleString = 899;

OSType FourBytes(const UInt8* p) {
    return OSType(p[0]) << 24 | OSType(p[1]) << 16 | OSType(p[2]) << 8 | OSType(p[3]);
}

SInt32 Low32(UInt64 size) { return size > 0x7fffffffu ? SInt32(0x7fffffff) : SInt32(size); }

void WriteLine(std::FILE* out, const std::string& line) {
    if (!out) return;
    std::fputs((line + "\n").c_str(), out);
    std::fflush(out);
}

// The source's own name, for the line that says it was not converted.
std::string SourceName(const Mfdateirec& entry) {
    if (entry.Unicodeflag != 0 && entry.Unicodename.length > 0)
        return pv::text::Utf16ToUtf8(pv::files::UniView(entry.Unicodename));
    return pv::text::MacRomanToUtf8(entry.Name.view());
}

// The line for a file that was not converted, with its reason when the run
// knows it (Mfrec::Laufablehnungsgrund, in the run's record passed as `run`).
void ReportFailedFile(const Mfdateirec& entry, const std::string& reason, std::FILE* out) {
    std::string line = "error: " + ShownText(SourceName(entry)) + " was not converted";
    if (!reason.empty()) line += ": " + ShownText(reason);
    WriteLine(out, line);
}

struct FailedFileReport {
    const Mfrec* run;
    std::FILE* out;
};

void ReportFailedFileOfRun(const Mfdateirec& entry, void* context) {
    const auto* report = static_cast<const FailedFileReport*>(context);
    ReportFailedFile(entry, report->run->Laufablehnungsgrund, report->out);
}

// The stream's write: each message (a flushed piece) with its controls
// shown, but for a final newline.
ssize_t WriteShown(void* cookie, const char* data, std::size_t size) {
    auto* out = static_cast<std::FILE*>(cookie);
    std::string_view piece(data, size);
    const bool newline = !piece.empty() && piece.back() == '\n';
    if (newline) piece.remove_suffix(1);
    std::string line = ShownText(piece);
    if (newline) line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0) return -1;
    return ssize_t(size);
}

// Room for the longest message: a message is passed on whole at its flush.
constexpr std::size_t kShownLineBuffer = 64 * 1024;

}  // namespace

std::string ShownText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            shown += "\\x";
            shown += kHex[c >> 4];
            shown += kHex[c & 15];
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080 to U+009F in UTF-8: controls as well.
            const auto d = static_cast<unsigned char>(text[++i]);
            shown += "\\u00";
            shown += kHex[d >> 4];
            shown += kHex[d & 15];
        } else {
            shown += char(c);
        }
    }
    return shown;
}

ShownLinesStream::ShownLinesStream(std::FILE* out) : out_(out) {
    if (!out) return;
    cookie_io_functions_t io{};
    io.write = WriteShown;
    stream_ = fopencookie(out, "w", io);
    if (stream_) std::setvbuf(stream_, nullptr, _IOFBF, kShownLineBuffer);
}

ShownLinesStream::~ShownLinesStream() {
    if (stream_) std::fclose(stream_);
}

bool LoadCommandLineActions(const FSSpec& actionFile) {
    Aktionenload(actionFile, true);
    return G_anfaktionhdl != nullptr;
}

bool ReadCommandLineSource(const FSSpec& spec, CommandLineSource& source) {
    FSRef ref;
    if (PrvSpecToRef(spec.vRefNum, spec.parID, spec.name, &ref) != noErr) return false;
    FSCatalogInfo info;
    HFSUniStr255 name{};
    const FSCatalogInfoBitmap wanted =
        kFSCatInfoFinderInfo | kFSCatInfoDataSizes | kFSCatInfoRsrcSizes | kFSCatInfoCreateDate;
    if (FSGetCatalogInfo(&ref, wanted, &info, &name, nullptr, nullptr) != noErr) return false;
    source.spec = spec;
    source.unicodeName = name;
    source.dataSize = Low32(info.dataLogicalSize);
    source.resourceSize = Low32(info.rsrcLogicalSize);
    // Finder information: file type, then creator.
    source.type = FourBytes(info.finderInfo);
    source.creator = FourBytes(info.finderInfo + 4);
    source.creationDate = pv::files::UnixToMacLocalSeconds(pv::files::UTCDateTimeToUnix(info.createDate));
    return true;
}

OSErr WriteCommandLineSummary(SInt32 failed, SInt32 skipped, bool stopped, bool filesLeft, SInt32 total,
                              std::FILE* out) {
    if (skipped > 0)
        WriteLine(out, std::to_string(skipped) + " of " + std::to_string(total) +
                           " files skipped: their targets exist and were kept");
    if (failed > 0)
        WriteLine(out, "error: " + std::to_string(failed) + " of " + std::to_string(total) + " files not converted");
    // Only a run that left files of the list untried stopped before its end.
    if (stopped && filesLeft) WriteLine(out, "error: the batch run stopped before the end of the list");
    return failed == 0 && !stopped ? OSErr(noErr) : OSErr(ioErr);
}

OSErr ConvertFromCommandLine(const CommandLineJob& job, std::FILE* out) {
    if (const std::optional<OSErr> parallel = ConvertInParallel(job, out)) return *parallel;
    // A cleared batch record: no window, both format choices at the first
    // position (the target format comes from the action list's own target
    // format action, if it has one).
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = kFirstPopupPosition;
    mf->Ziel.Formatwahl = kFirstPopupPosition;
    mf->Ziel.Formatmenue = job.saveFormatMenu;
    mf->Ziel.Formatmenueid = job.saveFormatMenuID;

    // Every source as a file entry (a folder path too), in argument order.
    Mfdateihdl liste = nullptr;
    Mfdateihdl zuletzt = nullptr;
    SInt32 notListed = job.sourcesLeftOut;
    for (const CommandLineSource& s : job.sources) {
        bool added = false;
        Dateianfuegen(mf.get(), 0, Str255(s.spec.name), s.spec.vRefNum, s.spec.parID, 0, s.unicodeName.length > 0 ? 1 : 0,
                      s.unicodeName, 0, -1, s.dataSize, s.resourceSize, s.creator, s.type, s.creationDate, liste, added,
                      false, zuletzt, 0);
        if (!added) ++notListed;  // out of memory
    }

    FSSpec destination{};
    destination.vRefNum = job.destinationVolume;
    destination.parID = job.destinationDirID;
    // The run's progress title of each file becomes one line of the output.
    pv::progress::EchoTitlesOf(kProgressTitleString, out);
    FailedFileReport report{mf.get(), out};
    mf->Laufdateifehlgeschlagenmelden = ReportFailedFileOfRun;
    mf->Laufmeldekontext = &report;
    Listekonvertieren(mf.get(), liste, kConvertFunction, nullptr, mf.get(), &destination);
    pv::progress::EchoTitlesOf(kProgressTitleString, nullptr);
    Listeloeschen(liste);

    const SInt32 failed = mf->Laufdateienfehlgeschlagen + notListed;
    if (CommandLineGroupResult* group = CurrentGroupResult()) {
        // One group of a run in parallel: the run writes the closing lines.
        group->failed = failed;
        group->skipped = mf->Laufdateienuebersprungen;
        group->stopped = mf->Laufabgebrochen != 0 ? 1 : 0;
        group->notReached = mf->Laufnichterreicht;
        return failed == 0 && mf->Laufabgebrochen == 0 ? OSErr(noErr) : OSErr(ioErr);
    }
    return WriteCommandLineSummary(failed, mf->Laufdateienuebersprungen, mf->Laufabgebrochen != 0,
                                   mf->Laufnichterreicht > 0, SInt32(job.sources.size()) + job.sourcesLeftOut, out);
}

}  // namespace pv::batch
