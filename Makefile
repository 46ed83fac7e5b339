# SPDX-License-Identifier: MIT
# make         builds build/quadron
# make run     installs what the game needs that is missing, builds and starts the game
# make test    installs what the tests need that is missing, builds and runs every test:
#              the normal build (unit, scenario, soak, fault, fuzz-regression, window,
#              browser, install and package tests), the same tests built with
#              AddressSanitizer and UndefinedBehaviorSanitizer, a short libFuzzer
#              run on the result file, and the window backend built as on a system
#              without X (no libX11) with its Wayland tests
# make bench   builds optimised and runs the benchmarks (see README)
# make soak    the long key-stream soak: a million keys
# make web     builds the browser edition into build-web/site (see README)
# make serve-web  builds it and serves it on 127.0.0.1
# make install  builds and installs under PREFIX (/usr/local unless given), honouring
#              DESTDIR; make uninstall with the same PREFIX and DESTDIR removes it again
# make deb     builds the Debian package into build-deb/ (see README)
# make windows cross-builds the Windows edition into build-windows/ (see README)
BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
BENCH_BUILD := build-bench
WEB_BUILD := build-web
WEB_PORT := 8640
DEB_BUILD := build-deb
WINDOWS_BUILD := build-windows
NO_X11_BUILD := build-no-x11
PREFIX := /usr/local
# Debian's emscripten finds its node modules (acorn) there.
export NODE_PATH := /usr/share/nodejs
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup build run test test-main test-windows test-sanitize test-fuzz test-no-x11 bench soak web serve-web \
  clean install uninstall deb windows
all: build

# The groups of Debian packages (scripts/setup) each goal needs; one run of
# scripts/setup installs what is missing of all the goals of a make, before anything
# is built. make test runs the browser, install and package tests too.
setup.setup := game test web deb bench windows
setup.all := game
setup.build := game
setup.run := game
setup.install := game
setup.soak := game test
setup.web := game web
setup.serve-web := game web
setup.test := game test web deb windows
setup.test-main := game test web deb windows
setup.test-windows := game test windows
setup.windows := game windows
setup.test-sanitize := game test deb
setup.test-fuzz := game test
setup.test-no-x11 := game test
setup.bench := game web bench windows
setup.deb := game deb
setup:
	@scripts/setup $(sort $(foreach goal,$(or $(MAKECMDGOALS),all),$(setup.$(goal))))

# $(BUILD) holds the tests once make test or make soak has configured it with them;
# until then it is the game alone (BUILD_TESTING off), which needs no GoogleTest.
ifneq ($(filter test test-main soak,$(MAKECMDGOALS)),)
configure_build := cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
else
configure_build := test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF
endif

build: setup
	$(configure_build)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quadron

# The fonts and the icon come from the native build.
web: build
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DQUADRON_FONT_DATA=$(CURDIR)/$(BUILD)/generated/font_data.cpp \
	  -DQUADRON_ICON=$(CURDIR)/$(BUILD)/icons/quadron-64.png
	cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	@echo "QUADRON in the browser: open http://127.0.0.1:$(WEB_PORT)/"
	/usr/bin/python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD)/site $(WEB_PORT)

# The fonts and the icons come from the native build; the tests of the Windows edition
# are built with it and run under Wine.
windows: build
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=windows/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
	  -DQUADRON_FONT_DATA=$(CURDIR)/$(BUILD)/generated/font_data.cpp -DQUADRON_ICON_DIR=$(CURDIR)/$(BUILD)/icons
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test: test-main test-windows test-sanitize test-fuzz test-no-x11

test-main: build web windows
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-windows: windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUADRON_SANITIZE=ON -DQUADRON_WINDOW_TESTS=OFF -DQUADRON_WEB_TESTS=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

test-fuzz: setup
	tests/fuzz/run $(FUZZ_BUILD) short

# The window backend as on a system without X: libX11 is not looked for, so the
# backend leaves its X code out by itself (QUADRON_X11 off); the program, its key
# translation and controllers, and the Wayland tests, which play it on a compositor
# with no X server.
no_x11_targets := quadron headless_snapshot wayland_keyboard key_translation_tests controller_tests
test-no-x11: setup
	cmake -S . -B $(NO_X11_BUILD) -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DBUILD_TESTING=ON -DQUADRON_WEB_TESTS=OFF
	grep -q '^QUADRON_X11:BOOL=OFF' $(NO_X11_BUILD)/CMakeCache.txt
	cmake --build $(NO_X11_BUILD) -j $(JOBS) --target $(no_x11_targets)
	cd $(NO_X11_BUILD) && ctest --output-on-failure -j $(JOBS) -R '^(wayland|KeyTranslation|Controller)\.'

bench: setup web windows
	bench/run $(BENCH_BUILD)

soak: build
	QUADRON_SOAK_KEYS=1000000 $(BUILD)/tests/soak_tests

# The program and its launcher go to PREFIX/games, the rest under PREFIX/share. The
# install keeps a copy of its manifest in PREFIX/lib/quadron (under DESTDIR), where
# make clean leaves it, and make uninstall removes by it (packaging/uninstall.cmake).
# Not under PREFIX/share: with PREFIX=~/.local, share/quadron is the player's own
# directory of the result table, which the launcher makes for the player alone.
install_destdir = $(if $(DESTDIR),$(abspath $(DESTDIR)))
install_manifest = $(abspath $(PREFIX))/lib/quadron/install_manifest.txt
install: build
	DESTDIR="$(install_destdir)" QUADRON_INSTALL_MANIFEST="$(install_manifest)" \
	  cmake --install $(BUILD) --prefix "$(abspath $(PREFIX))" --strip

uninstall:
	DESTDIR="$(install_destdir)" cmake -D QUADRON_INSTALL_MANIFEST="$(install_manifest)" \
	  -P packaging/uninstall.cmake

deb: setup
	packaging/build-deb $(DEB_BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD) $(NO_X11_BUILD)
