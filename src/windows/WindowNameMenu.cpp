/*
 * Builds the list of open windows and, when a menu is given, a matching run of menu items; apart
 * from an optional leading separator, list and menu run in parallel. Builder holds the caller's
 * array, counter and menu, and both outputs stop together once the array is full. ForEachWindow
 * walks a record list, a small lambda picks the window out of each record, and ListKind or
 * ListSingle starts a group and appends to it. Fensternamenmenuebasteln runs these steps in a
 * fixed order, which decides each window's index.
 */
#include "foundation/RecordLink.h"
#include "windows/WindowNameMenu.h"

#include <string>

#include "records/BatchRecords.h"
#include "records/BrowserRecords.h"
#include "foundation/MenuHelpers.h"
#include "foundation/UpperCalls.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowTitling.h"
#include "records/SlideshowRecords.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"

namespace {

// Message numbers for the single windows, which are listed under these texts instead of their own
// window titles.
constexpr SInt16 kFileListTitle = 44;
constexpr SInt16 kClipboardTitle = 38;
constexpr SInt16 kSlideshowTitle = 757;

class Builder {
public:
    // The counter is held by reference, so each append shows at once in the caller's variable. It
    // must be 0 before the first append.
    Builder(WindowRef* list, SInt16& count, MenuRef menu) : list_(list), count_(count), menu_(menu) {}

    bool Full() const { return count_ >= kWindowNameListMax; }

    // Before the first window of a kind: a separator when something is listed.
    void StartKind() {
        // Only counted entries matter here: a leading separator put into the menu beforehand is
        // not counted and so brings no second one.
        if (count_ > 0) Trennstrich();
    }

    // The null entry is written even without a menu, so a window has the same index whether or not
    // a menu is built.
    void Trennstrich() {
        if (Full()) return;
        if (menu_) Pvappendmenu(menu_, Str255("-"));
        list_[count_++] = nullptr;
    }

    void Anfuegen(WindowRef window, Str255 title) {
        // Tested before the menu is touched; otherwise the menu would gain an item that has no
        // list entry.
        if (Full()) return;
        // A leading "-" would make the item a separator line.
        if (title.length() > 0 && title[1] == '-') title[1] = '_';
        if (menu_) {
            Pvappendmenu(menu_, title);
            // The item was just appended at the end, so the item count is its index.
            const MenuItemIndex item = CountMenuItems(menu_);
            ChangeMenuItemAttributes(menu_, item, kMenuItemAttrIgnoreMeta, kMenuItemAttrSeparator);
        }
        list_[count_++] = window;
    }

    void AnfuegenMitTitel(WindowRef window) {
        Str255 title;
        GetWTitle(window, title);
        Anfuegen(window, title);
    }

    // Layout and storyboard windows: the byte title, unless the window's
    // title holds characters Mac Roman lacks (a file's name in another
    // script); then its Unicode title.
    void AnfuegenMitTitelOderUnicode(WindowRef window) {
        // A title that cannot be copied leaves fremd false, and the window is listed under its
        // byte title.
        CFStringRef unicode = nullptr;
        bool fremd = false;
        if (CopyWindowTitleAsCFString(window, &unicode) == noErr && unicode) {
            const CFIndex n = CFStringGetLength(unicode);
            std::u16string u(std::size_t(n), u'\0');
            if (n > 0) CFStringGetCharacters(unicode, CFRange{0, n}, reinterpret_cast<UniChar*>(u.data()));
            bool verlustfrei = true;
            pv::text::Utf16ToMacRoman(u, '?', &verlustfrei);
            fremd = !verlustfrei;
        }
        // The copy served only for the test; AnfuegenMitUnicodetitel fetches its own.
        if (unicode) CFRelease(unicode);
        if (fremd)
            AnfuegenMitUnicodetitel(window);
        else
            AnfuegenMitTitel(window);
    }

    // Image and browser windows are listed under their titles as Unicode
    // text (a file's name in any script), "x" when it cannot be had.
    void AnfuegenMitUnicodetitel(WindowRef window) {
        if (Full()) return;
        CFStringRef unicode = nullptr;
        if (CopyWindowTitleAsCFString(window, &unicode) != noErr || !unicode) {
            if (unicode) CFRelease(unicode);
            Anfuegen(window, Str255("x"));
            return;
        }
        if (menu_) {
            // The item is created with a placeholder, and its real text is set afterwards as a
            // string object.
            Pvappendmenu(menu_, Str255("x"));
            const MenuItemIndex item = CountMenuItems(menu_);
            SetMenuItemTextWithCFString(menu_, item, unicode);
            ChangeMenuItemAttributes(menu_, item, kMenuItemAttrIgnoreMeta, kMenuItemAttrSeparator);
        }
        CFRelease(unicode);
        list_[count_++] = window;
    }

private:
    WindowRef* list_;
    SInt16& count_;
    MenuRef menu_;
};

// Walks a list behind its dummy head: each record's window, when it has one.
template <typename Rec, typename WindowOf, typename Visit>
void ForEachWindow(Rec* head, WindowOf windowOf, Visit visit) {
    // The head carries no window of its own, so the walk starts at its successor; a null head
    // counts as an empty list.
    for (Rec* r = head ? Naechsterverweis(*head) : nullptr; r; r = Naechsterverweis(*r))
        if (WindowRef w = windowOf(r)) visit(w);
}

template <typename Rec, typename WindowOf>
bool AnyWindow(Rec* head, WindowOf windowOf) {
    bool any = false;
    ForEachWindow(head, windowOf, [&](WindowRef) { any = true; });
    return any;
}

const auto kImageWindow = [](Bildrec* b) { return b->Bildfenster; };
const auto kBrowserWindow = [](Browserrec* b) { return b->Browserfenster; };
const auto kLayoutWindow = [](Layoutrec* l) { return l->Layoutfenster; };
const auto kStoryboardWindow = [](Storyboardrec* s) { return s->Storyboardfenster; };
// A batch record may have no dialog; it then yields null and ForEachWindow passes over it.
const auto kBatchWindow = [](Mfrec* m) { return m->Dialog ? GetDialogWindow(m->Dialog) : WindowRef(nullptr); };

// Appends every window of one kind, after a separator when something is
// listed before it.
enum class Titelart { bytes, unicode, gemischt };

// AnyWindow is asked first, so records without windows do not leave a separator with nothing
// behind it.
template <typename Rec, typename WindowOf>
void ListKind(Builder& builder, Rec* head, WindowOf windowOf, Titelart art) {
    if (!AnyWindow(head, windowOf)) return;
    builder.StartKind();
    ForEachWindow(head, windowOf, [&](WindowRef w) {
        switch (art) {
            case Titelart::unicode: builder.AnfuegenMitUnicodetitel(w); break;
            case Titelart::gemischt: builder.AnfuegenMitTitelOderUnicode(w); break;
            case Titelart::bytes: builder.AnfuegenMitTitel(w); break;
        }
    });
}

void ListSingle(Builder& builder, WindowRef window, SInt16 titleMessage) {
    if (!window) return;
    builder.StartKind();
    builder.Anfuegen(window, pv::services::MenuMessage(titleMessage));
}

}  // namespace

void Fensternamenmenuebasteln(WindowRef* list, SInt16& count, MenuRef menu, bool separatorFirst) {
    // Reset before any early return, so the caller reads 0 when nothing is listed.
    count = 0;
    if (!list) return;
    const bool anyDocument = AnyWindow(G_anfbildptr, kImageWindow) || AnyWindow(G_anfbrowserptr, kBrowserWindow) ||
                             AnyWindow(G_anflayoutptr, kLayoutWindow) ||
                             AnyWindow(G_anfstoryboardptr, kStoryboardWindow) || AnyWindow(G_anfmfptr, kBatchWindow) ||
                             G_listerec.Listefenster || G_clipboardrec.Clipfenster;
    if (!anyDocument) return;  // a slide show window alone is not listed

    // The leading separator takes no list entry.
    if (separatorFirst && menu) Pvappendmenu(menu, Str255("-"));

    Builder builder(list, count, menu);
    // Images come first and need no StartKind. Two image windows and one browser give the entries
    // image, image, null, browser and a count of 4.
    ForEachWindow(G_anfbildptr, kImageWindow, [&](WindowRef w) { builder.AnfuegenMitUnicodetitel(w); });
    ListKind(builder, G_anfbrowserptr, kBrowserWindow, Titelart::unicode);
    ListKind(builder, G_anflayoutptr, kLayoutWindow, Titelart::gemischt);
    ListKind(builder, G_anfstoryboardptr, kStoryboardWindow, Titelart::gemischt);
    ListKind(builder, G_anfmfptr, kBatchWindow, Titelart::bytes);
    ListSingle(builder, G_listerec.Listefenster, kFileListTitle);
    ListSingle(builder, G_clipboardrec.Clipfenster, kClipboardTitle);
    ListSingle(builder, G_slideshowrec.Showfenster, kSlideshowTitle);
}
