// The folders of the application package and whole-file mapping.
//
// The package is laid out around the running executable: the executable's
// folder (the package's "MacOS" folder) may hold "plugs", the folder of the
// outside command-line tools; its parent (the package's contents folder)
// holds "Frameworks" and "Resources". Installed, <prefix>/bin holds the
// executable and <prefix>/share/pixvane is the contents folder. Folder results are FSSpecs
// of the folder itself: volume and the folder's directory id, empty name.
#pragma once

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
SInt32 PrvMapFileSpec(const FSSpec& spec, const UInt8*& address, SInt32& length);
// Unmaps a mapping made by PrvMapFileSpec and sets the address to nil. Only
// mappings made there are unmapped, with the length they were made with;
// any other address gives EINVAL and is left alone. A nil address gives 0.
SInt32 PrvUnmapFile(const UInt8*& address, SInt32 length);

namespace pv::bridges {

// The POSIX path of the running program's executable file.
OSErr ApplicationExecutablePath(std::string& path);
// Test hook: the executable path to report instead ("" restores the real one).
void SetApplicationExecutablePathForTesting(const std::string& path);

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
