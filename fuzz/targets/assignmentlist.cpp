// Fuzz target for assignment lists: any bytes read line by line with the
// four-field reader, which always moves on and never yields a field longer
// than 255 bytes; every record built from the fields is 8,933 bytes.
#include "batch/TextConversion.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzAssignmentList(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool vierfelder : {true, false}) {
        std::size_t position = 0;
        std::string f1, f2, f3, f4;
        while (position < text.size()) {
            const std::size_t vorher = position;
            Zuordnungszeilelesen(text, position, f2, f3, f1, f4, vierfelder);
            pv::fuzz::Check(position > vorher && position <= text.size());
            pv::fuzz::Check(f1.size() <= 255 && f2.size() <= 255 && f3.size() <= 255 && f4.size() <= 255);
            pv::fuzz::Check(pv::batch::Zuordnungssatz(f1, f3, f4, f2).size() == pv::batch::kZuordnungssatz);
        }
    }
    return 0;
}
