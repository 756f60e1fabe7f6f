// Text forms of menus and menu bars:
//   .menu -> 'MENU'   the first line is the menu's title, every further line
//                     one item: its text, then optionally '|' and attributes
//                     (key=C, mark=check|diamond|C, submenu=ID, style=BIUOS,
//                     icon=N, disabled); a line "-" is a separator. A title
//                     line may end in "| disabled" for a menu disabled as a
//                     whole.
//   .txt  -> 'MBAR'   the menu ids of the menu bar, one per line.
// Lines whose first non-blank character is '#' are comments; empty lines are
// ignored. Texts take the escapes of .txt files (\xHH, \\ …); a '|' inside a
// text is written \x7C. The menu's id is the resource id of the file name.
// The layouts written are the classic ones the Menu Manager reads.

#include <cstdlib>
#include <string>
#include <vector>

#include "Common.h"

namespace {

using namespace pv::rescomp;

bool IsComment(const std::string& line) {
    for (char c : line) {
        if (c == ' ' || c == '\t') continue;
        return c == '#';
    }
    return true;  // blank
}

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

void PutWord(std::vector<UInt8>& out, long v) {
    out.push_back(UInt8((v >> 8) & 0xFF));
    out.push_back(UInt8(v & 0xFF));
}

void PutPString(std::vector<UInt8>& out, const std::string& where, const std::string& s) {
    if (s.size() > 255) Fail(where, "a text longer than 255 bytes");
    out.push_back(UInt8(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// The resource id at the start of the file's name.
long IdOfFile(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::size_t i = name[0] == '-' ? 1 : 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    return Number(file, name.substr(0, i), -32768, 32767);
}

// One character of an attribute value (after escapes): key=C, mark=C.
UInt8 OneChar(const std::string& where, const std::string& name, const std::string& value) {
    const std::string c = DecodeText(where, value);
    if (c.size() != 1) Fail(where, name + "= needs exactly one character");
    return UInt8(c[0]);
}

struct Item {
    std::string text;
    UInt8 icon = 0;
    UInt8 key = 0;
    UInt8 mark = 0;
    UInt8 style = 0;
    bool enabled = true;
};

// Splits "text | attributes" at the last '|'.
void SplitAttributes(const std::string& line, std::string& text, std::vector<std::string>& attributes) {
    const std::size_t bar = line.rfind('|');
    if (bar == std::string::npos) {
        text = line;
        attributes.clear();
        return;
    }
    text = line.substr(0, bar);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    attributes = Words(line.substr(bar + 1));
}

Item ParseItem(const std::string& where, const std::string& line) {
    Item item;
    std::string text;
    std::vector<std::string> attributes;
    SplitAttributes(line, text, attributes);
    if (text == "-") {
        item.text = "-";
        item.enabled = false;  // separators cannot be chosen
    } else {
        item.text = DecodeText(where, text);
        if (item.text.empty()) Fail(where, "an item needs a text (write \\x20 for a blank item)");
    }
    bool hasSubmenu = false;
    for (const std::string& a : attributes) {
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
        if (name == "disabled" && eq == std::string::npos) {
            item.enabled = false;
        } else if (name == "key" && eq != std::string::npos) {
            item.key = OneChar(where, name, value);
            if (item.key == 0x1B) Fail(where, "key=\\x1B is written submenu=ID");
        } else if (name == "mark" && eq != std::string::npos) {
            item.mark = value == "check" ? 0x12 : value == "diamond" ? 0x13 : OneChar(where, name, value);
        } else if (name == "submenu" && eq != std::string::npos) {
            // The item's mark byte carries the submenu's id.
            hasSubmenu = true;
            item.mark = UInt8(Number(where, value, 1, 255));
        } else if (name == "icon" && eq != std::string::npos) {
            item.icon = UInt8(Number(where, value, 0, 255));
        } else if (name == "style" && eq != std::string::npos) {
            for (char c : value) {
                const std::string letters = "BIUOS";
                const std::size_t bit = letters.find(c);
                if (bit == std::string::npos) Fail(where, "style= takes the letters B I U O S");
                item.style = UInt8(item.style | (1u << bit));
            }
        } else {
            Fail(where, "unknown item attribute '" + a + "'");
        }
    }
    if (hasSubmenu) {
        if (item.key != 0) Fail(where, "an item with a submenu has no key");
        item.key = 0x1B;
    }
    return item;
}

std::vector<UInt8> CompileMenu(const std::string& file, const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    bool haveTitle = false;
    std::string title;
    bool menuEnabled = true;
    std::vector<Item> items;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (IsComment(line)) continue;
        const std::string where = file + ":" + std::to_string(i + 1);
        if (!haveTitle) {
            std::string t;
            std::vector<std::string> attributes;
            SplitAttributes(line, t, attributes);
            for (const std::string& a : attributes) {
                if (a != "disabled") Fail(where, "a title line takes only the attribute 'disabled'");
                menuEnabled = false;
            }
            title = DecodeText(where, Trim(t));
            if (title.size() > 255) Fail(where, "a title longer than 255 bytes");
            haveTitle = true;
            continue;
        }
        Item item = ParseItem(where, Trim(line));
        if (!item.enabled && items.size() + 1 > 31 && item.text != "-")
            Fail(where, "only the first 31 items can be disabled in a 'MENU' resource");
        items.push_back(std::move(item));
    }
    if (!haveTitle) Fail(file, "a menu needs a title line");

    UInt32 enableFlags = menuEnabled ? 1u : 0u;
    for (std::size_t i = 0; i < items.size() && i < 31; ++i)
        if (items[i].enabled) enableFlags |= 1u << (i + 1);
    std::vector<UInt8> out;
    PutWord(out, IdOfFile(file));
    PutWord(out, 0);  // width, computed when the menu is read
    PutWord(out, 0);  // height
    PutWord(out, 0);  // the standard menu definition
    PutWord(out, 0);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(UInt8(enableFlags >> shift));
    PutPString(out, file, title);
    for (const Item& item : items) {
        PutPString(out, file, item.text);
        out.push_back(item.icon);
        out.push_back(item.key);
        out.push_back(item.mark);
        out.push_back(item.style);
    }
    out.push_back(0);
    return out;
}

std::vector<UInt8> CompileMenuBar(const std::string& file, const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    std::vector<long> ids;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsComment(lines[i])) continue;
        const std::string where = file + ":" + std::to_string(i + 1);
        ids.push_back(Number(where, Trim(lines[i]), -32768, 32767));
    }
    if (ids.empty()) Fail(file, "a menu bar needs at least one menu id");
    std::vector<UInt8> out;
    PutWord(out, long(ids.size()));
    for (long id : ids) PutWord(out, id);
    return out;
}

const RegisterForm kMenuForm(Code("MENU"), "menu", CompileMenu);
const RegisterForm kMenuBarForm(Code("MBAR"), "txt", CompileMenuBar);

}  // namespace
