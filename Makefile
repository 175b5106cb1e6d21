# Quick start: `make demo` runs the program on the example competition,
# `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build test demo install clean format check-format sanitize bench

all: build

# A build folder is configured with the compiler and CMAKE_FLAGS it was asked
# for: they are kept in $(BUILD)/.q7r-flags, and when a later call asks for
# others the folder is configured afresh (a removed -D must not linger in the
# cache, and CMake cannot switch compilers in place). A folder configured by
# hand is taken as it is while make is given no flags and no compiler. A
# failed configure leaves no cache behind, so the next call tries again.
Q7R_CONFIG = CXX=$(if $(filter environment command line,$(origin CXX)),$(CXX)) CMAKE_FLAGS=$(strip $(CMAKE_FLAGS))

$(BUILD)/CMakeCache.txt: FORCE
	@stamp='$(BUILD)/.q7r-flags'; want='$(subst ','\'',$(Q7R_CONFIG))'; \
	if [ -f '$@' ] && [ -f "$$stamp" ] && [ "$$(cat "$$stamp")" = "$$want" ]; then exit 0; fi; \
	if [ -f '$@' ] && [ ! -f "$$stamp" ] && [ "$$want" = 'CXX= CMAKE_FLAGS=' ]; then \
	  echo "$$want" > "$$stamp"; exit 0; fi; \
	rm -f '$@' "$$stamp"; \
	echo "cmake -S . -B $(BUILD) $(CMAKE_FLAGS)"; \
	if cmake -S . -B $(BUILD) $(CMAKE_FLAGS); then echo "$$want" > "$$stamp"; \
	else rm -f '$@'; exit 1; fi

.PHONY: FORCE
FORCE:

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
	cmake --build $(BUILD) -j $(JOBS) --target q7r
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

# clang-tidy over every source of src/ and tests/ with the checks of
# .clang-tidy, in parallel, on the compile commands of $(BUILD); any finding
# fails the target.
CLANG_TIDY ?= clang-tidy
.PHONY: tidy
tidy: $(BUILD)/CMakeCache.txt
	@log='$(BUILD)/clang-tidy.log'; status=0; \
	git ls-files 'src/*.cc' 'tests/*.cc' | \
	  xargs -P $(JOBS) -n 1 $(CLANG_TIDY) -p $(BUILD) --quiet > "$$log" 2>&1 || status=$$?; \
	grep -v -E '^[0-9]+ warnings? generated\.$$' "$$log" || true; \
	if [ $$status -ne 0 ]; then echo "tidy: findings above (clang-tidy exit $$status)"; exit 1; fi; \
	echo "tidy: $$(git ls-files 'src/*.cc' 'tests/*.cc' | wc -l) files, no finding"
