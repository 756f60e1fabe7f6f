// Text and Unicode name conversions: between length-prefixed strings,
// Unicode names (a length and up to 255 UTF-16 units), UTF-16 buffers and
// string objects, with fixed fallback orders of encodings, and the Mac text
// encoding of the program's language. Conversions into a length-prefixed
// string use a buffer of 255 bytes (the length byte included, so at most 254
// characters). The system encoding of this system is Mac Roman.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"

// Encodings named by the conversions.
enum : TextEncoding {
    kPrvEncodingMacJapanese = 1,
    kPrvEncodingMacChineseTrad = 2,
    kPrvEncodingMacChineseSimp = 25,
};

// Converts with PrvUnicodeNameToText (hint unknown, not a volume name):
// hfsName gets at most 31 bytes, or stays empty with the failing status.
OSStatus PrvHFSUniStrToHFSName(const HFSUniStr255* uniName, StringPtr hfsName);
// The string in the given encoding; when that leaves it empty, in the system
// encoding; when still empty, in UTF-8. Returns whether the last conversion
// tried succeeded.
Boolean PrvCFStringToPString(CFStringRef string, StringPtr pString, CFStringEncoding encoding);
// The units up to the first zero unit (or maxCount), in the system encoding,
// else UTF-8.
void PrvUnicharsToPString(StringPtr pString, const UniChar* chars, CFIndex maxCount);
// New strings (the caller releases them); nil when nothing can be made.
CFStringRef PrvCreateCFStringFromUnichars(const UniChar* chars, CFIndex maxCount);
CFStringRef PrvCreateCFStringFromHFSUniStr(const HFSUniStr255* uniName);
CFStringRef PrvCreateCFStringWithChars(const UniChar* chars, CFIndex count);
// A byte-order mark is not interpreted.
CFStringRef PrvCreateCFStringWithBytes(const UInt8* bytes, CFIndex length, CFStringEncoding encoding);
CFStringRef PrvCreateCFStringWithPString(ConstStr255Param pString, CFStringEncoding encoding);
// buffer receives zero-terminated UTF-8, cut to whole characters that fit in
// bufferSize; length is the number of bytes before the zero.
void PrvCFStringToUTF8(CFStringRef string, char* buffer, CFIndex bufferSize, CFIndex* length);
// count: the capacity on entry, min(capacity, string length) on return.
void PrvCFStringGetUnichars(CFStringRef string, UniChar* buffer, CFIndex* count);
// The string's units, cut to 255.
void PrvCFStringToHFSUniStr(CFStringRef string, HFSUniStr255* uniName);
// Read as UTF-8 when that encoding is passed, else in the system encoding;
// length 0 when the string cannot be made.
void PrvPStringToHFSUniStr(ConstStr255Param pString, HFSUniStr255* uniName, CFStringEncoding encoding);
// Shortens a name whose disk form (UTF-8) is longer than a folder entry may
// be (255 bytes): characters go from the end of its stem, whole characters
// only (never half a surrogate pair, never a combining mark without its base),
// and its extension (a last dot followed by at most 16 units) stays. A name
// that fits is left as it is. True when the name was shortened.
bool PrvFitNameToDisk(HFSUniStr255* uniName);
// Mac Roman, else the system encoding, else UTF-8 (the first not empty).
void PrvHFSUniStrToPString(const HFSUniStr255* uniName, StringPtr pString);
// The text of a length-prefixed string made as the conversions above make
// them (Mac Roman when the text has a Mac Roman form, else UTF-8), as UTF-8:
// bytes that are UTF-8 of a text Mac Roman cannot hold are that text, any
// other bytes are Mac Roman.
std::string PrvPStringTextToUTF8(std::string_view bytes);
// Deletes the dot and the old extension (its last oldExtensionLength + 1
// characters) when oldExtensionLength > 0, then appends newExtension. The
// string objects of this system are immutable: *string is replaced by the new
// string (the old one is released).
void PrvReplaceExtension(CFStringRef* string, CFIndex oldExtensionLength, CFStringRef newExtension);
// 1 Mac Japanese, 2 Mac simplified Chinese, 3 Mac traditional Chinese; any
// other language the system encoding.
TextEncoding PrvEncodingForLanguage(SInt16 language);
