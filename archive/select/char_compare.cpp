#include "archive/select/char_compare.h"

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/codepage.h"

namespace parcelo {
namespace {

class TRankTable {
  public:
    TRankTable() {
        for (int i = 0; i < 256; ++i) bytes_[i] = static_cast<char>(i);
        Build();
    }

    bool Usable() const { return usable_; }
    bool Same(unsigned char a, unsigned char b) const { return rank_[a] == rank_[b]; }

  private:
    int Compare(uint8_t a, uint8_t b) const {
        const int c = platform::CompareCharIgnoreCase(std::string_view(&bytes_[a], 1),
                                                      std::string_view(&bytes_[b], 1));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    // Sorts the byte values by binary insertion, which stays within bounds whatever the
    // comparison answers, then checks the order and gives each class its rank.
    void Build() {
        std::array<uint8_t, 256> order{};
        for (int n = 0; n < 256; ++n) {
            const auto value = static_cast<uint8_t>(n);
            int lo = 0, hi = n;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (Compare(order[mid], value) <= 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            for (int k = n; k > lo; --k) order[k] = order[k - 1];
            order[lo] = value;
        }
        uint8_t head = order[0];
        rank_[head] = 0;
        for (int i = 1; i < 256; ++i) {
            const uint8_t prev = order[i - 1], cur = order[i];
            const int c = Compare(prev, cur);
            if (c > 0 || Compare(cur, prev) != -c) return;  // not a consistent order
            if (c < 0) {
                head = cur;
                rank_[cur] = static_cast<uint8_t>(i);
            } else if (Compare(head, cur) == 0 && Compare(cur, head) == 0) {
                rank_[cur] = rank_[head];
            } else {
                return;
            }
        }
        usable_ = true;
    }

    std::array<char, 256> bytes_{};
    std::array<uint8_t, 256> rank_{};
    bool usable_ = false;
};

// Built on first use, in the locale the program has set by then. Threads that find no table
// yet each build one and the first to finish keeps it, so no lock is needed (a local static's
// guard would link the C++ library's guard code into every installer stub).
const TRankTable& Table() {
    static std::atomic<const TRankTable*> kept{nullptr};
    if (const TRankTable* table = kept.load(std::memory_order_acquire)) return *table;
    const TRankTable* built = new TRankTable;
    const TRankTable* expected = nullptr;
    if (kept.compare_exchange_strong(expected, built, std::memory_order_acq_rel)) return *built;
    delete built;
    return *expected;
}

}  // namespace

bool SameCharIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b) return true;  // the same text is the same character in every locale
    if (a.size() == 1 && b.size() == 1 && Table().Usable())
        return Table().Same(static_cast<unsigned char>(a[0]), static_cast<unsigned char>(b[0]));
    return platform::CompareCharIgnoreCase(a, b) == 0;
}

bool CharRankTableUsable() { return Table().Usable(); }

}  // namespace parcelo
