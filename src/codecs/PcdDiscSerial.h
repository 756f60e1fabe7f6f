// The serial number of a Photo CD disc, from the disc information file
// PHOTO_CD/INFO.PCD (either case, with or without the ISO 9660 version
// ";1") under the volume's mount point. Its record: the signature
// "PHOTO_CD", the disc format's version number (2 bytes), the 12-byte serial
// (padded with NUL bytes), then the creation and modification times.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// The serial of the disc mounted at `mountPoint` (a POSIX folder): 0 with at
// most 12 characters (up to the first NUL byte); -43 when the information
// file is not there, -36 when it cannot be read or is too short, -1 when it
// is no Photo CD information file. The serial is empty unless the read
// succeeded.
SInt16 PcdReadDiscSerialAt(Str255& serial, const char* mountPoint);

// The mount point of the file system that holds `path`: the highest folder
// above it on the same device.
std::string PcdMountPointOf(const std::string& path);

// The same for a volume reference number: the one volume of the file layer
// is the root folder "/".
SInt16 PcdReadDiscSerial(Str255& serial, SInt16 vRefNum);
