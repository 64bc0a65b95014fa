# make run    installs what is missing, builds and starts the player
# make test   installs, builds and runs every test with GCC, then again built with clang
#             under the sanitizers
# make bench  builds and runs the benchmarks
# make frames redraws frames/ with the artwork tool

BUILD := build
SANITIZE_BUILD := build-clang-sanitize
JOBS := $(shell nproc)
PACKAGES := cmake g++ clang libclang-rt-14-dev make pkg-config libsdl2-dev libx11-dev libxext-dev \
	libxtst-dev libxi-dev libx11-xcb-dev libxcb1-dev libxcb-shm0-dev libgtest-dev libbenchmark-dev xvfb \
	icewm hershey-fonts-data sway grim libwayland-dev libxkbcommon-dev nlohmann-json3-dev

.PHONY: run test bench frames deps build format

deps:
	@tools/install-packages $(PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CONFIGURE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/player/qor-player

# The tests hold the code to no warnings at all.
test: CONFIGURE_FLAGS := -DQOR_WERROR=ON
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
		-DQOR_SANITIZE=ON -DQOR_BENCHMARKS=OFF -DQOR_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	tools/run-benchmarks $(BUILD)

frames: build
	cmake --build $(BUILD) --target regenerate_frames

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
