// Shared pieces of the resource compiler (see Common.h).

#include "Common.h"

#include <cstdlib>

#include "platform/text/TextEncoding.h"

namespace pv::rescomp {

// Keeps the list of resource forms and turns UTF-8 source text into the names, lines, words,
// numbers and Mac Roman bytes that forms are built from. Malformed input ends in Fail, which
// throws a CompileError carrying the place and the reason, so callers need not check results. The
// list is a local static, made on the first call, because RegisterForm objects in other source
// files add to it during static initialisation, whose order across files is not fixed.
std::vector<Form>& Forms() {
    static std::vector<Form> forms;
    return forms;
}

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw CompileError{where, what}; }



// Returns -1 for anything but a hexadecimal digit; callers test for that before combining two
// digits into a byte.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes %XX escapes of a file or folder name (the bytes of the result are
// still UTF-8 unless an escape gave a raw byte).
std::string Unescape(const std::string& where, const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // The length is checked first, so both digits exist when they are read. "a%2Fb" becomes
        // "a/b"; "%4" at the end fails.
        if (i + 2 >= s.size() || HexValue(s[i + 1]) < 0 || HexValue(s[i + 2]) < 0)
            Fail(where, "a '%' must be followed by two hexadecimal digits");
        out += char(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
        i += 2;
    }
    return out;
}

std::string ToMacRoman(const std::string& where, const std::string& utf8) {
    bool lossless = true;
    std::string out = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    // The '?' put in for a missing character never reaches a resource, as the whole text is
    // refused.
    if (!lossless) Fail(where, "text holds characters that Mac OS Roman cannot represent");
    return out;
}

// Text of a .txt file, in Mac Roman, with the escapes \\ \n \r \t and \xHH
// (a raw Mac Roman byte) resolved.
std::string DecodeText(const std::string& where, const std::string& utf8) {
    std::string mac;
    std::string run;  // UTF-8 text not yet converted
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '\\') {
            run += c;
            continue;
        }
        if (i + 1 >= utf8.size()) Fail(where, "a '\\' at the end of the text");
        const char e = utf8[++i];
        switch (e) {
            case '\\': run += '\\'; break;
            case 'n': run += '\n'; break;
            case 'r': run += '\r'; break;
            case 't': run += '\t'; break;
            case 'x':
                if (i + 2 >= utf8.size() || HexValue(utf8[i + 1]) < 0 || HexValue(utf8[i + 2]) < 0)
                    Fail(where, "\\x must be followed by two hexadecimal digits");
                // The text collected so far is converted before the raw byte is added, which keeps
                // the order and keeps the byte, already Mac Roman, out of the UTF-8 conversion.
                mac += ToMacRoman(where, run);
                run.clear();
                mac += char(HexValue(utf8[i + 1]) * 16 + HexValue(utf8[i + 2]));
                i += 2;
                break;
            default: Fail(where, std::string("unknown escape \\") + e);
        }
    }
    return mac + ToMacRoman(where, run);
}

// Empty lines are kept, so an index plus one is the line number. A '\r' goes only when a '\n'
// follows it.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);  // a last line without its line end
    return lines;
}

std::vector<UInt8> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Runs of blanks count as one separator, and a blank line gives an empty list.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::string w;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

long Number(const std::string& where, const std::string& word, long lo, long hi, bool allowHex) {
    if (word.empty()) Fail(where, "a number is missing");
    char* end = nullptr;
    // Without the 0x prefix the base is 10, so "010" is ten. A sign before 0x is not recognised
    // and fails as no number.
    const bool hex = allowHex && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const long v = std::strtol(word.c_str(), &end, hex ? 16 : 10);
    // strtol stops at the first character it cannot use; anything left over, as in "12a", refuses
    // the word.
    if (!end || *end != '\0') Fail(where, "'" + word + "' is not a number");
    if (v < lo || v > hi) Fail(where, "'" + word + "' lies outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

}  // namespace pv::rescomp
