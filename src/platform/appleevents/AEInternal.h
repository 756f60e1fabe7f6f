// Internals of the Apple Event Manager stand-in shared by its source files:
// the storage behind a descriptor and the helpers that work on it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"

namespace pv::ae::detail {

enum class Kind : UInt8 { Data = 0, List = 1, Record = 2, Event = 3 };

struct Entry;

}  // namespace pv::ae::detail

// The data of a descriptor: plain bytes, or the items of a list, or the
// keyed items of a record, or the attributes and parameters of an event.
struct OpaqueAEDataStorageType {
    pv::ae::detail::Kind kind = pv::ae::detail::Kind::Data;
    std::vector<UInt8> data;
    std::vector<pv::ae::detail::Entry> items;       // list items (keyword 0) or record fields / parameters
    std::vector<pv::ae::detail::Entry> attributes;  // events only
    // Parameters a handler has read (for keyMissedKeywordAttr).
    std::set<AEKeyword> read;
};

namespace pv::ae::detail {

using Node = OpaqueAEDataStorageType;

// One item of a list, record or event: its keyword, type and data.
struct Entry {
    AEKeyword key = 0;
    DescType type = typeNull;
    Node node;
};

// A descriptor's storage (nil for the null descriptor).
inline Node* Storage(const AEDesc* d) { return d ? d->dataHandle : nullptr; }
// A new descriptor owning a copy of the entry's data.
OSErr MakeDesc(DescType type, const Node& node, AEDesc* result);
// A new descriptor taking over the node.
OSErr AdoptNode(DescType type, Node&& node, AEDesc* result);
// The entry as a descriptor that borrows it: valid while the entry is.
AEDesc Borrow(const Entry& e);

// The bytes AEGetDescData gives: the data, or the flattened body of a list,
// record or event.
std::vector<UInt8> DataBytes(DescType type, const Node& node);
// Reads a body of the kind; false when it is not well formed.
bool ParseBody(Kind kind, std::span<const UInt8> body, Node& node);

// Copies the descriptor's bytes out as AEGetParamPtr and its kin do.
OSErr CopyOut(const AEDesc& desc, DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);

// ---- Files (shared by the coercions and the transport)
// The POSIX path a file-object descriptor names (alias, FSSpec, FSRef, file
// URL, or a path as text); false when it names none.
bool FileDescToPath(DescType type, std::span<const UInt8> data, std::string& path, OSErr* status);
// A file-object descriptor of the type for the path.
OSErr PathToFileDesc(const std::string& path, DescType toType, AEDesc* result);
bool IsFileType(DescType type);

// Empties the coercion-handler table (tests).
void ResetCoercionHandlers();

// ---- Dispatch (shared with the socket server)
// Handles an event, filling reply when it is not nil; the handler's status,
// or errAEEventNotHandled.
OSErr Dispatch(const AppleEvent& event, AppleEvent* reply);
// A reply event for the event (class 'aevt', id 'ansr', same return id).
OSErr MakeReply(const AppleEvent& event, AppleEvent* reply);

// The envelope of a high-level event: 'PVhl', the token of the waiting
// sender (0: none), the send mode, then the flattened event.
constexpr OSType kEnvelopeMagic = FourCC("PVhl");
std::vector<UInt8> MakeEnvelope(UInt32 token, AESendMode mode, const std::vector<UInt8>& flatEvent);
bool ReadEnvelope(std::span<const UInt8> bytes, UInt32& token, AESendMode& mode, std::span<const UInt8>& flatEvent);

}  // namespace pv::ae::detail
