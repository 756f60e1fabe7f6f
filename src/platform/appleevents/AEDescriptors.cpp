// Descriptors, lists, records, Apple events and their parameters and
// attributes, and object specifiers.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/appleevents/AEInternal.h"

using namespace pv::ae::detail;

namespace pv::ae::detail {

// Stores descriptors as trees of nodes: an AEDesc holds a type and a pointer to a heap node it
// owns, and nested items sit in that node by value. Putting something into a list, record or event
// copies it in, and getting it copies it out, coerced on the way by AECoerceDesc. An event keeps
// parameters in items and attributes in a separate vector, and remembers which parameters were
// read so that the missed-keyword attribute can be answered. AdoptNode makes the heap node,
// AEDisposeDesc frees it, and Borrow gives temporary views that own nothing.
OSErr AdoptNode(DescType type, Node&& node, AEDesc* result) {
    if (!result) return paramErr;
    // The non-throwing form turns lack of memory into memFullErr, and the result is left as it
    // was.
    Node* n = new (std::nothrow) Node(std::move(node));
    if (!n) return memFullErr;
    result->descriptorType = type;
    result->dataHandle = n;
    return noErr;
}

OSErr MakeDesc(DescType type, const Node& node, AEDesc* result) {
    if (!result) return paramErr;
    // An empty null value is represented without a node, the same form as AEDesc{}.
    if (type == typeNull && node.kind == Kind::Data && node.data.empty()) {
        *result = AEDesc{};
        return noErr;
    }
    Node copy(node);
    // A copied event starts with no parameter marked as read, whatever was read from the original.
    copy.read.clear();
    return AdoptNode(type, std::move(copy), result);
}

// A view of an entry, without copying. It must not be disposed of, since the node lives inside its
// parent, and it is valid only while the entry stays in place: adding or removing items can move
// it.
AEDesc Borrow(const Entry& e) {
    AEDesc d;
    d.descriptorType = e.type;
    d.dataHandle = const_cast<Node*>(&e.node);
    return d;
}

OSErr CopyOut(const AEDesc& desc, DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    // Must come before the conversion to size_t below, which would turn a negative maximum into a
    // huge one.
    if (maximumSize < 0) return paramErr;
    static const Node empty;
    const Node& node = desc.dataHandle ? *desc.dataHandle : empty;
    const std::vector<UInt8> bytes = DataBytes(desc.descriptorType, node);
    if (typeCode) *typeCode = desc.descriptorType;
    // Reports the full size even when less is copied: 10 bytes into a buffer of 4 copies 4, sets
    // 10 and returns noErr. Callers detect truncation by comparing, and a maximum of 0 just asks
    // for the size.
    if (actualSize) *actualSize = Size(bytes.size());
    const std::size_t n = std::min<std::size_t>(bytes.size(), std::size_t(maximumSize));
    if (n && dataPtr) std::memcpy(dataPtr, bytes.data(), n);
    return noErr;
}

}  // namespace pv::ae::detail

namespace {

// A node of the type made from bytes: lists, records and events are read
// from their flattened body, everything else is plain data.
OSErr NodeFromBytes(DescType type, const void* dataPtr, Size dataSize, Node& node) {
    // A null pointer is accepted only together with size 0.
    if (dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
    const auto* p = static_cast<const UInt8*>(dataPtr);
    const std::span<const UInt8> bytes(p, std::size_t(dataSize));
    Kind kind = Kind::Data;
    if (type == typeAEList) kind = Kind::List;
    // Only typeAERecord itself is parsed as a record; bytes given under another type code,
    // typeObjectSpecifier for example, are kept as plain data.
    if (type == typeAERecord) kind = Kind::Record;
    if (type == typeAppleEvent) kind = Kind::Event;
    if (kind == Kind::Data) {
        node.kind = Kind::Data;
        node.data.assign(bytes.begin(), bytes.end());
        return noErr;
    }
    if (bytes.empty()) {
        node.kind = kind;
        // An empty body is a valid empty list or record, but not a valid event.
        return kind == Kind::Event ? OSErr(errAECorruptData) : OSErr(noErr);
    }
    return ParseBody(kind, bytes, node) ? OSErr(noErr) : OSErr(errAECorruptData);
}

// Copies the whole tree, since entries hold their nodes by value, and clears the read marks at the
// top. A null pointer or a descriptor without storage gives a default node.
Node NodeOf(const AEDesc* desc) {
    Node n;
    if (desc && desc->dataHandle) {
        n = *desc->dataHandle;
        n.read.clear();
    }
    return n;
}

bool IsList(const AEDesc* d) { return d && d->dataHandle && d->dataHandle->kind == Kind::List; }
// Events count as keyed, so the record functions work on an event's parameters.
bool IsKeyed(const AEDesc* d) {
    return d && d->dataHandle && (d->dataHandle->kind == Kind::Record || d->dataHandle->kind == Kind::Event);
}
bool IsEvent(const AEDesc* d) { return d && d->dataHandle && d->dataHandle->kind == Kind::Event; }

// The entry to return, coerced to the desired type.
OSErr CoercedCopy(const Entry& e, DescType desiredType, AEDesc* result) {
    const AEDesc borrowed = Borrow(e);
    return AECoerceDesc(&borrowed, desiredType, result);
}

OSErr CoercedPtr(const Entry& e, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize,
                 Size* actualSize) {
    // Tested before coercing, so that a bad size does not run a coercion handler for nothing.
    if (maximumSize < 0) return paramErr;
    // With no conversion needed the bytes are taken straight from the stored entry, which saves an
    // intermediate descriptor.
    if (desiredType == typeWildCard || desiredType == e.type) {
        const AEDesc borrowed = Borrow(e);
        return CopyOut(borrowed, typeCode, dataPtr, maximumSize, actualSize);
    }
    AEDesc coerced;
    const OSErr err = CoercedCopy(e, desiredType, &coerced);
    // If the coercion fails, the caller's type, size and buffer are not written.
    if (err != noErr) return err;
    const OSErr out = CopyOut(coerced, typeCode, dataPtr, maximumSize, actualSize);
    AEDisposeDesc(&coerced);
    return out;
}

// A linear search that returns the first entry with the key, or end().
std::vector<Entry>::iterator FindKey(std::vector<Entry>& v, AEKeyword key) {
    return std::find_if(v.begin(), v.end(), [key](const Entry& e) { return e.key == key; });
}

// An existing entry is overwritten in place and keeps its position; a new key goes to the end.
// Putting the same key twice therefore leaves one entry with the later value.
OSErr PutKeyed(std::vector<Entry>& v, AEKeyword key, DescType type, Node&& node) {
    auto it = FindKey(v, key);
    if (it != v.end()) {
        it->type = type;
        it->node = std::move(node);
    } else {
        v.push_back(Entry{key, type, std::move(node)});
    }
    return noErr;
}

OSErr DeleteKeyed(std::vector<Entry>& v, AEKeyword key) {
    auto it = FindKey(v, key);
    if (it == v.end()) return errAEDescNotFound;
    v.erase(it);
    return noErr;
}

// The caller has to check that the descriptor is keyed first, as the node is used without a test.
// Read marks are recorded even though the event is const; the missed-keyword lookup depends on
// them. The returned pointer lasts until the items change.
const Entry* FindParam(const AppleEvent* event, AEKeyword key, bool markRead) {
    Node* n = Storage(event);
    auto it = FindKey(n->items, key);
    if (it == n->items.end()) return nullptr;
    if (markRead) n->read.insert(key);
    return &*it;
}

OSErr CheckIndex(const Node& n, long index) {
    // Indexes start at 1. The first test also keeps 0 and negative values away from the unsigned
    // comparison.
    if (index < 1 || std::size_t(index) > n.items.size()) return errAEIllegalIndex;
    return noErr;
}

std::atomic<SInt32> g_nextReturnID{1};

// Gives IDs from 1 to 32766, which fit the 16 bit attribute. The remainder 0 is skipped: counter
// 32766 gives 32766, 32767 gives 0 and is passed over, 32768 gives 1. IDs repeat after a full
// round. The atomic counter lets threads draw IDs without a lock.
AEReturnID NewReturnID() {
    for (;;) {
        SInt32 v = g_nextReturnID.fetch_add(1) % 32767;
        if (v > 0) return AEReturnID(v);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Descriptors

void AEInitializeDesc(AEDesc* desc) {
    // Overwrites without freeing, so it suits memory not yet initialised; a descriptor that owns
    // storage goes through AEDisposeDesc.
    if (desc) *desc = AEDesc{};
}

// The result is reset before the bytes are examined, so after an error it is a null descriptor.
// Storage it held before is not freed here; the caller disposes of it first.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
    if (!result) return paramErr;
    *result = AEDesc{};
    // For typeNull the data pointer and size are ignored.
    if (typeCode == typeNull) return noErr;
    Node node;
    const OSErr err = NodeFromBytes(typeCode, dataPtr, dataSize, node);
    if (err != noErr) return err;
    return AdoptNode(typeCode, std::move(node), result);
}

OSErr AEDisposeDesc(AEDesc* desc) {
    if (!desc) return noErr;
    // Plain struct copies of the descriptor share this node and become invalid with it. The reset
    // that follows means a second call on the same descriptor deletes a null pointer, which does
    // nothing.
    delete desc->dataHandle;
    *desc = AEDesc{};
    return noErr;
}

OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
    if (!desc || !result) return paramErr;
    AEDesc copy;
    if (desc->dataHandle) {
        const OSErr err = MakeDesc(desc->descriptorType, *desc->dataHandle, &copy);
        if (err != noErr) return err;
    } else {
        // A descriptor without storage still keeps its type, which can carry meaning by itself, as
        // typeTrue does.
        copy.descriptorType = desc->descriptorType;
    }
    *result = copy;
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc) {
    if (!desc || !desc->dataHandle) return 0;
    // Plain data has its size at hand; for lists, records and events the bytes are built anew on
    // each call just to be measured.
    if (desc->dataHandle->kind == Kind::Data) return Size(desc->dataHandle->data.size());
    return Size(DataBytes(desc->descriptorType, *desc->dataHandle).size());
}

OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize) {
    if (!desc) return paramErr;
    // Neither type nor full size is reported, so a buffer that is too small is filled without
    // notice; ask AEGetDescDataSize first.
    return CopyOut(*desc, nullptr, dataPtr, maximumSize, nullptr);
}

OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* desc) {
    if (!desc) return paramErr;
    AEDesc fresh;
    // The new descriptor is complete before the old one is freed. A failure leaves the old value
    // intact, and dataPtr may point into the old data.
    const OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &fresh);
    if (err != noErr) return err;
    AEDisposeDesc(desc);
    *desc = fresh;
    return noErr;
}

Boolean AECheckIsRecord(const AEDesc* desc) {
    // Goes by the kind and not the type code: an object specifier made by CreateObjSpecifier
    // counts as a record, an event does not.
    return desc && desc->dataHandle && desc->dataHandle->kind == Kind::Record;
}

// ---------------------------------------------------------------------------
// Lists

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList) {
    if (!resultList) return paramErr;
    *resultList = AEDesc{};
    Node node;
    // Kind and type code are set together because later checks look at the kind. The two unnamed
    // arguments have no effect.
    node.kind = isRecord ? Kind::Record : Kind::List;
    return AdoptNode(isRecord ? typeAERecord : typeAEList, std::move(node), resultList);
}

OSErr AECountItems(const AEDescList* list, long* count) {
    if (!list || !count) return paramErr;
    // Records and events are counted too; for an event the count covers its parameters, not its
    // attributes. A null descriptor is a wrong type, not an empty list.
    if (!list->dataHandle || list->dataHandle->kind == Kind::Data) return errAEWrongDataType;
    *count = long(list->dataHandle->items.size());
    return noErr;
}

OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize) {
    if (!IsList(list)) return errAEWrongDataType;
    Node node;
    const OSErr err = NodeFromBytes(typeCode, dataPtr, dataSize, node);
    if (err != noErr) return err;
    std::vector<Entry>& items = list->dataHandle->items;
    // Index 0 or one past the end appends, and an index in between replaces that item instead of
    // inserting before it. With 3 items, 0 and 4 append, 2 overwrites the second, and 5 fails.
    if (index < 0 || std::size_t(index) > items.size() + 1) return errAEIllegalIndex;
    if (index == 0 || std::size_t(index) == items.size() + 1)
        items.push_back(Entry{0, typeCode, std::move(node)});
    else
        items[std::size_t(index) - 1] = Entry{0, typeCode, std::move(node)};
    return noErr;
}

OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc) {
    if (!desc) return paramErr;
    if (!IsList(list)) return errAEWrongDataType;
    std::vector<Entry>& items = list->dataHandle->items;
    if (index < 0 || std::size_t(index) > items.size() + 1) return errAEIllegalIndex;
    // The copy is complete before the vector is touched, so a list can be put into itself.
    Entry e{0, desc->descriptorType, NodeOf(desc)};
    if (index == 0 || std::size_t(index) == items.size() + 1)
        items.push_back(std::move(e));
    else
        items[std::size_t(index) - 1] = std::move(e);
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize) {
    if (!list) return paramErr;
    if (!list->dataHandle || list->dataHandle->kind == Kind::Data) return errAEWrongDataType;
    // Shared by the functions that read or delete by position; after it, index - 1 is a valid
    // offset.
    if (const OSErr err = CheckIndex(*list->dataHandle, index); err != noErr) return err;
    const Entry& e = list->dataHandle->items[std::size_t(index) - 1];
    const OSErr err = CoercedPtr(e, desiredType, typeCode, dataPtr, maximumSize, actualSize);
    // The keyword is set only on success. Items of a list carry keyword 0; those of a record or
    // event carry their own.
    if (err == noErr && keyword) *keyword = e.key;
    return err;
}

OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, AEDesc* result) {
    if (!list || !result) return paramErr;
    *result = AEDesc{};
    if (!list->dataHandle || list->dataHandle->kind == Kind::Data) return errAEWrongDataType;
    if (const OSErr err = CheckIndex(*list->dataHandle, index); err != noErr) return err;
    const Entry& e = list->dataHandle->items[std::size_t(index) - 1];
    // The result is an independent copy that the caller disposes of; changing it does not affect
    // the list.
    const OSErr err = CoercedCopy(e, desiredType, result);
    if (err == noErr && keyword) *keyword = e.key;
    return err;
}

OSErr AESizeOfNthItem(const AEDescList* list, long index, DescType* typeCode, Size* dataSize) {
    if (!list) return paramErr;
    if (!list->dataHandle || list->dataHandle->kind == Kind::Data) return errAEWrongDataType;
    if (const OSErr err = CheckIndex(*list->dataHandle, index); err != noErr) return err;
    const Entry& e = list->dataHandle->items[std::size_t(index) - 1];
    // Gives the stored type and size. A later get with another desired type may need a different
    // size.
    return CopyOut(Borrow(e), typeCode, nullptr, 0, dataSize);
}

OSErr AEDeleteItem(AEDescList* list, long index) {
    if (!list) return paramErr;
    if (!list->dataHandle || list->dataHandle->kind == Kind::Data) return errAEWrongDataType;
    if (const OSErr err = CheckIndex(*list->dataHandle, index); err != noErr) return err;
    auto& items = list->dataHandle->items;
    // Later items move down by one, so after deleting item 1 the former item 2 has index 1. Loops
    // that delete several items should run from the last to the first.
    items.erase(items.begin() + (index - 1));
    return noErr;
}

// ---------------------------------------------------------------------------
// Records

OSErr AEPutKeyPtr(AERecord* record, AEKeyword keyword, DescType typeCode, const void* dataPtr, Size dataSize) {
    if (!IsKeyed(record)) return errAEWrongDataType;
    Node node;
    // The bytes are turned into a node before the record is touched, so bad data leaves an
    // existing value for the keyword in place.
    const OSErr err = NodeFromBytes(typeCode, dataPtr, dataSize, node);
    if (err != noErr) return err;
    return PutKeyed(record->dataHandle->items, keyword, typeCode, std::move(node));
}

OSErr AEPutKeyDesc(AERecord* record, AEKeyword keyword, const AEDesc* desc) {
    if (!desc) return paramErr;
    if (!IsKeyed(record)) return errAEWrongDataType;
    return PutKeyed(record->dataHandle->items, keyword, desc->descriptorType, NodeOf(desc));
}

OSErr AEGetKeyPtr(const AERecord* record, AEKeyword keyword, DescType desiredType, DescType* typeCode, void* dataPtr,
                  Size maximumSize, Size* actualSize) {
    if (!IsKeyed(record)) return errAEWrongDataType;
    // The parameter is marked as read before the coercion, so it no longer counts as missed even
    // if the coercion then fails.
    const Entry* e = FindParam(record, keyword, true);
    if (!e) return errAEDescNotFound;
    return CoercedPtr(*e, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetKeyDesc(const AERecord* record, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    if (!result) return paramErr;
    *result = AEDesc{};
    if (!IsKeyed(record)) return errAEWrongDataType;
    const Entry* e = FindParam(record, keyword, true);
    if (!e) return errAEDescNotFound;
    return CoercedCopy(*e, desiredType, result);
}

OSErr AESizeOfKeyDesc(const AERecord* record, AEKeyword keyword, DescType* typeCode, Size* dataSize) {
    if (!IsKeyed(record)) return errAEWrongDataType;
    // Asking for the size does not mark the parameter as read; only the functions that fetch its
    // value do.
    const Entry* e = FindParam(record, keyword, false);
    if (!e) return errAEDescNotFound;
    return CopyOut(Borrow(*e), typeCode, nullptr, 0, dataSize);
}

OSErr AEDeleteKeyDesc(AERecord* record, AEKeyword keyword) {
    if (!IsKeyed(record)) return errAEWrongDataType;
    return DeleteKeyed(record->dataHandle->items, keyword);
}

// ---------------------------------------------------------------------------
// Apple events

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result) {
    if (!result) return paramErr;
    *result = AEDesc{};
    Node node;
    node.kind = Kind::Event;
    // Appends without looking for an existing key, which is enough because the event is new and
    // each key is put once. Values are stored as their host-order bytes.
    auto put = [&node](AEKeyword key, DescType type, const void* p, std::size_t n) {
        Node v;
        v.data.assign(static_cast<const UInt8*>(p), static_cast<const UInt8*>(p) + n);
        node.attributes.push_back(Entry{key, type, std::move(v)});
    };
    put(keyEventClassAttr, typeType, &theAEEventClass, 4);
    put(keyEventIDAttr, typeType, &theAEEventID, 4);
    // Without a target, or with a null one, the address attribute is absent and asking for it
    // gives errAEDescNotFound.
    if (target && target->descriptorType != typeNull)
        node.attributes.push_back(Entry{keyAddressAttr, target->descriptorType, NodeOf(target)});
    // Only kAutoGenerateReturnID draws from the counter; other values are stored as the caller
    // gave them.
    const AEReturnID rid = returnID == kAutoGenerateReturnID ? NewReturnID() : returnID;
    put(keyReturnIDAttr, typeSInt16, &rid, sizeof rid);
    put(keyTransactionIDAttr, typeSInt32, &transactionID, sizeof transactionID);
    return AdoptNode(typeAppleEvent, std::move(node), result);
}

// The parameter functions forward to the record functions, so they also accept a plain record, and
// report errAEWrongDataType rather than errAENotAppleEvent for other descriptors.
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword keyword, DescType typeCode, const void* dataPtr,
                    Size dataSize) {
    return AEPutKeyPtr(theAppleEvent, keyword, typeCode, dataPtr, dataSize);
}

OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword keyword, const AEDesc* desc) {
    return AEPutKeyDesc(theAppleEvent, keyword, desc);
}

OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                    void* dataPtr, Size maximumSize, Size* actualSize) {
    return AEGetKeyPtr(theAppleEvent, keyword, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    return AEGetKeyDesc(theAppleEvent, keyword, desiredType, result);
}

OSErr AESizeOfParam(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType* typeCode, Size* dataSize) {
    return AESizeOfKeyDesc(theAppleEvent, keyword, typeCode, dataSize);
}

OSErr AEDeleteParam(AppleEvent* theAppleEvent, AEKeyword keyword) { return AEDeleteKeyDesc(theAppleEvent, keyword); }

OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword keyword, DescType typeCode, const void* dataPtr,
                        Size dataSize) {
    if (!IsEvent(theAppleEvent)) return errAENotAppleEvent;
    // This attribute is worked out on each request from the read marks, so a stored value would
    // never be looked at.
    if (keyword == keyMissedKeywordAttr) return errAENotASpecialFunction;
    Node node;
    const OSErr err = NodeFromBytes(typeCode, dataPtr, dataSize, node);
    if (err != noErr) return err;
    return PutKeyed(theAppleEvent->dataHandle->attributes, keyword, typeCode, std::move(node));
}

OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword keyword, const AEDesc* desc) {
    if (!desc) return paramErr;
    if (!IsEvent(theAppleEvent)) return errAENotAppleEvent;
    if (keyword == keyMissedKeywordAttr) return errAENotASpecialFunction;
    return PutKeyed(theAppleEvent->dataHandle->attributes, keyword, desc->descriptorType, NodeOf(desc));
}

namespace {

// The attribute, or for keyMissedKeywordAttr the first parameter not read
// (as a 'keyw' entry made into *scratch).
const Entry* FindAttribute(const AppleEvent* event, AEKeyword keyword, Entry* scratch) {
    Node* n = Storage(event);
    if (keyword == keyMissedKeywordAttr) {
        std::set<AEKeyword> optional;
        auto opt = FindKey(n->attributes, keyOptionalKeywordAttr);
        if (opt != n->attributes.end()) {
            for (const Entry& item : opt->node.items) {
                // An optional keyword is listed as a 4 byte item; items of another size are
                // ignored.
                if (item.node.data.size() != 4) continue;
                AEKeyword k;
                std::memcpy(&k, item.node.data.data(), 4);
                optional.insert(k);
            }
        }
        for (const Entry& p : n->items) {
            // Parameters are tried in stored order. If the first was read, the second is listed as
            // optional and the third is neither, the third one's keyword is returned.
            if (n->read.count(p.key) || optional.count(p.key)) continue;
            scratch->key = keyMissedKeywordAttr;
            scratch->type = typeKeyword;
            scratch->node = Node{};
            scratch->node.data.resize(4);
            std::memcpy(scratch->node.data.data(), &p.key, 4);
            return scratch;
        }
        // Null here means nothing was missed; the getters turn it into errAEDescNotFound, so for
        // this keyword that result says every parameter was read or optional.
        return nullptr;
    }
    auto it = FindKey(n->attributes, keyword);
    return it == n->attributes.end() ? nullptr : &*it;
}

}  // namespace

OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                        void* dataPtr, Size maximumSize, Size* actualSize) {
    if (!IsEvent(theAppleEvent)) return errAENotAppleEvent;
    // FindAttribute may return a pointer to this entry, so it has to outlive the coercion below.
    Entry scratch;
    const Entry* e = FindAttribute(theAppleEvent, keyword, &scratch);
    if (!e) return errAEDescNotFound;
    return CoercedPtr(*e, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    if (!result) return paramErr;
    *result = AEDesc{};
    if (!IsEvent(theAppleEvent)) return errAENotAppleEvent;
    Entry scratch;
    const Entry* e = FindAttribute(theAppleEvent, keyword, &scratch);
    if (!e) return errAEDescNotFound;
    return CoercedCopy(*e, desiredType, result);
}

OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword keyword, DescType* typeCode, Size* dataSize) {
    if (!IsEvent(theAppleEvent)) return errAENotAppleEvent;
    Entry scratch;
    const Entry* e = FindAttribute(theAppleEvent, keyword, &scratch);
    if (!e) return errAEDescNotFound;
    return CopyOut(Borrow(*e), typeCode, nullptr, 0, dataSize);
}

// ---------------------------------------------------------------------------
// Object specifiers

OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm, AEDesc* keyData,
                         Boolean disposeInputs, AEDesc* objSpecifier) {
    if (!objSpecifier || !keyData) return paramErr;
    *objSpecifier = AEDesc{};
    Node node;
    node.kind = Kind::Record;
    // Wraps a four-character code as a plain 4 byte value in host byte order, the form in which
    // CodeOf reads it back.
    auto code = [](OSType v) {
        Node n;
        n.data.resize(4);
        std::memcpy(n.data.data(), &v, 4);
        return n;
    };
    node.items.push_back(Entry{keyAEDesiredClass, typeType, code(desiredClass)});
    node.items.push_back(Entry{keyAEKeyForm, typeEnumerated, code(keyForm)});
    node.items.push_back(Entry{keyAEKeyData, keyData->descriptorType, NodeOf(keyData)});
    // A missing container is stored as an explicit null entry, so each specifier has all four
    // fields.
    if (theContainer)
        node.items.push_back(Entry{keyAEContainer, theContainer->descriptorType, NodeOf(theContainer)});
    else
        node.items.push_back(Entry{keyAEContainer, typeNull, Node{}});
    const OSErr err = AdoptNode(typeObjectSpecifier, std::move(node), objSpecifier);
    // The inputs are freed only when the specifier was made; after an error they still belong to
    // the caller. The container may be null, which AEDisposeDesc accepts.
    if (err == noErr && disposeInputs) {
        AEDisposeDesc(theContainer);
        AEDisposeDesc(keyData);
    }
    return err;
}

OSErr CreateOffsetDescriptor(long theOffset, AEDesc* theDescriptor) {
    const SInt32 v = SInt32(theOffset);
    // Detects offsets that do not fit in 32 bits: with a 64 bit long, 3000000000 narrows to
    // -1294967296, differs from the original and is refused.
    if (long(v) != theOffset) return paramErr;
    return AECreateDesc(typeSInt32, &v, sizeof v, theDescriptor);
}
