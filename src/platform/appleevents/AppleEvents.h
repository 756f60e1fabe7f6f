// Apple Event Manager stand-in: descriptors, lists, records and Apple events
// with typed parameters and attributes, the coercions between descriptor
// types, the event-handler and coercion-handler tables, dispatch of received
// events and AESend (Inside Macintosh: Interapplication Communication,
// chapters 3 to 5).
//
// A descriptor owns its data: AEDisposeDesc frees it, AEDuplicateDesc and
// every call that returns a descriptor hand out an independent copy, and the
// calls that put a descriptor into a list, record or event copy it.
//
// Descriptors of file objects: 'fss ' holds the FSSpec record as this process
// has it (sizeof(FSSpec) bytes; read it into an FSSpec with sizeof(FSSpec)),
// 'fsrf' an FSRef (80 bytes), 'alis' a stored alias record, 'furl' a file URL
// in UTF-8. FSSpecs and references only mean something inside the
// process that made them: delivery to another process carries them as paths
// and makes them again on arrival.
//
// 'utxt' is UTF-16 in host byte order; 'ut16' is UTF-16 with a byte-order mark
// (big-endian when it has none); 'utf8' is UTF-8; 'TEXT' is Mac Roman.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/ui/CarbonEvents.h"  // typeWildCard, typeSInt32, typeChar … and errAECoercionFail live there
#include "platform/ui/Events.h"
#include "platform/ui/Navigation.h"  // DescType, typeFSS and typeFSRef live there

using DescType = FourCharCode;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
using AEReturnID = SInt16;
using AETransactionID = SInt32;
using AESendMode = SInt32;
using AESendPriority = SInt16;
using AEEventSource = SInt8;

// ---- Descriptor types (those shared with the Carbon Event Manager are declared there)
enum : DescType {
    typeNull = FourCC("null"),
    typeTrue = FourCC("true"),
    typeFalse = FourCC("fals"),
    typeSInt64 = FourCC("comp"),
    typeUInt64 = FourCC("ucom"),
    typeIEEE32BitFloatingPoint = FourCC("sing"),
    typeIEEE64BitFloatingPoint = FourCC("doub"),
    typeFixed = FourCC("fixd"),
    typeLongDateTime = FourCC("ldt "),
    typeUTF8Text = FourCC("utf8"),
    typeUTF16ExternalRepresentation = FourCC("ut16"),
    typeIntlText = FourCC("itxt"),
    typeEnumerated = FourCC("enum"),
    typeType = FourCC("type"),
    typeKeyword = FourCC("keyw"),
    typeProperty = FourCC("prop"),
    typeAbsoluteOrdinal = FourCC("abso"),
    typeAEList = FourCC("list"),
    typeAERecord = FourCC("reco"),
    typeAppleEvent = FourCC("aevt"),
    typeAppParameters = FourCC("appa"),
    typeAlias = FourCC("alis"),
    typeFileURL = FourCC("furl"),
    typeApplSignature = FourCC("sign"),
    typeProcessSerialNumber = FourCC("psn "),
    typeKernelProcessID = FourCC("kpid"),
    typeApplicationBundleID = FourCC("bund"),
    typeObjectSpecifier = FourCC("obj "),
    typeCurrentContainer = FourCC("ccnt"),
    typeObjectBeingExamined = FourCC("exmn"),
    typeRangeDescriptor = FourCC("rang"),
    typeCompDescriptor = FourCC("cmpd"),
    typeLogicalDescriptor = FourCC("logi"),
    // Other names of types above.
    typeText = FourCC("TEXT"),
    typeShortInteger = FourCC("shor"),
    typeSMInt = FourCC("shor"),
    typeInteger = FourCC("long"),
    typeLongInteger = FourCC("long"),
    typeMagnitude = FourCC("magn"),
    typeShortFloat = FourCC("sing"),
    typeFloat = FourCC("doub"),
    typeLongFloat = FourCC("doub"),
    typeSaveOptions = FourCC("savo"),
};

// ---- Keywords of parameters and attributes
enum : AEKeyword {
    keyDirectObject = FourCC("----"),
    keyErrorNumber = FourCC("errn"),
    keyErrorString = FourCC("errs"),
    keyAESaveOptions = FourCC("savo"),
    keyEventClassAttr = FourCC("evcl"),
    keyEventIDAttr = FourCC("evid"),
    keyAddressAttr = FourCC("addr"),
    keyReturnIDAttr = FourCC("rtid"),
    keyTransactionIDAttr = FourCC("tran"),
    keyMissedKeywordAttr = FourCC("miss"),
    keyOptionalKeywordAttr = FourCC("optk"),
    keyOriginalAddressAttr = FourCC("from"),
    keyEventSourceAttr = FourCC("esrc"),
    keyTimeoutAttr = FourCC("timo"),
    keyInteractLevelAttr = FourCC("inte"),
    keySenderPIDAttr = FourCC("spid"),
    // Object specifiers
    keyAEDesiredClass = FourCC("want"),
    keyAEContainer = FourCC("from"),
    keyAEKeyForm = FourCC("form"),
    keyAEKeyData = FourCC("seld"),
};

// Key forms of object specifiers.
enum : DescType {
    formAbsolutePosition = FourCC("indx"),
    formRelativePosition = FourCC("rele"),
    formTest = FourCC("test"),
    formRange = FourCC("rang"),
    formPropertyID = FourCC("prop"),
    formName = FourCC("name"),
    formUniqueID = FourCC("ID  "),
};

// ---- Event classes and ids
enum : AEEventClass {
    kCoreEventClass = FourCC("aevt"),
    kAECoreSuite = FourCC("core"),
    kAEMiscStandards = FourCC("misc"),
};
enum : AEEventID {
    kAEOpenApplication = FourCC("oapp"),
    kAEReopenApplication = FourCC("rapp"),
    kAEOpenDocuments = FourCC("odoc"),
    kAEPrintDocuments = FourCC("pdoc"),
    kAEQuitApplication = FourCC("quit"),
    kAEShowPreferences = FourCC("pref"),
    kAEAnswer = FourCC("ansr"),
    kAEGetData = FourCC("getd"),
    kAESetData = FourCC("setd"),
};
// Save options of the quit event.
enum : DescType {
    kAEYes = FourCC("yes "),
    kAENo = FourCC("no  "),
    kAEAsk = FourCC("ask "),
};

// ---- Sending
enum : AESendMode {
    kAENoReply = 0x00000001,
    kAEQueueReply = 0x00000002,
    kAEWaitReply = 0x00000003,
    kAEDontReconnect = 0x00000080,
    kAEWantReceipt = 0x00000200,
    kAENeverInteract = 0x00000010,
    kAECanInteract = 0x00000020,
    kAEAlwaysInteract = 0x00000030,
    kAECanSwitchLayer = 0x00000040,
    kAEDontRecord = 0x00001000,
    kAEDontExecute = 0x00002000,
    kAEProcessNonReplyEvents = 0x00008000,
};
constexpr AESendMode kAEReplyModeMask = 0x00000003;
enum : AESendPriority { kAENormalPriority = 0, kAEHighPriority = 1 };
// Time-outs in ticks, or these: the default is one minute here.
enum : SInt32 { kAEDefaultTimeout = -1, kNoTimeOut = -2 };
constexpr AEReturnID kAutoGenerateReturnID = -1;
constexpr AETransactionID kAnyTransactionID = 0;
// Values of keyEventSourceAttr.
enum : AEEventSource { kAEUnknownSource = 0, kAEDirectCall = 1, kAESameProcess = 2, kAELocalProcess = 3, kAERemoteProcess = 4 };

// ---- Status codes
enum : OSErr {
    errAEDescNotFound = -1701,
    errAECorruptData = -1702,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    errAEBadListItem = -1705,
    errAENewerVersion = -1706,
    errAENotAppleEvent = -1707,
    errAEEventNotHandled = -1708,
    errAEReplyNotValid = -1709,
    errAEUnknownSendMode = -1710,
    errAEWaitCanceled = -1711,
    errAETimeout = -1712,
    errAENoUserInteraction = -1713,
    errAENotASpecialFunction = -1714,
    errAEParamMissed = -1715,
    errAEUnknownAddressType = -1716,
    errAEHandlerNotFound = -1717,
    errAEReplyNotArrived = -1718,
    errAEIllegalIndex = -1719,
    errAENoSuchObject = -1728,
    errAEEventFailed = -10000,
    errAETypeError = -10001,
    errAENotModifiable = -10003,
    errAEIndexTooLarge = -10007,
    procNotFound = -600,
    connectionInvalid = -609,
};

// ---- Descriptors
struct OpaqueAEDataStorageType;
using AEDataStorage = OpaqueAEDataStorageType*;

struct AEDesc {
    DescType descriptorType = typeNull;
    AEDataStorage dataHandle = nullptr;
};
using AEDescList = AEDesc;
using AERecord = AEDesc;
using AEAddressDesc = AEDesc;
using AppleEvent = AEDesc;
using AEDescPtr = AEDesc*;

void AEInitializeDesc(AEDesc* desc);
// A descriptor of typeCode holding a copy of the bytes. A list ('list'),
// record ('reco') or event ('aevt') is made from the bytes AEGetDescData gives
// for one (errAECorruptData when they are not well formed); typeNull makes the
// null descriptor.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* desc);
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
// The size of the data; for a list, record or event the size of its flattened form.
Size AEGetDescDataSize(const AEDesc* desc);
// Copies at most maximumSize bytes of the data.
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);
OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* desc);
// True for lists, records, object specifiers and other descriptors with record structure.
Boolean AECheckIsRecord(const AEDesc* desc);

// ---- Coercion
// typeWildCard or the descriptor's own type give a copy.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result);

using AECoerceDescProcPtr = OSErr (*)(const AEDesc* fromDesc, DescType toType, SRefCon handlerRefcon, AEDesc* toDesc);
using AECoercePtrProcPtr = OSErr (*)(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType,
                                     SRefCon handlerRefcon, AEDesc* result);
using AECoerceDescUPP = AECoerceDescProcPtr;
using AECoercePtrUPP = AECoercePtrProcPtr;
using AECoercionHandlerUPP = AECoerceDescUPP;
inline AECoerceDescUPP NewAECoerceDescUPP(AECoerceDescProcPtr p) { return p; }
inline AECoercePtrUPP NewAECoercePtrUPP(AECoercePtrProcPtr p) { return p; }
inline void DisposeAECoerceDescUPP(AECoerceDescUPP) {}
inline void DisposeAECoercePtrUPP(AECoercePtrUPP) {}

// Installed handlers are asked before the built-in coercions, first for the
// exact pair, then with typeWildCard for either side. A handler installed for
// a pair replaces the one before. fromTypeIsDesc must match the overload.
OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoerceDescUPP handler, SRefCon handlerRefcon,
                               Boolean fromTypeIsDesc, Boolean isSysHandler);
OSErr AEInstallCoercionHandler(DescType fromType, DescType toType, AECoercePtrUPP handler, SRefCon handlerRefcon,
                               Boolean fromTypeIsDesc, Boolean isSysHandler);
OSErr AERemoveCoercionHandler(DescType fromType, DescType toType, void* handler, Boolean isSysHandler);

// ---- Lists (indexes from 1; index 0 or count + 1 appends)
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
OSErr AECountItems(const AEDescList* list, long* count);
OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc);
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, AEDesc* result);
OSErr AESizeOfNthItem(const AEDescList* list, long index, DescType* typeCode, Size* dataSize);
OSErr AEDeleteItem(AEDescList* list, long index);

// ---- Records (and the parameters of an event)
OSErr AEPutKeyPtr(AERecord* record, AEKeyword keyword, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutKeyDesc(AERecord* record, AEKeyword keyword, const AEDesc* desc);
OSErr AEGetKeyPtr(const AERecord* record, AEKeyword keyword, DescType desiredType, DescType* typeCode, void* dataPtr,
                  Size maximumSize, Size* actualSize);
OSErr AEGetKeyDesc(const AERecord* record, AEKeyword keyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfKeyDesc(const AERecord* record, AEKeyword keyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteKeyDesc(AERecord* record, AEKeyword keyword);

// ---- Apple events
// The event's return id is made unique here when kAutoGenerateReturnID is given.
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword keyword, DescType typeCode, const void* dataPtr,
                    Size dataSize);
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword keyword, const AEDesc* desc);
// The parameter coerced to desiredType (typeWildCard: as it is). *actualSize
// gets the full size even when only maximumSize bytes were copied.
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                    void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfParam(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteParam(AppleEvent* theAppleEvent, AEKeyword keyword);
// Attributes: keyEventClassAttr and keyEventIDAttr ('type'), keyAddressAttr,
// keyReturnIDAttr ('shor'), keyTransactionIDAttr ('long'), keyTimeoutAttr,
// keyEventSourceAttr, keySenderPIDAttr and any other. keyMissedKeywordAttr
// answers the first parameter the handler has not read (errAEDescNotFound
// when it has read them all), leaving out those listed in keyOptionalKeywordAttr.
OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword keyword, DescType typeCode, const void* dataPtr,
                        Size dataSize);
OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword keyword, const AEDesc* desc);
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                        void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType* typeCode, Size* dataSize);

// ---- Object specifiers: records of type 'obj ' with want, form, seld and from.
OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm, AEDesc* keyData,
                         Boolean disposeInputs, AEDesc* objSpecifier);
OSErr CreateOffsetDescriptor(long theOffset, AEDesc* theDescriptor);

// ---- Handlers
using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* theAppleEvent, AppleEvent* reply, SRefCon handlerRefcon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr p) { return p; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}
using AEIdleProcPtr = Boolean (*)(EventRecord* theEvent, SInt32* sleepTime, RgnHandle* mouseRgn);
using AEIdleUPP = AEIdleProcPtr;
using AEFilterProcPtr = Boolean (*)(EventRecord* theEvent, SInt32 returnID, SInt32 transactionID,
                                    const AEAddressDesc* sender);
using AEFilterUPP = AEFilterProcPtr;

// A handler installed for class and id replaces the one before. Either may
// be typeWildCard; dispatch tries the exact pair first, then the class with
// any id, then any class with the id, then any with any.
OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            SRefCon handlerRefcon, Boolean isSysHandler);
// errAEHandlerNotFound unless the installed handler is the one given (nil: any).
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
                        SRefCon* handlerRefcon, Boolean isSysHandler);

// Dispatches the high-level event the event queue delivered last (the record
// WaitNextEvent returned) to its handler; with a reply wanted, the reply
// ('errn' and 'errs' set from a failing handler) goes back to the sender.
// errAENotAppleEvent for another kind of event, errAEEventNotHandled when no
// handler is installed, else the handler's status.
OSErr AEProcessAppleEvent(const EventRecord* theEventRecord);

// Sends the event to the process its address names: this process (kCurrentProcess,
// its own process id, or the signature this process serves) gets it dispatched
// at once; another gets it through its socket (AESocket.h). kAEWaitReply
// fills reply and waits at most timeOutInTicks (kAEDefaultTimeout: one
// minute); kAEQueueReply delivers the reply as an 'aevt'/'ansr' high-level
// event; kAENoReply leaves reply a null descriptor. procNotFound when no
// such process answers, errAETimeout when the reply did not come in time,
// errAEEventNotHandled when the receiver has no handler for the event.
OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority sendPriority,
             SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);

// The event being handled (null descriptor outside a handler). The returned
// descriptor is a copy the caller disposes.
OSErr AEGetTheCurrentEvent(AppleEvent* theAppleEvent);
OSErr AESetTheCurrentEvent(const AppleEvent* theAppleEvent);
// The reply is sent when the handler returns whatever it says about time;
// this only confirms that the event is being worked on.
OSErr AEResetTimer(const AppleEvent* reply);
// A handler may always interact with the user here.
OSErr AEInteractWithUser(SInt32 timeOutInTicks, void* nmReqPtr, AEIdleUPP idleProc);

namespace pv::ae {

// ---- Flattened descriptors (big-endian, for the socket and 'appa')
//
//   offset  size  field
//        0     4  magic 'PVae'
//        4     2  version (1)
//        6     …  one descriptor
//
// A descriptor: type (4), kind (1: 0 data, 1 list, 2 record, 3 event,
// 4 file object carried as a path), body length (4), body. A list body is
// a count (4) and that many descriptors; a record body a count and that many
// keyword (4) + descriptor pairs; an event body the attributes as a record
// body, then the parameters as one. A path body is the UTF-8 path.
constexpr OSType kFlatMagic = FourCC("PVae");
constexpr UInt16 kFlatVersion = 1;
// Limits on what is accepted from outside.
constexpr std::size_t kMaxFlatSize = 16u * 1024 * 1024;
constexpr int kMaxFlatDepth = 32;

// With forTransport, FSSpecs and references are written as
// their paths (the receiving process has its own folder ids).
OSErr FlattenDesc(const AEDesc& desc, std::vector<UInt8>& out, bool forTransport = false);
// Reads what FlattenDesc wrote; every size and count is checked against the
// bytes. errAECorruptData for bytes that are not well formed, trailing bytes
// included.
OSErr UnflattenDesc(std::span<const UInt8> bytes, AEDesc* result);

// Removes every installed event and coercion handler (tests).
void ResetHandlers();
// The text that stands for a status in a reply's 'errs' when the handler
// gave none.
std::string ErrorText(OSErr status);

}  // namespace pv::ae
