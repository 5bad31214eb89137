// The stream SAPI renders into: every Write hands its samples on at once, so
// the first words play while SAPI is still rendering the rest, and a write
// refused (the text was stopped) fails, which ends SAPI's render there.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace win32 {

class PcmStream final : public IStream {
public:
    // Takes whole 16-bit samples; false: the text was stopped.
    using Deliver = std::function<bool(const int16_t* samples, int count)>;
    explicit PcmStream(Deliver deliver) : deliver_(std::move(deliver)) {}
    PcmStream(const PcmStream&) = delete;
    PcmStream& operator=(const PcmStream&) = delete;

    bool refused() const { return refused_; }
    uint64_t bytes() const { return written_; }

    // IUnknown: made with new and one reference, gone with the last Release
    // (SAPI may hold its stream until the voice's next output).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override;
    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG* got) override;
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* wrote) override;
    // IStream: a stream that only grows; its position and size are the bytes
    // written, which is all a writer asks of it.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    ~PcmStream() = default;
    LONG refs_ = 1;
    Deliver deliver_;
    uint64_t written_ = 0;
    bool refused_ = false;
    bool haveOdd_ = false;  // a write ended in the middle of a sample
    uint8_t odd_ = 0;
    std::vector<int16_t> samples_;  // aligned room, reused between writes
};

}  // namespace win32
