// The floor of the creation benchmark: plain zlib level-9 raw deflate of every listed file
// into one output file, with nothing else an archiver does (no names, headers, CRC-32,
// directory, attributes or times). One deflate state is reset between files, as a careful
// archiver keeps it.
// Usage: deflate_floor LIST OUTPUT. LIST: one file name a line.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = 256 * 1024;

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "deflate_floor: %s\n", what);
    std::exit(1);
}

// Deflates the whole of `in` into `out` through `z` (reset afterwards for the next file).
void Deflate(z_stream& z, std::FILE* in, std::FILE* out, std::vector<unsigned char>& src,
             std::vector<unsigned char>& dst) {
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const size_t got = std::fread(src.data(), 1, src.size(), in);
        if (std::ferror(in)) Die("read");
        flush = got < src.size() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = src.data();
        z.avail_in = static_cast<uInt>(got);
        do {
            z.next_out = dst.data();
            z.avail_out = static_cast<uInt>(dst.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR) Die("deflate");
            const size_t n = dst.size() - z.avail_out;
            if (std::fwrite(dst.data(), 1, n, out) != n) Die("short write");
        } while (z.avail_out == 0);
    }
    deflateReset(&z);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) Die("usage: deflate_floor LIST OUTPUT");
    std::ifstream list(argv[1]);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) Die("cannot create the output");
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        Die("deflateInit2");
    std::vector<unsigned char> src(kChunk), dst(kChunk);
    for (std::string name; std::getline(list, name);) {
        std::FILE* in = std::fopen(name.c_str(), "rb");
        if (!in) Die("cannot open a listed file");
        Deflate(z, in, out, src, dst);
        std::fclose(in);
    }
    deflateEnd(&z);
    if (std::fclose(out) != 0) Die("close");
    return 0;
}
