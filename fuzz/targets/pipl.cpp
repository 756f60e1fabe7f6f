// Fuzz target for plug-in property lists ('PiPL'): read straight from the
// bytes, and as the first 'PiPL' resource of a resource fork made of them.
// A string taken is never longer than the list that held it.

#include <new>
#include <span>

#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/PluginLists.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzPipl(const std::uint8_t* data, std::size_t size) {
    const std::span<const UInt8> bytes(data, size);
    Filtereintrag e;
    pv::plugins::ReadPipl(bytes, e);
    pv::fuzz::Check(std::size_t(e.Name.length()) + std::size_t(e.Kategorie.length()) <= size);
    // The same bytes as a resource fork: whatever it holds is read within it.
    const ResFileRefNum saved = CurResFile();
    const ResFileRefNum fork = pv::res::OpenResourceBytes(bytes, fsRdPerm);
    if (fork != kResFileNotOpened) {
        Handle h = NewHandleClear(sizeof(Filtereintrag));
        if (h) {
            auto** entry = reinterpret_cast<Filtereintrag**>(h);
            new (*h) Filtereintrag{};
            (*entry)->Dateispec.name.assign("fuzz");
            UseResFile(fork);
            Piplauswerten(entry);
            pv::fuzz::Check(!(*entry)->Name.empty());
            DisposeHandle(h);
        }
        CloseResFile(fork);
    }
    UseResFile(saved);
    return 0;
}
