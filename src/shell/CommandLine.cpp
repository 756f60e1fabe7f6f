#include "shell/CommandLine.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/CommandLineConversion.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/MenuHelpers.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveFormatPopup.h"

namespace pv::shell {

namespace {

int g_argc = 0;
const char* const* g_argv = nullptr;

// A write to the output failed: the run ends at once with an input/output
// error status.
struct OutputFailed {};

class Output {
public:
    explicit Output(std::FILE* out) : out_(out) {}
    std::FILE* Stream() const { return out_; }
    // Each piece is written and flushed at once.
    void Write(const std::string& text) {
        if (std::fputs(text.c_str(), out_) < 0 || std::fflush(out_) != 0) throw OutputFailed{};
    }

private:
    std::FILE* out_;
};

// The exit status of an output failure (EIO, as the run time reports it).
constexpr int kOutputErrorStatus = 5;

// An argument whole: paths are used as given, never cut.
std::string Argument(const char* const* argv, int index) { return argv[index] ? argv[index] : ""; }

// The command as a line shows it: at most kCommandLineArgumentMax bytes.
std::string ShownCommand(const std::string& command) {
    return pv::batch::ShownText(std::string_view(command).substr(0, kCommandLineArgumentMax));
}

CommandLineResult ExitNow() { return {CommandLineEnd::ExitNow, 1}; }

// The run's temporary save-format menu under a free dynamic id: made first,
// disposed however the mode ends.
class SaveFormatMenu {
public:
    SaveFormatMenu() {
        const SInt32 id = Pvgetfreemenuid();
        if (id < 0) return;
        id_ = SInt16(id);
        Formatmenueerzeugen(id_, menu_, false, true);
    }
    ~SaveFormatMenu() { Pvdisposemenu(menu_); }
    SaveFormatMenu(const SaveFormatMenu&) = delete;
    SaveFormatMenu& operator=(const SaveFormatMenu&) = delete;
    MenuRef Menu() const { return menu_; }
    SInt16 Id() const { return id_; }

private:
    MenuRef menu_ = nullptr;
    SInt16 id_ = 0;
};

// While the mode runs, every message and alert also reaches its output as
// a line "error: <text>".
class AlertEcho {
public:
    explicit AlertEcho(std::FILE* out) : before_(pv::alerts::EchoedLineCount()) { pv::alerts::SetEchoStream(out); }
    ~AlertEcho() { pv::alerts::SetEchoStream(nullptr); }
    AlertEcho(const AlertEcho&) = delete;
    AlertEcho& operator=(const AlertEcho&) = delete;
    // True when the run has echoed an "error:" line.
    bool Echoed() const { return pv::alerts::EchoedLineCount() != before_; }

private:
    UInt64 before_;
};

CommandLineResult Run(int argc, const char* const* argv, Output& out) {
    int n = argc - 1;  // arguments without the program name
    const SaveFormatMenu formatMenu;
    // Messages of the run show names with their control characters escaped.
    const pv::batch::ShownLinesStream shown(out.Stream());
    const AlertEcho echo(shown.Stream());
    if (n < 1 || !argv) {
        out.Write("error: not enough parameters\n");
        return ExitNow();
    }
    const std::string command = Argument(argv, 1);
    if (command != "-c") {
        out.Write("unknown Command: " + ShownCommand(command) + "\n");
        return {CommandLineEnd::Shutdown, 1};
    }
    // "--" right after the command ends the options: the names that follow
    // may begin with "-".
    std::vector<const char*> operands(argv, argv + argc);
    if (n >= 2 && Argument(argv, 2) == "--") {
        operands.erase(operands.begin() + 2);
        --n;
        argv = operands.data();
    }
    if (n < 4) {
        out.Write("error: not enough parameters\n");
        out.Write(
            "syntax: -c \"path to batch settings\" \"source file 1\" \"source file 2\" ... \"destination "
            "folder\"\n");
        return ExitNow();
    }
    out.Write("files to process: " + std::to_string(n - 3) + "\n");

    pv::batch::CommandLineJob job;
    job.saveFormatMenu = formatMenu.Menu();
    job.saveFormatMenuID = formatMenu.Id();
    job.rawOut = out.Stream();
    const std::string settings = Argument(argv, 2);
    out.Write("use batch settings: " + pv::batch::ShownText(settings) + "\n");
    FSSpec settingsSpec{};
    Boolean settingsIsFolder = false;
    if (PrvPathToSpec(settings.c_str(), &settingsSpec, &settingsIsFolder) != noErr || settingsIsFolder) {
        out.Write("error: batch file not found\n");
        return ExitNow();
    }
    // The action file replaces the current action list. A file that gives
    // no action at all (damaged, or not an action file) would have every
    // source written in the first format of the popup: the run ends here.
    if (!pv::batch::LoadCommandLineActions(settingsSpec)) {
        out.Write("error: the batch settings file holds no actions\n");
        return ExitNow();
    }

    // The destination must exist already and be a folder; it is never made.
    const std::string destination = Argument(argv, n);
    out.Write("destination folder: " + pv::batch::ShownText(destination) + "\n");
    FSSpec destSpec{};
    Boolean destIsFolder = false;
    SInt32 destDirID = 0;
    if (PrvPathToSpec(destination.c_str(), &destSpec, &destIsFolder) != noErr || !destIsFolder ||
        Getspecdirid(Str255(destSpec.name), destSpec.parID, destSpec.vRefNum, destDirID) != noErr) {
        out.Write("error: destination folder not found\n");
        return ExitNow();
    }
    job.destinationVolume = destSpec.vRefNum;
    job.destinationDirID = destDirID;

    // Kept by the shutdown that follows, with every other setting.
    G_origingParameterPtr->Batchactive = 1;
    G_origingParameterPtr->Batchuseoriginalformat = 0;

    // Every source must exist before anything is converted; one whose
    // catalog entry cannot be read is left out without a message.
    for (int i = 3; i < n; ++i) {
        const std::string source = Argument(argv, i);
        FSSpec spec{};
        Boolean isFolder = false;
        if (PrvPathToSpec(source.c_str(), &spec, &isFolder) != noErr) {
            out.Write("file not found: " + pv::batch::ShownText(source) + "\n");
            return ExitNow();
        }
        // A folder is no image: said as such, not as a failed conversion.
        if (isFolder) {
            out.Write("error: a folder is not a file to convert: " + pv::batch::ShownText(source) + "\n");
            return ExitNow();
        }
        pv::batch::CommandLineSource entry;
        if (pv::batch::ReadCommandLineSource(spec, entry))
            job.sources.push_back(entry);
        else
            ++job.sourcesLeftOut;
    }

    const OSErr err = pv::batch::ConvertFromCommandLine(job, shown.Stream());
    // A file read only in part, or any other reported problem, also fails the run.
    return {CommandLineEnd::Shutdown, err == noErr && !echo.Echoed() ? 0 : 1};
}

}  // namespace

CommandLineResult RunCommandLine(int argc, const char* const* argv, std::FILE* out) {
    Output output(out);
    try {
        return Run(argc, argv, output);
    } catch (const OutputFailed&) {
        return {CommandLineEnd::ExitNow, kOutputErrorStatus};
    }
}

bool CommandLineRequested(int argc, const char* const* argv) {
    if (argc - 1 > 2) return true;
    return argc >= 2 && argv && argv[1] && std::strcmp(argv[1], "-c") == 0;
}

void SetProcessArguments(int argc, const char* const* argv) {
    g_argc = argc;
    g_argv = argv;
}

}  // namespace pv::shell

void Kommandozeilenmodus() {
    using namespace pv::shell;
    const CommandLineResult result = RunCommandLine(g_argc, g_argv, stdout);
    if (result.end == CommandLineEnd::ExitNow) std::exit(result.exitStatus);
}
