// Folder tree mirroring and folder copy (see FolderMirror.h).
#include "browser/FolderMirror.h"

#include <sys/stat.h>

#include <set>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvSystemHelpers.h"

namespace {

constexpr int kTiefemax = 128;  // folders nested deeper are not walked

struct Spiegelung {
    FSSpec* quellen;
    FSSpec* ziele;
    SInt32& anzahl;
    SInt32 kapazitaet;
    SInt16 zielvolume;
    std::set<SInt32> gemacht;  // folders this walk made

    // False once the lists are full: the whole walk ends.
    bool Ordner(SInt16 volume, SInt32 ordnerid, SInt32 zielordner, int tiefe) {
        if (tiefe > kTiefemax) return true;
        for (SInt16 index = 1; index > 0; ++index) {
            CInfoPBRec pb{};
            Str63 name;
            pb.hFileInfo.ioNamePtr = name;
            pb.hFileInfo.ioVRefNum = volume;
            pb.hFileInfo.ioDirID = ordnerid;
            pb.hFileInfo.ioFDirIndex = index;
            if (PBGetCatInfoSync(&pb) != noErr) return true;  // past the last item
            if (!(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask)) {
                if (anzahl >= kapazitaet) return false;
                FSSpec& q = quellen[anzahl];
                const OSErr fehler = FSMakeFSSpec(volume, ordnerid, name, &q);
                FSSpec& z = ziele[anzahl];
                z = q;
                z.vRefNum = zielvolume;
                z.parID = zielordner;
                ++anzahl;
                if (fehler != noErr && fehler != fnfErr) return true;  // ends this folder's walk
                continue;
            }
            const SInt32 unterordner = pb.dirInfo.ioDrDirID;
            if (gemacht.count(unterordner)) continue;
            FSSpec neu{};
            FSMakeFSSpec(zielvolume, zielordner, name, &neu);
            SInt32 neuid = 0;
            if (FSpDirCreate(&neu, 0, &neuid) != noErr) continue;  // skipped with all it holds
            gemacht.insert(neuid);
            FSSpec quelle{};
            FSMakeFSSpec(volume, ordnerid, name, &quelle);
            HFSUniStr255 langname{};
            SInt32 vorhanden = 0;
            if (PrvGetLongName(quelle, langname, vorhanden, nullptr) == noErr && vorhanden && langname.length > 0)
                PrvRenameUnicode(neu, langname, 0);
            if (!Ordner(volume, unterordner, neuid, tiefe + 1)) return false;
        }
        return true;
    }
};

}  // namespace

void Prvenumerate(SInt16 volume, SInt32 ordnerid, FSSpec* quellen, FSSpec* ziele, SInt32& anzahl, SInt32 zielordner,
                  SInt16 zielvolume, SInt32 kapazitaet) {
    if (!quellen || !ziele || anzahl < 0) return;
    Spiegelung s{quellen, ziele, anzahl, kapazitaet, zielvolume, {}};
    s.gemacht.insert(zielordner);
    s.Ordner(volume, ordnerid, zielordner, 0);
}

bool Prvcopyfolderwithcontent(FSSpec quelle, FSSpec ziel) {
    // The target folder's own FSSpec, made from its path so that a
    // folder of any name (also past 31 bytes) is found.
    std::string ordnerpfad, quellpfad;
    FSSpec ordner{};
    if (pv::files::DirIDToPath(ziel.parID, ordnerpfad) != noErr) return false;
    if (pv::files::PathToSpec(ordnerpfad, ordner) != noErr) return false;
    if (pv::files::SpecToPath(quelle, quellpfad) != noErr) return false;
    // A folder at the target is never replaced.
    const std::string name = quellpfad.substr(quellpfad.rfind('/') + 1);
    struct stat st {};
    const std::string zielpfad = (ordnerpfad == "/" ? std::string() : ordnerpfad) + "/" + name;
    if (lstat(zielpfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && zielpfad != quellpfad) return false;
    return PrvCopyObjectReplacing(quelle, ordner) == noErr;
}
