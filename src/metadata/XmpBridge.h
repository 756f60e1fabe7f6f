// The XMP bridge: the only place that touches XMP packets. It wraps the XMP
// toolkit (exempi) in plain entry points that take untyped object pointers
// and Memory Manager handles: parse a packet, make an empty object, move
// values between XMP and the EXIF and IPTC records, serialise an object into
// a packet handle, read and write the XMP of a file, and write a sidecar.
//
// The toolkit is initialised once for the life of the process and never shut
// down or stripped of namespaces while it runs; every call into it is
// serialised by one lock, since image loading and the browser's preview
// tasks reach the bridge from background threads. No toolkit error leaves
// the bridge: it is written as one diagnostic line ("The XMP toolkit
// returned an error (<entry>): ...") and the entry point returns its failure
// value or carries on with its next group of properties.
//
// Whoever receives an object from XMPInit, XMPInitEmpty, XMPInitAtPath, or
// from XMPFromEXIF and IPTCToXMP given a nil variable, releases it with
// XMPDispose. A packet handle's size is the packet's length (no terminating
// zero); a new packet handle replaces and disposes the caller's old one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct ExifInfo;
struct ExifFilledFields;

// Namespaces of the prefixes the bridge uses ("tiff", "exif", "dc",
// "photoshop", "xmp", "xmpRights", "Iptc4xmpCore", "mediapro"); nil for
// another prefix.
const char* XMPNamespaceOf(const char* prefix);

// Parses a serialised packet into a new object; nil on failure.
void* XMPInit(const void* data, SInt32 length);
// A new empty object; nil on failure.
void* XMPInitEmpty();
// Releases the object and sets the variable to nil; nil does nothing.
void XMPDispose(void*& xmp);

// Sets a simple property ("tiff:Make" with the namespace of its prefix).
void XMPSetValAsCString(void* xmp, const char* ns, const char* name, const char* value);
// Removes a simple property (nothing when it is absent).
void XMPDeleteVal(void* xmp, const char* ns, const char* name);
// Copies a simple property's value into the buffer of `size` bytes (cut to
// size - 1 bytes, always zero-terminated); true when the property exists.
bool XMPGetValAsCString(void* xmp, const char* ns, const char* name, char* buffer, std::size_t size);

// Turns an EXIF date "YYYY:MM:DD HH:MM:SS" in the buffer of `size` bytes
// (at least 26) into "YYYY-MM-DDTHH:MM:SS", with "+hh:mm" or "-hh:mm" when
// the offset in seconds is not 0. Any other text is left unchanged.
void ExifDateToXMPDate(char* text, std::size_t size, SInt32 offset);

// Adds the tiff: and exif: properties of the EXIF record's tags to the
// object (made when nil). `zeitzone` is the time-zone offset in seconds
// given to the dates.
void XMPFromEXIF(void*& xmp, ExifInfo* exif, SInt32 zeitzone);
// Adds EXIF tags from the object's tiff: and exif: properties (and its GPS
// position), allocating the record when needed. Tags the record already
// holds are kept as they are; dates are stored in EXIF's own form.
void XMPToEXIF(void* xmp, ExifInfo*& exif);
// Copies the object's Dublin Core, Photoshop, IPTC Core and catalogue
// properties into the IPTC record (made when nil). `confirmSetting` is the
// IPTC merge mode (0 ask per field, 1 replace, 2 keep), `kind` the context
// kind (1 batch, 2 slideshow, 4 browser never ask).
void XMPToIPTC(void*& xmp, Handle& iptc, SInt32 confirmSetting, SInt32 kind);
// The same, at the open of a file whose EXIF texts were copied into the
// record first: the fields `exifFilled` names count as empty (the XMP text
// replaces the camera's without asking).
void XMPToIPTC(void*& xmp, Handle& iptc, SInt32 confirmSetting, SInt32 kind, const ExifFilledFields* exifFilled);
// Merges every filled IPTC field into the object (made when nil): a filled
// field replaces its property, an empty one leaves the object's property as
// it is; then serialises the object into a new packet handle.
// With `dropExifTiff` set, the object's exif: and tiff: properties are
// removed first. The format name, width and height are not used.
void IPTCToXMP(void*& xmp, Handle iptc, Handle& paket, const Str255& formatname, SInt32 breite, SInt32 hoehe,
               SInt32 dropExifTiff);
// Removes from the object the properties of every IPTC field that is filled
// in `vorher` and empty in `nachher` (nil: every field empty), so that a
// field a user emptied does not come back from XMP (XMPToIPTC fills empty
// fields). Call before IPTCToXMP, which only merges filled fields.
void XMPDeleteClearedIPTC(void* xmp, Handle vorher, Handle nachher);
// Sets tiff:XResolution and tiff:YResolution to "<dpi>/1" and
// tiff:ResolutionUnit to 2, then serialises into a new packet handle. A nil
// object does nothing.
void ChangeXMPResolution(void* xmp, Handle& paket, SInt32 dpi);

// The XMP of the file at the path, read through the toolkit's file
// handlers; nil when it has none or cannot be read.
void* XMPInitAtPath(const char* path);
// Writes the object into the file at the path through the toolkit's file
// handlers when they can put XMP into it. Returns 1 in every case (as the
// callers expect); nothing is written for a nil object.
SInt32 XMPSaveToFile(void* xmp, const char* path);

// Writes `length` bytes of a packet as the sidecar file at `path`: into a
// new uniquely named temporary file in the same folder, renamed over the
// sidecar only when completely written. A folder standing at the path is
// never replaced. noErr, or the failure (nothing changed). The same writer
// as the storage places' own sidecars.
OSErr XMPWriteSidecar(const std::string& path, const void* packet, std::size_t length);

// The rating (0 to 5) and colour label (1 Gray, 2 Green, 3 Purple, 4 Blue,
// 5 Yellow, 6 Red, 7 Orange, else 0) of a packet, read through the toolkit
// whether they are written as elements or attributes. Both 0 when the
// packet cannot be parsed.
void XMPRatingAndLabelOfPacket(const void* data, std::size_t length, SInt32& rating, SInt32& label);

// ---- XMP in JPEG files
// The standard packet of a JPEG goes into one APP1 segment of at most this
// many bytes; a larger packet is split into it and an extended part.
inline constexpr std::size_t kXmpStandardPacketLimit = 65502;
// The APP1 payloads (identifiers included) that carry the packet in a JPEG
// file: the packet itself when it fits one segment; otherwise a standard
// packet holding xmpNote:HasExtendedXMP and the properties that fit, and the
// other properties as the extended part in chunks named by its MD5 GUID,
// its full length and each chunk's offset. A packet the toolkit cannot
// parse travels unchanged as the extended part. Empty for no packet.
std::vector<std::string> XMPJpegSegments(const void* packet, std::size_t length);
// The standard packet of a JPEG joined with its extended part into one
// packet (UTF-8, without xmpNote:HasExtendedXMP). False, `joined`
// untouched, when either part cannot be parsed.
bool XMPJoinExtended(const void* standard, std::size_t standardLength, const void* extended,
                     std::size_t extendedLength, std::string& joined);
