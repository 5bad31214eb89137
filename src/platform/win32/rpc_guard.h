// A call into another process over RPC that cannot kill the game: the stubs
// report a server that is absent or has just exited by raising an exception
// (RPC_S_SERVER_UNAVAILABLE), which a C++ catch does not see.
#pragma once

namespace win32 {

// Runs call(context) and returns its status; when it raises an RPC
// exception, returns that exception's code (a Win32 error code) instead.
// Exceptions of any other kind (a crash) are left to go on as they would.
unsigned long rpc_guarded(unsigned long (*call)(void* context), void* context);

}  // namespace win32
