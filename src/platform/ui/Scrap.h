// Scrap Manager stand-in: one current scrap per process that holds data by
// flavour type. ClearCurrentScrap starts a new scrap, and a ScrapRef taken
// before that no longer answers (badScrapRefErr), so comparing the ScrapRef
// tells whether the scrap has changed. A missing flavour answers noTypeErr.
// With a display the scrap is also the desktop's clipboard (X11 CLIPBOARD,
// display/Selection.h); headless it stays inside the process.
// (Carbon Scrap Manager interface.)
#pragma once

#include <vector>

#include "platform/MacTypes.h"

struct OpaqueScrapRef;
using ScrapRef = OpaqueScrapRef*;
using ScrapFlavorType = FourCharCode;
using ScrapFlavorFlags = UInt32;

enum : ScrapFlavorType {
    kScrapFlavorTypePicture = FourCC("PICT"),
    kScrapFlavorTypeText = FourCC("TEXT"),
    kScrapFlavorTypeTextStyle = FourCC("styl"),
    kScrapFlavorTypeSound = FourCC("snd "),
    kScrapFlavorTypeUnicode = FourCC("utxt"),
    kScrapFlavorTypeUTF16External = FourCC("ut16"),
    kScrapFlavorTypeUnicodeStyle = FourCC("ustl"),
    kScrapFlavorTypeTIFF = FourCC("TIFF"),
    kScrapFlavorTypePDF = FourCC("PDF "),
};

enum : ScrapFlavorFlags {
    kScrapFlavorMaskNone = 0,
    kScrapFlavorMaskSenderOnly = 1,
    kScrapFlavorMaskTranslated = 2,
};

// The current scrap as the application sees it (InScrap of the old calls).
inline const ScrapRef kScrapRefNone = nullptr;

struct ScrapFlavorInfo {
    ScrapFlavorType flavorType = 0;
    ScrapFlavorFlags flavorFlags = 0;
};

enum : OSErr {
    noTypeErr = -102,
    noScrapErr = -100,
    internalScrapErr = -4988,
    duplicateScrapFlavorErr = -4989,
    badScrapRefErr = -4990,
    processStateIncorrectErr = -4991,
    scrapPromiseNotKeptErr = -4992,
    noScrapPromiseKeeperErr = -4993,
    nilScrapFlavorDataErr = -4994,
    scrapFlavorFlagsMismatchErr = -4995,
    scrapFlavorSizeMismatchErr = -4996,
    illegalScrapFlavorFlagsErr = -4997,
    illegalScrapFlavorTypeErr = -4998,
    illegalScrapFlavorSizeErr = -4999,
};

OSStatus GetCurrentScrap(ScrapRef* scrap);
OSStatus ClearCurrentScrap();
// Adds a flavour to the scrap; a flavour already there is replaced.
// flavorSize < 0 or nil data with a positive size: paramErr.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags, Size flavorSize,
                        const void* flavorData);
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags* flavorFlags);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount);
// *byteCount in: room at destination; out: bytes copied (the smaller of the
// room and the flavour's size).
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination);
OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32* infoCount);
// *infoCount in: room in info; out: entries written, in the order the
// flavours were put.
OSStatus GetScrapFlavorInfoList(ScrapRef scrap, UInt32* infoCount, ScrapFlavorInfo info[]);
// Old single-scrap calls kept for code that still uses them.
long ZeroScrap();
long PutScrap(long length, ResType theType, const void* source);
// Copies the flavour into hDest (resized) and answers its length, or a
// negative error (noTypeErr).
long GetScrap(Handle hDest, ResType theType, long* offset);
OSStatus LoadScrap();
OSStatus UnloadScrap();

namespace pv::ui::detail {
// The scrap of the process as it stands, without asking the desktop's
// clipboard (the selection bridge serves other programs from it).
std::vector<ScrapFlavorType> LocalScrapFlavors();
bool LocalScrapFlavor(ScrapFlavorType type, std::vector<UInt8>& data);
// Empties the scrap (tests).
void ResetScrap();
// Number of times the scrap was cleared since the process started.
UInt32 ScrapGeneration();
}  // namespace pv::ui::detail
