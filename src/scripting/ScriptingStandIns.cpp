/*
 * Records each call to run a script, with its length or folder number, and answers unimpErr.
 */
#include "scripting/OutgoingScripts.h"

#include "foundation/NotAvailable.h"

OSErr RunScriptText(const char*, SInt32 length) {
    pv::standins::Record("RunScriptText", nullptr, {length});
    return unimpErr;
}

OSErr RunCompiledScriptFile(const FSSpec& file) {
    pv::standins::Record("RunCompiledScriptFile", nullptr, {file.parID});
    return unimpErr;
}
