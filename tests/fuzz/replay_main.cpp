// Replays a corpus through the fuzz target without libFuzzer, so every normal test run
// (native and under the sanitizers) opens the seed archives. Arguments: files or folders.
// Prints GoogleTest-style verdict lines; a crash or a sanitizer report ends the program.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (fs::is_directory(argv[i])) {
            for (const auto& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        std::printf("[ RUN      ] replay.%s\n", input.filename().c_str());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        std::printf("[       OK ] replay.%s\n", input.filename().c_str());
    }
    if (inputs.empty()) {
        std::printf("[  FAILED  ] 1 test, listed below: no corpus\n");
        return 1;
    }
    std::printf("[  PASSED  ] %zu tests.\n", inputs.size());
    return 0;
}
