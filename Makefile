# make        builds build/quadron
# make run    installs what is missing, builds and starts the game
# make test   installs what is missing, builds and runs every test
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup build run test clean
all: build

setup:
	@scripts/setup

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quadron

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
