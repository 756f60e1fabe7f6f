/*
 * Converts pixels between colour profiles with Little CMS and supplies the built-in profiles those
 * conversions use. A conversion creates an Engine, opens its profiles in it, builds a transform,
 * runs it row by row over locked buffers, and releases transform and profiles before the Engine
 * goes. Failures gather in the Engine's flag, which decides between 0 and -1 and whether Report
 * has anything to show. The Match functions sit on top: they fetch profile bytes from files,
 * installed profiles or PrvLoadBuiltinProfile and, except for the 16-bit CMYK one, pass the pixels
 * on to the Convert functions.
 */
#include "bridges/PrvIccConversions.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvBundle.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "foundation/Alerts.h"
#include "foundation/ProgressDialog.h"
#include "platform/memory/MacMemory.h"

namespace {

constexpr SInt16 kFarbmanagementmeldung = 206;  // "Colour management reported an error: #"

// State of one conversion: its own engine context, so that conversions of
// several threads never share an error handler.
struct Engine {
    // Set by Handler and also by hand wherever a step returns null. Nothing resets it, so one
    // failure makes the whole conversion return -1.
    bool failed = false;
    // Holds the first message only, since later errors are often consequences of the first.
    std::string text;
    cmsContext ctx = nullptr;

    // The context carries this object's address as user data, which is how Handler finds its way
    // back. That is why an Engine must not be copied.
    Engine() { ctx = cmsCreateContext(nullptr, this); if (ctx) cmsSetLogErrorHandlerTHR(ctx, &Engine::Handler); }
    ~Engine() { if (ctx) cmsDeleteContext(ctx); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static void Handler(cmsContext c, cmsUInt32Number, const char* message) {
        auto* self = static_cast<Engine*>(cmsGetContextUserData(c));
        if (!self) return;
        self->failed = true;
        if (self->text.empty() && message) self->text = message;
    }

    // Null data, a length of 0 or less and a missing context all count as failures, so callers may
    // open several profiles in a row and test the flag once afterwards.
    cmsHPROFILE Open(const void* data, SInt32 length) {
        if (!ctx || !data || length <= 0) {
            failed = true;
            if (text.empty()) text = "no profile data";
            return nullptr;
        }
        cmsHPROFILE p = cmsOpenProfileFromMemTHR(ctx, data, cmsUInt32Number(length));
        if (!p) failed = true;
        return p;
    }

    // Shows the first error text when the kind asks for alerts.
    void Report(SInt32 kind) const {
        // Kinds outside 0 to 3 return here, which is how internal callers passing 9 or -1 stay
        // silent.
        if (!failed || kind < 0 || kind > 3) return;
        const Str255 t(text.empty() ? std::string_view("unknown error") : std::string_view(text));
        ALRTOK(kFarbmanagementmeldung, t, t, kind);
    }
};

// Accepts a null profile and leaves null behind, so the cleanup code can run unconditionally. It
// has to run before the Engine is destroyed, because the profile belongs to that context.
void Close(cmsHPROFILE& p) {
    if (p) cmsCloseProfile(p);
    p = nullptr;
}

// False for a nil buffer as well, so the one test covers both preconditions.
bool Is32(GWorldPtr gw) { return gw && PrvGetPixelDepth(gw) == 32; }

using Sperre = pv::bridges::GWorldLock;

// Clears the first byte of each 4-byte pixel, for example bytes 0, 4 and 8 for a width of 3. Row
// padding is not touched.
void AlphaLoeschen(UInt8* row, SInt32 width) {
    for (SInt32 x = 0; x < width; ++x) row[4 * std::size_t(x)] = 0;
}

// Row by row from one 32-bit buffer into another (the two may be the same),
// over the rows and columns both have.
void Zeilenweise(cmsHTRANSFORM t, GWorldPtr from, GWorldPtr to, Prozentdialogrec* progress, bool clearAlpha) {
    SInt32 w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    PrvGetGWorldSize(from, &w1, &h1);
    PrvGetGWorldSize(to, &w2, &h2);
    const SInt32 w = std::min(w1, w2), h = std::min(h1, h2);
    Sperre a(from);
    const bool same = from == to;
    // Filled only when there is a second buffer to lock; when it is, both locks last until the
    // function returns.
    std::optional<Sperre> b;
    if (!same) b.emplace(to);
    // The addresses are read after locking, because a buffer's base address may be relied on only
    // while it is locked.
    const UInt8* src = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(from));
    UInt8* dst = reinterpret_cast<UInt8*>(PrvGetBaseAddr(to));
    const std::size_t srb = std::size_t(PrvGetRowBytes(from)), drb = std::size_t(PrvGetRowBytes(to));
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* out = dst + drb * std::size_t(y);
        // Works in place because the formats used here take 4 bytes per pixel on both sides, so
        // writing never overtakes reading. A format with another pixel size would need a separate
        // row, as in PrvConvertLabToRGB.
        cmsDoTransform(t, src + srb * std::size_t(y), out, cmsUInt32Number(w));
        if (clearAlpha) AlphaLoeschen(out, w);
        // With 3 rows this reports 33, 66 and 100. An empty height never enters the loop, so h
        // cannot be 0 in the division.
        ProzentZahlSetzen(progress, SInt32(100LL * (y + 1) / h));
    }
}

// Common body of the conversions with one transform and two 4-byte formats. Both profiles are
// opened before the flag is tested, and the rows are touched only once the transform exists, so a
// refused profile leaves the pixels as they were. The two buffers may be the same.
SInt16 Zweipuffer(GWorldPtr from, GWorldPtr to, const void* inData, SInt32 inLength, const void* outData,
                  SInt32 outLength, cmsUInt32Number inFormat, cmsUInt32Number outFormat, bool clearAlpha,
                  Prozentdialogrec* progress, SInt32 intent, SInt32 kind) {
    if (!Is32(from) || !Is32(to)) return -1;
    Engine e;
    cmsHPROFILE in = e.Open(inData, inLength);
    cmsHPROFILE out = e.Open(outData, outLength);
    cmsHTRANSFORM t = nullptr;
    if (!e.failed)
        t = cmsCreateTransformTHR(e.ctx, in, inFormat, out, outFormat, pv::bridges::IccIntentForCode(intent), 0);
    if (!t) e.failed = true;
    if (!e.failed) Zeilenweise(t, from, to, progress, clearAlpha);
    if (t) cmsDeleteTransform(t);
    Close(in);
    Close(out);
    e.Report(kind);
    return e.failed ? -1 : 0;
}

// Compares without regard to case, so "SRGB.ICC" matches "sRGB.icc". The casts to unsigned char
// are needed because tolower is undefined for negative values, which bytes above 127 would give
// where char is signed.
bool PrvIccConversionsSameName(ConstStr31Param name, const char* text) {
    std::string a(PStringView(name)), b(text);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

namespace pv::bridges {
UInt32 IccIntentForCode(SInt32 code) {
    switch (code) {
        case 3: return INTENT_SATURATION;
        case 4: return INTENT_RELATIVE_COLORIMETRIC;
        case 5: return INTENT_ABSOLUTE_COLORIMETRIC;
        default: return INTENT_PERCEPTUAL;
    }
}
}  // namespace pv::bridges

SInt16 PrvConvertCMYKToRGB(GWorldPtr cmyk, GWorldPtr rgb, const void* cmykData, SInt32 cmykLength,
                           const void* rgbData, SInt32 rgbLength, Prozentdialogrec* progress, SInt32 intent,
                           SInt32 kind) {
    // The alpha bytes are cleared because the engine skips the extra channel of TYPE_ARGB_8 on
    // output; without this they would keep whatever the target buffer held before.
    return Zweipuffer(cmyk, rgb, cmykData, cmykLength, rgbData, rgbLength, TYPE_CMYK_8, TYPE_ARGB_8, true, progress,
                      intent, kind);
}

SInt16 PrvConvertRGBToCMYK(GWorldPtr rgb, GWorldPtr cmyk, const void* rgbData, SInt32 rgbLength,
                           const void* cmykData, SInt32 cmykLength, Prozentdialogrec* progress, SInt32 intent,
                           SInt32 kind) {
    // No clearing here: the first byte of a target pixel is cyan, and zeroing it would remove that
    // ink.
    return Zweipuffer(rgb, cmyk, rgbData, rgbLength, cmykData, cmykLength, TYPE_ARGB_8, TYPE_CMYK_8, false, progress,
                      intent, kind);
}

// Runs one or two transforms over the same buffer, chosen by the colour space of the target
// profile. All transforms are built before the first pixel changes, so a failure to build the
// second cannot leave the image stuck in CMYK.
SInt16 PrvConvertToProfile(GWorldPtr gworld, const void* sourceData, SInt32 sourceLength, const void* targetData,
                           SInt32 targetLength, Prozentdialogrec* progress, SInt32 intent, SInt32 kind) {
    if (!Is32(gworld)) return -1;
    Engine e;
    cmsHPROFILE in = e.Open(sourceData, sourceLength);
    cmsHPROFILE out = e.Open(targetData, targetLength);
    cmsHPROFILE srgb = e.ctx ? cmsCreate_sRGBProfileTHR(e.ctx) : nullptr;
    if (!srgb) e.failed = true;
    const cmsUInt32Number art = pv::bridges::IccIntentForCode(intent);
    cmsHTRANSFORM t1 = nullptr, t2 = nullptr;
    if (!e.failed) {
        // A space matched by none of the branches, such as grey, leaves t1 null and ends in -1
        // with the pixels untouched.
        const cmsColorSpaceSignature raum = cmsGetColorSpace(out);
        if (raum == cmsSigRgbData) {
            t1 = cmsCreateTransformTHR(e.ctx, in, TYPE_ARGB_8, out, TYPE_ARGB_8, art, 0);
        } else if (raum == cmsSigLabData) {
            // One transform runs through all three profiles, so the Lab values never have to fit
            // into the buffer and the alpha bytes survive.
            cmsHPROFILE kette[3] = {in, out, srgb};
            t1 = cmsCreateMultiprofileTransformTHR(e.ctx, kette, 3, TYPE_ARGB_8, TYPE_ARGB_8, art, 0);
        } else if (raum == cmsSigCmykData) {
            t1 = cmsCreateTransformTHR(e.ctx, in, TYPE_ARGB_8, out, TYPE_CMYK_8, art, 0);
            // Reads the CMYK bytes that t1 has put into the same cells, so it must run after t1.
            t2 = cmsCreateTransformTHR(e.ctx, out, TYPE_CMYK_8, srgb, TYPE_ARGB_8, art, 0);
            if (!t2) e.failed = true;
        }
        if (!t1) e.failed = true;
    }
    if (!e.failed) {
        // Nothing is cleared after this pass: the first byte is now either the original alpha or,
        // on the way through CMYK, the cyan value the second pass still has to read.
        Zeilenweise(t1, gworld, gworld, progress, false);
        // By now the first byte holds leftover cyan, which the engine does not overwrite, so it is
        // cleared. The original alpha is therefore lost for CMYK targets but kept for RGB and Lab
        // ones.
        if (t2) Zeilenweise(t2, gworld, gworld, progress, true);
    }
    if (t1) cmsDeleteTransform(t1);
    if (t2) cmsDeleteTransform(t2);
    Close(in);
    Close(out);
    Close(srgb);
    e.Report(kind);
    return e.failed ? -1 : 0;
}

SInt16 PrvConvertCMYKProfile(GWorldPtr cmyk, const void* sourceData, SInt32 sourceLength, const void* targetData,
                             SInt32 targetLength, Prozentdialogrec* progress, SInt32 intent, SInt32 kind) {
    // Passing the buffer as both source and target converts it in place.
    return Zweipuffer(cmyk, cmyk, sourceData, sourceLength, targetData, targetLength, TYPE_CMYK_8, TYPE_CMYK_8, false,
                      progress, intent, kind);
}

// Cannot use Zeilenweise, since the engine reads 3 bytes per Lab pixel but writes 4 per RGB pixel.
// Each row is packed, converted into a scratch row and copied back.
SInt16 PrvConvertLabToRGB(GWorldPtr gworld, const void* labData, SInt32 labLength, const void* rgbData,
                          SInt32 rgbLength, Prozentdialogrec* progress, SInt32 intent, SInt32 kind) {
    if (!Is32(gworld)) return -1;
    Engine e;
    cmsHPROFILE lab = nullptr;
    // The built-in Lab profile stands in only for absent data. Data that are present but
    // unreadable make the conversion fail.
    if (labData && labLength > 0)
        lab = e.Open(labData, labLength);
    else if (e.ctx && !(lab = cmsCreateLab2ProfileTHR(e.ctx, nullptr)))
        e.failed = true;
    cmsHPROFILE out = e.Open(rgbData, rgbLength);
    cmsHTRANSFORM t = nullptr;
    if (!e.failed)
        t = cmsCreateTransformTHR(e.ctx, lab, TYPE_Lab_8, out, TYPE_ARGB_8, pv::bridges::IccIntentForCode(intent), 0);
    if (!t) e.failed = true;
    if (!e.failed) {
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(gworld, &w, &h);
        const std::size_t rb = std::size_t(PrvGetRowBytes(gworld));
        std::vector<UInt8> zeile(rb);
        Sperre s(gworld);
        UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gworld));
        for (SInt32 y = 0; y < h; ++y) {
            // Packing from left to right is safe within the row: pixel 1 moves from bytes 5..7 to
            // 3..5, and pixel 2 is read from byte 9 on, so no unread byte is overwritten.
            UInt8* row = base + rb * std::size_t(y);
            // Packs the row in place from 4 to 3 bytes per pixel (dropping the unused byte).
            for (SInt32 x = 0; x < w; ++x) std::memmove(row + 3 * std::size_t(x), row + 4 * std::size_t(x) + 1, 3);
            // The engine leaves the alpha bytes alone, so zeroing the scratch row first is what
            // makes them 0 in the result.
            std::fill(zeile.begin(), zeile.end(), UInt8(0));
            cmsDoTransform(t, row, zeile.data(), cmsUInt32Number(w));
            // Copies the pixels only, not the row padding.
            std::memcpy(row, zeile.data(), 4 * std::size_t(w));
            ProzentZahlSetzen(progress, SInt32(100LL * (y + 1) / h));
        }
    }
    if (t) cmsDeleteTransform(t);
    Close(lab);
    Close(out);
    e.Report(kind);
    return e.failed ? -1 : 0;
}

SInt16 PrvMatchGWorldToDisplay(GWorldPtr& gworld, CTabHandle table, const FSSpec& profile, bool cmyk, bool lab) {
    if (!gworld) return paramErr;
    const SInt16 tiefe = PrvGetPixelDepth(gworld);
    // Tested before the file is read, so a buffer of 8 bits or less succeeds even when the profile
    // file cannot be read.
    if (tiefe <= 8) return noErr;
    // 16-bit buffers are accepted for RGB only, because CMYK and Lab pixels need 4-byte cells.
    if (tiefe != 32 && (tiefe != 16 || cmyk || lab)) return paramErr;
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    const OSErr err = PrvReadFileData(profile, daten, laenge);
    const SInt16 status = err == noErr ? pv::bridges::MatchToDisplay(gworld, table, daten, laenge, cmyk, lab) : err;
    if (daten) DisposePtr(daten);
    return status;
}

namespace pv::bridges {
// Repeats the checks of PrvMatchGWorldToDisplay because it can be called directly. In the CMYK
// case success replaces the caller's buffer, so copies of the old pointer are invalid afterwards.
SInt16 MatchToDisplay(GWorldPtr& gworld, CTabHandle table, const void* daten, SInt32 laenge, bool cmyk, bool lab) {
    if (!gworld) return paramErr;
    const SInt16 tiefe = PrvGetPixelDepth(gworld);
    if (tiefe <= 8) return noErr;
    if (tiefe != 32 && (tiefe != 16 || cmyk || lab)) return paramErr;
    Handle anzeige = nullptr;
    OSErr err = PrvLoadBuiltinProfile(Str31("sRGB.icc"), anzeige);
    SInt16 status = err;
    // Outside 0 to 3, so Report shows nothing.
    constexpr SInt32 kStill = 9;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gworld, &w, &h);
    if (err == noErr) {
        // The handle is locked because *anzeige is passed as a plain pointer through calls that
        // may allocate memory.
        HLock(anzeige);
        const SInt32 anzeigelaenge = SInt32(GetHandleSize(anzeige));
        if (cmyk) {
            GWorldPtr neu = nullptr;
            status = SInt16(PrvNewGWorld(&neu, w, h, 32, table));
            if (status == noErr) {
                status = PrvConvertCMYKToRGB(gworld, neu, daten, laenge, *anzeige, anzeigelaenge, nullptr, 0, kStill);
                // The old buffer is given up only after the conversion has succeeded; otherwise
                // the new one is disposed of and the caller keeps its buffer unchanged.
                if (status == noErr) {
                    PrvDisposeGWorld(&gworld);
                    gworld = neu;
                } else {
                    PrvDisposeGWorld(&neu);
                }
            }
        } else if (lab) {
            status = PrvConvertLabToRGB(gworld, daten, laenge, *anzeige, anzeigelaenge, nullptr, 0, kStill);
        } else if (tiefe == 32) {
            status = PrvConvertToProfile(gworld, daten, laenge, *anzeige, anzeigelaenge, nullptr, 0, kStill);
        } else {
            // 5-5-5 pixels through a 32-bit copy.
            GWorldPtr breit = nullptr;
            status = SInt16(PrvNewGWorld(&breit, w, h, 32, nullptr));
            if (status == noErr) {
                {
                    Sperre a(gworld), b(breit);
                    auto* q = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gworld));
                    auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(breit));
                    const std::size_t qrb = std::size_t(PrvGetRowBytes(gworld)), zrb = std::size_t(PrvGetRowBytes(breit));
                    for (SInt32 y = 0; y < h; ++y)
                        for (SInt32 x = 0; x < w; ++x) {
                            const UInt8* p = q + qrb * std::size_t(y) + 2 * std::size_t(x);
                            // The two bytes are read high byte first: bit 15 is spare, then come 5
                            // bits each of red, green and blue. Shifts of 10, 5 and 0 pick them
                            // out.
                            const UInt32 v = UInt32(p[0]) << 8 | p[1];
                            UInt8* o = z + zrb * std::size_t(y) + 4 * std::size_t(x);
                            o[0] = 0;
                            for (int k = 0; k < 3; ++k) {
                                const UInt32 c = (v >> (10 - 5 * k)) & 31;
                                // Repeats the top 3 bits at the bottom so that the full range is
                                // reached: 31 gives 248 + 7 = 255, 16 gives 128 + 4 = 132, and 0
                                // stays 0.
                                o[1 + k] = UInt8(c << 3 | c >> 2);
                            }
                        }
                }
                status = PrvConvertToProfile(breit, daten, laenge, *anzeige, anzeigelaenge, nullptr, 0, kStill);
                // The 16-bit pixels are written only now, so a failed conversion leaves them
                // unchanged. The locks of this block end before breit is disposed of, as unlocking
                // needs a live buffer.
                if (status == noErr) {
                    Sperre a(gworld), b(breit);
                    auto* q = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gworld));
                    const auto* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(breit));
                    const std::size_t qrb = std::size_t(PrvGetRowBytes(gworld)), zrb = std::size_t(PrvGetRowBytes(breit));
                    for (SInt32 y = 0; y < h; ++y)
                        for (SInt32 x = 0; x < w; ++x) {
                            UInt8* p = q + qrb * std::size_t(y) + 2 * std::size_t(x);
                            const UInt8* i = z + zrb * std::size_t(y) + 4 * std::size_t(x);
                            const UInt32 alt = UInt32(p[0]) << 8 | p[1];
                            // Keeps the spare top bit of the old pixel and the upper 5 bits of
                            // each new component: 132 goes back to 16, and pure red 255, 0, 0
                            // becomes 0x7C00.
                            const UInt32 v = (alt & 0x8000) | UInt32(i[1] >> 3) << 10 | UInt32(i[2] >> 3) << 5 | (i[3] >> 3);
                            p[0] = UInt8(v >> 8);
                            p[1] = UInt8(v);
                        }
                }
                PrvDisposeGWorld(&breit);
            }
        }
    }
    if (anzeige) DisposeHandle(anzeige);
    return status;
}
}  // namespace pv::bridges

SInt16 PrvMatchCMYK64ToDisplay(GWorldPtr gworld, const FSSpec& profile, UInt16* data) {
    if (!Is32(gworld) || !data) return paramErr;
    Ptr daten = nullptr;
    SInt32 laenge = 0;
    const OSErr err = PrvReadFileData(profile, daten, laenge);
    // Returns before the data are inverted, so a read error leaves them as they were.
    if (err != noErr) {
        if (daten) DisposePtr(daten);
        return err;
    }
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gworld, &w, &h);
    const std::size_t werte = std::size_t(w) * std::size_t(h) * 4;
    // Turns stored values into the ink amounts the engine expects: 65535 becomes 0 (no ink) and 0
    // becomes 65535. This happens before the profile is opened, so the data are changed even when
    // the result is -1.
    for (std::size_t i = 0; i < werte; ++i) data[i] = UInt16(65535 - data[i]);
    Engine e;
    cmsHPROFILE in = e.Open(daten, laenge);
    cmsHPROFILE out = e.ctx ? cmsCreate_sRGBProfileTHR(e.ctx) : nullptr;
    if (!out) e.failed = true;
    cmsHTRANSFORM t = nullptr;
    if (!e.failed) t = cmsCreateTransformTHR(e.ctx, in, TYPE_CMYK_16, out, TYPE_ARGB_8, INTENT_PERCEPTUAL, 0);
    if (!t) e.failed = true;
    if (!e.failed) {
        Sperre s(gworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gworld));
        const std::size_t rb = std::size_t(PrvGetRowBytes(gworld));
        for (SInt32 y = 0; y < h; ++y) {
            UInt8* zeile = basis + rb * std::size_t(y);
            // The data rows are packed without padding, 4 values per pixel: for a width of 100,
            // row 2 starts at value 800. The buffer's rows follow its own row bytes.
            cmsDoTransform(t, data + std::size_t(y) * std::size_t(w) * 4, zeile, cmsUInt32Number(w));
            AlphaLoeschen(zeile, w);
        }
    }
    if (t) cmsDeleteTransform(t);
    Close(in);
    Close(out);
    DisposePtr(daten);
    return e.failed ? -1 : 0;
}

SInt16 PrvMatchDisplayToProfile(GWorldPtr source, GWorldPtr target, const Str255& description) {
    if (!Is32(source) || !Is32(target)) return -1;
    PrvProfileRef ziel = nullptr;
    if (PrvFindProfileRefByName(ziel, description) != 0 || !ziel) return -1;
    Handle anzeige = nullptr;
    // Remains the result when the display profile cannot be loaded or the two sizes differ.
    SInt16 status = -1;
    if (PrvLoadBuiltinProfile(Str31("sRGB.icc"), anzeige) == noErr && anzeige) {
        SInt32 w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        PrvGetGWorldSize(source, &w1, &h1);
        PrvGetGWorldSize(target, &w2, &h2);
        if (w1 == w2 && h1 == h2) {
            // The conversion works in place, so the source is first copied into the target. Row by
            // row, because the two may differ in row bytes. If the engine then refuses the
            // profile, the target holds an unconverted copy.
            if (source != target) {
                Sperre a(source), b(target);
                const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(source));
                auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(target));
                const std::size_t qrb = std::size_t(PrvGetRowBytes(source)), zrb = std::size_t(PrvGetRowBytes(target));
                for (SInt32 y = 0; y < h1; ++y)
                    std::memcpy(z + zrb * std::size_t(y), q + qrb * std::size_t(y), 4 * std::size_t(w1));
            }
            HLock(anzeige);
            // Uses the installed profile's bytes directly, so the reference may be closed only
            // after this call.
            status = PrvConvertToProfile(target, *anzeige, SInt32(GetHandleSize(anzeige)), ziel->bytes.data(),
                                         SInt32(ziel->bytes.size()), nullptr, 0, 9);
        }
        DisposeHandle(anzeige);
    }
    PrvCloseProfile(ziel);
    return status;
}

SInt16 PrvMatchCMYKToRGB(GWorldPtr cmyk, GWorldPtr rgb, const FSSpec& cmykProfile, const FSSpec& rgbProfile) {
    if (!Is32(cmyk) || !Is32(rgb)) return paramErr;
    Ptr cmykData = nullptr, rgbData = nullptr;
    SInt32 cmykLength = 0, rgbLength = 0;
    OSErr err = PrvReadFileData(cmykProfile, cmykData, cmykLength);
    // The second file is read only when the first succeeded, so the result is the status of the
    // first failure.
    if (err == noErr) err = PrvReadFileData(rgbProfile, rgbData, rgbLength);
    SInt16 result = err;
    if (err == noErr)
        result = PrvConvertCMYKToRGB(cmyk, rgb, cmykData, cmykLength, rgbData, rgbLength, nullptr, 0, -1);
    if (cmykData) DisposePtr(cmykData);
    if (rgbData) DisposePtr(rgbData);
    return result;
}

OSErr PrvGenericCMYKProfile(FSSpec& spec) {
    namespace fs = std::filesystem;
    std::string liste = "/usr/local/share:/usr/share";
    // A variable that is set and not empty replaces the default folders entirely; it does not add
    // to them.
    if (const char* dirs = std::getenv("XDG_DATA_DIRS"); dirs && *dirs) liste = dirs;
    std::size_t start = 0;
    // For "/a:/b" (length 5) start goes 0, 3, 6 and the loop ends. A trailing colon gives one last
    // empty part, which is skipped.
    while (start <= liste.size()) {
        std::size_t ende = liste.find(':', start);
        if (ende == std::string::npos) ende = liste.size();
        const std::string teil = liste.substr(start, ende - start);
        start = ende + 1;
        // Relative folders are passed over, so the result does not depend on the current
        // directory.
        if (teil.empty() || teil[0] != '/') continue;
        const fs::path pfad = fs::path(teil) / "color/icc/ghostscript/default_cmyk.icc";
        std::error_code ec;
        // With an error code the check does not throw for an unreadable folder; the search just
        // moves on.
        if (!fs::is_regular_file(pfad, ec)) continue;
        FSSpec gefunden;
        if (pv::files::PathToSpec(pfad.string(), gefunden) != noErr) continue;
        spec = gefunden;
        return noErr;
    }
    return fnfErr;
}

OSErr PrvLoadBuiltinProfile(ConstStr31Param name, Handle& handle) {
    handle = nullptr;
    OSErr err = PrvLoadResourcesFile(name, handle);
    // An empty file counts as missing: its handle is disposed of and the search goes on with the
    // made profiles.
    if (err == noErr && handle && GetHandleSize(handle) > 0) return noErr;
    if (handle) DisposeHandle(handle);
    handle = nullptr;
    const bool srgb = PrvIccConversionsSameName(name, "sRGB.icc");
    const bool adobe = PrvIccConversionsSameName(name, "adobeRGB.icc");
    if (PrvIccConversionsSameName(name, "cmyk.icc")) {
        // The system's generic CMYK profile.
        FSSpec spec;
        Ptr daten = nullptr;
        SInt32 laenge = 0;
        if (PrvGenericCMYKProfile(spec) != noErr) return fnfErr;
        err = PrvReadFileData(spec, daten, laenge);
        if (err != noErr || !daten) return err != noErr ? err : OSErr(fnfErr);
        Handle h = NewHandle(laenge);
        if (h) std::memcpy(*h, daten, std::size_t(laenge));
        DisposePtr(daten);
        handle = h;
        return h ? noErr : memFullErr;
    }
    // Any other name gets the status of the failed load, or fnfErr when the file was there but
    // empty.
    if (!srgb && !adobe && !PrvIccConversionsSameName(name, "lab.icc")) return err != noErr ? err : OSErr(fnfErr);
    Engine e;
    if (!e.ctx) return memFullErr;
    cmsHPROFILE p = nullptr;
    if (adobe) {
        // Adobe RGB (1998)-compatible: D65 white, its primaries and a
        // gamma of 563/256.
        const cmsCIExyY weiss{0.3127, 0.3290, 1.0};
        const cmsCIExyYTRIPLE primaer{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* kurve = cmsBuildGamma(e.ctx, 563.0 / 256.0);
        // One curve serves all three channels. The profile keeps its own copies, so the curve is
        // freed once, right after the profile is made.
        cmsToneCurve* kurven[3] = {kurve, kurve, kurve};
        p = kurve ? cmsCreateRGBProfileTHR(e.ctx, &weiss, &primaer, kurven) : nullptr;
        if (kurve) cmsFreeToneCurve(kurve);
        if (p) {
            // Gives the profile a readable name. Without memory for the text the profile is still
            // returned, with the engine's default description.
            cmsMLU* text = cmsMLUalloc(e.ctx, 1);
            if (text) {
                cmsMLUsetASCII(text, "en", "US", "Adobe RGB (1998) compatible");
                cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
                cmsMLUfree(text);
            }
        }
    } else {
        p = srgb ? cmsCreate_sRGBProfileTHR(e.ctx) : cmsCreateLab2ProfileTHR(e.ctx, nullptr);
    }
    if (!p) return memFullErr;
    cmsUInt32Number size = 0;
    err = memFullErr;
    // The first call, without a buffer, only finds the size; the second writes the bytes into the
    // new handle. Any failure on the way leaves memFullErr and a nil handle.
    if (cmsSaveProfileToMem(p, nullptr, &size) && size > 0) {
        Handle h = NewHandle(Size(size));
        if (h && cmsSaveProfileToMem(p, *h, &size)) {
            handle = h;
            err = noErr;
        } else if (h) {
            DisposeHandle(h);
        }
    }
    cmsCloseProfile(p);
    return err;
}
