// The input queue's consumer and the core Apple events: open application,
// open documents (queued, or opened at once by the synchronous variant),
// quit and show preferences.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"

OSErr OappEventAusfuehren(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr OdocEventAusfuehren(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr Odo2EventAusfuehren(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr QuitEventAusfuehren(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
OSErr PrefEventAusfuehren(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);

// Queues the files and folders of `list` (disposed before returning); with
// `synchronous` also opens the whole queue. 0, the first failing status, or
// -1 when a synchronous open failed.
OSErr Dokumenteoeffnen(AEDescList& list, bool synchronous, OSType type);

// Opens the first entry of the input queue and removes it; false when it
// could not be opened and the rest of the queue was dropped.
bool Naechstedateioeffnen();
