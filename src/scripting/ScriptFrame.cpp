/*
 * Keeps the state shared by script commands and moves typed values between Apple event descriptors
 * and C++ variables. An entry point calls PasScriptInit, does its work, which may record an error
 * in G_scriptfehler and a text in G_ScriptResultStr, and ends with PasScriptExit, which lets a
 * recorded error outrank the command's own result. MakeScriptResult then turns that status and
 * text into a descriptor, and PutScriptReply files it in the reply under a key that fits. A
 * nesting counter makes only the outermost entry point reset the state, so each Init needs its
 * Exit. The typed readers share one path through ReadAs, which coerces when the type differs.
 */
#include "scripting/ScriptFrame.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "records/Globals.h"

namespace {
SInt32 g_nesting = 0;

// The descriptor's bytes when it already has `type`, else those of its
// coercion to `type`.
OSErr ReadAs(const AEDesc* desc, DescType type, std::vector<UInt8>& bytes) {
    if (!desc) return errAECoercionFail;
    AEDesc temp;
    // Initialised at once so that the dispose at the end is valid even when no coercion filled it.
    AEInitializeDesc(&temp);
    const AEDesc* from = desc;
    if (desc->descriptorType != type) {
        if (AECoerceDesc(desc, type, &temp) != noErr) {
            AEDisposeDesc(&temp);
            return errAECoercionFail;
        }
        from = &temp;
    }
    bytes.resize(static_cast<std::size_t>(AEGetDescDataSize(from)));
    // An empty descriptor is no error at this point: GetDescText accepts it as an empty text,
    // while ReadFixed refuses it for its size.
    OSErr err = bytes.empty() ? noErr : AEGetDescData(from, bytes.data(), static_cast<Size>(bytes.size()));
    AEDisposeDesc(&temp);
    return err == noErr ? noErr : errAECoercionFail;
}

// Data longer than T is accepted and only its first bytes are used; shorter data fails. The value
// is written only on success, so a caller's default survives a failed read.
template <typename T>
OSErr ReadFixed(const AEDesc* desc, DescType type, T& value) {
    std::vector<UInt8> bytes;
    if (ReadAs(desc, type, bytes) != noErr || bytes.size() < sizeof(T)) return errAECoercionFail;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return noErr;
}
}  // namespace

void PasScriptInit() {
    if (g_nesting++ > 0) return;  // an inner entry point keeps the outer one's state
    G_scriptaktiv = true;
    G_ScriptResultStr.clear();
    G_scriptfehler = 0;
}

SInt16 PasScriptExit(SInt16 result) {
    // The test keeps a surplus Exit from driving the counter below 0, which would make the next
    // outermost Init skip nothing and leave later nesting counts wrong.
    if (g_nesting > 0) --g_nesting;
    if (g_nesting == 0) G_scriptaktiv = false;
    return G_scriptfehler != 0 ? G_scriptfehler : result;
}

SInt32 ScriptNesting() { return g_nesting; }

void MakeScriptResult(AEDesc* result, SInt16 fehler) {
    if (!result) return;
    // The old content is released first, so the descriptor must be initialised or valid on entry.
    AEDisposeDesc(result);
    if (fehler != 0 && !G_ScriptResultStr.empty()) {
        // Byte 0 of a Pascal string is its length, so the characters start at data + 1.
        AECreateDesc(typeChar, G_ScriptResultStr.data + 1, G_ScriptResultStr.length(), result);
    } else {
        const SInt32 code = fehler;
        AECreateDesc(typeSInt32, &code, sizeof code, result);
    }
}

OSErr PutScriptReply(const AEDesc* result, AppleEvent* reply, SInt16 fehler) {
    // With no reply wanted or no result made, the handler's status is the only channel left for
    // the error.
    if (!reply || reply->descriptorType == typeNull || !result || result->descriptorType == typeNull) return fehler;
    if (fehler == 0) return AEPutParamDesc(reply, keyDirectObject, result);
    OSErr err;
    if (result->descriptorType == typeChar) {
        err = AEPutParamDesc(reply, keyErrorString, result);
    } else if (result->descriptorType == typeSInt32) {
        err = AEPutParamDesc(reply, keyErrorNumber, result);
    } else {
        return errAETypeError;
    }
    // A failed put outranks the command's error; otherwise the command's error is returned
    // although it is already in the reply.
    return err != noErr ? err : fehler;
}

void InitDescriptors(std::initializer_list<AEDesc*> descriptors) {
    for (AEDesc* d : descriptors)
        if (d) AEInitializeDesc(d);
}

void DisposeDescriptors(std::initializer_list<AEDesc*> descriptors) {
    for (AEDesc* d : descriptors)
        if (d && d->dataHandle) AEDisposeDesc(d);
}

OSErr GetDescBoolean(const AEDesc* desc, Boolean& value) {
    UInt8 b = 0;
    if (ReadFixed(desc, typeBoolean, b) != noErr) return errAECoercionFail;
    value = b != 0;
    return noErr;
}

OSErr GetDescLong(const AEDesc* desc, SInt32& value) { return ReadFixed(desc, typeSInt32, value); }
OSErr GetDescDouble(const AEDesc* desc, double& value) { return ReadFixed(desc, typeIEEE64BitFloatingPoint, value); }
OSErr GetDescTypeCode(const AEDesc* desc, OSType& code) { return ReadFixed(desc, typeType, code); }
OSErr GetDescRect(const AEDesc* desc, Rect& rect) { return ReadFixed(desc, typeQDRectangle, rect); }
OSErr GetDescRGBColor(const AEDesc* desc, RGBColor& colour) { return ReadFixed(desc, FourCC("cRGB"), colour); }

OSErr GetDescText(const AEDesc* desc, Str255& text, SInt32 maximum) {
    std::vector<UInt8> bytes;
    if (ReadAs(desc, typeChar, bytes) != noErr) return errAECoercionFail;
    const SInt32 grenze = std::clamp<SInt32>(maximum, 0, 255);
    // A text that is too long is refused and not cut: with a maximum of 255, a text of 256 bytes
    // answers errAECoercionFail and leaves `text` as it was.
    if (static_cast<SInt32>(bytes.size()) > grenze) return errAECoercionFail;
    text.assign(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return noErr;
}

void PToCStr(const Str255& pascal, char* c) {
    if (!c) return;
    std::memcpy(c, pascal.data + 1, static_cast<std::size_t>(pascal.length()));
    c[pascal.length()] = '\0';
}

void CToPStr(const char* c, Str255& pascal) {
    if (!c) {
        pascal.clear();
        return;
    }
    // strnlen stops at 255, so no byte beyond that is read even when no zero byte has come.
    pascal.assign(std::string_view(c, strnlen(c, 255)));
}

void HandleToStr255(Handle h, Str255& pascal) {
    pascal.clear();
    if (!h || !*h) return;
    const Size n = std::min<Size>(GetHandleSize(h), 255);
    pascal.assign(std::string_view(reinterpret_cast<const char*>(*h), static_cast<std::size_t>(n)));
}

SInt16 ScriptNotAvailable(const char*, const char* command) {
    std::string text = "\xD2";  // Mac Roman opening quote
    text += command;
    // The blank after \xD3 also ends the hex escape; a letter from a to f in its place would be
    // read as part of the number.
    text += "\xD3 is not available in this version";
    G_ScriptResultStr.assign(text);
    G_scriptfehler = -1;
    return -1;
}
