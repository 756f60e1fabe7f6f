/*
 * Each accessor keeps its table as a function-local static, constructed on first call, so even
 * static initialisers in other files can install entries.
 */
#include "foundation/UpperServices.h"

namespace pv::services {

WindowServices& Windows() {
    static WindowServices table;
    return table;
}

ToolServices& Tools() {
    static ToolServices table;
    return table;
}

FileServices& Files() {
    static FileServices table;
    return table;
}

DocumentServices& Documents() {
    static DocumentServices table;
    return table;
}

ShellServices& Shell() {
    static ShellServices table;
    return table;
}

}  // namespace pv::services
