// Builds dialog item lists ('DITL' layout) for the dialog tests and opens
// dialogs from them through the Dialog Manager, plus small pixel helpers.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"

namespace pvtest {

struct DitlItem {
    UInt8 type = 0;  // kind, with kItemDisableBit for a disabled item
    Rect box;
    std::string text;  // buttons, checkboxes, radio buttons, texts
    SInt16 resID = 0;  // resource controls, icons, pictures
};

// The item list in the classic layout: count - 1, then per item a reserved
// long, the rectangle, the kind, the data length and the data (padded to even).
inline Handle MakeDitl(const std::vector<DitlItem>& items) {
    std::vector<UInt8> b;
    auto put16 = [&](UInt16 v) {
        b.push_back(UInt8(v >> 8));
        b.push_back(UInt8(v));
    };
    put16(UInt16(items.size() - 1));
    for (const DitlItem& it : items) {
        for (int i = 0; i < 4; ++i) b.push_back(0);
        put16(UInt16(it.box.top));
        put16(UInt16(it.box.left));
        put16(UInt16(it.box.bottom));
        put16(UInt16(it.box.right));
        b.push_back(it.type);
        const UInt8 kind = it.type & 0x7F;
        if (kind == kResourceControlDialogItem || kind == kIconDialogItem || kind == kPictureDialogItem) {
            b.push_back(2);
            put16(UInt16(it.resID));
        } else {
            b.push_back(UInt8(it.text.size()));
            b.insert(b.end(), it.text.begin(), it.text.end());
            if (it.text.size() & 1) b.push_back(0);
        }
    }
    Handle h = NewHandle(Size(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}

// A visible dialog with the items, its content at (top, left) of the screen.
inline DialogRef OpenDialog(const std::vector<DitlItem>& items, Rect bounds = {60, 40, 360, 440}) {
    Handle ditl = MakeDitl(items);
    DialogRef d = NewDialog(nullptr, &bounds, Str255("Test"), true, dBoxProc, kFirstWindowOfClass, false, 0, ditl);
    DisposeHandle(ditl);
    return d;
}

// The colour of a pixel of a port (local coordinates).
inline RGBColor PortPixel(CGrafPtr port, short h, short v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    RGBColor c;
    GetCPixel(h, v, &c);
    SetPort(saved);
    return c;
}

inline bool NearColor(const RGBColor& a, const RGBColor& b, int tolerance = 0x0101) {
    auto near = [&](unsigned short x, unsigned short y) { return std::abs(int(x) - int(y)) <= tolerance; };
    return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
}

}  // namespace pvtest
