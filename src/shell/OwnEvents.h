// The application's own Apple events and the core suite's print-documents
// event: slide show, browser, batch conversion and metadata removal of the
// listed files (class 'PXVN', sent by the companions), printing of files,
// and the conversion of one file with the error in the reply (class 'pvSt').
// Each handler turns the event's files and folders into the application's
// own structures and hands the work on; none opens a window of its own.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"

// Folder counters of the slide show and batch events' folder reading.
extern SInt32 G_ordnerindex;
extern SInt32 G_readordnerindex;

inline constexpr AEEventClass kOwnEventClass = FourCC("PXVN");
inline constexpr AEEventClass kConvertOneEventClass = FourCC("pvSt");

OSErr Slideshowereignis(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);         // PXVN/slid
OSErr Browserereignis(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);           // PXVN/brow
OSErr Konvertierereignis(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);        // PXVN/conv
OSErr Metadatenereignis(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);         // PXVN/meta
// The resource forks of the listed files removed; from another program only
// once the user agrees.
OSErr Resourceforkereignis(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);      // PXVN/rsrc
// Custom icons and previews made for the listed files.
OSErr Iconereignis(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);              // PXVN/icon
OSErr Druckereignis(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);             // aevt/pdoc
OSErr Einzelkonvertierereignis(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);  // pvSt/xCnf

namespace pv::shell {
// Installs and removes the six handlers (reference constant 0, not as
// system handlers).
void InstallOwnEventHandlers();
void RemoveOwnEventHandlers();
}  // namespace pv::shell
