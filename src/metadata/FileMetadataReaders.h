// Reading the metadata of a file without decoding its image: the IPTC
// record, XMP packet and object, JPEG comment and a format code of JPEG,
// PNG, Photoshop and TIFF files (and of any file through its XMP sidecar),
// the XMP rating and colour label, a JPEG's EXIF segment, JFIF density and
// frame size. The format is decided by the file's first bytes; every read of
// the file's bytes goes through the bounded byte reader. Failures are
// silent: an unreadable or unrecognised file leaves the outputs empty. The
// routines keep no state and may run on any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// The file's IPTC record (from its IIM block, Photoshop resources, EXIF and
// XMP), its XMP packet (in the file, else in its sidecar) and the object
// parsed from it, its first JPEG comment, and the format code 'JPEG',
// 'TIFF', 'PNGf', '8BPS', 'RAW ' (the packet came from a sidecar) or 0.
// Every output is set (nil or 0 when nothing was found); the caller owns and
// releases what it gets (Exitiptchdl, DisposeHandle, XMPDispose).
void ReadFileMetadata(const FSSpec& datei, Handle& iptc, Handle& xmpPacket, void*& xmpObject, Handle& comment,
                      OSType& format);
// What ReadFileMetadata gives for one file, released together when it goes
// (a member set to nil is kept by whoever took it).
struct FileMetadata {
    explicit FileMetadata(const FSSpec& datei);
    ~FileMetadata();
    FileMetadata(const FileMetadata&) = delete;
    FileMetadata& operator=(const FileMetadata&) = delete;
    Handle iptc = nullptr;
    Handle xmpPacket = nullptr;
    void* xmpObject = nullptr;
    Handle comment = nullptr;
    OSType format = 0;
};
// The same for the batch's metadata step, which keeps nothing: says whether
// an IPTC record and an XMP packet were found; false when the file could
// not be read.
bool ReadFileMetadata(const FSSpec& datei, bool& hatiptc, bool& hatxmp);

// The XMP rating (0 to 5) and colour label (1 Gray, 2 Green, 3 Purple,
// 4 Blue, 5 Yellow, 6 Red, 7 Orange; else 0) of the file or its sidecar.
void ReadXMPRatingAndLabel(const FSSpec& datei, SInt32& rating, SInt32& label);

// A short description of a JPEG or TIFF file for the browser ("JPEG (RGB)",
// "TIFF (CMYK LZW PC)"; empty for other files), its horizontal resolution
// in dots per inch (left as it was when the file names none) and, when
// `profileName` is given, the name of its embedded ICC profile (empty for
// none).
void GetFileFormatInfo(const FSSpec& datei, Str255& description, SInt32& xResolution, Str255* profileName);

// A JPEG's first "Exif" APP1 segment (from "Exif" on) in a new handle; nil
// when it has none.
void ReadEXIFSegmentHandle(const FSSpec& datei, Handle& segment);
// A JPEG's JFIF X density; 0 when it has none.
void GetJFIFDensity(const FSSpec& datei, SInt32& density);
// A JPEG's baseline (SOF0) frame size; both 0 when it has none.
void GetJPEGFrameSize(const FSSpec& datei, SInt32& width, SInt32& height);

namespace pv::metadata::detail {

// What the format walks found in a file's bytes.
struct FoundMetadata {
    OSType format = 0;
    std::string xmp;      // the packet, without any identifier
    std::string comment;  // the first JPEG comment
    bool hasComment = false;
};

// Walks the bytes of a JPEG, PNG, Photoshop or TIFF file for its XMP
// packet, IPTC record (into `iptc`, made when nil) and comment.
// `withIptc` false skips the IPTC and comment.
void ScanMetadata(std::span<const UInt8> data, Handle& iptc, FoundMetadata& found, bool withIptc = true);

// GetFileFormatInfo on a file's bytes.
void FormatInfo(std::span<const UInt8> data, std::string& description, SInt32& xResolution, std::string* profileName);

}  // namespace pv::metadata::detail
