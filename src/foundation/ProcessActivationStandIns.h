// Bringing a process to the front. This system has no Finder and no process
// switcher for the application to ask: the calls are recorded
// (windows/WindowStandIns.h) and change nothing. The foundation's routines
// of the same names replace these once there is something to bring forward.
#pragma once

// Brings the Finder to the front.
void Activatefinder();
// Brings the application's own process to the front.
void Activatethisapp();
