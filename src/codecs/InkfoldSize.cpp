/*
 * Turns SVG text into numbers and answers two questions about a drawing: its page size and which
 * outside images it names. Each question has its own expat pass, in which a start-element handler
 * fills a reader struct handed over as user data while the document is fed in pieces of 64 KiB.
 * The page-size pass stops at the svg element, while the reference pass runs on to the end or to
 * the first XML error. Lengths and command-line numbers share one number scanner, which decides
 * where the number ends before strtod converts it.
 */
#include "codecs/InkfoldSize.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace pv::inkfold {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The longest number at the start of text (sign, digits, point, exponent),
// as strtod would take it but without leading blanks, hexadecimal, infinity
// or NaN; its length, 0 for none.
std::size_t NumberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" are numbers, "+" and
    // "." are not.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is scanned ahead with j and taken only when digits follow. In "2em" the e
        // has none, so the number is "2" and "em" is left to be read as the unit.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++expDigits;
        if (expDigits > 0) i = j;
    }
    return i;
}

bool ToDouble(std::string_view text, double& value) {
    // strtod needs a terminating zero, which a view into the middle of a longer text does not
    // have.
    const std::string copy(text);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    // A number too large for a double, such as 1e999, comes back as infinity and is refused here.
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// State of the page-size pass. The parser is kept here so that the handler can stop it, and page
// starts as the maxima, which stay for a side the element does not give.
struct RootReader {
    XML_Parser parser = nullptr;
    double maxWidth = 0, maxHeight = 0;
    PageSize page;
    bool found = false;
    std::string firstElement;  // the root's name when it is not "svg"
};

// The parser is made without namespace processing, so names arrive with their prefix: "svg:width"
// gives "width". The view points into the caller's string and must not outlive it.
std::string_view LocalName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

void XMLCALL StartElement(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* r = static_cast<RootReader*>(user);
    if (r->found) return;
    if (LocalName(name) != "svg") {
        if (r->firstElement.empty()) r->firstElement = name;
        return;
    }
    r->found = true;
    for (std::size_t i = 0; attributes[i] && attributes[i + 1]; i += 2) {
        const std::string_view key = LocalName(attributes[i]);
        if (key == "width") {
            // Cleared first because ParseLength leaves its output alone on failure: width="auto"
            // must end as 0, not as the maximum kept for a missing width.
            r->page.width = 0;
            ParseLength(attributes[i + 1], r->maxWidth, r->page.width);
        } else if (key == "height") {
            r->page.height = 0;
            ParseLength(attributes[i + 1], r->maxHeight, r->page.height);
        }
    }
    // Nothing after the drawing's element is looked at.
    XML_StopParser(r->parser, XML_FALSE);
}

// Brings a side into 0 to kLargestSide: -5 becomes 0 and 20000 becomes 14400. ParseLength lets
// negative lengths through, so this is where they turn into 0.
double Side(double v) {
    if (!std::isfinite(v) || v < 0) return 0;
    return v > kLargestSide ? kLargestSide : v;
}

struct ReferenceReader {
    std::vector<std::string> refused;
};

// Read by librsvg: data: URLs, and relative paths that stay in the folder.
bool AllowedReference(std::string_view ref) {
    while (!ref.empty() && IsSpace(ref.front())) ref.remove_prefix(1);
    while (!ref.empty() && IsSpace(ref.back())) ref.remove_suffix(1);
    if (ref.empty() || ref.front() == '#') return true;  // nothing outside
    if (ref.size() >= 5 && (ref.substr(0, 5) == "data:" || ref.substr(0, 5) == "DATA:")) return true;
    if (ref.front() == '/' || ref.front() == '\\') return false;
    // A scheme (letters, then ':') before any '/'.
    const std::size_t colon = ref.find(':');
    const std::size_t slash = ref.find('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) return false;
    // No step up out of the folder.
    std::size_t at = 0;
    // The bound includes the size because a path ending in "/" leaves at there, with one last,
    // empty segment.
    while (at <= ref.size()) {
        std::size_t end = ref.find_first_of("/?#", at);
        if (end == std::string_view::npos) end = ref.size();
        // Whole segments are compared, so "..a.png" passes, while "a/../b.png" is refused although
        // it would end up inside the folder.
        if (ref.substr(at, end - at) == ".." || ref.substr(at, end - at) == "%2e%2e" ||
            ref.substr(at, end - at) == "%2E%2E")
            return false;
        // The path ends at "?" or "#"; dots in a query or fragment are not looked at.
        if (end == ref.size() || ref[end] != '/') break;
        at = end + 1;
    }
    return true;
}

void XMLCALL ReferenceElement(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* r = static_cast<ReferenceReader*>(user);
    const std::string_view local = LocalName(name);
    if (local != "image" && local != "feImage") return;
    for (std::size_t i = 0; attributes[i] && attributes[i + 1]; i += 2) {
        if (LocalName(attributes[i]) != "href") continue;
        const std::string ref = attributes[i + 1];
        if (AllowedReference(ref)) continue;
        bool seen = false;
        // References are compared as written in the attribute, before any trimming of blanks.
        for (const std::string& s : r->refused) seen = seen || s == ref;
        if (!seen) r->refused.push_back(ref);
    }
}

}  // namespace

std::vector<std::string> RefusedReferences(const std::uint8_t* data, std::size_t size) {
    ReferenceReader r;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return {};
    XML_SetUserData(parser, &r);
    XML_SetStartElementHandler(parser, ReferenceElement);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    std::size_t at = 0;
    constexpr std::size_t kChunk = 1 << 16;
    do {
        const std::size_t part = std::min(kChunk, size - at);
        const bool last = at + part == size;
        // An error ends the loop, and the references collected before it are still returned.
        if (XML_Parse(parser, reinterpret_cast<const char*>(data) + at, int(part), last) != XML_STATUS_OK) break;
        at += part;
        if (last) break;
    } while (at < size);
    XML_ParserFree(parser);
    return r.refused;
}

bool ParseLength(std::string_view text, double defaultLength, double& length) {
    const std::size_t n = NumberLength(text);
    double number = 0;
    if (n == 0 || !ToDouble(text.substr(0, n), number)) return false;
    std::string_view rest = text.substr(n);
    if (rest.empty()) {
        // User units: pixels, one point each.
        const double v = number * kPointsPerPixel;
        if (!std::isfinite(v)) return false;
        length = v;
        return true;
    }
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    // A set of the letters that occur in units, not a list of units: "mx" gets through the scan
    // and is refused by the comparisons below.
    static constexpr std::string_view kUnitLetters = "emexpxptpccmmmin%";
    std::size_t run = 0;
    while (run < rest.size() && kUnitLetters.find(rest[run]) != std::string_view::npos) ++run;
    // The run must reach the end of the text, so "10px;" and "10px " are refused, as is "10 " with
    // a blank but no unit.
    if (run == 0 || run != rest.size()) return false;
    const std::string_view unit = rest;
    double factor = 0;
    if (unit == "px") factor = kPointsPerPixel;
    else if (unit == "pt") factor = 1;
    else if (unit == "pc") factor = 12;
    else if (unit == "cm") factor = 28.35;
    else if (unit == "mm") factor = 2.835;
    else if (unit == "in") factor = 72;
    else if (unit == "em") factor = kDefaultFontSize;
    else if (unit == "ex") factor = kDefaultXHeight;
    else if (unit == "%") {
        // The whole default length, whatever the percentage.
        length = defaultLength;
        return true;
    } else return false;
    // The product can overflow though the number was finite, as with 1e308in. An ordinary case:
    // 2.5cm gives 2.5 × 28.35 = 70.875 points.
    const double v = number * factor;
    if (!std::isfinite(v)) return false;
    length = v;
    return true;
}

// The page is written only on success. When the parser cannot be created the result is false and
// why is left as it was.
bool ReadPageSize(const std::uint8_t* data, std::size_t size, double maxWidth, double maxHeight, PageSize& page,
                  std::string* why) {
    RootReader r;
    r.maxWidth = maxWidth;
    r.maxHeight = maxHeight;
    r.page = PageSize{maxWidth, maxHeight};
    r.parser = XML_ParserCreate(nullptr);
    if (!r.parser) return false;
    XML_SetUserData(r.parser, &r);
    XML_SetStartElementHandler(r.parser, StartElement);
    // Outside entities and DTDs are never read (no handler for them).
    XML_SetParamEntityParsing(r.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    bool ok = true;
    std::size_t at = 0;
    constexpr std::size_t kChunk = 1 << 16;
    // The body runs at least once, so empty input still reaches expat as a final piece of 0 bytes
    // and is reported as an XML error. 100000 bytes go in as 65536 and 34464, the second marked
    // last.
    do {
        const std::size_t part = std::min(kChunk, size - at);
        const bool last = at + part == size;
        const XML_Status status = XML_Parse(r.parser, reinterpret_cast<const char*>(data) + at, int(part), last);
        at += part;
        // Must come before the error test: the handler's stop makes XML_Parse return
        // XML_STATUS_ERROR even though the element was found.
        if (status == XML_STATUS_SUSPENDED || r.found) break;
        if (status == XML_STATUS_ERROR) {
            // Stopping the parser reports an error of its own kind.
            ok = XML_GetErrorCode(r.parser) == XML_ERROR_ABORTED && r.found;
            if (!ok && why) {
                // The code and line number are read from the parser, so the message has to be
                // built before the parser is freed.
                const XML_Error code = XML_GetErrorCode(r.parser);
                const char* text = XML_ErrorString(code);
                *why = "not well-formed XML (line " + std::to_string(XML_GetCurrentLineNumber(r.parser)) + ": " +
                       (text ? text : "error") + ")";
            }
            break;
        }
        if (last) break;
    } while (at < size);
    XML_ParserFree(r.parser);
    if (ok && !r.found && why)
        *why = r.firstElement.empty() ? std::string("no svg element")
                                      : "no svg element (the document is a " + r.firstElement + ")";
    if (!ok || !r.found) return false;
    page.width = Side(r.page.width);
    page.height = Side(r.page.height);
    return true;
}

bool ParseOptionNumber(std::string_view text, double& value) {
    const std::size_t n = NumberLength(text);
    // Unlike a length, an option takes no unit: in "12px" the number covers 2 of 4 characters and
    // the text is refused.
    if (n == 0 || n != text.size()) return false;
    return ToDouble(text, value);
}

}  // namespace pv::inkfold
