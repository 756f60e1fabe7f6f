// The frame every script command follows: the script state while an entry
// point runs, the reply of a command (its result, or an error number and
// text), and the readers that take a typed value out of a descriptor.
#pragma once

#include <initializer_list>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

// Starts a command: the script state on, no error, no text. Calls nest: an
// entry point that calls another keeps the state on, and the error and text
// recorded so far, until the outermost one ends.
void PasScriptInit();
// Ends a command: the state off when the outermost one ends; answers
// G_scriptfehler when an error was recorded, else `result`.
SInt16 PasScriptExit(SInt16 result);
// How deep entry points are nested now (0: no command runs).
SInt32 ScriptNesting();

// The result descriptor of a command: the recorded text ('TEXT') when the
// command failed with one, else the code as a 'long'.
void MakeScriptResult(AEDesc* result, SInt16 fehler);
// Puts the result into the reply: '----' on success, 'errs' or 'errn' on an
// error; answers the status the handler returns.
OSErr PutScriptReply(const AEDesc* result, AppleEvent* reply, SInt16 fehler);

// Set every descriptor of the list to the null descriptor, or dispose of
// every one that holds data.
void InitDescriptors(std::initializer_list<AEDesc*> descriptors);
void DisposeDescriptors(std::initializer_list<AEDesc*> descriptors);

// Typed reads of a descriptor, coercing when it has another type; 0 or -1700.
OSErr GetDescBoolean(const AEDesc* desc, Boolean& value);
OSErr GetDescLong(const AEDesc* desc, SInt32& value);
OSErr GetDescDouble(const AEDesc* desc, double& value);
// A text of at most `maximum` bytes (255 everywhere); a longer one is -1700.
OSErr GetDescText(const AEDesc* desc, Str255& text, SInt32 maximum = 255);
OSErr GetDescTypeCode(const AEDesc* desc, OSType& code);
OSErr GetDescRect(const AEDesc* desc, Rect& rect);
OSErr GetDescRGBColor(const AEDesc* desc, RGBColor& colour);

// String conversions shared by the application's modules. `PToCStr` writes
// the characters and a zero byte (the buffer holds at least 256 bytes);
// `CToPStr` copies up to the first zero byte or 255 characters;
// `HandleToStr255` copies the first 255 bytes of a handle.
void PToCStr(const Str255& pascal, char* c);
void CToPStr(const char* c, Str255& pascal);
void HandleToStr255(Handle h, Str255& pascal);

// A script command whose worker this program does not have (routine names
// the missing worker): records "“command” is not available in this version"
// as the command's error text and answers -1.
SInt16 ScriptNotAvailable(const char* routine, const char* command);
