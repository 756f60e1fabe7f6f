#include "shell/Startup.h"

#include <cfenv>

#include "foundation/InputQueue.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "shell/CommandLine.h"
#include "shell/Globals.h"

namespace {

bool g_initialised = false;  // Programminit succeeded and Programmende has not run

}  // namespace

bool Modusnormal(SInt32 mode) { return mode == 0; }

Boolean Programminit() {
    G_tempcounter = 0;
    std::fesetround(FE_TONEAREST);
    G_showerrors = true;
    G_evtflag = false;
    G_inanz = 0;
    if (G_inhdl) DisposeHandle(G_inhdl);
    G_inhdl = NewHandleClear(Size(kInlisteStartplaetze) * Size(sizeof(Inlisteeintrag)));
    if (!G_inhdl) return false;

    // The preference records are held by the settings store itself: emptied
    // (as freshly allocated records), then every default, then what the
    // store holds.
    pv::prefs::ReleaseSettings();
    *G_origingParameterPtr = Parameterrec{};
    Standardsetzen();
    Prefsladen();
    g_initialised = true;
    return true;
}

namespace {

// The shutdown; true when the settings reached the disk.
bool Shutdown() {
    if (!g_initialised) return false;
    g_initialised = false;
    if (G_inhdl) {
        DisposeHandle(G_inhdl);
        G_inhdl = nullptr;
    }
    G_inanz = 0;
    // The settings are saved exactly once, here.
    const bool saved = Prefssichern();
    pv::prefs::ReleaseSettings();
    return saved;
}

}  // namespace

void Programmende() { Shutdown(); }

namespace pv::shell {

MainResult RunMainProgram(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                          bool quitImmediately) {
    MainResult result;
    if (!Programminit()) {
        result.exitStatus = 1;
        return result;
    }
    if (argc - 1 > 2) {
        std::fputs("Pixvane launched in commandline mode\n", out);
        std::fflush(out);
        const CommandLineResult cl = RunCommandLine(argc, argv, out);
        result.exitStatus = cl.exitStatus;
        if (cl.end == CommandLineEnd::ExitNow) {
            // Ends at once: no shutdown work, nothing saved.
            g_initialised = false;
            return result;
        }
    } else if (!quitImmediately) {
        std::fputs("pixvane: the interactive application is not available yet\n", err);
    }
    result.settingsSaved = Shutdown();
    return result;
}

}  // namespace pv::shell
