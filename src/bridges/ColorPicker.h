// The colour dialog the program asks for a colour with: red, green and blue
// sliders with their values (the RGB page), and the Web page: the same
// sliders, whose "Web colors only" switch makes them stop only at the Web
// levels (0, 51, 102, 153, 204, 255), with a hexadecimal field per channel
// and one for the whole colour ("FF8800", or three digits "F80").
#pragma once

#include <optional>
#include <string>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Shows the dialog (`where` is unused: it opens at its remembered place)
// with the prompt and inColor; true with the chosen colour in outColor when
// the user confirms, false (outColor untouched) when cancelled.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

// Whether the colour dialog can be shown: always, now that it is built.
bool Colorpickerverfuegbar();

namespace pv::bridges {

// The Web page's logic apart from its controls: slider values 0 to 255 as
// the sliders hold them, the switch, and the four hexadecimal fields.
class WebColourPage {
public:
    struct Colour {
        int red = 0, green = 0, blue = 0;
        bool operator==(const Colour&) const = default;
    };
    enum class Field { combined, red, green, blue };

    // The page is handed out: the next colour checks the switch.
    void Shown() { checkWebOnly_ = true; }
    // A colour from outside the page (component × 255 per channel): the
    // sliders take it, and the fields are rewritten; a switch that is on
    // while the first colour after showing is no Web colour goes off.
    void SetColour(double red, double green, double blue);
    // The switch; turning it on moves the sliders to their nearest Web
    // levels and gives that colour.
    std::optional<Colour> SetWebOnly(bool on);
    bool WebOnly() const { return webOnly_; }
    // A slider moved (already snapped to a level while the switch is on).
    Colour SliderChanged(Field channel, double value);
    // The text of a field changed (sender): the colour the fields give, or
    // nothing when they give none (the fields are then rewritten from the
    // sliders).
    std::optional<Colour> HexTextChanged(Field sender, const std::string& text);

    std::string FieldText(Field f) const { return fields_[int(f)]; }
    double Slider(Field channel) const { return sliders_[int(channel) - 1]; }
    Colour SliderColour() const;

    // Each value, cut to an integer, lies on the nearest Web level.
    static bool IsWeb(double red, double green, double blue);
    static double NearestLevel(double value);

private:
    void ResetHexText();
    double sliders_[3] = {0, 0, 0};
    std::string fields_[4] = {"000000", "00", "00", "00"};
    bool webOnly_ = false;
    bool checkWebOnly_ = false;
};

}  // namespace pv::bridges
