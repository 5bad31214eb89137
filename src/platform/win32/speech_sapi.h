// The SAPI 5 calls of the Windows voice: one voice that renders a text into
// memory as PCM. Used on one thread, which has entered a COM apartment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ISpVoice;

namespace win32 {

class Sapi {
public:
    ~Sapi() { close(); }
    // A voice that can speak: it renders a short test text. Sets `why` if not.
    bool open(std::string& why);
    void close();
    // `utf8` as 22050 Hz 16-bit mono samples; sets `why` when SAPI fails.
    bool render(const std::string& utf8, std::vector<int16_t>& pcm, std::string& why);

private:
    ISpVoice* voice_ = nullptr;
};

}  // namespace win32
