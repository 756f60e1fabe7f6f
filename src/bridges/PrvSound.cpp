#include "bridges/PrvSound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "bridges/PrvMovie.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"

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

namespace {

void Ausgabeoeffnen(PrvSound* s) {
    if (AudioBereit()) {
        SDL_AudioSpec wunsch{};
        wunsch.freq = s->rate;
        wunsch.format = AUDIO_S16SYS;
        wunsch.channels = Uint8(s->kanaele);
        wunsch.samples = 2048;
        s->geraet = SDL_OpenAudioDevice(nullptr, 0, &wunsch, nullptr, 0);
    }
}

UInt32 SndBe32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
UInt16 SndBe16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }

}  // namespace

OSErr PrvOpenSound(const FSSpec& file, PrvSound*& sound) {
    sound = nullptr;
    auto* s = new PrvSound;
    if (!PrvDecodeSound(file, kPrvSoundMaxLength, s->proben, s->rate, s->kanaele) || s->rate <= 0 || s->kanaele <= 0) {
        delete s;
        return fnfErr;
    }
    Ausgabeoeffnen(s);
    sound = s;
    return noErr;
}

OSErr PrvOpenSoundSamples(std::vector<SInt16> samples, SInt32 rate, SInt32 channels, PrvSound*& sound) {
    sound = nullptr;
    if (rate <= 0 || channels <= 0 || channels > 8 || samples.empty()) return paramErr;
    auto* s = new PrvSound;
    s->proben = std::move(samples);
    s->rate = rate;
    s->kanaele = channels;
    Ausgabeoeffnen(s);
    sound = s;
    return noErr;
}

bool PrvDecodeSndResource(const UInt8* data, std::size_t size, std::vector<SInt16>& samples, SInt32& rate,
                          SInt32& channels) {
    samples.clear();
    rate = channels = 0;
    if (!data || size < 6) return false;
    const UInt16 format = SndBe16(data);
    std::size_t at = 2;
    if (format == 1) {
        const UInt16 modifiers = SndBe16(data + at);
        at += 2 + std::size_t(modifiers) * 6;
    } else if (format == 2) {
        at += 2;  // the reference count
    } else {
        return false;
    }
    if (at + 2 > size) return false;
    const UInt16 befehle = SndBe16(data + at);
    at += 2;
    std::size_t kopf = 0;
    for (UInt16 i = 0; i < befehle; ++i, at += 8) {
        if (at + 8 > size) return false;
        const UInt16 befehl = SndBe16(data + at);
        // soundCmd (80) or bufferCmd (81), with the data-offset flag.
        if ((befehl & 0x7FFF) == 80 || (befehl & 0x7FFF) == 81) {
            kopf = SndBe32(data + at + 4);
            break;
        }
    }
    if (kopf == 0 || kopf + 22 > size) return false;
    const UInt8* h = data + kopf;
    const UInt32 festrate = SndBe32(h + 8);
    rate = SInt32(festrate >> 16);
    if (rate <= 0) return false;
    const UInt8 kodierung = h[20];
    if (kodierung == 0x00) {
        // The standard header: 8-bit offset mono samples follow it.
        channels = 1;
        const std::size_t laenge = std::min<std::size_t>(SndBe32(h + 4), size - kopf - 22);
        samples.reserve(laenge);
        for (std::size_t i = 0; i < laenge; ++i) samples.push_back(SInt16((SInt32(h[22 + i]) - 128) << 8));
    } else if (kodierung == 0xFF) {
        // The extended header: channels, frames and sample size.
        if (kopf + 64 > size) return false;
        channels = SInt32(SndBe32(h + 4));
        const UInt32 frames = SndBe32(h + 22);
        const UInt16 bits = SndBe16(h + 48);
        if (channels < 1 || channels > 8 || (bits != 8 && bits != 16)) return false;
        const std::size_t bytes = bits / 8;
        const std::size_t verfuegbar = (size - kopf - 64) / (bytes * std::size_t(channels));
        const std::size_t n = std::min<std::size_t>(frames, verfuegbar) * std::size_t(channels);
        const UInt8* p = h + 64;
        samples.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            samples.push_back(bits == 8 ? SInt16((SInt32(p[i]) - 128) << 8) : SInt16(SndBe16(p + 2 * i)));
    } else {
        return false;  // compressed sounds
    }
    return !samples.empty();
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

namespace {
std::atomic<SInt32> g_effektegestartet{0};
}  // namespace

bool PrvPlaySndResourceAsync(SInt16 id) {
    Handle h = GetResource(FourCC("snd "), id);
    if (!h || !*h) return false;
    std::vector<SInt16> samples;
    SInt32 rate = 0, channels = 0;
    const bool gelesen = PrvDecodeSndResource(reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h)),
                                              samples, rate, channels);
    if (!gelesen) return false;
    PrvSound* ton = nullptr;
    if (PrvOpenSoundSamples(std::move(samples), rate, channels, ton) != noErr || !ton) return false;
    PrvSoundStart(ton);
    ++g_effektegestartet;
    // The sound belongs to its own thread from here: fed until it has
    // played, then freed.
    std::thread([ton]() mutable {
        while (!PrvSoundTask(ton)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PrvDisposeSound(ton);
    }).detach();
    return true;
}

SInt32 PrvSoundEffectsStarted() { return g_effektegestartet.load(); }
