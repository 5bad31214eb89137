// The player's settings: the file's text both ways, what a bad or unreadable
// file gives, a write that cannot finish, saves that keep what others wrote,
// the command line, and the keys.
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/game_test.h"
#include "support/odd_files.h"
#include "support/trace.h"
#include "settings/command_line.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("skyrend-settings-" + std::to_string(getpid()));
        fs::remove_all(dir);
        path = (dir / "skyrend" / "settings.conf").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void put(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // What the folder holds besides the settings file (a temporary file left
    // behind, a copy put aside).
    std::vector<std::string> strays() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
            if (e.path().filename() != "settings.conf") out.push_back(e.path().filename().string());
        return out;
    }
    fs::path dir;
    std::string path;
};

Settings changed() {
    Settings s;
    s.speech = SpeechChoice::BuiltIn;
    s.speechRate = 450;
    s.voice = "fr";
    s.speechVolume = SPEECH_VOLUME_MIN;
    s.effectsVolume = 30;
    s.ducking = false;
    s.pauseOnFocusLoss = false;
    return s;
}

TEST_F(SettingsFile, WhatIsWrittenIsReadBackAndAMissingFileGivesTheDefaults) {
    EXPECT_EQ(settings_read(path), Settings{});
    for (const Settings& s : {Settings{}, changed()}) {
        ASSERT_TRUE(settings_write(path, s));
        EXPECT_EQ(settings_read(path), s);
        EXPECT_EQ(strays(), std::vector<std::string>{});
    }
    // A person's edits: comments, blank lines, blanks around keys and values.
    put("# mine\n\n  speech-rate=300  \nvoice =  en-us\r\n");
    Settings s = settings_read(path);
    EXPECT_EQ(s.speechRate, 300);
    EXPECT_EQ(s.voice, "en-us");
    EXPECT_EQ(s.effectsVolume, 100);
}

// Every engine a player can name is written and read back as itself: the
// names and the choices are two lists that must stay in step.
TEST(SettingsText, EverySpeechChoiceIsWrittenAndReadBackByItsName) {
    const struct {
        const char* name;
        SpeechChoice choice;
    } cases[] = {{"auto", SpeechChoice::Auto},           {"speech-dispatcher", SpeechChoice::SpeechDispatcher},
                 {"built-in", SpeechChoice::BuiltIn},     {"none", SpeechChoice::None},
                 {"screen-reader", SpeechChoice::ScreenReader}, {"sapi", SpeechChoice::Sapi},
                 {"browser", SpeechChoice::Browser}};
    for (const auto& c : cases) {
        Settings s;
        int badLine = 0;
        std::string why;
        ASSERT_TRUE(settings_parse(std::string("speech = ") + c.name + "\n", s, badLine, why)) << c.name << ": " << why;
        EXPECT_EQ(s.speech, c.choice) << c.name;
        EXPECT_STREQ(speech_choice_name(c.choice), c.name);
        Settings back;
        ASSERT_TRUE(settings_parse(settings_text(s), back, badLine, why)) << c.name;
        EXPECT_EQ(back.speech, c.choice) << c.name;
    }
}

TEST_F(SettingsFile, ABadLineGivesTheDefaultsNamesTheLineAndKeepsTheFileAside) {
    const struct {
        std::string text;
        const char* named;  // what the one stderr line must hold
    } cases[] = {
        {"ducking = off\nspeech-rate = 451\n", "line 2: speech-rate must be 80 to 450"},
        {"speech-rate = 79\n", "line 1: speech-rate must be"},
        {"speech = loud\n", "line 1: speech must be"},
        {"effects-volume = 101\n", "line 1: effects-volume must be"},
        {"speech-volume = -1\n", "line 1: speech-volume must be"},
        {"ducking = yes\n", "line 1: ducking must be on or off"},
        {"# ok\n\nrate 200\n", "line 3: expected \"key = value\""},
        {"speech-rate = 200\ncolour = red\n", "line 2: unknown setting \"colour\""},
        {"voice = en\x01\n", "line 1: voice must be"},
    };
    for (const auto& c : cases) {
        put(c.text);
        testing::internal::CaptureStderr();
        Settings s = settings_read(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s, Settings{}) << c.text;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists(path)) << c.text;
        EXPECT_EQ(contents(path + ".bad"), c.text);
    }
}

TEST_F(SettingsFile, AnUnreadableFileGivesTheDefaultsAndIsKeptAside) {
    fs::create_directories(path);  // a folder where the file should be
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_read(path), Settings{});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(path + ".bad"));
}

TEST_F(SettingsFile, AWriteThatCannotFinishLeavesTheOldFileWhole) {
    // A name so long that no temporary name can be made beside it.
    path = (dir / "skyrend" / std::string(250, 'n')).string();
    put(settings_text(changed()));
    testing::internal::CaptureStderr();
    const bool readable = settings_read(path) == changed();
    testing::internal::GetCapturedStderr();
    if (!readable) GTEST_SKIP() << "this system refuses a name of 250 characters";
    const std::string before = contents(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings_write(path, Settings{}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
    EXPECT_EQ(contents(path), before);
    const fs::path folder = fs::path(path).parent_path();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // What a crash in mid-write leaves (half a temporary file) is never read.
    std::ofstream(path + ".tmp") << "speech-ra";
    EXPECT_EQ(settings_read(path), changed());
}

TEST_F(SettingsFile, OnlyThePlayersChangesAreWrittenNotTheCommandLines) {
    put("speech-rate = 300\n");
    settings_open(path);
    const std::string before = contents(path);
    settings_override([](Settings& s) { s.voice = "de"; s.speechRate = 100; });
    EXPECT_EQ(settings().voice, "de");
    EXPECT_EQ(contents(path), before);  // nothing written until the player changes something
    settings_change([](Settings& s) { s.effectsVolume = 40; });
    Settings saved = settings_read(path);
    EXPECT_EQ(saved.effectsVolume, 40);
    EXPECT_EQ(saved.speechRate, 300);
    EXPECT_EQ(saved.voice, "");
    EXPECT_EQ(settings().speechRate, 100);
    settings_open("");
}

// A bad line comes back on the terminal, so only a short printable piece of
// it: a file may hold escape sequences or a line of many kilobytes.
TEST_F(SettingsFile, ABadLineIsQuotedShortAndPrintable) {
    const struct {
        std::string text;
        const char* named;
    } cases[] = {
        {"\x1b]0;owned\x07 = 1\n", "unknown setting \"\\x1B]0;owned\\x07\""},
        {std::string(60000, 'k') + " = 1\n", "unknown setting \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\""},
        {"sp\xC3\xA9\x65\x63h = auto\n", "unknown setting \"sp\\xC3\\xA9\x65\x63h\""},
    };
    for (const auto& c : cases) {
        put(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings_read(path), Settings{});
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.named), std::string::npos) << err.substr(0, 300);
        EXPECT_LT(err.size(), 300u);
        EXPECT_EQ(std::count_if(err.begin(), err.end(), [](char ch) { return ch < 0x20 || ch == 0x7F; }), 1);
    }
}

// What is not a plain file of settings' size is refused at once, said on one
// line and put aside; a FIFO must not hold up start-up waiting for a writer.
TEST_F(SettingsFile, WhatIsNotASmallRegularFileIsRefusedWithoutWaiting) {
    const struct {
        std::function<bool(const std::string&)> make;
        const char* named;  // "" when the file is taken
    } cases[] = {
        {support::make_fifo, "not a regular file"},
        {[this](const std::string&) { put("#" + std::string(SETTINGS_FILE_MAX - 2, ' ') + "\n"); return true; }, ""},
        {[this](const std::string&) { put("#" + std::string(SETTINGS_FILE_MAX - 1, ' ') + "\n"); return true; },
         "larger than 64 KiB"},
        {[this](const std::string&) { put(std::string(1 << 24, 'x')); return true; }, "larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(fs::path(path).parent_path());
        if (!c.make(path)) continue;  // no FIFOs on this system
        testing::internal::CaptureStderr();
        auto reading = std::async(std::launch::async, [this] { return settings_read(path); });
        if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            std::ofstream{path};  // a writer at last, so the stuck read ends
            ADD_FAILURE() << "reading " << c.named << " waited";
        }
        EXPECT_EQ(reading.get(), Settings{});
        std::string err = testing::internal::GetCapturedStderr();
        if (*c.named == '\0') {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(fs::exists(path));
            continue;
        }
        EXPECT_NE(err.find(c.named), std::string::npos) << err.substr(0, 300);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
        EXPECT_LT(err.size(), 300u);
        EXPECT_TRUE(fs::exists(path + ".bad") && !fs::exists(path));
    }
}

// A `#` after a blank starts a comment, and Notepad's byte-order mark may lead.
TEST_F(SettingsFile, TrailingCommentsAndAByteOrderMarkAreAccepted) {
    const struct {
        std::string text;
        std::string voice;
        int rate;
    } cases[] = {
        {"voice = fr  # French\n", "fr", SPEECH_RATE_DEFAULT},
        {"voice = fr\t# French\nspeech-rate = 300 #\n", "fr", 300},
        {"voice = en#x\n", "en#x", SPEECH_RATE_DEFAULT},  // not after a blank: part of the value
        {"voice =  # none given\n", "", SPEECH_RATE_DEFAULT},
        {"\xEF\xBB\xBFspeech-rate = 90\n", "", 90},
        {"\xEF\xBB\xBF# mine\r\n  voice=de # German\r\nspeech-rate = 450\r\n", "de", 450},
    };
    for (const auto& c : cases) {
        put(c.text);
        testing::internal::CaptureStderr();
        Settings s = settings_read(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
        EXPECT_EQ(s.voice, c.voice) << c.text;
        EXPECT_EQ(s.speechRate, c.rate) << c.text;
    }
}

// A line of the README's example: four spaces, a key of lower-case letters
// and dashes, spaces, then '=' (std::regex would cost this file seconds of
// compiling).
bool isExampleLine(const std::string& line) {
    auto lower = [&](size_t i) { return i < line.size() && line[i] >= 'a' && line[i] <= 'z'; };
    if (line.compare(0, 4, "    ") != 0 || !lower(4)) return false;
    size_t i = 5;
    while (lower(i) || (i < line.size() && line[i] == '-')) ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    return i < line.size() && line[i] == '=';
}

// The example a player copies from the README must be a good file: every
// indented `key = value` line of it, comments and all.
TEST_F(SettingsFile, TheReadmesExampleIsAGoodFile) {
    std::ifstream readme(std::string(SKYREND_SOURCE_DIR) + "/README.md");
    std::string line, example;
    int lines = 0;
    while (std::getline(readme, line))
        if (isExampleLine(line)) {
            example += line.substr(4) + "\n";
            ++lines;
        }
    ASSERT_GE(lines, 7) << "the README's example was not found";
    Settings s;
    int badLine = 0;
    std::string why;
    EXPECT_TRUE(settings_parse(example, s, badLine, why)) << "line " << badLine << ": " << why << "\n" << example;
    EXPECT_EQ(s, Settings{});
}

// Speech too soft to hear could never be turned up again by ear.
TEST_F(SettingsFile, ASpeechVolumeBelowTheFloorIsRaisedWithOneLine) {
    const struct {
        const char* value;
        int volume;
        bool said;
    } cases[] = {{"0", SPEECH_VOLUME_MIN, true},
                 {"9", SPEECH_VOLUME_MIN, true},
                 {"10", 10, false},
                 {"100", 100, false}};
    for (const auto& c : cases) {
        put(std::string("speech-volume = ") + c.value + "\n");
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings_read(path).speechVolume, c.volume) << c.value;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.said ? 1 : 0) << err;
        EXPECT_TRUE(fs::exists(path)) << "a raised value is no bad file";
    }
}

TEST(SettingsText, OneKeysLineIsReplacedOrAppendedAndTheRestKept) {
    const struct {
        std::string text, key, value, expected;
    } cases[] = {
        {"# mine\n  speech-rate = 175   # wpm\nvoice = fr\n", "speech-rate", "200",
         "# mine\n  speech-rate = 200   # wpm\nvoice = fr\n"},
        {"voice = fr", "ducking", "off", "voice = fr\nducking = off\n"},
        {"", "ducking", "off", "ducking = off\n"},
        {"voice = fr\r\nducking = on\r\n", "ducking", "off", "voice = fr\r\nducking = off\r\n"},
        {"voice = fr\r\n", "ducking", "off", "voice = fr\r\nducking = off\r\n"},
        {"\xEF\xBB\xBF" "ducking = on\n", "ducking", "off", "\xEF\xBB\xBF" "ducking = off\n"},
        {"# ducking = on\ncolour = red\n", "ducking", "off", "# ducking = on\ncolour = red\nducking = off\n"},
        {"speech-rate = 100\n", "speech", "none", "speech-rate = 100\nspeech = none\n"},
        {"voice=a\nvoice = b # twice\n", "voice", "", "voice = \nvoice =  # twice\n"},
        {"key-fire = Space\n", "key-fire", "Return", "key-fire = Return\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings_text_with(c.text, c.key, c.value), c.expected) << c.text;
}

// Another game, or a person with an editor, changed the file while this run
// went on: a change of this run replaces its own line and nothing else.
TEST_F(SettingsFile, AChangeKeepsWhatOthersWroteMeanwhile) {
    put("speech-rate = 300\n");
    settings_open(path);
    const std::string edited = "# my settings\nvoice = fr   # French\ncolour = red\nspeech-rate = 250\n";
    put(edited);
    settings_change([](Settings& s) { s.effectsVolume = 40; });
    EXPECT_EQ(contents(path), edited + "effects-volume = 40\n");
    settings_change([](Settings& s) { s.speechRate = 325; });
    EXPECT_EQ(contents(path), "# my settings\nvoice = fr   # French\ncolour = red\nspeech-rate = 325\n"
                              "effects-volume = 40\n");
    EXPECT_EQ(strays(), std::vector<std::string>{});
    // Deleted meanwhile: written whole again, with this run's values.
    fs::remove(path);
    settings_change([](Settings& s) { s.ducking = false; });
    Settings saved = settings_read(path);
    EXPECT_EQ(saved.speechRate, 325);
    EXPECT_EQ(saved.effectsVolume, 40);
    EXPECT_FALSE(saved.ducking);
    settings_open("");
}

// What a game killed in mid-save left is cleared at the next start, but not
// the temporary file of a save another game is making right now.
TEST_F(SettingsFile, TemporaryFilesOfKilledSavesAreClearedAtStart) {
    put("speech-rate = 300\n");
    const struct {
        std::string name;
        int minutesOld;
        bool kept;
    } files[] = {{"settings.conf.tmp-4242-1", 5, false},
                 {"settings.conf.tmp-4242-2", 0, true},
                 {"settings.conf.bak", 5, true},
                 {"other.conf.tmp-4242-1", 5, true}};
    const fs::path folder = fs::path(path).parent_path();
    for (const auto& f : files) {
        std::ofstream(folder / f.name) << "speech-ra";
        fs::last_write_time(folder / f.name, fs::file_time_type::clock::now() - std::chrono::minutes(f.minutesOld));
    }
    settings_open(path);
    for (const auto& f : files) EXPECT_EQ(fs::exists(folder / f.name), f.kept) << f.name;
    EXPECT_EQ(settings().speechRate, 300);
    settings_open("");
}

// Dotfiles kept elsewhere: the link stays a link and its file changes, also
// when the file it names is not there yet.
TEST_F(SettingsFile, ASymbolicLinkIsWrittenThrough) {
    for (bool targetExists : {true, false}) {
        fs::remove_all(dir);
        fs::create_directories(dir / "dotfiles");
        fs::create_directories(fs::path(path).parent_path());
        const std::string target = (dir / "dotfiles" / "skyrend.conf").string();
        if (targetExists) std::ofstream(target) << "# kept\nspeech-rate = 300\n";
        if (!support::make_symlink(target, path)) GTEST_SKIP() << "no symbolic links here";
        settings_open(path);
        settings_change([](Settings& s) { s.effectsVolume = 40; });
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(settings_read(target).effectsVolume, 40);
        if (targetExists) {
            EXPECT_EQ(contents(target), "# kept\nspeech-rate = 300\neffects-volume = 40\n");
        }
        settings_open("");
    }
}

// Two games saving at the same moment: each save is whole and none fails.
TEST_F(SettingsFile, SavesAtTheSameTimeDoNotMeet) {
    constexpr int SAVES = 200;
    std::vector<std::future<int>> writers;
    for (int w = 0; w < 2; ++w)
        writers.push_back(std::async(std::launch::async, [this, w] {
            Settings s = w ? changed() : Settings{};
            int failed = 0;
            for (int i = 0; i < SAVES; ++i) failed += settings_write(path, s) ? 0 : 1;
            return failed;
        }));
    for (auto& w : writers) EXPECT_EQ(w.get(), 0);
    const std::string text = contents(path);
    EXPECT_TRUE(text == settings_text(Settings{}) || text == settings_text(changed())) << text;
    EXPECT_EQ(strays(), std::vector<std::string>{});
}

TEST(CommandLine, OptionsInGnuStyle) {
    const struct {
        std::vector<std::string> args;
        const char* fault;  // "" when accepted
    } cases[] = {
        {{}, ""},
        {{"--help"}, ""},
        {{"--rate=450", "--voice", "fr", "--speech=none", "--windowed"}, ""},
        {{"--rate", "80", "--", }, ""},
        {{"--rate=79"}, "--rate must be"},
        {{"--rate=451"}, "--rate must be"},
        {{"--rate=2x"}, "--rate must be"},
        {{"--rate"}, "--rate needs a value"},
        {{"--speech=espeak"}, "--speech must be"},
        {{"--voice="}, "--voice needs"},
        {{"--colour"}, "unknown option \"--colour\""},
        {{"-x"}, "unknown option"},
        {{"game.dat"}, "unexpected argument"},
        {{"--", "--help"}, "unexpected argument"},
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string fault = parse_command_line(c.args, line);
        if (std::string(c.fault).empty())
            EXPECT_EQ(fault, "") << testing::PrintToString(c.args);
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    CommandLine line;
    ASSERT_EQ(parse_command_line({"--rate=450", "--voice", "fr", "--speech=none", "--windowed", "-V"}, line), "");
    EXPECT_EQ(line.rate, 450);
    EXPECT_EQ(line.voice, "fr");
    EXPECT_TRUE(line.speechGiven && line.speech == SpeechChoice::None);
    EXPECT_TRUE(line.windowed && line.version && !line.help && !line.listVoices);
}

// The keys: a press steps the setting, says its value, and a release at the
// end of the range still says where it is.
TEST(PlayerKeys, EachKeyStepsItsSettingAndSaysIt) {
    gt::bringUp();
    settings_open("");
    speech_speak("Ships killed: 3");
    gt::tapPlayerKey(key::F3);
    gt::tapPlayerKey(key::F5);
    gt::tapPlayerKey(key::F7);
    gt::tapPlayerKey(key::F7);
    gt::tapPlayerKey(key::F8);
    for (int i = 0; i < 5; ++i) gt::tapPlayerKey(key::F2);
    gt::tapPlayerKey(key::F4);
    EXPECT_EQ(settings().speechRate, SPEECH_RATE_MIN);
    EXPECT_EQ(settings().effectsVolume, 90);
    EXPECT_EQ(settings().speechVolume, 90);
    std::vector<std::string> said;
    for (const std::string& e : trace::lines())
        if (e.rfind("speech_speak", 0) == 0) said.push_back(e);
    const std::vector<std::string> expected = {
        trace::speak("Ships killed: 3"),  trace::speak("Speech rate 200"),  trace::speak("Effects volume 90"),
        trace::speak("Speech volume 90"), trace::speak("Speech volume 80"), trace::speak("Speech volume 90"),
        trace::speak("Speech rate 175"),  trace::speak("Speech rate 150"),  trace::speak("Speech rate 125"),
        trace::speak("Speech rate 100"),  trace::speak("Speech rate 80"),   trace::speak("Ships killed: 3")};
    EXPECT_EQ(said, expected);
}

// A voice name that was refused is told in speech once, on the next pass of
// any screen, and the game goes on with the default voice.
TEST(PlayerKeys, ARefusedVoiceIsToldOnceInSpeech) {
    gt::bringUp();
    ::testing::internal::CaptureStderr();
    speech_set_voice("en+" + std::string(40, 'x') + "\x01");
    ::testing::internal::GetCapturedStderr();
    for (int pass = 0; pass < 3; ++pass) playerSettingsKeys();
    speech_set_voice("");
    EXPECT_EQ(trace::countOf(trace::speak("The chosen voice is not available; speaking with the default voice.")), 1);
}

}  // namespace

namespace {

std::vector<std::string> spokenLines() {
    std::vector<std::string> said;
    for (const std::string& e : trace::lines())
        if (e.rfind("speech_speak", 0) == 0) said.push_back(e);
    return said;
}

}  // namespace

// F7 stops where speech is still heard, so F8 can always be found again.
TEST(PlayerKeys, SpeechVolumeStopsAtItsFloor) {
    gt::bringUp();
    settings_open("");
    for (int i = 0; i < 10; ++i) gt::tapPlayerKey(key::F7);
    EXPECT_EQ(settings().speechVolume, SPEECH_VOLUME_MIN);
    const std::vector<std::string> said = spokenLines();
    ASSERT_EQ(said.size(), 10u);
    EXPECT_EQ(said[8], trace::speak("Speech volume 10"));
    EXPECT_EQ(said[9], trace::speak("Speech volume 10"));
}

// A change the player hears but that will not last is said once a run: after
// the first change that could not be saved, and not after the next ones.
TEST_F(SettingsFile, ASaveThatFailsIsSaidOnceARun) {
    gt::bringUp();
    fs::create_directories(dir);
    std::ofstream(dir / "skyrend") << "a file where the folder should be";
    settings_open(path);
    testing::internal::CaptureStderr();
    gt::tapPlayerKey(key::F3);
    gt::tapPlayerKey(key::F3);
    gt::tapPlayerKey(key::F5);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    const std::vector<std::string> expected = {trace::speak("Speech rate 200"),
                                               trace::speak("Settings cannot be saved"),
                                               trace::speak("Speech rate 225"), trace::speak("Effects volume 90")};
    EXPECT_EQ(spokenLines(), expected);
    settings_open("");
}

TEST(PlayerKeys, ARunWithNoFolderForTheFileSaysSoOnce) {
    gt::bringUp();
    settings_open_nowhere();
    gt::tapPlayerKey(key::F8);  // already at the top: nothing changes, nothing to tell
    gt::tapPlayerKey(key::F6);
    gt::tapPlayerKey(key::F6);
    gt::tapPlayerKey(key::F5);
    gt::tapPlayerKey(key::F5);
    const std::vector<std::string> expected = {
        trace::speak("Speech volume 100"), trace::speak("Effects volume 100"), trace::speak("Effects volume 100"),
        trace::speak("Effects volume 90"), trace::speak("Settings are not kept, as no home folder is set"),
        trace::speak("Effects volume 80")};
    EXPECT_EQ(spokenLines(), expected);
    EXPECT_EQ(settings().effectsVolume, 80);
    settings_open("");
}
