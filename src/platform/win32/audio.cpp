// The audio output on Windows: WASAPI in shared mode, event-driven, 48 kHz
// stereo float, with the buffer the game asks for. Our own thread, which
// Windows' multimedia scheduler (MMCSS) runs as pro audio so that a busy
// machine does not starve it, waits for the device's event and hands the
// mixer pieces no larger than the buffer it asked for. A device that goes
// away is looked for again every second on the same thread, and when Windows
// names another default output (headphones plugged in) the thread moves to
// it at once, each sound going on from where it was; the game never waits
// for any of it.
#include <windows.h>
#include <avrt.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/audio.h"
#include "platform/win32/wasapi.h"

namespace {

constexpr DWORD RETRY_MS = 1000;
constexpr DWORD EVENT_PATIENCE_MS = 2000;  // no event for this long: the device is stuck
constexpr DWORD QUIET_STEP_MS = 20;        // how often time is passed on while there is no device

plat::AudioCallback callback = nullptr;
void* callbackUser = nullptr;
int askedRate = 0;
int askedFrames = 0;
std::thread worker;
HANDLE quitEvent = nullptr;  // set by audio_close: the worker ends at once
HANDLE movedEvent = nullptr;  // set when Windows names another default output
std::atomic<int> bufferFrames{0};

bool quitting() { return WaitForSingleObject(quitEvent, 0) == WAIT_OBJECT_0; }

// Fills what the device has room for; false when the device is gone.
bool feed(win32::Output& out) {
    UINT32 room = 0;
    float* data = nullptr;
    if (!out.room(room, data)) return false;
    for (UINT32 done = 0; done < room;) {
        int n = static_cast<int>(std::min<UINT32>(room - done, static_cast<UINT32>(askedFrames)));
        callback(callbackUser, data + done * 2, n);
        done += static_cast<UINT32>(n);
    }
    return out.release(room);
}

// Time that went by unheard is passed to the mixer with no buffer, so that
// what was started meanwhile has moved on and nothing stale plays later.
void pass_time(ULONGLONG& since) {
    ULONGLONG now = GetTickCount64();
    int frames = static_cast<int>((now - since) * static_cast<ULONGLONG>(askedRate) / 1000);
    if (frames <= 0) return;
    since = now;
    callback(callbackUser, nullptr, frames);
}

// Windows tells every change of the default output to this object, on a
// thread of its own; the audio thread hears of it through movedEvent.
class DefaultFollower final : public IMMNotificationClient {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = iid == __uuidof(IUnknown) || iid == __uuidof(IMMNotificationClient) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // Lives as long as the audio thread, which unregisters it before its end.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
        if (flow == eRender && role == eConsole) SetEvent(movedEvent);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }
};

enum class Ended {
    Quit,
    Lost,   // the device refused a call: out.failure() tells what
    Stuck,  // no event from it for EVENT_PATIENCE_MS
    Moved
};

// Plays until told to quit, until the device goes, or until Windows names
// another default output. A device stuck without an event kept its time:
// that time passes unheard.
Ended play(win32::Output& out) {
    HANDLE events[] = {quitEvent, out.event(), movedEvent};
    for (;;) {
        ULONGLONG since = GetTickCount64();
        DWORD r = WaitForMultipleObjects(3, events, FALSE, EVENT_PATIENCE_MS);
        if (r == WAIT_OBJECT_0) return Ended::Quit;
        if (r == WAIT_OBJECT_0 + 2) return Ended::Moved;
        if (r == WAIT_OBJECT_0 + 1 && feed(out)) continue;
        pass_time(since);
        return r == WAIT_OBJECT_0 + 1 ? Ended::Lost : Ended::Stuck;
    }
}

// The move to the new default output: the mixer is not told of the moment it
// takes, so each sound goes on from where it was heard. False when the new
// device does not open (it is then looked for as a lost one).
bool move(win32::Output& out, const char* priority) {
    ULONGLONG start = GetTickCount64();
    out.close();
    if (!out.open(askedRate, askedFrames)) return false;
    bufferFrames = static_cast<int>(out.buffer_frames());
    std::fprintf(stderr, "skyrend: the sound output moved to the new default device in %llu ms\n",
                 GetTickCount64() - start);
    if (std::getenv("SKYREND_AUDIO_REPORT")) out.report(stderr, priority);
    return true;
}

// Tries once a second until a device opens (true) or the output is closed
// (false); meanwhile the mixer hears how much time went by.
bool wait_for_device(win32::Output& out, bool lost) {
    ULONGLONG quietSince = GetTickCount64(), nextTry = quietSince + RETRY_MS;
    HANDLE events[] = {quitEvent, movedEvent};
    for (;;) {
        DWORD r = WaitForMultipleObjects(2, events, FALSE, QUIET_STEP_MS);
        if (r == WAIT_OBJECT_0) return false;
        pass_time(quietSince);
        // A device plugged in is tried at once.
        if (r != WAIT_OBJECT_0 + 1 && GetTickCount64() < nextTry) continue;
        nextTry = GetTickCount64() + RETRY_MS;
        if (!out.open(askedRate, askedFrames)) continue;
        bufferFrames = static_cast<int>(out.buffer_frames());
        std::fprintf(stderr, "skyrend: the sound output is %s\n", lost ? "back" : "there now");
        return true;
    }
}

// No device at the start is looked for as one lost mid-run is: a sound
// server or a headset that comes later is heard.
void run(std::promise<bool> opened) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    DWORD task = 0;
    HANDLE mmcss = AvSetMmThreadCharacteristicsW(L"Pro Audio", &task);
    char priority[64];
    if (mmcss) std::snprintf(priority, sizeof priority, "MMCSS Pro Audio");
    else std::snprintf(priority, sizeof priority, "no MMCSS (error %lu)", GetLastError());
    DefaultFollower follower;
    IMMDeviceEnumerator* devices = nullptr;
    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(&devices))) &&
        FAILED(devices->RegisterEndpointNotificationCallback(&follower))) {
        devices->Release();
        devices = nullptr;
    }
    {
        win32::Output out;
        bool ok = out.open(askedRate, askedFrames);
        if (ok) bufferFrames = static_cast<int>(out.buffer_frames());
        if (ok && std::getenv("SKYREND_AUDIO_REPORT")) out.report(stderr, priority);
        opened.set_value(ok);
        if (!ok) ok = wait_for_device(out, false);
        while (ok) {
            Ended how = play(out);
            if (how == Ended::Quit || quitting()) break;
            if (how == Ended::Moved && move(out, priority)) continue;
            out.close();
            // Why, for whoever reads the log: a busy machine can stall a
            // device that is still there.
            char why[48];
            if (how == Ended::Stuck)
                std::snprintf(why, sizeof why, "no word from it for %lu ms", EVENT_PATIENCE_MS);
            else
                std::snprintf(why, sizeof why, "error 0x%08lX", static_cast<unsigned long>(out.failure()));
            std::fprintf(stderr, "skyrend: the sound output went away (%s); trying again every second\n", why);
            ok = wait_for_device(out, true);
        }
    }
    if (devices) {
        devices->UnregisterEndpointNotificationCallback(&follower);
        devices->Release();
    }
    if (mmcss) AvRevertMmThreadCharacteristics(mmcss);
    CoUninitialize();
}

}  // namespace

namespace plat {

int audio_open(int rate, int frames, AudioCallback cb, void* user) {
    if (callback || !cb || rate <= 0 || frames < 1) return 0;
    callback = cb;
    callbackUser = user;
    askedRate = rate;
    askedFrames = frames;
    quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    movedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!quitEvent || !movedEvent) return 0;
    std::promise<bool> opened;
    std::future<bool> result = opened.get_future();
    worker = std::thread(run, std::move(opened));
    // Without a device now the worker goes on looking; audio_close ends it.
    return result.get() ? 1 : 0;
}

int audio_buffer_frames() { return callback ? bufferFrames.load() : 0; }

void audio_close() {
    if (!callback) return;
    SetEvent(quitEvent);
    if (worker.joinable()) worker.join();
    CloseHandle(quitEvent);
    CloseHandle(movedEvent);
    quitEvent = movedEvent = nullptr;
    callback = nullptr;
    bufferFrames = 0;
}

}  // namespace plat
