# Pixvane: make demo | make test | make run
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all setup configure build test check sanitize-build test-sanitize bench bench-build bench-check demo run clean

all: build

setup:
	@bash scripts/setup

# Both trees compile with clang: the test files then compile once for both
# (the sanitizer tree takes their objects from the compiler cache, see
# docs/ci.md), and clang compiles them in half the time gcc takes.
# `make build PV_CC=gcc PV_CXX=g++` builds with gcc.
PV_CC ?= clang
PV_CXX ?= clang++

$(BUILD)/build.ninja:
	CC=$(PV_CC) CXX=$(PV_CXX) cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	scripts/run-tests $(BUILD) $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, built
# with clang in one tree that also carries the libFuzzer targets
# (scripts/fuzz-smoke runs them from there), so CI compiles the sources twice
# in all: once plain, once instrumented.
$(SAN_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DPV_SANITIZE=ON -DPV_FUZZ=ON \
	  -DCMAKE_BUILD_TYPE=Sanitize $(CMAKE_FLAGS)

sanitize-build: setup $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)

# intercept_tls_get_addr=0: the leak checker's tracer met a bad record of a
# library's dynamic thread-local storage after a long run of dialogs and
# crashed at exit; leaks are still checked, without that storage.
# malloc_context_size=10: a report's allocation and release stacks show ten
# frames instead of thirty (the failing access keeps its whole stack); every
# allocation records its stack, and the shorter ones take the tests about a
# twelfth less time.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:malloc_context_size=10 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan-suppressions.txt

test-sanitize: sanitize-build
	$(SAN_ENV) scripts/run-tests $(SAN_BUILD) $(JOBS)

# What CI runs: both trees built, and every test once: under the sanitizers,
# except the display tests and the suites labelled `plain`, which run in the
# plain tree beside them (docs/ci.md).
check: build sanitize-build
	$(SAN_ENV) scripts/run-tests --split $(BUILD) $(SAN_BUILD) $(JOBS)

# The benchmarks (bench/<name>.cpp, each the target bench_<name> of the
# plain tree; bench/README.md): `make bench-check` compiles them all without
# linking (CI does, so a benchmark that no longer compiles fails the build
# stage); `make bench-build` compiles and links them; `make bench`
# builds them and runs each in turn with its default figures, or only those
# named in BENCHES (`make bench BENCHES="rotate_bench adjust_bench"`).
BENCHES ?= $(sort $(basename $(notdir $(wildcard bench/*.cpp))))

bench-check: configure
	cmake --build $(BUILD) --target bench_objects -j $(JOBS)

bench-build: configure
	cmake --build $(BUILD) --target benches pixvane -j $(JOBS)

bench: bench-build
	@set -e; for b in $(BENCHES); do echo "=== bench_$$b"; $(BUILD)/bench_$$b; done

# The command-line batch mode on the bundled sample images: every image of
# examples/images converted with one bundled action file into a fresh
# folder, with the application's default settings (a settings folder of its
# own under the build folder, so that personal settings such as "delete the
# sources" never apply to the examples).
DEMO_ACTIONS ?= examples/scale-50-save-as-jpeg.actions
DEMO_OUT ?= $(BUILD)/demo-output
DEMO_IMAGES := $(sort $(wildcard examples/images/*))

demo: configure
	cmake --build $(BUILD) --target pixvane -j $(JOBS)
	rm -rf $(DEMO_OUT) $(BUILD)/demo-settings
	mkdir -p $(DEMO_OUT)
	XDG_CONFIG_HOME=$(abspath $(BUILD))/demo-settings $(BUILD)/pixvane -c $(DEMO_ACTIONS) $(DEMO_IMAGES) $(DEMO_OUT)
	ls -l $(DEMO_OUT)

# The application in its window when a desktop display is reachable,
# headless otherwise.
run: build
	@if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "$(BUILD)/pixvane --display"; $(BUILD)/pixvane --display; \
	else \
	  echo "run: no display; starting headless"; $(BUILD)/pixvane --headless; \
	fi

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
