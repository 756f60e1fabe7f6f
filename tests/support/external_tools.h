// Running the independent tools that judge our results in the tests
// (ImageMagick, netpbm, pngcheck): argument vectors, never a shell.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "support/process.h"

namespace pvtool {

inline const char* const kConvert = "/usr/bin/convert";

inline bool Vorhanden(const char* programm) { return access(programm, X_OK) == 0; }

namespace detail {
// Runs the program; its standard output goes to the file `datei` when
// given, else into `text` when given. Standard error is dropped.
inline bool Starten(const std::vector<std::string>& argumente, const std::string& datei, std::string* text) {
    pvtest::ProcessOptions optionen;
    optionen.in = pvtest::Stream::Inherit();
    if (!datei.empty())
        optionen.out = pvtest::Stream::File(datei);
    else if (text)
        optionen.out = pvtest::Stream::Capture();
    optionen.err = pvtest::Stream::Null();
    pvtest::ProcessResult ergebnis = pvtest::RunProcess(argumente, optionen);
    if (datei.empty() && text) *text = std::move(ergebnis.out);
    return ergebnis.Ok();
}
}  // namespace detail

// Runs a program; its standard output goes to the file `ausgabe` when
// given. True when it exited with 0.
inline bool Ausfuehren(const std::vector<std::string>& argumente, const std::string& ausgabe = {}) {
    return detail::Starten(argumente, ausgabe, nullptr);
}
// The same with the standard output returned as text.
inline bool Ausfuehren(const std::vector<std::string>& argumente, std::string* ausgabe) {
    std::string verworfen;
    return detail::Starten(argumente, {}, ausgabe ? ausgabe : &verworfen);
}
// The standard output of a program without its trailing line ends (empty
// when it failed).
inline std::string Zeilen(const std::vector<std::string>& argumente) {
    std::string out;
    detail::Starten(argumente, {}, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}
// True when every program is there.
inline bool AlleVorhanden(std::initializer_list<const char*> programme) {
    for (const char* p : programme)
        if (!Vorhanden(p)) return false;
    return true;
}
inline bool Programm(const std::vector<std::string>& argumente, std::string& ausgabe) {
    return detail::Starten(argumente, {}, &ausgabe);
}

// The fields of one line of tab-separated output (exiftool -T), the
// trailing line ends dropped.
inline std::vector<std::string> Tabfelder(std::string zeile) {
    while (!zeile.empty() && zeile.back() == '\n') zeile.pop_back();
    std::vector<std::string> felder;
    for (std::size_t start = 0;;) {
        const std::size_t tab = zeile.find('\t', start);
        felder.push_back(zeile.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return felder;
}

// The whole file in blocks (a stream iterator reads it a byte at a time,
// some 50 MB/s, which the tests that read many output files felt).
inline std::vector<UInt8> Lesen(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<UInt8> bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block), in.gcount() > 0) bytes.insert(bytes.end(), block, block + in.gcount());
    return bytes;
}

inline void Schreiben(const std::filesystem::path& p, const std::vector<UInt8>& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace pvtool
