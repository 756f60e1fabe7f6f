/*
 * Keeps the page's colour as three slider values and derives the text of the four hexadecimal
 * fields from them. Slider moves, outside colours and switching to Web levels change the sliders
 * first and then rewrite the fields through ResetHexText. Typed text goes the other way:
 * HexTextChanged only parses it into a colour, and the sliders follow when that colour comes back
 * through SetColour.
 */
#include <cmath>
#include <cstdio>

#include "bridges/ColorPicker.h"

namespace pv::bridges {

double WebColourPage::NearestLevel(double value) {
    const double clamped = std::fmin(255.0, std::fmax(0.0, value));
    // Levels lie 51 apart, so 100 gives 1.96, rounds to 2 and becomes 102; 25 goes to 0, 26 to 51.
    return std::round(clamped / 51.0) * 51.0;
}

bool WebColourPage::IsWeb(double red, double green, double blue) {
    for (double v : {red, green, blue})
        if (int(v) != int(NearestLevel(v))) return false;
    return true;
}

WebColourPage::Colour WebColourPage::SliderColour() const {
    return Colour{int(sliders_[0]), int(sliders_[1]), int(sliders_[2])};
}

void WebColourPage::ResetHexText() {
    char text[3][8];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(text[i], sizeof text[i], "%02X", int(sliders_[i]) & 0xFF);
        fields_[i + 1] = text[i];
    }
    fields_[0] = fields_[1] + fields_[2] + fields_[3];
}

void WebColourPage::SetColour(double red, double green, double blue) {
    if (checkWebOnly_) {
        checkWebOnly_ = false;
        // Only the slider rule changes; the colour stays as it came.
        if (webOnly_ && !IsWeb(red, green, blue)) webOnly_ = false;
    }
    const double v[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) sliders_[i] = std::fmin(255.0, std::fmax(0.0, v[i]));
    ResetHexText();
}

std::optional<WebColourPage::Colour> WebColourPage::SetWebOnly(bool on) {
    webOnly_ = on;
    if (!on) return std::nullopt;
    for (double& s : sliders_) s = NearestLevel(s);
    ResetHexText();
    return SliderColour();
}

WebColourPage::Colour WebColourPage::SliderChanged(Field channel, double value) {
    // The combined field has no slider: its index 0 would address element -1.
    if (channel != Field::combined) {
        double v = std::fmin(255.0, std::fmax(0.0, value));
        if (webOnly_) v = NearestLevel(v);
        sliders_[int(channel) - 1] = v;
    }
    ResetHexText();
    return SliderColour();
}

std::optional<WebColourPage::Colour> WebColourPage::HexTextChanged(Field sender, const std::string& text) {
    fields_[int(sender)] = text;
    std::string combined = fields_[0];
    if (combined.size() == 3) combined = {combined[0], combined[0], combined[1], combined[1], combined[2], combined[2]};
    unsigned value[3] = {0, 0, 0};
    if (std::sscanf(combined.c_str(), "%2x%2x%2x", &value[0], &value[1], &value[2]) != 3) {
        ResetHexText();
        return std::nullopt;
    }
    // The other two channels come from the combined text. With "FF8800" there and "4" typed for
    // green, the result is 255, 4, 0; an empty green field keeps 136.
    if (sender != Field::combined) {
        unsigned own = 0;
        if (std::sscanf(fields_[int(sender)].c_str(), "%2x", &own) == 1) value[int(sender) - 1] = own;
    }
    // The colour goes to the dialog, which hands it back through SetColour.
    return Colour{int(value[0]), int(value[1]), int(value[2])};
}

}  // namespace pv::bridges
