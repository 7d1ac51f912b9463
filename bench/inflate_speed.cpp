// Our own inflate and CRC-32 (what setup programs carry) against zlib's, in memory: each file
// deflated by zlib at level 6, then decoded whole by both in 256 KiB pieces of output as the
// extraction does; medians of 3 runs, MB/s of output.
// Usage: inflate_speed FILE...   (at most the first 64 MiB of files are used)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "archive/codec/compact_crc32.h"
#include "archive/codec/compact_inflate.h"

namespace {

using TBytes = std::vector<unsigned char>;
// Both decoders write into one buffer of this size, restarting at its start for every piece, so
// only throughput is measured and no output is kept.
constexpr size_t kPiece = 256 * 1024;
// This is checked before each file, so the file that crosses the limit is still read whole: 60 MiB
// read plus a 10 MiB file gives 70 MiB.
constexpr size_t kMaxTotal = 64u << 20;

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "inflate_speed: %s\n", what);
    std::exit(1);
}

// Compresses the whole buffer in one call. deflateBound sizes the output for the worst case, so
// Z_FINISH must reach Z_STREAM_END, and the result is raw deflate with no zlib header, as both
// decoders expect.
TBytes Deflate(const TBytes& data) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) Die("deflate");
    TBytes out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) Die("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Each decoder returns the bytes it produced, summed over the files, so the work is not dropped.
size_t Zlib(const std::vector<TBytes>& packed, TBytes& room) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) Die("inflateInit2");
    size_t total = 0;
    for (const TBytes& p : packed) {
        // One state serves every file, reset so that each file starts a new raw stream.
        inflateReset(&z);
        z.next_in = const_cast<Bytef*>(p.data());
        z.avail_in = static_cast<uInt>(p.size());
        int rc = Z_OK;
        // Z_OK means more output is to come, and each pass overwrites room; any result other than
        // Z_STREAM_END stops the run.
        while (rc == Z_OK) {
            z.next_out = room.data();
            z.avail_out = static_cast<uInt>(room.size());
            rc = inflate(&z, Z_NO_FLUSH);
            total += room.size() - z.avail_out;
        }
        if (rc != Z_STREAM_END) Die("zlib inflate");
    }
    inflateEnd(&z);
    return total;
}

// The same loop on our decoder: End closes a file, Progress asks for another piece, and anything
// else is fatal.
size_t Ours(const std::vector<TBytes>& packed, TBytes& room) {
    parcelo::TCompactInflate inflate;
    if (!inflate.Init()) Die("init");
    size_t total = 0;
    for (const TBytes& p : packed) {
        inflate.Reset();
        const uint8_t* in = p.data();
        size_t inLeft = p.size();
        for (;;) {
            uint8_t* out = room.data();
            size_t outLeft = room.size();
            // Pump advances in, inLeft, out and outLeft past what it used, so the bytes written
            // are the room less outLeft.
            const auto rc = inflate.Pump(in, inLeft, out, outLeft);
            total += room.size() - outLeft;
            if (rc == parcelo::TCompactInflate::TResult::End) break;
            if (rc != parcelo::TCompactInflate::TResult::Progress) Die("our inflate");
        }
    }
    return total;
}

template <typename F>
double MedianSeconds(F run) {
    double times[3];
    for (double& t : times) {
        const auto start = std::chrono::steady_clock::now();
        run();
        t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The middle of three sorted times, so one slow run does not decide the figure.
    std::sort(times, times + 3);
    return times[1];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<TBytes> files;
    std::vector<TBytes> packed;
    size_t total = 0;
    size_t packedTotal = 0;
    for (int i = 1; i < argc && total < kMaxTotal; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        // A file that cannot be opened reads as empty and still counts as one file.
        TBytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        total += data.size();
        packed.push_back(Deflate(data));
        packedTotal += packed.back().size();
        files.push_back(std::move(data));
    }
    if (files.empty()) Die("usage: inflate_speed FILE...");
    TBytes room(kPiece);
    size_t produced = 0;
    const double zlib = MedianSeconds([&] { produced = Zlib(packed, room); });
    // Matching byte counts show that zlib decoded every file to its end.
    if (produced != total) Die("zlib output size");
    const double ours = MedianSeconds([&] { produced = Ours(packed, room); });
    if (produced != total) Die("our output size");
    // The same bytes from both: compare CRCs of every file decoded by ours.
    for (size_t i = 0; i < files.size(); ++i) {
        TBytes out;
        parcelo::TCompactInflate inflate;
        inflate.Init();
        const uint8_t* in = packed[i].data();
        size_t inLeft = packed[i].size();
        for (;;) {
            uint8_t* o = room.data();
            size_t oLeft = room.size();
            const auto rc = inflate.Pump(in, inLeft, o, oLeft);
            // Each piece runs from the start of room to where Pump left o.
            out.insert(out.end(), room.data(), o);
            if (rc != parcelo::TCompactInflate::TResult::Progress) break;
        }
        if (out != files[i]) Die("outputs differ");
    }
    uint32_t a = 0;
    uint32_t b = 0;
    // Both CRCs carry on across all files from 0, giving one value for the whole set, so they
    // match only if every file's update matches in turn.
    const double zlibCrc = MedianSeconds([&] {
        a = 0;
        for (const TBytes& f : files)
            a = static_cast<uint32_t>(crc32(a, f.data(), static_cast<uInt>(f.size())));
    });
    const double oursCrc = MedianSeconds([&] {
        b = 0;
        for (const TBytes& f : files) b = parcelo::CompactCrc32Update(b, f.data(), f.size());
    });
    if (a != b) Die("CRCs differ");
    // Decimal megabytes of original data, so the rates are bytes of output per second.
    const double mb = static_cast<double>(total) / 1e6;
    std::printf("%zu files, %.1f MB, deflated to %.1f MB\n", files.size(), mb, packedTotal / 1e6);
    // The ratio is of time, not speed: zlib at 0.10 s and ours at 0.15 s print 1.50x, meaning ours
    // is slower.
    std::printf("inflate  zlib %7.1f MB/s   ours %7.1f MB/s   ours/zlib time %.2fx\n", mb / zlib,
                mb / ours, ours / zlib);
    std::printf("crc32    zlib %7.1f MB/s   ours %7.1f MB/s   ours/zlib time %.2fx\n", mb / zlibCrc,
                mb / oursCrc, oursCrc / zlibCrc);
    return 0;
}
