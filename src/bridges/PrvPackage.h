// The folders of the application package and whole-file mapping.
//
// The package is laid out around the running executable: the executable's
// folder (the package's "MacOS" folder) may hold "plugs", the folder of the
// outside command-line tools; its parent (the package's contents folder)
// holds "Frameworks" and "Resources". Installed, <prefix>/bin holds the
// executable and <prefix>/share/pixvane is the contents folder. Folder results are FSSpecs
// of the folder itself: volume and the folder's directory id, empty name.
#pragma once

#include <functional>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The tool folder: "plugs" beside the executable, else the contents folder's
// "Frameworks". 0, or the status of the failed last lookup (fnfErr when
// neither exists; the FSSpec is then not to be used).
OSErr PrvGetHelperFolderSpec(FSSpec& spec);
// The contents folder's "Resources". 0, or the status of the failed lookup.
OSErr PrvGetResourcesFolderSpec(FSSpec& spec);

// Maps the whole file read-only. The address is nil and the length 0 first;
// on success they give the mapping, which stays valid until PrvUnmapFile.
// Returns 0, the status of turning the FSSpec into a path, or the
// system error number of the mapping (EINVAL for an empty file, EFBIG for a
// file of 2 GB or more, EISDIR for a folder).
//
// Another program may shorten the file while it is mapped. Reading the
// mapping past the file's new end never ends the program: that part of the
// mapping reads as zeros from then on, and PrvMappedFileStatus and
// PrvUnmapFile answer EIO, so that what was read is not taken for the file.
SInt32 PrvMapFileSpec(const FSSpec& spec, const UInt8*& address, SInt32& length);
// 0 while everything read of the mapping at `address` came from the file;
// EIO once a read met the end of a file cut short meanwhile.
SInt32 PrvMappedFileStatus(const UInt8* address);
// Unmaps a mapping made by PrvMapFileSpec and sets the address to nil. Only
// mappings made there are unmapped, with the length they were made with;
// any other address gives EINVAL and is left alone. A nil address gives 0.
// EIO: unmapped, but the file was cut short while it was read
// (PrvMappedFileStatus).
SInt32 PrvUnmapFile(const UInt8*& address, SInt32 length);

namespace pv::bridges {

// The POSIX path of the running program's executable file.
OSErr ApplicationExecutablePath(std::string& path);
// Test hook: the executable path to report instead ("" restores the real one).
void SetApplicationExecutablePathForTesting(const std::string& path);
// Test hook: called with the file's path right after each successful
// PrvMapFileSpec, before the caller reads the mapping (nullptr: none).
void SetMappedFileHookForTesting(std::function<void(const std::string& path)> hook);

// The executable's folder and the package's contents folder: the parent of
// the executable's folder, or for an installed program (its folder named
// "bin") that parent's "share/pixvane" when that folder exists.
OSErr ApplicationFolderPath(std::string& path);
OSErr PackageContentsPath(std::string& path);

// The FSSpec of an existing folder given by its path: volume, the
// folder's own directory id and an empty name. fnfErr when nothing is there,
// dirNFErr when the item is no folder.
OSErr FolderSpecOfPath(const std::string& path, FSSpec& spec);

}  // namespace pv::bridges
