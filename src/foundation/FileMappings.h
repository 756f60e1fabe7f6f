// The application's file mappings: resource 'mapp' 128 lists the formats it
// registers with the desktop (file type, extension, entry name, MIME type),
// and `Interneteinstellungen` writes them as a shared-mime-info package and
// as the user's default-application choices.
//
// A 'mapp' record: the file type (4 characters), then the extension (a
// length byte and that many characters, no dot), the entry name and the MIME
// type (the same form), a flag byte, a further text (same form), a further
// 4-byte value and a pad byte, all read and the last four not used. Records
// are read until the data ends; a record cut short ends the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::mappings {

constexpr std::size_t kMostMappings = 201;

struct Mapping {
    OSType fileType = 0;
    std::string extension;  // with its leading "."
    std::string name;       // UTF-8
    std::string mimeType;
    bool present = false;   // an entry for its type exists already
};

// The records of the bytes, at most kMostMappings.
std::vector<Mapping> ReadMappings(const std::uint8_t* data, std::size_t size);
// Resource 'mapp' 128 of the application (empty when missing).
std::vector<Mapping> ApplicationMappings();
// The MIME types of the mappings, each once, in order; only well-formed
// "type/subtype" names.
std::vector<std::string> MimeTypes(const std::vector<Mapping>& mappings);
bool ValidMimeType(const std::string& type);

// The shared-mime-info package of the types the system's database lacks
// (Radiance and Paint Shop Pro images).
std::string MimePackage();

// mimeapps.list with our desktop entry added: with `replace` as the default
// application of each type (an earlier default goes) and as an added
// association; without, only as an added association. Other groups, lines
// and entries stay as they were.
std::string MergeMimeApps(const std::string& old, const std::vector<std::string>& types, const std::string& entry,
                          bool replace);

}  // namespace pv::mappings

// Registers the application's formats with the desktop (the preferences'
// file-mapping button with force true; false: only once per run and after
// alert 528). Alert 532 asks whether our entry replaces the default
// applications (button 2) or is added only.
void Interneteinstellungen(bool force);
