#!/usr/bin/env bash
# The recorded game's traces are unchanged (see tests/golden/traces.sh). The
# traces of the last passing check are kept in the build folder, so a change
# shows its first differing lines.
GOOD_DIR=${SKYREND_BUILD:?SKYREND_BUILD is not set}/golden-good \
    exec bash "$SKYREND_SOURCE/tests/golden/traces.sh" check
