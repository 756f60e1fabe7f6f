// The standard open and save dialogs over Navigation Services.
#include "foundation/StandardFileDialogs.h"

#include <array>
#include <cstring>
#include <string>

#include "bridges/PrvNames.h"
#include "foundation/UpperServices.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"

namespace {

constexpr OSType kPixvaneSignature = FourCC("PXVN");

// The filter kinds: the first type that selects the kind, the file types it
// accepts, whether it hides names starting with "." (the test comes after the
// type test, so a dot-named file of an accepted type stays), and the
// accepted extensions (compared in upper case).
struct FilterKind {
    OSType firstType;
    std::array<OSType, 5> types;
    bool hidesDotNames;
    std::array<const char*, 7> extensions;
};

constexpr FilterKind kFilterKinds[] = {
    {FourCC(".gpx"), {}, true, {"GPX", "LOG", "TXT", "CSV"}},
    {FourCC("prof"), {FourCC("prof")}, true, {"ICC"}},
    {FourCC("TEXT"), {FourCC("TEXT")}, true, {"TXT"}},
    {FourCC("MPG3"),
     {FourCC("AIFF"), FourCC("M4A "), FourCC("M4P "), FourCC("MPEG"), FourCC("MPG3")},
     true,
     {"AIFF", "MP3", "AAC", "AIF", "AIFC", "M4P", "M4A"}},
    {FourCC("PALl"), {FourCC("PALl"), FourCC("8BCT")}, false, {"ACO", "PAL"}},
    {FourCC("TIFF"), {}, false, {"TIF", "TIFF", "PSD", "JPG"}},
};

const FilterKind* KindFor(OSType firstType) {
    for (const FilterKind& k : kFilterKinds)
        if (k.firstType == firstType) return &k;
    return nullptr;
}

// The item's name (Mac Roman): from its FSSpec, or for an item given only as
// an FSRef (a name too long for an FSSpec) from the catalog.
std::string ItemName(const NavFilterItem& item) {
    if (item.descriptorType == typeFSS) return std::string(reinterpret_cast<const char*>(&item.spec.name[1]), item.spec.name[0]);
    HFSUniStr255 uni;
    if (FSGetCatalogInfo(&item.ref, kFSCatInfoNone, nullptr, &uni, nullptr, nullptr) != noErr) return {};
    return pv::text::Utf16ToMacRoman(std::u16string(reinterpret_cast<const char16_t*>(uni.unicode), uni.length));
}

std::string UpperExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = char(pv::text::MacRomanToUpper(static_cast<UInt8>(c)));
    return ext;
}

CFStringRef PascalToCF(ConstStr255Param s) {
    return CFStringCreateWithPascalString(nullptr, s, kCFStringEncodingMacRoman);
}

// A proposed file name: Mac Roman, or UTF-8 when it names a file whose name
// Mac Roman cannot hold (the whole name in any script).
CFStringRef NameToCF(ConstStr255Param s) {
    const std::string_view bytes(reinterpret_cast<const char*>(s + 1), s[0]);
    const std::string utf8 = PrvPStringTextToUTF8(bytes);
    if (utf8 == pv::text::MacRomanToUtf8(bytes)) return PascalToCF(s);
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()), CFIndex(utf8.size()),
                                   kCFStringEncodingUTF8, false);
}

bool StandardFileDialogsEmpty(ConstStr255Param s) { return !s || s[0] == 0; }

// The first item of a confirmed reply as an FSSpec.
bool FirstSpec(const NavReplyRecord& reply, FSSpec* spec) {
    long count = 0;
    if (!reply.validRecord || NavReplyCountItems(&reply, &count) != noErr || count < 1) return false;
    if (NavReplyGetFSSpec(&reply, 1, spec) == noErr) return true;
    FSRef ref;
    if (NavReplyGetFSRef(&reply, 1, &ref) != noErr) return false;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr && spec->vRefNum != 0;
}

}  // namespace

namespace pv::foundation::detail {

void Pvnaveventproc(NavEventCallbackMessage message, NavCBRecPtr parms, void*) {
    if (message != kNavCBEvent || !parms || !parms->eventData.eventDataParms.event) return;
    const EventRecord& ev = *parms->eventData.eventDataParms.event;
    if (auto f = pv::services::Shell().UpdateEventAusfuehren; f && ev.what == updateEvt)
        f(reinterpret_cast<WindowRef>(ev.message));
}

bool HasExtensionFilter(OSType firstType) { return KindFor(firstType) != nullptr; }

Boolean Pvnavfilterproc(NavFilterItem* item, void* info, void* userData, NavFilterModes mode) {
    const auto* fi = static_cast<const NavFileOrFolderInfo*>(info);
    if (!item || !fi) return true;
    if (mode != kNavFilteringBrowserList) return fi->visible;
    if (fi->isFolder || !fi->visible) return fi->visible;
    const FilterKind* kind = userData ? KindFor(*static_cast<const OSType*>(userData)) : nullptr;
    if (!kind) return false;
    const std::string name = ItemName(*item);
    for (OSType t : kind->types)
        if (t != 0 && t == fi->fileInfo.finderInfo.fdType) return true;
    if (kind->hidesDotNames && !name.empty() && name[0] == '.') return false;
    const std::string ext = UpperExtension(name);
    for (const char* e : kind->extensions)
        if (e && ext == e) return true;
    return false;
}

}  // namespace pv::foundation::detail

using namespace pv::foundation::detail;

Boolean Pv_standardputfiledialog(FSSpec& spec, ConstStr255Param, ConstStr255Param defaultName,
                                 ConstStr255Param windowTitle, OSType fileType, const FSRef* defaultLocation) {
    NavDialogCreationOptions options;
    if (NavGetDefaultDialogCreationOptions(&options) != noErr) return false;
    options.optionFlags |= kNavNoTypePopup;
    if (!StandardFileDialogsEmpty(windowTitle)) options.windowTitle = PascalToCF(windowTitle);
    if (!StandardFileDialogsEmpty(defaultName)) options.saveFileName = NameToCF(defaultName);
    NavDialogRef dialog = nullptr;
    const OSStatus err = NavCreatePutFileDialog(&options, fileType, kPixvaneSignature, Pvnaveventproc, nullptr, &dialog);
    if (options.windowTitle) CFRelease(options.windowTitle);
    if (options.saveFileName) CFRelease(options.saveFileName);
    if (err != noErr) return false;
    if (defaultLocation) NavCustomControl(dialog, kNavCtlSetLocation, const_cast<FSRef*>(defaultLocation));
    bool ok = false;
    if (NavDialogRun(dialog) == noErr) {
        NavReplyRecord reply;
        if (NavDialogGetReply(dialog, &reply) == noErr) {
            FSSpec chosen;
            if (reply.validRecord && NavReplyGetFSSpec(&reply, 1, &chosen) == noErr) {
                spec = chosen;
                ok = true;
            }
        }
        NavDisposeReply(&reply);
    }
    NavDialogDispose(dialog);
    return ok;
}

Boolean Pv_standardgetfiledialog(const OSType* types, SInt16 count, FSSpec& spec, const FSRef* defaultLocation) {
    NavDialogCreationOptions options;
    if (NavGetDefaultDialogCreationOptions(&options) != noErr) return false;
    options.optionFlags |= kNavNoTypePopup;
    const OSType first = (types && count > 0) ? types[0] : 0;
    // The filter kinds decide alone; otherwise the type list does (none for
    // count -1 or without types).
    OSType filterFirst = 0;
    NavObjectFilterUPP filter = nullptr;
    NavTypeListHandle list = nullptr;
    if (first != 0 && HasExtensionFilter(first)) {
        filterFirst = first;
        filter = Pvnavfilterproc;
    } else if (types && count > 0) {
        if (first == FourCC("APPL")) options.optionFlags |= kNavSupportPackages | kNavAllowOpenPackages;
        list = reinterpret_cast<NavTypeListHandle>(NewHandleClear(NavTypeListBytes(count)));
        if (!list) return false;
        (**list).componentSignature = kPixvaneSignature;
        (**list).reserved = 0;
        (**list).osTypeCount = count;
        std::memcpy((**list).osType, types, size_t(count) * sizeof(OSType));
    }
    NavDialogRef dialog = nullptr;
    const OSStatus err = NavCreateGetFileDialog(&options, list, Pvnaveventproc, nullptr, filter,
                                                filter ? &filterFirst : nullptr, &dialog);
    if (list) DisposeHandle(reinterpret_cast<Handle>(list));
    if (err != noErr) return false;
    if (defaultLocation) NavCustomControl(dialog, kNavCtlSetLocation, const_cast<FSRef*>(defaultLocation));
    bool ok = false;
    if (NavDialogRun(dialog) == noErr) {
        NavReplyRecord reply;
        if (NavDialogGetReply(dialog, &reply) == noErr) {
            FSSpec chosen;
            if (FirstSpec(reply, &chosen)) {
                spec = chosen;
                ok = true;
            }
        }
        NavDisposeReply(&reply);
    }
    NavDialogDispose(dialog);
    return ok;
}
