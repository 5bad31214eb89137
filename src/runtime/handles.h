// What the services' handles share: the value that asks for a new one.
#pragma once

constexpr int ANY_ID = -1;  // ask sound_load / file_open_read for a new handle
