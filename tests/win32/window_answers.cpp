// Asks a window, over and over, whether it still takes its messages, as
// Windows does before it calls a window "Not Responding": a SendMessageTimeout
// of WM_NULL that gives up after LIMIT_MS. Prints "watching" once the window
// is found, one line for each call that got no answer in time (with when it
// was asked, in ms since "watching"), and at the end "answered N, slowest MS
// ms"; exits 1 if any call went unanswered, 2 if the window never appeared.
// The limit is well under the 2 s that the shortest content check lasts, so
// a wait that took no messages is always caught, and well over what a busy
// machine delays a window that does take them.
//   window_answers TITLE SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT LIMIT_MS = 1500;
constexpr DWORD STEP_MS = 50;
constexpr int FIND_STEPS = 600;  // 60 s for the window to appear

HWND find(const char* title) {
    for (int i = 0; i < FIND_STEPS; ++i) {
        if (HWND w = FindWindowA(nullptr, title)) return w;
        Sleep(100);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_answers TITLE SECONDS\n");
        return 2;
    }
    HWND window = find(argv[1]);
    if (!window) {
        std::printf("no window\n");
        return 2;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG end = start + static_cast<ULONGLONG>(std::atoi(argv[2])) * 1000;
    int answered = 0, missed = 0;
    ULONGLONG slowest = 0;
    while (GetTickCount64() < end && IsWindow(window)) {
        const ULONGLONG asked = GetTickCount64();
        DWORD_PTR result = 0;
        const bool answer = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, LIMIT_MS, &result) != 0;
        const ULONGLONG took = GetTickCount64() - asked;
        if (answer) {
            ++answered;
            if (took > slowest) slowest = took;
        } else {
            ++missed;
            std::printf("no answer within %u ms to the call at %llu ms (error %lu)\n", LIMIT_MS, asked - start,
                        GetLastError());
            std::fflush(stdout);
        }
        Sleep(STEP_MS);
    }
    std::printf("answered %d, slowest %llu ms\n", answered, slowest);
    return missed ? 1 : 0;
}
