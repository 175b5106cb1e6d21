# Quick start: `make demo` runs the program on the example competition,
# `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build test demo install clean format check-format sanitize bench

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Runs the example competition in a scratch copy, so examples/ stays clean.
demo: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target q7r
	rm -rf demo && cp -r examples demo
	cd demo && ../$(BUILD)/q7r g 3
	@echo
	@echo "Reports written to demo/: Ergebnis.txt, TN_Liste.txt and one TEILN_nn.out per pilot."

install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target q7r q7r-check
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

check-format:
	clang-format --dry-run --Werror $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD) build-* demo

# How close a run comes to the I/O floor: a Release build of its own, then
# bench/run_bench.py, which prints the figures and writes bench/RESULTS.md.
bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF -DQ7R_BENCH=ON
	cmake --build build-release -j $(JOBS)
	python3 bench/run_bench.py --build build-release --results bench/RESULTS.md
