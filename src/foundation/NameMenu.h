// A menu of names for a popup of one dialog run: made and inserted as a
// submenu under its id (the popup's control names that id), then taken out
// of the menu list and released when it goes out of scope.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Menus.h"

class Namenmenue {
public:
    Namenmenue(SInt16 id, const char* titel, const std::vector<const char*>& namen) : id_(id) {
        menue_ = NewMenu(id, Str255(titel));
        if (!menue_) return;
        for (const char* n : namen) AppendMenuItemText(menue_, Str255(n));
        InsertMenu(menue_, hierMenu);
    }
    ~Namenmenue() {
        if (!menue_) return;
        DeleteMenu(id_);
        DisposeMenu(menue_);
    }
    Namenmenue(const Namenmenue&) = delete;
    Namenmenue& operator=(const Namenmenue&) = delete;
    explicit operator bool() const { return menue_ != nullptr; }

private:
    SInt16 id_;
    MenuRef menue_ = nullptr;
};
