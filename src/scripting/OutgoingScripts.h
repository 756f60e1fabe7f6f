// Scripts the application runs, and the hand-offs of files and positions to
// other programs that used to go through the scripts of the application
// bundle (OutgoingScripts.cpp, OutgoingScriptEvents.cpp).
//
// This system has no script component: compiled scripts and script texts
// cannot run. What runs is a script file in the text form of the script
// client (pixvane-script): one event a line, delivered to this application's
// own handlers in the process (OutgoingScriptsTextForm.cpp reads the form).
// Mail goes to the desktop's mail program (MailFiles.h), Finder comments are
// written into the file's sidecar directly, positions are shown on the web
// map in the desktop's web browser; the DVD and disc-label hand-offs are not
// available. Every outside program is started with an argument vector,
// never through a shell.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/PascalStrings.h"

// ---- Runners (the Scripts menu)

// A script text in the script language: unimpErr (scripts of that language
// cannot run here); nothing runs. The reason is in pv::outgoing::Runmeldung.
OSErr RunScriptText(const char* text, SInt32 length);

// Runs a script file. A file in the script client's text form has its events
// delivered one after the other to this application's handlers, in the
// process; the first failing event ends the run with its status (its error
// text, with the line, in pv::outgoing::Runmeldung). Any other file (a
// compiled script, binary data) is unimpErr and nothing runs; the status of
// reading the file when it cannot be read.
OSErr RunCompiledScriptFile(const FSSpec& file);

// ---- Script files of the bundle and subroutine calls

// Reads the script file of that name from the bundle's "Resources" folder
// into a new handle (nil unless the result is 0): the status of finding or
// reading it.
OSErr LoadScriptFromResources(const char* fileName, Handle& data);

// Runs one handler of a loaded script: there is no script component, so
// paramErr (-50) and nothing runs.
OSErr ExecuteScriptWithEvent(const AEDesc* script, const AppleEvent* event);

// Subroutine-call events ('ascr'/'psbr' to the current process, the handler
// name under 'snam', the positional parameters as the direct-object list).
// 0 and the event (the caller disposes it), or the first failing status
// (the event then stays a null descriptor). Texts are zero-terminated and
// go in without the terminator.
OSErr BuildSendImagesAsAttachmentEvent(AppleEvent& event, const char* text1, const char* text2, const char* text3,
                                       const char* text4, const FSSpec* files, SInt32 count, SInt32 kind);
OSErr BuildSendImagesEvent(AppleEvent& event, const char* text1, const char* text2, const FSSpec* files,
                           SInt32 count);
OSErr BuildSetCommentEvent(AppleEvent& event, const FSSpec& file, const char* comment, SInt32 length);
OSErr BuildShowInGoogleEarthEvent(AppleEvent& event, double latitude, double longitude, double range, double tilt,
                                  double heading, double speed);
OSErr BuildSendFileEvent(AppleEvent& event, const FSSpec& file);
OSErr BuildRenameEvent(AppleEvent& event, const char* text1, const char* text2, bool folder);

// ---- Senders

// Sets the Finder comment of the file to `length` bytes of UTF-8 text (an
// empty comment removes it): 0, or the status of finding the file or writing
// its sidecar.
OSErr SetFinderCommentWithScript(const FSSpec& file, const char* comment, SInt32 length);

// Hands files to a DVD authoring program: not available here. Shows the
// not-available alert (or records it for a running script command) and
// answers unimpErr; nothing is started.
OSErr ExportToIDVDWithScript(const FSSpec* files, SInt32 count, const Str255& text1, const Str255& text2);

// Shows a position in the globe viewer; there is none here, so the position
// is shown on the web map, marked with the label (UTF-8).
// Range, tilt, heading, speed and the plug-in flag have no use on the map.
// 0, or the status of opening the web browser (shown in an alert).
OSErr ShowInGoogleEarthWithScript(double latitude, double longitude, double range, double tilt, double heading,
                                  double speed, bool plugin, const std::string& labelUtf8 = "Image");

// Hands files to a disc-label program: not available here. Nothing for a
// count below 1 (0); otherwise the not-available alert and unimpErr.
OSErr SendFilesToDiscLabelScript(const FSSpec* files, SInt32 count);

namespace pv::outgoing {

// The last runner's message (UTF-8): why a script could not run, or the
// failing event's error text with its line; empty after a run that went well.
const std::string& Runmeldung();

// One event read from a script in the client's text form, and its line (from
// 1; 0 when unknown).
struct Textformereignis {
    AppleEvent event;
    SInt32 zeile = 0;
};

// Reads a script in the client's text form into its events (the caller
// disposes every one, also after a failure). 0, or the status of the first
// line that is not understood with its text (the line included) in `fehler`.
// Relative file paths of the script are taken from `ordner`.
OSErr Textformlesen(const std::string& text, const std::string& ordner, std::vector<Textformereignis>& events,
                   std::string& fehler);

namespace detail {
// Test hook: reads the text form in place of Textformlesen (nil: Textformlesen).
using Textformleser = OSErr (*)(const std::string& text, const std::string& ordner, std::vector<Textformereignis>& events,
                                std::string& fehler);
void SetTextformleser(Textformleser leser);
}  // namespace detail

}  // namespace pv::outgoing
