# The two commands of the README:
#   make run [TOOL=tidrak] [ARGS="..."]   build and start a tool (installs missing packages)
#   make test                             build and pass the whole test suite
# and the others: make build, make bench, make screenshots, make format, make format-check,
#   make tidy                                     clang-tidy over every source of the build
#   make install [PREFIX=/usr/local] [DESTDIR=]   install the build (cmake --install)
#   make package                                  build velmora_VERSION_ARCH.deb in build-package/

TOOL ?= tidrak
ARGS ?=
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
PACKAGE_BUILD := build-package
PREFIX ?= /usr/local
DESTDIR ?=
FUZZ_SECONDS ?= 60

CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-main test-asan test-fuzz test-reproducible bench \
        screenshots format format-check tidy install package clean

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

# The format check first: it takes a second and says at once what the rest would not.
test: format-check test-main test-asan test-fuzz test-reproducible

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

# Two packages built from two fresh clones of the committed HEAD must be the same bytes
# (scripts/check-reproducible-package: two builds without tests, about a minute with 8 jobs).
test-reproducible: deps
	scripts/check-reproducible-package $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The package is built as Debian builds its own: no tests, Debian's compiler and linker flags
# (hardening included) and no build type's flags of CMake's own on top of them. Reproducibly:
# SOURCE_DATE_EPOCH, unless given, is the time of the last commit (outside a git checkout, the
# newest release of the changelog), exported to every step in one shell: the configuration,
# the compilers, Qt's resource compiler (which would otherwise store each resource's checkout
# time) and cpack.
package: deps
	set -e; \
	SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct 2>/dev/null || true)}; \
	SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)}; \
	DEB_BUILD_MAINT_OPTIONS=hardening=+all; export SOURCE_DATE_EPOCH DEB_BUILD_MAINT_OPTIONS; \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
	  -DVELMORA_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"; \
	cmake --build $(PACKAGE_BUILD) -j $(JOBS); \
	cd $(PACKAGE_BUILD) && cpack
	@ls $(PACKAGE_BUILD)/velmora_*.deb

bench: build
	bench/run-all $(BUILD)

screenshots: build
	scripts/screenshots $(BUILD) docs/screenshots

SOURCES = git ls-files -z '*.cpp' '*.h'

format: deps
	$(SOURCES) | xargs -0 clang-format -i

# The tree's sources against its .clang-format, changing nothing; a difference is an error.
format-check: deps
	$(SOURCES) | xargs -0 clang-format --dry-run --Werror

# clang-tidy with the tree's .clang-tidy over every source the build compiles and the headers
# they include from the tree (not what the build writes itself: Qt's generated code, the
# templates' numbers), in parallel; a finding is an error.
TIDY_FOLDERS = $(CURDIR)/(common|tidrak|murkel|comment|tintra|ordix|ermino|run|info|front|packaging|bench)/
tidy: build
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet -header-filter='^$(TIDY_FOLDERS)' \
	  '^$(TIDY_FOLDERS)'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) compile_commands.json
