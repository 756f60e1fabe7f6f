#include "scripting/OutgoingScripts.h"
#include "scripting/ScriptCommands.h"

#include "foundation/NotAvailable.h"

OSErr RunScriptText(const char*, SInt32 length) {
    pv::standins::Record("RunScriptText", nullptr, {length});
    return unimpErr;
}

OSErr RunCompiledScriptFile(const FSSpec& file) {
    pv::standins::Record("RunCompiledScriptFile", nullptr, {file.parID});
    return unimpErr;
}

OSErr ResolveWindowObject(const AEDesc&, WindowRef& window) {
    window = nullptr;
    pv::standins::Record("ResolveWindowObject", nullptr);
    return kNoSuchObjectErr;
}
