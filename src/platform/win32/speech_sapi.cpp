// The Windows voice: SAPI 5 renders each text as 16-bit mono PCM into a
// stream of ours (sapi_stream.h) whose writes go straight into the sink the
// runtime gave us, a stream voice of our mixer: so the first words sound
// while the rest renders, speech sounds on the speech bus and ducks the game
// (PcmVoice keeps the queue, the stop and the writes). Every SAPI call is on
// the voice's worker thread; a stop signals it, and it purges the render, so
// the next text never waits behind a stopped one.
//
// A SAPI that cannot speak (no voice installed, or a call that fails: under
// Wine 8 SAPI's stream object takes no base stream) is found at start by a
// short test text, and the game goes on without speech.
#include <windows.h>
#include <sapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/speech.h"
#include "platform/speech/pcm_voice.h"
#include "platform/win32/sapi_stream.h"
#include "platform/win32/speech_sapi.h"

namespace {

constexpr int RATE = 22050;
constexpr int CHUNK = RATE / 50;  // 20 ms a write: a stop never waits for a long one
// The format id SAPI gives a stream described by a WAVEFORMATEX.
constexpr GUID WAVE_FORMAT_EX_ID = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};

std::wstring widen(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

}  // namespace

namespace win32 {

// One text through a fresh SAPI stream over `out`; the failing call's name
// and code go to `why`. SAPI speaks asynchronously so that this thread can
// wait for the end of the render and for a stop at once.
bool Sapi::render(const std::string& utf8, IStream* out, HANDLE stopEvent, const std::function<bool()>& stopped,
                  std::string& why) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, RATE, RATE * 2, 2, 16, 0};
    ISpStream* stream = nullptr;
    const char* step = "SpStream";
    HRESULT hr = CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, reinterpret_cast<void**>(&stream));
    if (SUCCEEDED(hr)) step = "SetBaseStream", hr = stream->SetBaseStream(out, WAVE_FORMAT_EX_ID, &format);
    if (SUCCEEDED(hr)) step = "SetOutput", hr = voice_->SetOutput(stream, TRUE);
    if (SUCCEEDED(hr)) step = "Speak", hr = voice_->Speak(widen(utf8).c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
    if (SUCCEEDED(hr)) {
        HANDLE events[2] = {voice_->SpeakCompleteEvent(), stopEvent};
        DWORD count = stopEvent ? 2 : 1;
        while (WaitForMultipleObjects(count, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            if (!stopped()) continue;  // a stop that came between texts
            voice_->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
            break;
        }
        voice_->WaitUntilDone(INFINITE);
        SPVOICESTATUS status{};
        step = "the render";
        if (SUCCEEDED(voice_->GetStatus(&status, nullptr)) && FAILED(status.hrLastResult) && !stopped())
            hr = status.hrLastResult;
    }
    if (FAILED(hr)) why = std::string("SAPI cannot speak (") + step + " failed: " + hex(hr) + ")";
    if (stream) stream->Release();
    return SUCCEEDED(hr);
}

bool Sapi::open(std::string& why) {
    HRESULT hr = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                  reinterpret_cast<void**>(&voice_));
    if (FAILED(hr)) {
        voice_ = nullptr;
        why = "SAPI has no voice (" + hex(hr) + ")";
        return false;
    }
    if (FAILED(voice_->GetRate(&userRate_))) userRate_ = 0;
    auto* probe = new win32::PcmStream([](const int16_t*, int) { return true; });
    bool ok = render("Ready.", probe, nullptr, [] { return false; }, why);
    probe->Release();
    return ok;
}

long sapi_rate(long userRate, int wordsPerMinute) {
    constexpr double USUAL_WPM = 175;
    if (wordsPerMinute <= 0) return userRate;
    long step = std::lround(10 * std::log(wordsPerMinute / USUAL_WPM) / std::log(3.0));
    return std::clamp(userRate + step, -10L, 10L);
}

void Sapi::set_words_per_minute(int wordsPerMinute) {
    if (voice_) voice_->SetRate(sapi_rate(userRate_, wordsPerMinute));
}

void Sapi::close() {
    if (voice_) voice_->Release();
    voice_ = nullptr;
}

}  // namespace win32

namespace {

class SapiEngine final : public speech::PcmVoice {
public:
    explicit SapiEngine(plat::PcmSink& sink)
        : PcmVoice(sink, speech::Handover::Async), stopEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~SapiEngine() override {
        finish();
        if (stopEvent_) CloseHandle(stopEvent_);
    }
    const char* name() const override { return "SAPI 5"; }
    // Taken by the worker before its next text: SAPI is called on it alone.
    int set_rate(int wordsPerMinute) override {
        std::lock_guard<std::mutex> hold(rateLock_);
        rate_ = wordsPerMinute;
        return 1;
    }

private:
    bool begin(std::string& why) override;
    void say(const std::string& utf8) override;
    void end() override;
    void interrupt() override { SetEvent(stopEvent_); }
    int sample_rate() const override { return RATE; }

    win32::Sapi sapi_;  // the worker's only
    HANDLE stopEvent_;  // set by every stop: the worker purges a stopped render
    bool told_ = false;
    std::mutex rateLock_;
    int rate_ = 0;              // words a minute asked for; 0: the user's own
};

bool SapiEngine::begin(std::string& why) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    return sapi_.open(why);
}

void SapiEngine::say(const std::string& utf8) {
    {
        std::lock_guard<std::mutex> hold(rateLock_);
        sapi_.set_words_per_minute(rate_);
    }
    std::string why;
    auto* out = new win32::PcmStream([this](const int16_t* pcm, int samples) { return deliver(pcm, samples, CHUNK); });
    if (!sapi_.render(utf8, out, stopEvent_, [this] { return text_stopped(); }, why) && !told_) {
        told_ = true;  // once: a voice that fails, fails every text
        std::fprintf(stderr, "skyrend: %s\n", why.c_str());
    }
    out->Release();
}

void SapiEngine::end() {
    sapi_.close();
    CoUninitialize();
}

}  // namespace

namespace win32 {

std::unique_ptr<plat::SpeechEngine> open_sapi_engine(plat::PcmSink& sink, std::string& why) {
    auto engine = std::make_unique<SapiEngine>(sink);
    if (engine->start(why)) return engine;
    return nullptr;
}

}  // namespace win32
