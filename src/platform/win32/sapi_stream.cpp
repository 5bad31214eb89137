/*
 * PcmStream's COM side: a write-only stream whose Write turns SAPI's byte chunks into whole 16-bit
 * samples and hands them straight to the deliver callback. QueryInterface, AddRef and Release
 * share one reference count, and Seek and Stat report only the bytes written so far.
 */
#include "platform/win32/sapi_stream.h"

#include <cstring>

namespace win32 {

HRESULT PcmStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG PcmStream::Release() {
    LONG left = InterlockedDecrement(&refs_);
    // The destructor is private, so the object ends only here, at the last reference.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT PcmStream::Read(void*, ULONG, ULONG* got) {
    if (got) *got = 0;
    return STG_E_ACCESSDENIED;
}

// SAPI's writes need not end on a sample: a lone last byte waits for the
// next write's first one.
HRESULT PcmStream::Write(const void* data, ULONG size, ULONG* wrote) {
    if (wrote) *wrote = 0;
    // Once deliver has refused a text, every later write fails too, so SAPI stops rendering.
    if (refused_) return E_ABORT;
    if (size == 0) return S_OK;
    if (!data) return STG_E_INVALIDPOINTER;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // With one byte carried and size 5: whole is 3, the first sample joins the carried byte with
    // bytes[0], the next four bytes make two more samples, and nothing is left over.
    size_t whole = (size + (haveOdd_ ? 1 : 0)) / 2;
    samples_.resize(whole);
    auto* out = reinterpret_cast<uint8_t*>(samples_.data());
    size_t taken = 0;
    if (haveOdd_ && whole > 0) {
        out[0] = odd_;
        out[1] = bytes[0];
        taken = 1;
        out += 2;
    }
    size_t rest = whole * 2 - (haveOdd_ && whole > 0 ? 2 : 0);
    std::memcpy(out, bytes + taken, rest);
    taken += rest;
    // An odd byte left at the end is kept for the next write.
    if (taken < size) {
        odd_ = bytes[taken];
        haveOdd_ = true;
    } else if (whole > 0) {
        haveOdd_ = false;
    }
    if (whole > 0 && !deliver_(samples_.data(), static_cast<int>(whole))) {
        refused_ = true;
        return E_ABORT;
    }
    // This counts every byte accepted, a held odd byte included, so Seek and Stat agree with
    // SAPI's count.
    written_ += size;
    if (wrote) *wrote = size;
    return S_OK;
}

HRESULT PcmStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) {
    // Only "where am I" (and a move to where it is) can be answered.
    int64_t target = origin == STREAM_SEEK_SET ? move.QuadPart
                     : origin == STREAM_SEEK_CUR || origin == STREAM_SEEK_END
                         ? static_cast<int64_t>(written_) + move.QuadPart
                         : -1;
    // An unknown origin gives -1, which never matches, so only a seek to the current end succeeds.
    if (target != static_cast<int64_t>(written_)) return STG_E_INVALIDFUNCTION;
    if (at) at->QuadPart = written_;
    return S_OK;
}

HRESULT PcmStream::Stat(STATSTG* stat, DWORD) {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = written_;
    stat->grfMode = STGM_WRITE;
    return S_OK;
}

}  // namespace win32
