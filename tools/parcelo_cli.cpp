#include <cstdio>
#include <cstring>
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("parcelo-cli 1.0.0.39\n");
        return 0;
    }
    std::fprintf(stderr, "usage: parcelo-cli --version\n");
    return 2;
}
