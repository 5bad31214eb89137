// KeyboardEvent.code names to the keyboard's set-1 scan codes, with 0x80
// added for the keys sent with the E0 prefix: the numbering the game's key
// codes use on every platform. Plain code, so it is tested natively too.
#pragma once

#include <cstdint>
#include <string_view>

namespace web {

// 0 for a name the game has no code for.
uint8_t scan_code(std::string_view code);

}  // namespace web
