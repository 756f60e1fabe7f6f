// The program's settings records as one value: taken before a test that
// loads or changes settings and put back after it, so suites that run later
// in the same process find what they found before (see
// tests/support/suite_state_guard_test.cpp, which compares it around each
// suite). The main record's stored fields, the long strings, the save
// settings, the dialog positions, the notes, the offered save formats, the
// own extensions, the custom colours, the slide show's settings and the
// folder positions' count.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/PrefsTable.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserSettings.h"
#include "records/SlideshowSettings.h"

namespace pvtest {

struct SettingsState {
    bool has = false;
    Parameterrec parameter{};
    Prefstrrec strings{};
    Speichereinstellungen save{};
    Dialogposrec positions{};
    std::array<SInt32, kNoteCount> notes{};
    std::array<SInt32, kSaveformatCount + 1> offered{};
    std::array<std::string, kSaveformatCount + 1> extensions{};
    std::array<RGBColor, 256> palette{};
    Slideshowsettingsrec slideshow{};
    SInt32 folderPositions = 0;

    static std::string HandleText(Handle h) {
        if (!h || !*h || GetHandleSize(h) < 1) return {};
        const auto* p = reinterpret_cast<const unsigned char*>(*h);
        const std::size_t n = std::min<std::size_t>(p[0], std::size_t(GetHandleSize(h)) - 1);
        return std::string(reinterpret_cast<const char*>(p + 1), n);
    }

    static SettingsState Take() {
        SettingsState s;
        if (!G_origingParameterPtr || !G_prefstrptr || !G_saveprefsptr || !G_dialogposptr) return s;
        s.has = true;
        s.parameter = *G_origingParameterPtr;
        s.strings = *G_prefstrptr;
        s.save = *G_saveprefsptr;
        s.positions = *G_dialogposptr;
        std::copy(std::begin(G_notearr), std::end(G_notearr), s.notes.begin());
        std::copy(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), s.offered.begin());
        for (std::size_t n = 0; n < s.extensions.size(); ++n) s.extensions[n] = HandleText(G_sicherneigeneendungarr[n]);
        std::copy(std::begin(G_palettearr), std::end(G_palettearr), s.palette.begin());
        if (G_slideshowsettingsptr) s.slideshow = *G_slideshowsettingsptr;
        s.folderPositions = G_folderposanz;
        return s;
    }

    // With `whole` the main record comes back byte for byte, else only its
    // stored fields (its run-time fields may hold what a later step owns).
    void Restore(bool whole = true) const {
        if (!has) return;
        if (whole) {
            *G_origingParameterPtr = parameter;
        } else {
            auto* ziel = reinterpret_cast<unsigned char*>(G_origingParameterPtr);
            const auto* quelle = reinterpret_cast<const unsigned char*>(&parameter);
            for (const pv::prefs::KeyRow& row : pv::prefs::KeyTable())
                if (row.memberSize > 0 && row.member + row.memberSize <= sizeof(Parameterrec))
                    std::memcpy(ziel + row.member, quelle + row.member, row.memberSize);
        }
        *G_prefstrptr = strings;
        *G_saveprefsptr = save;
        *G_dialogposptr = positions;
        std::copy(notes.begin(), notes.end(), std::begin(G_notearr));
        std::copy(offered.begin(), offered.end(), std::begin(G_savefilteraktivarr));
        for (std::size_t n = 0; n < extensions.size(); ++n) {
            Handle& h = G_sicherneigeneendungarr[n];
            if (HandleText(h) == extensions[n]) continue;
            if (extensions[n].empty() && !h) continue;
            const Str255 text(extensions[n]);
            if (!h) h = NewHandle(0);
            SetHandleSize(h, Size(text.length()) + 1);
            std::memcpy(*h, text.data, std::size_t(text.length()) + 1);
        }
        std::copy(palette.begin(), palette.end(), std::begin(G_palettearr));
        if (G_slideshowsettingsptr) *G_slideshowsettingsptr = slideshow;
        G_folderposanz = folderPositions;
    }

    // What differs from another state, one line each (the main record by its
    // stored keys); empty when nothing does.
    std::string Differences(const SettingsState& b) const {
        std::string d;
        if (!has || !b.has) return d;
        const auto* p = reinterpret_cast<const unsigned char*>(&parameter);
        const auto* q = reinterpret_cast<const unsigned char*>(&b.parameter);
        for (const pv::prefs::KeyRow& row : pv::prefs::KeyTable()) {
            if (row.memberSize == 0 || row.member + row.memberSize > sizeof(Parameterrec)) continue;
            if (std::memcmp(p + row.member, q + row.member, row.memberSize) != 0)
                d += "  setting \"" + std::string(row.key) + "\"\n";
        }
        for (std::size_t i = 0; i < std::size(strings.str); ++i)
            if (!(strings.str[i] == b.strings.str[i]))
                d += "  settings string " + std::to_string(i) + ": \"" + strings.str[i].str() + "\" became \"" +
                     b.strings.str[i].str() + "\"\n";
        if (std::memcmp(save.image, b.save.image, sizeof save.image) != 0) d += "  the save settings\n";
        if (std::memcmp(positions.pos, b.positions.pos, sizeof positions.pos) != 0) d += "  the dialog positions\n";
        if (notes != b.notes) d += "  the notes not shown again\n";
        if (offered != b.offered) d += "  the offered save formats\n";
        if (extensions != b.extensions) d += "  the save formats' own extensions\n";
        if (std::memcmp(palette.data(), b.palette.data(), sizeof(RGBColor) * palette.size()) != 0)
            d += "  the custom colour table\n";
        if (std::memcmp(&slideshow, &b.slideshow, sizeof slideshow) != 0) d += "  the slide show settings\n";
        if (folderPositions != b.folderPositions) d += "  the folder positions\n";
        return d;
    }
};

// Every settings record taken when made and put back when it goes: a member
// of a fixture whose tests change settings, or whose dialogs and windows
// store their places and choices on closing as the program does.
class KeptSettings {
public:
    KeptSettings() : state_(SettingsState::Take()) {}
    ~KeptSettings() { state_.Restore(); }
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;

private:
    SettingsState state_;
};

}  // namespace pvtest
