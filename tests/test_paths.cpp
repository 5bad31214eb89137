// Game paths on a file system that distinguishes case: both separators, each
// component matched without regard to case, the cache, and the data root.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/paths.h"
#include "support/data_tree.h"

namespace fs = std::filesystem;

// Every directory the resolver reads passes through one of these; counting
// them shows what the cache saves.
static std::atomic<int> directoryReads{0};

extern "C" DIR* opendir(const char* name) {
    using Fn = DIR* (*)(const char*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "opendir"));
    ++directoryReads;
    return real(name);
}

extern "C" DIR* fdopendir(int fd) {
    using Fn = DIR* (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fdopendir"));
    ++directoryReads;
    return real(fd);
}

namespace {

class PathsTest : public ::testing::Test {
protected:
    fixture::DataTree data{"paths"};
    const std::string dir = data.path();

    void SetUp() override {
        for (const char* f : {"sounds/Misc/M_Click.wav", "sounds/misc2/M_Open.wav",
                              "sounds/music/game1.wav", "sounds/Ships/1/loop.wav",
                              "sounds/Ships/1/hit.wav", "Menu/main.mnu"})
            touch(f);
        set_data_root(dir);
    }
    void TearDown() override {
        forget_resolved_paths();
    }

public:
    void touch(const std::string& rel) { data.write(rel, rel); }
};

struct Spelling {
    const char* gamePath;
    const char* real;  // below the root; "" when nothing is there
};

TEST_F(PathsTest, ComponentsMatchWithoutRegardToCaseAndBothSeparatorsAndMissingOnesGiveNothing) {
    const Spelling cases[] = {
        {"sounds/Misc/M_Click.wav", "sounds/Misc/M_Click.wav"},
        {"Sounds/Misc/M_Click.wav", "sounds/Misc/M_Click.wav"},
        {"SOUNDS/MISC/m_click.WAV", "sounds/Misc/M_Click.wav"},
        {"Sounds\\Misc\\M_Click.wav", "sounds/Misc/M_Click.wav"},
        {"sounds/misc\\M_CLICK.wav", "sounds/Misc/M_Click.wav"},
        {"Sounds/music/game1.wav", "sounds/music/game1.wav"},
        {"sounds/ships/1/loop.wav", "sounds/Ships/1/loop.wav"},
        {"sounds/Ships/1/hit.wav", "sounds/Ships/1/hit.wav"},
        {"Menu\\main.mnu", "Menu/main.mnu"},
        {"menu\\MAIN.mnu", "Menu/main.mnu"},
        {"sounds//music///game1.wav", "sounds/music/game1.wav"},
        {"./sounds/music/game1.wav", "sounds/music/game1.wav"},
        {"sounds", "sounds"},
        {"sounds/nothere/M_Click.wav", ""}, {"nothere.wav", ""}, {"sounds/Misc/M_Clack.wav", ""},
        {"Menu/main.mnu/deeper", ""}, {"sounds/Misc/M_Click.wav.bak", ""}, {"sounds/Misc/M_Click", ""},
        {"", ""},
    };
    for (const Spelling& c : cases)
        EXPECT_EQ(resolve_path(c.gamePath), *c.real ? dir + "/" + c.real : "") << c.gamePath;
}

TEST_F(PathsTest, AbsolutePathsIgnoreTheRoot) {
    EXPECT_EQ(resolve_path(dir + "/SOUNDS/music/GAME1.wav"), dir + "/sounds/music/game1.wav");
    set_data_root(dir + "/sounds");
    EXPECT_EQ(resolve_path(dir + "/menu/main.mnu"), dir + "/Menu/main.mnu");
    EXPECT_EQ(resolve_path("Music/Game1.wav"), dir + "/sounds/music/game1.wav");
}

TEST_F(PathsTest, ExactSpellingWinsAmongCaseVariants) {
    touch("dup/Data.txt");
    touch("dup/data.txt");
    touch("dup/DATA.txt");
    EXPECT_EQ(resolve_path("dup/data.txt"), dir + "/dup/data.txt");
    EXPECT_EQ(resolve_path("dup/Data.txt"), dir + "/dup/Data.txt");
    EXPECT_EQ(resolve_path("dup/DATA.txt"), dir + "/dup/DATA.txt");
    std::string any = resolve_path("dup/dAtA.TXT");
    EXPECT_TRUE(any == dir + "/dup/Data.txt" || any == dir + "/dup/data.txt" ||
                any == dir + "/dup/DATA.txt")
        << any;
    EXPECT_EQ(resolve_path("dup/dAtA.TXT"), any);  // and always the same one
}

// Two folders that differ only in case, each holding part of the files: the
// resolver must look in the other one when the first lacks the file.
TEST_F(PathsTest, FoldersSpelledTwoWaysAreBothSearched) {
    touch("two/Sounds/a.wav");
    touch("two/sounds/b.wav");
    EXPECT_EQ(resolve_path("two/sounds/a.wav"), dir + "/two/Sounds/a.wav");
    EXPECT_EQ(resolve_path("two/Sounds/b.wav"), dir + "/two/sounds/b.wav");
    EXPECT_EQ(resolve_path("two/SOUNDS/B.WAV"), dir + "/two/sounds/b.wav");
    EXPECT_EQ(resolve_path("two/sounds/c.wav"), "");
}

TEST_F(PathsTest, AFileThatAppearsLaterIsFound) {
    ASSERT_EQ(resolve_path("Sounds/Misc/M_Click.wav"), dir + "/sounds/Misc/M_Click.wav");
    EXPECT_EQ(resolve_path("sounds/misc/new.wav"), "");
    touch("sounds/Misc/NEW.wav");
    EXPECT_EQ(resolve_path("sounds/misc/new.wav"), dir + "/sounds/Misc/NEW.wav");
    // and a whole new folder
    EXPECT_EQ(resolve_path("sounds/extra/x.wav"), "");
    touch("sounds/Extra/X.wav");
    EXPECT_EQ(resolve_path("sounds/extra/x.wav"), dir + "/sounds/Extra/X.wav");
}

TEST_F(PathsTest, AFileThatGoesAwayOrChangesCaseIsNotServedStale) {
    ASSERT_EQ(resolve_path("menu/main.mnu"), dir + "/Menu/main.mnu");
    fs::rename(dir + "/Menu/main.mnu", dir + "/Menu/MAIN.MNU");
    EXPECT_EQ(resolve_path("menu/main.mnu"), dir + "/Menu/MAIN.MNU");
    fs::remove(dir + "/Menu/MAIN.MNU");
    EXPECT_EQ(resolve_path("menu/main.mnu"), "");
}

TEST_F(PathsTest, ARepeatedResolutionReadsNoDirectory) {
    int before = directoryReads;
    ASSERT_EQ(resolve_path("Sounds/Ships/1/loop.wav"), dir + "/sounds/Ships/1/loop.wav");
    // Guard against counting nothing at all: the first resolution reads folders.
    ASSERT_GT(directoryReads - before, 0);
    before = directoryReads;
    for (int k = 0; k < 100; ++k) resolve_path("Sounds/Ships/1/loop.wav");
    EXPECT_EQ(directoryReads - before, 0);
    // Another spelling of folders already listed needs no read either.
    before = directoryReads;
    EXPECT_EQ(resolve_path("SOUNDS/ships/1/HIT.wav"), dir + "/sounds/Ships/1/hit.wav");
    EXPECT_EQ(directoryReads - before, 0);
}

TEST_F(PathsTest, SettingTheRootForgetsWhatWasResolved) {
    ASSERT_EQ(resolve_path("menu/main.mnu"), dir + "/Menu/main.mnu");
    touch("other/MENU/Main.mnu");
    set_data_root(dir + "/other");
    EXPECT_EQ(data_root(), dir + "/other");
    EXPECT_EQ(resolve_path("menu/main.mnu"), dir + "/other/MENU/Main.mnu");
}

// The root is chosen once per process, so each choice is made by a fresh
// copy of this program (see RootProbe below) started in a given folder.
std::string rootChosenBy(const std::string& program, const std::string& cwd) {
    std::string command = "cd '" + cwd + "' && SKYREND_ROOT_PROBE=1 '" + program + "'";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return "(popen failed)";
    std::string text;
    char buf[512];
    while (fgets(buf, sizeof buf, out)) text += buf;
    pclose(out);
    return text;
}

bool holdsGameData(const std::string& folder) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "menu") return true;
    }
    return false;
}

class DataRootTest : public PathsTest {
protected:
    std::string program;  // a copy of this test program, with room beside it
    void SetUp() override {
        PathsTest::SetUp();
        program = dir + "/bin/test_paths";
        fs::create_directories(dir + "/bin");
        fs::copy_file(fs::read_symlink("/proc/self/exe"), program);
        fs::create_directories(dir + "/elsewhere");
    }
};

// The game's data in `folder`: its menu file and the sounds the search looks
// for, spelled in another case than the search spells them.
void gameData(DataRootTest& t, const std::string& folder);

struct RootCase {
    const char* name;
    std::vector<std::string> data;    // folders (under the test's) given the game's data
    std::vector<std::string> other;   // files that are no game data
    const char* cwd;                  // where it is started
    const char* root;                 // the root it must choose
};

TEST_F(DataRootTest, TheFirstFolderThatReallyHoldsTheGameDataIsTheRoot) {
    // Where this build installs its data, seen from the folder of the program.
    const std::string installed = (fs::path("bin") / SKYREND_DATADIR_FROM_BIN).lexically_normal().string();
    const RootCase cases[] = {
        {"working folder first", {"cwd", "bin/data"}, {}, "cwd", "cwd"},
        {"an empty sounds folder is no data", {"bin/data"}, {"cwd/sounds/"}, "cwd", "bin/data"},
        {"nor a menu folder of another program", {"bin/data"}, {"cwd/Menu/other.mnu"}, "cwd", "bin/data"},
        {"nor a menu file without sounds", {"bin/data"}, {"cwd/Menu/main.mnu"}, "cwd", "bin/data"},
        // The sounds are the data: the game plays them with its built-in menu.
        {"the sounds without their menu file", {"bin/data"},
         {"cwd/Sounds/Misc/Logo1.wav", "cwd/Sounds/Music/menu.wav"}, "cwd", "cwd"},
        {"an install moved as a whole", {installed}, {"bin/data/sounds/x.wav"}, "elsewhere",
         installed.c_str()},
    };
    for (const RootCase& c : cases) {
        for (const std::string& folder : c.data) gameData(*this, folder);
        for (const std::string& f : c.other) {
            if (f.back() == '/') fs::create_directories(dir + "/" + f);
            else touch(f);
        }
        fs::create_directories(dir + "/" + c.cwd);
        EXPECT_EQ(rootChosenBy(program, dir + "/" + c.cwd), dir + "/" + c.root) << c.name;
        for (const char* top : {"cwd", "bin/data", "share"}) fs::remove_all(dir + "/" + top);
    }
}

void gameData(DataRootTest& t, const std::string& folder) {
    for (const char* f : {"MENU/Main.mnu", "Sounds/Misc/Logo1.wav", "Sounds/Misc/m_click.wav",
                          "Sounds/Music/menu.wav"})
        t.touch(folder + "/" + f);
}

TEST_F(DataRootTest, WithoutGameDataNearbyTheInstalledDataOrTheWorkingDirectory) {
    std::string root = rootChosenBy(program, dir + "/elsewhere");
    // The installed data directory is used only when it holds game data.
    if (root != dir + "/elsewhere") {
        EXPECT_TRUE(holdsGameData(root)) << root;
    }
    EXPECT_FALSE(root.empty());
}

// Started with SKYREND_ROOT_PROBE set, this program prints the root it
// chooses and ends before any test runs.
struct RootProbe {
    RootProbe() {
        if (!std::getenv("SKYREND_ROOT_PROBE")) return;
        std::fputs(data_root().c_str(), stdout);
        std::exit(0);
    }
} rootProbe;

}  // namespace
