// The platform's network probe.
#pragma once

namespace plat {

int network_available();       // 1: the socket layer is there (headless --offline: 0)

}  // namespace plat
