/*
 * Trains a line of colour neurons on image samples and reads the palette off the trained line. The
 * calls share g_net and depend on their order: Init resets it, Learn pulls neurons towards the
 * samples, Unbias scales them back to 8 bits and numbers them, and WriteColourMap copies them out.
 * PrvNeuQuantPalette runs that whole chain on a 32-bit buffer and swaps the channel order on the
 * way in and again on the way out.
 */
#include "processing/NeuQuant.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/memory/MacMemory.h"

namespace {

// Integer arithmetic with fixed shifts throughout.
constexpr int kCycles = 100;                 // learning cycles
constexpr int kNetBiasShift = 4;             // colour values are held times 16
constexpr int kIntBiasShift = 16;            // frequency and bias
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;                     // 64
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);  // 65536
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kRadiusDecrement = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBiasShift = kAlphaBiasShift + kRadBiasShift;
constexpr SInt64 kAlphaRadBias = SInt64(1) << kAlphaRadBiasShift;  // 262144
constexpr SInt32 kPrimes[4] = {499, 491, 487, 503};

// The components stay scaled by 16 until Unbias; index is the neuron's entry in the colour map.
struct Neuron {
    int c[3] = {0, 0, 0};
    int index = 0;
};

struct Network {
    int size = kNeuQuantNetworkSize;
    std::array<Neuron, kNeuQuantNetworkSize> neurons{};
    std::array<int, kNeuQuantNetworkSize> freq{};
    std::array<int, kNeuQuantNetworkSize> bias{};
    // The largest starting radius is 256 >> 3 = 32, which is exactly the size of this table.
    std::array<int, kNeuQuantNetworkSize / 8> radPower{};
    const UInt8* samples = nullptr;
    SInt32 length = 0;
    SInt32 sampleFactor = 1;
};

Network g_net;

// Fills the pull for each distance i from the winner, falling off as a parabola. With alpha 1024
// and rad 32, distance 0 gets 262144 (the full kAlphaRadBias) and distance 16 gets 196608, three
// quarters of it. A rad of 0 skips the loop and so the division.
void RadPowers(int alpha, int rad) {
    for (int i = 0; i < rad; ++i)
        g_net.radPower[std::size_t(i)] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
}

// The neuron that wins the sample: the one nearest after the frequency
// bias; the nearest neuron becomes more frequent and less favoured.
int Contest(int b, int g, int r) {
    int bestD = 0x7FFFFFFF, bestBiasD = 0x7FFFFFFF;
    int bestPos = 0, bestBiasPos = 0;
    for (int i = 0; i < g_net.size; ++i) {
        const int* n = g_net.neurons[std::size_t(i)].c;
        const int dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
        if (dist < bestD) {
            bestD = dist;
            bestPos = i;
        }
        // Each time a neuron is nearest its bias drops by 65536, which this shift by 12 turns into
        // 16 more distance, one 8-bit level of one channel. That lets rarely chosen neurons win.
        const int biasDist = dist - (g_net.bias[std::size_t(i)] >> (kIntBiasShift - kNetBiasShift));
        if (biasDist < bestBiasD) {
            bestBiasD = biasDist;
            bestBiasPos = i;
        }
        // The shift gives 0 while the frequency is below 1024. In a full network it starts at 256
        // and gains 64 each time the neuron is nearest, so decay begins after twelve times.
        const int betaFreq = g_net.freq[std::size_t(i)] >> kBetaShift;
        g_net.freq[std::size_t(i)] -= betaFreq;
        g_net.bias[std::size_t(i)] += betaFreq << kGammaShift;
    }
    g_net.freq[std::size_t(bestPos)] += kBeta;
    g_net.bias[std::size_t(bestPos)] -= kBetaGamma;
    return bestBiasPos;
}

// Moves the winner by alpha / 1024 of its distance to the sample; at the initial alpha it lands
// exactly on the sample.
void AlterSingle(int alpha, int i, int b, int g, int r) {
    int* n = g_net.neurons[std::size_t(i)].c;
    n[0] -= (alpha * (n[0] - b)) / kInitAlpha;
    n[1] -= (alpha * (n[1] - g)) / kInitAlpha;
    n[2] -= (alpha * (n[2] - r)) / kInitAlpha;
}

// Both limits are exclusive, and q starts at 1 because the winner has already been moved. For i =
// 10 and rad = 4, neurons 11 to 13 and 9 to 7 move with radPower entries 1 to 3.
void AlterNeighbours(int rad, int i, int b, int g, int r) {
    const int lo = std::max(i - rad, -1);
    const int hi = std::min(i + rad, g_net.size);
    int j = i + 1, k = i - 1, q = 0;
    auto move = [&](int at, SInt64 a) {
        int* p = g_net.neurons[std::size_t(at)].c;
        p[0] -= int((a * (p[0] - b)) / kAlphaRadBias);
        p[1] -= int((a * (p[1] - g)) / kAlphaRadBias);
        p[2] -= int((a * (p[2] - r)) / kAlphaRadBias);
    };
    while (j < hi || k > lo) {
        const SInt64 a = g_net.radPower[std::size_t(++q)];
        if (j < hi) move(j++, a);
        if (k > lo) move(k--, a);
    }
}

}  // namespace

void PrvNeuQuantInit(const UInt8* samples, SInt32 length, SInt32 sampleFactor, SInt32 colours) {
    g_net = Network{};
    g_net.size = std::clamp<SInt32>(colours, 2, kNeuQuantNetworkSize);
    g_net.samples = samples;
    // Whole pixels only; nil samples give length 0, so learning then takes no sample.
    g_net.length = samples ? std::max<SInt32>(0, length - length % 3) : 0;
    g_net.sampleFactor = std::clamp<SInt32>(sampleFactor, 1, 30);
    // The grey diagonal over the network, whatever its size.
    for (int i = 0; i < g_net.size; ++i) {
        // Spreads the greys evenly: 256 neurons start at levels 0, 1, 2 and so on, two neurons at
        // 0 and 128 (2048 / 16).
        const int v = (i << (kNetBiasShift + 8)) / g_net.size;
        g_net.neurons[std::size_t(i)].c[0] = g_net.neurons[std::size_t(i)].c[1] = g_net.neurons[std::size_t(i)].c[2] = v;
        g_net.freq[std::size_t(i)] = kIntBias / g_net.size;
        g_net.bias[std::size_t(i)] = 0;
    }
}

void PrvNeuQuantLearn() {
    const SInt32 length = g_net.length;
    const int alphaDec = 30 + (g_net.sampleFactor - 1) / 3;
    // A million pixels at factor 10 give 100000 samples and an interval of 1000, so alpha and
    // radius shrink 100 times.
    const SInt32 samplePixels = length / (3 * g_net.sampleFactor);
    // Fewer than 100 samples (images under 1,000 pixels at factor 10) would
    // never adapt: the interval is at least one sample.
    const SInt32 delta = std::max<SInt32>(1, samplePixels / kCycles);
    int alpha = kInitAlpha;
    int radius = (g_net.size >> 3) * kRadiusBias;
    int rad = radius >> kRadiusBiasShift;
    // A radius of 1 reaches no neighbour, so it is treated as 0 and only the winner moves.
    if (rad <= 1) rad = 0;
    RadPowers(alpha, rad);
    std::fprintf(stderr, "beginning 1D learning: initial radius=%d\n", rad);

    SInt32 step = 3 * kPrimes[3];
    for (int k = 0; k < 3; ++k)
        if (length % kPrimes[k] != 0) {
            // A prime that does not divide the length makes the walk visit no pixel twice. The
            // factor 3 keeps pos on a pixel boundary.
            step = 3 * kPrimes[k];
            break;
        }
    // The stride is taken modulo the length: a short sample list (fewer
    // pixels than the stride) still stays inside its data.
    const SInt32 stride = length > 0 ? step % length : 0;
    SInt32 pos = 0;
    for (SInt32 i = 0; i < samplePixels;) {
        const UInt8* p = g_net.samples + pos;
        const int b = p[0] << kNetBiasShift, g = p[1] << kNetBiasShift, r = p[2] << kNetBiasShift;
        const int j = Contest(b, g, r);
        AlterSingle(alpha, j, b, g, r);
        if (rad) AlterNeighbours(rad, j, b, g, r);
        pos += stride;
        // One subtraction is enough, as the stride is smaller than the length.
        if (pos >= length) pos -= length;
        ++i;
        if (i % delta == 0) {
            // At factor 10 alphaDec is 33, so the first interval takes alpha from 1024 to 993; a
            // full network's radius goes from 2048 to 1980, and rad from 32 to 30.
            alpha -= alpha / alphaDec;
            radius -= radius / kRadiusDecrement;
            rad = radius >> kRadiusBiasShift;
            if (rad <= 1) rad = 0;
            RadPowers(alpha, rad);
        }
    }
    std::fprintf(stderr, "finished 1D learning: final alpha=%f !\n", double(alpha) / kInitAlpha);
    // The caller may release the samples from here on; learning again needs a new Init.
    g_net.samples = nullptr;
}

void PrvNeuQuantUnbias() {
    for (int i = 0; i < g_net.size; ++i) {
        Neuron& n = g_net.neurons[std::size_t(i)];
        // Adding 8 before the shift rounds to the nearest level: 1000 becomes 1008 >> 4 = 63. A
        // second run would scale the colours down again.
        for (int& c : n.c) c = std::clamp((c + (1 << (kNetBiasShift - 1))) >> kNetBiasShift, 0, 255);
        n.index = i;
    }
}

// Needs Unbias first: until then each index is 0 and the neurons would all land on the first
// entry.
void PrvNeuQuantWriteColourMap(UInt8* colourMap) {
    if (!colourMap) return;
    for (int i = 0; i < g_net.size; ++i) {
        const Neuron& n = g_net.neurons[std::size_t(i)];
        UInt8* e = colourMap + 3 * std::size_t(n.index);
        e[0] = UInt8(n.c[0]), e[1] = UInt8(n.c[1]), e[2] = UInt8(n.c[2]);
    }
}

SInt32 PrvNeuQuantPalette(Ptr base, SInt32 width, SInt32 height, SInt32 rowBytes, UInt8* table, Ptr* extra1,
                          Ptr* extra2, SInt32 colours) {
    if (extra1) *extra1 = nullptr;
    if (extra2) *extra2 = nullptr;
    if (!base || !table || width <= 0 || height <= 0 || rowBytes < 4 * width) return paramErr;
    const SInt64 bytes = SInt64(width) * height * 3;
    // Keeps the byte count within the 32-bit length that Init takes.
    if (bytes > 0x7FFFFFFF - 2) return memFullErr;
    Ptr samples = NewPtr(Size(bytes));
    if (!samples) return memFullErr;
    UInt8* s = reinterpret_cast<UInt8*>(samples);
    for (SInt32 y = 0; y < height; ++y) {
        const UInt8* p = reinterpret_cast<const UInt8*>(base) + std::size_t(rowBytes) * std::size_t(y);
        for (SInt32 x = 0; x < width; ++x, p += 4, s += 3) s[0] = p[3], s[1] = p[2], s[2] = p[1];
    }
    // The same clamp as in Init, so the copy loop below matches the network; a request below 2
    // still writes two entries.
    const SInt32 n = std::clamp<SInt32>(colours, 2, kNeuQuantNetworkSize);
    // An image of fewer than 10 pixels yields no sample at this factor, and its palette stays the
    // grey diagonal.
    PrvNeuQuantInit(reinterpret_cast<const UInt8*>(samples), SInt32(bytes), 10, n);
    PrvNeuQuantLearn();
    PrvNeuQuantUnbias();
    std::array<UInt8, 3 * kNeuQuantNetworkSize> map{};
    PrvNeuQuantWriteColourMap(map.data());
    DisposePtr(samples);
    // The network holds blue, green, red: the table gets red, green, blue.
    for (SInt32 i = 0; i < n; ++i) {
        table[3 * i] = map[std::size_t(3 * i + 2)];
        table[3 * i + 1] = map[std::size_t(3 * i + 1)];
        table[3 * i + 2] = map[std::size_t(3 * i)];
    }
    return noErr;
}
