// The network probe: the game asks only whether the socket layer came up.
#include "runtime/network.h"

#include "platform/network.h"

namespace {
bool networkUp = false;
}

int network_init() {
    networkUp = plat::network_available() != 0;
    return networkUp ? 1 : 0;
}

// No connection is ever opened, so ending the socket layer is forgetting it.
void network_shutdown() { networkUp = false; }
