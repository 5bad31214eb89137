// The log of the last runs: each start moves the older logs one place on and
// the oldest goes, in a folder named outside the code page too; one run's log
// stops at its limit with one line saying so, and a write that just fits is
// kept whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/win32/run_log.h"

namespace {

// Appends the process id to the temp-folder name, so two test processes running at once never
// share a folder.
std::wstring scratch(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
}

std::string read(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    // "(missing)" tells a log that was never written apart from one that exists but is empty. A
    // single read of up to 4096 bytes holds every log these tests write.
    if (f == INVALID_HANDLE_VALUE) return "(missing)";
    char bytes[4096];
    DWORD got = 0;
    ReadFile(f, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(f);
    return std::string(bytes, got);
}

// Deletes ages 0 to 9 before the folder, because RemoveDirectoryW removes only an empty directory.
void remove_tree(const std::wstring& dir) {
    for (int age = 0; age < 10; ++age) DeleteFileW(win32::log_name(dir, age).c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST(RunLog, EachStartKeepsTheLastRunsNewestFirst) {
    // The escaped Cyrillic characters make the folder name non-ASCII, so each path must pass
    // through the wide-character calls intact.
    const std::wstring dir = scratch(L"skyrend-log-\u0418\u0433\u0440\u044b-");
    remove_tree(dir);
    // With 5 kept, seven starts shift the logs so runs 1 and 2 fall off. Age 0 holds run 7 and age
    // 4 holds run 3.
    for (int run = 1; run <= 7; ++run) {
        HANDLE f = win32::start_run_log(dir, 5);
        ASSERT_NE(f, INVALID_HANDLE_VALUE) << "run " << run;
        win32::BoundedLog log(f, 100);
        std::string line = "run " + std::to_string(run);
        log.write(line.data(), line.size());
        CloseHandle(f);
    }
    const char* expected[] = {"run 7", "run 6", "run 5", "run 4", "run 3"};
    for (int age = 0; age < 5; ++age) EXPECT_EQ(read(win32::log_name(dir, age)), expected[age]) << "age " << age;
    EXPECT_EQ(read(win32::log_name(dir, 5)), "(missing)");
    EXPECT_EQ(win32::log_name(dir, 0), dir + L"\\skyrend.log");
    EXPECT_EQ(win32::log_name(dir, 4), dir + L"\\skyrend.4.log");
    remove_tree(dir);
}

TEST(RunLog, OneRunStopsAtItsLimitWithOneLine) {
    const std::string cut = "\r\nskyrend: the rest of this run is left out of the log\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        std::string kept;
    };
    // Limit 10: "12345" plus "67890" reach exactly 10 bytes and stay whole. "678901" would make
    // 11, so the log keeps 10 bytes and then the cut line once. Writes after the cut add nothing.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"an empty write", {""}, ""},
        {"just to the limit", {"12345", "67890"}, "1234567890"},
        {"one byte over", {"12345", "678901"}, "1234567890" + cut},
        {"one write over", {"123456789012"}, "1234567890" + cut},
        {"writes after the cut are dropped", {"1234567890", "x", "yz"}, "1234567890" + cut},
    };
    const std::wstring dir = scratch(L"skyrend-limit-");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first means age 0 holds only this case's run.
        remove_tree(dir);
        HANDLE f = win32::start_run_log(dir, 2);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        win32::BoundedLog log(f, 10);
        for (const std::string& w : c.writes) log.write(w.data(), w.size());
        CloseHandle(f);
        EXPECT_EQ(read(win32::log_name(dir, 0)), c.kept);
    }
    remove_tree(dir);
}

}  // namespace
