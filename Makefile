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
# The trees of the presets, as CMakePresets.json names them.
BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
BENCH_BUILD := build-bench
WEB_BUILD := build-web
WINDOWS_BUILD := build-windows
NO_X11_BUILD := build-no-x11
DEB_BUILD := build-deb
WEB_PORT := 8640
PREFIX := /usr/local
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

# Each edition's tree is a preset of CMakePresets.json (cmake --preset, cmake --build
# --preset, ctest --preset), in the directory named above. $(BUILD), the native tree,
# holds the tests once make test or make soak has configured it with them (the native
# preset); until then it is the game alone (the game preset), which needs no GoogleTest.
# BUILD=DIR builds the native tree in DIR instead.
ifneq ($(filter test test-main soak,$(MAKECMDGOALS)),)
configure_build := cmake --preset native -B $(BUILD)
else
configure_build := test -f $(BUILD)/CMakeCache.txt || cmake --preset game -B $(BUILD)
endif
build_native := $(if $(filter build,$(BUILD)),--preset native,$(BUILD))

build: setup
	$(configure_build)
	cmake --build $(build_native) -j $(JOBS)

run: build
	$(BUILD)/quadron

# The fonts and the icons are made by the native tree's host tools.
web: build
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

serve-web: web
	@echo "QUADRON in the browser: open http://127.0.0.1:$(WEB_PORT)/"
	/usr/bin/python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD)/site $(WEB_PORT)

# The fonts and the icons are made by the native tree's host tools; the tests of the
# Windows edition are built with it and run under Wine.
windows: build
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)

test: test-main test-windows test-sanitize test-fuzz test-no-x11

test-main: build web windows
	ctest --preset native -j $(JOBS)

test-windows: windows
	ctest --preset windows -j $(JOBS)

test-sanitize: setup
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# The fuzz and no-x11 trees make their fonts and icons with the native tree's host tools.
test-fuzz: build
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz

# The window backend as on a system without X: libX11 is not looked for, so the
# backend leaves its X code out by itself (QUADRON_X11 off); the program, its key
# translation and controllers, and the Wayland tests, which play it on a compositor
# with no X server.
test-no-x11: build
	cmake --preset no-x11
	grep -q '^QUADRON_X11:BOOL=OFF' $(NO_X11_BUILD)/CMakeCache.txt
	cmake --build --preset no-x11 -j $(JOBS)
	ctest --preset no-x11 -j $(JOBS)

bench: setup web windows
	bench/run $(BENCH_BUILD)

soak: build
	ctest --preset soak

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
