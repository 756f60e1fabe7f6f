/*
 * Converts between Apple events and a line-based text form, in both directions. Reading goes from
 * ParseFile to ParseText, which splits the script into lines, and on to ParseLine, where a Lexer
 * makes tokens and a Parser builds descriptors from them by recursive descent. Writing goes
 * through DescribeAt, which recurses over lists, records and object specifiers and aims at text
 * the parser would accept again; Quote and CodeText mirror the lexer's escapes. Descriptors are
 * released by hand, so ownership passes explicitly: a value belongs to its caller once parsing
 * succeeds, and finished events belong to the ScriptEventList. ReadReply uses the same writer for
 * results.
 */
#include "platform/appleevents/ScriptText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/appleevents/AEInternal.h"
#include "platform/text/TextEncoding.h"

namespace pv::ae::script {

// Named rather than anonymous: the sources are compiled in batches.
namespace text_form {

constexpr DescType typeRGBColour = FourCC("cRGB");
constexpr DescType typeWindowClass = FourCC("cwin");

// Needs at least four bytes; callers check the length first. The first character lands in the
// highest byte, so "abcd" gives 0x61626364 on either byte order. The casts to UInt8 keep Mac Roman
// bytes above 0x7F from being sign-extended over their neighbours.
OSType CodeFromBytes(std::string_view b) {
    return OSType(UInt8(b[0])) << 24 | OSType(UInt8(b[1])) << 16 | OSType(UInt8(b[2])) << 8 | OSType(UInt8(b[3]));
}

// ---- Tokens

enum class Tok { End, Word, Code, String, Number, Punct };

// A default token is the End marker, which is what Run appends as the last one.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // word, string contents (UTF-8), number as written, punctuation
    OSType code = 0;   // Code
};

// Splits one line into tokens. It holds a view and no copy, so the line must outlive the lexer,
// and i_ is the position of the next unread byte. The kind of token is chosen from its first
// character alone, except for "----".
class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // On success the output ends with exactly one End token, even for an empty line. ParseLine
    // recognises a blank line by that, and Parser::Peek relies on it to have something to return
    // past the end.
    bool Run(std::vector<Token>& out, std::string& problem) {
        while (true) {
            SkipSpace();
            // A "#" starts a comment only between tokens; inside quotes it has already been
            // consumed by String or Code.
            if (i_ >= s_.size() || s_[i_] == '#') break;
            Token t;
            const char c = s_[i_];
            if (c == '"') {
                if (!String(t, problem)) return false;
            } else if (c == '\'') {
                if (!Code(t, problem)) return false;
            } else if (s_.substr(i_, 4) == "----") {
                // The keyword of the direct object is tested before numbers, since its leading
                // dash would otherwise send it to Number and fail there.
                t.kind = Tok::Word;
                t.text = "----";
                i_ += 4;
            } else if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
                if (!Number(t, problem)) return false;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                // The casts to unsigned char matter: the character functions are undefined for
                // negative values, which UTF-8 bytes can be where char is signed.
                const std::size_t start = i_;
                while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
                    ++i_;
                t.kind = Tok::Word;
                t.text = std::string(s_.substr(start, i_ - start));
            } else if (std::strchr("[]{}(),:", c) && c != '\0') {
                // strchr also finds the terminating zero of its set, so a NUL byte in the line has
                // to be excluded or it would pass as punctuation.
                t.kind = Tok::Punct;
                t.text = std::string(1, c);
                ++i_;
            } else {
                problem = "unexpected character '" + std::string(1, c) + "'";
                return false;
            }
            out.push_back(std::move(t));
        }
        out.push_back(Token{});
        return true;
    }

private:
    void SkipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }
    // Gives the value of one hexadecimal digit, or -1, which the callers test before using it.
    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Starts on the opening quote and ends after the closing one. An escape is consumed together
    // with the character after it, so \" does not end the text.
    bool String(Token& t, std::string& problem) {
        ++i_;
        t.kind = Tok::String;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c == '\\') {
                // A backslash as the last character leaves the loop here and is reported below as
                // a missing closing quote.
                if (i_ >= s_.size()) break;
                const char e = s_[i_++];
                switch (e) {
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case '"': c = '"'; break;
                case '\\': c = '\\'; break;
                case 'x': {
                    const int hi = i_ < s_.size() ? Hex(s_[i_]) : -1;
                    const int lo = i_ + 1 < s_.size() ? Hex(s_[i_ + 1]) : -1;
                    if (hi < 0 || lo < 0) {
                        problem = "\\x needs two hexadecimal digits";
                        return false;
                    }
                    // The byte goes in as it is: \x41 gives 4 * 16 + 1 = 65, an "A", and a
                    // character beyond ASCII takes one escape per UTF-8 byte, as in \xc3\xa9 for
                    // é.
                    c = static_cast<char>(hi * 16 + lo);
                    i_ += 2;
                    break;
                }
                default: problem = "unknown escape \\" + std::string(1, e); return false;
                }
            }
            t.text.push_back(c);
        }
        if (i_ >= s_.size()) {
            problem = "text without its closing quote";
            return false;
        }
        ++i_;
        return true;
    }
    bool Code(Token& t, std::string& problem) {
        // There are no escapes inside single quotes, so a code that contains a quote has to be
        // written in the hexadecimal form.
        const std::size_t close = s_.find('\'', i_ + 1);
        if (close == std::string_view::npos) {
            problem = "code without its closing quote";
            return false;
        }
        const std::string_view inside = s_.substr(i_ + 1, close - i_ - 1);
        // '$' and eight hexadecimal digits: any four bytes.
        if (inside.size() == 9 && inside[0] == '$') {
            OSType code = 0;
            bool hex = true;
            for (std::size_t k = 1; k < 9 && hex; ++k) {
                const int v = Hex(inside[k]);
                hex = v >= 0;
                // Each digit shifts the earlier ones up by four bits, so '$0000000A' gives 10.
                code = code << 4 | OSType(v < 0 ? 0 : v);
            }
            // If a character is no hexadecimal digit, control falls through to the plain form.
            // Nine bytes can still be four characters there: '$…–é' is 1 + 3 + 3 + 2 bytes in
            // UTF-8 and four in Mac Roman.
            if (hex) {
                t.kind = Tok::Code;
                t.code = code;
                t.text = std::string(inside);
                i_ = close + 1;
                return true;
            }
        }
        // The length is counted after conversion, so é is one character. Without the lossless test
        // a character that Mac Roman lacks would turn into "?" and quietly name a different code.
        bool lossless = true;
        const std::string mr = pv::text::Utf8ToMacRoman(inside, '?', &lossless);
        if (!lossless || mr.size() != 4) {
            problem = "a code has four characters: '" + std::string(inside) + "'";
            return false;
        }
        t.kind = Tok::Code;
        t.code = CodeFromBytes(mr);
        t.text = std::string(inside);
        i_ = close + 1;
        return true;
    }
    // Takes in letters as well, so that "12ab" stays one token and is refused whole by ParseNumber
    // instead of being split into a number and a word.
    bool Number(Token& t, std::string& problem) {
        const std::size_t start = i_;
        if (s_[i_] == '-' || s_[i_] == '+') ++i_;
        // A sign belongs to the number only right after an exponent letter: "1e-5" is one token,
        // while "5-3" gives "5" and "-3". The look back at i_ - 1 stays inside the line, because a
        // sign at the start was already stepped over.
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                                  ((s_[i_] == '-' || s_[i_] == '+') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E'))))
            ++i_;
        t.kind = Tok::Number;
        t.text = std::string(s_.substr(start, i_ - start));
        if (t.text == "-" || t.text == "+" || t.text == ".") {
            problem = "a number was expected";
            return false;
        }
        return true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// ---- Values

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const ParseOptions& options) : t_(tokens), options_(options) {}

    // Clamped to the last token, so looking past the end gives End again. The token list must not
    // be empty.
    const Token& Peek(std::size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    const Token& Next() { return t_[std::min(p_++, t_.size() - 1)]; }
    bool AtEnd() const { return Peek().kind == Tok::End; }
    bool IsPunct(const char* p, std::size_t ahead = 0) const {
        return Peek(ahead).kind == Tok::Punct && Peek(ahead).text == p;
    }
    bool Expect(const char* p, std::string& problem) {
        if (!IsPunct(p)) {
            problem = std::string("\"") + p + "\" expected" + Where();
            return false;
        }
        ++p_;
        return true;
    }
    // Names the token that is next, so a message must be built before that token is consumed.
    std::string Where() const {
        const Token& t = Peek();
        switch (t.kind) {
        case Tok::End: return " at the end of the line";
        case Tok::String: return " before \"" + t.text + "\"";
        case Tok::Code: return " before '" + t.text + "'";
        default: return " before " + t.text;
        }
    }

    // A four-character code: a word of four characters or a quoted code.
    bool CodeAt(std::size_t ahead, OSType& code) const {
        const Token& t = Peek(ahead);
        if (t.kind == Tok::Code) {
            code = t.code;
            return true;
        }
        if (t.kind == Tok::Word && t.text.size() == 4) {
            code = CodeFromBytes(t.text);
            return true;
        }
        return false;
    }
    // The parameter what opens the message, for example "a keyword (a four-character code)
    // expected at the end of the line". Nothing is consumed on failure.
    bool ParseCode(OSType& code, const char* what, std::string& problem) {
        if (!CodeAt(0, code)) {
            problem = std::string(what) + " (a four-character code) expected" + Where();
            return false;
        }
        ++p_;
        return true;
    }

    // Parses one value into out, which is set to null first. Callers dispose of it only after
    // success, so a branch that fails must itself release what it had already built.
    bool ParseValue(AEDesc* out, std::string& problem, int depth = 0) {
        AEInitializeDesc(out);
        // Lists, records and "of" containers each raise the depth by one. The limit keeps a line
        // with thousands of opening brackets from exhausting the stack.
        if (depth > kMaxNesting) {
            problem = "values nested too deeply";
            return false;
        }
        const Token t = Next();
        switch (t.kind) {
        case Tok::End: problem = "a value was expected at the end of the line"; return false;
        case Tok::String: return Made(AECreateDesc(typeUTF8Text, t.text.data(), Size(t.text.size()), out), problem);
        // A quoted code alone is an enumeration; "type" in front makes it a type. A bare word is
        // not taken as a code here, so a mistyped value word is reported.
        case Tok::Code: return Made(AECreateDesc(typeEnumerated, &t.code, 4, out), problem);
        case Tok::Number: return ParseNumber(t.text, out, problem);
        case Tok::Punct:
            if (t.text == "[") return ParseList(out, problem, depth);
            if (t.text == "{") return ParseRecord(out, problem, depth);
            problem = "\"" + t.text + "\" where a value was expected";
            return false;
        case Tok::Word: break;
        }
        const std::string& w = t.text;
        // No value (the application itself as a container), as results
        // print it.
        if (w == "none") return Made(AECreateDesc(typeNull, nullptr, 0, out), problem);
        if (w == "true" || w == "false") {
            const UInt8 b = w == "true";
            return Made(AECreateDesc(typeBoolean, &b, 1, out), problem);
        }
        if (w == "type" || w == "enum") {
            OSType code = 0;
            if (!ParseCode(code, w == "type" ? "a type" : "an enumeration", problem)) return false;
            return Made(AECreateDesc(w == "type" ? typeType : typeEnumerated, &code, 4, out), problem);
        }
        if (w == "file") return ParseFile(out, problem);
        if (w == "window") return ParseWindow(out, problem);
        if (w == "property") return ParseProperty(out, problem, depth);
        if (w == "rgb") return ParseShorts(3, typeRGBColour, true, out, problem);
        if (w == "rect") return ParseShorts(4, typeQDRectangle, false, out, problem);
        if (w == "point") return ParseShorts(2, typeQDPoint, false, out, problem);
        problem = "unknown word \"" + w + "\" (a code as a value is written in single quotes)";
        return false;
    }

private:
    // Turns an error code into a message and a bool, so that a branch can create its descriptor
    // and return in one expression.
    static bool Made(OSErr err, std::string& problem) {
        if (err != noErr) problem = "the value could not be made (" + std::to_string(err) + ")";
        return err == noErr;
    }

    static bool ParseNumber(const std::string& text, AEDesc* out, std::string& problem) {
        // The spelling decides the type: "12" becomes a 32-bit integer and "12.0" a double. An
        // integer out of range, such as 3000000000, is refused rather than silently made a double.
        const bool real = text.find_first_of(".eE") != std::string::npos;
        // strtoll reports overflow through errno but does not clear it on success, so an old value
        // would be mistaken for an error.
        errno = 0;
        char* end = nullptr;
        if (!real) {
            const long long v = std::strtoll(text.c_str(), &end, 10);
            if (*end != '\0' || errno != 0 || v < std::numeric_limits<SInt32>::min() ||
                v > std::numeric_limits<SInt32>::max()) {
                problem = "\"" + text + "\" is no 32-bit integer";
                return false;
            }
            const SInt32 n = static_cast<SInt32>(v);
            return Made(AECreateDesc(typeSInt32, &n, 4, out), problem);
        }
        const double d = std::strtod(text.c_str(), &end);
        // Text with nothing to convert, such as "-e5", leaves end at its start and fails the first
        // test. A value too large, such as 1e999, comes back as infinity and fails the second.
        if (*end != '\0' || !std::isfinite(d)) {
            problem = "\"" + text + "\" is no number";
            return false;
        }
        return Made(AECreateDesc(typeIEEE64BitFloatingPoint, &d, 8, out), problem);
    }

    bool ParseList(AEDesc* out, std::string& problem, int depth) {
        if (!Made(AECreateList(nullptr, 0, false, out), problem)) return false;
        // The empty list is handled first, so after a comma a value is required and "[1,]" is
        // refused.
        if (IsPunct("]")) {
            ++p_;
            return true;
        }
        while (true) {
            AEDesc item;
            if (!ParseValue(&item, problem, depth + 1)) return Fail(out);
            // Index 0 appends. The list takes a copy, so the item is disposed of whether or not
            // the call succeeded.
            const OSErr err = AEPutDesc(out, 0, &item);
            AEDisposeDesc(&item);
            if (!Made(err, problem)) return Fail(out);
            if (IsPunct(",")) {
                ++p_;
                continue;
            }
            if (!Expect("]", problem)) return Fail(out);
            return true;
        }
    }

    bool ParseRecord(AEDesc* out, std::string& problem, int depth) {
        if (!Made(AECreateList(nullptr, 0, true, out), problem)) return false;
        if (IsPunct("}")) {
            ++p_;
            return true;
        }
        while (true) {
            OSType key = 0;
            // The colon is required here, unlike in ParseLine, because a record has no item that
            // can go without a keyword.
            if (!ParseCode(key, "a keyword", problem) || !Expect(":", problem)) return Fail(out);
            AEDesc item;
            if (!ParseValue(&item, problem, depth + 1)) return Fail(out);
            const OSErr err = AEPutKeyDesc(out, key, &item);
            AEDisposeDesc(&item);
            if (!Made(err, problem)) return Fail(out);
            if (IsPunct(",")) {
                ++p_;
                continue;
            }
            if (!Expect("}", problem)) return Fail(out);
            return true;
        }
    }

    // Releases a half-built list or record and returns false, so the error paths stay one
    // statement long.
    static bool Fail(AEDesc* out) {
        AEDisposeDesc(out);
        return false;
    }

    bool ParseFile(AEDesc* out, std::string& problem) {
        const Token t = Next();
        if (t.kind != Tok::String || t.text.empty()) {
            problem = "file needs a path in double quotes";
            return false;
        }
        std::string path = t.text;
        if (path[0] != '/') {
            std::error_code ec;
            std::filesystem::path base =
                options_.baseFolder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(options_.baseFolder);
            // Normalising works on the text alone and follows no symbolic links: "../c.txt"
            // against "/a/b" gives "/a/c.txt". An absolute path is used as written.
            path = (base / path).lexically_normal().string();
        }
        // An item that exists goes as an alias record, as the desktop's
        // sender hands files over; one that does not exist yet (a target)
        // as a file URL.
        struct stat st {};
        OSErr err = ::stat(path.c_str(), &st) == 0 ? pv::ae::detail::PathToFileDesc(path, typeAlias, out) : OSErr(fnfErr);
        // Reached both when the item does not exist and when no alias could be made for one that
        // does, so the URL form is the fallback for either.
        if (err != noErr) err = pv::ae::detail::PathToFileDesc(path, typeFileURL, out);
        if (err != noErr) {
            problem = "\"" + t.text + "\" cannot name a file";
            return false;
        }
        return true;
    }

    // A whole number selects the window by position and quoted text selects it by name; "1.5" is
    // refused because it would become a double.
    bool ParseWindow(AEDesc* out, std::string& problem) {
        const Token t = Next();
        AEDesc key;
        DescType form = 0;
        if (t.kind == Tok::Number && t.text.find_first_of(".eE") == std::string::npos) {
            if (!ParseNumber(t.text, &key, problem)) return false;
            form = formAbsolutePosition;
        } else if (t.kind == Tok::String) {
            if (!Made(AECreateDesc(typeUTF8Text, t.text.data(), Size(t.text.size()), &key), problem)) return false;
            form = formName;
        } else {
            problem = "window needs an index or a name in double quotes";
            return false;
        }
        // The null container stands for the application itself. Passing true hands key over to the
        // call, so it is not disposed of here.
        return Made(CreateObjSpecifier(typeWindowClass, nullptr, form, &key, true, out), problem);
    }

    // The container is itself a full value, so chains nest to the right: in "property 'pnam' of
    // window 1" the window is parsed first and becomes the container of the property.
    bool ParseProperty(AEDesc* out, std::string& problem, int depth) {
        OSType code = 0;
        if (!ParseCode(code, "a property", problem)) return false;
        AEDesc container;
        AEInitializeDesc(&container);
        if (Peek().kind == Tok::Word && Peek().text == "of") {
            ++p_;
            if (!ParseValue(&container, problem, depth + 1)) return false;
        }
        AEDesc key;
        if (!Made(AECreateDesc(typeType, &code, 4, &key), problem)) {
            // The container is released by hand only on this path; below, CreateObjSpecifier is
            // told to dispose of both inputs.
            AEDisposeDesc(&container);
            return false;
        }
        // "of none" yields a null descriptor and so means the same as leaving "of" out.
        return Made(CreateObjSpecifier(typeProperty, container.descriptorType == typeNull ? nullptr : &container,
                                       formPropertyID, &key, true, out),
                    problem);
    }

    // rgb(r, g, b) as unsigned 16-bit values, rect and point as signed.
    bool ParseShorts(int count, DescType type, bool isUnsigned, AEDesc* out, std::string& problem) {
        if (!Expect("(", problem)) return false;
        UInt16 values[4] = {};
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !Expect(",", problem)) return false;
            const Token t = Next();
            char* end = nullptr;
            errno = 0;
            const long v = t.kind == Tok::Number ? std::strtol(t.text.c_str(), &end, 10) : 0;
            const long lo = isUnsigned ? 0 : -32768, hi = isUnsigned ? 65535 : 32767;
            // The kind is tested first because end stays null when the token is not a number. A
            // fraction such as "1.5" stops at the point and fails the second test.
            if (t.kind != Tok::Number || *end != '\0' || errno != 0 || v < lo || v > hi) {
                problem = "\"" + t.text + "\" is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")";
                return false;
            }
            // Signed values keep their bit pattern in the unsigned array: -1 is stored as 65535
            // and reads back as -1 through SInt16.
            values[i] = static_cast<UInt16>(v);
        }
        if (!Expect(")", problem)) return false;
        return Made(AECreateDesc(type, values, Size(count * 2), out), problem);
    }

    const std::vector<Token>& t_;
    const ParseOptions& options_;
    std::size_t p_ = 0;
};

std::string Hex(const std::vector<UInt8>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (UInt8 b : bytes) {
        // The high half comes first, so 0x3f gives "3f".
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

// Writes text so that Lexer::String reads back the same bytes. The loop variable is unsigned so
// that UTF-8 bytes from 0x80 up are not taken for control characters; they are copied unchanged.
std::string Quote(const std::string& utf8) {
    std::string s = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            s.push_back('\\');
            s.push_back(char(c));
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\r') {
            s += "\\r";
        } else if (c == '\t') {
            s += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            // Two digits are required by the lexer, hence the padding: byte 0x01 becomes \x01.
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        } else {
            s.push_back(char(c));
        }
    }
    return s + "\"";
}

// Writes a code the way Lexer::Code reads it. A control character or a single quote anywhere in it
// switches the whole code to the hexadecimal form, so 10 becomes '$0000000A'; a space is kept, as
// in 'abc '.
std::string CodeText(OSType c) {
    const char chars[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
    for (char ch : chars) {
        const auto b = static_cast<UInt8>(ch);
        if (b < 0x20 || b == 0x7f || ch == '\'') {
            char buf[16];
            std::snprintf(buf, sizeof buf, "'$%08X'", static_cast<unsigned>(c));
            return buf;
        }
    }
    return "'" + pv::text::MacRomanToUtf8(std::string_view(chars, 4)) + "'";
}

// Copies out the raw data. A negative size counts as zero, since converting it to size_t would ask
// for a huge vector.
std::vector<UInt8> Bytes(const AEDesc& d) {
    std::vector<UInt8> b(static_cast<std::size_t>(std::max<Size>(AEGetDescDataSize(&d), 0)));
    if (!b.empty()) AEGetDescData(&d, b.data(), Size(b.size()));
    return b;
}

// Declared ahead because Items and Key call it for nested values while it calls them.
std::string DescribeAt(const AEDesc& d, int depth);

// A four-character code as a descriptor holds it (host byte order).
OSType HostCode(const std::vector<UInt8>& b) {
    OSType c = 0;
    std::memcpy(&c, b.data(), 4);
    return c;
}

// Indices run from 1 to count, as the Apple Event Manager numbers items. Besides lists and records
// it prints object specifiers that have no short form, through their keyword items.
std::string Items(const AEDesc& d, bool record, int depth) {
    long count = 0;
    AECountItems(&d, &count);
    std::string s = record ? "{" : "[";
    for (long i = 1; i <= count; ++i) {
        AEDesc item;
        AEKeyword key = 0;
        if (AEGetNthDesc(&d, i, typeWildCard, &key, &item) != noErr) continue;
        if (i > 1) s += ", ";
        if (record) s += CodeText(key) + ": ";
        s += DescribeAt(item, depth + 1);
        AEDisposeDesc(&item);
    }
    return s + (record ? "}" : "]");
}

// Describes the value under one keyword, with "?" standing for a value that cannot be read.
std::string Key(const AEDesc& spec, AEKeyword key, int depth) {
    AEDesc d;
    if (AEGetKeyDesc(&spec, key, typeWildCard, &d) != noErr) return "?";
    std::string s = DescribeAt(d, depth + 1);
    AEDisposeDesc(&d);
    return s;
}

std::string DescribeAt(const AEDesc& d, int depth) {
    if (depth > kMaxNesting) return "…";
    // Containers are walked item by item in their own cases, so no raw bytes are fetched for them.
    const std::vector<UInt8> b = d.descriptorType == typeAEList || d.descriptorType == typeAERecord ||
                                         d.descriptorType == typeObjectSpecifier
                                     ? std::vector<UInt8>()
                                     : Bytes(d);
    // A descriptor may come from another program with any length. Each fixed-size case checks it
    // before copying; on a mismatch it breaks out to the raw form at the end.
    auto fixed = [&](std::size_t n) { return b.size() == n; };
    switch (d.descriptorType) {
    case typeNull: return "none";
    case typeSInt32:
        if (fixed(4)) {
            SInt32 v;
            std::memcpy(&v, b.data(), 4);
            return std::to_string(v);
        }
        break;
    case typeSInt16:
        if (fixed(2)) {
            SInt16 v;
            std::memcpy(&v, b.data(), 2);
            return std::to_string(v);
        }
        break;
    case typeIEEE64BitFloatingPoint:
        if (fixed(8)) {
            double v;
            std::memcpy(&v, b.data(), 8);
            // The shortest text that reads back to the same value.
            char buf[40];
            // 17 digits are enough for any double, but fewer read better: 0.1 is already exact at
            // 15, while 0.1 + 0.2 needs 17 and prints 0.30000000000000004. NaN equals nothing and
            // simply ends at 17.
            for (int precision = 15; precision <= 17; ++precision) {
                std::snprintf(buf, sizeof buf, "%.*g", precision, v);
                if (std::strtod(buf, nullptr) == v) break;
            }
            std::string s = buf;
            // Without the suffix 5.0 would print as "5" and be read back as an integer. The "n" in
            // the set catches "inf" and "nan", which get no suffix.
            if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
            return s;
        }
        break;
    case typeBoolean:
        if (fixed(1)) return b[0] ? "true" : "false";
        break;
    // These two types carry their value in the type itself, so the data is not looked at.
    case typeTrue: return "true";
    case typeFalse: return "false";
    case typeUTF8Text: return Quote(std::string(b.begin(), b.end()));
    case typeChar: return Quote(pv::text::MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
    case typeUnicodeText:
    case typeUTF16ExternalRepresentation:
    case typeIntlText: {
        AEDesc u;
        std::string s = "?";
        // The coercion deals with the source encoding, leaving UTF-8 as the one form Quote has to
        // handle.
        if (AECoerceDesc(&d, typeUTF8Text, &u) == noErr) {
            const std::vector<UInt8> ub = Bytes(u);
            s = Quote(std::string(ub.begin(), ub.end()));
        }
        AEDisposeDesc(&u);
        return s;
    }
    case typeEnumerated:
    case typeAbsoluteOrdinal:
        if (fixed(4)) return CodeText(HostCode(b));
        break;
    case typeType:
    case typeProperty:
    case typeKeyword:
        // The word in front is what makes ParseValue build a type again rather than an
        // enumeration.
        if (fixed(4)) return "type " + CodeText(HostCode(b));
        break;
    case typeAEList: return Items(d, false, depth);
    case typeAERecord: return Items(d, true, depth);
    case typeObjectSpecifier: {
        // Both stay zero if they cannot be read, which matches neither short form and leads to the
        // full "object" listing.
        DescType want = 0, form = 0;
        AEGetKeyPtr(&d, keyAEDesiredClass, typeType, nullptr, &want, 4, nullptr);
        AEGetKeyPtr(&d, keyAEKeyForm, typeEnumerated, nullptr, &form, 4, nullptr);
        AEDesc from;
        std::string container;
        // A null container is the application itself and is left out, as it is in the text that
        // ParseProperty reads.
        if (AEGetKeyDesc(&d, keyAEContainer, typeWildCard, &from) == noErr && from.descriptorType != typeNull)
            container = " of " + DescribeAt(from, depth + 1);
        AEDisposeDesc(&from);
        if (want == typeWindowClass && (form == formAbsolutePosition || form == formName))
            return "window " + Key(d, keyAEKeyData, depth) + container;
        if (want == typeProperty && form == formPropertyID) {
            OSType code = 0;
            AEGetKeyPtr(&d, keyAEKeyData, typeType, nullptr, &code, 4, nullptr);
            return "property " + CodeText(code) + container;
        }
        return "object " + Items(d, true, depth);
    }
    case typeQDRectangle:
    case typeQDPoint:
    case typeRGBColour: {
        const std::size_t n = d.descriptorType == typeQDRectangle ? 4 : d.descriptorType == typeQDPoint ? 2 : 3;
        // The expected sizes are 8 bytes for a rectangle, 4 for a point and 6 for a colour.
        if (!fixed(n * 2)) break;
        std::string s = d.descriptorType == typeQDRectangle ? "rect(" : d.descriptorType == typeQDPoint ? "point(" : "rgb(";
        for (std::size_t i = 0; i < n; ++i) {
            if (i) s += ", ";
            // The same two bytes mean different numbers here: 0xFFFF is 65535 in a colour and -1
            // in a rectangle or point.
            if (d.descriptorType == typeRGBColour) {
                UInt16 v;
                std::memcpy(&v, b.data() + 2 * i, 2);
                s += std::to_string(v);
            } else {
                SInt16 v;
                std::memcpy(&v, b.data() + 2 * i, 2);
                s += std::to_string(v);
            }
        }
        return s + ")";
    }
    default:
        if (pv::ae::detail::IsFileType(d.descriptorType)) {
            std::string path;
            OSErr status = noErr;
            // If no path can be found, the descriptor is shown in the raw form below instead.
            if (pv::ae::detail::FileDescToPath(d.descriptorType, b, path, &status)) return "file " + Quote(path);
        }
        break;
    }
    // The raw form gives the type and the data in hexadecimal between « and », written as UTF-8
    // bytes. ParseValue has no case for it, so it is for reading only.
    return "\xC2\xAB" + CodeText(d.descriptorType) + " " + Hex(b) + "\xC2\xBB";
}

}  // namespace text_form

using namespace text_form;

ScriptEventList& ScriptEventList::operator=(ScriptEventList&& other) noexcept {
    if (this != &other) {
        Clear();
        events = std::move(other.events);
        // This is the vector's clear and not Clear(): the descriptors now belong to this list, and
        // disposing of them here would destroy what was just taken over.
        other.events.clear();
    }
    return *this;
}

// Each event must be disposed of before the vector forgets it, or its data would leak.
void ScriptEventList::Clear() {
    for (ScriptEvent& e : events) AEDisposeDesc(&e.event);
    events.clear();
}

// Returns noErr with an event the caller must dispose of, 1 for a line without an event, or an
// error with the reason in problem. The error paths after creation dispose of the event
// themselves.
OSErr ParseLine(std::string_view line, const ParseOptions& options, AppleEvent* event, std::string& problem) {
    AEInitializeDesc(event);
    problem.clear();
    std::vector<Token> tokens;
    if (!Lexer(line).Run(tokens, problem)) return paramErr;
    if (tokens.size() == 1) return 1;  // blank or a comment
    Parser p(tokens, options);
    OSType eventClass = 0, eventID = 0;
    if (!p.ParseCode(eventClass, "the event class", problem) || !p.ParseCode(eventID, "the event id", problem))
        return paramErr;
    OSErr err = AECreateAppleEvent(eventClass, eventID, options.target, kAutoGenerateReturnID, kAnyTransactionID, event);
    if (err != noErr) {
        problem = "the event could not be made (" + std::to_string(err) + ")";
        return err;
    }
    bool direct = false;
    std::vector<AEKeyword> seen;
    while (!p.AtEnd()) {
        OSType key = keyDirectObject;
        OSType code = 0;
        // A code is a keyword only if a colon follows. That separates "rect: 5", a parameter
        // called rect, from "rect(0, 0, 10, 10)", a value; a value without a keyword is the direct
        // object.
        const bool keyed = (p.CodeAt(0, code) || (p.Peek().kind == Tok::Word && p.Peek().text == "----")) &&
                           p.IsPunct(":", 1);
        if (keyed) {
            key = p.Peek().text == "----" && p.Peek().kind == Tok::Word ? AEKeyword(keyDirectObject) : code;
            // Two steps, one for the keyword and one for its colon.
            p.Next();
            p.Next();
        }
        if (std::find(seen.begin(), seen.end(), key) != seen.end() || (key == keyDirectObject && direct)) {
            OSType word = 0;
            // A code at this point is probably a keyword whose colon was forgotten: after a direct
            // object, "'kfrm' 5" is read as a second one, so the message mentions the colon.
            if (key == keyDirectObject && p.CodeAt(0, word))
                problem = "a second direct object (a keyword is followed by \":\")" + p.Where();
            else
                problem = key == keyDirectObject ? "a second direct object" + p.Where()
                                                 : "parameter " + CodeText(key) + " given twice";
            AEDisposeDesc(event);
            return paramErr;
        }
        if (key == keyDirectObject) direct = true;
        seen.push_back(key);
        AEDesc value;
        if (!p.ParseValue(&value, problem)) {
            AEDisposeDesc(event);
            return paramErr;
        }
        err = AEPutParamDesc(event, key, &value);
        // The event has its own copy by now, so the value is released before the result is looked
        // at.
        AEDisposeDesc(&value);
        if (err != noErr) {
            problem = "the parameter could not be put (" + std::to_string(err) + ")";
            AEDisposeDesc(event);
            return err;
        }
    }
    return noErr;
}

// Either the whole script is accepted or the list ends up empty. Line numbers start at 1 and count
// blank lines and comments too, so they match what an editor shows.
OSErr ParseText(std::string_view text, const ParseOptions& options, ScriptEventList& list, ScriptProblem& problem) {
    list.Clear();
    problem = ScriptProblem();
    // Checked here as well as in ParseFile, because text from standard input arrives without
    // passing through it.
    if (text.size() > kMaxScriptBytes) {
        problem.message = "the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return paramErr;
    }
    int number = 0;
    std::size_t start = 0;
    // The comparison includes the end, so empty text counts as one blank line and yields an empty
    // list with noErr. A carriage return before the newline is skipped by the lexer as space.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        const std::string_view line = text.substr(start, end - start);
        AppleEvent event;
        std::string why;
        const OSErr err = ParseLine(line, options, &event, why);
        if (err == noErr) {
            // The list takes over the descriptor, so event is not disposed of here.
            list.events.push_back(ScriptEvent{number, event});
        } else if (err != 1) {
            list.Clear();
            problem.line = number;
            problem.message = why;
            // The caller gets paramErr whatever code ParseLine returned; the original number
            // survives only in the message.
            return paramErr;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return noErr;
}

OSErr ParseFile(const std::string& path, const ParseOptions& options, ScriptEventList& list, ScriptProblem& problem) {
    list.Clear();
    problem = ScriptProblem();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        problem.message = "cannot read " + path + ": " + ec.message();
        return ec == std::errc::no_such_file_or_directory ? OSErr(fnfErr) : OSErr(ioErr);
    }
    // The size is tested before reading, so an oversized file is not loaded into memory.
    if (size > kMaxScriptBytes) {
        problem.message = "the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return paramErr;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // Exactly size bytes are asked for, so a file that shrank in the meantime counts as unreadable
    // rather than being parsed with zero bytes at its end.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
        problem.message = "cannot read " + path;
        return ioErr;
    }
    ParseOptions o = options;
    // Relative paths in the script are meant from the script's own folder unless the caller set
    // another base. The copy lives until ParseText returns, as the parser holds only a reference
    // to it.
    if (o.baseFolder.empty()) {
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        o.baseFolder = absolute.parent_path().string();
    }
    return ParseText(text, o, list, problem);
}

std::string Describe(const AEDesc& desc) { return DescribeAt(desc, 0); }

// Writes the class, the id, the direct object without a keyword, then the other parameters as
// "'code': value", which is the order a script line usually has.
std::string DescribeEvent(const AppleEvent& event) {
    OSType eventClass = 0, eventID = 0;
    AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &eventClass, 4, nullptr);
    AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &eventID, 4, nullptr);
    std::string line = CodeText(eventClass) + " " + CodeText(eventID);
    std::string rest;
    long count = 0;
    AECountItems(&event, &count);
    for (long i = 1; i <= count; ++i) {
        AEDesc item;
        AEKeyword key = 0;
        if (AEGetNthDesc(&event, i, typeWildCard, &key, &item) != noErr) continue;
        // The items are collected in two strings, so the direct object comes first wherever it
        // stands in the event.
        if (key == keyDirectObject)
            line += " " + Describe(item);
        else
            rest += " " + CodeText(key) + ": " + Describe(item);
        AEDisposeDesc(&item);
    }
    return line + rest;
}

// Returns the error the reply carries, or noErr with the result as text. An error number is looked
// for first, then an error text alone, and only then the direct object, so a reply with both an
// error and a result counts as failed.
OSErr ReadReply(const AppleEvent& reply, std::string& text) {
    text.clear();
    SInt32 number = 0;
    Size size = 0;
    DescType type = 0;
    // A number of 0 means success and does not end the search; an error text beside it would still
    // make the reply a failure.
    if (AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, &type, &number, sizeof number, &size) == noErr &&
        number != 0) {
        AEDesc errs;
        if (AEGetParamDesc(&reply, keyErrorString, typeUTF8Text, &errs) == noErr) {
            const std::vector<UInt8> b = Bytes(errs);
            text.assign(b.begin(), b.end());
        }
        AEDisposeDesc(&errs);
        // The application's own words are preferred; the general text for the number fills in when
        // it sent none.
        if (text.empty()) text = pv::ae::ErrorText(static_cast<OSErr>(number));
        return static_cast<OSErr>(number);
    }
    // An error text without a number is still an error.
    AEDesc errs;
    if (AEGetParamDesc(&reply, keyErrorString, typeUTF8Text, &errs) == noErr) {
        const std::vector<UInt8> b = Bytes(errs);
        text.assign(b.begin(), b.end());
        AEDisposeDesc(&errs);
        // The text may be empty here, in which case ClientMain prints the general text for this
        // code.
        return errAEEventFailed;
    }
    AEDesc result;
    // The wildcard accepts a result of whatever type without converting it, so Describe can show
    // the type that was really sent. A missing result is a success that prints as "none".
    if (AEGetParamDesc(&reply, keyDirectObject, typeWildCard, &result) != noErr) {
        text = "none";
        return noErr;
    }
    text = Describe(result);
    AEDisposeDesc(&result);
    return noErr;
}

}  // namespace pv::ae::script
