// Object specifiers resolved through installed accessors: containers first,
// the accessor chosen by wanted class and container token type (wildcards
// after the exact pair), key data handed on as they stand, container tokens
// disposed, and errors for what is no specifier or has no accessor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appleevents/AEObjects.h"
#include "platform/appleevents/AppleEvents.h"

namespace aeobjects_test {

// Builds nested object specifiers with Spec and resolves them through AEResolve, with Accessor
// standing in for an application's objects. Accessor makes each token's text from its container's
// text and its key, so the final token spells out the path taken, and it logs its arguments in
// g_calls so that order and count can be checked. The log and the accessor table are shared by the
// tests, so the fixture clears the log before each one and the table after it.
constexpr DescType kBox = FourCC("cBox");
constexpr DescType kItem = FourCC("cItm");

// The arguments of one accessor call, with the container's bytes copied out, because the container
// token may be disposed before the test looks at the log.
struct Call {
    DescType desired, containerType, form, keyType;
    std::string container;
};
std::vector<Call> g_calls;

// Copies the raw bytes without coercion. A null descriptor gives an empty string, which is why a
// path from the application starts with a bare "/".
std::string Data(const AEDesc* d) {
    std::string s(static_cast<std::size_t>(AEGetDescDataSize(d)), '\0');
    if (!s.empty()) AEGetDescData(d, s.data(), static_cast<Size>(s.size()));
    return s;
}

// Answers a token of the wanted class holding "<container>/<key data>";
// the key "missing" is no object.
OSErr Accessor(DescType desired, const AEDesc* container, DescType containerClass, DescType form,
               const AEDesc* key, AEDesc* token, SRefCon) {
    // Logged before the key is examined, so a call that ends in errAENoSuchObject is counted too.
    g_calls.push_back({desired, containerClass, form, key->descriptorType, Data(container)});
    const std::string k = Data(key);
    if (k == "missing") return errAENoSuchObject;
    const std::string value = Data(container) + "/" + k;
    return AECreateDesc(desired, value.data(), static_cast<Size>(value.size()), token);
}

// The key is stored as typeChar whatever the form, so even a position travels as the text "3".
// Passing false leaves container and key undisposed: the key is disposed here, while the container
// stays with the caller, who can use it again.
AEDesc Spec(DescType want, AEDesc* container, DescType form, const std::string& key) {
    AEDesc k, spec;
    AECreateDesc(typeChar, key.data(), static_cast<Size>(key.size()), &k);
    CreateObjSpecifier(want, container, form, &k, false, &spec);
    AEDisposeDesc(&k);
    return spec;
}

class AEObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        ASSERT_EQ(AEObjectInit(), noErr);
    }
    void TearDown() override { pv::ae::ResetObjectAccessors(); }
};

TEST_F(AEObjectsTest, ResolvesContainersFirstThroughTheAccessorOfEachStep) {
    ASSERT_EQ(AEInstallObjectAccessor(kBox, typeNull, Accessor, nullptr, false), noErr);
    // The wildcard covers an item wanted inside a box. There is no entry for an item directly in
    // the application, and the orphan case below depends on that.
    ASSERT_EQ(AEInstallObjectAccessor(typeWildCard, kBox, Accessor, nullptr, false), noErr);
    AEDesc app;
    AEInitializeDesc(&app);
    AEDesc box = Spec(kBox, &app, formName, "b1");
    AEDesc item = Spec(kItem, &box, formAbsolutePosition, "3");
    AEDesc token;
    ASSERT_EQ(AEResolve(&item, kAEIDoMinimum, &token), noErr);
    EXPECT_EQ(token.descriptorType, kItem);
    // The box is resolved first: "" + "/" + "b1" gives "/b1". That token is the container of the
    // second step, and "/b1" + "/" + "3" gives "/b1/3".
    EXPECT_EQ(Data(&token), "/b1/3");
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].desired, kBox);
    EXPECT_EQ(g_calls[0].containerType, typeNull);
    EXPECT_EQ(g_calls[0].form, formName);
    EXPECT_EQ(g_calls[1].containerType, kBox) << "the container's token type";
    EXPECT_EQ(g_calls[1].form, formAbsolutePosition);
    EXPECT_EQ(g_calls[1].keyType, typeChar) << "key data reach the accessor as they stand";
    EXPECT_EQ(AEDisposeToken(&token), noErr);

    // The first accessor error ends the resolution; a missing container
    // step is not asked further.
    g_calls.clear();
    AEDesc missing = Spec(kBox, &app, formName, "missing");
    AEDesc inside = Spec(kItem, &missing, formName, "x");
    EXPECT_EQ(AEResolve(&inside, kAEIDoMinimum, &token), errAENoSuchObject);
    EXPECT_EQ(token.descriptorType, typeNull);
    // One call, for the missing box. The item inside it is never asked for, and the token stays
    // null.
    EXPECT_EQ(g_calls.size(), 1u);

    // No accessor for items of the application.
    AEDesc orphan = Spec(kItem, &app, formName, "x");
    // Wanted kItem with container typeNull matches neither installed pair: the first needs kBox as
    // the wanted class, the second kBox as the container.
    EXPECT_EQ(AEResolve(&orphan, kAEIDoMinimum, &token), errAEAccessorNotFound);
    for (AEDesc* d : {&box, &item, &missing, &inside, &orphan}) AEDisposeDesc(d);
}

TEST_F(AEObjectsTest, WhatIsNoSpecifierIsRefused) {
    // An accessor for everything, so that the refusals below cannot come from a missing accessor.
    ASSERT_EQ(AEInstallObjectAccessor(typeWildCard, typeWildCard, Accessor, nullptr, false), noErr);
    AEDesc token, text;
    AEDesc app;
    AEInitializeDesc(&app);
    // The null descriptor is the application.
    EXPECT_EQ(AEResolve(&app, kAEIDoMinimum, &token), noErr);
    EXPECT_EQ(token.descriptorType, typeNull);
    AECreateDesc(typeChar, "x", 1, &text);
    EXPECT_EQ(AEResolve(&text, kAEIDoMinimum, &token), errAENotAnObjSpec);
    // A specifier without key form.
    AERecord broken;
    AECreateList(nullptr, 0, true, &broken);
    const DescType want = kBox;
    AEPutKeyPtr(&broken, keyAEDesiredClass, typeType, &want, sizeof want);
    AEDesc spec;
    AECoerceDesc(&broken, typeObjectSpecifier, &spec);
    // The coercion may already refuse the incomplete record. AEResolve is tried just when a
    // specifier came out of it.
    if (spec.descriptorType == typeObjectSpecifier) EXPECT_EQ(AEResolve(&spec, kAEIDoMinimum, &token), errAECorruptData);
    // Containers nested deeper than any script writes them.
    AEDesc deep = Spec(kBox, &app, formName, "0");
    // Adds 39 boxes around the first, 40 levels in all. Each new specifier holds its own copy of
    // the container, so the old one can be disposed; the assignment then hands the new storage to
    // deep, and next must not be disposed as well.
    for (int i = 1; i < 40; ++i) {
        AEDesc next = Spec(kBox, &deep, formName, std::to_string(i));
        AEDisposeDesc(&deep);
        deep = next;
    }
    EXPECT_EQ(AEResolve(&deep, kAEIDoMinimum, &token), errAECorruptData);
    for (AEDesc* d : {&text, &broken, &spec, &deep}) AEDisposeDesc(d);
}

TEST_F(AEObjectsTest, AccessorTableReplacesAndRemoves) {
    OSLAccessorUPP proc = nullptr;
    SRefCon refcon = nullptr;
    int a = 0, b = 0;
    ASSERT_EQ(AEInstallObjectAccessor(kBox, typeNull, Accessor, &a, false), noErr);
    ASSERT_EQ(AEInstallObjectAccessor(kBox, typeNull, Accessor, &b, false), noErr);
    ASSERT_EQ(AEGetObjectAccessor(kBox, typeNull, &proc, &refcon, false), noErr);
    // Both installs use the same function, so the refcon tells that the second replaced the first.
    // After one removal nothing is left for the pair.
    EXPECT_EQ(refcon, &b);
    EXPECT_EQ(AERemoveObjectAccessor(kBox, typeNull, Accessor, false), noErr);
    EXPECT_EQ(AEGetObjectAccessor(kBox, typeNull, &proc, &refcon, false), errAEAccessorNotFound);
    EXPECT_EQ(AEInstallObjectAccessor(kBox, typeNull, nullptr, nullptr, false), paramErr);
}

TEST(GestaltTest, ScriptingIsAlwaysThere) {
    SInt32 version = 0;
    EXPECT_EQ(Gestalt(gestaltAppleScriptVersion, &version), noErr);
    EXPECT_GT(version, 0);
    // An unknown selector must give an error, which shows that the success above is not the answer
    // to every question.
    EXPECT_EQ(Gestalt(FourCC("zzzz"), &version), gestaltUndefSelectorErr);
}

}  // namespace aeobjects_test
