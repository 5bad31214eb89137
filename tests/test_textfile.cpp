// Text files read line by line: every kind of line ending, the 4096-byte read
// buffer's boundary, zero bytes, the caps on long lines and files, files that
// cannot be read and why, and handles that name nothing.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/textfile.h"
#include "support/data_tree.h"
#include "support/odd_files.h"

namespace fs = std::filesystem;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    fixture::DataTree data{"textfile"};
    const std::string dir = data.path();

    void TearDown() override {
        file_close_all();
        forget_resolved_paths();
    }

    std::string write(const std::string& name, const std::string& bytes) {
        data.write(name, bytes);
        return dir + "/" + name;
    }

    // The game's reading loop: read a line, stop when the file is at its end.
    std::vector<std::string> readLikeTheGame(const std::string& bytes) {
        int f = file_open_read(ANY_ID, write("f.txt", bytes));
        EXPECT_NE(f, 0);
        std::vector<std::string> lines;
        do {
            lines.push_back(file_read_line(f));
        } while (!file_at_end(f) && lines.size() < 100000);
        return lines;
    }
};

using Lines = std::vector<std::string>;

struct EndingCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

TEST_F(TextFileTest, LineEndingsOfEveryKind) {
    using namespace std::string_literals;
    const EndingCase cases[] = {
        {"CR LF between lines", "A\r\nB", {"A", "B"}},
        {"CR alone", "A\rB", {"A", "B"}},
        {"LF alone", "A\nB", {"A", "B"}},
        {"LF CR is two endings", "A\n\rB", {"A", "", "B"}},
        {"CR CR LF", "A\r\r\nB", {"A", "", "B"}},
        {"mixed", "A\nB\r\nC\rD", {"A", "B", "C", "D"}},
        {"final LF gives no empty last line", "A\nB\n", {"A", "B"}},
        {"final CR LF gives no empty last line", "A\r\nB\r\n", {"A", "B"}},
        {"CR as the last byte", "A\r", {"A"}},
        {"final blank line", "A\n\n", {"A", ""}},
        {"LF CR at the end", "A\n\r", {"A", ""}},
        {"only endings", "\r\n\r\n", {"", ""}},
        {"zero byte ends the line and is lost", "AB\0CD\nE"s, {"AB", "CD", "E"}},
        {"zero byte last", "A\0"s, {"A"}},
        {"zero byte before CR", "A\0\rB"s, {"A", "", "B"}},
        {"8-bit bytes unchanged", "\xE9t\xE9\n\x80\xFF", {"\xE9t\xE9", "\x80\xFF"}},
        {"no ending at all", "single", {"single"}},
    };
    for (const EndingCase& c : cases) {
        EXPECT_EQ(readLikeTheGame(c.bytes), c.lines) << c.name;
        file_close_all();
    }
}

// The read buffer holds 4096 bytes: an ending split across a refill must read
// the same as one inside the buffer. Byte 4096 is the buffer's last.
TEST_F(TextFileTest, EndingsAcrossTheBufferBoundary) {
    using namespace std::string_literals;
    const std::string x(4095, 'x');
    const EndingCase cases[] = {
        {"CR at 4096, LF at 4097", x + "\r\nB", {x, "B"}},
        {"CR at 4096, B at 4097", x + "\rB", {x, "B"}},
        {"LF at 4096, CR at 4097", x + "\n\rB", {x, "", "B"}},
        {"CR as byte 4096 and last", x + "\r", {x}},
        {"LF as byte 4096 and last", x + "\n", {x}},
        {"zero at 4096", x + "\0B"s, {x, "B"}},
        {"CR at 8192, LF at 8193", std::string(8191, 'y') + "\r\nB", {std::string(8191, 'y'), "B"}},
        {"line straddles the boundary", "A\n" + std::string(5000, 'z') + "\nB",
         {"A", std::string(5000, 'z'), "B"}},
        {"exactly 4096 bytes, no ending", std::string(4096, 'w'), {std::string(4096, 'w')}},
    };
    for (const EndingCase& c : cases) {
        EXPECT_EQ(readLikeTheGame(c.bytes), c.lines) << c.name;
        file_close_all();
    }
}

// A huge line or file holds no more than the caps; what follows a cut line is
// still read, and a file past its cap reads as ended.
TEST_F(TextFileTest, LinesAndFilesAreCutAtTheirCaps) {
    const std::string cap(TEXT_LINE_CAP, 'q');
    EXPECT_EQ(readLikeTheGame(cap + "\nend"), (Lines{cap, "end"}));
    EXPECT_EQ(readLikeTheGame(cap + std::string(1 << 20, 'x') + "\nend"), (Lines{cap, "end"}));
    const std::string line(1023, 'z');
    std::string many;
    while (many.size() < TEXT_FILE_CAP + 4096) many += line + "\n";
    Lines lines = readLikeTheGame(many);
    EXPECT_EQ(lines.size(), TEXT_FILE_CAP / 1024);
    EXPECT_EQ(lines.back(), line);
}

// What cannot be read as a text file is refused at once with its reason; a
// FIFO must not block the open (the test would hang).
TEST_F(TextFileTest, OpenRefusesWhatIsNoRegularFileAndSaysWhy) {
    write("dir/inner.txt", "x");
    if (!support::make_fifo(dir + "/fifo") || !support::make_symlink(dir + "/loop", dir + "/loop") ||
        !support::make_symlink("/dev/zero", dir + "/device"))
        GTEST_SKIP() << "no FIFOs, devices or symbolic links here";
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"absent.txt", "missing"}, {"dir", "a folder"}, {"fifo", "not a regular file"},
                 {"loop", "a symlink loop"}, {"device", "not a regular file"}};
    for (const auto& c : cases) {
        EXPECT_EQ(file_open_read(ANY_ID, dir + "/" + c.name), 0) << c.name;
        EXPECT_EQ(file_open_failure(), c.why) << c.name;
    }
}

TEST_F(TextFileTest, EmptyFileIsAtItsEndAtOnce) {
    int f = file_open_read(ANY_ID, write("empty.txt", ""));
    ASSERT_NE(f, 0);
    EXPECT_NE(file_at_end(f), 0);
    EXPECT_EQ(file_read_line(f), "");
    EXPECT_NE(file_at_end(f), 0);
}

TEST_F(TextFileTest, AtEndNeverConsumesAByte) {
    int f = file_open_read(ANY_ID, write("f.txt", "A\nB"));
    ASSERT_NE(f, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(file_at_end(f), 0);
    EXPECT_EQ(file_read_line(f), "A");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(file_at_end(f), 0);
    EXPECT_EQ(file_read_line(f), "B");
    EXPECT_NE(file_at_end(f), 0);
}

TEST_F(TextFileTest, ReadingPastTheEndGivesEmptyLines) {
    int f = file_open_read(ANY_ID, write("f.txt", "A\n"));
    ASSERT_NE(f, 0);
    EXPECT_EQ(file_read_line(f), "A");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(file_read_line(f), "");
        EXPECT_NE(file_at_end(f), 0);
    }
}

TEST_F(TextFileTest, TwoOpenFilesReadIndependently) {
    int a = file_open_read(ANY_ID, write("a.txt", "a1\na2\n"));
    int b = file_open_read(ANY_ID, write("b.txt", "b1\rb2"));
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(file_read_line(a), "a1");
    EXPECT_EQ(file_read_line(b), "b1");
    EXPECT_EQ(file_read_line(a), "a2");
    EXPECT_EQ(file_read_line(b), "b2");
    EXPECT_NE(file_at_end(a), 0);
    EXPECT_NE(file_at_end(b), 0);
}

// Only ANY_ID opens: a number chosen by the caller is refused rather than
// silently replacing a file another reader holds.
TEST_F(TextFileTest, WhatCannotBeOpenedAndEveryIdButAnyIdGiveZero) {
    const std::string path = write("f.txt", "A\n");
    const struct {
        int id;
        std::string path;
    } cases[] = {{ANY_ID, dir + "/missing.mnu"}, {ANY_ID, dir + "/nofolder/missing.mnu"},
                 {ANY_ID, dir},  // a folder is no text file
                 {ANY_ID, ""},   {0, path}, {5, path}, {-2, path}};
    for (const auto& c : cases) EXPECT_EQ(file_open_read(c.id, c.path), 0) << "id " << c.id << ", " << c.path;
    EXPECT_NE(file_open_read(ANY_ID, path), 0);
}

// The menu loop reads until file_at_end even when the open failed: a handle
// naming nothing must answer "at the end", or that loop never ends.
TEST_F(TextFileTest, HandleNamingNoFileIsAtItsEnd) {
    for (int bad : {0, -1, 12345, file_open_read(ANY_ID, dir + "/missing.mnu")}) {
        EXPECT_NE(file_at_end(bad), 0) << bad;
        EXPECT_EQ(file_read_line(bad), "") << bad;
    }
}

TEST_F(TextFileTest, CloseAllEndsEveryHandle) {
    int f = file_open_read(ANY_ID, write("f.txt", "A\nB\n"));
    ASSERT_NE(f, 0);
    EXPECT_EQ(file_at_end(f), 0);
    file_close_all();
    EXPECT_NE(file_at_end(f), 0);
    EXPECT_EQ(file_read_line(f), "");
    // A handle is never issued twice, so the old one stays dead.
    int g = file_open_read(ANY_ID, write("g.txt", "G\n"));
    EXPECT_NE(g, f);
    EXPECT_NE(file_at_end(f), 0);
}

TEST_F(TextFileTest, CloseEndsOneHandleAndLeavesTheOthers) {
    int f = file_open_read(ANY_ID, write("f.txt", "A\nB\n"));
    int g = file_open_read(ANY_ID, write("g.txt", "G\n"));
    ASSERT_NE(f, 0);
    ASSERT_NE(g, 0);
    EXPECT_NE(file_close(f), 0);
    EXPECT_NE(file_at_end(f), 0);
    EXPECT_EQ(file_read_line(f), "");
    EXPECT_EQ(file_close(f), 0);  // already closed
    EXPECT_EQ(file_close(0), 0);
    EXPECT_EQ(file_read_line(g), "G");
}

TEST_F(TextFileTest, GamePathsAreResolvedWithoutRegardToCase) {
    write("menu/main.mnu", "Main menu\nStart\n");
    set_data_root(dir);
    int f = file_open_read(ANY_ID, "Menu\\main.mnu");
    ASSERT_NE(f, 0);
    EXPECT_EQ(file_read_line(f), "Main menu");
    EXPECT_NE(file_open_read(ANY_ID, dir + "/MENU/Main.MNU"), 0);
}

}  // namespace
