// WASAPI calls for one shared-mode output stream. The format is always ours
// (48 kHz stereo float); where the device mixes at another rate Windows
// converts (AUTOCONVERTPCM), so the mixer never sees the device's format.
#include "platform/win32/wasapi.h"

#include <ksmedia.h>

namespace {

constexpr DWORD AUTOCONVERT = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;

template <class T>
void drop(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

WAVEFORMATEXTENSIBLE float_stereo(int rate) {
    WAVEFORMATEXTENSIBLE f{};
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f.Format.nChannels = 2;
    f.Format.nSamplesPerSec = static_cast<DWORD>(rate);
    f.Format.wBitsPerSample = 32;
    f.Format.nBlockAlign = 8;
    f.Format.nAvgBytesPerSec = static_cast<DWORD>(rate) * 8;
    f.Format.cbSize = sizeof f - sizeof f.Format;
    f.Samples.wValidBitsPerSample = 32;
    f.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    f.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return f;
}

IMMDevice* default_output() {
    IMMDeviceEnumerator* devices = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&devices))))
        return nullptr;
    IMMDevice* device = nullptr;
    if (FAILED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device))) device = nullptr;
    devices->Release();
    return device;
}

}  // namespace

namespace win32 {

// The period Windows' shared mixing really runs at: Windows 10 and later
// say so (IAudioClient3); before, it is the device's default period.
void Output::read_period(REFERENCE_TIME standard) {
    period_ = standard;
    IAudioClient3* client3 = nullptr;
    if (FAILED(client_->QueryInterface(__uuidof(IAudioClient3), reinterpret_cast<void**>(&client3)))) return;
    WAVEFORMATEX* mix = nullptr;
    UINT32 frames = 0;
    if (SUCCEEDED(client3->GetCurrentSharedModeEnginePeriod(&mix, &frames)) && mix && mix->nSamplesPerSec && frames)
        period_ = static_cast<REFERENCE_TIME>(frames) * 10000000 / mix->nSamplesPerSec;
    CoTaskMemFree(mix);
    client3->Release();
}

// The buffer the game means, in time: shared mode takes it as the least it
// may hold (a request below the mixing period gets a period's worth).
// Without conversion first, as most devices mix at 48 kHz.
bool Output::initialise(int rate, int frames) {
    REFERENCE_TIME standard = 0, minimum = 0;
    if (FAILED(client_->GetDevicePeriod(&standard, &minimum))) return false;
    read_period(standard);
    asked_ = (static_cast<REFERENCE_TIME>(frames) * 10000000 + rate - 1) / rate;
    WAVEFORMATEXTENSIBLE format = float_stereo(rate);
    const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
    HRESULT hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, asked_, 0, &format.Format, nullptr);
    if (FAILED(hr)) {
        // A client that failed Initialize cannot be used again: a fresh one.
        drop(client_);
        if (FAILED(device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                     reinterpret_cast<void**>(&client_))))
            return false;
        hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags | AUTOCONVERT, asked_, 0,
                                 &format.Format, nullptr);
        converted_ = SUCCEEDED(hr);
    }
    return SUCCEEDED(hr);
}

bool Output::open(int rate, int frames) {
    close();
    rate_ = rate;
    converted_ = false;
    device_ = default_output();
    if (!device_ || FAILED(device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                             reinterpret_cast<void**>(&client_)))) {
        close();
        return false;
    }
    event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    bool ok = event_ && initialise(rate, frames) && SUCCEEDED(client_->SetEventHandle(event_)) &&
              SUCCEEDED(client_->GetBufferSize(&bufferFrames_)) &&
              SUCCEEDED(client_->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render_)));
    if (ok) client_->GetStreamLatency(&latency_);
    // Silence first, so the first event finds a primed buffer.
    UINT32 empty = 0;
    float* data = nullptr;
    if (ok && room(empty, data)) ok = SUCCEEDED(render_->ReleaseBuffer(empty, AUDCLNT_BUFFERFLAGS_SILENT));
    if (ok) ok = SUCCEEDED(client_->Start());
    if (!ok) close();
    return ok;
}

void Output::close() {
    if (client_) client_->Stop();
    drop(render_);
    drop(client_);
    drop(device_);
    if (event_) CloseHandle(event_);
    event_ = nullptr;
    bufferFrames_ = 0;
}

bool Output::room(UINT32& frames, float*& data) {
    UINT32 padding = 0;
    HRESULT hr = client_->GetCurrentPadding(&padding);
    frames = bufferFrames_ - padding;
    BYTE* bytes = nullptr;
    if (SUCCEEDED(hr) && frames > 0) hr = render_->GetBuffer(frames, &bytes);
    data = reinterpret_cast<float*>(bytes);
    if (FAILED(hr)) failure_ = hr;
    return SUCCEEDED(hr);
}

bool Output::release(UINT32 frames) {
    const HRESULT hr = frames == 0 ? S_OK : render_->ReleaseBuffer(frames, 0);
    if (FAILED(hr)) failure_ = hr;
    return SUCCEEDED(hr);
}

void Output::report(FILE* to, const char* priority) const {
    std::fprintf(to, "skyrend: sound output: WASAPI shared, event-driven, %d Hz stereo float%s; "
                     "buffer %u frames (%.2f ms, %.2f asked), period in force %.2f ms, "
                     "stream latency %.2f ms; %s\n",
                 rate_, converted_ ? " (converted by Windows)" : "", bufferFrames_,
                 bufferFrames_ * 1000.0 / rate_, asked_ / 10000.0, period_ / 10000.0, latency_ / 10000.0, priority);
}

}  // namespace win32
