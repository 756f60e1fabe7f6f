// Rewriting the metadata segments of a JPEG file in place: the file is
// streamed into a temporary file beside it, the segments being replaced are
// dropped, the new ones go before the first segment that is not an
// application or comment segment, and the compressed image data is copied
// unchanged. Only after a complete, error-free copy do the two files
// exchange their contents (the target keeps its identity); the temporary
// file never outlives the call, and on any failure the target stays as it
// was.
//
// Also here: the Photoshop APP13 payload for an IPTC record, carrying a
// resource fork over, and the small JPEG thumbnail embedded in EXIF.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvBundle.h"
#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "bridges/Resampling.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Offscreen.h"
#include "foundation/TempFiles.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "metadata/Exif.h"
#include "metadata/XmpBridge.h"
#include "codecs/Iptc.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "foundation/UpperCalls.h"

// The routines of the upper layers that this file calls, through the service
// tables (foundation/UpperCalls.h).
using pv::services::Gworldskalieren;

namespace pv::jpeg::detail {

constexpr SInt32 kWorkBufferBytes = 102400;
constexpr SInt32 kTailPieceBytes = 10240;
constexpr SInt32 kJpegMetadataWriterMaxSegmentPayload = 65533;
constexpr SInt32 kJpegMetadataWriterIccChunkBytes = 32000;
constexpr SInt32 kIccChunkHeader = 14;  // "ICC_PROFILE", 0, sequence, count
constexpr char kJpegMetadataWriterXmpIdentifier[] = "http://ns.adobe.com/xap/1.0/";
constexpr SInt32 kXmpIdentifierBytes = 29;
static_assert(sizeof kJpegMetadataWriterXmpIdentifier == kXmpIdentifierBytes);
constexpr OSType kTempCode = FourCC("xxxx");

}  // namespace pv::jpeg::detail

namespace {

using namespace pv::jpeg::detail;

SInt32 HandleLength(Handle h) { return (h && *h) ? SInt32(GetHandleSize(h)) : 0; }

// ---- Writing segments

void WriteBytes(SInt16 file, OSErr& fehler, const void* data, SInt32 n) {
    if (fehler != noErr || n <= 0) return;
    SInt32 count = n;
    fehler = FSWrite(file, &count, data);
    if (fehler == noErr && count != n) fehler = ioErr;
}

void WriteMarker(SInt16 file, OSErr& fehler, UInt8 marker, SInt32 payloadLength) {
    const SInt32 segment = payloadLength + 2;
    const UInt8 head[4] = {0xFF, marker, UInt8(segment >> 8), UInt8(segment)};
    WriteBytes(file, fehler, head, 4);
}

// Whether every given segment fits one marker segment (the profile's chunk
// count must fit its byte too).
bool JpegMetadataWriterSegmentsFit(SInt32 kommentar, SInt32 app13, SInt32 profil, SInt32 exif, SInt32 xmp) {
    if (kommentar > kJpegMetadataWriterMaxSegmentPayload || app13 > kJpegMetadataWriterMaxSegmentPayload || exif > kJpegMetadataWriterMaxSegmentPayload) return false;
    if (profil > 0 && (profil + kJpegMetadataWriterIccChunkBytes - 1) / kJpegMetadataWriterIccChunkBytes > 255) return false;
    return true;
}

bool HasExtension(const Str63& name, OSType type) {
    if (type == FourCC("JPEG")) return true;
    const std::string n(reinterpret_cast<const char*>(&name[1]), name[0]);
    const auto dot = n.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = n.substr(dot + 1);
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext == "JPE" || ext == "JPG" || ext == "JPEG";
}

// ---- The copy loop

struct Copy {
    SInt16 in;
    SInt16 out;
    Ptr buffer;
    OSErr fehler;
    bool broken;  // the marker structure is broken (result -1)
};

// Reads exactly n bytes; false at the end of the file or on an error
// (recorded unless it is the end of the file).
bool ReadExactly(Copy& c, void* into, SInt32 n) {
    SInt32 count = n;
    const OSErr err = FSRead(c.in, &count, into);
    if (err == noErr && count == n) return true;
    if (err != noErr && err != eofErr) c.fehler = err;
    return false;
}

// Copies (or skips) n bytes of the input.
void Pass(Copy& c, SInt32 n, bool write) {
    while (n > 0 && c.fehler == noErr) {
        const SInt32 piece = std::min(n, kWorkBufferBytes);
        if (!write) {
            SInt32 pos = 0, eof = 0;
            c.fehler = GetFPos(c.in, &pos);
            if (c.fehler == noErr) c.fehler = GetEOF(c.in, &eof);
            if (c.fehler != noErr) return;
            if (SInt64(pos) + n > eof) {
                c.broken = true;  // a segment longer than the file
                return;
            }
            c.fehler = SetFPos(c.in, fsFromStart, pos + n);
            return;
        }
        if (!ReadExactly(c, c.buffer, piece)) {
            if (c.fehler == noErr) c.broken = true;  // a segment longer than the file
            return;
        }
        WriteBytes(c.out, c.fehler, c.buffer, piece);
        n -= piece;
    }
}

void CopyRest(Copy& c) {
    while (c.fehler == noErr) {
        SInt32 count = kTailPieceBytes;
        const OSErr err = FSRead(c.in, &count, c.buffer);
        if (count > 0) WriteBytes(c.out, c.fehler, c.buffer, count);
        if (err == eofErr) return;
        if (err != noErr) {
            c.fehler = err;
            return;
        }
        if (count == 0) return;
    }
}

struct Replace {
    bool comments, iptc, profile, exif, xmp;
};

// Streams the JPEG into the output with the new segments in place. The
// segments are written by `insert` before the first marker that is not
// APPn or COM.
template <typename Insert>
void CopyJpeg(Copy& c, const Replace& replace, Insert insert) {
    bool first = true;
    bool imageData = false;
    UInt8 m[2];
    while (c.fehler == noErr && !c.broken && ReadExactly(c, m, 2)) {
        if (m[0] != 0xFF || (first && m[1] != 0xD8)) {
            WriteBytes(c.out, c.fehler, m, 2);
            c.broken = true;
            break;
        }
        first = false;
        const UInt8 marker = m[1];
        if (marker == 0xD8) {
            WriteBytes(c.out, c.fehler, m, 2);
            continue;
        }
        const bool appOrCom = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        if (!appOrCom) {
            insert();
            WriteBytes(c.out, c.fehler, m, 2);
            CopyRest(c);
            imageData = true;
            break;
        }
        UInt8 l[2];
        if (!ReadExactly(c, l, 2)) break;
        const SInt32 segment = (SInt32(l[0]) << 8) | l[1];
        if (segment < 2) {
            c.broken = true;
            break;
        }
        const SInt32 payload = segment - 2;
        UInt8 id[4] = {0, 0, 0, 0};
        if (marker == 0xE1 && payload >= 4) {
            SInt32 pos = 0;
            c.fehler = GetFPos(c.in, &pos);
            if (c.fehler == noErr && !ReadExactly(c, id, 4)) break;
            if (c.fehler == noErr) c.fehler = SetFPos(c.in, fsFromStart, pos);
            if (c.fehler != noErr) break;
        }
        const bool drop = (marker == 0xFE && replace.comments) || (marker == 0xED && replace.iptc) ||
                          (marker == 0xE2 && replace.profile) ||
                          (marker == 0xE1 && replace.exif && std::memcmp(id, "Exif", 4) == 0) ||
                          (marker == 0xE1 && replace.xmp && std::memcmp(id, kJpegMetadataWriterXmpIdentifier, 4) == 0);
        if (!drop) {
            WriteBytes(c.out, c.fehler, m, 2);
            WriteBytes(c.out, c.fehler, l, 2);
        }
        Pass(c, payload, !drop);
    }
    // A file that ends before its image data is treated as broken: writing
    // the new segments into a file without a frame would only hide the
    // damage.
    if (c.fehler == noErr && !imageData) c.broken = true;
}

// Deletes the temporary file, waiting out a busy file like every delete.
void RemoveTemp(const FSSpec& temp) { PrvDeleteFile(temp); }

// A new file beside the target with a name from the temporary-name scheme.
OSErr CreateTempBeside(const FSSpec& target, FSSpec& temp) {
    OSErr err = dupFNErr;
    for (int attempt = 0; attempt < 20 && err == dupFNErr; ++attempt) {
        Str255 name;
        Pvgettempfilename(name, Str255("jpg"));
        if (name[0] > 63) name[0] = 63;
        err = FSMakeFSSpec(target.vRefNum, target.parID, name, &temp);
        if (err == noErr) {
            err = dupFNErr;  // the name is taken: try the next one
            continue;
        }
        if (err != fnfErr) return err;
        err = FSpCreate(&temp, kTempCode, kTempCode, 0);
    }
    return err;
}

void ReadDates(const FSSpec& spec, UInt32& created, UInt32& modified) {
    created = modified = 0;
    CInfoPBRec pb{};
    Str255 name(spec.name);
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    pb.hFileInfo.ioFDirIndex = 0;
    if (PBGetCatInfoSync(&pb) == noErr) {
        created = pb.hFileInfo.ioFlCrDat;
        modified = pb.hFileInfo.ioFlMdDat;
    }
}

// ---- EXIF synchronisation from the IPTC record

// Tags of IFD0 that follow IPTC fields, and the IPTC-NAA tag that goes.
constexpr UInt16 kTagImageDescription = 270;
constexpr UInt16 kTagArtist = 315;
constexpr UInt16 kTagCopyright = 33432;
constexpr UInt16 kTagIptcNaa = 33723;

// A text of the record: its bytes and length (a text has no terminator);
// nil and 0 when absent.
void Iptctext(Ptr field, const char*& text, SInt32& n) {
    text = field;
    n = field ? SInt32(GetPtrSize(field)) : 0;
    if (n <= 0) text = nullptr;
}

// Sets an existing IFD0 text tag from the IPTC text; an empty text leaves
// the tag as it is, so an IPTC edit never loses the file's own description
// or copyright. True when the tag changed.
bool SyncTag(ExifInfo* exif, UInt16 tag, const char* text, SInt32 length) {
    if (!text || length <= 0) return false;
    SInt32 index = 0, ifd = 0;
    bool found = false;
    while (ExifNextTagIndex(index, tag, ifd, exif)) {
        if (ifd == kExifIfd0) {
            found = true;
            break;
        }
        ++index;
    }
    if (!found) return false;
    std::vector<char> z(text, text + length);
    z.push_back(0);
    ExifSetTagBytes(exif, kExifIfd0, tag, kExifTypeAscii, z.data(), SInt32(z.size()));
    return true;
}

// The file's EXIF updated from the IPTC record, as a new APP1 payload
// (std::free); nil when the file has no EXIF or none of the tags concerned.
UInt8* Exifausiptcabgleichen(const FSSpec& datei, Handle iptc, SInt32& laenge) {
    laenge = 0;
    ExifInfo* exif = nullptr;
    ExifReadFromFile(datei, exif);
    if (!exif) return nullptr;
    bool changed = false;
    SInt32 index = 0, ifd = 0;
    if (ExifNextTagIndex(index, kTagIptcNaa, ifd, exif)) {
        ExifDeleteTagAt(index, exif);
        changed = true;
    }
    const Iptcrec* rec = Iptcrecholen(iptc);
    if (!rec) {
        ExifDisposeInfo(exif);
        return nullptr;
    }
    const char* text = nullptr;
    SInt32 n = 0;
    Iptctext(rec->Caption, text, n);
    changed |= SyncTag(exif, kTagImageDescription, text, n);
    Iptctext(rec->Byline, text, n);
    changed |= SyncTag(exif, kTagArtist, text, n);
    Iptctext(rec->Copyright, text, n);
    changed |= SyncTag(exif, kTagCopyright, text, n);
    UInt8* block = nullptr;
    if (changed) {
        UInt32 thumbLength = 0, tw = 0, th = 0;
        UInt8* thumb = nullptr;
        UInt16 type = 0;
        ExifFindTag(exif, kExifIfd1, 513, thumbLength, thumb, type);
        ExifGetTagLong(exif, kExifIfd1, 256, tw);
        ExifGetTagLong(exif, kExifIfd1, 257, th);
        const SInt32 keepMaker = pv::prefs::Settings().Saveexifkeepmaker;
        const SInt32 layout = G_saveprefsptr ? Speicherwort(*G_saveprefsptr, kSpJpegexiflayout) : 0;
        block = ExifBuildBlock(exif, laenge, thumb, SInt32(thumbLength), SInt32(tw), SInt32(th), keepMaker, 1, layout);
        if (!block) laenge = 0;
    }
    ExifDisposeInfo(exif);
    return block;
}

}  // namespace

namespace {

// Streams the file through a temporary file beside it and exchanges the
// contents when everything went well. -1 for a broken marker structure.
OSErr Rewrite(const FSSpec& ziel, const Jpegmetadatenargumente& a, const void* exif, SInt32 exiflaenge) {
    Ptr buffer = nullptr;
    // Out of memory: the allocator has alerted; nothing is rewritten.
    if (!Speicherptrholen(buffer, kWorkBufferBytes, 0, a.modus)) return noErr;
    FSSpec temp{};
    OSErr err = CreateTempBeside(ziel, temp);
    if (err != noErr) {
        DisposePtr(buffer);
        return err;
    }
    SInt16 in = 0, out = 0;
    err = FSpOpenDF(&ziel, fsRdPerm, &in);
    if (err == noErr) {
        err = FSpOpenDF(&temp, fsWrPerm, &out);
        if (err != noErr) FSClose(in);
    }
    if (err != noErr) {
        RemoveTemp(temp);
        DisposePtr(buffer);
        return err;
    }
    Copy c{in, out, buffer, noErr, false};
    const Replace replace{a.kommentareersetzen, a.iptcersetzen, a.profilersetzen, exif && exiflaenge > 0,
                          a.xmpersetzen};
    CopyJpeg(c, replace, [&] {
        Jpegmetadatenschreiben(out, c.fehler, a.kommentar, a.iptc, a.profil, a.profillaenge, exif, exiflaenge,
                               a.xmp);
    });
    FSClose(in);
    const OSErr closeErr = FSClose(out);
    if (c.fehler == noErr) c.fehler = closeErr;
    DisposePtr(buffer);
    if (c.fehler != noErr || c.broken) {
        RemoveTemp(temp);
        return c.fehler != noErr ? c.fehler : OSErr(-1);
    }
    if (a.resourceforkkopieren) Resourceforkggfkopieren(ziel, temp);
    FSSpec z = ziel, t = temp;
    err = PrvExchangeFiles(z, t);
    // After the exchange the temporary name holds the old contents; before
    // it (on failure) the new ones. Either way it goes.
    RemoveTemp(t);
    return err;
}

}  // namespace

// ---- Segments

Handle Iptcapp13erzeugen(Handle iptc) {
    if (!iptc) return nullptr;
    Handle iim = Iptcrecorderzeugen(iptc);
    const SInt32 iimLength = HandleLength(iim);
    if (iimLength <= 0) {
        if (iim) DisposeHandle(iim);
        return nullptr;
    }
    const char* url = nullptr;
    SInt32 urlLength = 0;
    if (const Iptcrec* rec = Iptcrecholen(iptc)) Iptctext(rec->Url, url, urlLength);
    const SInt32 total =
        14 + 12 + iimLength + (iimLength & 1) + (urlLength > 0 ? 12 + urlLength + (urlLength & 1) : 0);
    Handle out = NewHandleClear(total);
    if (!out) {
        DisposeHandle(iim);
        return nullptr;
    }
    UInt8* p = reinterpret_cast<UInt8*>(*out);
    SInt32 pos = 0;
    auto put = [&](const void* data, SInt32 n) {
        std::memcpy(p + pos, data, std::size_t(n));
        pos += n;
    };
    auto resource = [&](UInt16 id, const void* data, SInt32 n) {
        const UInt8 head[12] = {'8', 'B', 'I', 'M', UInt8(id >> 8), UInt8(id), 0, 0,
                                UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)};
        put(head, 12);
        put(data, n);
        if (n & 1) p[pos++] = 0;
    };
    put("Photoshop 3.0", 14);
    resource(1028, *iim, iimLength);
    if (urlLength > 0) resource(1035, url, urlLength);
    DisposeHandle(iim);
    return out;
}

void Jpegmetadatenschreiben(SInt16 datei, OSErr& fehler, Handle kommentar, Handle iptc, const void* profil,
                            SInt32 profillaenge, const void* exif, SInt32 exiflaenge, Handle xmp) {
    if (fehler != noErr) return;
    Handle app13 = iptc ? Iptcapp13erzeugen(iptc) : nullptr;
    const SInt32 app13Length = HandleLength(app13);
    const SInt32 kommentarLength = HandleLength(kommentar);
    const SInt32 xmpLength = HandleLength(xmp);
    if (!exif) exiflaenge = 0;
    if (!profil) profillaenge = 0;
    if (!JpegMetadataWriterSegmentsFit(kommentarLength, app13Length, profillaenge, exiflaenge, xmpLength)) {
        fehler = paramErr;
        if (app13) DisposeHandle(app13);
        return;
    }
    if (exiflaenge > 0) {
        WriteMarker(datei, fehler, 0xE1, exiflaenge);
        WriteBytes(datei, fehler, exif, exiflaenge);
    }
    if (profillaenge > 0) {
        // Chunks are written at their exact length: a pad byte would become
        // part of the profile for every reader that joins the chunks by
        // their segment lengths.
        const SInt32 count = (profillaenge + kJpegMetadataWriterIccChunkBytes - 1) / kJpegMetadataWriterIccChunkBytes;
        const auto* bytes = static_cast<const UInt8*>(profil);
        for (SInt32 k = 1, offset = 0; k <= count && fehler == noErr; ++k) {
            const SInt32 n = std::min(kJpegMetadataWriterIccChunkBytes, profillaenge - offset);
            UInt8 head[kIccChunkHeader] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0,
                                           UInt8(k), UInt8(count)};
            WriteMarker(datei, fehler, 0xE2, kIccChunkHeader + n);
            WriteBytes(datei, fehler, head, kIccChunkHeader);
            WriteBytes(datei, fehler, bytes + offset, n);
            offset += n;
        }
    }
    if (app13Length > 0) {
        HLock(app13);
        WriteMarker(datei, fehler, 0xED, app13Length);
        WriteBytes(datei, fehler, *app13, app13Length);
        HUnlock(app13);
    }
    if (app13) DisposeHandle(app13);
    if (xmpLength > 0) {
        // One segment, or a standard packet and its extended part.
        HLock(xmp);
        const std::vector<std::string> segments = XMPJpegSegments(*xmp, std::size_t(xmpLength));
        HUnlock(xmp);
        for (const std::string& segment : segments) {
            WriteMarker(datei, fehler, 0xE1, SInt32(segment.size()));
            WriteBytes(datei, fehler, segment.data(), SInt32(segment.size()));
        }
    }
    if (kommentarLength > 0) {
        HLock(kommentar);
        WriteMarker(datei, fehler, 0xFE, kommentarLength);
        WriteBytes(datei, fehler, *kommentar, kommentarLength);
        HUnlock(kommentar);
    }
}

void Resourceforkggfkopieren(const FSSpec& quelle, const FSSpec& ziel) {
    std::string from, to;
    if (pv::files::SpecToPath(quelle, from) != noErr || pv::files::SpecToPath(ziel, to) != noErr) return;
    std::vector<UInt8> fork;
    if (pv::files::ReadResourceFork(from, fork) != noErr || fork.empty()) return;
    pv::files::WriteResourceFork(to, fork);
}

// ---- Rewriting a file

OSErr Metadateninjpegdateieinfuegen(const Jpegmetadatenargumente& a) {
    FSSpec ziel = a.datei;
    {
        FSSpec aufgeloest{};
        SInt32 ordner = 0;
        if (PrvResolveAliasFile(a.datei, aufgeloest, ordner, 0) == noErr) ziel = aufgeloest;
    }
    UInt32 erstellt = 0, geaendert = 0;
    ReadDates(ziel, erstellt, geaendert);
    const bool datumbehalten = pv::prefs::Settings().Browserkeepfiledateaftermetadatachange != 0;

    UInt8* exifNeu = nullptr;
    const void* exif = a.exif;
    SInt32 exiflaenge = a.exif ? a.exiflaenge : 0;
    if (a.exifabgleichen && !a.exif && a.iptc) {
        SInt32 laenge = 0;
        exifNeu = Exifausiptcabgleichen(ziel, a.iptc, laenge);
        if (exifNeu) {
            exif = exifNeu;
            exiflaenge = laenge;
        }
    }

    OSErr result = noErr;
    const SInt32 kommentarLength = HandleLength(a.kommentar);
    const bool etwas = kommentarLength > 0 || a.iptc || (a.profil && a.profillaenge > 0) || exiflaenge > 0 ||
                       a.xmpersetzen;
    if (!HasExtension(ziel.name, a.dateityp)) {
        result = -1;
    } else if (etwas) {
        result = Rewrite(ziel, a, exif, exiflaenge);
    }
    std::free(exifNeu);
    PrvSetFileDates(ziel, erstellt, geaendert, datumbehalten ? 1 : 0);
    return result;
}

// ---- The EXIF thumbnail

namespace {

// Thumbnail quality: 409 of 1,023, as a JPEG quality in per cent.
constexpr SInt32 kThumbnailQuality = (409 * 100 + 511) / 1023;

// Reads a whole small file into a new pointer block.
bool ReadSmallFile(const std::string& path, Ptr& data, SInt32& length) {
    data = nullptr;
    length = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && size < 0x7FFFFFFF && std::fseek(f, 0, SEEK_SET) == 0) {
            data = NewPtr(Size(size));
            if (data && std::fread(data, 1, std::size_t(size), f) == std::size_t(size)) {
                length = SInt32(size);
                ok = true;
            }
        }
    }
    std::fclose(f);
    if (!ok && data) {
        DisposePtr(data);
        data = nullptr;
    }
    return ok;
}

// The block means of Blockmittel, the rows' sums of type T (16 bits make
// the row loop twice as wide as 32).
template <typename T>
void Blocksummen(const UInt8* q, std::size_t qrb, SInt32 w, SInt32 h, SInt32 k, UInt8* z, std::size_t zrb) {
    const SInt32 nw = (w + k - 1) / k, nh = (h + k - 1) / k;
    const std::size_t n4 = std::size_t(w) * 4;
    std::vector<T> summe(n4);
    for (SInt32 ny = 0; ny < nh; ++ny) {
        std::fill(summe.begin(), summe.end(), T(0));
        const SInt32 y0 = ny * k, y1 = std::min(h, y0 + k);
        // The block's rows summed byte by byte, then each block's columns.
        for (SInt32 y = y0; y < y1; ++y) {
            const UInt8* __restrict zeile = q + std::size_t(y) * qrb;
            T* __restrict s = summe.data();
            for (std::size_t i = 0; i < n4; ++i) s[i] = T(s[i] + zeile[i]);
        }
        UInt8* ziel = z + std::size_t(ny) * zrb;
        for (SInt32 nx = 0; nx < nw; ++nx) {
            const SInt32 x0 = nx * k, x1 = std::min(w, x0 + k);
            const UInt32 n = UInt32(x1 - x0) * UInt32(y1 - y0);
            UInt32 t[4] = {0, 0, 0, 0};
            for (const T *px = summe.data() + std::size_t(x0) * 4, *ende = summe.data() + std::size_t(x1) * 4;
                 px < ende; px += 4)
                for (int c = 0; c < 4; ++c) t[c] += px[c];
            for (int c = 0; c < 4; ++c) ziel[std::size_t(nx) * 4 + c] = UInt8((t[c] + n / 2) / n);
        }
    }
}

// The 32-bit pixels `von` (w x h) reduced by the whole factor k: each new
// pixel the mean of its k x k block (at the right and bottom edges of what
// is left of it), every byte of a pixel on its own. nil when the buffer
// cannot be made.
GWorldPtr Blockmittel(GWorldPtr von, SInt32 w, SInt32 h, SInt32 k) {
    const SInt32 nw = (w + k - 1) / k, nh = (h + k - 1) / k;
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, nw, nh, 32, nullptr) != noErr || !neu) return nullptr;
    pv::bridges::GWorldLock a(von), b(neu);
    const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(von));
    auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
    const std::size_t qrb = std::size_t(PrvGetRowBytes(von)), zrb = std::size_t(PrvGetRowBytes(neu));
    // A row holds the sums of k rows only: 16 bits while k x 255 fits.
    if (k <= 257)
        Blocksummen<UInt16>(q, qrb, w, h, k, z, zrb);
    else
        Blocksummen<UInt32>(q, qrb, w, h, k, z, zrb);
    return neu;
}

// The thumbnail pixels: black, the source fitted and centred, scaled with
// high-quality interpolation (Lanczos 3). nil when a buffer cannot be made.
// A source of at least four times the fitted size on both sides is first
// reduced by block means to between two and four times it: the kernel then
// spans a few pixels instead of dozens on each side (a 12-megapixel photo's
// thumbnail took 2.2 G instructions, most of its save), and what it scales
// is the same picture.
GWorldPtr ThumbnailPixels(GWorldPtr quelle, bool klein, SInt32& breite, SInt32& hoehe) {
    SInt32 sw = 0, sh = 0;
    PrvGetGWorldSize(quelle, &sw, &sh);
    if (sw < 1 || sh < 1) return nullptr;
    const SInt32 boxW = klein ? 160 : 200;
    const SInt32 boxH = klein ? 120 : 200;
    SInt32 fw = boxW, fh = SInt32((SInt64(sh) * boxW + sw / 2) / sw);
    if (fh > boxH) {
        fh = boxH;
        fw = SInt32((SInt64(sw) * boxH + sh / 2) / sh);
    }
    fw = std::max<SInt32>(fw, 1);
    fh = std::max<SInt32>(fh, 1);
    breite = klein ? boxW : fw;
    hoehe = klein ? boxH : fh;

    // The source as 32 bits, scaled to the fitted size.
    const SInt32 faktor = std::min(sw / (2 * fw), sh / (2 * fh));
    GWorldPtr skaliert = nullptr;
    if (faktor >= 2 && PrvGetPixelDepth(quelle) == 32) {
        skaliert = Blockmittel(quelle, sw, sh, faktor);
        if (!skaliert) return nullptr;
    } else {
        if (PrvNewGWorld(&skaliert, sw, sh, 32, nullptr) != noErr) return nullptr;
        Rect sb, kb;
        PrvGetGWorldBounds(quelle, &sb);
        PrvGetGWorldBounds(skaliert, &kb);
        {
            pv::bridges::GWorldLock a(quelle), b(skaliert);
            CopyBits(GetPortBitMapForCopyBits(quelle), GetPortBitMapForCopyBits(skaliert), &sb, &kb, srcCopy, nullptr);
        }
        if (faktor >= 2) {
            GWorldPtr klein32 = Blockmittel(skaliert, sw, sh, faktor);
            PrvDisposeGWorld(&skaliert);
            if (!klein32) return nullptr;
            skaliert = klein32;
        }
    }
    {
        // Lanczos 3, each pass on its own (the drawing service's
        // high-quality filter weighs every tap of the square its kernel
        // covers: 140 M instructions for the thumbnail of a 500 x 375 picture).
        GWorldPtr passend = nullptr;
        if (PrvNewGWorld(&passend, fw, fh, 32, nullptr) != noErr || !passend) {
            PrvDisposeGWorld(&skaliert);
            return nullptr;
        }
        SInt32 status = 0;
        {
            pv::bridges::GWorldLock a(skaliert), b(passend);
            pv::processing::Resampleauftrag r;
            r.quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(skaliert));
            r.quellrowbytes = std::size_t(PrvGetRowBytes(skaliert));
            PrvGetGWorldSize(skaliert, &r.quellbreite, &r.quellhoehe);
            r.ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(passend));
            r.zielrowbytes = std::size_t(PrvGetRowBytes(passend));
            r.zielbreite = fw;
            r.zielhoehe = fh;
            r.kern = kResampleLanczos3;
            r.pixelmitten = true;
            r.threads = 1;
            status = pv::processing::Resample(r);
        }
        PrvDisposeGWorld(&skaliert);
        if (status != 0) {
            PrvDisposeGWorld(&passend);
            return nullptr;
        }
        skaliert = passend;
    }
    GWorldPtr box = nullptr;
    if (PrvNewGWorld(&box, breite, hoehe, 32, nullptr) != noErr) {
        PrvDisposeGWorld(&skaliert);
        return nullptr;
    }
    Prvpaintblackgworld(box);
    Rect bb, from;
    PrvGetGWorldBounds(box, &bb);
    PrvGetGWorldBounds(skaliert, &from);
    Rect to;
    to.left = short(bb.left + (breite - fw) / 2);
    to.top = short(bb.top + (hoehe - fh) / 2);
    to.right = short(to.left + fw);
    to.bottom = short(to.top + fh);
    {
        pv::bridges::GWorldLock a(skaliert), b(box);
        CopyBits(GetPortBitMapForCopyBits(skaliert), GetPortBitMapForCopyBits(box), &from, &to, srcCopy, nullptr);
    }
    PrvDisposeGWorld(&skaliert);
    return box;
}

void UpdateExifForImage(ExifInfo* exif, GWorldPtr quelle, const Bildrec* bild) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(quelle, &w, &h);
    ExifInsertTagSorted(exif, kExifIfd0, 256, kExifTypeLong, UInt32(w), 1);
    ExifInsertTagSorted(exif, kExifIfd0, 257, kExifTypeLong, UInt32(h), 1);
    // The orientation says how the pixels written are to be shown. Turned
    // upright on opening or by the user, the image's EXIF already says 1;
    // pixels kept as the camera stored them keep the camera's value.
    UInt32 orientierung = 0;
    if (!ExifGetTagLong(exif, kExifIfd0, 274, orientierung) || orientierung < 1 || orientierung > 8) orientierung = 1;
    ExifInsertTagSorted(exif, kExifIfd0, 274, kExifTypeShort, orientierung, 1);
    ExifInsertTagSorted(exif, kExifIfd0, 296, kExifTypeShort, 2, 1);
    const double x = bild->Aufloesungx, y = bild->Aufloesungy;
    if (x > 0) ExifSetRational(exif, kExifIfd0, 282, UInt32(x * 100 + 0.5), 100);
    if (y > 0) ExifSetRational(exif, kExifIfd0, 283, UInt32(y * 100 + 0.5), 100);
}

}  // namespace

void Exifthumbnailerzeugen(GWorldPtr quelle, Ptr& daten, SInt32& laenge, SInt32& breite, SInt32& hoehe, Bildrec* bild,
                           bool exifaktualisieren) {
    daten = nullptr;
    laenge = breite = hoehe = 0;
    if (!quelle) return;
    const Speichereinstellungen* s = G_saveprefsptr;
    if (exifaktualisieren) {
        if (!bild || !bild->Exifdaten) return;
        UpdateExifForImage(bild->Exifdaten, quelle, bild);
        if (!s || Speicherwort(*s, kSpJpegexifminiatur) == 0) return;
    }
    const bool klein = s && Speicherwort(*s, kSpJpegkleineminiatur) != 0;
    SInt32 w = 0, h = 0;
    GWorldPtr pixels = ThumbnailPixels(quelle, klein, w, h);
    if (!pixels) return;

    FSSpec temp{};
    std::string path;
    const OSErr specErr = Gettemporaryspec(temp, Str255("exifthumb.jpg"));
    if ((specErr == noErr || specErr == fnfErr) && pv::files::SpecToPath(temp, path) == noErr) {
        std::vector<UInt8> row(std::size_t(w) * 4);
        SInt32 rc;
        {
            pv::bridges::GWorldLock lock(pixels);
            rc = PrvWriteJpegFile(path.c_str(), PrvGetBaseAddr(pixels), 32, PrvGetRowBytes(pixels), w, h, false,
                                  kThumbnailQuality, false, row.data(), nullptr, 72, 72, nullptr, 0, nullptr, 0,
                                  nullptr, 0, nullptr, 0);
        }
        if (rc == 0 && ReadSmallFile(path, daten, laenge)) {
            breite = w;
            hoehe = h;
        }
        std::remove(path.c_str());
    }
    PrvDisposeGWorld(&pixels);
}
