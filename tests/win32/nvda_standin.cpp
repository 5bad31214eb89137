// A stand-in NVDA for the tests: the server side of the same interface
// definition the game's client is built from, listening where NVDA listens.
// It writes one flushed line per call, in the order the calls came:
//   ready                      listening
//   running                    testIfRunning
//   speak TEXT                 speakText
//   ssml LEVEL PRIORITY ASYNC SSML
//   cancel                     cancelSpeech
//   braille TEXT               brailleMessage
// As NVDA does, a synchronous speakSsml returns once the text has been
// "spoken" (MS_PER_CHAR for each character) or a cancel cut it short.
//   nvda_standin ENDPOINT [MS_PER_CHAR] [old]
// "old" answers speakSsml as an NVDA before 2024.1 does: no such procedure.
#include <windows.h>
#include <rpc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nvda_controller.h"

extern "C" void* __RPC_USER MIDL_user_allocate(SIZE_T size) { return HeapAlloc(GetProcessHeap(), 0, size); }
extern "C" void __RPC_USER MIDL_user_free(void* p) { HeapFree(GetProcessHeap(), 0, p); }

namespace {

CRITICAL_SECTION logLock;
HANDLE cancelled;  // set by a cancel: a speaking speakSsml returns
int msPerChar = 5;
bool old = false;

std::string utf8(const wchar_t* text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

void note(const std::string& line) {
    EnterCriticalSection(&logLock);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
    LeaveCriticalSection(&logLock);
}

}  // namespace

extern "C" {

error_status_t __cdecl nvda_test_if_running() {
    note("running");
    return 0;
}

error_status_t __cdecl nvda_speak_text(const wchar_t* text) {
    note("speak " + utf8(text));
    return 0;
}

error_status_t __cdecl nvda_cancel_speech() {
    note("cancel");
    SetEvent(cancelled);
    return 0;
}

error_status_t __cdecl nvda_braille_message(const wchar_t* message) {
    note("braille " + utf8(message));
    return 0;
}

error_status_t __cdecl nvda_get_process_id(unsigned long* pid) {
    *pid = GetCurrentProcessId();
    return 0;
}

error_status_t __cdecl nvda_speak_ssml(const wchar_t* ssml, SYMBOL_LEVEL level, SPEECH_PRIORITY priority,
                                       boolean asynchronous) {
    if (old) return RPC_S_PROCNUM_OUT_OF_RANGE;
    ResetEvent(cancelled);
    note("ssml " + std::to_string(level) + " " + std::to_string(priority) + " " + std::to_string(asynchronous) +
         " " + utf8(ssml));
    if (!asynchronous) WaitForSingleObject(cancelled, static_cast<DWORD>(msPerChar * lstrlenW(ssml)));
    return 0;
}

}  // extern "C"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nvda_standin ENDPOINT [MS_PER_CHAR] [old]\n");
        return 2;
    }
    if (argc > 2) msPerChar = std::atoi(argv[2]);
    old = argc > 3 && std::strcmp(argv[3], "old") == 0;
    InitializeCriticalSection(&logLock);
    cancelled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::wstring endpoint(argv[1], argv[1] + std::strlen(argv[1]));
    wchar_t protocol[] = L"ncalrpc";
    RPC_STATUS status = RpcServerUseProtseqEpW(reinterpret_cast<RPC_WSTR>(protocol), RPC_C_PROTSEQ_MAX_REQS_DEFAULT,
                                               reinterpret_cast<RPC_WSTR>(endpoint.data()), nullptr);
    if (status == RPC_S_OK) status = RpcServerRegisterIf(NvdaController_v1_1_s_ifspec, nullptr, nullptr);
    if (status == RPC_S_OK) status = RpcServerListen(1, RPC_C_LISTEN_MAX_CALLS_DEFAULT, TRUE);
    if (status != RPC_S_OK) {
        std::fprintf(stderr, "nvda_standin: cannot listen at %s: %ld\n", argv[1], static_cast<long>(status));
        return 1;
    }
    note("ready");
    RpcMgmtWaitServerListen();
    return 0;
}
