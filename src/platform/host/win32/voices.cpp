// The SAPI 5 voices installed, for `skyrend --list-voices`: each voice's
// name and language, read from SAPI's own list of voice tokens (the voices
// of Windows' newer speech settings that SAPI does not use are not there).
#include <windows.h>
#include <sapi.h>

#include <string>
#include <vector>

#include "platform/speech.h"
#include "platform/host/win32/utf16.h"

namespace {

// SAPI gives the languages as hexadecimal locale ids ("409;9"): the first
// one as its name (en-US), or as given when Windows does not know it.
std::string language(ISpObjectToken* token) {
    ISpDataKey* attributes = nullptr;
    LPWSTR ids = nullptr;
    std::string name;
    if (SUCCEEDED(token->OpenKey(L"Attributes", &attributes)) &&
        SUCCEEDED(attributes->GetStringValue(L"Language", &ids)) && ids) {
        std::wstring first(ids);
        first = first.substr(0, first.find(L';'));
        wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
        LCID id = static_cast<LCID>(wcstoul(first.c_str(), nullptr, 16));
        name = win32::narrow(LCIDToLocaleName(id, locale, LOCALE_NAME_MAX_LENGTH, 0) > 0 ? locale : first);
    }
    CoTaskMemFree(ids);
    if (attributes) attributes->Release();
    return name;
}

void list_into(std::vector<std::string>& voices) {
    ISpObjectTokenCategory* category = nullptr;
    IEnumSpObjectTokens* tokens = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL, IID_ISpObjectTokenCategory,
                                   reinterpret_cast<void**>(&category))) &&
        SUCCEEDED(category->SetId(SPCAT_VOICES, FALSE)) &&
        SUCCEEDED(category->EnumTokens(nullptr, nullptr, &tokens))) {
        ISpObjectToken* token = nullptr;
        while (tokens->Next(1, &token, nullptr) == S_OK) {
            LPWSTR description = nullptr;
            if (SUCCEEDED(token->GetStringValue(nullptr, &description)) && description) {
                std::string line = win32::narrow(description);
                std::string lang = language(token);
                voices.push_back(lang.empty() ? line : line + "  " + lang);
            }
            CoTaskMemFree(description);
            token->Release();
        }
    }
    if (tokens) tokens->Release();
    if (category) category->Release();
}

}  // namespace

namespace plat {

std::vector<std::string> speech_voices() {
    std::vector<std::string> voices;
    bool entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    list_into(voices);
    if (entered) CoUninitialize();
    return voices;
}

// Nor a speech daemon: a screen reader speaks with its own voice.
std::vector<std::string> speech_daemon_voices(std::string&) { return {}; }

}  // namespace plat
