// Where the player's settings live on Windows, run under Wine: in the roaming
// application data folder whatever HOME or XDG_CONFIG_HOME say, and read and
// written there when the profile is named outside the ANSI code page; and
// what the game's program tells Windows about itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/host/win32/utf16.h"
#include "settings/settings.h"

namespace {

const wchar_t* const SHELL_FOLDERS = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t* const ROAMING = L"C:\\users\\Игрок\\AppData\\Roaming";

// For the length of a test the shell's roaming folder is in a profile named
// in Cyrillic (outside the Western code page Wine runs with), and Git's,
// MSYS2's or Emacs' variables point elsewhere.
class ProfileOutsideTheCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SHELL_FOLDERS, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        DWORD size = sizeof saved;
        hadValue = RegQueryValueExW(key, L"AppData", nullptr, &savedType, reinterpret_cast<BYTE*>(saved),
                                    &size) == ERROR_SUCCESS;
        setAppData(ROAMING, REG_EXPAND_SZ);
        _putenv("HOME=C:\\msys64\\home\\player");
        _putenv("XDG_CONFIG_HOME=/c/xdg");
    }
    void TearDown() override {
        if (hadValue) setAppData(saved, savedType);
        else RegDeleteValueW(key, L"AppData");
        RegCloseKey(key);
        _putenv("HOME=");
        _putenv("XDG_CONFIG_HOME=");
    }
    void setAppData(const wchar_t* folder, DWORD type) {
        RegSetValueExW(key, L"AppData", 0, type, reinterpret_cast<const BYTE*>(folder),
                       static_cast<DWORD>((wcslen(folder) + 1) * sizeof(wchar_t)));
    }
    HKEY key = nullptr;
    bool hadValue = false;
    DWORD savedType = REG_EXPAND_SZ;
    wchar_t saved[MAX_PATH] = {};
};

TEST_F(ProfileOutsideTheCodePage, SettingsAreWrittenAndReadInTheRoamingFolder) {
    const std::string path = settings_default_path();
    EXPECT_EQ(path, win32::narrow(ROAMING) + "\\skyrend/settings.conf");

    Settings changed;
    changed.effectsVolume = 37;
    changed.ducking = false;
    ASSERT_TRUE(settings_write(path, changed));
    // The file has the folder's real name, not one made of question marks.
    const std::wstring file = std::wstring(ROAMING) + L"\\skyrend\\settings.conf";
    EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(settings_read(path), changed);
}

// What Explorer's Properties, SmartScreen and the DPI scaler read from the
// game's program, which the build puts beside the tests' folder.
TEST(Win32Program, TheGameCarriesItsManifestVersionAndIcon) {
    const std::wstring exe = win32::widen(plat::executable_dir() + "\\..\\skyrend.exe");
    HMODULE program = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(program) << win32::narrow(exe);
    HRSRC manifest = FindResourceA(program, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_TRUE(manifest);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    for (const char* needed : {"PerMonitorV2", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "asInvoker"})
        EXPECT_NE(text.find(needed), std::string::npos) << needed;
    EXPECT_TRUE(FindResourceA(program, MAKEINTRESOURCEA(1), RT_GROUP_ICON));
    FreeLibrary(program);

    DWORD unused = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(exe.c_str(), &unused));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    void* name = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductName", &name, &length));
    EXPECT_EQ(win32::narrow(static_cast<const wchar_t*>(name)), "Skyrend");
}

}  // namespace
