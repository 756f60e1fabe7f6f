// Fuzz target for rename pattern files ('renx'): whatever a file holds, the
// settings read from it write a file that reads back to the same settings.

#include <memory>
#include <vector>

#include "batch/RenameSettings.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzRenx(const std::uint8_t* data, std::size_t size) {
    auto p = std::make_unique<Parameterrec>();
    auto s = std::make_unique<Prefstrrec>();
    pv::batch::Renamemusterlesen(data, size, *p, *s);
    const std::vector<std::uint8_t> eins = pv::batch::Renamemusterbytes(*p, *s);
    pv::fuzz::Check(eins.size() == std::size_t(kRenamedateilaenge));
    auto p2 = std::make_unique<Parameterrec>();
    auto s2 = std::make_unique<Prefstrrec>();
    pv::batch::Renamemusterlesen(eins.data(), eins.size(), *p2, *s2);
    pv::fuzz::Check(pv::batch::Renamemusterbytes(*p2, *s2) == eins);
    return 0;
}
