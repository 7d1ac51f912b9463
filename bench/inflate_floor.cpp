// The floor of the extraction benchmark: plain zlib inflate of every entry's raw deflate
// data (stored entries copied), each written to a file of its own, with nothing else an
// extractor does (no directory parsing, no checks, no attributes).
// Usage: inflate_floor ARCHIVE MANIFEST DEST. MANIFEST lines: data offset, method,
// compressed size, uncompressed size (make_corpus.py manifest).
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = 256 * 1024;

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "inflate_floor: %s\n", what);
    std::exit(1);
}

// Inflates `size` bytes of raw deflate data from `in` into `out`, chunk by chunk.
void Inflate(std::FILE* in, long long size, std::FILE* out, std::vector<unsigned char>& src,
             std::vector<unsigned char>& dst) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) Die("inflateInit2");
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0 && size > 0) {
            const size_t want = size < static_cast<long long>(src.size()) ? size : src.size();
            if (std::fread(src.data(), 1, want, in) != want) Die("short read");
            size -= static_cast<long long>(want);
            z.next_in = src.data();
            z.avail_in = static_cast<uInt>(want);
        }
        z.next_out = dst.data();
        z.avail_out = static_cast<uInt>(dst.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) Die("inflate");
        const size_t got = dst.size() - z.avail_out;
        if (std::fwrite(dst.data(), 1, got, out) != got) Die("short write");
    }
    inflateEnd(&z);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) Die("usage: inflate_floor ARCHIVE MANIFEST DEST");
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) Die("cannot open the archive");
    std::ifstream manifest(argv[2]);
    const std::string dest = argv[3];
    std::vector<unsigned char> src(kChunk), dst(kChunk);
    long long offset, compressed, uncompressed;
    int method, index = 0;
    while (manifest >> offset >> method >> compressed >> uncompressed) {
        const std::string name = dest + "/e" + std::to_string(index++);
        std::FILE* out = std::fopen(name.c_str(), "wb");
        if (!out) Die("cannot create an output file");
        if (std::fseek(in, offset, SEEK_SET) != 0) Die("seek");
        if (method == 8) {
            Inflate(in, compressed, out, src, dst);
        } else {
            for (long long left = compressed; left > 0;) {
                const size_t n = left < static_cast<long long>(src.size()) ? left : src.size();
                if (std::fread(src.data(), 1, n, in) != n) Die("short read");
                std::fwrite(src.data(), 1, n, out);
                left -= static_cast<long long>(n);
            }
        }
        std::fclose(out);
    }
    std::fclose(in);
    return 0;
}
