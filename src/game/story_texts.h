// The eight story texts (1 intro, 2 to 5 the chapters, 6 the joke, 7 and 8
// the two deaths) and the help text of the main menu.
#pragma once

#include <string>

// Fills texts[1] to texts[8]; texts[0] is left alone.
void fillStoryTexts(std::string texts[9]);

extern const char* const HELP_TEXT;
