// Finder comments of files and the POSIX path of a file's parent folder.
#include "fileio/FinderComments.h"

#include <vector>

#include "bridges/PrvFinderComments.h"
#include "bridges/PrvSpotlight.h"
#include "foundation/FSRefLibrary.h"
#include "bridges/PosixPath.h"

namespace {

// The file's POSIX path from volume, folder and name (cut to 63 bytes); false
// when no path can be made. The file itself need not exist.
bool Pfadmachen(SInt16 volume, SInt32 ordner, const Str255& name, std::vector<char>& pfad) {
    const Str63 kurz(name);
    FSSpec spec;
    const OSErr status = FSMakeFSSpec(volume, ordner, kurz, &spec);
    if (status != noErr && status != fnfErr) return false;
    pfad.assign(kPosixPathBufferSize, 0);
    return FSSpecToPOSIXPath(spec, pfad.data()) == noErr && pfad[0] != 0;
}

}  // namespace

SInt32 DTCommentHolen(SInt16 volume, SInt32 ordner, const Str255& name, char* puffer, SInt32& laenge,
                      SInt32 kapazitaet) {
    laenge = 0;
    if (!puffer || kapazitaet <= 0) return 0;
    puffer[0] = 0;
    std::vector<char> pfad;
    if (!Pfadmachen(volume, ordner, name, pfad)) return 0;
    // One byte stays free for the terminating NUL; a comment that does not
    // fit is cut before the first character that would not.
    SInt32 n = 0;
    if (PrvGetSpotlightComment(pfad.data(), puffer, n, kapazitaet - 1) != noErr || n < 0 || n > kapazitaet - 1) n = 0;
    puffer[n] = 0;
    laenge = n;
    return 0;
}

SInt32 DTCommentSichern(SInt16 volume, SInt32 ordner, const Str255& name, const char* kommentar, SInt32 laenge) {
    if (laenge <= 0 || !kommentar) return 0;
    std::vector<char> pfad;
    if (Pfadmachen(volume, ordner, name, pfad)) PrvSetFinderComment(pfad.data(), kommentar, laenge);
    return 0;
}

CFStringRef Getparentascf(const FSSpec& datei) {
    // The parent folder's own name and parent, by its directory id.
    Str63 ordnername;
    CInfoPBRec pb{};
    pb.dirInfo.ioNamePtr = ordnername;
    pb.dirInfo.ioVRefNum = datei.vRefNum;
    pb.dirInfo.ioDrDirID = datei.parID;
    pb.dirInfo.ioFDirIndex = -1;
    if (PBGetCatInfoSync(&pb) != noErr) return nullptr;
    FSRef ref;
    if (PrvSpecToRef(datei.vRefNum, pb.dirInfo.ioDrParID, ordnername, &ref) != noErr) return nullptr;
    std::vector<UInt8> pfad(kPosixPathBufferSize, 0);
    if (FSRefMakePath(&ref, pfad.data(), UInt32(pfad.size())) != noErr) return nullptr;
    return CFStringCreateWithCString(nullptr, reinterpret_cast<const char*>(pfad.data()), kCFStringEncodingUTF8);
}

extern "C" SInt32 PvDTCommentHolen(SInt16 volume, SInt32 ordner, const unsigned char* name, char* puffer,
                                   SInt32* laenge, SInt32 kapazitaet) {
    SInt32 n = 0;
    DTCommentHolen(volume, ordner, Str255(ConstStringPtr(name)), puffer, n, kapazitaet);
    if (laenge) *laenge = n;
    return 0;
}

extern "C" SInt32 PvDTCommentSichern(SInt16 volume, SInt32 ordner, const unsigned char* name, const char* kommentar,
                                     SInt32 laenge) {
    return DTCommentSichern(volume, ordner, Str255(ConstStringPtr(name)), kommentar, laenge);
}
