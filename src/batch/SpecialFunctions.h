// The batch's special functions on camera raw, IPTC and TIFF files
// (SpecialFunctions.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

// Raw to PSD: converts nothing; always false.
bool Crwtopsd(Mfdateirec* eintrag, const FSSpec& ziel);
// Copies a file with IPTC data into the target folder `ziel` and writes the
// IPTC record there again re-coded (code 19 read as Mac Roman, 20 written as
// UTF-8, 21 as it is); a file without IPTC data is not copied (true). A copy
// declined at the overwrite question leaves the target untouched (false).
bool Convertiptc(Mfdateirec* eintrag, const FSSpec& ziel, SInt16 code);
// Keeps a back-up copy (the extension's last character "~"; never over an
// existing file) and writes "batch tiff offset" into the TIFF header's
// first-directory offset in the header's byte order. `werte`: data size,
// resource size, creator and type of the file. True when the header changed.
bool Tiffchangediroffset(Mfrec* mf, const FSSpec& datei, const SInt32 (&werte)[4]);
// Repairs a ".TIF"/".tif" file written with 16,384 surplus bytes at offset
// 16,384 and swapped colour channels into <name>_FIXED.TIF beside it; other
// names are left alone (true). False when the file could not be read,
// decoded or written. "save tiff method" is 1 only while it is written.
bool Fixlumixfz20(const FSSpec& datei);
