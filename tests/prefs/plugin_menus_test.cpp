// Plug-in discovery and the menus built from it: property lists read from
// the plug-ins' sidecar resource forks (bounded by their own lengths), the
// walk of the Plug-ins folders (name order, ten levels deep, a broken alias
// skipping only itself, matrix texts, packages, plug-ins for another
// system left out with their line), the filter, matrix and acquire menus
// with their item references, and the Scripts menu re-read only after its
// folder changed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/file_sandbox.h"
#include "foundation/MenuHelpers.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Menus.h"
#include "prefs/FilterMenus.h"
#include "prefs/MatrixList.h"
#include "prefs/Parameterrec.h"
#include "prefs/PluginLists.h"
#include "prefs/ScriptsMenu.h"
#include "prefs/SupportFolders.h"
#include "records/Globals.h"
#include "support/test_paths.h"

namespace pluginmenustest {

namespace fs = std::filesystem;
using pvtest::FileSandbox;

// ---- Property lists as bytes.
struct Property {
    const char* key;
    std::vector<UInt8> data;
    SInt32 length = -1;  // -1: the data's size
};

void Put32(std::vector<UInt8>& b, UInt32 v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(UInt8(v >> s));
}

std::vector<UInt8> Pstring(const std::string& s) {
    std::vector<UInt8> d{UInt8(s.size())};
    d.insert(d.end(), s.begin(), s.end());
    return d;
}

std::vector<UInt8> Four(const char* code) { return std::vector<UInt8>(code, code + 4); }

std::vector<UInt8> Pipl(const std::vector<Property>& props, SInt32 version = 0, SInt32 count = -1) {
    std::vector<UInt8> b;
    Put32(b, UInt32(version));
    Put32(b, UInt32(count < 0 ? SInt32(props.size()) : count));
    for (const Property& p : props) {
        Put32(b, 0x3842494D);  // vendor
        Put32(b, UInt32(UInt8(p.key[0])) << 24 | UInt32(UInt8(p.key[1])) << 16 | UInt32(UInt8(p.key[2])) << 8 |
                     UInt8(p.key[3]));
        Put32(b, 0);
        Put32(b, UInt32(p.length < 0 ? SInt32(p.data.size()) : p.length));
        b.insert(b.end(), p.data.begin(), p.data.end());
        while (b.size() % 4) b.push_back(0);
    }
    return b;
}

TEST(PluginPropertyList, IsReadWithinItsOwnLengths) {
    const std::vector<UInt8> tail = {0, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        const char* name;
        const char* category;
        const char* kind;
        bool intel;
    };
    std::vector<UInt8> past = Pipl({{"name", Pstring("First")}, {"catg", Pstring("Cut"), 400}});
    const Case cases[] = {
        {"all taken", Pipl({{"kind", Four("8BFM")}, {"name", Pstring("Emboss")}, {"catg", Pstring("Stylize")},
                            {"mi32", {}}, {"ppcb", Four("abcd")}}),
         "Emboss", "Stylize", "8BFM", true},
        {"count 2 of three", Pipl({{"name", Pstring("One")}, {"kind", Four("8BAM")}, {"mi32", {}}}, 0, 2), "One", "",
         "8BAM", false},
        {"a length past the end ends the list", past, "First", "", "????", false},
        {"empty name", Pipl({{"name", Pstring("")}, {"mi32", {}}}), "", "", "????", true},
        {"name longer than its property", Pipl({{"name", std::vector<UInt8>{200, 'A', 'b', 'c'}}}), "Abc", "",
         "????", false},
        {"kind shorter than four", Pipl({{"kind", {'8', 'B'}}}), "", "", "????", false},
        {"negative version", Pipl({{"name", Pstring("No")}}, -1), "", "", "????", false},
        {"too short", {0, 0, 0}, "", "", "????", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Filtereintrag e;
        e.Art = 0x3F3F3F3F;
        e.Name = Str255("old");
        pv::plugins::ReadPipl(c.bytes, e);
        EXPECT_EQ(e.Name.str(), c.name);
        EXPECT_EQ(e.Kategorie.str(), c.category);
        const char art[5] = {char(e.Art >> 24), char(e.Art >> 16), char(e.Art >> 8), char(e.Art), 0};
        EXPECT_STREQ(art, c.kind);
        EXPECT_EQ(e.Intelcode != 0, c.intel);
    }
}

// ---- The folders.
class PluginMenus : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Showallmenuitems = 0;
        for (MenuID id : {MenuID(142), MenuID(190), MenuID(157)}) {
            if (GetMenuHandle(id)) continue;
            MenuRef m = NewMenu(id, Str255("m"));
            InsertMenu(m, hierMenu);
            made_.push_back(m);
        }
        plugins_ = box_.Support() + "/Plug-ins";
        fs::create_directories(plugins_);
    }
    void TearDown() override {
        Extensionsfreigeben();
        Filterlistefreigeben(G_anfscripthdl);
        for (MenuRef m : made_) {
            DeleteMenu(GetMenuID(m));
            DisposeMenu(m);
        }
        *G_origingParameterPtr = saved_;
    }

    // A copy of the test plug-in (a native shared object).
    void Native(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(fs::path(PV_BINARY_DIR) / "plugins" / "pv_test_filter_0.so", path,
                      fs::copy_options::overwrite_existing);
    }
    // Gives the file a resource fork holding the property list.
    static void Fork(const std::string& path, const std::vector<UInt8>& pipl) {
        ASSERT_EQ(pv::res::CreateResourceFork(path), noErr) << path;
        FSSpec spec = FileSandbox::Spec(path);
        const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(ref, kResFileNotOpened);
        Handle h = NewHandle(Size(pipl.size()));
        std::copy(pipl.begin(), pipl.end(), reinterpret_cast<UInt8*>(*h));
        AddResource(h, 0x5069504C, 16000, Str255("p").data);
        CloseResFile(ref);
    }
    static void SetFinder(const std::string& path, const char* type, UInt16 flags) {
        FSSpec spec = FileSandbox::Spec(path);
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        if (type) info.fdType = OSType(UInt8(type[0])) << 24 | OSType(UInt8(type[1])) << 16 |
                                OSType(UInt8(type[2])) << 8 | UInt8(type[3]);
        info.fdFlags |= flags;
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }

    static std::vector<std::string> Items(MenuRef menu) {
        std::vector<std::string> out;
        for (UInt16 i = 1; menu && i <= CountMenuItems(menu); ++i) {
            Str255 t;
            GetMenuItemText(menu, MenuItemIndex(i), t.data);
            out.push_back(t.str());
        }
        return out;
    }
    // The plug-in entries of a list (file names), in list order.
    static std::vector<std::string> Files(Filtereintrag** head, bool plugins = true) {
        std::vector<std::string> out;
        for (Filtereintrag** e = head; e; e = (*e)->Naechstes)
            if (((*e)->Coreimage == 0) == plugins) out.push_back(Str255((*e)->Dateispec.name).str());
        return out;
    }
    static Filtereintrag* Find(const char* file) {
        for (Filtereintrag** e = G_anffilterhdl; e; e = (*e)->Naechstes)
            if (Str255((*e)->Dateispec.name).str() == file) return *e;
        return nullptr;
    }

    FileSandbox box_;
    std::string plugins_;
    Parameterrec saved_{};
    std::vector<MenuRef> made_;
};

TEST_F(PluginMenus, TheWalkListsNativePluginsInNameOrderAndBuildsTheMenus) {
    const std::string p = plugins_;
    // Found in the order Blur, Alpha, Sharpen, Mosaic; listed by name.
    Native(p + "/Blur.so");
    Fork(p + "/Blur.so", Pipl({{"kind", Four("8BFM")}, {"name", Pstring("Gaussian")}, {"catg", Pstring("Soft")}}));
    Native(p + "/Alpha.so");  // no property list: a filter named after its file
    Native(p + "/Sharpen.so");
    Fork(p + "/Sharpen.so", Pipl({{"name", Pstring("Sharper")}, {"catg", Pstring("Soft")}}));
    Native(p + "/Mosaic.so");
    Fork(p + "/Mosaic.so", Pipl({{"kind", Four("8BAM")}, {"name", Pstring("Scanner")}}));
    Native(p + "/Format.so");
    Fork(p + "/Format.so", Pipl({{"kind", Four("8BIF")}, {"mi32", {}}}));
    // A plug-in for another system: its list names Intel code, but it is no
    // object this machine loads.
    FileSandbox::Write(p + "/MacOnly", "\xCA\xFE\xBA\xBE not loadable here");
    Fork(p + "/MacOnly", Pipl({{"kind", Four("8BFM")}, {"mi32", {}}}));
    // A plug-in folder with its object inside.
    Native(p + "/Pack.plugin/plugin.so");
    Fork(p + "/Pack.plugin/plugin.so", Pipl({{"name", Pstring("Packed")}}));
    // Ten levels below the Plug-ins folder are walked, the eleventh not.
    std::string deep = p, deeper = p;
    for (int i = 1; i <= 10; ++i) deep += "/d" + std::to_string(i);
    for (int i = 1; i <= 11; ++i) deeper += "/e" + std::to_string(i);
    Native(deep + "/Deep10.so");
    Native(deeper + "/Deep11.so");
    // A broken alias is left out; the items after it are still examined.
    FileSandbox::Write(p + "/Aaa broken", box_.Path("nowhere/target"));
    SetFinder(p + "/Aaa broken", nullptr, kIsAlias);
    // Matrix texts: one read, "PkgInfo" skipped.
    FileSandbox::Write(p + "/Emboss.txt", "-1 0 1\n-2 0 2\n-1 0 1\n");
    FileSandbox::Write(p + "/PkgInfo", "1 2 3\n");
    SetFinder(p + "/PkgInfo", "TEXT", 0);
    // The machine's own folder adds its plug-ins as well.
    Native(box_.Path("local/pixvane/Plug-ins/Zeta.so"));

    box_.Verbose(true);
    ::testing::internal::CaptureStderr();
    Extensionseinlesen(1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    box_.Verbose(false);

    EXPECT_EQ(Files(G_anffilterhdl),
              (std::vector<std::string>{"Alpha.so", "Blur.so", "Deep10.so", "Pack.plugin", "Sharpen.so", "Zeta.so"}));
    EXPECT_EQ(Files(G_anfscannenhdl), (std::vector<std::string>{"Mosaic.so"}));
    EXPECT_EQ(G_scannenanz, 1);
    SInt32 n = 0;
    for (Filtereintrag** e = G_anffilterhdl; e; e = (*e)->Naechstes) ++n;
    EXPECT_EQ(G_filteranz, n);
    EXPECT_NE(log.find("Plug-in \"MacOnly\" does not support current architecture (Intel)."), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Format.so"), std::string::npos) << "a native plug-in of another kind is no architecture case";
    ASSERT_NE(Find("Alpha.so"), nullptr);
    EXPECT_EQ(Find("Alpha.so")->Name.str(), "Alpha.so");
    EXPECT_EQ(Find("Alpha.so")->Bildmodi, 14);
    ASSERT_NE(Find("Pack.plugin"), nullptr);
    EXPECT_NE(Find("Pack.plugin")->Paketflag, 0);
    EXPECT_EQ(Find("Pack.plugin")->Name.str(), "Packed");

    // The built-in filters are listed under their categories' titles.
    const std::vector<std::string> builtin = Files(G_anffilterhdl, false);
    EXPECT_FALSE(builtin.empty());
    EXPECT_TRUE(std::is_sorted(builtin.begin(), builtin.end(), [](const std::string& a, const std::string& b) {
        return CompareString(Str255(a).data, Str255(b).data, nullptr) < 0;
    }));

    // Matrix menu: the two built in, then the file's matrix.
    const std::vector<std::string> matrices = Items(GetMenuHandle(142));
    ASSERT_EQ(matrices.size(), 3u);
    EXPECT_EQ(matrices[2], "Emboss.txt");
    EXPECT_EQ(Matrixliste()[2].gewichte, (std::vector<SInt32>{-1, 0, 1, -2, 0, 2, -1, 0, 1}));

    // Filter menu: one item per category leading to its submenu, plain items
    // for entries without one; references follow the list order.
    ASSERT_NE(G_filterhdl, nullptr);
    UInt32 reference = kFirstFilterReference;
    std::vector<std::string> soft;
    for (Filtereintrag** e = G_anffilterhdl; e; e = (*e)->Naechstes) EXPECT_EQ((*e)->Menureferenz, reference++);
    const std::vector<std::string> top = Items(G_filterhdl);
    EXPECT_EQ(std::count(top.begin(), top.end(), "Soft"), 1);
    for (UInt16 i = 1; i <= CountMenuItems(G_filterhdl); ++i) {
        MenuRef sub = nullptr;
        GetMenuItemHierarchicalMenu(G_filterhdl, MenuItemIndex(i), &sub);
        UInt32 ref = 0;
        if (!sub) {
            ASSERT_EQ(GetMenuItemRefCon(G_filterhdl, SInt16(i), &ref), noErr);
            EXPECT_GE(ref, kFirstFilterReference) << top[i - 1];
            continue;
        }
        if (top[i - 1] == "Soft") soft = Items(sub);
        for (UInt16 k = 1; k <= CountMenuItems(sub); ++k) {
            ASSERT_EQ(GetMenuItemRefCon(sub, SInt16(k), &ref), noErr);
            EXPECT_GE(ref, kFirstFilterReference);
        }
    }
    EXPECT_EQ(soft, (std::vector<std::string>{"Gaussian", "Sharper"}));
    EXPECT_NE(std::find(top.begin(), top.end(), "Alpha.so"), top.end());
    EXPECT_EQ(std::find(top.begin(), top.end(), "Gaussian"), top.end());
    EXPECT_EQ(GetMenuHandle(GetMenuID(G_filterhdl)), nullptr) << "not in the menu bar while the short bar is on";

    // Acquire menu: the fixed items, then the acquire plug-ins.
    const std::vector<std::string> acquire = Items(GetMenuHandle(190));
    ASSERT_EQ(acquire.size(), std::size_t(kFirstAcquirePluginItem));
    EXPECT_EQ(acquire[3], "-");
    EXPECT_EQ(acquire[9], "-");
    EXPECT_EQ(acquire[10], "Scanner");

    // Rebuilding the menus from the lists gives the same menus.
    const std::vector<std::string> before = Items(G_filterhdl);
    Extensionseinlesen(0);
    EXPECT_EQ(Items(G_filterhdl), before);
    EXPECT_EQ(Items(GetMenuHandle(142)), matrices);
    EXPECT_EQ(Items(GetMenuHandle(190)), acquire);
    EXPECT_EQ((*G_anffilterhdl)->Menureferenz, kFirstFilterReference);

    Extensionsfreigeben();
    EXPECT_EQ(G_anffilterhdl, nullptr);
    EXPECT_EQ(G_anfscannenhdl, nullptr);
    EXPECT_EQ(G_filteranz + G_scannenanz, 0);
}

// A data folder named both as the user's and as the machine's (in
// XDG_DATA_HOME and XDG_DATA_DIRS, with or without a trailing slash) lists
// its plug-ins once.
TEST_F(PluginMenus, AFolderNamedTwiceListsItsPluginsOnce) {
    Native(plugins_ + "/Blur.so");
    Native(plugins_ + "/Alpha.so");
    const char* old = std::getenv("XDG_DATA_DIRS");
    const std::string saved = old ? old : "";
    for (const std::string& dirs : {box_.Path("data"), box_.Path("data") + "/", box_.Path("data") + ":/usr/share"}) {
        setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
        Extensionseinlesen(1);
        EXPECT_EQ(Files(G_anffilterhdl), (std::vector<std::string>{"Alpha.so", "Blur.so"})) << dirs;
        SInt32 n = 0;
        for (Filtereintrag** e = G_anffilterhdl; e; e = (*e)->Naechstes) ++n;
        EXPECT_EQ(G_filteranz, n);
    }
    if (old) setenv("XDG_DATA_DIRS", saved.c_str(), 1);
    else unsetenv("XDG_DATA_DIRS");
}

TEST_F(PluginMenus, MatrixFilesAreCappedAndPaddedWithZeros) {
    struct Case {
        const char* file;
        std::string text;
        SInt32 size;  // 0: not taken
    };
    std::string big;
    for (int i = 0; i < 27; ++i) big += "1 ";
    std::string edge;
    for (int i = 0; i < 25; ++i) edge += "0 ";
    const Case cases[] = {
        {"Five.txt", "1 2 3 4 5\n6\n", 5},
        {"Nothing.txt", "no numbers on this line\n1 2 3\n", 0},
        {"Wide.txt", big + "\n", 0},
        {"Widest.txt", edge + "\n", 25},
    };
    for (const Case& c : cases) FileSandbox::Write(plugins_ + "/" + c.file, c.text);
    Extensionseinlesen(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto& list = Matrixliste();
        auto it = std::find_if(list.begin(), list.end(), [&](const Matrixeintrag& m) { return m.name.str() == c.file; });
        if (c.size == 0) {
            EXPECT_EQ(it, list.end());
            continue;
        }
        ASSERT_NE(it, list.end());
        EXPECT_EQ(it->groesse, c.size);
        ASSERT_EQ(it->gewichte.size(), std::size_t(c.size * c.size));
        if (c.size == 5) {
            EXPECT_EQ(it->gewichte[5], 6);
            EXPECT_TRUE(std::all_of(it->gewichte.begin() + 6, it->gewichte.end(), [](SInt32 v) { return v == 0; }));
        }
    }
    // The two built-in matrices lead the list under their menu names.
    const auto& list = Matrixliste();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0].name.str(), "Edge Detection");
    EXPECT_EQ(list[0].gewichte, (std::vector<SInt32>{0, 1, 0, 1, -4, 1, 0, 1, 0}));
    EXPECT_EQ(list[1].name.str(), "Blur");
    EXPECT_EQ(list[1].gewichte, std::vector<SInt32>(9, 1));
}

// ---- Scripts.
TEST_F(PluginMenus, ScriptsAreListedAndReadAgainOnlyAfterTheirFolderChanged) {
    const std::string s = box_.Support() + "/Scripts";
    FileSandbox::Write(s + "/b.txt", "say 1");
    FileSandbox::Write(s + "/picture.pct", "not a script");
    FileSandbox::Write(s + "/hidden.txt", "x");
    SetFinder(s + "/hidden.txt", nullptr, kIsInvisible);
    FileSandbox::Write(s + "/run.sh", "#!/bin/sh\n");
    chmod((s + "/run.sh").c_str(), 0755);
    FileSandbox::Write(s + "/sub/c.txt", "say 2");
    std::string deep = s;
    for (int i = 1; i <= 6; ++i) {
        deep += "/d" + std::to_string(i);
        FileSandbox::Write(deep + "/level" + std::to_string(i) + ".txt", "x");
    }
    MenuRef menu = GetMenuHandle(157);
    Prvallemenueeintraegeloeschen(menu);
    AppendMenu(menu, Str255("Open Shared Scripts Folder").data);
    AppendMenu(menu, Str255("Open Scripts Folder").data);

    Scriptseinlesen();
    std::vector<std::string> names;
    for (SInt32 i = 0;; ++i) {
        FSSpec f;
        OSType t = 0;
        if (!Scripteintragholen(i, f, t)) break;
        names.push_back(Str255(f.name).str());
    }
    // Reading order: items as the folder lists them (a folder's contents in
    // its place), five levels down; invisible and other files left out.
    EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "level5.txt", "level4.txt", "level3.txt", "level2.txt",
                                               "level1.txt", "run.sh", "c.txt"}));
    FSSpec f;
    OSType t = 0;
    ASSERT_TRUE(Scripteintragholen(6, f, t));
    EXPECT_EQ(t, OSType(0x4150504C)) << "an executable file runs as an application";

    std::vector<std::string> items = Items(menu);
    ASSERT_EQ(items.size(), 6u + names.size());
    EXPECT_EQ(items[5], "-");
    EXPECT_EQ(items[6], "b.txt");
    Skriptmenuergaenzen(true);
    items = Items(menu);
    EXPECT_EQ(items[6], "Open b.txt");
    EXPECT_EQ(items[12], "run.sh") << "an application keeps its plain name";
    EXPECT_GE(G_actionmenuoffset, SInt16(6 + names.size()));

    // A new script while the folder keeps its date: not read again.
    const auto stamp = fs::last_write_time(s);
    FileSandbox::Write(s + "/new.txt", "say 3");
    fs::last_write_time(s, stamp);
    Refreshscripts();
    FSSpec last;
    ASSERT_TRUE(Scripteintragholen(SInt32(names.size()) - 1, last, t));
    EXPECT_FALSE(Scripteintragholen(SInt32(names.size()), last, t));
    // Once the folder's date changed, the list is read again.
    fs::last_write_time(s, stamp + std::chrono::seconds(10));
    Refreshscripts();
    EXPECT_TRUE(Scripteintragholen(SInt32(names.size()), last, t));
}

// A script or action file whose name is long or not Mac Roman shows in the
// menu under that name, not under the FSSpec's stand-in ("___#2A.txt").
TEST_F(PluginMenus, LongAndForeignNamesShowWholeInTheScriptsMenu) {
    const std::string s = box_.Support() + "/Scripts";
    const std::string a = box_.Support() + "/Actions";
    const std::string lang = "Bilder f\u00fcr die Woche verkleinern, als JPEG sichern und dann verschicken.txt";
    const std::string griechisch = "\u0395\u03b9\u03ba\u03cc\u03bd\u03b5\u03c2.txt";
    const std::string aktion = "Aktion mit einem wirklich sehr langen Namen f\u00fcr den Stapel, Teil 1";
    FileSandbox::Write(s + "/" + lang, "say 1");
    FileSandbox::Write(s + "/" + griechisch, "say 2");
    FileSandbox::Write(a + "/" + aktion, "x");
    SetFinder(a + "/" + aktion, "AKTI", 0);
    Filterlistefreigeben(G_anfactionhdl);
    MenuRef menu = GetMenuHandle(157);
    Prvallemenueeintraegeloeschen(menu);
    AppendMenu(menu, Str255("Open Shared Scripts Folder").data);
    AppendMenu(menu, Str255("Open Scripts Folder").data);
    auto Utf8 = [&](MenuItemIndex i) {
        CFStringRef t = nullptr;
        EXPECT_EQ(CopyMenuItemTextAsCFString(menu, i, &t), noErr);
        char buffer[1024] = {};
        if (t) {
            CFStringGetCString(t, buffer, sizeof buffer, kCFStringEncodingUTF8);
            CFRelease(t);
        }
        return std::string(buffer);
    };
    Scriptseinlesen();
    std::vector<std::string> shown;
    for (UInt16 i = 7; i <= CountMenuItems(menu); ++i) shown.push_back(Utf8(MenuItemIndex(i)));
    std::vector<std::string> scripts(shown.begin(), shown.begin() + 2);
    std::sort(scripts.begin(), scripts.end());
    std::vector<std::string> expected{lang, griechisch};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scripts, expected);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2], "-");
    EXPECT_EQ(shown[3], aktion);
    Skriptmenuergaenzen(true);
    const std::string erstes = Utf8(7);
    EXPECT_EQ(erstes.substr(0, 5), "Open ");
    EXPECT_TRUE(erstes.substr(5) == lang || erstes.substr(5) == griechisch) << erstes;
    Filterlistefreigeben(G_anfactionhdl);
}

// A start that shows no menu (a command-line run) leaves the folders unread;
// the first menu reads them although no folder changed since the last read.
TEST_F(PluginMenus, ScriptsForgottenAtStartAreReadWhenTheMenuIsFirstShown) {
    const std::string s = box_.Support() + "/Scripts";
    FileSandbox::Write(s + "/a.txt", "say 1");
    Scriptseinlesen();
    FileSandbox::Write(s + "/b.txt", "say 2");
    const auto stamp = fs::last_write_time(s);
    Scriptsvergessen();
    FSSpec f;
    OSType t = 0;
    EXPECT_FALSE(Scripteintragholen(0, f, t)) << "forgotten, not read";
    fs::last_write_time(s, stamp);
    Refreshscripts();
    std::vector<std::string> names;
    for (SInt32 i = 0; Scripteintragholen(i, f, t); ++i) names.push_back(Str255(f.name).str());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
}

// The action files are listed at their first use by number (an action run
// from a catalogue or a toolbar) when no menu has read them yet.
TEST_F(PluginMenus, ActionFilesAreReadAtTheirFirstUseByNumber) {
    const std::string a = box_.Support() + "/Actions";
    FileSandbox::Write(a + "/first", "x");
    SetFinder(a + "/first", "AKTI", 0);
    Filterlistefreigeben(G_anfactionhdl);
    FSSpec datei{};
    Str255 name;
    ASSERT_TRUE(Actiondatei(0, datei));
    EXPECT_EQ(Str255(datei.name).str(), "first");
    ASSERT_TRUE(Actionname(0, name));
    EXPECT_EQ(name.str(), "first");
    EXPECT_FALSE(Actiondatei(1, datei));
    Filterlistefreigeben(G_anfactionhdl);
}

}  // namespace pluginmenustest
