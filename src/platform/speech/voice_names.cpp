/*
 * Returns a name only in the spelling the engine listed, so a library never gets a voice or
 * variant it did not produce itself. It first tries the whole name and then a listed voice, a "+"
 * and a listed variant; voice_quote shortens names for messages.
 */
#include "platform/speech/voice_names.h"

#include <algorithm>
#include <cctype>

namespace speech {

namespace {

// Lengths must match first; the unsigned char casts keep bytes above 0x7F valid input for tolower.
bool same_letters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string listed_spelling(const std::string& wanted, const VoiceNames& listed) {
    auto voice = [&](const std::string& name) {
        auto it = std::find_if(listed.voices.begin(), listed.voices.end(),
                               [&](const std::string& v) { return !v.empty() && same_letters(v, name); });
        return it == listed.voices.end() ? std::string() : *it;
    };
    std::string whole = voice(wanted);  // a daemon's voice may have a "+" in its name
    if (!whole.empty()) return whole;
    // The first "+" splits: "EN+f3" gives voice "EN" (any case) and variant "f3" (exact).
    const size_t plus = wanted.find('+');
    if (plus == std::string::npos) return "";
    std::string base = voice(wanted.substr(0, plus));
    const std::string variant = wanted.substr(plus + 1);
    bool known = std::find(listed.variants.begin(), listed.variants.end(), variant) != listed.variants.end();
    return base.empty() || !known ? "" : base + "+" + variant;
}

std::string voice_quote(const std::string& name) {
    constexpr size_t SHOWN = 24;
    std::string out;
    for (size_t i = 0; i < name.size() && i < SHOWN; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    // A 30-byte name shows its first 24 bytes and "...".
    return name.size() > SHOWN ? out + "..." : out;
}

}  // namespace speech
