// The speech service on the headless platform with the real espeak-ng voice:
// queueing, the stop, empty texts, no engine, the Windows-1252 bytes and the
// trace. espeak-ng really synthesises here; the output is read back from the
// captured mix (48 kHz stereo, pulled one millisecond at a time).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/speech.h"
#include "platform/speech/speech_engines.h"
#include "runtime/mixer.h"
#include "runtime/sound.h"
#include "runtime/speech.h"

namespace {

constexpr int FRAMES_PER_MS = headless::AUDIO_RATE / 1000;  // one pull of the mixer
constexpr float AUDIBLE = 0.01f;                            // -40 dBFS

using Samples = std::vector<float>;

// Frames (stereo pairs) captured so far.
size_t captured_frames() { return headless::captured().size() / 2; }

// The left channel from `from` on (speech sits in the centre).
Samples left_from(size_t from) {
    const auto& c = headless::captured();
    Samples out;
    for (size_t i = from; i < c.size() / 2; ++i) out.push_back(c[2 * i]);
    return out;
}

float peak(const Samples& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < s.size() && i < to; ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// The span [first, last] of audible frames, or {0, 0} when all is quiet.
std::pair<size_t, size_t> audible_span(const Samples& s) {
    size_t first = SIZE_MAX, last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > AUDIBLE) {
            first = std::min(first, i);
            last = i;
        }
    return first == SIZE_MAX ? std::make_pair<size_t, size_t>(0, 0) : std::make_pair(first, last);
}

// Normalised correlation of a[from..from+n) with b[0..n).
double similarity(const Samples& a, size_t from, const Samples& b, size_t n) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n && from + i < a.size() && i < b.size(); ++i) {
        ab += a[from + i] * b[i];
        aa += a[from + i] * a[from + i];
        bb += b[i] * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Loudness every 10 ms: espeak-ng's output varies a little from one run of
// the same text to the next, so texts are compared by their envelopes.
Samples envelope(const Samples& s, size_t from = 0, size_t to = SIZE_MAX) {
    constexpr size_t W = 10 * FRAMES_PER_MS;
    Samples env;
    for (size_t i = from; i + W <= s.size() && i < to; i += W) {
        double sum = 0;
        for (size_t k = 0; k < W; ++k) sum += s[i + k] * s[i + k];
        env.push_back(static_cast<float>(std::sqrt(sum / W)));
    }
    return env;
}

// An engine that only writes down what reaches it.
class Recorder final : public plat::SpeechEngine {
public:
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    int speak(const std::string& utf8) override {
        log_->push_back(utf8);
        return 1;
    }
    int stop() override {
        log_->push_back("<stop>");
        return 1;
    }
    const char* name() const override { return "recorder"; }
    int set_voice(const std::string& name) override {
        log_->push_back("<voice " + name + ">");
        return 1;
    }

private:
    std::vector<std::string>* log_;
};

class Speech : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        headless::capture_to_memory(true);
        headless::trace_to_memory(true);
        ASSERT_EQ(sound_init(), 1);
    }
    void TearDown() override {
        speech_shutdown();
        headless::advance(1);  // the mixer lets the closed stream go
        sound_shutdown();
        headless::reset();
    }
    // The embedded voice, each speak returning once its text is in the stream.
    void use_espeak() {
        std::string why;
        auto engine = speech::make_espeak_engine(speech_pcm_sink(), &why, speech::Handover::UntilSynthesised);
        ASSERT_NE(engine, nullptr) << why;
        ASSERT_EQ(speech_init_with(std::move(engine)), 1);
    }
    // Plays `text` alone into a fresh capture and returns it (left channel).
    Samples render_alone(const std::string& text, uint32_t ms) {
        headless::clear_captured();
        EXPECT_EQ(speech_speak(text), 1);
        headless::advance(ms);
        return left_from(0);
    }
};

// ---- queueing --------------------------------------------------------------

TEST_F(Speech, SecondTextFollowsTheFirstWhole) {
    use_espeak();
    const std::string A = "Alpha bravo charlie delta echo.", B = "Zero.";
    Samples a = render_alone(A, 3000);
    Samples b = render_alone(B, 2000);
    auto [aFirst, aLast] = audible_span(a);
    auto [bFirst, bLast] = audible_span(b);
    ASSERT_GT(aLast, aFirst);
    ASSERT_GT(bLast, bFirst);

    headless::clear_captured();
    speech_speak(A);
    speech_speak(B);
    headless::advance(5000);
    Samples ab = left_from(0);
    auto [abFirst, abLast] = audible_span(ab);
    // A plays first and whole, then B: the mix is A's envelope followed by B's.
    Samples envA = envelope(a, aFirst, aLast), envB = envelope(b, bFirst, bLast);
    EXPECT_GT(similarity(envelope(ab, abFirst), 0, envA, envA.size()), 0.95);
    size_t bStart = abLast - (bLast - bFirst);
    EXPECT_GT(bStart, abFirst + (aLast - aFirst)) << "B must not overlap A";
    EXPECT_GT(similarity(envelope(ab, bStart), 0, envB, envB.size()), 0.95);
    // The other order would not fit: B's envelope does not open the mix.
    EXPECT_LT(similarity(envelope(ab, abFirst), 0, envB, envB.size()), 0.8);
}

// ---- stop --------------------------------------------------------------------

// A stop lands between two mix blocks; from the block after it on, the
// speech fades out, and after the fade there is nothing.
void expect_silent_after_stop(uint32_t ms) {
    size_t stopAt = captured_frames();
    EXPECT_EQ(speech_stop(), 1);
    headless::advance(ms);
    // One block, the 4 ms fade and the limiter's look-ahead after the stop: silence.
    EXPECT_EQ(peak(left_from(stopAt), FRAMES_PER_MS + Mixer::FADE_FRAMES + Mixer::LATENCY), 0.0f)
        << "sound after one block and the fade past the stop";
}

// Advances the clock until speech is heard (the async worker may lag a moment).
bool advance_until_audible() {
    for (int i = 0; i < 3000; ++i) {
        size_t at = captured_frames();
        headless::advance(1);
        if (peak(left_from(at)) > AUDIBLE) return true;
        if (i > 50) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class SpeechStop : public Speech, public ::testing::WithParamInterface<speech::Handover> {};

TEST_P(SpeechStop, SilencesWithinOneMixBlockAndDropsTheQueue) {
    std::string why;
    auto engine = speech::make_espeak_engine(speech_pcm_sink(), &why, GetParam());
    ASSERT_NE(engine, nullptr) << why;
    speech_init_with(std::move(engine));
    speech_speak("This sentence is long enough to be cut off in the middle of a word.");
    speech_speak("And this one should never be heard at all.");
    ASSERT_TRUE(advance_until_audible());
    headless::advance(300);
    expect_silent_after_stop(6000);  // longer than both texts would have lasted
}

INSTANTIATE_TEST_SUITE_P(BothHandovers, SpeechStop,
                         ::testing::Values(speech::Handover::Async,
                                           speech::Handover::UntilSynthesised));

// A text longer than the stream holds keeps the worker inside the synthesis,
// waiting for room, with the next text still queued: the stop must end both.
TEST_F(Speech, StopEndsASynthesisWaitingForRoom) {
    use_espeak();
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "The ships come down one after another. ";
    speech_speak(longText);
    speech_speak("Queued behind the long one.");
    headless::advance(2000);
    ASSERT_GT(peak(left_from(captured_frames() - 500 * FRAMES_PER_MS)), AUDIBLE);
    expect_silent_after_stop(20);
    // Give a worker that ignored the stop every chance to write again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    size_t at = captured_frames();
    headless::advance(60000);
    EXPECT_EQ(peak(left_from(at)), 0.0f);
}

TEST_F(Speech, TextAfterAStopStartsAtOnce) {
    use_espeak();
    speech_speak("This sentence is long enough to be cut off in the middle.");
    headless::advance(500);
    speech_stop();
    size_t at = captured_frames();
    speech_speak("Next.");
    headless::advance(1000);
    auto span = audible_span(left_from(at));
    ASSERT_GT(span.second, span.first) << "the new text is heard";
    EXPECT_LT(span.first, static_cast<size_t>(40 * FRAMES_PER_MS)) << "espeak's lead-in only";
}

TEST_F(Speech, StopWhileNothingSpeaksChangesNothing) {
    use_espeak();
    EXPECT_EQ(speech_stop(), 1);
    headless::advance(200);
    EXPECT_EQ(peak(left_from(0)), 0.0f);
    Samples alone = render_alone("Ready.", 1500);
    speech_stop();
    headless::advance(100);
    Samples again = render_alone("Ready.", 1500);
    EXPECT_GT(peak(again), AUDIBLE);
    Samples envAlone = envelope(alone), envAgain = envelope(again);
    EXPECT_GT(similarity(envAgain, 0, envAlone, envAlone.size()), 0.95);
}

// ---- empty text ---------------------------------------------------------------

TEST_F(Speech, EmptyTextSpeaksNothingAndLeavesTheQueueAlone) {
    use_espeak();
    EXPECT_EQ(speech_speak(""), 1);
    headless::advance(300);
    EXPECT_EQ(peak(left_from(0)), 0.0f);

    Samples plain = render_alone("Left alone.", 2000);
    headless::clear_captured();
    speech_speak("Left alone.");
    headless::advance(200);
    EXPECT_EQ(speech_speak(""), 1);
    headless::advance(1800);
    Samples withEmpty = left_from(0);
    Samples envPlain = envelope(plain), envWith = envelope(withEmpty);
    EXPECT_GT(similarity(envWith, 0, envPlain, envPlain.size()), 0.95);
    auto a = audible_span(plain), b = audible_span(withEmpty);
    EXPECT_NEAR(static_cast<double>(b.second - b.first), static_cast<double>(a.second - a.first),
                5.0 * FRAMES_PER_MS);
}

// ---- no engine ----------------------------------------------------------------

TEST_F(Speech, WithoutAnEngineOneLineSaysWhy) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(speech_init_with(nullptr, "no speech-dispatcher daemon runs, and espeak-ng has no voice"), 0);
    speech_speak("Hello");
    speech_stop();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "skyrend: speech is unavailable: no speech-dispatcher daemon runs, and espeak-ng has no voice\n");
}

TEST_F(Speech, WithoutAnEngineBothCallsAnswerZeroAndAreTraced) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(speech_init_with(nullptr), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(speech_speak("Hello"), 0);
    EXPECT_EQ(speech_speak(""), 0);
    EXPECT_EQ(speech_stop(), 0);
    headless::advance(100);
    EXPECT_EQ(peak(left_from(0)), 0.0f);
    std::vector<std::string> want = {"0 speech_speak \"Hello\"", "0 speech_speak \"\"",
                                     "0 speech_stop"};
    EXPECT_EQ(headless::traced(), want);
}

// ---- the 8-bit texts ------------------------------------------------------------

// Windows-1252 0x80..0x9F; the unassigned bytes keep their own number.
const unsigned kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                            0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

std::vector<unsigned> decode_utf8(const std::string& s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

TEST_F(Speech, HighBytesReachTheEngineAsUtf8) {
    std::vector<std::string> log;
    speech_init_with(std::make_unique<Recorder>(&log));
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        std::string text = {'a', static_cast<char>(byte), 'b'};
        speech_speak(text);
        ASSERT_EQ(log.size(), static_cast<size_t>(byte - 0x80 + 1));
        unsigned want = byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<unsigned>(byte);
        EXPECT_EQ(decode_utf8(log.back()), (std::vector<unsigned>{'a', want, 'b'}))
            << "byte 0x" << std::hex << byte;
    }
}

TEST_F(Speech, AccentedTextIsSpokenNotSpelledAsMarkup) {
    std::vector<std::string> log;
    speech_init_with(std::make_unique<Recorder>(&log));
    speech_speak("<b>Caf\xE9</b> \x80" "5");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "<b>Caf\xC3\xA9</b> \xE2\x82\xAC" "5");  // handed over as it is
    speech_shutdown();

    use_espeak();
    Samples s = render_alone("Caf\xE9 \x80" "5 na\xEFve", 3000);
    EXPECT_GT(peak(s), AUDIBLE) << "espeak-ng takes the converted text";
}

// A text in Polish or Russian (a menu file's) reaches the engine and the
// trace in its own letters, not as question marks, and the built-in voice
// says it.
TEST_F(Speech, Utf8TextReachesTheEngineAsItIs) {
    const std::string polish = "Wyj\xC5\x9B" "cie", russian = "\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4";
    std::vector<std::string> log;
    speech_init_with(std::make_unique<Recorder>(&log));
    speech_speak(polish);
    speech_speak(russian);
    EXPECT_EQ(log, (std::vector<std::string>{polish, russian}));
    EXPECT_EQ(headless::traced(),
              (std::vector<std::string>{"0 speech_speak \"" + polish + "\"", "0 speech_speak \"" + russian + "\""}));
    speech_shutdown();

    use_espeak();
    EXPECT_GT(peak(render_alone(russian, 3000)), AUDIBLE) << "espeak-ng says the Russian word";
}

// ---- the trace --------------------------------------------------------------------

TEST_F(Speech, EveryCallIsTracedAsTheGameMadeIt) {
    use_espeak();
    headless::advance(7);
    speech_speak("Say \"hi\" \\ \x93ok\x94\t");
    speech_stop();
    headless::advance(5);
    speech_speak("");
    std::vector<std::string> want = {
        "7 speech_speak \"Say \\\"hi\\\" \\\\ \xE2\x80\x9Cok\xE2\x80\x9D\\t\"", "7 speech_stop",
        "12 speech_speak \"\""};
    EXPECT_EQ(headless::traced(), want);
}

// ---- the player's voice name ----------------------------------------------------

// What can never be a voice name stops at the service: the engine is given ""
// (its default), the player is told once, and the next name is taken again.
TEST_F(Speech, ANameThatCannotBeAVoiceNeverReachesTheEngine) {
    std::vector<std::string> log;
    speech_init_with(std::make_unique<Recorder>(&log));
    const std::string longest(64, 'a');
    const struct {
        std::string name;
        bool refused;
    } cases[] = {
        {"en+f3", false}, {"Microsoft Zira Desktop - English (United States)", false}, {longest, false},
        {longest + "a", true}, {"en\n", true}, {std::string("en\0x", 4), true}, {"en;rm", true},
        {"\xC3\xA9", true}, {"", false},
    };
    for (const auto& c : cases) {
        log.clear();
        ::testing::internal::CaptureStderr();
        speech_set_voice(c.name);
        std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, std::vector<std::string>{"<voice " + (c.refused ? "" : c.name) + ">"}) << c.name;
        EXPECT_EQ(speech_voice_refused(), c.refused) << c.name;
        EXPECT_FALSE(speech_voice_refused()) << "told once: " << c.name;
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), c.refused ? 1 : 0) << told;
        if (c.refused) {
            EXPECT_EQ(told.find(c.name), std::string::npos) << "never echoed: " << told;
        }
    }
}

// The built-in engine takes only what espeak-ng lists, with or without a
// listed "+variant": a long variant once overflowed the library's buffer and
// aborted the game at its first word. A refused name leaves English speaking.
TEST_F(Speech, TheBuiltInVoiceTakesOnlyTheVoicesItLists) {
    use_espeak();
    const struct {
        std::string name;
        bool refused;
    } cases[] = {
        {"en", false}, {"en-us", false}, {"en+f3", false}, {"fr+m1", false},
        {"en+" + std::string(40, 'x'), true}, {"en+nosuchvariant", true}, {"xx-none", true},
        {"xx-none+f3", true}, {std::string(64, 'a'), true},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        speech_set_voice(c.name);
        std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(speech_voice_refused(), c.refused) << c.name;
        EXPECT_FALSE(speech_voice_refused()) << c.name;
        EXPECT_EQ(told.empty(), !c.refused) << c.name << ": " << told;
        EXPECT_GT(peak(render_alone("Hello.", 1200)), AUDIBLE) << c.name;
    }
}

// ---- the headless platform's own engine ---------------------------------------------

TEST_F(Speech, HeadlessEngineIsSilentUnlessTheOutputIsRecorded) {
    ASSERT_EQ(speech_init(), 1);
    EXPECT_EQ(speech_speak("Quiet."), 1);
    headless::advance(1500);
    EXPECT_EQ(peak(left_from(0)), 0.0f);
    speech_shutdown();

    // A recorded run: the recorder hears the speech too.
    int16_t loudest = 0;
    headless::record_output({[&loudest](const int16_t* pcm, int frames) {
                                 for (int i = 0; i < 2 * frames; ++i) loudest = std::max<int16_t>(loudest, pcm[i]);
                             },
                             nullptr});
    ASSERT_EQ(speech_init(), 1);
    headless::clear_captured();
    EXPECT_EQ(speech_speak("Heard."), 1);
    headless::advance(1500);
    EXPECT_GT(peak(left_from(0)), AUDIBLE);
    speech_shutdown();
    headless::finish_recording();
    EXPECT_GT(loudest / 32768.0f, AUDIBLE);
}

// "none" turns speech off on every platform, even one with a single engine;
// the next choice brings the engine back.
TEST_F(Speech, ChoosingNoneOpensNoEngineAndAnotherChoiceReopensIt) {
    speech_choose_engine("none");
    EXPECT_EQ(speech_init(), 0);
    EXPECT_EQ(speech_speak("Unheard."), 0);
    speech_choose_engine("auto");
    EXPECT_EQ(speech_init(), 1);
    EXPECT_EQ(speech_speak("Heard."), 1);
    speech_shutdown();
}

}  // namespace
