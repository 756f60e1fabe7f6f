// Fuzz target for the splitting of the PostScript interpreter's command
// text: what it accepts has a program with an absolute path and no word
// that switches the interpreter's safety off, and the arguments built
// around it always begin with -dSAFER.
#include <cctype>
#include <string>
#include <vector>

#include "formats/vector/PostScriptRender.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzPsargs(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::string reason;
    const bool ok = pv::eps::Interpretertextteilen(text, words, reason);
    pv::fuzz::Check(ok == reason.empty());
    if (ok) {
        pv::fuzz::Check(!words.empty() && !words[0].empty() && words[0][0] == '/');
        for (const std::string& w : words) {
            std::string upper;
            for (char c : w) upper += char(std::toupper(static_cast<unsigned char>(c)));
            if (upper.size() > 2 && upper[0] == '-' && upper[1] == 'D')
                pv::fuzz::Check(upper.rfind("-DNOSAFER", 0) != 0 && upper.rfind("-DDELAYSAFER", 0) != 0);
        }
    } else {
        pv::fuzz::Check(words.empty());
    }
    pv::eps::Interpreterauftrag a;
    a.box = pv::eps::Begrenzunglesen(text.data(), static_cast<SInt32>(text.size()));
    a.aufloesung = pv::eps::Geklemmteaufloesung(150, a.box, size % 2 == 0);
    pv::fuzz::Check(a.aufloesung > 0);
    a.nurbox = size % 2 == 0;
    const std::vector<std::string> args = pv::eps::Interpreterargumente(a);
    pv::fuzz::Check(!args.empty() && args[0] == "-dSAFER");
    return 0;
}
