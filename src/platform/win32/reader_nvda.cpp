// NVDA through its controller interface: RPC over ncalrpc to the endpoint
// NVDA opens for the user's session and desktop, with the client stubs that
// widl generates from nvda_controller.idl. Every call goes through
// rpc_guarded: when NVDA is not there, or exits under us, the stub raises
// an exception rather than returning a status.
//
// A text is spoken with speakSsml, synchronously, so the call returns when
// NVDA has said it (or it was cancelled) and the duck ends with the speech.
// An NVDA older than 2024.1 has no speakSsml: its answer is that the
// procedure does not exist, and from then on speakText, which returns at once.
#include <windows.h>
#include <rpc.h>

#include <string>

#include "nvda_controller.h"
#include "platform/win32/reader.h"
#include "platform/win32/rpc_guard.h"

extern "C" void* __RPC_USER MIDL_user_allocate(SIZE_T size) { return HeapAlloc(GetProcessHeap(), 0, size); }
extern "C" void __RPC_USER MIDL_user_free(void* p) { HeapFree(GetProcessHeap(), 0, p); }

namespace {

template <typename Call>
unsigned long guarded(Call call) {
    return win32::rpc_guarded([](void* c) -> unsigned long { return (*static_cast<Call*>(c))(); }, &call);
}

// NvdaCtlr.<session>.<desktop>: NVDA serves each session and desktop apart.
std::wstring endpoint() {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    wchar_t desktop[256] = L"Default";
    DWORD size = 0;
    HDESK own = GetThreadDesktop(GetCurrentThreadId());
    if (!own || !GetUserObjectInformationW(own, UOI_NAME, desktop, sizeof desktop, &size))
        lstrcpyW(desktop, L"Default");
    return L"NvdaCtlr." + std::to_wstring(session) + L"." + desktop;
}

// The text is said as it is: the characters SSML gives a meaning are escaped.
std::wstring ssml(const std::wstring& text) {
    std::wstring out = L"<speak>";
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        default: out += c;
        }
    }
    return out + L"</speak>";
}

class NvdaReader final : public win32::Reader {
public:
    NvdaReader() {
        std::wstring name = endpoint();
        RPC_WSTR binding = nullptr;
        wchar_t protocol[] = L"ncalrpc";
        if (RpcStringBindingComposeW(nullptr, reinterpret_cast<RPC_WSTR>(protocol), nullptr,
                                     reinterpret_cast<RPC_WSTR>(name.data()), nullptr, &binding) == RPC_S_OK) {
            bound_ = RpcBindingFromStringBindingW(binding, &nvda_binding) == RPC_S_OK;
            RpcStringFreeW(&binding);
        }
    }
    ~NvdaReader() override {
        if (bound_) RpcBindingFree(&nvda_binding);
    }
    const char* name() const override { return "NVDA"; }
    bool running() override { return bound_ && guarded([] { return nvda_test_if_running(); }) == 0; }
    win32::Said say(const std::wstring& text) override;
    void braille(const std::wstring& text) override {
        guarded([&] { return nvda_braille_message(text.c_str()); });
    }
    void cancel() override {
        guarded([] { return nvda_cancel_speech(); });
    }

private:
    bool bound_ = false;
    bool ssml_ = true;  // until NVDA says it has no speakSsml
};

win32::Said NvdaReader::say(const std::wstring& text) {
    if (ssml_) {
        std::wstring markup = ssml(text);
        unsigned long status =
            guarded([&] { return nvda_speak_ssml(markup.c_str(), SYMBOL_LEVEL_UNCHANGED, PRIORITY_NORMAL, FALSE); });
        if (status == 0) return win32::Said::Spoken;
        if (status != RPC_S_PROCNUM_OUT_OF_RANGE) return win32::Said::Gone;
        ssml_ = false;
    }
    if (guarded([&] { return nvda_speak_text(text.c_str()); }) == 0) return win32::Said::HandedOver;
    return win32::Said::Gone;
}

}  // namespace

namespace win32 {

std::unique_ptr<Reader> nvda_reader() { return std::make_unique<NvdaReader>(); }

}  // namespace win32
