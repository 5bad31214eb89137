// What the parts of the headless platform share with each other. Not for use
// outside src/platform/headless: the control API is headless.h.
#pragma once

#include <cstdint>

namespace headless::detail {

void apply_script_until(uint32_t now);  // keys: apply script lines with T <= now
void pull_audio_ms();                   // audio: render one millisecond of output
void close_trace();                     // trace: flush and close the file, keep memory
void reset_keys();
void reset_audio_capture();
void reset_trace();

}  // namespace headless::detail
