// Apple Event Manager data: descriptors, lists, records, events with their
// parameters and attributes, the built-in coercions, coercion handlers and
// the flattened form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Aliases.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/files_test_util.h"
#include "support/test_paths.h"

namespace {

// Owns a descriptor for the length of a test.
struct Desc {
    AEDesc d;
    Desc() = default;
    // A copy would hold the same dataHandle, and both destructors would then dispose it. Deleting
    // the copy also leaves no implicit move, which is why the nesting loop further down swaps the
    // inner d members and not the wrappers.
    Desc(const Desc&) = delete;
    ~Desc() { AEDisposeDesc(&d); }
    // Lets a Desc be passed straight to an output parameter: &x is the same pointer as &x.d. It
    // releases nothing that d already holds, so hand over a fresh or disposed Desc when the call
    // is going to store a new handle in it.
    AEDesc* operator&() { return &d; }
};

// Copies the whole payload out, so that results compare as plain byte vectors. The vector is sized
// from the descriptor first; an empty descriptor gives an empty vector.
std::vector<UInt8> DataOf(const AEDesc& d) {
    std::vector<UInt8> v(std::size_t(AEGetDescDataSize(&d)));
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so work only in
    // void functions.
    EXPECT_EQ(AEGetDescData(&d, v.data(), Size(v.size())), noErr);
    return v;
}

// Gives the in-memory bytes of a number, in the host's byte order. The length follows from the
// argument's type, so callers cast to the width they mean: SInt16(-5) gives 2 bytes, SInt32(-5)
// gives 4.
template <typename T>
std::vector<UInt8> Bytes(T v) {
    std::vector<UInt8> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}
// Being no template, this overload wins for a std::string, where the template would copy the
// string object itself and not its text. A bare literal would still pick the template and yield
// the bytes of a pointer, hence the explicit std::string(...) at the call sites.
std::vector<UInt8> Bytes(const std::string& s) { return std::vector<UInt8>(s.begin(), s.end()); }
std::vector<UInt8> Utxt(const std::u16string& s) {
    std::vector<UInt8> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

class AEData : public ::testing::Test {
protected:
    // Runs after each test body, passed or failed. The handler test leaves its typeChar to 'dubl'
    // handler installed with a refcon that points at a local counter, so that entry must be gone
    // before another test can reach it.
    void TearDown() override { pv::ae::ResetHandlers(); }
};

TEST_F(AEData, DescriptorsOwnCopiesOfTheirData) {
    Desc a, b;
    const SInt32 v = 1234567;
    ASSERT_EQ(AECreateDesc(typeSInt32, &v, sizeof v, &a), noErr);
    EXPECT_EQ(a.d.descriptorType, typeSInt32);
    EXPECT_EQ(AEGetDescDataSize(&a.d), 4);
    ASSERT_EQ(AEDuplicateDesc(&a.d, &b), noErr);
    // Different handles show that the duplicate has storage of its own. Replacing the data of a
    // below then has to leave b at 1234567.
    EXPECT_NE(a.d.dataHandle, b.d.dataHandle);
    const SInt32 w = -1;
    ASSERT_EQ(AEReplaceDescData(typeSInt32, &w, sizeof w, &a.d), noErr);
    EXPECT_EQ(DataOf(b.d), Bytes(v));
    // A short buffer gets only what fits.
    UInt8 two[2] = {0, 0};
    EXPECT_EQ(AEGetDescData(&a.d, two, 2), noErr);
    // Each byte of -1 is 0xFF, so this check holds whichever end of the number comes first in
    // memory.
    EXPECT_EQ(two[0], 0xFF);
    // The null descriptor, and a dispose that leaves it null.
    Desc n;
    // A null pointer is fine here because the size is 0 as well. The last call of this test passes
    // null with a size of 4, which is refused with paramErr.
    EXPECT_EQ(AECreateDesc(typeNull, nullptr, 0, &n), noErr);
    EXPECT_EQ(n.d.dataHandle, nullptr);
    EXPECT_EQ(AEDisposeDesc(&a.d), noErr);
    // After the dispose, a is an ordinary null descriptor, so the wrapper's destructor can dispose
    // it a second time without releasing anything twice.
    EXPECT_EQ(a.d.descriptorType, typeNull);
    EXPECT_EQ(AECreateDesc(typeSInt32, nullptr, 4, &a), paramErr);
}

TEST_F(AEData, ListsPutGetReplaceAndDelete) {
    Desc list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const SInt16 one = 1;
    const std::string two = "two";
    // Index 0 appends when putting. Otherwise indexes start at 1, and the one just past the end
    // appends too, as the next call does with 2 on a list of one item.
    ASSERT_EQ(AEPutPtr(&list.d, 0, typeSInt16, &one, sizeof one), noErr);
    ASSERT_EQ(AEPutPtr(&list.d, 2, typeChar, two.data(), Size(two.size())), noErr);
    {
        // The inner scope disposes item before the list is read, so the value 3 found later must
        // come from the list's own copy.
        Desc item;
        const double three = 3.0;
        ASSERT_EQ(AECreateDesc(typeIEEE64BitFloatingPoint, &three, sizeof three, &item), noErr);
        ASSERT_EQ(AEPutDesc(&list.d, 0, &item.d), noErr);
    }
    long count = 0;
    ASSERT_EQ(AECountItems(&list.d, &count), noErr);
    EXPECT_EQ(count, 3);

    // Items come out coerced to the wanted type.
    SInt32 n = 0;
    DescType type = 0;
    Size size = 0;
    // Starts at 1 so that the 0 expected below proves the call wrote it: items of a plain list
    // have no keyword.
    AEKeyword key = 1;
    ASSERT_EQ(AEGetNthPtr(&list.d, 3, typeSInt32, &key, &type, &n, sizeof n, &size), noErr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(type, typeSInt32);
    EXPECT_EQ(key, 0u);
    char text[8] = {};
    // The wildcard asks for the item as stored, without coercion. The text comes back without a
    // terminator, so the string is built from the returned size, 3.
    ASSERT_EQ(AEGetNthPtr(&list.d, 2, typeWildCard, nullptr, &type, text, sizeof text, &size), noErr);
    EXPECT_EQ(std::string(text, std::size_t(size)), "two");
    // Item 2 holds "two", which does not parse as a number, so the coercion error comes through
    // and not an index error.
    EXPECT_EQ(AEGetNthPtr(&list.d, 2, typeSInt32, nullptr, &type, &n, sizeof n, &size), errAECoercionFail);

    // Replacing item 1, deleting item 2; indexes outside are refused.
    const SInt16 nine = 9;
    ASSERT_EQ(AEPutPtr(&list.d, 1, typeSInt16, &nine, sizeof nine), noErr);
    ASSERT_EQ(AEDeleteItem(&list.d, 2), noErr);
    ASSERT_EQ(AECountItems(&list.d, &count), noErr);
    EXPECT_EQ(count, 2);
    SInt16 s = 0;
    ASSERT_EQ(AEGetNthPtr(&list.d, 1, typeSInt16, nullptr, nullptr, &s, sizeof s, nullptr), noErr);
    EXPECT_EQ(s, 9);
    // Two items are left, so 1 and 2 are the valid indexes. Reading refuses 0, although putting
    // takes it to mean append.
    for (long bad : {0L, -1L, 3L}) {
        Desc out;
        EXPECT_EQ(AEGetNthDesc(&list.d, bad, typeWildCard, nullptr, &out), errAEIllegalIndex) << bad;
    }
    // With two items, 3 would still append; 4 would leave a gap and is refused.
    EXPECT_EQ(AEPutPtr(&list.d, 4, typeSInt16, &one, sizeof one), errAEIllegalIndex);
    EXPECT_EQ(AEDeleteItem(&list.d, 3), errAEIllegalIndex);
    // A plain descriptor is no list.
    Desc plain;
    ASSERT_EQ(AECreateDesc(typeSInt16, &one, sizeof one, &plain), noErr);
    EXPECT_EQ(AECountItems(&plain.d, &count), errAEWrongDataType);
    EXPECT_EQ(AEPutPtr(&plain.d, 0, typeSInt16, &one, sizeof one), errAEWrongDataType);
}

TEST_F(AEData, RecordsAreKeyedAndNest) {
    Desc record, inner;
    ASSERT_EQ(AECreateList(nullptr, 0, true, &record), noErr);
    EXPECT_TRUE(AECheckIsRecord(&record.d));
    ASSERT_EQ(AECreateList(nullptr, 0, false, &inner), noErr);
    const SInt32 v = 7;
    ASSERT_EQ(AEPutPtr(&inner.d, 0, typeSInt32, &v, sizeof v), noErr);
    ASSERT_EQ(AEPutKeyDesc(&record.d, FourCC("innr"), &inner.d), noErr);
    ASSERT_EQ(AEPutKeyPtr(&record.d, FourCC("valu"), typeSInt32, &v, sizeof v), noErr);
    const SInt32 w = 8;
    // Putting under a keyword that is already there overwrites its value, so the count below stays
    // at 2 and 'valu' reads 8.
    ASSERT_EQ(AEPutKeyPtr(&record.d, FourCC("valu"), typeSInt32, &w, sizeof w), noErr);  // replaces
    long count = 0;
    ASSERT_EQ(AECountItems(&record.d, &count), noErr);
    EXPECT_EQ(count, 2);
    SInt32 got = 0;
    ASSERT_EQ(AEGetKeyPtr(&record.d, FourCC("valu"), typeSInt32, nullptr, &got, sizeof got, nullptr), noErr);
    EXPECT_EQ(got, 8);
    Desc back;
    ASSERT_EQ(AEGetKeyDesc(&record.d, FourCC("innr"), typeAEList, &back), noErr);
    ASSERT_EQ(AEGetNthPtr(&back.d, 1, typeSInt32, nullptr, nullptr, &got, sizeof got, nullptr), noErr);
    EXPECT_EQ(got, 7);
    AEKeyword key = 0;
    Desc nth;
    // Entries of a record can also be reached by position, in the order they were first put. The
    // replaced 'valu' keeps place 2, and here the keyword is filled in, unlike for a list.
    ASSERT_EQ(AEGetNthDesc(&record.d, 2, typeWildCard, &key, &nth), noErr);
    EXPECT_EQ(key, FourCC("valu"));
    EXPECT_EQ(AEGetKeyPtr(&record.d, FourCC("none"), typeSInt32, nullptr, &got, sizeof got, nullptr),
              errAEDescNotFound);
    ASSERT_EQ(AEDeleteKeyDesc(&record.d, FourCC("innr")), noErr);
    EXPECT_EQ(AEDeleteKeyDesc(&record.d, FourCC("innr")), errAEDescNotFound);
    // A record coerces to any record type (an object specifier) and back.
    Desc obj, reco;
    // The source is not checked for the keys of a real specifier: after the delete above, this
    // record holds just 'valu'. What changes is the descriptor type, and the result still counts
    // as a record.
    ASSERT_EQ(AECoerceDesc(&record.d, typeObjectSpecifier, &obj), noErr);
    EXPECT_EQ(obj.d.descriptorType, typeObjectSpecifier);
    EXPECT_TRUE(AECheckIsRecord(&obj.d));
    ASSERT_EQ(AECoerceDesc(&obj.d, typeAERecord, &reco), noErr);
    Desc no;
    // One entry is left, 'valu' with the number 8, yet it is not unwrapped into that number. A
    // plain list of one item would be, as ListsFromSingleItemsAndBack shows.
    EXPECT_EQ(AECoerceDesc(&record.d, typeSInt32, &no), errAECoercionFail);
    // The bytes of a record make the same record again.
    const std::vector<UInt8> flat = DataOf(record.d);
    Desc again;
    ASSERT_EQ(AECreateDesc(typeAERecord, flat.data(), Size(flat.size()), &again), noErr);
    EXPECT_EQ(DataOf(again.d), flat);
    // A single missing byte at the end is enough for the record to be refused: creating a record
    // from bytes checks their structure and does not just store them.
    std::vector<UInt8> broken(flat.begin(), flat.end() - 1);
    Desc bad;
    EXPECT_EQ(AECreateDesc(typeAERecord, broken.data(), Size(broken.size()), &bad), errAECorruptData);
}

TEST_F(AEData, ObjectSpecifiersAreRecords) {
    Desc key, spec;
    const SInt32 index = 2;
    ASSERT_EQ(AECreateDesc(typeSInt32, &index, sizeof index, &key), noErr);
    // The null container pointer stands for the null container, and true asks the call to dispose
    // its inputs. The key is thus a null descriptor afterwards, and its destructor has nothing
    // left to release.
    ASSERT_EQ(CreateObjSpecifier(FourCC("cwin"), nullptr, formAbsolutePosition, &key.d, true, &spec), noErr);
    EXPECT_EQ(key.d.descriptorType, typeNull);  // disposed
    EXPECT_EQ(spec.d.descriptorType, typeObjectSpecifier);
    OSType want = 0, form = 0;
    SInt32 seld = 0;
    ASSERT_EQ(AEGetKeyPtr(&spec.d, keyAEDesiredClass, typeType, nullptr, &want, 4, nullptr), noErr);
    ASSERT_EQ(AEGetKeyPtr(&spec.d, keyAEKeyForm, typeEnumerated, nullptr, &form, 4, nullptr), noErr);
    ASSERT_EQ(AEGetKeyPtr(&spec.d, keyAEKeyData, typeSInt32, nullptr, &seld, 4, nullptr), noErr);
    EXPECT_EQ(want, FourCC("cwin"));
    EXPECT_EQ(form, formAbsolutePosition);
    EXPECT_EQ(seld, 2);
    DescType fromType = 0;
    // The container entry exists even though none was given: the lookup succeeds and reports
    // typeNull, where a missing key would give errAEDescNotFound.
    ASSERT_EQ(AESizeOfKeyDesc(&spec.d, keyAEContainer, &fromType, nullptr), noErr);
    EXPECT_EQ(fromType, typeNull);
}

// ---- Coercions: one row per case.

struct CoercionCase {
    // Printed with each failed check, since the rows share one loop and a line number alone would
    // not tell which one failed.
    const char* what;
    DescType from;
    std::vector<UInt8> in;
    DescType to;
    OSErr status;
    std::vector<UInt8> out;  // checked when status is noErr
};

// Runs each row through AECoercePtr. Numbers must fit the target or the coercion fails: 40000 is
// above the 16-bit maximum of 32767, and -1 has no unsigned form. Doubles are rounded and not cut
// off, with ties going to the even neighbour: 2.5 gives 2, while 2.6 gives 3.
TEST_F(AEData, BuiltInCoercions) {
    const OSType no = FourCC("no  ");
    // Numeric bytes are in host order, text bytes as they are stored. Text is converted whole or
    // not at all: one character without a Mac Roman form fails its row, as does a trailing letter
    // in "12a", while blanks around " 17 " are accepted. The FF FE mark selects little-endian and
    // is not part of the result.
    const std::vector<CoercionCase> cases = {
        {"short to long", typeSInt16, Bytes(SInt16(-5)), typeSInt32, noErr, Bytes(SInt32(-5))},
        {"long to short fits", typeSInt32, Bytes(SInt32(32767)), typeSInt16, noErr, Bytes(SInt16(32767))},
        {"long to short overflows", typeSInt32, Bytes(SInt32(40000)), typeSInt16, errAECoercionFail, {}},
        {"negative to unsigned", typeSInt32, Bytes(SInt32(-1)), typeUInt32, errAECoercionFail, {}},
        {"magn to comp", typeUInt32, Bytes(UInt32(4000000000u)), typeSInt64, noErr, Bytes(SInt64(4000000000LL))},
        {"ucom max to comp", typeUInt64, Bytes(UInt64(~0ull)), typeSInt64, errAECoercionFail, {}},
        {"double rounds to long", typeIEEE64BitFloatingPoint, Bytes(2.5), typeSInt32, noErr, Bytes(SInt32(2))},
        {"double 2.6 to long", typeIEEE64BitFloatingPoint, Bytes(2.6), typeSInt32, noErr, Bytes(SInt32(3))},
        {"NaN to long", typeIEEE64BitFloatingPoint, Bytes(std::nan("")), typeSInt32, errAECoercionFail, {}},
        {"long to double", typeSInt32, Bytes(SInt32(-7)), typeIEEE64BitFloatingPoint, noErr, Bytes(-7.0)},
        {"long to single", typeSInt32, Bytes(SInt32(3)), typeIEEE32BitFloatingPoint, noErr, Bytes(3.0f)},
        {"wrong size long", typeSInt32, {1, 2, 3}, typeSInt16, errAECoercionFail, {}},
        {"long to text", typeSInt32, Bytes(SInt32(-42)), typeChar, noErr, Bytes(std::string("-42"))},
        {"double to utf8", typeIEEE64BitFloatingPoint, Bytes(0.25), typeUTF8Text, noErr, Bytes(std::string("0.25"))},
        {"text to long", typeChar, Bytes(std::string(" 17 ")), typeSInt32, noErr, Bytes(SInt32(17))},
        {"text to double", typeUTF8Text, Bytes(std::string("1.5")), typeIEEE64BitFloatingPoint, noErr, Bytes(1.5)},
        {"text not a number", typeChar, Bytes(std::string("12a")), typeSInt32, errAECoercionFail, {}},
        {"bool to long", typeBoolean, {1}, typeSInt32, noErr, Bytes(SInt32(1))},
        {"long 0 to bool", typeSInt32, Bytes(SInt32(0)), typeBoolean, noErr, {0}},
        {"long 2 to bool", typeSInt32, Bytes(SInt32(2)), typeBoolean, errAECoercionFail, {}},
        {"true to bool", typeTrue, {}, typeBoolean, noErr, {1}},
        {"bool to text", typeBoolean, {0}, typeChar, noErr, Bytes(std::string("false"))},
        {"text to bool", typeChar, Bytes(std::string("true")), typeBoolean, noErr, {1}},
        {"Mac Roman to utf8", typeChar, {'c', 0x8E}, typeUTF8Text, noErr, {'c', 0xC3, 0xA9}},
        {"utf8 to Mac Roman", typeUTF8Text, {'c', 0xC3, 0xA9}, typeChar, noErr, {'c', 0x8E}},
        {"utf8 without Mac Roman form", typeUTF8Text, {0xE2, 0x82, 0xAC, 0xE2, 0x88, 0x9E, 0xE4, 0xB8, 0xAD},
         typeChar, errAECoercionFail, {}},
        {"utxt to utf8", typeUnicodeText, Utxt(u"h\u00e9"), typeUTF8Text, noErr, {'h', 0xC3, 0xA9}},
        {"utf8 to utxt", typeUTF8Text, {'h', 0xC3, 0xA9}, typeUnicodeText, noErr, Utxt(u"h\u00e9")},
        {"odd utxt", typeUnicodeText, {'h'}, typeUTF8Text, errAECoercionFail, {}},
        {"ut16 little-endian mark", typeUTF16ExternalRepresentation, {0xFF, 0xFE, 'a', 0}, typeUTF8Text, noErr,
         {'a'}},
        {"enum to savo", typeEnumerated, Bytes(no), typeSaveOptions, noErr, Bytes(no)},
        {"type to enum", typeType, Bytes(no), typeEnumerated, noErr, Bytes(no)},
        {"enum to text", typeEnumerated, Bytes(no), typeChar, noErr, Bytes(std::string("no  "))},
        {"text to type", typeChar, Bytes(std::string("PXVN")), typeType, noErr, Bytes(FourCC("PXVN"))},
        {"short text to type", typeChar, Bytes(std::string("PXV")), typeType, errAECoercionFail, {}},
        {"enum of 3 bytes", typeEnumerated, {1, 2, 3}, typeType, errAECoercionFail, {}},
        {"enum true to bool", typeEnumerated, Bytes(FourCC("true")), typeBoolean, noErr, {1}},
        {"long to alias", typeSInt32, Bytes(SInt32(1)), typeAlias, errAECoercionFail, {}},
    };
    for (const CoercionCase& c : cases) {
        Desc out;
        const OSErr err = AECoercePtr(c.from, c.in.data(), Size(c.in.size()), c.to, &out);
        EXPECT_EQ(err, c.status) << c.what;
        // The bytes are compared when success was both expected and returned. In the other branch
        // a row that succeeds against expectation is reported again, because its output holds a
        // handle.
        if (err == noErr && c.status == noErr) {
            EXPECT_EQ(out.d.descriptorType, c.to) << c.what;
            EXPECT_EQ(DataOf(out.d), c.out) << c.what;
        } else {
            // A failed coercion must leave the output without a handle, so that callers have
            // nothing to clean up after an error.
            EXPECT_EQ(out.d.dataHandle, nullptr) << c.what;
        }
    }
}

TEST_F(AEData, ListsFromSingleItemsAndBack) {
    const SInt32 v = 5;
    Desc list, item;
    ASSERT_EQ(AECoercePtr(typeSInt32, &v, sizeof v, typeAEList, &list), noErr);
    long count = 0;
    ASSERT_EQ(AECountItems(&list.d, &count), noErr);
    EXPECT_EQ(count, 1);
    // Two steps in one call: the list of one is unwrapped to the number 5, which then becomes the
    // text "5". With a second item there is no single value to take, and the coercion fails.
    ASSERT_EQ(AECoerceDesc(&list.d, typeChar, &item), noErr);
    EXPECT_EQ(DataOf(item.d), Bytes(std::string("5")));
    ASSERT_EQ(AEPutPtr(&list.d, 0, typeSInt32, &v, sizeof v), noErr);
    Desc two;
    EXPECT_EQ(AECoerceDesc(&list.d, typeSInt32, &two), errAECoercionFail);
}

TEST_F(AEData, FileObjectsCoerceThroughTheirPaths) {
    pvtest::TempHome home;
    // The name holds an accented letter, spaces, an ampersand and quotes, so that Mac Roman
    // conversion and URL escaping both have something to get wrong.
    const std::string path = home.path("caf\xC3\xA9 & \"x\".png");
    pvtest::WriteBytes(path, std::string("data"));
    const FSSpec spec = pvtest::SpecOf(path);

    // From an FSSpec to every other form and back.
    Desc fss;
    ASSERT_EQ(AECreateDesc(typeFSS, &spec, sizeof spec, &fss), noErr);
    for (DescType to : std::initializer_list<DescType>{typeFSRef, typeAlias, typeFileURL, typeUTF8Text, typeChar, typeUnicodeText}) {
        Desc other, back;
        ASSERT_EQ(AECoerceDesc(&fss.d, to, &other), noErr) << std::hex << to;
        ASSERT_EQ(AECoerceDesc(&other.d, typeFSS, &back), noErr) << std::hex << to;
        // Volume, parent and name are compared one by one, so bytes of the name field beyond the
        // name itself do not matter.
        FSSpec got;
        ASSERT_EQ(AEGetDescData(&back.d, &got, sizeof got), noErr);
        EXPECT_EQ(got.vRefNum, spec.vRefNum);
        EXPECT_EQ(got.parID, spec.parID);
        EXPECT_EQ(got.name.view(), spec.name.view());
    }
    Desc text, url;
    ASSERT_EQ(AECoerceDesc(&fss.d, typeUTF8Text, &text), noErr);
    EXPECT_EQ(DataOf(text.d), Bytes(path));
    ASSERT_EQ(AECoerceDesc(&fss.d, typeFileURL, &url), noErr);
    const std::vector<UInt8> urlBytes = DataOf(url.d);
    const std::string urlText(urlBytes.begin(), urlBytes.end());
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(urlText.rfind("file:///", 0), 0u);
    // Escapes are written for the UTF-8 bytes: the accented letter becomes %C3%A9, a space %20,
    // the ampersand %26 and a quote %22, while letters and the dot stay as they are.
    EXPECT_NE(urlText.find("caf%C3%A9%20%26%20%22x%22.png"), std::string::npos);

    // Aliases made by the application's alias routines resolve here, and
    // aliases made here resolve there.
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerfile(spec, alias), noErr);
    Desc alis, fromAlias;
    // The descriptor takes a copy of the alias bytes, so the handle can be disposed on the next
    // lines while alis stays usable.
    ASSERT_EQ(AECreateDesc(typeAlias, *alias, GetHandleSize(alias), &alis), noErr);
    DisposeHandle(alias);
    ASSERT_EQ(AECoerceDesc(&alis.d, typeFSRef, &fromAlias), noErr);
    FSRef ref;
    ASSERT_EQ(AEGetDescData(&fromAlias.d, &ref, sizeof ref), noErr);
    std::string refPath;
    ASSERT_EQ(pv::files::RefToPath(ref, refPath), noErr);
    EXPECT_EQ(refPath, path);
    Desc made;
    ASSERT_EQ(AECoerceDesc(&fss.d, typeAlias, &made), noErr);
    const auto record = pv::aliases::ReadAliasRecord(DataOf(made.d));
    // ASSERT, since the optional is dereferenced right below and must hold a record by then.
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->path, path);
    FSSpec resolved;
    ASSERT_EQ(pv::aliases::ResolveAliasRecord(*record, resolved), noErr);
    EXPECT_EQ(resolved.parID, spec.parID);

    // A colon path that starts with the volume's name is a path too.
    std::string hfs = std::string(kPVVolumeName) + path;
    for (char& c : hfs)
        if (c == '/') c = ':';
    Desc fromHfs;
    ASSERT_EQ(AECoercePtr(typeUTF8Text, hfs.data(), Size(hfs.size()), typeFSS, &fromHfs), noErr);
    FSSpec hfsSpec;
    ASSERT_EQ(AEGetDescData(&fromHfs.d, &hfsSpec, sizeof hfsSpec), noErr);
    EXPECT_EQ(hfsSpec.parID, spec.parID);
    EXPECT_EQ(hfsSpec.name.view(), spec.name.view());

    // Things that name no file.
    struct Bad {
        DescType type;
        std::string bytes;
    };
    // In turn: a path that does not start at the root, a URL with another scheme, an escape whose
    // digits are not hexadecimal, an alias of just four bytes, and a reference that is all zeros.
    for (const Bad& b : std::vector<Bad>{{typeUTF8Text, "relative/path"},
                                         {typeFileURL, "http://example.org/x"},
                                         {typeFileURL, "file:///a%zz"},
                                         {typeAlias, "PVal"},
                                         {typeFSRef, std::string(80, '\0')}}) {
        Desc out;
        // Any error will do here; the rows fail for different reasons, so no particular code is
        // required.
        EXPECT_NE(AECoercePtr(b.type, b.bytes.data(), Size(b.bytes.size()), typeFSS, &out), noErr) << b.bytes;
    }
    // A missing file still has an FSSpec, but no reference or alias.
    const std::string missing = home.path("missing.png");
    // An FSSpec names a parent folder and a file name, so it can describe a file that is yet to be
    // created. The other two forms need an existing file and report fnfErr.
    Desc ok, noRef, noAlias;
    EXPECT_EQ(AECoercePtr(typeUTF8Text, missing.data(), Size(missing.size()), typeFSS, &ok), noErr);
    EXPECT_EQ(AECoercePtr(typeUTF8Text, missing.data(), Size(missing.size()), typeFSRef, &noRef), fnfErr);
    EXPECT_EQ(AECoercePtr(typeUTF8Text, missing.data(), Size(missing.size()), typeAlias, &noAlias), fnfErr);
}

// ---- Coercion handlers

OSErr TextToDoubled(const AEDesc* from, DescType toType, SRefCon refcon, AEDesc* to) {
    ++*static_cast<int*>(refcon);
    std::vector<UInt8> d = DataOf(*from);
    d.insert(d.end(), d.begin(), d.end());
    return AECreateDesc(toType, d.data(), Size(d.size()), to);
}

// Handler of the pointer kind: it gets type, bytes and size. It ignores them and answers 7, a
// value the built-in coercion of "12" could not produce.
OSErr PtrToLongSeven(DescType, const void*, Size, DescType toType, SRefCon, AEDesc* result) {
    const SInt32 seven = 7;
    return AECreateDesc(toType, &seven, sizeof seven, result);
}

TEST_F(AEData, InstalledCoercionHandlersComeFirst) {
    int calls = 0;
    // The first flag says that the handler takes a descriptor and has to match the kind of UPP
    // passed. The address of calls is the refcon handed back on each call.
    ASSERT_EQ(AEInstallCoercionHandler(typeChar, FourCC("dubl"), NewAECoerceDescUPP(TextToDoubled), &calls, true,
                                       false),
              noErr);
    Desc out;
    // The caller passes bytes, the handler wants a descriptor: the bytes are wrapped for it on the
    // way.
    ASSERT_EQ(AECoercePtr(typeChar, "ab", 2, FourCC("dubl"), &out), noErr);
    EXPECT_EQ(DataOf(out.d), Bytes(std::string("abab")));
    EXPECT_EQ(calls, 1);
    // A wildcard source, given the bytes.
    ASSERT_EQ(AEInstallCoercionHandler(typeWildCard, typeSInt32, NewAECoercePtrUPP(PtrToLongSeven), nullptr, false,
                                       false),
              noErr);
    Desc seven;
    // The built-in coercion would give 12. Getting 7 shows that an installed handler goes first,
    // even one registered for any source type.
    ASSERT_EQ(AECoercePtr(typeChar, "12", 2, typeSInt32, &seven), noErr);
    EXPECT_EQ(DataOf(seven.d), Bytes(SInt32(7)));
    // A pointer handler announced as a descriptor handler is refused. Nothing is left installed by
    // it, as "12" gives 12 again once the wildcard handler is removed.
    EXPECT_EQ(AEInstallCoercionHandler(typeChar, typeSInt32, NewAECoercePtrUPP(PtrToLongSeven), nullptr, true,
                                       false),
              paramErr);
    ASSERT_EQ(AERemoveCoercionHandler(typeWildCard, typeSInt32, reinterpret_cast<void*>(PtrToLongSeven), false),
              noErr);
    Desc twelve;
    ASSERT_EQ(AECoercePtr(typeChar, "12", 2, typeSInt32, &twelve), noErr);
    EXPECT_EQ(DataOf(twelve.d), Bytes(SInt32(12)));
    EXPECT_EQ(AERemoveCoercionHandler(typeWildCard, typeSInt32, nullptr, false), errAEHandlerNotFound);
}

// ---- Events: parameters and attributes

TEST_F(AEData, EventParametersAndAttributes) {
    Desc target, event;
    const OSType sig = FourCC("PXVN");
    ASSERT_EQ(AECreateDesc(typeApplSignature, &sig, sizeof sig, &target), noErr);
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target.d, kAutoGenerateReturnID,
                                 kAnyTransactionID, &event),
              noErr);
    OSType cls = 0, id = 0;
    ASSERT_EQ(AEGetAttributePtr(&event.d, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr), noErr);
    ASSERT_EQ(AEGetAttributePtr(&event.d, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr), noErr);
    EXPECT_EQ(cls, kCoreEventClass);
    EXPECT_EQ(id, kAEOpenDocuments);
    SInt16 rid = 0;
    ASSERT_EQ(AEGetAttributePtr(&event.d, keyReturnIDAttr, typeSInt16, nullptr, &rid, sizeof rid, nullptr), noErr);
    // Generated return IDs are positive, and the second event below must get a different one, so
    // that replies can be told apart.
    EXPECT_GT(rid, 0);
    Desc second;
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target.d, kAutoGenerateReturnID,
                                 kAnyTransactionID, &second),
              noErr);
    SInt16 rid2 = 0;
    ASSERT_EQ(AEGetAttributePtr(&second.d, keyReturnIDAttr, typeSInt16, nullptr, &rid2, sizeof rid2, nullptr), noErr);
    EXPECT_NE(rid, rid2);
    DescType addrType = 0;
    OSType addr = 0;
    ASSERT_EQ(AEGetAttributePtr(&event.d, keyAddressAttr, typeWildCard, &addrType, &addr, 4, nullptr), noErr);
    EXPECT_EQ(addrType, typeApplSignature);
    EXPECT_EQ(addr, sig);
    Desc textClass;
    ASSERT_EQ(AEGetAttributeDesc(&event.d, keyEventClassAttr, typeChar, &textClass), noErr);
    EXPECT_EQ(DataOf(textClass.d), Bytes(std::string("aevt")));

    // Parameters: 'FSnd' as a type, the direct object as a list.
    const OSType sender = FourCC("LAND");
    ASSERT_EQ(AEPutParamPtr(&event.d, FourCC("FSnd"), typeType, &sender, 4), noErr);
    const SInt32 v = 3;
    ASSERT_EQ(AEPutParamPtr(&event.d, keyDirectObject, typeSInt32, &v, sizeof v), noErr);
    Desc list;
    // The parameter was put as a single number; asking for a list wraps it into a list of one.
    // This read also marks the direct object as seen, which matters for the missed keyword check
    // below.
    ASSERT_EQ(AEGetParamDesc(&event.d, keyDirectObject, typeAEList, &list), noErr);
    long count = 0;
    ASSERT_EQ(AECountItems(&list.d, &count), noErr);
    EXPECT_EQ(count, 1);
    DescType type = 0;
    Size size = 0;
    // Asks for type and size without fetching the data. It does not count as reading the
    // parameter: 'FSnd' is still reported as missed further down.
    ASSERT_EQ(AESizeOfParam(&event.d, FourCC("FSnd"), &type, &size), noErr);
    EXPECT_EQ(type, typeType);
    EXPECT_EQ(size, 4);
    // Missing parameters and attributes.
    OSType savo = 0;
    // Asked before the parameter is put, so that the later success is known to come from the put.
    EXPECT_EQ(AEGetParamPtr(&event.d, keyAESaveOptions, FourCC("savo"), nullptr, &savo, 4, nullptr),
              errAEDescNotFound);
    EXPECT_EQ(AEGetAttributePtr(&event.d, FourCC("zzzz"), typeWildCard, nullptr, &savo, 4, nullptr),
              errAEDescNotFound);
    // The save option as a 'savo' from an 'enum'.
    const OSType noSave = kAENo;
    ASSERT_EQ(AEPutParamPtr(&event.d, keyAESaveOptions, typeEnumerated, &noSave, 4), noErr);
    ASSERT_EQ(AEGetParamPtr(&event.d, keyAESaveOptions, typeSaveOptions, &type, &savo, 4, nullptr), noErr);
    EXPECT_EQ(savo, kAENo);
    EXPECT_EQ(type, typeSaveOptions);

    // The first parameter not read so far ('FSnd' not yet), unless optional.
    AEKeyword missed = 0;
    // The direct object was read as a list and the save option as a 'savo', which leaves 'FSnd' as
    // the one parameter not fetched yet. The order of the reads above therefore decides this
    // result.
    ASSERT_EQ(AEGetAttributePtr(&event.d, keyMissedKeywordAttr, typeKeyword, nullptr, &missed, 4, nullptr), noErr);
    EXPECT_EQ(missed, FourCC("FSnd"));
    Desc optional;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &optional), noErr);
    const OSType fsnd = FourCC("FSnd");
    ASSERT_EQ(AEPutPtr(&optional.d, 0, typeKeyword, &fsnd, 4), noErr);
    // Keywords in this list are exempt from the missed check. With 'FSnd' exempt nothing is left
    // to report, and the attribute itself is then not found.
    ASSERT_EQ(AEPutAttributeDesc(&event.d, keyOptionalKeywordAttr, &optional.d), noErr);
    EXPECT_EQ(AEGetAttributePtr(&event.d, keyMissedKeywordAttr, typeKeyword, nullptr, &missed, 4, nullptr),
              errAEDescNotFound);

    ASSERT_EQ(AEDeleteParam(&event.d, FourCC("FSnd")), noErr);
    EXPECT_EQ(AEDeleteParam(&event.d, FourCC("FSnd")), errAEDescNotFound);
    // Attributes belong to events only.
    EXPECT_EQ(AEPutAttributePtr(&list.d, keyTimeoutAttr, typeSInt32, &v, 4), errAENotAppleEvent);
}

// ---- The flattened form

TEST_F(AEData, FlattenedFormRoundTripsAndRejectsBrokenInput) {
    pvtest::TempHome home;
    const std::string path = home.path("a.png");
    pvtest::WriteBytes(path, std::string("x"));
    const FSSpec spec = pvtest::SpecOf(path);
    Desc event, list, inner;
    const OSType sig = FourCC("PXVN");
    Desc target;
    ASSERT_EQ(AECreateDesc(typeApplSignature, &sig, 4, &target), noErr);
    // Fixed return and transaction IDs, 12 and 34, make the flattened bytes repeatable and give
    // the loop below a known value to look for.
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target.d, 12, 34, &event), noErr);
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    ASSERT_EQ(AEPutPtr(&list.d, 0, typeFSS, &spec, sizeof spec), noErr);
    ASSERT_EQ(AECreateList(nullptr, 0, true, &inner), noErr);
    ASSERT_EQ(AEPutKeyPtr(&inner.d, FourCC("name"), typeUTF8Text, "n", 1), noErr);
    ASSERT_EQ(AEPutDesc(&list.d, 0, &inner.d), noErr);
    ASSERT_EQ(AEPutParamDesc(&event.d, keyDirectObject, &list.d), noErr);

    for (bool transport : {false, true}) {
        std::vector<UInt8> flat;
        ASSERT_EQ(pv::ae::FlattenDesc(event.d, flat, transport), noErr);
        EXPECT_EQ(std::string(flat.begin(), flat.begin() + 4), "PVae");
        Desc back;
        ASSERT_EQ(pv::ae::UnflattenDesc(flat, &back), noErr);
        std::vector<UInt8> again;
        ASSERT_EQ(pv::ae::FlattenDesc(back.d, again, transport), noErr);
        // Comparing the bytes of a second flattening covers the whole nested event, attributes
        // included, without walking it.
        EXPECT_EQ(again, flat);
        // The FSSpec comes back naming the same file, also
        // after travelling as a path.
        Desc items;
        ASSERT_EQ(AEGetParamDesc(&back.d, keyDirectObject, typeAEList, &items), noErr);
        FSSpec got;
        ASSERT_EQ(AEGetNthPtr(&items.d, 1, typeFSS, nullptr, nullptr, &got, sizeof got, nullptr), noErr);
        EXPECT_EQ(got.parID, spec.parID);
        EXPECT_EQ(got.name.view(), spec.name.view());
        SInt32 tid = 0;
        ASSERT_EQ(AEGetAttributePtr(&back.d, keyTransactionIDAttr, typeSInt32, nullptr, &tid, 4, nullptr), noErr);
        EXPECT_EQ(tid, 34);
    }

    std::vector<UInt8> flat;
    ASSERT_EQ(pv::ae::FlattenDesc(event.d, flat), noErr);
    // Every truncation is refused, and so are trailing bytes.
    for (std::size_t n = 0; n < flat.size(); ++n) {
        Desc out;
        EXPECT_NE(pv::ae::UnflattenDesc(std::span<const UInt8>(flat.data(), n), &out), noErr) << n;
        EXPECT_EQ(out.d.dataHandle, nullptr);
    }
    std::vector<UInt8> longer = flat;
    longer.push_back(0);
    Desc out;
    EXPECT_EQ(pv::ae::UnflattenDesc(longer, &out), errAECorruptData);

    // Hostile headers: a huge count, a body longer than the input, an
    // unknown kind, another version, nesting too deep.
    auto header = [](UInt8 kind, UInt32 length) {
        std::vector<UInt8> v = {'P', 'V', 'a', 'e', 0, 1, 'l', 'i', 's', 't', kind};
        for (int s = 24; s >= 0; s -= 8) v.push_back(UInt8(length >> s));
        return v;
    };
    // The length of 4 is true and covers the count, but the count claims 0xFFFFFFFF items and none
    // follow. The reader has to hold a count against the bytes that are left.
    std::vector<UInt8> hugeCount = header(1, 4);
    hugeCount.insert(hugeCount.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    std::vector<UInt8> longBody = header(0, 0xFFFFFFF0u);
    std::vector<UInt8> badKind = header(9, 0);
    // Ends right after the version number. The expected errAENewerVersion, and not
    // errAECorruptData, means the version is judged before anything behind it is read.
    std::vector<UInt8> version = {'P', 'V', 'a', 'e', 0, 2};
    std::vector<UInt8> deep;
    {
        // Lists of one list each, deeper than allowed.
        std::vector<UInt8> inside = {'l', 'i', 's', 't', 1, 0, 0, 0, 4, 0, 0, 0, 0};
        for (int i = 0; i < pv::ae::kMaxFlatDepth + 2; ++i) {
            std::vector<UInt8> outer = {'l', 'i', 's', 't', 1};
            // The body is the 4-byte count plus the list inside it. The first round gives 13 + 4 =
            // 17 and an outer list of 26 bytes, the next round 30. Correct lengths matter, so that
            // depth is the one thing wrong with this input.
            const UInt32 len = UInt32(inside.size() + 4);
            for (int s = 24; s >= 0; s -= 8) outer.push_back(UInt8(len >> s));
            outer.insert(outer.end(), {0, 0, 0, 1});
            outer.insert(outer.end(), inside.begin(), inside.end());
            inside = outer;
        }
        deep = {'P', 'V', 'a', 'e', 0, 1};
        deep.insert(deep.end(), inside.begin(), inside.end());
    }
    for (const auto& bad : {hugeCount, longBody, badKind, deep}) {
        Desc o;
        EXPECT_EQ(pv::ae::UnflattenDesc(bad, &o), errAECorruptData);
    }
    Desc o;
    EXPECT_EQ(pv::ae::UnflattenDesc(version, &o), errAENewerVersion);
    // What cannot be read back is not written either.
    Desc nest;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &nest), noErr);
    // Builds the same kind of nesting through the public calls. AEPutDesc copies nest into outer,
    // and after the swap outer's destructor disposes the previous level while nest carries the new
    // one.
    for (int i = 0; i < pv::ae::kMaxFlatDepth + 2; ++i) {
        Desc outer;
        ASSERT_EQ(AECreateList(nullptr, 0, false, &outer), noErr);
        ASSERT_EQ(AEPutDesc(&outer.d, 0, &nest.d), noErr);
        std::swap(outer.d, nest.d);
    }
    std::vector<UInt8> tooDeep;
    EXPECT_EQ(pv::ae::FlattenDesc(nest.d, tooDeep), errAECorruptData);

    // The fuzzer's seeds are all well formed, so that it starts from inputs
    // that reach past the header checks.
    const std::string seeds = std::string(PV_FIXTURES_DIR) + "/../../fuzz/corpus/aeflatten";
    int seen = 0;
    for (const char* name : {"long.bin", "text-list.bin", "objspec.bin", "odoc-event.bin", "alias.bin"}) {
        const std::vector<UInt8> bytes = pvtest::ReadVector(seeds + "/" + name);
        Desc seed;
        EXPECT_EQ(pv::ae::UnflattenDesc(bytes, &seed), noErr) << name;
        // Adds 1 for each file that had content, so the final count of 5 tells an empty seed apart
        // from one with bad contents.
        seen += !bytes.empty();
    }
    EXPECT_EQ(seen, 5);

    // An event to 'appa' and back.
    Desc appa, fromAppa;
    // The event's attributes have to survive the detour, not just its parameters: the event ID is
    // read back from the result.
    ASSERT_EQ(AECoerceDesc(&event.d, typeAppParameters, &appa), noErr);
    ASSERT_EQ(AECoerceDesc(&appa.d, typeAppleEvent, &fromAppa), noErr);
    OSType id = 0;
    ASSERT_EQ(AEGetAttributePtr(&fromAppa.d, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr), noErr);
    EXPECT_EQ(id, kAEOpenDocuments);
}

}  // namespace
