// Text forms of dialogs, their item lists and alerts:
//   .dlog -> 'DLOG'   keyword lines (bounds, proc, visible, closebox, refcon,
//                     items, title, position)
//   .ditl -> 'DITL'   one line per item: kind, rectangle, enabled/disabled,
//                     then the text or the resource id
//   .alrt -> 'ALRT'   keyword lines (bounds, items, default, sound, drawn or
//                     stages, position)
// Lines whose first non-blank character is '#' are comments; empty lines are
// ignored. The layouts written are the classic ones the Dialog Manager reads.

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Common.h"

namespace {

// Numbers in dialog texts may be written in hexadecimal with 0x.
long AnyNumber(const std::string& where, const std::string& word, long lo, long hi) {
    return pv::rescomp::Number(where, word, lo, hi, true);
}

using namespace pv::rescomp;

struct Line {
    std::string where;
    std::string keyword;
    std::string rest;  // after the keyword and one blank
};

bool IsComment(const std::string& line) {
    for (char c : line) {
        if (c == ' ' || c == '\t') continue;
        return c == '#';
    }
    return true;  // blank
}

std::vector<Line> Lines(const std::string& file, const std::string& text) {
    std::vector<Line> out;
    const std::vector<std::string> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsComment(line)) continue;
        const std::string where = file + ":" + std::to_string(i + 1);
        std::size_t start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        const std::size_t end = line.find(' ', start);
        Line l;
        l.where = where;
        l.keyword = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        l.rest = end == std::string::npos ? std::string() : line.substr(end + 1);
        out.push_back(l);
    }
    return out;
}

bool YesNo(const std::string& where, const std::string& word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    Fail(where, "expected yes or no, not '" + word + "'");
}

void Put16(std::vector<UInt8>& out, long v) {
    out.push_back(UInt8((v >> 8) & 0xFF));
    out.push_back(UInt8(v & 0xFF));
}

void Put32(std::vector<UInt8>& out, long v) {
    Put16(out, (v >> 16) & 0xFFFF);
    Put16(out, v & 0xFFFF);
}

// A rectangle written as "top left bottom right".
void PutRect(std::vector<UInt8>& out, const std::string& where, const std::vector<std::string>& words,
             std::size_t first) {
    if (words.size() < first + 4) Fail(where, "a rectangle needs top, left, bottom and right");
    long v[4];
    for (int i = 0; i < 4; ++i) v[i] = AnyNumber(where, words[first + i], -32768, 32767);
    if (v[2] < v[0] || v[3] < v[1]) Fail(where, "a rectangle's bottom and right must not lie above or left of its top and left");
    for (long x : v) Put16(out, x);
}

const std::map<std::string, long>& Positions() {
    static const std::map<std::string, long> positions = {
        {"none", 0x0000},
        {"center-main", 0x280A},
        {"alert-main", 0x300A},
        {"stagger-main", 0x380A},
        {"center-parent", 0xA80A},
        {"alert-parent", 0xB00A},
        {"stagger-parent", 0xB80A},
        {"center-parent-screen", 0x680A},
        {"alert-parent-screen", 0x700A},
        {"stagger-parent-screen", 0x780A},
    };
    return positions;
}

long Position(const std::string& where, const std::string& word) {
    const auto it = Positions().find(word);
    if (it != Positions().end()) return it->second;
    return AnyNumber(where, word, 0, 0xFFFF);
}

long ProcID(const std::string& where, const std::string& word) {
    static const std::map<std::string, long> procs = {
        {"document", 0},       {"modal", 1},        {"plain", 2},          {"shadow", 3},
        {"no-grow-document", 4}, {"movable-modal", 5}, {"zoom-document", 8}, {"zoom-no-grow", 12},
        {"floating", 1985},
    };
    const auto it = procs.find(word);
    if (it != procs.end()) return it->second;
    return AnyNumber(where, word, -32768, 32767);
}

// 'DLOG': bounds (8), procID (2), visible (1), pad (1), close box (1),
// pad (1), refCon (4), item list id (2), title (Pascal string), a pad byte
// to an even length, position (2).
std::vector<UInt8> CompileDialog(const std::string& file, const std::string& text) {
    std::vector<UInt8> bounds;
    long proc = 1, refCon = 0, items = 0, position = 0;
    bool visible = true, closeBox = false, haveItems = false;
    std::string title;
    for (const Line& l : Lines(file, text)) {
        const std::vector<std::string> w = Words(l.rest);
        if (l.keyword == "bounds") {
            bounds.clear();
            PutRect(bounds, l.where, w, 0);
        } else if (l.keyword == "proc") {
            proc = ProcID(l.where, w.empty() ? "" : w[0]);
        } else if (l.keyword == "visible") {
            visible = YesNo(l.where, w.empty() ? "" : w[0]);
        } else if (l.keyword == "closebox") {
            closeBox = YesNo(l.where, w.empty() ? "" : w[0]);
        } else if (l.keyword == "refcon") {
            refCon = AnyNumber(l.where, w.empty() ? "" : w[0], -2147483647L - 1, 2147483647L);
        } else if (l.keyword == "items") {
            items = AnyNumber(l.where, w.empty() ? "" : w[0], -32768, 32767);
            haveItems = true;
        } else if (l.keyword == "title") {
            title = DecodeText(l.where, l.rest);
            if (title.size() > 255) Fail(l.where, "a title longer than 255 bytes");
        } else if (l.keyword == "position") {
            position = Position(l.where, w.empty() ? "" : w[0]);
        } else {
            Fail(l.where, "unknown keyword '" + l.keyword + "'");
        }
    }
    if (bounds.empty()) Fail(file, "a dialog needs its bounds");
    if (!haveItems) Fail(file, "a dialog needs the id of its item list (items)");
    std::vector<UInt8> out = bounds;
    Put16(out, proc);
    out.push_back(visible ? 1 : 0);
    out.push_back(0);
    out.push_back(closeBox ? 1 : 0);
    out.push_back(0);
    Put32(out, refCon);
    Put16(out, items);
    out.push_back(UInt8(title.size()));
    out.insert(out.end(), title.begin(), title.end());
    if (out.size() & 1) out.push_back(0);
    Put16(out, position);
    return out;
}

// 'DITL': item count minus one (2), then per item: a placeholder (4), the
// rectangle (8), the kind with bit 7 for disabled (1), the data's length (1)
// and the data, padded to an even length. Texts are the data of buttons,
// checkboxes, radio buttons, static and edit texts; controls, icons and
// pictures carry their resource id (2 bytes); user items carry nothing.
std::vector<UInt8> CompileItemList(const std::string& file, const std::string& text) {
    static const std::map<std::string, int> kinds = {
        {"user", 0},  {"button", 4}, {"checkbox", 5}, {"radio", 6},    {"control", 7},
        {"static", 8}, {"edit", 16},  {"icon", 32},    {"picture", 64},
    };
    std::vector<UInt8> body;
    long count = 0;
    for (const Line& l : Lines(file, text)) {
        const auto kind = kinds.find(l.keyword);
        if (kind == kinds.end()) Fail(l.where, "unknown item kind '" + l.keyword + "'");
        // Rectangle and enabled flag are the first five words; the rest of
        // the line after them (and one blank) is the text or id.
        std::size_t pos = 0;
        std::vector<std::string> head;
        while (head.size() < 5) {
            while (pos < l.rest.size() && l.rest[pos] == ' ') ++pos;
            if (pos >= l.rest.size()) break;
            const std::size_t end = l.rest.find(' ', pos);
            head.push_back(l.rest.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            pos = end == std::string::npos ? l.rest.size() : end;
        }
        if (head.size() < 5) Fail(l.where, "an item needs top, left, bottom, right and enabled or disabled");
        const std::string tail = pos < l.rest.size() ? l.rest.substr(pos + 1) : std::string();
        bool enabled = false;
        if (head[4] == "enabled")
            enabled = true;
        else if (head[4] != "disabled")
            Fail(l.where, "expected enabled or disabled, not '" + head[4] + "'");
        body.insert(body.end(), 4, 0);
        PutRect(body, l.where, head, 0);
        body.push_back(UInt8(kind->second | (enabled ? 0 : 0x80)));
        switch (kind->second) {
            case 0:
                if (!tail.empty()) Fail(l.where, "a user item has no text");
                body.push_back(0);
                break;
            case 7:
            case 32:
            case 64:
                body.push_back(2);
                Put16(body, AnyNumber(l.where, tail, -32768, 32767));
                break;
            default: {
                const std::string s = DecodeText(l.where, tail);
                if (s.size() > 255) Fail(l.where, "an item text longer than 255 bytes");
                body.push_back(UInt8(s.size()));
                body.insert(body.end(), s.begin(), s.end());
                if (s.size() & 1) body.push_back(0);
            }
        }
        if (++count > 32767) Fail(l.where, "more than 32,767 items");
    }
    if (count == 0) Fail(file, "an item list needs at least one item");
    std::vector<UInt8> out;
    Put16(out, count - 1);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// 'ALRT': bounds (8), item list id (2), stages (2), position (2). Each of
// the four stages is a nibble (stage 1 lowest): bit 3 makes item 2 the
// default (else item 1), bit 2 draws the alert, bits 0-1 the beeps.
std::vector<UInt8> CompileAlert(const std::string& file, const std::string& text) {
    std::vector<UInt8> bounds;
    long items = 0, position = 0, defaultItem = 1, sound = 0, stages = -1;
    bool drawn = true, haveItems = false;
    for (const Line& l : Lines(file, text)) {
        const std::vector<std::string> w = Words(l.rest);
        const std::string first = w.empty() ? "" : w[0];
        if (l.keyword == "bounds") {
            bounds.clear();
            PutRect(bounds, l.where, w, 0);
        } else if (l.keyword == "items") {
            items = AnyNumber(l.where, first, -32768, 32767);
            haveItems = true;
        } else if (l.keyword == "default") {
            defaultItem = AnyNumber(l.where, first, 1, 2);
        } else if (l.keyword == "sound") {
            sound = AnyNumber(l.where, first, 0, 3);
        } else if (l.keyword == "drawn") {
            drawn = YesNo(l.where, first);
        } else if (l.keyword == "stages") {
            stages = AnyNumber(l.where, first, 0, 0xFFFF);
        } else if (l.keyword == "position") {
            position = Position(l.where, first);
        } else {
            Fail(l.where, "unknown keyword '" + l.keyword + "'");
        }
    }
    if (bounds.empty()) Fail(file, "an alert needs its bounds");
    if (!haveItems) Fail(file, "an alert needs the id of its item list (items)");
    if (stages < 0) {
        const long nibble = (defaultItem == 2 ? 8 : 0) | (drawn ? 4 : 0) | sound;
        stages = nibble | (nibble << 4) | (nibble << 8) | (nibble << 12);
    }
    std::vector<UInt8> out = bounds;
    Put16(out, items);
    Put16(out, stages);
    Put16(out, position);
    return out;
}

const RegisterForm kDialogForm(Code("DLOG"), "dlog", CompileDialog);
const RegisterForm kItemListForm(Code("DITL"), "ditl", CompileItemList);
const RegisterForm kAlertForm(Code("ALRT"), "alrt", CompileAlert);

}  // namespace
