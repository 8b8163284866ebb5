# make run     - install what building and running need, build the window and
#                the tool, open the window
# make test    - install what testing needs too, build everything and run every
#                test: the suite, the same suite under AddressSanitizer and
#                UndefinedBehaviorSanitizer, the fuzzer; one summary at the end
# make bench   - install what benchmarking needs, build, print the figures
# make package - build the Debian package into build/package/
# make install - build the package and install it with apt (sudo when not root)
# make windows - build both programs for Windows (Qt for Windows is built once
#                per machine and kept in a cache), and their zip and installer
#                in build/windows/

MAKEFLAGS    += --no-print-directory
BUILD        ?= build
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
BENCH_BUILD  ?= build-bench
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 20
WERROR       ?= OFF
CMAKE_FLAGS   = -DACCOUNTS_WERROR=$(WERROR)
export BUILD ASAN_BUILD FUZZ_BUILD JOBS FUZZ_SECONDS CMAKE_FLAGS

WINDOWS_OUT  ?= $(BUILD)/windows
export WINDOWS_OUT

.PHONY: all run test bench package install windows format-check clean

all: run

run:
	@scripts/install-deps.sh run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DACCOUNTS_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target account-generator account-generator-cli
	./$(BUILD)/src/account-generator

test:
	@scripts/install-deps.sh test
	@scripts/run-tests.sh

# The code follows .clang-format.
format-check:
	@find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror

bench:
	@scripts/install-deps.sh bench
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DACCOUNTS_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@echo "building the benchmarks (log: $(BENCH_BUILD)/build.log)"
	@cmake --build $(BENCH_BUILD) -j $(JOBS) >$(BENCH_BUILD)/build.log 2>&1 || { cat $(BENCH_BUILD)/build.log; exit 1; }
	@bench/run.sh $(BENCH_BUILD)

package:
	@scripts/install-deps.sh package
	@scripts/build-package.sh . $(BUILD)/package
	@ls $(BUILD)/package/*.deb

windows:
	@scripts/install-deps.sh windows
	@scripts/build-windows.sh $(BUILD) $(WINDOWS_OUT)

install: package
	@scripts/as-root.sh apt-get install -y ./$(BUILD)/package/account-generator_*_amd64.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
