# Quick start: `make demo` runs the program on the example competition,
# `make test` builds and runs every test.
BUILD ?= build
# The demo and the installation need no GoogleTest: their own build folder,
# without the tests.
DEMO_BUILD ?= build-demo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build test demo install clean format check-format sanitize bench windows test-long \
        aarch64 bench-extended

all: build

# A build folder is configured with the compiler and CMAKE_FLAGS it was asked
# for: they are kept in <folder>/.q7r-flags, and when a later call asks for
# others the folder is configured afresh (a removed -D must not linger in the
# cache, and CMake cannot switch compilers in place). A folder configured by
# hand is taken as it is while make is given no flags and no compiler. A
# configure that fails leaves a cache behind that would make every later
# make skip the configure: it is removed, so the retry starts afresh.
#   $(call q7r_configure,<folder>,<arguments of cmake/check_tools.sh>,<flags of the folder>)
Q7R_CXX_GIVEN = $(if $(filter environment command line,$(origin CXX)),$(CXX))
Q7R_CONFIG = CXX=$(Q7R_CXX_GIVEN) CMAKE_FLAGS=$(strip $(CMAKE_FLAGS))
define q7r_configure
stamp='$(1)/.q7r-flags'; want='$(subst ','\'',$(Q7R_CONFIG) $(3))'; \
if [ -f '$(1)/CMakeCache.txt' ] && [ -f "$$stamp" ] && [ "$$(cat "$$stamp")" = "$$want" ]; then exit 0; fi; \
$(if $(strip $(Q7R_CXX_GIVEN) $(CMAKE_FLAGS)),,if [ -f '$(1)/CMakeCache.txt' ] && [ ! -f "$$stamp" ]; then echo "$$want" > "$$stamp"; exit 0; fi;) \
rm -f '$(1)/CMakeCache.txt' "$$stamp"; \
cmake/check_tools.sh $(2) || exit 1; \
echo "cmake -S . -B $(1) $(strip $(CMAKE_FLAGS) $(3))"; \
if cmake -S . -B $(1) $(CMAKE_FLAGS) $(3); then echo "$$want" > "$$stamp"; \
else rm -rf '$(1)/CMakeCache.txt' '$(1)/CMakeFiles'; exit 1; fi
endef

$(BUILD)/CMakeCache.txt: FORCE
	@$(call q7r_configure,$(BUILD),tests $(CMAKE_FLAGS),)

.PHONY: FORCE
FORCE:

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# A test that skips (a browser or another tool missing) is named after the
# run with its reason, so that "100% tests passed" cannot hide it. With
# Q7R_NO_SKIPS=1, as in CI, a skipped test fails the target.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --output-junit ctest-results.xml
	@if command -v python3 >/dev/null; then \
	  python3 tests/report_skips.py $(if $(Q7R_NO_SKIPS),--fail) $(BUILD)/ctest-results.xml; \
	elif [ -n '$(Q7R_NO_SKIPS)' ]; then \
	  echo "make test: python3 is missing, so skipped tests cannot be named (Q7R_NO_SKIPS)"; exit 1; \
	fi

$(DEMO_BUILD)/CMakeCache.txt: FORCE
	@$(call q7r_configure,$(DEMO_BUILD),program,-DQ7R_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release)

# Runs the example competition in a scratch copy, so examples/ stays clean.
demo: $(DEMO_BUILD)/CMakeCache.txt
	cmake --build $(DEMO_BUILD) -j $(JOBS)
	rm -rf demo && cp -r examples demo
	cd demo && ../$(DEMO_BUILD)/q7r g 3
	@echo
	@echo "Reports written to demo/: Ergebnis.txt, TN_Liste.txt and one TEILN_nn.out per pilot."
	@echo "The program is $(DEMO_BUILD)/q7r; sudo make install copies it to /usr/local/bin."

# Installs the programs stripped of their debug information, and the manual.
install: $(DEMO_BUILD)/CMakeCache.txt
	cmake --build $(DEMO_BUILD) -j $(JOBS)
	cmake --install $(DEMO_BUILD) --strip $(if $(PREFIX),--prefix $(PREFIX))

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

check-format:
	clang-format --dry-run --Werror $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD) build-* demo packages

# How close a run comes to the I/O floor: a Release build of its own, then
# bench/run_bench.py, which prints the figures and writes bench/RESULTS.md.
# The desk is measured as it is packaged: with the HTTP library's single
# header (cmake/httplib.cmake), which cross_setup.sh fetches once.
bench:
	bash cmake/cross_setup.sh httplib
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF -DQ7R_BENCH=ON
	cmake --build build-release -j $(JOBS)
	python3 bench/run_bench.py --build build-release --results bench/RESULTS.md $(BENCH_ARGS)

# The long run of the differential test of the software extended type
# against the x87 unit (ten million operations), with the other tests.
test-long: build
	cd $(BUILD) && Q7R_SOFT_EXTENDED_OPERATIONS=10000000 ctest --output-on-failure -j $(JOBS)

# The 64-bit ARM Linux build in build-aarch64/ (the program is
# build-aarch64/q7r), every test run under qemu-user. Installs the cross
# compiler, qemu and the arm64 GoogleTest first where they are missing.
aarch64:
	bash cmake/cross_setup.sh aarch64
	$(MAKE) test BUILD=build-aarch64 \
	  CMAKE_FLAGS="-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/aarch64-linux-gnu.cmake $(CMAKE_FLAGS)"

# What the software extended type costs: the x87 Release build of make bench
# against the same with -DQ7R_SOFT_EXTENDED=ON, whole runs and the number
# work alone; writes bench/EXTENDED_RESULTS.md.
bench-extended:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF -DQ7R_BENCH=ON
	cmake --build build-release -j $(JOBS)
	cmake -S . -B build-release-soft -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF -DQ7R_BENCH=ON \
	  -DQ7R_SOFT_EXTENDED=ON
	cmake --build build-release-soft -j $(JOBS)
	python3 bench/extended_cost.py --x87 build-release --soft build-release-soft \
	  --results bench/EXTENDED_RESULTS.md

# The screenshots of the exported page and of a judges' sheet in
# doc/export.md, made by headless chromium from the example competition.
.PHONY: export-screenshot
export-screenshot: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target q7r-export
	doc/export_screenshot.sh $(BUILD)/q7r-export examples doc/images/export.png
	doc/export_screenshot.sh $(BUILD)/q7r-export examples doc/images/bogen.png bogen

# The Windows build with MinGW-w64, and its tests under Wine: cross_setup.sh
# installs the compiler and Wine when they are missing and starts the one
# persistent wineserver that every test program then shares. It is stopped
# after the tests, whether they pass or not, so that no Wine process
# outlives the target; the tests' outcome is the target's.
WINDOWS_BUILD ?= build-windows
windows:
	bash cmake/cross_setup.sh windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake $(CMAKE_FLAGS) \
	  || { bash cmake/cross_setup.sh windows-stop; exit 1; }
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) || { bash cmake/cross_setup.sh windows-stop; exit 1; }
	cd $(WINDOWS_BUILD) && WINEDEBUG=-all ctest --output-on-failure -j $(JOBS); \
	  status=$$?; bash $(CURDIR)/cmake/cross_setup.sh windows-stop; exit $$status

# The build with AddressSanitizer and UndefinedBehaviorSanitizer, in Debug,
# and its tests: the same as the CI step.
SANITIZE_BUILD ?= build-sanitize
sanitize:
	$(MAKE) test BUILD=$(SANITIZE_BUILD) \
	  CMAKE_FLAGS="-DQ7R_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)"

# The packages: a Debian package of a Release build (CPack), and the zip
# for Windows from a Release build with MinGW-w64, installing the compiler
# first if it is missing. Both end up in packages/. Both build the HTTP
# library's single header into q7r-web (cross_setup.sh fetches it once).
PACKAGE_BUILD ?= build-package
WINDOWS_PACKAGE_BUILD ?= build-windows-package
.PHONY: package
package:
	bash cmake/cross_setup.sh httplib
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF -DQ7R_PACKAGE_DOCS=ON $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/q7r_*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB
	command -v x86_64-w64-mingw32-g++-posix >/dev/null || bash cmake/cross_setup.sh windows
	cmake -S . -B $(WINDOWS_PACKAGE_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DQ7R_BUILD_TESTS=OFF -DQ7R_PACKAGE_DOCS=ON $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_PACKAGE_BUILD) -j $(JOBS) --target windows-zip
	rm -rf packages
	mkdir -p packages
	cp $(PACKAGE_BUILD)/q7r_*.deb $(WINDOWS_PACKAGE_BUILD)/q7r-*-windows-x64.zip packages/
	@ls -l packages

# clang-tidy with the checks of .clang-tidy over every source of src/ and
# tests/ that $(BUILD) compiles (other systems' files and the build options'
# alternatives are not in its compile commands), in parallel; any finding
# fails the target.
CLANG_TIDY ?= clang-tidy
.PHONY: tidy
tidy: $(BUILD)/CMakeCache.txt
	@log='$(BUILD)/clang-tidy.log'; list='$(BUILD)/clang-tidy.files'; status=0; \
	sed -n 's|^ *"file": "\(.*\)",*$$|\1|p' '$(BUILD)/compile_commands.json' | \
	  grep -E '^$(CURDIR)/(src|tests)/' | sort -u > "$$list"; \
	xargs -P $(JOBS) -n 1 $(CLANG_TIDY) -p $(BUILD) --quiet < "$$list" > "$$log" 2>&1 || status=$$?; \
	grep -v -E '^[0-9]+ warnings? generated\.$$' "$$log" || true; \
	if [ $$status -ne 0 ]; then echo "tidy: findings above (clang-tidy exit $$status)"; exit 1; fi; \
	echo "tidy: $$(wc -l < "$$list") files, no finding"
