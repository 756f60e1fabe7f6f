// Temporary copies and POSIX paths (module Prvfile): bridges the program's
// FSSpecs to the path-based world.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The reference of the folder given by volume and directory id, made from its
// parent id and name; status of the first failing step.
OSErr Prvmakefsrefforfolder(SInt16 vRefNum, SInt32 dirID, FSRef* ref);
// The POSIX path (UTF-8, zero-terminated) of the FSSpec, also of a
// file that does not exist yet (then a probe file is created for the moment
// and deleted again; an item that someone else made meanwhile is never
// deleted).
OSErr Pvgetposixpath(const FSSpec& spec, char* path, SInt32 bufferSize);
// Writes the data into a new temporary file (named by Gettemporaryspec,
// creator PXVN subject to the creator setting, type '????', no resource
// fork) and returns its FSSpec; the status of closing it, -1 when it
// could not be created, or the status of a failed write (the file is then
// dropped).
OSErr Pvcreatetemporarycopy(const void* data, SInt32 length, ConstStr255Param name, FSSpec* spec, SInt32 context);
// True when the data fork can be opened read-only and closed again without
// error (false for folders and missing files).
Boolean Pvfileexists(const FSSpec& spec);
// Module initialiser (runs once).
void Prvfile_init();
