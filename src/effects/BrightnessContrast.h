// The brightness, contrast and colour dialogs: the full dialog (DLOG 175)
// with ten sliders (brightness, contrast per red, green and blue channel,
// saturation, hue shift per channel), before and after previews and linked
// sliders; the reduced dialog (DLOG 495) with brightness, contrast and
// saturation previewed in the image window; and the same adjustment
// without a dialog for the scripts.
#pragma once

#include <functional>

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;

inline constexpr SInt16 kHelligkeitdialogid = 175;
inline constexpr SInt16 kHelligkeitdialogposslot = 18;
inline constexpr SInt16 kEinfachhelligkeitdialogid = 495;
inline constexpr SInt16 kEinfachhelligkeitdialogposslot = 162;
inline constexpr SInt16 kHelligkeitundotext = 13;
inline constexpr SInt16 kGrauundotext = 23;
inline constexpr SInt16 kHelligkeitfortschrittstext = 353;  // program string of the progress dialog
inline constexpr SInt16 kReglerbeschriftungen = 1600;       // 'STR#' of the slider captions

// The slider values of the last use of the full dialog (OK or Cancel):
// brightness r, g, b; contrast r, g, b (percent); saturation (percent);
// hue shift r, g, b.
extern SInt16 G_lastreglerarr[10];

void Helligkeitkontrast(Bildrec* bild);  // the full dialog
void Simplehelligkeitkontrast(Bildrec* bild);

// The adjustment by depth on the selection's pixels or the image, with an
// undo level; contrast and saturation in percent (100 neutral).
void Doregeln(Bildrec* bild, SInt32 hr, SInt32 hg, SInt32 hb, SInt32 kr, SInt32 kg, SInt32 kb, SInt32 fr, SInt32 fg,
              SInt32 fb, SInt32 saettigung, SInt32 fortschrittsmodus);

namespace pv::effects::detail {
enum class Reglerereignis { kBereit, kVorschau };
// Test seam: while one is installed, the brightness dialogs call it once
// they wait for input (kBereit) and after every live preview (kVorschau);
// the levels dialog calls it when it waits for input.
class ScopedReglerbeobachter {
public:
    explicit ScopedReglerbeobachter(std::function<void(DialogRef, Reglerereignis)> beobachter);
    ~ScopedReglerbeobachter();
    ScopedReglerbeobachter(const ScopedReglerbeobachter&) = delete;
    ScopedReglerbeobachter& operator=(const ScopedReglerbeobachter&) = delete;

private:
    std::function<void(DialogRef, Reglerereignis)> vorher_;
};
// Tells the installed seam, if any.
void Reglermelden(DialogRef dialog, Reglerereignis ereignis);
}  // namespace pv::effects::detail
