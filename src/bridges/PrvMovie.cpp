#include "bridges/PrvMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/WorkThreads.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/graphics/ImageFiles.h"

namespace {

// Packets read at most for one frame (after the seek to its key frame).
constexpr int kPaketehoechstens = 20000;

void Stille() {
    static const bool einmal = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)einmal;
}

std::string Pfad(const FSSpec& datei) {
    std::string p;
    if (pv::files::SpecToPath(datei, p) != noErr) p.clear();
    return p;
}

bool Groesseerlaubt(SInt32 b, SInt32 h) {
    return b > 0 && h > 0 && b <= kPrvMovieMaxSide && h <= kPrvMovieMaxSide &&
           double(b) * double(h) <= double(pv::graphics::MaxImagePixels());
}

}  // namespace

struct MovieType {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    AVRational zeitbasis{1, 600};
    int64_t start = 0;
    SInt32 breite = 0, hoehe = 0;
    SInt32 dauer = 0;
    SInt32 zeit = 0;
    std::vector<SInt32> bildzeiten;  // the frames' times in 600ths, ascending
};

namespace {

void Schliessen(MovieType* m) {
    if (!m) return;
    if (m->scaler) sws_freeContext(m->scaler);
    if (m->packet) av_packet_free(&m->packet);
    if (m->frame) av_frame_free(&m->frame);
    if (m->codec) avcodec_free_context(&m->codec);
    if (m->format) avformat_close_input(&m->format);
    delete m;
}

SInt32 In600(const MovieType& m, int64_t pts) {
    if (pts == AV_NOPTS_VALUE) return 0;
    return SInt32(std::clamp<int64_t>(av_rescale_q(pts - m.start, m.zeitbasis, AVRational{1, 600}), 0, INT32_MAX));
}

// Opens the file's video stream and its decoder.
OSErr Oeffnen(const std::string& pfad, MovieType*& m) {
    Stille();
    m = new MovieType;
    if (avformat_open_input(&m->format, pfad.c_str(), nullptr, nullptr) < 0) {
        m->format = nullptr;
        Schliessen(m);
        m = nullptr;
        return kPrvMovieNotAMovie;
    }
    m->format->probesize = 5 * 1024 * 1024;
    if (avformat_find_stream_info(m->format, nullptr) < 0) {
        Schliessen(m);
        m = nullptr;
        return kPrvMovieNotAMovie;
    }
    const AVCodec* dekoder = nullptr;
    m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, &dekoder, 0);
    if (m->stream < 0 || !dekoder) {
        Schliessen(m);
        m = nullptr;
        return kPrvMovieNotAMovie;
    }
    AVStream* s = m->format->streams[m->stream];
    m->zeitbasis = s->time_base;
    m->start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    m->codec = avcodec_alloc_context3(dekoder);
    if (!m->codec || avcodec_parameters_to_context(m->codec, s->codecpar) < 0) {
        Schliessen(m);
        m = nullptr;
        return kPrvMovieNotAMovie;
    }
    m->codec->thread_count = 1;
    if (avcodec_open2(m->codec, dekoder, nullptr) < 0) {
        Schliessen(m);
        m = nullptr;
        return kPrvMovieNotAMovie;
    }
    m->breite = s->codecpar->width;
    m->hoehe = s->codecpar->height;
    m->frame = av_frame_alloc();
    m->packet = av_packet_alloc();
    if (!m->frame || !m->packet) {
        Schliessen(m);
        m = nullptr;
        return memFullErr;
    }
    return noErr;
}

// The frame times: read (without decoding) the video packets of the file.
void Bildzeitenlesen(MovieType& m) {
    m.bildzeiten.clear();
    while (av_read_frame(m.format, m.packet) >= 0) {
        if (m.packet->stream_index == m.stream && m.bildzeiten.size() < std::size_t(kPrvMovieMaxFrames)) {
            const int64_t pts = m.packet->pts != AV_NOPTS_VALUE ? m.packet->pts : m.packet->dts;
            m.bildzeiten.push_back(In600(m, pts));
            const SInt32 ende = In600(m, pts + m.packet->duration);
            m.dauer = std::max(m.dauer, ende);
        }
        av_packet_unref(m.packet);
    }
    std::sort(m.bildzeiten.begin(), m.bildzeiten.end());
    if (m.bildzeiten.size() > 1 && m.dauer <= m.bildzeiten.back())
        m.dauer = m.bildzeiten.back() + (m.bildzeiten.back() - m.bildzeiten[m.bildzeiten.size() - 2]);
    av_seek_frame(m.format, m.stream, m.start, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m.codec);
}

// Decodes the frame shown at `zeit` into m.frame. True when one was found.
bool Bilddekodieren(MovieType& m, SInt32 zeit) {
    const int64_t ziel = m.start + av_rescale_q(zeit, AVRational{1, 600}, m.zeitbasis);
    if (av_seek_frame(m.format, m.stream, ziel, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(m.format, m.stream, m.start, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m.codec);
    AVFrame* gefunden = av_frame_alloc();
    if (!gefunden) return false;
    bool hat = false, fertig = false, ende = false;
    for (int n = 0; n < kPaketehoechstens && !fertig;) {
        if (!ende) {
            const int r = av_read_frame(m.format, m.packet);
            if (r < 0) {
                ende = true;
                avcodec_send_packet(m.codec, nullptr);
            } else {
                ++n;
                if (m.packet->stream_index == m.stream) avcodec_send_packet(m.codec, m.packet);
                av_packet_unref(m.packet);
            }
        }
        for (;;) {
            const int r = avcodec_receive_frame(m.codec, m.frame);
            if (r == AVERROR(EAGAIN)) break;
            if (r < 0) {
                fertig = true;
                break;
            }
            const int64_t pts = m.frame->best_effort_timestamp;
            if (hat && pts != AV_NOPTS_VALUE && In600(m, pts) > zeit) {
                fertig = true;
                av_frame_unref(m.frame);
                break;
            }
            av_frame_unref(gefunden);
            av_frame_move_ref(gefunden, m.frame);
            hat = true;
            if (pts != AV_NOPTS_VALUE && In600(m, pts) == zeit) fertig = true;
        }
        if (ende && !fertig) break;
    }
    if (hat) {
        av_frame_unref(m.frame);
        av_frame_move_ref(m.frame, gefunden);
    }
    av_frame_free(&gefunden);
    return hat && m.frame->width > 0 && m.frame->height > 0 && Groesseerlaubt(m.frame->width, m.frame->height);
}

MovieType* Film(Movie film) {
    if (!film || film == reinterpret_cast<Movie>(-1)) return nullptr;
    return *film;
}

}  // namespace

bool PrvIsMovieFile(const FSSpec& datei) {
    const std::string pfad = Pfad(datei);
    if (pfad.empty()) return false;
    Stille();
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, pfad.c_str(), nullptr, nullptr) < 0) return false;
    // Still-image containers are the readers' business.
    const std::string name = f->iformat && f->iformat->name ? f->iformat->name : "";
    bool film = name.find("_pipe") == std::string::npos && name != "image2" && name != "gif" && name != "apng" &&
                name != "webp" && name != "ico" && name != "tty" && name != "bmp" && name.find("mp3") == std::string::npos;
    if (film && avformat_find_stream_info(f, nullptr) >= 0)
        film = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
    else
        film = false;
    avformat_close_input(&f);
    return film;
}

OSErr PrvOpenMovie(const FSSpec& datei, Movie& film, SInt32& breite, SInt32& hoehe) {
    film = nullptr;
    breite = hoehe = 0;
    const std::string pfad = Pfad(datei);
    if (pfad.empty()) return fnfErr;
    MovieType* m = nullptr;
    OSErr status = Oeffnen(pfad, m);
    if (status != noErr) return status;
    if (m->breite <= 0 || m->hoehe <= 0) {
        Schliessen(m);
        return kPrvMovieEmptyBox;
    }
    if (!Groesseerlaubt(m->breite, m->hoehe)) {
        Schliessen(m);
        return kPrvMovieTooLarge;
    }
    Bildzeitenlesen(*m);
    if (m->bildzeiten.empty()) {
        Schliessen(m);
        return kPrvMovieDamaged;
    }
    film = new MovieType*(m);
    breite = m->breite;
    hoehe = m->hoehe;
    return noErr;
}

void PrvDisposeMovie(MovieType**& film) {
    if (film && film != reinterpret_cast<Movie>(-1)) {
        Schliessen(*film);
        delete film;
    }
    film = nullptr;
}

SInt32 PrvMovieDuration(Movie film) {
    const MovieType* m = Film(film);
    return m ? m->dauer : 0;
}

SInt32 PrvMovieFrameCount(Movie film) {
    const MovieType* m = Film(film);
    return m ? SInt32(m->bildzeiten.size()) : 0;
}

SInt32 PrvMovieTrackCount(Movie film) {
    const MovieType* m = Film(film);
    return m && m->format ? SInt32(m->format->nb_streams) : 0;
}

SInt32 PrvMovieTime(Movie film) {
    const MovieType* m = Film(film);
    return m ? m->zeit : 0;
}

void PrvSetMovieTime(Movie film, SInt32 zeit) {
    if (MovieType* m = Film(film)) m->zeit = std::clamp<SInt32>(zeit, 0, std::max<SInt32>(0, m->dauer));
}

SInt32 PrvMovieNextFrameTime(Movie film, SInt32 zeit) {
    const MovieType* m = Film(film);
    if (!m) return 0;
    auto it = std::upper_bound(m->bildzeiten.begin(), m->bildzeiten.end(), zeit);
    return it == m->bildzeiten.end() ? zeit : *it;
}

OSErr PrvMovieFrameToGWorld(Movie film, SInt32 zeit, GWorldPtr ziel) {
    MovieType* m = Film(film);
    if (!m || !ziel || PrvGetPixelDepth(ziel) != 32) return paramErr;
    if (!Bilddekodieren(*m, std::max<SInt32>(0, zeit))) return kPrvMovieDamaged;
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(ziel, &b, &h);
    if (b < 1 || h < 1) return paramErr;
    m->scaler = sws_getCachedContext(m->scaler, m->frame->width, m->frame->height, AVPixelFormat(m->frame->format), b,
                                     h, AV_PIX_FMT_ARGB, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m->scaler) return kPrvMovieDamaged;
    pv::bridges::GWorldLock sperre(ziel);
    uint8_t* zeilen[4] = {reinterpret_cast<uint8_t*>(PrvGetBaseAddr(ziel)), nullptr, nullptr, nullptr};
    int schritte[4] = {int(PrvGetRowBytes(ziel)), 0, 0, 0};
    sws_scale(m->scaler, m->frame->data, m->frame->linesize, 0, m->frame->height, zeilen, schritte);
    av_frame_unref(m->frame);
    return noErr;
}

// ---- Writing

struct PrvMovieWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    AVStream* ton = nullptr;  // the sound track, when one was added
    std::string ziel, temporaer;
    int64_t pts = 0;
    std::deque<SInt32> dauern;  // the durations of the frames sent, in order
    bool fehler = false;
    bool kopfgeschrieben = false;
    std::vector<uint8_t> matte;  // the track matte's rows (width bytes each), when one was given
    SInt32 breite = 0, hoehe = 0;
    AVPixelFormat pixel = AV_PIX_FMT_NONE;  // the coder's pixels
    // Converters of PrvConvertMovieFrame (one per thread converting at once).
    std::mutex umsetzerlock;
    std::vector<SwsContext*> umsetzer;
};

struct PrvMovieFrame {
    AVFrame* frame = nullptr;
};

namespace {

void Schreiberfreigeben(PrvMovieWriter* w) {
    if (!w) return;
    if (w->scaler) sws_freeContext(w->scaler);
    for (SwsContext* u : w->umsetzer) sws_freeContext(u);
    if (w->packet) av_packet_free(&w->packet);
    if (w->frame) av_frame_free(&w->frame);
    if (w->codec) avcodec_free_context(&w->codec);
    if (w->format) {
        if (w->format->pb) avio_closep(&w->format->pb);
        avformat_free_context(w->format);
    }
    delete w;
}

// Sends a frame (nil: the end) and writes the packets that come out.
bool Kodieren(PrvMovieWriter& w, AVFrame* bild) {
    if (avcodec_send_frame(w.codec, bild) < 0) return false;
    for (;;) {
        const int r = avcodec_receive_packet(w.codec, w.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        if (!w.dauern.empty()) {
            w.packet->duration = w.dauern.front();
            w.dauern.pop_front();
        }
        av_packet_rescale_ts(w.packet, w.codec->time_base, w.stream->time_base);
        w.packet->stream_index = w.stream->index;
        const int s = av_write_frame(w.format, w.packet);
        av_packet_unref(w.packet);
        if (s < 0) return false;
    }
}

// Writes the file's head once, before the first sample (a sound track must
// be added before it).
bool Kopfschreiben(PrvMovieWriter& w) {
    if (w.kopfgeschrieben) return true;
    if (w.fehler || avformat_write_header(w.format, nullptr) < 0) {
        w.fehler = true;
        return false;
    }
    w.kopfgeschrieben = true;
    return true;
}

}  // namespace

OSErr PrvCreateMovieWriter(const FSSpec& datei, SInt32 breite, SInt32 hoehe, OSType codectyp, SInt32 qualitaet,
                           SInt32 schluesselbildrate, PrvMovieWriter*& writer) {
    writer = nullptr;
    Stille();
    if (!Groesseerlaubt(breite, hoehe)) return paramErr;
    const std::string ziel = Pfad(datei);
    if (ziel.empty()) return dirNFErr;
    auto* w = new PrvMovieWriter;
    w->ziel = ziel;
    w->breite = breite;
    w->hoehe = hoehe;
    // The partial file: a short hidden name in the target's folder, so that
    // a target of the longest name still has one.
    {
        static std::atomic<unsigned> zaehler{0};
        const std::size_t schnitt = ziel.find_last_of('/');
        const std::string ordner = schnitt == std::string::npos ? "." : ziel.substr(0, schnitt);
        w->temporaer = ordner + "/.pvmovie-" + std::to_string(getpid()) + "-" + std::to_string(++zaehler) + ".part";
    }
    AVCodecID id = AV_CODEC_ID_MJPEG;
    AVPixelFormat pixel = AV_PIX_FMT_YUVJ420P;
    switch (codectyp) {
        case FourCC("rle "): id = AV_CODEC_ID_QTRLE, pixel = AV_PIX_FMT_RGB24; break;
        case FourCC("png "): id = AV_CODEC_ID_PNG, pixel = AV_PIX_FMT_RGB24; break;
        case FourCC("raw "): id = AV_CODEC_ID_RAWVIDEO, pixel = AV_PIX_FMT_RGB24; break;
        default: break;
    }
    if (id == AV_CODEC_ID_MJPEG && ((breite | hoehe) & 1)) pixel = AV_PIX_FMT_YUVJ444P;
    const AVCodec* kodierer = avcodec_find_encoder(id);
    if (!kodierer || avformat_alloc_output_context2(&w->format, nullptr, "mov", w->temporaer.c_str()) < 0 ||
        !w->format) {
        Schreiberfreigeben(w);
        return kPrvMovieNotAMovie;
    }
    w->stream = avformat_new_stream(w->format, nullptr);
    w->codec = avcodec_alloc_context3(kodierer);
    w->frame = av_frame_alloc();
    w->packet = av_packet_alloc();
    if (!w->stream || !w->codec || !w->frame || !w->packet) {
        Schreiberfreigeben(w);
        return memFullErr;
    }
    w->codec->width = breite;
    w->codec->height = hoehe;
    w->codec->pix_fmt = pixel;
    w->pixel = pixel;
    w->codec->time_base = AVRational{1, kPrvMovieTimeScale};
    w->codec->framerate = AVRational{10, 1};
    w->codec->gop_size = schluesselbildrate > 0 ? schluesselbildrate : 1;
    w->codec->thread_count = 1;
    if (id == AV_CODEC_ID_MJPEG) {
        // Every frame is a key frame coded on its own: several frames are
        // coded at once on the work threads, each exactly as alone, and the
        // packets come out in order.
        w->codec->thread_count = std::min(16, pv::threads::Arbeitsthreads());
        w->codec->thread_type = FF_THREAD_FRAME;
        // Quality 0..1023 onto the quantiser scale 31..2.
        const int q = 2 + (1023 - std::clamp<SInt32>(qualitaet, 0, 1023)) * 29 / 1023;
        w->codec->flags |= AV_CODEC_FLAG_QSCALE;
        w->codec->global_quality = FF_QP2LAMBDA * q;
        w->codec->qmin = w->codec->qmax = q;
        w->codec->color_range = AVCOL_RANGE_JPEG;
    }
    if (w->format->oformat->flags & AVFMT_GLOBALHEADER) w->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w->codec, kodierer, nullptr) < 0 ||
        avcodec_parameters_from_context(w->stream->codecpar, w->codec) < 0) {
        Schreiberfreigeben(w);
        return kPrvMovieNotAMovie;
    }
    w->stream->time_base = AVRational{1, kPrvMovieTimeScale};
    w->frame->format = pixel;
    w->frame->width = breite;
    w->frame->height = hoehe;
    if (av_frame_get_buffer(w->frame, 0) < 0) {
        Schreiberfreigeben(w);
        return memFullErr;
    }
    if (avio_open(&w->format->pb, w->temporaer.c_str(), AVIO_FLAG_WRITE) < 0) {
        Schreiberfreigeben(w);
        return ioErr;
    }
    w->scaler = sws_getContext(breite, hoehe, AV_PIX_FMT_ARGB, breite, hoehe, pixel, SWS_BICUBIC, nullptr, nullptr,
                               nullptr);
    if (!w->scaler) {
        PrvCloseMovieWriter(w, false);
        return memFullErr;
    }
    writer = w;
    return noErr;
}

OSErr PrvAddMovieFrame(PrvMovieWriter* w, GWorldPtr bild, SInt32 dauer) {
    if (!w || !bild || w->fehler) return paramErr;
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(bild, &b, &h);
    if (b != w->codec->width || h != w->codec->height || PrvGetPixelDepth(bild) != 32) return paramErr;
    if (!Kopfschreiben(*w)) return ioErr;
    // The coder may still hold the last frame's buffer: a fresh one then (the
    // conversion below fills every byte, so nothing is copied).
    if (!av_frame_is_writable(w->frame)) {
        const int format = w->frame->format;
        av_frame_unref(w->frame);
        w->frame->format = format;
        w->frame->width = w->breite;
        w->frame->height = w->hoehe;
        if (av_frame_get_buffer(w->frame, 0) < 0) return memFullErr;
    }
    {
        pv::bridges::GWorldLock sperre(bild);
        const uint8_t* zeilen[4] = {reinterpret_cast<const uint8_t*>(PrvGetBaseAddr(bild)), nullptr, nullptr, nullptr};
        const int schritte[4] = {int(PrvGetRowBytes(bild)), 0, 0, 0};
        sws_scale(w->scaler, zeilen, schritte, 0, h, w->frame->data, w->frame->linesize);
    }
    w->frame->pts = w->pts;
    w->dauern.push_back(std::max<SInt32>(1, dauer));
    w->frame->pict_type = AV_PICTURE_TYPE_I;
    w->pts += std::max<SInt32>(1, dauer);
    if (!Kodieren(*w, w->frame)) {
        w->fehler = true;
        return ioErr;
    }
    return noErr;
}

PrvMovieFrame* PrvConvertMovieFrame(PrvMovieWriter* w, GWorldPtr bild) {
    if (!w || !bild) return nullptr;
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(bild, &b, &h);
    if (b != w->breite || h != w->hoehe || PrvGetPixelDepth(bild) != 32) return nullptr;
    auto* f = new (std::nothrow) PrvMovieFrame;
    if (!f) return nullptr;
    f->frame = av_frame_alloc();
    if (!f->frame) {
        PrvDisposeMovieFrame(f);
        return nullptr;
    }
    f->frame->format = w->pixel;
    f->frame->width = w->breite;
    f->frame->height = w->hoehe;
    if (av_frame_get_buffer(f->frame, 0) < 0) {
        PrvDisposeMovieFrame(f);
        return nullptr;
    }
    // A converter of the writer's settings (those of its own one) that no
    // other thread uses meanwhile.
    SwsContext* u = nullptr;
    {
        std::lock_guard<std::mutex> sperre(w->umsetzerlock);
        if (!w->umsetzer.empty()) {
            u = w->umsetzer.back();
            w->umsetzer.pop_back();
        }
    }
    if (!u) u = sws_getContext(b, h, AV_PIX_FMT_ARGB, b, h, w->pixel, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!u) {
        PrvDisposeMovieFrame(f);
        return nullptr;
    }
    {
        pv::bridges::GWorldLock sperre(bild);
        const uint8_t* zeilen[4] = {reinterpret_cast<const uint8_t*>(PrvGetBaseAddr(bild)), nullptr, nullptr, nullptr};
        const int schritte[4] = {int(PrvGetRowBytes(bild)), 0, 0, 0};
        sws_scale(u, zeilen, schritte, 0, h, f->frame->data, f->frame->linesize);
    }
    {
        std::lock_guard<std::mutex> sperre(w->umsetzerlock);
        try {
            w->umsetzer.push_back(u);
            u = nullptr;
        } catch (...) {
        }
    }
    if (u) sws_freeContext(u);
    return f;
}

OSErr PrvAddConvertedMovieFrame(PrvMovieWriter* w, PrvMovieFrame*& f, SInt32 dauer) {
    struct Ende {
        PrvMovieFrame*& f;
        ~Ende() { PrvDisposeMovieFrame(f); }
    } ende{f};
    if (!w || !f || !f->frame || w->fehler) return paramErr;
    if (!Kopfschreiben(*w)) return ioErr;
    f->frame->pts = w->pts;
    w->dauern.push_back(std::max<SInt32>(1, dauer));
    f->frame->pict_type = AV_PICTURE_TYPE_I;
    w->pts += std::max<SInt32>(1, dauer);
    if (!Kodieren(*w, f->frame)) {
        w->fehler = true;
        return ioErr;
    }
    return noErr;
}

void PrvDisposeMovieFrame(PrvMovieFrame*& f) {
    if (!f) return;
    if (f->frame) av_frame_free(&f->frame);
    delete f;
    f = nullptr;
}

// ---- The track matte

namespace {

uint32_t Liesbe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void Setzebe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// The 'matt' atom: a 'kmat' atom of version 0 with an image description
// of uncompressed 8-bit grey (depth 40) and the rows.
std::vector<uint8_t> Matteatom(const std::vector<uint8_t>& zeilen, SInt32 breite, SInt32 hoehe) {
    pv::bytes::ByteWriter w;
    w.u32be(0);  // the 'matt' atom's size, patched below
    w.fourcc(FourCC("matt"));
    w.u32be(0);  // the 'kmat' atom's size
    w.fourcc(FourCC("kmat"));
    w.u32be(0);  // version and flags
    w.u32be(86);
    w.fourcc(FourCC("raw "));
    w.zeros(6);
    w.u16be(1);  // data reference index
    w.u16be(0);  // version
    w.u16be(0);  // revision
    w.u32be(0);  // vendor
    w.u32be(0);  // temporal quality
    w.u32be(0);  // spatial quality
    w.u16be(UInt16(breite));
    w.u16be(UInt16(hoehe));
    w.u32be(72u << 16);
    w.u32be(72u << 16);
    w.u32be(UInt32(zeilen.size()));
    w.u16be(1);  // frame count
    w.pstring("Grey");
    w.zeros(27);
    w.u16be(40);      // 8-bit grey
    w.u16be(0xFFFF);  // no colour table
    w.bytes(zeilen.data(), zeilen.size());
    w.patchU32be(0, UInt32(w.size()));
    w.patchU32be(8, UInt32(w.size() - 8));
    return w.take();
}

// The child atom of `typ` inside [anfang, ende) of `b`: its offset, or
// npos. Atoms with 64-bit or open sizes are not walked.
std::size_t Kindatom(const std::vector<uint8_t>& b, std::size_t anfang, std::size_t ende, const char* typ) {
    std::size_t i = anfang;
    while (i + 8 <= ende) {
        const uint32_t groesse = Liesbe32(&b[i]);
        if (groesse < 8 || i + groesse > ende) return std::string::npos;
        if (std::memcmp(&b[i + 4], typ, 4) == 0) return i;
        i += groesse;
    }
    return std::string::npos;
}

// Puts the matte into the first track of the finished file. The movie atom
// is the file's last atom (the muxer writes it after the media), so growing
// it moves no media data; any other layout is left alone as unexpected.
bool Matteeinfuegen(const std::string& pfad, const std::vector<uint8_t>& zeilen, SInt32 breite, SInt32 hoehe) {
    std::FILE* f = std::fopen(pfad.c_str(), "r+b");
    if (!f) return false;
    bool ok = false;
    std::error_code e;
    const auto laenge = std::filesystem::file_size(pfad, e);
    uint64_t pos = 0, moov = UINT64_MAX;
    while (!e && pos + 8 <= laenge) {
        uint8_t kopf[8];
        if (std::fseek(f, long(pos), SEEK_SET) != 0 || std::fread(kopf, 1, 8, f) != 8) break;
        const uint32_t groesse = Liesbe32(kopf);
        if (groesse < 8) break;  // 64-bit or open sizes: not ours to change
        if (std::memcmp(kopf + 4, "moov", 4) == 0 && pos + groesse == laenge) moov = pos;
        pos += groesse;
    }
    if (moov != UINT64_MAX) {
        std::vector<uint8_t> b(std::size_t(laenge - moov));
        if (std::fseek(f, long(moov), SEEK_SET) == 0 && std::fread(b.data(), 1, b.size(), f) == b.size()) {
            const std::size_t trak = Kindatom(b, 8, b.size(), "trak");
            const std::size_t tkhd =
                trak == std::string::npos ? trak : Kindatom(b, trak + 8, trak + Liesbe32(&b[trak]), "tkhd");
            if (tkhd != std::string::npos) {
                const std::vector<uint8_t> matt = Matteatom(zeilen, breite, hoehe);
                b.insert(b.begin() + std::ptrdiff_t(tkhd + Liesbe32(&b[tkhd])), matt.begin(), matt.end());
                Setzebe32(&b[trak], uint32_t(Liesbe32(&b[trak]) + matt.size()));
                Setzebe32(&b[0], uint32_t(b.size()));
                ok = std::fseek(f, long(moov), SEEK_SET) == 0 && std::fwrite(b.data(), 1, b.size(), f) == b.size();
            }
        }
    }
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace

OSErr PrvSetMovieMatte(PrvMovieWriter* w, GWorldPtr matte) {
    if (!w || !matte || PrvGetPixelDepth(matte) != 8) return paramErr;
    Rect r{};
    PrvGetGWorldBounds(matte, &r);
    if (r.right - r.left != w->breite || r.bottom - r.top != w->hoehe) return paramErr;
    pv::bridges::GWorldLock sperre(matte);
    const auto* basis = reinterpret_cast<const uint8_t*>(PrvGetBaseAddr(matte));
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(matte));
    w->matte.resize(std::size_t(w->breite) * std::size_t(w->hoehe));
    for (SInt32 y = 0; y < w->hoehe; ++y)
        std::memcpy(&w->matte[std::size_t(y) * std::size_t(w->breite)], basis + std::size_t(y) * zeilenbytes,
                    std::size_t(w->breite));
    return noErr;
}

OSErr PrvCloseMovieWriter(PrvMovieWriter*& w, bool behalten) {
    if (!w) return paramErr;
    if (behalten && !w->fehler) Kopfschreiben(*w);
    bool ok = !w->fehler && behalten && w->kopfgeschrieben;
    if (ok) ok = Kodieren(*w, nullptr);
    if (w->kopfgeschrieben && av_write_trailer(w->format) < 0) ok = false;
    if (w->format && w->format->pb && avio_closep(&w->format->pb) < 0) ok = false;
    if (ok && !w->matte.empty()) ok = Matteeinfuegen(w->temporaer, w->matte, w->breite, w->hoehe);
    const std::string temporaer = w->temporaer, ziel = w->ziel;
    Schreiberfreigeben(w);
    w = nullptr;
    std::error_code e;
    if (ok) {
        std::filesystem::rename(temporaer, ziel, e);
        if (!e) return noErr;
    }
    std::filesystem::remove(temporaer, e);
    return ok ? ioErr : (behalten ? ioErr : noErr);
}

// ---- The sound track

namespace {

// One sample of a decoded frame as a 16-bit value.
int16_t Tonwert(const AVFrame& f, AVSampleFormat format, int kanal, int i) {
    const bool planar = av_sample_fmt_is_planar(format);
    const int kanaele = f.ch_layout.nb_channels;
    const uint8_t* ebene = f.extended_data[planar ? kanal : 0];
    const int index = planar ? i : i * kanaele + kanal;
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8: return int16_t((int(ebene[index]) - 128) << 8);
        case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(ebene)[index];
        case AV_SAMPLE_FMT_S32: return int16_t(reinterpret_cast<const int32_t*>(ebene)[index] >> 16);
        case AV_SAMPLE_FMT_S64: return int16_t(reinterpret_cast<const int64_t*>(ebene)[index] >> 48);
        case AV_SAMPLE_FMT_FLT:
            return int16_t(std::lround(std::clamp(reinterpret_cast<const float*>(ebene)[index], -1.0f, 1.0f) * 32767));
        case AV_SAMPLE_FMT_DBL:
            return int16_t(std::lround(std::clamp(reinterpret_cast<const double*>(ebene)[index], -1.0, 1.0) * 32767));
        default: return 0;
    }
}

// Decodes the file's first sound stream as interleaved 16-bit samples of at
// most two channels, at most `hoechstens` samples a channel. False when the
// file holds no sound the libraries can decode.
bool Tonlesen(const std::string& pfad, int64_t hoechstensdauer600, std::vector<int16_t>& proben, int& rate,
              int& kanaele) {
    proben.clear();
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, pfad.c_str(), nullptr, nullptr) < 0) return false;
    const AVCodec* dekoder = nullptr;
    AVCodecContext* c = nullptr;
    AVFrame* bild = av_frame_alloc();
    AVPacket* paket = av_packet_alloc();
    int strom = -1;
    bool ok = bild && paket && avformat_find_stream_info(f, nullptr) >= 0 &&
              (strom = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, &dekoder, 0)) >= 0 && dekoder &&
              (c = avcodec_alloc_context3(dekoder)) != nullptr &&
              avcodec_parameters_to_context(c, f->streams[strom]->codecpar) >= 0 && avcodec_open2(c, dekoder, nullptr) >= 0 &&
              c->sample_rate > 0 && c->sample_rate <= 384000 && c->ch_layout.nb_channels > 0;
    if (ok) {
        rate = c->sample_rate;
        kanaele = std::min(2, c->ch_layout.nb_channels);
        const int64_t hoechstens = av_rescale(std::max<int64_t>(0, hoechstensdauer600), rate, kPrvMovieTimeScale);
        bool ende = false, voll = false;
        while (!voll) {
            if (!ende) {
                if (av_read_frame(f, paket) < 0) {
                    ende = true;
                    avcodec_send_packet(c, nullptr);
                } else {
                    if (paket->stream_index == strom) avcodec_send_packet(c, paket);
                    av_packet_unref(paket);
                }
            }
            int r = 0;
            while ((r = avcodec_receive_frame(c, bild)) >= 0) {
                const int kanaeledesbilds = bild->ch_layout.nb_channels;
                for (int i = 0; i < bild->nb_samples && !voll; ++i) {
                    for (int k = 0; k < kanaele; ++k)
                        proben.push_back(Tonwert(*bild, AVSampleFormat(bild->format), std::min(k, kanaeledesbilds - 1), i));
                    voll = int64_t(proben.size() / kanaele) >= hoechstens;
                }
                av_frame_unref(bild);
            }
            if (ende && r != AVERROR(EAGAIN)) break;
        }
    }
    av_packet_free(&paket);
    av_frame_free(&bild);
    avcodec_free_context(&c);
    avformat_close_input(&f);
    return ok && !proben.empty();
}

}  // namespace

bool PrvDecodeSound(const FSSpec& file, SInt32 maxLength, std::vector<SInt16>& samples, SInt32& rate,
                    SInt32& channels) {
    Stille();
    const std::string pfad = Pfad(file);
    int r = 0, k = 0;
    std::vector<int16_t> proben;
    if (pfad.empty() || !Tonlesen(pfad, maxLength, proben, r, k)) return false;
    samples.assign(proben.begin(), proben.end());
    rate = r;
    channels = k;
    return true;
}

OSErr PrvAddMovieSound(PrvMovieWriter* w, const FSSpec& ton, SInt32 laenge) {
    if (!w || w->fehler || w->kopfgeschrieben || w->ton) return paramErr;
    const std::string pfad = Pfad(ton);
    std::vector<int16_t> proben;
    int rate = 0, kanaele = 0;
    if (pfad.empty() || laenge <= 0 || !Tonlesen(pfad, laenge, proben, rate, kanaele)) return noErr;
    const AVCodec* kodierer = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    AVCodecContext* c = kodierer ? avcodec_alloc_context3(kodierer) : nullptr;
    if (!c) return noErr;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, kanaele);
    c->time_base = AVRational{1, rate};
    AVStream* s = nullptr;
    bool ok = avcodec_open2(c, kodierer, nullptr) >= 0 && (s = avformat_new_stream(w->format, nullptr)) != nullptr &&
              avcodec_parameters_from_context(s->codecpar, c) >= 0;
    avcodec_free_context(&c);
    if (!ok) return noErr;
    s->time_base = AVRational{1, rate};
    w->ton = s;
    if (!Kopfschreiben(*w)) return ioErr;
    // The samples in pieces of a tenth of a second.
    const std::size_t stueck = std::size_t(std::max(1, rate / 10)) * std::size_t(kanaele);
    AVPacket* paket = av_packet_alloc();
    if (!paket) return memFullErr;
    for (std::size_t i = 0; i < proben.size() && ok; i += stueck) {
        const std::size_t n = std::min(stueck, proben.size() - i);
        if (av_new_packet(paket, int(n * 2)) < 0) {
            ok = false;
            break;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const uint16_t v = uint16_t(proben[i + k]);
            paket->data[2 * k] = uint8_t(v);
            paket->data[2 * k + 1] = uint8_t(v >> 8);
        }
        paket->pts = paket->dts = int64_t(i / kanaele);
        paket->duration = int64_t(n / kanaele);
        paket->stream_index = s->index;
        paket->flags |= AV_PKT_FLAG_KEY;
        ok = av_write_frame(w->format, paket) >= 0;
        av_packet_unref(paket);
    }
    av_packet_free(&paket);
    if (!ok) {
        w->fehler = true;
        return ioErr;
    }
    return noErr;
}

// ---- Controllers

struct ComponentInstanceRecord {
    Movie film = nullptr;
};

MovieController PrvNewMovieController(Movie film) {
    if (!Film(film)) return nullptr;
    return new ComponentInstanceRecord{film};
}

void PrvDisposeMovieController(MovieController& controller) {
    delete controller;
    controller = nullptr;
}
