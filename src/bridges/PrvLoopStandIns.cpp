#include "bridges/PrvSpotlight.h"

OSErr PrvGetMovieFileTypes(SInt32& extensionCount, Handle& extensions, SInt32& typeCount, Handle& types) {
    extensionCount = 0;
    extensions = nullptr;
    typeCount = 0;
    types = nullptr;
    return noErr;
}

OSErr PrvFindCrashLog(char* dateText, std::size_t dateSize, char* path, std::size_t pathSize) {
    if (dateText && dateSize) dateText[0] = 0;
    if (path && pathSize) path[0] = 0;
    return fnfErr;
}
