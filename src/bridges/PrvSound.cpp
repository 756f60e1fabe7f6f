#include "bridges/PrvSound.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "bridges/PrvMovie.h"

struct PrvSound {
    std::vector<SInt16> proben;  // interleaved
    SInt32 rate = 0;
    SInt32 kanaele = 0;
    std::size_t position = 0;    // samples (all channels) handed to the output
    SDL_AudioDeviceID geraet = 0;
    bool spielt = false;
    // Without an output the position moves on with the clock.
    std::chrono::steady_clock::time_point uhrstart{};
    std::size_t uhrposition = 0;
};

namespace {

// Portions of about a quarter of a second are kept queued ahead.
constexpr double kVorrat = 0.25;

bool AudioBereit() {
    static std::once_flag einmal;
    static bool bereit = false;
    std::call_once(einmal, [] { bereit = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
    return bereit;
}

std::size_t Gesamt(const PrvSound* s) { return s->proben.size(); }

}  // namespace

OSErr PrvOpenSound(const FSSpec& file, PrvSound*& sound) {
    sound = nullptr;
    auto* s = new PrvSound;
    if (!PrvDecodeSound(file, kPrvSoundMaxLength, s->proben, s->rate, s->kanaele) || s->rate <= 0 || s->kanaele <= 0) {
        delete s;
        return fnfErr;
    }
    if (AudioBereit()) {
        SDL_AudioSpec wunsch{};
        wunsch.freq = s->rate;
        wunsch.format = AUDIO_S16SYS;
        wunsch.channels = Uint8(s->kanaele);
        wunsch.samples = 2048;
        s->geraet = SDL_OpenAudioDevice(nullptr, 0, &wunsch, nullptr, 0);
    }
    sound = s;
    return noErr;
}

void PrvSoundStart(PrvSound* s) {
    if (!s || s->spielt) return;
    s->spielt = true;
    s->uhrstart = std::chrono::steady_clock::now();
    s->uhrposition = s->position;
    if (s->geraet) SDL_PauseAudioDevice(s->geraet, 0);
    PrvSoundTask(s);
}

void PrvSoundStop(PrvSound* s) {
    if (!s) return;
    s->spielt = false;
    if (s->geraet) {
        SDL_PauseAudioDevice(s->geraet, 1);
        SDL_ClearQueuedAudio(s->geraet);
    }
}

void PrvSoundRewind(PrvSound* s) {
    if (!s) return;
    if (s->geraet) SDL_ClearQueuedAudio(s->geraet);
    s->position = 0;
    s->uhrstart = std::chrono::steady_clock::now();
    s->uhrposition = 0;
}

bool PrvSoundTask(PrvSound* s) {
    if (!s) return true;
    if (!s->spielt) return s->position >= Gesamt(s);
    const std::size_t proSekunde = std::size_t(s->rate) * std::size_t(s->kanaele);
    if (s->geraet) {
        const std::size_t vorrat = std::size_t(kVorrat * double(proSekunde));
        const std::size_t wartend = SDL_GetQueuedAudioSize(s->geraet) / sizeof(SInt16);
        if (wartend < vorrat && s->position < Gesamt(s)) {
            const std::size_t n = std::min(Gesamt(s) - s->position, vorrat);
            if (SDL_QueueAudio(s->geraet, s->proben.data() + s->position, Uint32(n * sizeof(SInt16))) == 0)
                s->position += n;
            else
                s->position = Gesamt(s);
        }
        return s->position >= Gesamt(s) && SDL_GetQueuedAudioSize(s->geraet) == 0;
    }
    const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - s->uhrstart).count();
    s->position = std::min(Gesamt(s), s->uhrposition + std::size_t(sekunden * double(proSekunde)));
    return s->position >= Gesamt(s);
}

void PrvDisposeSound(PrvSound*& s) {
    if (!s) return;
    if (s->geraet) SDL_CloseAudioDevice(s->geraet);
    delete s;
    s = nullptr;
}

SInt32 PrvSoundRate(const PrvSound* s) { return s ? s->rate : 0; }
SInt32 PrvSoundChannels(const PrvSound* s) { return s ? s->kanaele : 0; }
SInt32 PrvSoundLength(const PrvSound* s) { return s && s->kanaele ? SInt32(Gesamt(s) / std::size_t(s->kanaele)) : 0; }
SInt32 PrvSoundPosition(const PrvSound* s) {
    return s && s->kanaele ? SInt32(s->position / std::size_t(s->kanaele)) : 0;
}
