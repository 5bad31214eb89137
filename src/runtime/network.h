// The network probe: the socket layer is started and ended, never used.
#pragma once

int network_init();       // 1 when the socket layer came up
void network_shutdown();
