// Object Support Library stand-in: object accessors and the resolution of
// object specifiers into tokens (Inside Macintosh: Interapplication
// Communication, chapter 6), and Gestalt's answer about the scripting
// system.
//
// An object specifier ('obj ', made with CreateObjSpecifier) names an object
// by its class ('want'), its container ('from': the null descriptor for the
// application, or another specifier), a key form ('form') and key data
// ('seld'). AEResolve resolves the container first, then asks the accessor
// installed for the wanted class and the container token's type, which
// fills the token. Key data reach the accessor as they stand: an absolute
// position ('indx') as an offset ('long') or an ordinal ('abso': 'firs',
// 'last', 'midd', 'any ', 'all '), a name ('name') as text, a property
// ('prop') as the property's code ('type' or 'prop'). Whose tests and
// ranges are not resolved here: an accessor is asked with them as any key
// form, and answers what it does for a form it does not serve.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"

// Ordinals of formAbsolutePosition.
enum : DescType {
    kAEFirst = FourCC("firs"),
    kAELast = FourCC("last"),
    kAEMiddle = FourCC("midd"),
    kAEAny = FourCC("any "),
    kAEAll = FourCC("all "),
};

// Classes an application answers for.
enum : DescType {
    cApplication = FourCC("capp"),
    cWindow = FourCC("cwin"),
    cProperty = FourCC("prop"),
    cInsertionLoc = FourCC("insl"),
};
enum : AEKeyword {
    keyAEInsertHere = FourCC("insh"),
    keyAEObject = FourCC("kobj"),
    keyAEPosition = FourCC("kpos"),
    keyAEPropData = FourCC("prdt"),
    keyAERequestedType = FourCC("rtyp"),
    keyAEData = FourCC("data"),
    keyAEObjectClass = FourCC("kocl"),
    keyAEFile = FourCC("kfil"),
};
enum : DescType {
    typeInsertionLoc = FourCC("insl"),
    typeBest = FourCC("best"),
    kAEBefore = FourCC("befo"),
    kAEAfter = FourCC("afte"),
    kAEReplace = FourCC("rplc"),
    kAEBeginning = FourCC("bgng"),
    kAEEnd = FourCC("end "),
};

// Flags of AEResolve: only the accessors are called (no whose tests, no
// marking); the others are accepted and mean nothing more here.
enum : SInt16 { kAEIDoMinimum = 0x0000, kAEIDoWhose = 0x0001, kAEIDoMarking = 0x0004, kAEHandleSimpleRanges = 0x0008 };

enum : OSErr {
    errAENoSuchLogical = -1725,
    errAEAccessorNotFound = -1723,
    errAENotAnObjSpec = -1727,
    errAEBadKeyForm = -10002,
    errAERecordingIsAlreadyOn = -1732,
};

// An accessor: the wanted class, the container's token and its type, the
// key form and key data, the token to fill, the reference constant.
using OSLAccessorProcPtr = OSErr (*)(DescType desiredClass, const AEDesc* container, DescType containerClass,
                                     DescType form, const AEDesc* selectionData, AEDesc* value,
                                     SRefCon accessorRefcon);
using OSLAccessorUPP = OSLAccessorProcPtr;
inline OSLAccessorUPP NewOSLAccessorUPP(OSLAccessorProcPtr p) { return p; }
inline void DisposeOSLAccessorUPP(OSLAccessorUPP) {}

// Nothing to prepare; always noErr.
OSErr AEObjectInit();
// An accessor for the wanted class inside containers whose token has
// `containerType`; either may be typeWildCard. One installed for the same
// pair replaces the one before.
OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor,
                              SRefCon accessorRefcon, Boolean isSysHandler);
OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor,
                             Boolean isSysHandler);
OSErr AEGetObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP* accessor,
                          SRefCon* accessorRefcon, Boolean isSysHandler);
// Resolves the specifier into the token of the object it names; the
// container tokens made on the way are disposed. The null descriptor
// resolves to the null token (the application). errAENotAnObjSpec for a
// descriptor that is neither, errAECorruptData for a specifier that lacks its
// class, form or key, errAEAccessorNotFound when no accessor serves a step, else the first
// accessor error.
OSErr AEResolve(const AEDesc* objectSpecifier, SInt16 callbackFlags, AEDesc* theToken);
OSErr AEDisposeToken(AEDesc* theToken);

// ---- Gestalt (the selectors this system answers)
enum : OSType {
    gestaltAppleScriptAttr = FourCC("ascr"),
    gestaltAppleScriptVersion = FourCC("ascv"),
};
enum : OSErr { gestaltUndefSelectorErr = -5551 };
// 'ascv': the scripting version (scripts always arrive through the
// Apple-event socket); 'ascr': its attributes (none). Any other selector is
// gestaltUndefSelectorErr.
OSErr Gestalt(OSType selector, SInt32* response);

namespace pv::ae {
// Removes every installed object accessor (tests).
void ResetObjectAccessors();
}  // namespace pv::ae
