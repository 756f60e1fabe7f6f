#include "bridges/PrvSpotlight.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"

namespace {

// ---- The query's text

enum class Feld { Name, Kommentar, Beides };

struct Bedingung {
    Feld feld = Feld::Beides;
    bool gleich = true;
    bool klein = false;  // without regard to case
    bool enthalten = false;  // a plain word: found anywhere
    std::string muster;
    bool und = false;  // joined to the terms before by "&&"
};

std::string Klein(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "*" any run, "?" one character; iterative, linear in the usual cases.
bool Passt(const std::string& muster, const std::string& text) {
    std::size_t m = 0, t = 0, stern = std::string::npos, merke = 0;
    while (t < text.size()) {
        if (m < muster.size() && (muster[m] == '?' || muster[m] == text[t])) {
            ++m;
            ++t;
        } else if (m < muster.size() && muster[m] == '*') {
            stern = m++;
            merke = t;
        } else if (stern != std::string::npos) {
            m = stern + 1;
            t = ++merke;
        } else {
            return false;
        }
    }
    while (m < muster.size() && muster[m] == '*') ++m;
    return m == muster.size();
}

void Leer(const std::string& s, std::size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// Reads the text into terms; false when it is not of the metadata form.
bool Zerlegen(const std::string& s, std::vector<Bedingung>& terme) {
    terme.clear();
    std::size_t i = 0;
    bool und = false;
    for (;;) {
        Leer(s, i);
        Bedingung b;
        b.und = und;
        std::size_t anfang = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '*' || s[i] == '_')) ++i;
        const std::string attribut = s.substr(anfang, i - anfang);
        if (attribut == "kMDItemDisplayName" || attribut == "kMDItemFSName")
            b.feld = Feld::Name;
        else if (attribut == "kMDItemFinderComment")
            b.feld = Feld::Kommentar;
        else if (attribut == "*")
            b.feld = Feld::Beides;
        else
            return false;
        Leer(s, i);
        if (s.compare(i, 2, "==") == 0)
            b.gleich = true;
        else if (s.compare(i, 2, "!=") == 0)
            b.gleich = false;
        else
            return false;
        i += 2;
        Leer(s, i);
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\' && i + 1 < s.size()) ++i;
            b.muster += s[i++];
        }
        if (i >= s.size()) return false;
        ++i;
        while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
            if (s[i] == 'c') b.klein = true;
            ++i;
        }
        if (b.klein) b.muster = Klein(b.muster);
        terme.push_back(std::move(b));
        Leer(s, i);
        if (i >= s.size()) return true;
        if (s.compare(i, 2, "||") == 0)
            und = false;
        else if (s.compare(i, 2, "&&") == 0)
            und = true;
        else
            return false;
        i += 2;
    }
}

bool Erfuellt(const Bedingung& b, const std::string& name, const std::string& kommentar) {
    auto test = [&b](const std::string& wert) {
        const std::string w = b.klein ? Klein(wert) : wert;
        if (b.enthalten) return w.find(b.muster) != std::string::npos;
        return Passt(b.muster, w) == b.gleich;
    };
    switch (b.feld) {
        case Feld::Name: return test(name);
        case Feld::Kommentar: return test(kommentar);
        default: return b.gleich ? test(name) || test(kommentar) : test(name) && test(kommentar);
    }
}

std::vector<Bedingung> Terme(const std::string& text) {
    std::vector<Bedingung> terme;
    if (text.find("==") == std::string::npos && text.find("!=") == std::string::npos) {
        Bedingung b;
        b.enthalten = true;
        b.klein = true;
        b.muster = Klein(text);
        terme.push_back(b);
    } else if (!Zerlegen(text, terme)) {
        terme.clear();
    }
    return terme;
}

bool Kommentarnoetig(const std::vector<Bedingung>& terme) {
    return std::any_of(terme.begin(), terme.end(), [](const Bedingung& b) { return b.feld != Feld::Name; });
}

bool Auswerten(const std::vector<Bedingung>& terme, const std::string& name, const std::string& kommentar) {
    if (terme.empty()) return false;
    bool ergebnis = Erfuellt(terme[0], name, kommentar);
    for (std::size_t i = 1; i < terme.size(); ++i) {
        const bool e = Erfuellt(terme[i], name, kommentar);
        ergebnis = terme[i].und ? ergebnis && e : ergebnis || e;
    }
    return ergebnis;
}

std::string Kommentar(const std::string& pfad) {
    char puffer[1024];
    SInt32 laenge = 0;
    if (PrvGetSpotlightComment(pfad.c_str(), puffer, laenge, SInt32(sizeof puffer)) != noErr || laenge <= 0) return {};
    return std::string(puffer, std::size_t(laenge));
}

// ---- The walk

struct Suche {
    const std::vector<Bedingung>& terme;
    bool kommentare;
    SInt32 hoechstens;
    bool allezaehlen;
    std::vector<std::string>& pfade;
    long gefunden = 0;
    std::set<std::pair<dev_t, ino_t>> besucht;

    bool Genug() const { return !allezaehlen && gefunden >= hoechstens; }

    void Pruefen(const std::string& pfad, const std::string& name) {
        if (Auswerten(terme, name, kommentare ? Kommentar(pfad) : std::string())) {
            ++gefunden;
            if (SInt32(pfade.size()) < hoechstens) pfade.push_back(pfad);
        }
    }

    void Ordner(const std::string& ordner, int tiefe) {
        if (tiefe > 64 || Genug()) return;
        struct stat st{};
        if (stat(ordner.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !besucht.insert({st.st_dev, st.st_ino}).second)
            return;
        DIR* d = opendir(ordner.c_str());
        if (!d) return;
        std::vector<std::string> namen;
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') namen.emplace_back(e->d_name);
        closedir(d);
        std::sort(namen.begin(), namen.end());
        const std::string basis = ordner.empty() || ordner.back() == '/' ? ordner : ordner + "/";
        for (const std::string& name : namen) {
            if (Genug()) return;
            const std::string pfad = basis + name;
            Pruefen(pfad, name);
            struct stat l{};
            if (lstat(pfad.c_str(), &l) == 0 && S_ISDIR(l.st_mode)) Ordner(pfad, tiefe + 1);
        }
    }
};

// Copies as much of the UTF-8 text as fits, never ending inside a character.
SInt32 Kopieren(const std::string& utf8, char* puffer, SInt32 kapazitaet) {
    std::size_t n = std::min<std::size_t>(utf8.size(), std::size_t(kapazitaet));
    if (n < utf8.size())
        while (n > 0 && (UInt8(utf8[n]) & 0xC0) == 0x80) --n;
    if (n) std::memcpy(puffer, utf8.data(), n);
    return SInt32(n);
}

// The containers of the movie library that hold movies (not still images,
// not sound alone).
constexpr const char* kFilmformate[] = {"mov,mp4,m4a,3gp,3g2,mj2", "avi", "matroska,webm", "flv", "mpeg", "mpegts",
                                        "asf", "ogg", "dv", "m4v", "mpegvideo", "mxf", "nut", "rm", "ivf", "gxf",
                                        "yuv4mpegpipe", "swf", "vob"};

void Eintragschreiben(UInt8* e, UInt8 laenge, const std::string& zeichen) {
    e[0] = laenge;
    for (std::size_t k = 0; k < 4; ++k) e[1 + k] = k < zeichen.size() ? UInt8(zeichen[k]) : 0;
    e[5] = 0;
}

}  // namespace

void PrvCreateSpotlightQuery(const char* text, PrvSpotlightQuery*& query, bool log) {
    query = nullptr;
    if (!text || !*text || Terme(text).empty()) {
        if (log) {
            const std::string anzeige = text ? std::string(text).substr(0, 255) : std::string("search ref empty");
            std::fprintf(stderr, "Query failed: %s\n", anzeige.c_str());
            std::fflush(stderr);
        }
        return;
    }
    query = new PrvSpotlightQuery{text, {}};
}

void PrvReleaseSpotlightQuery(PrvSpotlightQuery*& query) {
    delete query;
    query = nullptr;
}

void PrvSetSpotlightQueryScope(PrvSpotlightQuery* query, const std::vector<std::string>& folders) {
    if (query) query->scope = folders;
}

bool PrvSpotlightQueryMatches(const PrvSpotlightQuery& query, const std::string& name, const std::string& comment) {
    return Auswerten(Terme(query.text), name, comment);
}

void PrvRunSpotlightQuery(PrvSpotlightQuery* query, SInt32& count, SInt32 maximum, std::vector<std::string>& paths,
                          bool log) {
    count = 0;
    paths.clear();
    if (!query) return;
    const std::vector<Bedingung> terme = Terme(query->text);
    if (terme.empty()) return;
    std::vector<std::string> bereich = query->scope;
    if (bereich.empty()) {
        const char* heim = std::getenv("HOME");
        if (heim && *heim) bereich.emplace_back(heim);
    }
    Suche s{terme, Kommentarnoetig(terme), std::max<SInt32>(0, maximum), log, paths};
    for (const std::string& ordner : bereich) s.Ordner(ordner, 0);
    count = SInt32(paths.size());
    if (log) {
        std::fprintf(stderr, "Found: %ld\n", s.gefunden);
        for (const std::string& p : paths) std::fprintf(stderr, "%s\n", p.c_str());
        std::fflush(stderr);
    }
}

OSStatus PrvGetSpotlightComment(const char* path, char* buffer, SInt32& length, SInt32 capacity) {
    length = 0;
    if (!path || !buffer || capacity <= 0) return paramErr;
    struct stat st{};
    if (stat(path, &st) != 0) return fnfErr;
    std::string kommentar;
    const OSErr status = pv::files::ReadFinderComment(path, kommentar);
    if (status == noErr && !kommentar.empty()) {
        length = Kopieren(pv::text::MacRomanToUtf8(kommentar), buffer, capacity);
        return noErr;
    }
    // The desktop's comment attribute (UTF-8 already).
    const ssize_t groesse = getxattr(path, "user.xdg.comment", nullptr, 0);
    if (groesse > 0 && groesse <= 65536) {
        std::string text(std::size_t(groesse), '\0');
        const ssize_t n = getxattr(path, "user.xdg.comment", text.data(), text.size());
        if (n > 0) {
            text.resize(std::size_t(n));
            while (!text.empty() && text.back() == '\0') text.pop_back();
            length = Kopieren(text, buffer, capacity);
        }
    }
    return noErr;
}

bool PrvAddMovieFileType(const std::string& eintrag, SInt32& extanzahl, UInt8* ext, SInt32& typanzahl, UInt8* typen) {
    std::string e;
    for (char c : eintrag) e += char(UInt8(c));
    if (e.empty() || e == "gif" || e == "pdf") return false;
    if (e[0] == '\t') {
        if (typanzahl >= kPrvMovieTypeMaximum) return false;
        Eintragschreiben(typen + 6 * typanzahl++, 4, e.substr(1, 4));
    } else {
        if (extanzahl >= kPrvMovieTypeMaximum) return false;
        Eintragschreiben(ext + 6 * extanzahl++, UInt8(std::min<std::size_t>(e.size(), 255)), e.substr(0, 4));
    }
    return true;
}

OSErr PrvGetMovieFileTypes(SInt32& extanzahl, Handle& ext, SInt32& typanzahl, Handle& typen) {
    extanzahl = typanzahl = 0;
    ext = NewHandleClear(6 * kPrvMovieTypeEntries);
    typen = NewHandleClear(6 * kPrvMovieTypeEntries);
    if (!ext || !typen) {
        if (ext) DisposeHandle(ext);
        if (typen) DisposeHandle(typen);
        ext = typen = nullptr;
        return memFullErr;
    }
    std::vector<std::string> liste;
    void* zustand = nullptr;
    while (const AVInputFormat* f = av_demuxer_iterate(&zustand)) {
        if (!f->name || !f->extensions) continue;
        const bool film = std::any_of(std::begin(kFilmformate), std::end(kFilmformate),
                                      [f](const char* n) { return std::strcmp(n, f->name) == 0; });
        if (!film) continue;
        std::string alle = f->extensions;
        for (std::size_t a = 0; a <= alle.size();) {
            std::size_t b = alle.find(',', a);
            if (b == std::string::npos) b = alle.size();
            if (b > a) liste.push_back(alle.substr(a, b - a));
            a = b + 1;
        }
        if (std::strcmp(f->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0) liste.emplace_back("\tMooV");
        if (std::strcmp(f->name, "mpeg") == 0) liste.emplace_back("\tMPEG");
    }
    std::set<std::string> gesehen;
    UInt8* e = reinterpret_cast<UInt8*>(*ext);
    UInt8* t = reinterpret_cast<UInt8*>(*typen);
    for (const std::string& eintrag : liste) {
        if (extanzahl >= kPrvMovieTypeMaximum || typanzahl >= kPrvMovieTypeMaximum) break;
        if (!gesehen.insert(eintrag).second) continue;
        PrvAddMovieFileType(eintrag, extanzahl, e, typanzahl, t);
    }
    return noErr;
}

OSErr PrvFindCrashLog(char* dateText, std::size_t dateSize, char* path, std::size_t pathSize) {
    if (dateText && dateSize) dateText[0] = 0;
    if (path && pathSize) path[0] = 0;
    return fnfErr;
}
