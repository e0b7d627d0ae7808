# The two commands of the README:
#   make run [TOOL=tidrak] [ARGS="..."]   build and start a tool (installs missing packages)
#   make test                             build and pass the whole test suite
# and the others: make build, make bench, make screenshots, make format.

TOOL ?= tidrak
ARGS ?=
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60

CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-main test-asan test-fuzz bench screenshots format clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	@ln -sf $(BUILD)/compile_commands.json compile_commands.json

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	@ln -sf $(BUILD)/compile_commands.json compile_commands.json

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/$(TOOL)/$(TOOL) $(ARGS)

test: test-main test-asan test-fuzz

test-main: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE fuzz

# The Qt-free libraries, their command lines and their tests again under ASan and UBSan.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DVELMORA_SANITIZE=ON -DVELMORA_WITH_QT=OFF -DVELMORA_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE fuzz

# libFuzzer targets, each run for a bounded time from its seed corpus.
test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DVELMORA_FUZZ=ON -DVELMORA_WITH_QT=OFF \
	  -DVELMORA_BENCH=OFF -DVELMORA_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -L fuzz --no-tests=ignore

bench: build
	bench/run-all $(BUILD)

screenshots: build
	scripts/screenshots $(BUILD) docs/screenshots

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) compile_commands.json
