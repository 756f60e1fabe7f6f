// Scripts the application runs: script texts and compiled script files. Until
// they are built their routines are stand-ins (ScriptingStandIns.cpp): each
// records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"

// Compiles and runs a script text; unimpErr here.
OSErr RunScriptText(const char* text, SInt32 length);

// Runs a compiled script file; unimpErr here.
OSErr RunCompiledScriptFile(const FSSpec& file);
