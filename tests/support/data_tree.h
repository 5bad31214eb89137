// A scratch data folder for one test (menu files, texts, WAVs), removed with it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "wav_fixture.h"

namespace fixture {

class DataTree {
public:
    explicit DataTree(const std::string& tag = "data") {
        // The process id keeps trees of test programs running side by side apart, and the counter
        // keeps apart trees made in one process: tag "menu", pid 4242 and the third tree give
        // "skyrend-menu-4242-2".
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("skyrend-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Clears a folder of the same name left by an earlier run, so a test never sees stale
        // files.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~DataTree() {
        // The error_code form keeps the destructor from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Copying is barred because the folder would otherwise be removed by whichever copy is
    // destroyed first.
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;

    void write(const std::string& relative, const std::string& bytes) const { writeFile(root_ / relative, bytes); }
    // A short, valid 16-bit mono WAV (4410 frames: 200 ms at 22050 Hz).
    void writeWav(const std::string& relative, int frames = 4410) const { write(relative, wavBytes(saw(frames))); }
    void writeWav(const std::string& relative, const std::vector<int16_t>& samples, int rate = 22050) const {
        write(relative, wavBytes(samples, rate));
    }
    // Gives a full path inside the tree for code that writes files itself.
    std::filesystem::path operator/(const std::string& relative) const { return root_ / relative; }
    const std::filesystem::path& root() const { return root_; }
    std::string path() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

}  // namespace fixture
