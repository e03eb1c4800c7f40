# Quorvelin: `make run` builds the program alone and opens the desk on the default data.
# `make test` uses five build trees: every test in a normal build and in an AddressSanitizer +
# UndefinedBehaviorSanitizer build, the batch, driver and service tests under ThreadSanitizer,
# the Release build's package checked unpacked, then the fuzz targets (clang) once over their
# seed corpus.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Our own builds stop on any warning; a plain `cmake` build does not.
OUR_FLAGS = -DQUORVELIN_WERROR=ON

.PHONY: all build build-asan build-release run test test-normal test-asan test-release \
  test-fuzz-corpus install uninstall package fuzz bench format clean
.PHONY: build-tsan test-tsan coverage

all: build

# A build tree is configured again when this file changes, so its flags follow it.
build/build.ninja: Makefile
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(OUR_FLAGS) $(CMAKE_FLAGS)

# The sanitizer trees carry line tables only (-g1): their reports name the file and line of
# each frame, and full debug info of every type would double what they compile.
build-asan/build.ninja: Makefile
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
	  -DQUORVELIN_SANITIZE=ON -DQUORVELIN_BENCH=OFF $(OUR_FLAGS) $(CMAKE_FLAGS)

# The build a packager makes: Release, the program, its manual page and completion only, with
# Debian's hardening (stack protector, fortified calls, PIE, read-only relocations bound now).
# Without debug info: the package's program is stripped, so it would be compiled for nothing.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g \
  dpkg-buildflags --get
build-release/build.ninja: Makefile
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVELIN_TESTS=OFF \
	  -DQUORVELIN_BENCH=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" $(OUR_FLAGS) $(CMAKE_FLAGS)

# ThreadSanitizer: the test binary holds only the formats, batch, driver and service tests (the
# threaded paths). Optimised at -O1 with line tables, as the sanitizer is meant to be used: about
# half the compile time of -O2 with full debug info, and reports name the same lines.
build-tsan/build.ninja: Makefile
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DQUORVELIN_TSAN=ON \
	  -DQUORVELIN_BENCH=OFF $(OUR_FLAGS) $(CMAKE_FLAGS)

# Coverage: a Debug build with gcov counters, every test run, then lines and branches per
# folder of src/. Servers are stopped with SIGTERM and module hosts write their counters, so
# what child processes run is counted too.
build-coverage/build.ninja: Makefile
	cmake -S . -B build-coverage -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVELIN_COVERAGE=ON \
	  -DQUORVELIN_BENCH=OFF $(OUR_FLAGS) $(CMAKE_FLAGS)

build: build/build.ninja
	cmake --build build -j $(JOBS)

build-asan: build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)

build-tsan: build-tsan/build.ninja
	cmake --build build-tsan -j $(JOBS)

build-release: build-release/build.ninja
	cmake --build build-release -j $(JOBS)

# The program alone: the tests and benchmarks are not built first.
run: build/build.ninja
	cmake --build build -j $(JOBS) --target quorvelin
	./build/quorvelin

test-normal: build
	cd build && ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# A data race anywhere a test reaches (the price command's threads included) fails the run.
test-tsan: build-tsan
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

coverage: build-coverage/build.ninja
	cmake --build build-coverage -j $(JOBS)
	find build-coverage -name '*.gcda' -delete
	cd build-coverage && status=0 && { ctest -j $(JOBS) --timeout 600 > ctest.log 2>&1 || status=$$?; } && \
	  tail -n 3 ctest.log && python3 ../scripts/coverage_summary.py . ../src && exit $$status

# The Release build, its Debian package, and what the package holds and does once unpacked.
test-release: package
	sh tests/package/check_package.sh build-release/quorvelin_*.deb

# The fuzz targets built with clang and run once over their committed corpus.
test-fuzz-corpus:
	$(MAKE) -C fuzz corpus

test: test-normal test-asan test-tsan test-release test-fuzz-corpus

# quorvelin_<version>_<arch>.deb in build-release/, from the Release build.
package: build-release
	rm -f build-release/quorvelin_*.deb
	cd build-release && cpack -G DEB
	@ls build-release/quorvelin_*.deb

# To /usr/local, or PREFIX=...; DESTDIR=... stages the files under another root. The list of
# what was put down is kept apart, since cpack rewrites the tree's own install_manifest.txt.
INSTALLED_FILES = build-release/installed-files.txt
install: build-release
	cmake --install build-release $(if $(PREFIX),--prefix $(PREFIX),)
	sed 's|^|$(DESTDIR)|' build-release/install_manifest.txt > $(INSTALLED_FILES)

uninstall:
	cmake -DMANIFEST=$(CURDIR)/$(INSTALLED_FILES) -P packaging/uninstall.cmake

fuzz:
	$(MAKE) -C fuzz run

bench: build
	sh bench/run.sh

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-release build-fuzz build-coverage
