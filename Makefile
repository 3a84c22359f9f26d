# The two commands of the README:
#   make run    builds and starts the console engine
#   make test   builds everything and runs all tests
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test asan tsan bench clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: all
	cd $(BUILD)/bin && ./velmorx

test:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVELMOR_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMOR_SANITIZE=ON -DVELMOR_WERROR=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -LE nosan

tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVELMOR_TSAN=ON
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -L tsan

bench: all
	cd $(BUILD)/bin && for b in bench_*; do ./$$b; done

clean:
	rm -rf $(BUILD) build-asan build-tsan
