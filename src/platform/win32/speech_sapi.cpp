// The Windows voice: SAPI 5 renders each text into memory as 16-bit mono PCM
// on a worker thread (which owns every SAPI call), and the PCM goes into the
// sink the runtime gave us, a stream voice of our mixer: so speech sounds on
// the speech bus, ducks the game, and stops at once.
//
// Stopping bumps a generation number and flushes the sink; the worker checks
// the generation before every write, under the same lock as the flush, so no
// sample of a stopped text reaches the mixer after the stop.
//
// A SAPI that cannot speak (no voice installed, or a call that fails: under
// Wine Speak returns E_NOTIMPL) is found at start by a short test text, and
// the game goes on without speech.
#include <windows.h>
#include <sapi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/speech_sapi.h"

namespace {

constexpr int RATE = 22050;
constexpr int CHUNK = RATE / 50;  // 20 ms a write: a stop never waits for a long one
constexpr auto FULL_RETRY = std::chrono::milliseconds(5);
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
    std::vector<int16_t> probe;
    return render("Ready.", probe, why);
}

void Sapi::close() {
    if (voice_) voice_->Release();
    voice_ = nullptr;
}

}  // namespace win32

namespace {

class SapiEngine final : public plat::SpeechEngine {
public:
    explicit SapiEngine(plat::PcmSink& sink) : sink_(sink) {}
    ~SapiEngine() override;
    bool start(std::string& why);
    int speak(const std::string& utf8) override;
    int stop() override;
    const char* name() const override { return "SAPI 5"; }

private:
    struct Text {
        uint64_t generation;
        std::string utf8;
    };
    void run();
    bool next_text(Text& text);
    void deliver(const Text& text, const std::vector<int16_t>& pcm);

    plat::PcmSink& sink_;
    std::thread worker_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable started_;
    std::deque<Text> queue_;
    uint64_t generation_ = 0;  // moved by every stop
    bool ready_ = false, ok_ = false, quit_ = false;
    bool sinkOpen_ = false;  // the game thread's: the mixer may start after the speech
    std::string why_;
};

bool SapiEngine::start(std::string& why) {
    worker_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> hold(lock_);
    started_.wait(hold, [this] { return ready_; });
    why = why_;
    return ok_;
}

SapiEngine::~SapiEngine() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        ++generation_;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    sink_.close();
}

void SapiEngine::run() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    win32::Sapi sapi;
    std::string why;
    bool ok = sapi.open(why);
    {
        std::lock_guard<std::mutex> hold(lock_);
        ready_ = true;
        ok_ = ok;
        why_ = why;
    }
    started_.notify_all();
    std::vector<int16_t> pcm;
    for (Text text; ok && next_text(text);)
        if (sapi.render(text.utf8, pcm, why)) deliver(text, pcm);
    sapi.close();
    CoUninitialize();
}

bool SapiEngine::next_text(Text& text) {
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait(hold, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return false;
    text = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

// Writes in small pieces, waiting for room while the sink is full; gives up
// when the text was stopped, the engine ends or the sink is gone.
void SapiEngine::deliver(const Text& text, const std::vector<int16_t>& pcm) {
    std::unique_lock<std::mutex> hold(lock_);
    for (size_t done = 0; done < pcm.size();) {
        if (text.generation != generation_ || quit_) return;
        int n = static_cast<int>(std::min<size_t>(CHUNK, pcm.size() - done));
        int wrote = sink_.write(pcm.data() + done, n);
        if (wrote < 0 || (wrote == 0 && sink_.pending() == 0)) return;
        done += static_cast<size_t>(wrote);
        if (wrote < n) wake_.wait_for(hold, FULL_RETRY);
    }
}

int SapiEngine::speak(const std::string& utf8) {
    if (utf8.empty()) return 1;
    if (!sinkOpen_) sinkOpen_ = sink_.open(RATE, 1);
    if (!sinkOpen_) return 0;
    std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back({generation_, utf8});
    wake_.notify_all();
    return 1;
}

int SapiEngine::stop() {
    std::lock_guard<std::mutex> hold(lock_);
    ++generation_;
    queue_.clear();
    sink_.flush();
    wake_.notify_all();
    return 1;
}

std::string failure;

}  // namespace

namespace plat {

std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink) {
    auto engine = std::make_unique<SapiEngine>(sink);
    if (engine->start(failure)) return engine;
    return nullptr;
}

std::string speech_engine_failure() { return failure; }

// SAPI is the only engine here: the choice of engine has nothing to pick from.
void speech_engine_prefer(const std::string&) {}

}  // namespace plat
