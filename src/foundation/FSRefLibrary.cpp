/*
 * Converts between FSRef, FSSpec and POSIX paths, walks folder trees, and moves, renames and
 * exchanges file system objects. The short functions check their pointers and clear their outputs
 * before calling the File Manager. Moving with a new name and exchanging both go through temporary
 * names that are free in both folders, and on failure they undo the finished steps and return the
 * error that stopped them. The folder walk passes one Walk record down through its recursion,
 * which carries the settings, the depth, the stop flag and the result.
 */
#include "foundation/FSRefLibrary.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text/TextEncoding.h"

namespace {

// Temporary names of the move and exchange functions: 8 upper-case
// hexadecimal digits of a counter that starts at this value on every call.
constexpr UInt32 kFirstTemporaryCounter = 0x50560000;

// There is no terminating zero; the length 8 is passed along wherever these units are used.
struct TemporaryName {
    UniChar units[8];
};

TemporaryName MakeTemporaryName(UInt32 counter) {
    static const char kDigits[] = "0123456789ABCDEF";
    TemporaryName n{};
    // Takes the digits from the highest four bits down: the shift is 28 for the first and 0 for
    // the last, so 0x5056000A becomes "5056000A".
    for (int i = 0; i < 8; ++i) n.units[i] = static_cast<UniChar>(kDigits[(counter >> (28 - 4 * i)) & 0xF]);
    return n;
}

// Finds a temporary name free in both folders; counter continues from where
// it stands and is left after the name found.
OSErr FindTemporaryName(const FSRef& folder1, const FSRef& folder2, UInt32& counter, TemporaryName& name) {
    // Here fnfErr is the wanted answer: it means the name is free. A name taken in either folder
    // moves on to the next counter value, and any other error ends the search, since it says
    // nothing about the name.
    for (;;) {
        // The counter advances even for a name that turns out to be free, so a second search gets
        // a different name although nothing has been created under the first.
        name = MakeTemporaryName(counter++);
        FSRef probe;
        OSErr err = FSMakeFSRefUnicode(&folder1, 8, name.units, kTextEncodingUnknown, &probe);
        if (err == noErr) continue;
        if (err != fnfErr) return err;
        err = FSMakeFSRefUnicode(&folder2, 8, name.units, kTextEncodingUnknown, &probe);
        if (err == noErr) continue;
        if (err != fnfErr) return err;
        return noErr;
    }
}

// Whether the two items lie on different disks. Every mounted disk is the
// one volume here, so the volume numbers of the catalog information alike
// tell nothing; the devices of the items do.
bool OnDifferentDisks(const FSRef& ref1, const FSRef& ref2) {
    std::string path1, path2;
    struct stat st1 {}, st2 {};
    // If a path or its status cannot be had, the items count as being on one disk, and the file
    // operations that follow report their own errors. lstat looks at a symbolic link itself, not
    // at its target.
    if (pv::files::RefToPath(ref1, path1) != noErr || pv::files::RefToPath(ref2, path2) != noErr) return false;
    if (lstat(path1.c_str(), &st1) != 0 || lstat(path2.c_str(), &st2) != 0) return false;
    return st1.st_dev != st2.st_dev;
}

// State shared by all levels of one walk. Each level overwrites result, and quit, once set by the
// callback, ends the loops of all levels above.
struct Walk {
    ItemCount maxLevels = 0;
    ItemCount currentLevel = 0;
    FSCatalogInfoBitmap whichInfo = 0;
    bool wantSpec = false;
    bool wantName = false;
    PrvIterateFilterProcPtr callback = nullptr;
    void* userData = nullptr;
    bool quit = false;
    OSErr result = noErr;
    std::vector<UInt32> descent;  // node ids of the folders being walked
};

// Visits a folder's items one by one and goes down into a subfolder right after the callback has
// seen it, before its next sibling.
void WalkLevel(Walk& w, const FSRef& folder) {
    // A limit of 0 means no limit. With a limit of 1 the top level raises currentLevel to 1, so
    // the calls for its subfolders return here and leave the result as it was.
    if (w.maxLevels != 0 && w.currentLevel >= w.maxLevels) return;
    FSIterator iterator = nullptr;
    w.result = FSOpenIterator(&folder, kFSIterateFlat, &iterator);
    if (w.result != noErr) return;
    ++w.currentLevel;
    do {
        ItemCount actual = 0;
        Boolean changed = false;
        FSCatalogInfo info;
        FSRef ref;
        FSSpec spec;
        HFSUniStr255 name;
        w.result = FSGetCatalogInfoBulk(iterator, 1, &actual, &changed, w.whichInfo, &info, &ref,
                                        w.wantSpec ? &spec : nullptr, w.wantName ? &name : nullptr);
        // The end of the folder can be reported together with a last item, so the item count
        // decides whether there is something to pass on.
        if ((w.result == noErr || w.result == errFSNoMoreItems) && actual != 0) {
            w.quit = w.callback(changed, w.currentLevel, &info, &ref, w.wantSpec ? &spec : nullptr,
                                w.wantName ? &name : nullptr, w.userData);
            if (!w.quit && (info.nodeFlags & kFSNodeIsDirectoryMask)) {
                FSCatalogInfo idInfo;
                UInt32 id = 0;
                if (FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &idInfo, nullptr, nullptr, nullptr) == noErr)
                    id = idInfo.nodeID;
                bool seen = false;
                // Only the folders on the way down to this one are compared. That stops a folder
                // that leads back into itself from being walked without end, while one met again
                // on another branch is still walked.
                for (UInt32 d : w.descent) seen = seen || d == id;
                if (!seen) {
                    // The nested call overwrites w.result, so this level's own answer is kept to
                    // tell afterwards whether its items were used up.
                    const OSErr levelResult = w.result;
                    w.descent.push_back(id);
                    WalkLevel(w, ref);
                    w.descent.pop_back();
                    // A folder that cannot be read is skipped; the walk of
                    // this level goes on.
                    if (w.result == afpAccessDenied) w.result = noErr;
                    // The last item came with the end of this level: the
                    // level ends after its folder was walked.
                    if (w.result == noErr && levelResult == errFSNoMoreItems) w.result = errFSNoMoreItems;
                }
            }
        }
    } while (w.result == noErr && !w.quit);
    // Reaching the end is the normal outcome and is reported as success, as is a refusal of access
    // while listing. Other errors stay in the result and also end the levels above.
    if (w.result == errFSNoMoreItems || w.result == afpAccessDenied) w.result = noErr;
    --w.currentLevel;
    // Every level that opened an iterator gets here, including after an error or a stop by the
    // callback.
    FSCloseIterator(iterator);
}

// Catalog information that an exchange swaps between the two objects:
// everything but the contents and their modification dates.
constexpr FSCatalogInfoBitmap kExchangedInfo = kFSCatInfoCreateDate | kFSCatInfoAccessDate | kFSCatInfoBackupDate |
                                              kFSCatInfoPermissions | kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo |
                                              kFSCatInfoNodeFlags | kFSCatInfoTextEncoding;

}  // namespace

// The spec is cleared beforehand, so a volume number still 0 after a successful call shows that it
// was not filled in.
OSErr PrvRefToSpec(const FSRef* ref, FSSpec* spec) {
    if (!ref || !spec) return paramErr;
    *spec = FSSpec{};
    const OSErr err = FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);
    if (err != noErr) return err;
    // No FSSpec could be made of the object.
    if (spec->vRefNum == 0) return bdNamErr;
    return noErr;
}

// Takes the way through an FSSpec. FSMakeFSSpec reports fnfErr for an item that does not exist,
// and that is passed on, so a reference is made only for an existing object.
OSErr PrvSpecToRef(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSRef* ref) {
    if (!ref) return paramErr;
    *ref = FSRef{};
    FSSpec spec;
    const OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
    if (err != noErr) return err;
    return FSpMakeFSRef(&spec, ref);
}

// isFolder becomes true only when both conversions succeed; after a failure it is false and the
// spec does not hold a usable object.
OSErr PrvPathToSpec(const char* path, FSSpec* spec, Boolean* isFolder) {
    if (isFolder) *isFolder = false;
    if (!spec) return paramErr;
    *spec = FSSpec{};
    if (!path) return paramErr;
    FSRef ref;
    Boolean folder = false;
    OSErr err = static_cast<OSErr>(FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, &folder));
    if (err != noErr) return err;
    err = PrvRefToSpec(&ref, spec);
    if (err == noErr && isFolder) *isFolder = folder;
    return err;
}

OSErr PrvSpecToPosixPath(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, char* path, UInt32 bufferSize) {
    if (!path || bufferSize == 0) return paramErr;
    path[0] = 0;
    FSRef ref;
    OSErr err = PrvSpecToRef(vRefNum, dirID, name, &ref);
    if (err != noErr) return err;
    err = static_cast<OSErr>(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), bufferSize));
    // A failed conversion may have left part of a path in the buffer; the caller gets an empty
    // string instead.
    if (err != noErr) path[0] = 0;
    return err;
}

// Writes a Pascal string, so the buffer needs a length byte plus up to 27 characters for a volume
// or 31 for another object. The length byte stays 0 after an error, and units may be null only
// when length is 0.
OSStatus PrvUnicodeNameToText(UniCharCount length, const UniChar* units, TextEncoding hint, Boolean isVolumeName,
                              StringPtr name) {
    if (!name) return paramErr;
    name[0] = 0;
    if (length == 0) return noErr;
    if (!units) return paramErr;
    // The system script of this system is Roman: an unknown hint becomes Mac
    // Roman.
    if (hint == kTextEncodingUnknown) hint = kTextEncodingMacRoman;
    // Only the low 16 bits, the base encoding, are compared, so variants of Mac Roman are accepted
    // too.
    if ((hint & 0xFFFF) != kTextEncodingMacRoman) return kTECNoConversionPathErr;
    bool lossless = true;
    // The question mark never reaches the caller: a name with a character outside Mac Roman is
    // refused as a whole rather than altered.
    const std::string text = pv::text::Utf16ToMacRoman(
        std::u16string_view(reinterpret_cast<const char16_t*>(units), length), '?', &lossless);
    if (!lossless) return kTECUnmappableElementErr;
    const std::size_t limit = isVolumeName ? 27 : 31;
    if (text.size() > limit) return kTECOutputBufferFullStatus;
    name[0] = static_cast<unsigned char>(text.size());
    std::memcpy(name + 1, text.data(), text.size());
    return noErr;
}

OSErr PrvGetParentRef(const FSRef* ref, FSRef* parentRef) {
    if (!ref || !parentRef) return paramErr;
    const FSRef item = *ref;  // the caller may pass one variable for both
    *parentRef = FSRef{};
    return FSGetCatalogInfo(&item, kFSCatInfoNone, nullptr, nullptr, nullptr, parentRef);
}

OSErr PrvGetRefName(const FSRef* ref, HFSUniStr255* name) {
    if (!ref || !name) return paramErr;
    *name = HFSUniStr255{};
    return FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, name, nullptr, nullptr);
}

OSErr PrvIterateFolder(const FSRef* container, ItemCount maxLevels, FSCatalogInfoBitmap whichInfo, Boolean wantSpec,
                       Boolean wantName, PrvIterateFilterProcPtr callback, void* userData) {
    if (!container || !callback) return paramErr;
    Walk w;
    w.maxLevels = maxLevels;
    // WalkLevel needs the node flags to recognise folders, so they are fetched even if the caller
    // did not ask for them.
    w.whichInfo = whichInfo | kFSCatInfoNodeFlags;
    w.wantSpec = wantSpec;
    w.wantName = wantName;
    w.callback = callback;
    w.userData = userData;
    FSCatalogInfo info;
    // The starting folder counts as part of the descent, so a subfolder that leads back to it is
    // not walked again.
    if (FSGetCatalogInfo(container, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr) == noErr)
        w.descent.push_back(info.nodeID);
    WalkLevel(w, *container);
    // A walk stopped by the callback is not an error in itself; the caller has to remember the
    // reason through userData.
    return w.result;
}

OSErr PrvMoveRenameObject(const FSRef* ref, const FSRef* destDirectory, UniCharCount nameLength, const UniChar* name,
                          TextEncoding textEncodingHint, FSRef* newRef) {
    if (!ref || !destDirectory || !newRef) return paramErr;
    const FSRef item = *ref;  // the caller may pass one variable for both
    // From here on ref means the local copy, because newRef is written before the object has been
    // read for the last time.
    ref = &item;
    *newRef = item;
    FSCatalogInfo destInfo;
    OSErr err = FSGetCatalogInfo(destDirectory, kFSCatInfoNodeFlags | kFSCatInfoVolume | kFSCatInfoNodeID, &destInfo,
                                 nullptr, nullptr, nullptr);
    if (err != noErr) return err;
    if (!(destInfo.nodeFlags & kFSNodeIsDirectoryMask)) return dirNFErr;
    FSCatalogInfo info;
    // The old name, parent and text encoding are collected now because the undo at the end needs
    // them.
    HFSUniStr255 originalName;
    FSRef originalParent;
    err = FSGetCatalogInfo(ref, kFSCatInfoVolume | kFSCatInfoParentDirID | kFSCatInfoTextEncoding, &info,
                           &originalName, nullptr, &originalParent);
    if (err != noErr) return err;
    if (info.volume != destInfo.volume || OnDifferentDisks(item, *destDirectory)) return diffVolErr;

    // Without a name this is a plain move, and nothing at all if the object already lies in the
    // destination.
    if (!name) {
        if (info.parentDirID == destInfo.nodeID) return noErr;
        return FSMoveObject(ref, destDirectory, newRef);
    }
    if (info.parentDirID == destInfo.nodeID)
        return FSRenameUnicode(ref, nameLength, name, textEncodingHint, newRef);

    UInt32 counter = kFirstTemporaryCounter;
    TemporaryName temporary;
    // With both folder and name changing, either order could hit an existing item: the old name
    // may be taken in the destination, the new one in the source. For example, "A" is to become
    // "B" in a folder that has its own "A". The temporary name is free in both, so only the last
    // rename can meet a clash.
    err = FindTemporaryName(originalParent, *destDirectory, counter, temporary);
    if (err != noErr) return err;
    err = FSRenameUnicode(ref, 8, temporary.units, kTextEncodingUnknown, newRef);
    if (err != noErr) return err;
    err = FSMoveObject(newRef, destDirectory, newRef);
    if (err == noErr) {
        err = FSRenameUnicode(newRef, nameLength, name, textEncodingHint, newRef);
        if (err == noErr) return noErr;
        // The move succeeded but the final name was refused, so the object goes back to its old
        // folder before it gets its old name again.
        FSMoveObject(newRef, &originalParent, newRef);
    }
    // Reached after a failed move as well as after a failed final rename. The results of the undo
    // are ignored, and err still holds the cause.
    FSRenameUnicode(newRef, originalName.length, originalName.unicode, info.textEncodingHint, newRef);
    return err;
}

OSErr PrvExchangeObjects(const FSRef* ref1, const FSRef* ref2, FSRef* newRef1, FSRef* newRef2) {
    if (!ref1 || !ref2 || !newRef1 || !newRef2) return paramErr;
    const FSRef item1 = *ref1, item2 = *ref2;  // the outputs may be the inputs' variables
    ref1 = &item1;
    ref2 = &item2;
    *newRef1 = item1;
    *newRef2 = item2;
    FSCatalogInfo volumeInfo;
    OSErr err = FSGetCatalogInfo(ref1, kFSCatInfoVolume, &volumeInfo, nullptr, nullptr, nullptr);
    if (err != noErr) return err;
    GetVolParmsInfoBuffer parms;
    // A volume that can exchange objects does the work itself; newRef1 and newRef2 then remain the
    // references passed in.
    if (FSGetVolumeParms(volumeInfo.volume, &parms, sizeof parms) == noErr && parms.vMVersion > 2 &&
        (parms.vMExtendedAttributes & (1 << bSupportsFSExchangeObjects)))
        return FSExchangeObjects(ref1, ref2);

    const FSCatalogInfoBitmap wanted = kExchangedInfo | kFSCatInfoVolume | kFSCatInfoParentDirID;
    FSCatalogInfo info1, info2;
    HFSUniStr255 name1, name2;
    FSRef parent1, parent2;
    err = FSGetCatalogInfo(ref1, wanted, &info1, &name1, nullptr, &parent1);
    if (err == noErr) err = FSGetCatalogInfo(ref2, wanted, &info2, &name2, nullptr, &parent2);
    if (err != noErr) return err;
    // Combining the flags finds a folder on either side; only files are exchanged.
    if ((info1.nodeFlags | info2.nodeFlags) & kFSNodeIsDirectoryMask) return notAFileErr;
    if (info1.volume != info2.volume || OnDifferentDisks(item1, item2)) return diffVolErr;

    UInt32 counter = kFirstTemporaryCounter;
    TemporaryName temporary1, temporary2;
    err = FindTemporaryName(parent1, parent2, counter, temporary1);
    // Goes on with the same counter, so the second temporary name differs from the first although
    // no object bears that one yet.
    if (err == noErr) err = FindTemporaryName(parent1, parent2, counter, temporary2);
    if (err != noErr) return err;

    const bool sameFolder = info1.parentDirID == info2.parentDirID;
    int done = 0;  // steps finished, for the undo
    // Both objects take temporary names before either moves, so that neither blocks the other: two
    // files called "A" in different folders could not cross under their own names.
    err = FSRenameUnicode(ref1, 8, temporary1.units, kTextEncodingUnknown, newRef1);
    if (err == noErr) {
        ++done;  // 1: object 1 renamed
        err = FSRenameUnicode(ref2, 8, temporary2.units, kTextEncodingUnknown, newRef2);
    }
    if (err == noErr) {
        ++done;  // 2: object 2 renamed
        if (!sameFolder) {
            err = FSMoveObject(newRef1, &parent2, newRef1);
            if (err == noErr) {
                ++done;  // 3: object 1 moved
                err = FSMoveObject(newRef2, &parent1, newRef2);
            }
        } else {
            // Within one folder there is nothing to move, but the step is counted so that the
            // later numbers mean the same in both cases; the undo checks sameFolder before moving.
            ++done;
        }
    }
    if (err == noErr) {
        ++done;  // 4: object 2 moved
        // Each object receives the information read from the other, so dates, permissions and
        // Finder data stay with the place while the contents change over.
        err = FSSetCatalogInfo(newRef1, kExchangedInfo, &info2);
        if (err == noErr) err = FSSetCatalogInfo(newRef2, kExchangedInfo, &info1);
    }
    if (err == noErr) {
        ++done;  // 5: catalog information exchanged
        err = FSRenameUnicode(newRef1, name2.length, name2.unicode, info2.textEncodingHint, newRef1);
    }
    if (err == noErr) {
        ++done;  // 6: object 1 has its new name
        err = FSRenameUnicode(newRef2, name1.length, name1.unicode, info1.textEncodingHint, newRef2);
    }
    if (err == noErr) {
        // At this point object 1 stands in place 2 under name 2, and object 2 in place 1. After
        // the swap newRef1 refers to what now lies where the first file was, and newRef2 to the
        // other.
        std::swap(*newRef1, *newRef2);
        return noErr;
    }
    // Undo what was done, in reverse order; failures of the undo are ignored.
    if (done >= 6) FSRenameUnicode(newRef1, 8, temporary1.units, kTextEncodingUnknown, newRef1);
    if (done >= 4) {
        // Done from step 4 on, since setting the information may have failed after only the first
        // of the two objects.
        FSSetCatalogInfo(newRef1, kExchangedInfo, &info1);
        FSSetCatalogInfo(newRef2, kExchangedInfo, &info2);
    }
    // If moving object 2 failed, done is 3: this line is passed over, object 1 goes back to its
    // folder, and then both get their own names again.
    if (done >= 4 && !sameFolder) FSMoveObject(newRef2, &parent2, newRef2);
    if (done >= 3 && !sameFolder) FSMoveObject(newRef1, &parent1, newRef1);
    if (done >= 2) FSRenameUnicode(newRef2, name2.length, name2.unicode, info2.textEncodingHint, newRef2);
    if (done >= 1) FSRenameUnicode(newRef1, name1.length, name1.unicode, info1.textEncodingHint, newRef1);
    *newRef1 = *ref1;
    *newRef2 = *ref2;
    return err;
}
