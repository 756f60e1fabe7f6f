/*
 * Turns a chosen menu item into a font family and style: the item's own text is tried as an
 * installed family's name first, then the menu's title.
 */
#include "platform/ui/FontMenus.h"

#include <cctype>
#include <sstream>
#include <string>

#include "platform/quickdraw/QuickDraw.h"

namespace {

// The installed family of that name; false when there is none.
bool FamilyNamed(const Str255& name, FMFontFamily& family) {
    if (name.empty()) return false;
    short id = 0;
    GetFNum(name, &id);
    Str255 found;
    GetFontName(id, found);
    if (found.empty()) return false;
    // GetFNum answers 0 for an unknown name as well: check that the name is
    // the family's own.
    const std::string a = found.str(), b = name.str();
    // Equal lengths let the loop index both strings, and keep a mere prefix from matching.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(UInt8(a[i])) != std::tolower(UInt8(b[i]))) return false;
    family = id;
    return true;
}

// Splits at white space and ignores case; unrecognised words add nothing, so "Bold Italic" gives
// bold | italic and "Plain" stays normal.
FMFontStyle StyleNamed(const std::string& text) {
    FMFontStyle style = normal;
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        for (char& c : w) c = char(std::tolower(UInt8(c)));
        if (w == "bold") style |= bold;
        else if (w == "italic" || w == "oblique") style |= italic;
        else if (w == "underline") style |= underline;
        else if (w == "outline") style |= outline;
        else if (w == "shadow") style |= shadow;
        else if (w == "condensed") style |= condense;
        else if (w == "extended") style |= extend;
    }
    return style;
}

}  // namespace

OSStatus GetFontFamilyFromMenuSelection(MenuRef menu, MenuItemIndex item, FMFontFamily* outFontFamily,
                                        FMFontStyle* outStyle) {
    // Items count from 1, so 0 means no choice.
    if (!menu || item == 0 || item > CountMenuItems(menu)) return paramErr;
    Str255 text;
    GetMenuItemText(menu, item, text);
    FMFontFamily family = 0;
    FMFontStyle style = normal;
    if (!FamilyNamed(text, family)) {
        Str255 title;
        GetMenuTitle(menu, title);
        if (!FamilyNamed(title, family)) return kFMInvalidFontFamilyErr;
        // The title named the family, so the item holds the style: "Bold" under a menu titled
        // "Geneva" gives Geneva, bold.
        style = StyleNamed(text.str());
    }
    // Either output may be null; the error returns above leave both untouched.
    if (outFontFamily) *outFontFamily = family;
    if (outStyle) *outStyle = style;
    return noErr;
}
