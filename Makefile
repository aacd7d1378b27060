# The two set-up commands of the README, and a few more for developers. Each installs the
# system packages it needs (scripts/install-deps.sh) and builds only its own part.
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
PREFIX ?= /usr/local

.DEFAULT_GOAL := help
.PHONY: help run test bench fuzz package install icons clean

help:
	@echo "make run                 build and start the application"
	@echo "make test                build and run every test, headless"
	@echo "make bench               build and run the benchmarks (minutes; it says which one runs)"
	@echo "make fuzz                build the fuzzers with clang (in $(FUZZ_DIR)) and run each for"
	@echo "                         $(FUZZ_SECONDS) s on its seeds (FUZZ_SECONDS=0: build only)"
	@echo "make package             build the Debian package $(BUILD_DIR)/velmora_<version>_<arch>.deb"
	@echo "make install PREFIX=DIR  install velmora, velmora-cli, the library, desktop entry and icon"
	@echo "                         (default $(PREFIX), through sudo when you cannot write there)"
	@echo "make icons               render the icon's PNG sizes again from its SVG"
	@echo "make clean               remove the build folders"
	@echo "Each installs the Debian packages it needs first (scripts/install-deps.sh)."

# A tree is configured once; after that the build reruns CMake itself when a CMake file changes.
$(BUILD_DIR)/build.ninja:
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

# Builds velmora-cli too, and everything else `cmake --install` needs.
# Without a graphical session Qt could only suggest reinstalling: say what is missing before
# installing or building anything. Only Linux has sessions without a display.
run:
	@if [ "$$(uname -s)" = Linux ] && [ -z "$${DISPLAY-}$${WAYLAND_DISPLAY-}" ]; then \
	  case "$${QT_QPA_PLATFORM-}" in ""|xcb*|wayland*) \
	    echo "make run opens the application's window: it needs a graphical session, and neither DISPLAY" >&2; \
	    echo "nor WAYLAND_DISPLAY is set. Run it in a terminal of the desktop (over ssh: ssh -X)." >&2; \
	    echo "Building and testing need no display: make test." >&2; \
	    exit 1;; \
	  esac; \
	fi
	@bash scripts/install-deps.sh run
	@$(MAKE) --no-print-directory $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target velmora_programs
	./$(BUILD_DIR)/host/velmora

test:
	@bash scripts/install-deps.sh test
	@$(MAKE) --no-print-directory $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target velmora_tests
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Configures again: a tree set up before Google Benchmark was installed has no benchmarks yet.
bench:
	@bash scripts/install-deps.sh bench
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target velmora_run_benchmarks

# FUZZ_FLAGS: more CMake options for the fuzzers' tree (CI: warnings as errors).
fuzz:
	@bash scripts/install-deps.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELMORA_BUILD_FUZZERS=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF $(FUZZ_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target velmora_fuzzers
	@if [ "$(FUZZ_SECONDS)" != 0 ]; then bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS); fi

# The package is made from what `make install` copies, with the prefix /usr.
package:
	@bash scripts/install-deps.sh package
	@$(MAKE) --no-print-directory $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target velmora_programs
	@cd $(BUILD_DIR) && cpack -G DEB >/dev/null
	@ls $(BUILD_DIR)/velmora_*.deb

# Builds as the user; only the copying into a PREFIX the user cannot write goes through sudo.
install:
	@bash scripts/install-deps.sh run
	@$(MAKE) --no-print-directory $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target velmora_programs
	@bash scripts/install.sh $(BUILD_DIR) "$(PREFIX)"

icons:
	@bash scripts/install-deps.sh run
	@$(MAKE) --no-print-directory $(BUILD_DIR)/build.ninja
	@cmake --build $(BUILD_DIR) --target icons

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
