// The browser's resolution, type-and-creator and profile commands
// (ResolutionCommands.cpp): the dialogs of commands 2 and 26, the JPEG
// resolution writer, and the profile embedding of command 48.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Dialog 461: "browser jpeg resolution" (10 to 4800 dpi) and whether the
// EXIF and XMP resolutions change too; with one selected JPEG its size and
// density are shown. True on OK.
bool Jpegaufloesungdialog(Browserrec* browser);
// Dialog 489: which of type and creator command 26 changes, and to what.
bool Typcreatordialog(Browserrec* browser);

// Writes the resolution (16.16 fixed, dots per inch) into the JPEG file
// without recompressing it: always the JFIF density; with "browser jpeg
// resolution change kind" 1 also the EXIF resolution tags present and the
// XMP resolution. Each part that fails stays as it was, and the first
// failure is the result (noErr when every part was written).
OSErr Dochangejpegresolutionspec(const FSSpec& datei, Fixed aufloesung);
// Command 26 on one file: the stored type and/or creator codes.
void Typcreatorsetzen(const FSSpec& datei);
// Command 48: embeds the ICC profile into a JPEG or TIFF file, keeps its
// dates and makes its preview again. True when embedded and previewed; other
// files are left alone (false).
bool Profileinbetten(const FSSpec& datei, const void* profil, SInt32 laenge);
