#include "runtime/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/mixer_kernels.h"
#include "runtime/mixer_sinc.h"
#include "runtime/mixer_stream.h"

namespace {
// The mix is rendered in chunks of this many frames: the scratch a voice is
// resampled into fits the first-level cache.
constexpr int CHUNK = 256;
// A first sample closer to zero than this (-54 dBFS) counts as at rest.
constexpr float AT_REST = 1.0f / 512.0f;
// The duck: at least -12 dB, reached with a 5 ms time constant (95 % in
// 15 ms), let go with a 120 ms one (95 % in about 360 ms), so it opens
// between sentences but not between words. When the game is loud against
// the speech it goes deeper, down to -30 dB, to keep the game's power 20 dB
// under the speech's: a status report in a full field is heard too.
constexpr float DUCK_GAIN = 0.2511886f, DUCK_FLOOR = 0.0316228f;
constexpr float DUCK_MARGIN = 0.1f;  // -20 dB in amplitude
// Once a run of speech has its depth, the duck holds it: it goes deeper
// only where the game would come within 18 dB of the speech, and no
// further than that, and it never lifts before the speech is over.
// Refitted to every shot and explosion at 20 dB, it would swing a median 3
// to 4 dB through a report's words.
constexpr float DUCK_KEEP = 0.1258925f;  // -18 dB in amplitude
constexpr float DUCK_ATTACK_S = 0.005f, DUCK_RELEASE_S = 0.120f;
// The duck is held this long after the speech stops, so the game does not
// rush back over the fading end of the last word.
constexpr int DUCK_HOLD_FRAMES = MIXER_RATE / 4;
// The speech's power is followed quickly up (10 ms) and slowly down
// (250 ms), so a pause in a word does not open the duck. The game's is
// followed more slowly (50 ms up, 1 s down): fitted to every shot and
// explosion, the duck would swing 5 to 10 dB through a report, and the game
// would pump between the words.
constexpr float POWER_ATTACK_S = 0.010f, POWER_RELEASE_S = 0.250f;
constexpr float GAME_POWER_ATTACK_S = 0.050f, GAME_POWER_RELEASE_S = 1.0f;
// The speech the duck is fitted to includes what is written and not yet
// played, this far ahead: the duck has the report's level before its first
// syllable sounds (fitted to the silence before it, the game would fall to
// the floor and come back up as the voice begins), and a pause between words
// with the next word already in the stream does not deepen it.
constexpr double SPEECH_AHEAD_S = 1.0;
}  // namespace

void Mixer::prepare() { sinc_init(); }

Mixer::Mixer() : scratch(2 * CHUNK + 8) {
    prepare();  // here, so the audio thread only reads the tables
    for (auto& b : buses) b.assign(2 * CHUNK, 0.0f);
    for (auto& t : busTarget) t.store(1.0f);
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
    v->tail = Voice::Tail{};
    v->playing = v->linked = v->loop = v->releaseWhenDone = v->destroyed = false;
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
        v->playing = false;
        v->tail.left = 0;
        settle(v);
    }
    collect();
    // The next device starts from quiet: no duck, no gain reduction held.
    duck = duckDepth = 1.0f;
    gamePower = speechPower = 0.0f;
    quietFrames = DUCK_HOLD_FRAMES;
    holdGain = voicesHeld.load(std::memory_order_relaxed) ? 0.0f : 1.0f;
    gameGain = busNow[BUS_GAME];
    speechGain = busNow[BUS_SPEECH];
    limiter = Limiter{};
}

// ---- audio thread ------------------------------------------------------------

void Mixer::link(Voice* v) {
    if (v->linked) return;
    v->linked = true;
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
    v->linked = false;
}

// The play being rendered becomes the tail, fading out from the gain it has
// now. A tail still fading from before is cut: two restarts within 4 ms.
void Mixer::start_tail(Voice* v) {
    if (!v->playing || v->pos == 0) return;  // nothing heard yet: nothing to fade
    Voice::Tail& t = v->tail;
    for (int ch = 0; ch < 2; ++ch) t.gain[ch] = v->target[ch] - v->delta[ch] * static_cast<float>(v->rampLeft);
    t.left = t.gain[0] == 0 && t.gain[1] == 0 ? 0 : FADE_FRAMES;
    t.pos = v->pos;
    t.step = v->step;
    t.loop = v->loop;
}

// A voice with nothing left to render leaves the list, and is let go if its
// owner has already given it up.
void Mixer::settle(Voice* v) {
    if (v->playing || v->tail.left > 0) return;
    if (v->linked) unlink(v);
    if (v->destroyed || v->releaseWhenDone) retire(v);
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

// Whether the first frame of a source is loud enough that starting on it
// would click.
static bool starts_off_rest(const Samples& s) {
    if (s.frames == 0) return false;
    for (int ch = 0; ch < s.channels; ++ch) {
        float x = s.is_float() ? s.pcmFloat[static_cast<size_t>(ch)] : s.pcm16[static_cast<size_t>(ch)] / 32768.0f;
        if (std::fabs(x) > AT_REST) return true;
    }
    return false;
}

void Mixer::apply_play(Voice* v, const Command& c) {
    start_tail(v);
    link(v);
    v->playing = true;
    v->loop = c.loop;
    v->pos = 0;
    v->step = c.step;
    v->serial++;
    v->target[0] = c.gain[0];
    v->target[1] = c.gain[1];
    v->delta[0] = v->delta[1] = 0;
    v->rampLeft = 0;
    if (starts_off_rest(*v->samples)) {
        // Fade in: the glide from silence, over FADE_FRAMES.
        for (int ch = 0; ch < 2; ++ch) v->delta[ch] = c.gain[ch] / static_cast<float>(FADE_FRAMES);
        v->rampLeft = FADE_FRAMES;
    }
}

void Mixer::apply_gain(Voice* v, const Command& c) {
    if (!v->playing) {
        v->target[0] = c.gain[0];
        v->target[1] = c.gain[1];
        return;
    }
    for (int ch = 0; ch < 2; ++ch) {
        float now = v->target[ch] - v->delta[ch] * static_cast<float>(v->rampLeft);
        v->target[ch] = c.gain[ch];
        v->delta[ch] = (c.gain[ch] - now) / static_cast<float>(RAMP_FRAMES);
    }
    v->rampLeft = RAMP_FRAMES;
}

void Mixer::apply(const Command& c) {
    Voice* v = c.voice;
    switch (c.op) {
    case Op::Play: apply_play(v, c); break;
    case Op::Stop:
        start_tail(v);
        v->playing = false;
        v->pos = 0;
        settle(v);
        break;
    case Op::Gain: apply_gain(v, c); break;
    case Op::Rate: v->step = c.step; break;
    case Op::Destroy:
        start_tail(v);
        v->playing = false;
        v->destroyed = true;
        settle(v);
        break;
    case Op::Release:
        // Played to its end, never cut: a loop finishes the pass it is in.
        v->releaseWhenDone = true;
        v->loop = false;
        settle(v);
        break;
    }
}

void Mixer::finish_voice(Voice* v) {
    v->playing = false;
    v->endedSerial.store(v->serial, std::memory_order_release);
}

void Mixer::render_voice(Voice* v, float* out, int frames) {
    if (v->tail.left > 0) render_tail(v, out, frames);
    if (v->playing) render_play(v, out, frames);
    settle(v);
}

// The cut-off play, on a straight line from its gain down to silence.
void Mixer::render_tail(Voice* v, float* out, int frames) {
    Voice::Tail& t = v->tail;
    const Samples& s = *v->samples;
    bool ended = false;
    int n = std::min(frames, t.left);
    const float zero[2] = {0, 0};
    const float delta[2] = {-t.gain[0] / FADE_FRAMES, -t.gain[1] / FADE_FRAMES};
    int got = resample_add(s, t.pos, t.step, t.loop, {zero, delta, t.left}, out, n, scratch.data(), ended);
    t.left = ended ? 0 : t.left - got;
}

void Mixer::render_play(Voice* v, float* out, int frames) {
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
            got = resample_add(s, v->pos, v->step, v->loop, {v->target, v->delta, v->rampLeft}, out + 2 * done, n,
                               scratch.data(), ended);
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

// Moves `now` toward `target` by the share a time constant of `seconds`
// gives `frames` frames; close enough counts as there, so unity is exact.
static float approach(float now, float target, float seconds, int frames) {
    float k = std::exp(-static_cast<float>(frames) / (seconds * static_cast<float>(Mixer::RATE)));
    float next = target + (now - target) * k;
    return std::fabs(next - target) < 1e-5f ? target : next;
}

static float follow(float now, float power, int frames, float attack = POWER_ATTACK_S,
                    float release = POWER_RELEASE_S) {
    return approach(now, power, power > now ? attack : release, frames);
}

// The duck that keeps the game 20 dB under the speech: -12 dB, or deeper
// while the game's power is within 20 dB of the stream speech's, down to
// -30 dB (speech from outside is not seen, so it gets the plain duck); and
// in `kept` the one that keeps it 18 dB under. Follows the buses' powers,
// so it is called once a chunk.
float Mixer::duck_fit(int frames, float& kept) {
    gamePower = follow(gamePower, busNow[BUS_GAME] * busNow[BUS_GAME] * mean_square(buses[BUS_GAME].data(), 2 * frames), frames,
                       GAME_POWER_ATTACK_S, GAME_POWER_RELEASE_S);
    speechPower = follow(speechPower, busNow[BUS_SPEECH] * busNow[BUS_SPEECH] * mean_square(buses[BUS_SPEECH].data(), 2 * frames), frames);
    float ahead = 0.0f;
    for (auto& s : streams) ahead = std::max(ahead, s->power_ahead(SPEECH_AHEAD_S));
    float speech = std::max(speechPower, busNow[BUS_SPEECH] * busNow[BUS_SPEECH] * ahead);
    kept = DUCK_GAIN;
    if (speech < 1e-8f || gamePower <= 0.0f) return DUCK_GAIN;
    float ratio = std::sqrt(speech / gamePower);
    kept = std::clamp(DUCK_KEEP * ratio, DUCK_FLOOR, DUCK_GAIN);
    return std::clamp(DUCK_MARGIN * ratio, DUCK_FLOOR, DUCK_GAIN);
}

// The buses' volumes (and the duck) glide across the chunk from where the
// last one ended; with both at unity the sum is exactly the voices' own.
void Mixer::mix_buses(float* out, int frames, bool speaking) {
    for (int b = 0; b < 2; ++b)
        busNow[b] = approach(busNow[b], busTarget[b].load(std::memory_order_relaxed), 0.010f, frames);
    quietFrames = speaking ? 0 : std::min(quietFrames + frames, DUCK_HOLD_FRAMES);
    bool ducking = quietFrames < DUCK_HOLD_FRAMES && duckOn.load(std::memory_order_relaxed);
    float kept;
    float fitted = duck_fit(frames, kept);
    if (!ducking) duckDepth = 1.0f;
    else duckDepth = duckDepth >= 1.0f ? fitted : std::min(duckDepth, kept);
    float seconds = ducking && duckDepth < duck ? DUCK_ATTACK_S : DUCK_RELEASE_S;
    duck = approach(duck, duckDepth, seconds, frames);
    float game = busNow[BUS_GAME] * duck, speech = busNow[BUS_SPEECH];
    scale_glide(buses[BUS_GAME].data(), frames, gameGain, game);
    scale_glide(buses[BUS_SPEECH].data(), frames, speechGain, speech);
    gameGain = game;
    speechGain = speech;
    if (tap) tap(tapUser, buses[BUS_GAME].data(), buses[BUS_SPEECH].data(), frames);
    add_buses(buses[BUS_GAME].data(), buses[BUS_SPEECH].data(), out, 2 * frames);
}

// Holding the voices (a pause) fades them out over FADE_FRAMES before they
// stop moving, and letting them go fades them back in from where they
// stood: either edge as a step would click. Between the edges the game
// bus is exactly the voices' own.
void Mixer::render_voices(int frames) {
    float glide = static_cast<float>(frames) / FADE_FRAMES;
    bool held = voicesHeld.load(std::memory_order_relaxed);
    float to = held ? std::max(0.0f, holdGain - glide) : std::min(1.0f, holdGain + glide);
    if (holdGain == 0.0f && to == 0.0f) return;
    for (Voice* v = playingHead; v;) {
        Voice* next = v->next;  // the voice may leave the list as it ends
        render_voice(v, buses[BUS_GAME].data(), frames);
        v = next;
    }
    scale_glide(buses[BUS_GAME].data(), frames, holdGain, to);
    holdGain = to;
}

void Mixer::mix(float* out, int frames) {
    apply_commands();
    for (int at = 0; at < frames; at += CHUNK) {
        int n = std::min(CHUNK, frames - at);
        for (auto& b : buses) std::memset(b.data(), 0, sizeof(float) * 2 * static_cast<size_t>(n));
        render_voices(n);
        bool speaking = outsideSpeech.load(std::memory_order_relaxed);
        for (auto& s : streams) speaking |= s->mix(buses[BUS_SPEECH].data(), n);
        mix_buses(out + 2 * at, n, speaking);
        limiter.process(out + 2 * at, n);
    }
}

void Mixer::skip(int64_t frames) {
    apply_commands();
    constexpr int64_t STEP = int64_t{1} << 24;  // keeps step * n within 64 bits
    for (Voice* v = playingHead; v;) {
        Voice* next = v->next;  // the voice may leave the list as it ends
        v->tail.left = 0;       // a fade-out is over long before
        bool ended = !v->playing;
        for (int64_t left = frames; left > 0 && !ended; left -= STEP)
            advance_silent(*v->samples, v->pos, v->step, v->loop, static_cast<int>(std::min(left, STEP)), ended);
        v->rampLeft = 0;  // and so is any glide
        v->delta[0] = v->delta[1] = 0;
        if (ended && v->playing) finish_voice(v);
        settle(v);
        v = next;
    }
    for (auto& s : streams)
        if (s->is_open()) s->skip();
}

// ---- buses (any thread) ------------------------------------------------------

void Mixer::set_bus_gain(int bus, float gain) {
    if (bus == BUS_GAME || bus == BUS_SPEECH) busTarget[bus].store(std::max(gain, 0.0f), std::memory_order_relaxed);
}

void Mixer::set_ducking(bool on) { duckOn.store(on, std::memory_order_relaxed); }

void Mixer::set_speech_sounding(bool on) { outsideSpeech.store(on, std::memory_order_relaxed); }

void Mixer::set_bus_tap(BusTap t, void* user) {
    tap = t;
    tapUser = user;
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
