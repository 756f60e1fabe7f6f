// Events to an external editor, the desktop picture and launching
// applications.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Tells the application that asked to edit a file (its signature
// `openType`) what became of it: kind 0 the file was closed ('FCls'), 1 it
// was saved in place, 2 it was saved to another place (`original` then
// names the new file, in 'New?'); 1 and 2 send 'FMod'. The status of making
// or sending the event (no reply is awaited).
OSErr Eventaneditcallersenden(SInt32 kind, const FSSpec& file, const FSSpec& original, OSType openType);

// Writes the image as "Pixvane Desktop.png" in the folder for temporary
// files and makes it the desktop picture; failures are reported.
void Bildalsbackgroundverwenden(Bildrec* bild);

// Starts the application (continue, no file flags); the launch's status.
OSErr Dolaunchapplication(const FSSpec& programm);
