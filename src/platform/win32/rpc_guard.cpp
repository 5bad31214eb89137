// The structured-exception scope around an RPC call. mingw has no __try; its
// __try1 puts a scope entry into the function's unwind data that names a
// filter and a landing point after the call. Its labels are fixed names, so
// this file holds the only scope, and every RPC call of the game passes
// through it. The function owns nothing to destroy: only the filter decides,
// and the landing point reads what the filter wrote.
#include <windows.h>
#include <excpt.h>

#include "platform/win32/rpc_guard.h"

namespace {
thread_local unsigned long raised = 0;
}

// RPC raises its status codes, which are Win32 error codes (below 0x10000);
// an access violation or any other NTSTATUS is not ours to swallow.
extern "C" LONG rpc_exception_filter(EXCEPTION_POINTERS* pointers, void*) {
    DWORD code = pointers->ExceptionRecord->ExceptionCode;
    if (code >= 0x10000) return EXCEPTION_CONTINUE_SEARCH;
    raised = code;
    return EXCEPTION_EXECUTE_HANDLER;
}

namespace win32 {

__attribute__((noinline)) unsigned long rpc_guarded(unsigned long (*call)(void*), void* context) {
    volatile unsigned long status = 0;
    raised = 0;
    __try1(rpc_exception_filter)
        status = call(context);
    __except1
    return raised ? raised : status;
}

}  // namespace win32
