// skyrend's command line, GNU style: long options with "=VALUE" or the value
// as the next word, "--" ends the options.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"

struct CommandLine {
    bool help = false;         // --help, -h: the usage on stdout
    bool version = false;      // --version, -V
    bool listVoices = false;   // --list-voices
    bool windowed = false;     // --windowed: a normal window
    bool speechGiven = false;  // --speech=ENGINE
    SpeechChoice speech = SpeechChoice::Auto;
    int rate = 0;              // --rate=WPM; 0: not given
    bool voiceGiven = false;   // --voice=NAME
    std::string voice;
};

extern const char* const SKYREND_USAGE;

// Fills `out` from the words after the program name; returns the fault in a
// few plain words, or "" when all is well.
std::string parse_command_line(const std::vector<std::string>& args, CommandLine& out);
