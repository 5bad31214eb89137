# The two commands of the README:
#   make play    installs what is missing, builds, and starts the game
#   make check   installs what is missing, builds, and runs every test
# While working: make (builds only), make test (the unit tests and the quick
# end-to-end ones). Others are described in docs/TESTING.md: make sounds,
# bench, bench-desktop, listen, install, windows, package.

BUILD      ?= build
TSAN_BUILD ?= build-tsan
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WIN_BUILD  ?= build-win
PKG_BUILD  ?= build-pkg
WEB_BUILD  ?= build-web
COMMA := ,
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

# Ninja and ccache when present (checked when the rule runs, after the set-up
# installed them). The build trees share one compiler cache: paths are taken
# relative to this folder, so an object compiled for one tree is a hit for
# another with the same flags (the release and the package trees).
CONFIGURE = cmake -S . -B $(1) $$(command -v ninja >/dev/null 2>&1 && echo -G Ninja) \
  $$(command -v ccache >/dev/null 2>&1 && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) $(2)
export CCACHE_BASEDIR ?= $(CURDIR)
# The time the outermost make started: each phase of the check says when it
# ended, so a slow phase is seen in the log (a sub-make inherits it).
ifndef CHECK_START
CHECK_START := $(shell date +%s)
export CHECK_START
endif
PHASE_DONE = @echo "$(or $(1),$@): done $$(( $$(date +%s) - $(CHECK_START) )) s after the start"
export CCACHE_NOHASHDIR ?= 1

.DEFAULT_GOAL := build

.PHONY: play check test build deps-play deps-test sounds bench bench-desktop listen install tsan asan fuzz windows \
  windows-check package package-check clean

play: deps-play build
	./$(BUILD)/skyrend

deps-play:
	@scripts/setup-deps.sh play

deps-test:
	@scripts/setup-deps.sh test

# Debian's build flags, hardening included, where dpkg-buildflags is: the
# game is tested as it is packaged, and the package's tree finds every object
# but one (the data folder's path) in the compiler cache.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
DEB_ENV = CXXFLAGS="$$($(DEB_FLAGS) CXXFLAGS 2>/dev/null) $$($(DEB_FLAGS) CPPFLAGS 2>/dev/null)" \
  LDFLAGS="$$($(DEB_FLAGS) LDFLAGS 2>/dev/null)"

# Configured every time (quick when nothing changed), so packages installed
# since the last run, such as the test libraries after `make play`, are found.
build:
	@if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) >/dev/null; \
	 else $(DEB_ENV) $(call CONFIGURE,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo); fi
	cmake --build $(BUILD) -j $(JOBS)

sounds: deps-play build
	@echo "The game's sounds are in $(BUILD)/data/sounds"

# The unit tests and the end-to-end tests labelled quick: about a minute.
test: deps-test build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L 'unit|quick'

# Every test: the unit and end-to-end tests, the sanitizer and fuzzing runs,
# the Windows build under Wine, the packages and the web build. Three phases
# run at once: the Wine tests and the Linux real-time tests mostly wait, and
# the fuzzer leaves a core idle, so the other phases' builds fill the gaps.
# Each phase's output is printed whole when it ends (-O).
check: deps-test build
	$(call PHASE_DONE,set-up and build)
	@$(MAKE) --no-print-directory -j3 -O CHECK_LANES=1 check-phases

# Three lanes (order only, so each phase can still be made alone): the
# Windows build and its Wine tests, the longest; the sanitizer and fuzzing
# phases one after another; and the Linux tests from the start, mostly
# waiting on real time, then the packages (the Windows zip is made by then)
# and the web build, which the sanitizer lane would otherwise end last.
.PHONY: check-phases linux-tests
check-phases: windows-check tsan asan fuzz web-check package-check linux-tests
ifdef CHECK_LANES
asan: | tsan
fuzz: | asan
package: | linux-tests
web: | package-check
endif

# Every CTest test of the Linux build.
linux-tests: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(PHASE_DONE)

# ThreadSanitizer: the tests whose names end in _concurrency.
TSAN_TESTS = $(basename $(notdir $(wildcard tests/test_*_concurrency.cpp)))
tsan: deps-test
	@if [ -n "$(TSAN_TESTS)" ]; then \
	  [ -f $(TSAN_BUILD)/CMakeCache.txt ] || $(call CONFIGURE,$(TSAN_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYREND_SANITIZE=thread); \
	  cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS) && \
	  for t in $(TSAN_TESTS); do \
	    TSAN_OPTIONS=halt_on_error=1 SKYREND_TEST_DATA=$(CURDIR)/$(TSAN_BUILD)/data ./$(TSAN_BUILD)/tests/$$t || exit 1; \
	  done; \
	fi
	$(PHASE_DONE)

# AddressSanitizer and UBSan over whole games: the built-in player plays
# ASAN_GAMES games, each jumping to the endless phase, and quits; any finding
# (a leak at exit included) fails the run. Built at -O1, which the
# sanitizers' documentation suggests: it compiles in about two thirds of
# -O2's time, and less optimising leaves more accesses checked, not fewer.
ASAN_GAMES ?= 10
ASAN_FLAGS = -O1 -g -DNDEBUG
asan: deps-test build
	@[ -f $(ASAN_BUILD)/CMakeCache.txt ] || $(call CONFIGURE,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(ASAN_FLAGS)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(ASAN_FLAGS)" \
	  -DSKYREND_SANITIZE=address$(COMMA)undefined)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target skyrend-sim
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  SKYREND_AUTOPLAY_F12=1 $(ASAN_BUILD)/skyrend-sim --data $(BUILD)/data --seed 7 \
	  --autoplay --games $(ASAN_GAMES) --until 36000000
	@echo "asan: $(ASAN_GAMES) games under AddressSanitizer and UBSan, no finding"
	$(PHASE_DONE)

# libFuzzer with ASan and UBSan: each fuzz/fuzz_*.cpp runs for FUZZ_SECONDS.
FUZZ_TARGETS = $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp)))
fuzz: deps-test
	@if [ -n "$(FUZZ_TARGETS)" ]; then \
	  [ -f $(FUZZ_BUILD)/CMakeCache.txt ] || $(call CONFIGURE,$(FUZZ_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSKYREND_FUZZ=ON); \
	  cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS) && \
	  for t in $(FUZZ_TARGETS); do \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$t && \
	    ./$(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	      $(FUZZ_BUILD)/corpus/$$t fuzz/seeds/$$t || exit 1; \
	  done; \
	fi
	$(PHASE_DONE)

# Windows, cross-built with mingw-w64; the sounds come from the Linux build.
windows: deps-test build
	@[ -f $(WIN_BUILD)/CMakeCache.txt ] || $(call CONFIGURE,$(WIN_BUILD),-DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DSKYREND_LINUX_BUILD=$(CURDIR)/$(BUILD) \
	  -DSKYREND_HOST_DATA=$(CURDIR)/$(BUILD)/data)
	cmake --build $(WIN_BUILD) -j $(JOBS) --target skyrend skyrend-sim windows_zip
	$(PHASE_DONE)

# The Windows programs and unit tests under Wine, in a fresh Wine prefix.
# The programs that start an X session (label x_session) restart the
# prefix's Wine server, so they run one at a time; they need only the game,
# the zip, four small stand-ins and keyprobe, and mostly wait on real time,
# so they run while the unit-test programs compile (minutes). Their run sets
# up the prefix and leaves its server up; the second run, the unit tests and
# the programs that keep the server side by side, reuses it and ends it.
WINE_STANDINS = nvda_standin jaws_standin jaws_window window_answers keyprobe
windows-check: windows
	cmake --build $(WIN_BUILD) -j $(JOBS) --target $(WINE_STANDINS)
	@cd $(WIN_BUILD) && { ctest --output-on-failure -L x_session -FC wine >x-session-tests.log 2>&1 & \
	  xtests=$$!; cmake --build . -j $(JOBS); built=$$?; wait $$xtests; xran=$$?; \
	  cat x-session-tests.log; [ $$built -eq 0 ] || { WINEPREFIX=$$PWD/wineprefix wineserver -k; exit 1; }; \
	  ctest --output-on-failure -j $(JOBS) -LE x_session -E '^wine_prefix$$' -FS wine && [ $$xran -eq 0 ]; }
	$(PHASE_DONE)

# The packages a player installs: build-pkg/skyrend_<version>_amd64.deb and
# skyrend-data_<version>_all.deb, its sounds and menus (a build of its own,
# in the Debian games layout under /usr, with the release tree's flags), and
# the Windows zip of make windows.
package: deps-test build windows
	@[ -f $(PKG_BUILD)/CMakeCache.txt ] || $(DEB_ENV) $(call CONFIGURE,$(PKG_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=/usr -DSKYREND_DEBIAN=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
	  -DBUILD_TESTING=OFF -DSKYREND_BENCHMARKS=OFF -DSKYREND_TOOLS=OFF)
	cmake --build $(PKG_BUILD) -j $(JOBS) --target skyrend sounds data_files debian_docs
	cd $(PKG_BUILD) && cpack -G DEB >cpack.log || { cat cpack.log; exit 1; }
	@ls -l $(PKG_BUILD)/skyrend_*_amd64.deb $(PKG_BUILD)/skyrend-data_*_all.deb \
	  $(WIN_BUILD)/skyrend-*-windows-x86_64.zip
	$(PHASE_DONE)

# lintian, then the .deb installed, played and removed (as root; skipped otherwise).
package-check: package
	bash tests/package_deb.sh $(PKG_BUILD)
	$(PHASE_DONE)

# The browser build: $(WEB_BUILD)/site, a static folder for any web server,
# and $(WEB_BUILD)/skyrend-<version>-web.zip of it. Debian's emscripten needs
# its JavaScript packages on NODE_PATH; the sounds come from the Linux build.
WEB_ENV = NODE_PATH=/usr/share/nodejs
.PHONY: web web-check serve-web bench-web
web: deps-test build
	@cd tools/web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; }
	@[ -f $(WEB_BUILD)/CMakeCache.txt ] || $(WEB_ENV) emcmake $(call CONFIGURE,$(WEB_BUILD),-DCMAKE_BUILD_TYPE=Release \
	  -DSKYREND_HOST_DATA=$(CURDIR)/$(BUILD)/data)
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The web game is in $(WEB_BUILD)/site; serve it with: make serve-web"
	$(PHASE_DONE)

# The WebAssembly sim's traces under node, and the page in headless Chromium.
web-check: web
	cd $(WEB_BUILD) && ctest --output-on-failure
	$(PHASE_DONE)

# Plays the web build from a local server: open the address it prints.
serve-web: web
	python3 -m http.server 8000 --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# Not part of check: the browser's key-to-sound latency, unfed audio blocks
# over three minutes of play, start-up to the first sound, the download.
bench-web: web
	bench/web/bench_web.sh $(WEB_BUILD)

bench: deps-test build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Not part of check: about 12 minutes of the real game on private PulseAudio
# and PipeWire servers under Xvfb (latency from keys, start-up, dropouts).
bench-desktop: deps-test build
	bench/desktop/latency.sh $(BUILD)

# Not part of check: a few minutes of renders and their figures.
listen: deps-test build
	tools/listen/listen.sh $(BUILD)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(PKG_BUILD) $(WEB_BUILD)
