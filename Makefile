# The two commands a newcomer runs: `make test` and `make demo`. Both install what they need.
JOBS ?= $(shell nproc)
CMAKE_BUILD = cmake --build
.PHONY: all deps host release win64 win32 test test-host test-win64 demo fuzz bench clean

all: host

deps:
	@tools/install-deps.sh

host: deps
	cmake --preset host >/dev/null
	$(CMAKE_BUILD) build/host -j $(JOBS)

release: deps
	cmake --preset release >/dev/null
	$(CMAKE_BUILD) build/release -j $(JOBS)

win64: deps
	cmake --preset win64 >/dev/null
	$(CMAKE_BUILD) build/win64 -j $(JOBS)

win32: deps
	cmake --preset win32 >/dev/null
	$(CMAKE_BUILD) build/win32 -j $(JOBS)

test-host: host
	cd build/host && ctest --output-on-failure

# The X server comes first: Wine's helper processes, started by the session, must see the
# display, or no window of the GUI tests can be created.
test-win64: win64
	xvfb-run -a -s "-screen 0 1024x768x24" \
	  tools/wine-session.sh build/win64/wineprefix \
	  sh -c 'cd build/win64 && ctest --output-on-failure'

test: host win64 win32 release
	$(MAKE) --no-print-directory test-host test-win64

# The demo shows its own steps only: the builds it needs write to a log, which is printed
# when they fail.
DEMO_BUILD_LOG = build/demo-build.log
demo:
	@mkdir -p build
	@echo "== build: the release programs and the 32-bit setup.exe (output in $(DEMO_BUILD_LOG))"
	@$(MAKE) --no-print-directory release win32 >$(DEMO_BUILD_LOG) 2>&1 || \
	  { cat $(DEMO_BUILD_LOG); echo "demo: the build failed; its output is above and in $(DEMO_BUILD_LOG)" >&2; exit 1; }
	@tools/demo.sh

# The benchmarks end with the size of setup.exe: the 32-bit and 64-bit programs are built
# (that target alone) for it.
bench: release
	tools/install-deps.sh --bench
	cmake --preset win32 >/dev/null
	$(CMAKE_BUILD) build/win32 -j $(JOBS) --target setup
	cmake --preset win64 >/dev/null
	$(CMAKE_BUILD) build/win64 -j $(JOBS) --target setup
	tools/run-benchmarks.sh

fuzz:
	tools/install-deps.sh --fuzz
	cmake --preset fuzz >/dev/null
	$(CMAKE_BUILD) build/fuzz -j $(JOBS)
	tools/run-fuzzers.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
