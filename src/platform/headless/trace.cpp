// The trace: "T event" lines, T the virtual ms, to a file and/or memory. A
// lock keeps lines whole should a service trace from another thread.
#include <cstdio>
#include <mutex>

#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/trace.h"

namespace {
std::mutex lock;
FILE* file = nullptr;
bool toMemory = false;
std::vector<std::string> lines;
}  // namespace

namespace headless {

void trace_to_file(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock);
    if (file) std::fclose(file);
    file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");  // "\n" ends a line on every system
}

void trace_to_memory(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    toMemory = on;
}

const std::vector<std::string>& traced() { return lines; }

void clear_traced() {
    std::lock_guard<std::mutex> guard(lock);
    lines.clear();
}

void trace_flush() {
    std::lock_guard<std::mutex> guard(lock);
    if (file) std::fflush(file);
}

namespace detail {

void close_trace() {
    std::lock_guard<std::mutex> guard(lock);
    if (file) std::fclose(file);
    file = nullptr;
}

void reset_trace() {
    close_trace();
    std::lock_guard<std::mutex> guard(lock);
    toMemory = false;
    lines.clear();
}

}  // namespace detail
}  // namespace headless

namespace plat {

bool tracing() {
    std::lock_guard<std::mutex> guard(lock);
    return file || toMemory;
}

void trace(const std::string& event) {
    std::string line = std::to_string(headless::now()) + " " + event;
    std::lock_guard<std::mutex> guard(lock);
    if (file) {
        std::fputs(line.c_str(), file);
        std::fputc('\n', file);
    }
    if (toMemory) lines.push_back(std::move(line));
}

}  // namespace plat
