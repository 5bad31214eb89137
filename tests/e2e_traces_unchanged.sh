#!/usr/bin/env bash
# The recorded game's traces are unchanged (see tests/golden/traces.sh).
exec bash "$SKYREND_SOURCE/tests/golden/traces.sh" check
