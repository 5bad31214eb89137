// Every path the program holds is a UTF-8 std::string. std::filesystem takes
// a narrow string in the system's ANSI code page on Windows, where a folder
// named in another script ("C:\Games\Игры") would become "????" and never be
// found; paths cross into it through these two, which say UTF-8 everywhere.
#pragma once

#include <filesystem>
#include <string>

namespace plat {

inline std::filesystem::path fs_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_string(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace plat
