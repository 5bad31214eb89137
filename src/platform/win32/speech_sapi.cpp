// The Windows voice: SAPI 5 renders each text into memory as 16-bit mono PCM
// on the voice's worker thread (which owns every SAPI call), and the PCM goes
// into the sink the runtime gave us, a stream voice of our mixer: so speech
// sounds on the speech bus, ducks the game, and stops at once (PcmVoice keeps
// the queue, the stop and the writes).
//
// A SAPI that cannot speak (no voice installed, or a call that fails: under
// Wine Speak returns E_NOTIMPL) is found at start by a short test text, and
// the game goes on without speech.
#include <windows.h>
#include <sapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/platform.h"
#include "platform/speech/pcm_voice.h"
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

// Reads the whole memory stream back as samples.
bool read_back(IStream* memory, std::vector<int16_t>& pcm) {
    STATSTG stat{};
    if (FAILED(memory->Stat(&stat, STATFLAG_NONAME))) return false;
    pcm.resize(static_cast<size_t>(stat.cbSize.QuadPart / 2));
    LARGE_INTEGER start{};
    ULONG got = 0;
    if (FAILED(memory->Seek(start, STREAM_SEEK_SET, nullptr))) return false;
    if (pcm.empty()) return true;
    return SUCCEEDED(memory->Read(pcm.data(), static_cast<ULONG>(pcm.size() * 2), &got));
}

}  // namespace

namespace win32 {

// One text to PCM through a fresh memory stream; the failing call's name and
// code go to `why`.
bool Sapi::render(const std::string& utf8, std::vector<int16_t>& pcm, std::string& why) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, RATE, RATE * 2, 2, 16, 0};
    IStream* memory = nullptr;
    ISpStream* stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &memory);
    const char* step = "CreateStreamOnHGlobal";
    if (SUCCEEDED(hr)) step = "SpStream", hr = CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, reinterpret_cast<void**>(&stream));
    if (SUCCEEDED(hr)) step = "SetBaseStream", hr = stream->SetBaseStream(memory, WAVE_FORMAT_EX_ID, &format);
    if (SUCCEEDED(hr)) step = "SetOutput", hr = voice_->SetOutput(stream, TRUE);
    if (SUCCEEDED(hr)) step = "Speak", hr = voice_->Speak(widen(utf8).c_str(), SPF_IS_NOT_XML, nullptr);
    bool ok = SUCCEEDED(hr) && read_back(memory, pcm);
    if (!ok) why = std::string("SAPI cannot speak (") + step + " failed: " + hex(hr) + ")";
    if (stream) stream->Release();
    if (memory) memory->Release();
    return ok;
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
    std::vector<int16_t> probe;
    return render("Ready.", probe, why);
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
    explicit SapiEngine(plat::PcmSink& sink) : PcmVoice(sink, speech::Handover::Async) {}
    ~SapiEngine() override { finish(); }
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
    int sample_rate() const override { return RATE; }

    win32::Sapi sapi_;          // the worker's only
    std::vector<int16_t> pcm_;  // kept between texts: its room is reused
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
    if (sapi_.render(utf8, pcm_, why)) deliver(pcm_.data(), static_cast<int>(pcm_.size()), CHUNK);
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
