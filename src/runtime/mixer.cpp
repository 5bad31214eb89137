#include "runtime/mixer.h"

#include <algorithm>
#include <cstring>

#include "runtime/mixer_kernels.h"
#include "runtime/mixer_stream.h"

namespace {
// The mix is rendered in chunks of this many frames: the scratch a voice is
// resampled into fits the first-level cache.
constexpr int CHUNK = 256;
}  // namespace

Mixer::Mixer() : scratch(2 * CHUNK + 8) {
    queued.reserve(1024);
    applying.reserve(1024);
    for (auto& s : streams) s = std::make_unique<MixerStream>();
}

Mixer::~Mixer() {
    clear();
    for (Voice* v : spare) delete v;
}

// ---- game thread -------------------------------------------------------------

// Voices are recycled on the game thread: a wave of ship spawns then costs no
// allocation and touches no fresh memory.
Voice* Mixer::create_voice(std::shared_ptr<const Samples> samples) {
    Voice* v;
    if (spare.empty()) {
        v = new Voice;
    } else {
        v = spare.back();
        spare.pop_back();
    }
    v->samples = std::move(samples);
    ++liveVoices;
    return v;
}

void Mixer::recycle(Voice* v) {
    --liveVoices;
    v->samples.reset();
    v->playSerial = 0;
    v->handedOver = v->commandedPlaying = false;
    v->endedSerial.store(0, std::memory_order_relaxed);
    v->serial = 0;
    v->pos = v->step = 0;
    v->rampLeft = 0;
    v->playing = v->loop = v->releaseWhenDone = false;
    v->prev = v->next = v->retireNext = nullptr;
    spare.push_back(v);
}

void Mixer::reserve_voices(size_t n) {
    while (spare.size() < n) spare.push_back(new Voice);
}

void Mixer::send(const Command& c) {
    c.voice->handedOver = true;
    std::lock_guard<std::mutex> guard(queueLock);
    queued.push_back(c);
}

// 16-bit sources are kept as integers; their scale rides on the gain.
static float source_scale(const Voice* v) { return v->samples->is_float() ? 1.0f : 1.0f / 32768.0f; }

void Mixer::play(Voice* v, bool loop, float gainL, float gainR, int rate) {
    float k = source_scale(v);
    v->playSerial++;
    v->commandedPlaying = true;
    send({Op::Play, loop, v, {gainL * k, gainR * k}, mixer_step(rate)});
}

void Mixer::stop(Voice* v) {
    v->commandedPlaying = false;
    send({Op::Stop, false, v, {0, 0}, 0});
}

void Mixer::set_gain(Voice* v, float gainL, float gainR) {
    float k = source_scale(v);
    send({Op::Gain, false, v, {gainL * k, gainR * k}, 0});
}

void Mixer::set_rate(Voice* v, int rate) { send({Op::Rate, false, v, {0, 0}, mixer_step(rate)}); }

void Mixer::destroy(Voice* v) {
    if (!v->handedOver) {
        recycle(v);
        return;
    }
    send({Op::Destroy, false, v, {0, 0}, 0});
}

void Mixer::release_when_done(Voice* v) {
    if (!v->handedOver) {
        destroy(v);
        return;
    }
    send({Op::Release, false, v, {0, 0}, 0});
}

bool Mixer::is_playing(const Voice* v) const {
    return v->commandedPlaying && v->endedSerial.load(std::memory_order_acquire) != v->playSerial;
}

void Mixer::collect() {
    if (!retired.load(std::memory_order_relaxed)) return;
    Voice* v = retired.exchange(nullptr, std::memory_order_acquire);
    while (v) {
        Voice* next = v->retireNext;
        recycle(v);
        v = next;
    }
}

void Mixer::clear() {
    apply_commands();
    while (playingHead) {
        Voice* v = playingHead;
        unlink(v);
        v->playing = false;
        if (v->releaseWhenDone) retire(v);
    }
    collect();
}

// ---- audio thread ------------------------------------------------------------

void Mixer::link(Voice* v) {
    v->prev = nullptr;
    v->next = playingHead;
    if (playingHead) playingHead->prev = v;
    playingHead = v;
}

void Mixer::unlink(Voice* v) {
    if (v->prev) v->prev->next = v->next;
    else playingHead = v->next;
    if (v->next) v->next->prev = v->prev;
    v->prev = v->next = nullptr;
}

void Mixer::retire(Voice* v) {
    Voice* head = retired.load(std::memory_order_relaxed);
    do v->retireNext = head;
    while (!retired.compare_exchange_weak(head, v, std::memory_order_release, std::memory_order_relaxed));
}

void Mixer::apply_commands() {
    {
        std::lock_guard<std::mutex> guard(queueLock);
        if (queued.empty()) return;
        queued.swap(applying);
    }
    for (const Command& c : applying) apply(c);
    applying.clear();
}

void Mixer::apply(const Command& c) {
    Voice* v = c.voice;
    switch (c.op) {
    case Op::Play:
        if (!v->playing) link(v);
        v->playing = true;
        v->loop = c.loop;
        v->pos = 0;
        v->step = c.step;
        v->serial++;
        v->target[0] = c.gain[0];
        v->target[1] = c.gain[1];
        v->delta[0] = v->delta[1] = 0;
        v->rampLeft = 0;
        break;
    case Op::Stop:
        if (v->playing) unlink(v);
        v->playing = false;
        v->pos = 0;
        break;
    case Op::Gain:
        if (!v->playing) {
            v->target[0] = c.gain[0];
            v->target[1] = c.gain[1];
            break;
        }
        for (int ch = 0; ch < 2; ++ch) {
            float now = v->target[ch] - v->delta[ch] * static_cast<float>(v->rampLeft);
            v->target[ch] = c.gain[ch];
            v->delta[ch] = (c.gain[ch] - now) / static_cast<float>(RAMP_FRAMES);
        }
        v->rampLeft = RAMP_FRAMES;
        break;
    case Op::Rate: v->step = c.step; break;
    case Op::Destroy:
        if (v->playing) unlink(v);
        v->playing = false;
        retire(v);
        break;
    case Op::Release:
        if (!v->playing) {
            retire(v);
            break;
        }
        // Played to its end, never cut: a loop finishes the pass it is in.
        v->releaseWhenDone = true;
        v->loop = false;
        break;
    }
}

void Mixer::finish_voice(Voice* v) {
    unlink(v);
    v->playing = false;
    v->endedSerial.store(v->serial, std::memory_order_release);
    if (v->releaseWhenDone) retire(v);
}

void Mixer::render_voice(Voice* v, float* out, int frames) {
    const Samples& s = *v->samples;
    int done = 0;
    while (done < frames) {
        int n = frames - done;
        if (v->rampLeft > 0) n = std::min(n, v->rampLeft);
        bool ended = false;
        bool silent = v->target[0] == 0 && v->target[1] == 0 && v->delta[0] == 0 && v->delta[1] == 0;
        int got = n;
        if (silent) {
            advance_silent(s, v->pos, v->step, v->loop, n, ended);
        } else {
            got = resample(s, v->pos, v->step, v->loop, scratch.data(), n, ended);
            float* o = out + 2 * done;
            if (s.channels == 1) add_mono(scratch.data(), got, o, v->target, v->delta, v->rampLeft);
            else add_stereo(scratch.data(), got, o, v->target, v->delta, v->rampLeft);
        }
        if (v->rampLeft > 0) {
            v->rampLeft -= got;
            if (v->rampLeft <= 0) {
                v->rampLeft = 0;
                v->delta[0] = v->delta[1] = 0;
            }
        }
        done += got;
        if (ended) {
            finish_voice(v);
            return;
        }
    }
}

void Mixer::mix(float* out, int frames) {
    apply_commands();
    for (int at = 0; at < frames; at += CHUNK) {
        int n = std::min(CHUNK, frames - at);
        float* o = out + 2 * at;
        std::memset(o, 0, sizeof(float) * 2 * static_cast<size_t>(n));
        for (Voice* v = playingHead; v;) {
            Voice* next = v->next;  // the voice may leave the list as it ends
            render_voice(v, o, n);
            v = next;
        }
        for (auto& s : streams) s->mix(o, n);
        saturate(o, 2 * n);
    }
}

// ---- streams (any thread) ----------------------------------------------------

MixerStream* Mixer::stream(int id) {
    if (id < 1 || id > MAX_STREAMS) return nullptr;
    return streams[id - 1].get();
}

int Mixer::stream_open(int rate, int channels) {
    for (int i = 0; i < MAX_STREAMS; ++i)
        if (streams[i]->open(rate, channels)) return i + 1;
    return 0;
}

int Mixer::stream_write(int id, const int16_t* samples, int frames) {
    MixerStream* s = stream(id);
    return s ? s->write(samples, frames) : 0;
}

int Mixer::stream_flush(int id) {
    MixerStream* s = stream(id);
    if (!s || !s->is_open()) return 0;
    s->flush();
    return 1;
}

int Mixer::stream_pending(int id) {
    MixerStream* s = stream(id);
    return s ? s->pending() : 0;
}

void Mixer::stream_close(int id) {
    if (MixerStream* s = stream(id)) s->close();
}
