// Text files read line by line through a 4096-byte buffer.
#include "runtime/textfile.h"

#include <cstdio>
#include <map>
#include <memory>

#include "platform/files.h"
#include "runtime/paths.h"

namespace {

constexpr size_t BUFFER_SIZE = 4096;

std::string lastFailure;

struct OpenFile {
    std::FILE* file = nullptr;
    std::string path;   // the real path, named when the file is cut short
    size_t taken = 0;   // bytes read from the file so far, up to TEXT_FILE_CAP
    bool toldCut = false;
    std::unique_ptr<unsigned char[]> buffer{new unsigned char[BUFFER_SIZE]};
    size_t filled = 0;  // bytes the last refill brought in
    size_t next = 0;    // index of the next unread byte; filled - next are unread
    ~OpenFile() {
        if (file) std::fclose(file);
    }
};

std::map<int, std::unique_ptr<OpenFile>> files;
int lastHandle = 0;

OpenFile* find(int handle) {
    auto it = files.find(handle);
    return it == files.end() ? nullptr : it->second.get();
}

// One byte from the buffer, refilling it with one read when it is empty.
// False at the end of the file.
// A file no game text could need (a huge or endless one) is read no further
// than the cap, so it cannot make the program hold more.
void tellCut(OpenFile& f, const char* what) {
    if (f.toldCut) return;
    std::fprintf(stderr, "skyrend: text file %s: %s; the rest is ignored\n", f.path.c_str(), what);
    f.toldCut = true;
}

bool readByte(OpenFile& f, unsigned char& byte) {
    if (f.taken >= TEXT_FILE_CAP) {
        tellCut(f, "longer than 4 MiB");
        return false;
    }
    if (f.next >= f.filled) {
        f.filled = std::fread(f.buffer.get(), 1, BUFFER_SIZE, f.file);
        f.next = 0;
        if (f.filled == 0) return false;
    }
    byte = f.buffer[f.next++];
    ++f.taken;
    return true;
}

// The last byte taken is always still in the buffer, so it can be given back.
void putBack(OpenFile& f) {
    if (f.next > 0) {
        --f.next;
        --f.taken;
    }
}

int newHandle() {
    do {
        lastHandle = lastHandle >= 0x7FFFFFFF ? 1 : lastHandle + 1;
    } while (files.count(lastHandle));
    return lastHandle;
}

}  // namespace

int file_open_read(int id, const std::string& path) {
    // Only ANY_ID is offered: the game opens files no other way, and a caller
    // choosing numbers could silently replace a file another one still reads.
    if (id != ANY_ID) return 0;
    std::string real = resolve_path(path);
    if (real.empty()) {
        lastFailure = "missing";
        return 0;
    }
    std::FILE* fp = plat::open_regular_file(real, lastFailure);
    if (!fp) return 0;
    // Our buffer is the only one: one platform read per 4096 bytes of file.
    std::setvbuf(fp, nullptr, _IONBF, 0);
    auto f = std::make_unique<OpenFile>();
    f->file = fp;
    f->path = real;
    int handle = newHandle();
    files.emplace(handle, std::move(f));
    return handle;
}

std::string file_read_line(int file) {
    OpenFile* f = find(file);
    if (!f) return "";
    std::string line;
    line.reserve(BUFFER_SIZE);
    unsigned char c;
    while (readByte(*f, c) && c != 0 && c != '\n') {
        if (c == '\r') {
            // CR LF is one ending; any other byte after a CR starts the next line.
            unsigned char after;
            if (readByte(*f, after) && after != '\n') putBack(*f);
            break;
        }
        if (line.size() < TEXT_LINE_CAP)
            line += static_cast<char>(c);
        else
            tellCut(*f, "a line is longer than 64 KiB");
    }
    return line;
}

const std::string& file_open_failure() { return lastFailure; }

int file_at_end(int file) {
    OpenFile* f = find(file);
    // A handle naming no file is at its end: a reading loop over a file that
    // failed to open must stop.
    if (!f) return 1;
    unsigned char c;
    if (!readByte(*f, c)) return 1;
    putBack(*f);
    return 0;
}

int file_close(int file) { return files.erase(file) != 0 ? 1 : 0; }

void file_close_all() { files.clear(); }

