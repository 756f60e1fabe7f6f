// The flattened form of descriptors: the bytes of lists, records and events
// for AEGetDescData, for 'appa' and for delivery to another process. Every
// byte read here may come from another process: each count and length is
// checked against what remains, and the nesting depth is bounded.

#include <cstring>

#include "platform/appleevents/AEInternal.h"
#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"

using namespace pv::ae::detail;
using pv::bytes::ByteReader;
using pv::bytes::ByteWriter;

namespace {

// Marks a file object sent as its path. It has to differ from every Kind value, because it is
// stored in the same byte.
constexpr UInt8 kKindPath = 4;
// The smallest descriptor: type, kind, length.
constexpr std::size_t kMinDescriptor = 9;

bool WriteNode(ByteWriter& w, DescType type, const Node& node, bool transport, int depth);

// Writes a count and then the entries, each with its key in front if keyed. Lists have no keys.
bool WriteEntries(ByteWriter& w, const std::vector<Entry>& entries, bool keyed, bool transport, int depth) {
    w.u32be(UInt32(entries.size()));
    for (const Entry& e : entries) {
        if (keyed) w.fourcc(e.key);
        if (!WriteNode(w, e.type, e.node, transport, depth + 1)) return false;
    }
    return true;
}

// The body of a list, record or event.
bool WriteBody(ByteWriter& w, const Node& node, bool transport, int depth) {
    // A body holds neither its type nor its kind; WriteNode puts those in front. An event has two
    // counted sequences, attributes first and then parameters, and ReadBody depends on that order.
    switch (node.kind) {
    case Kind::Data:
        w.bytes(node.data.data(), node.data.size());
        return true;
    case Kind::List:
        return WriteEntries(w, node.items, false, transport, depth);
    case Kind::Record:
        return WriteEntries(w, node.items, true, transport, depth);
    case Kind::Event:
        return WriteEntries(w, node.attributes, true, transport, depth) &&
               WriteEntries(w, node.items, true, transport, depth);
    }
    return false;
}

bool WriteNode(ByteWriter& w, DescType type, const Node& node, bool transport, int depth) {
    // Bounds the recursion through WriteBody and WriteEntries. ReadNode applies the same limit.
    if (depth > pv::ae::kMaxFlatDepth) return false;
    // Only transport replaces file objects by paths. Flattening for use within this process keeps
    // their bytes.
    if (transport && node.kind == Kind::Data && (type == typeFSS || type == typeFSRef)) {
        std::string path;
        OSErr status = noErr;
        if (FileDescToPath(type, node.data, path, &status)) {
            w.fourcc(type);
            w.u8(kKindPath);
            w.u32be(UInt32(path.size()));
            w.bytes(path.data(), path.size());
            return true;
        }
        // An FSSpec of a folder this process does not know travels
        // as its bytes and will not name anything over there either.
    }
    // The body is built in a writer of its own because its length has to be written before it.
    ByteWriter body;
    if (!WriteBody(body, node, transport, depth)) return false;
    if (body.size() > pv::ae::kMaxFlatSize) return false;
    w.fourcc(type);
    w.u8(UInt8(node.kind));
    w.u32be(UInt32(body.size()));
    w.bytes(body.span());
    return true;
}

bool ReadNode(ByteReader& r, DescType& type, Node& node, int depth);

bool ReadEntries(ByteReader& r, std::vector<Entry>& out, bool keyed, int depth) {
    const UInt32 count = r.u32be();
    if (!r.ok()) return false;
    const std::size_t each = kMinDescriptor + (keyed ? 4 : 0);
    // Checks the count against the bytes left before reserve, so a false count cannot ask for a
    // huge allocation. With 100 bytes left, a list can have at most 100 / 9 = 11 entries and a
    // record 100 / 13 = 7.
    if (count > r.remaining() / each) return false;
    out.reserve(count);
    for (UInt32 i = 0; i < count; ++i) {
        Entry e;
        if (keyed) e.key = r.fourcc();
        if (!r.ok() || !ReadNode(r, e.type, e.node, depth + 1)) return false;
        out.push_back(std::move(e));
    }
    return true;
}

bool ReadBody(ByteReader& body, Kind kind, Node& node, int depth) {
    node.kind = kind;
    switch (kind) {
    case Kind::Data: {
        const auto v = body.view(body.remaining());
        node.data.assign(v.begin(), v.end());
        break;
    }
    case Kind::List:
        if (!ReadEntries(body, node.items, false, depth)) return false;
        break;
    case Kind::Record:
        if (!ReadEntries(body, node.items, true, depth)) return false;
        break;
    case Kind::Event:
        if (!ReadEntries(body, node.attributes, true, depth) || !ReadEntries(body, node.items, true, depth))
            return false;
        break;
    }
    // The body must be used up exactly; bytes left over make the whole descriptor invalid.
    return body.ok() && body.atEnd();
}

bool ReadNode(ByteReader& r, DescType& type, Node& node, int depth) {
    if (depth > pv::ae::kMaxFlatDepth) return false;
    type = r.fourcc();
    const UInt8 kind = r.u8();
    const UInt32 length = r.u32be();
    if (!r.ok() || length > r.remaining()) return false;
    // The nested reader sees only this node's bytes, so a bad count inside cannot reach into the
    // nodes that follow.
    ByteReader body = r.sub(length);
    if (!r.ok()) return false;
    // Has to come before the range check below, which would refuse this value.
    if (kind == kKindPath) {
        if (type != typeFSS && type != typeFSRef) return false;
        const auto v = body.view(length);
        const std::string path(reinterpret_cast<const char*>(v.data()), v.size());
        if (!body.ok() || path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return false;
        AEDesc made;
        // If the FSSpec or FSRef cannot be made here, for example an FSRef to a missing item, a
        // file URL keeps the path. The node's type then differs from the one that was sent, which
        // is why type is set again from the result.
        if (PathToFileDesc(path, type, &made) != noErr && PathToFileDesc(path, typeFileURL, &made) != noErr)
            return false;
        type = made.descriptorType;
        // Takes the contents out of the temporary descriptor, whose emptied handle is then
        // disposed of.
        node = std::move(*made.dataHandle);
        AEDisposeDesc(&made);
        return true;
    }
    // Checked before the cast, so ReadBody gets only kinds that its switch handles.
    if (kind > UInt8(Kind::Event)) return false;
    return ReadBody(body, Kind(kind), node, depth);
}

}  // namespace

namespace pv::ae::detail {

// The bytes a caller sees as the data of a descriptor. Plain data is returned as stored; a list,
// record or event gives its body without the type, kind and length in front.
std::vector<UInt8> DataBytes(DescType type, const Node& node) {
    if (node.kind == Kind::Data) return node.data;
    ByteWriter w;
    WriteBody(w, node, false, 0);
    return w.take();
}

// Reads what DataBytes produced. The body does not name its kind, so the caller must supply it.
// Parsing goes into a fresh node, which leaves the caller's node untouched on failure.
bool ParseBody(Kind kind, std::span<const UInt8> bytes, Node& node) {
    if (bytes.size() > kMaxFlatSize) return false;
    ByteReader r(bytes);
    Node fresh;
    if (!ReadBody(r, kind, fresh, 0)) return false;
    node = std::move(fresh);
    return true;
}

// Puts 12 bytes before the flattened event: magic, token and send mode. ReadEnvelope takes them
// off in the same order.
std::vector<UInt8> MakeEnvelope(UInt32 token, AESendMode mode, const std::vector<UInt8>& flatEvent) {
    ByteWriter w;
    w.fourcc(kEnvelopeMagic);
    w.u32be(token);
    w.u32be(UInt32(mode));
    w.bytes(flatEvent.data(), flatEvent.size());
    return w.take();
}

bool ReadEnvelope(std::span<const UInt8> bytes, UInt32& token, AESendMode& mode, std::span<const UInt8>& flatEvent) {
    ByteReader r(bytes);
    if (r.fourcc() != kEnvelopeMagic) return false;
    token = r.u32be();
    mode = AESendMode(r.u32be());
    if (!r.ok()) return false;
    // A view into the caller's bytes, not a copy: it is valid only as long as that buffer is.
    flatEvent = r.view(r.remaining());
    return r.ok();
}

}  // namespace pv::ae::detail

namespace pv::ae {

// A descriptor without a handle is written as an empty data node, 15 bytes in all: 6 for magic and
// version, 9 for type, kind and length. On failure out is not changed.
OSErr FlattenDesc(const AEDesc& desc, std::vector<UInt8>& out, bool forTransport) {
    static const Node empty;
    ByteWriter w;
    w.fourcc(kFlatMagic);
    w.u16be(kFlatVersion);
    if (!WriteNode(w, desc.descriptorType, desc.dataHandle ? *desc.dataHandle : empty, forTransport, 0))
        return errAECorruptData;
    if (w.size() > kMaxFlatSize) return errAECorruptData;
    out = w.take();
    return noErr;
}

OSErr UnflattenDesc(std::span<const UInt8> bytes, AEDesc* result) {
    if (!result) return paramErr;
    *result = AEDesc{};
    if (bytes.size() > kMaxFlatSize) return errAECorruptData;
    ByteReader r(bytes);
    if (r.fourcc() != kFlatMagic) return errAECorruptData;
    const UInt16 version = r.u16be();
    if (!r.ok()) return errAECorruptData;
    if (version != kFlatVersion) return errAENewerVersion;
    DescType type = 0;
    Node node;
    // A single node must fill the rest of the input; trailing bytes are refused.
    if (!ReadNode(r, type, node, 0) || !r.atEnd()) return errAECorruptData;
    // The null descriptor needs no handle, so the one already stored in result is the answer.
    if (type == typeNull && node.kind == Kind::Data && node.data.empty()) return noErr;
    return AdoptNode(type, std::move(node), result);
}

}  // namespace pv::ae
