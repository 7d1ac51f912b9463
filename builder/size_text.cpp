#include "builder/size_text.h"

namespace parcelo::builder {
namespace {

constexpr std::uint64_t kKilobyte = 1024;
constexpr std::uint64_t kMegabyteInKilobytes = 1000;

// Rounds |value| * 100 / divisor to a whole number, halves away from zero,
// without overflow for any int64 value and a divisor of at least 100.
std::uint64_t RoundedHundredths(std::int64_t value, std::uint64_t divisor) {
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::uint64_t scaledRest = magnitude % divisor * 100;  // < divisor * 100
    std::uint64_t rounded = scaledRest / divisor + (scaledRest % divisor * 2 >= divisor ? 1 : 0);
    return magnitude / divisor * 100 + rounded;
}

}  // namespace

std::string FormatSizeText(std::int64_t bytes, char decimalSeparator) {
    // k > 1000 exactly when bytes > 1000 * 1024: decide in integers.
    bool megabytes = bytes > static_cast<std::int64_t>(kMegabyteInKilobytes * kKilobyte);
    // The shown value in hundredths: bytes * 100 / 1024 or bytes * 100 / 1024000.
    std::uint64_t hundredths =
        RoundedHundredths(bytes, megabytes ? kMegabyteInKilobytes * kKilobyte : kKilobyte);
    std::string text;
    if (bytes < 0 && hundredths != 0) text += '-';
    text += std::to_string(hundredths / 100);
    text += decimalSeparator;
    text += static_cast<char>('0' + hundredths % 100 / 10);
    text += static_cast<char>('0' + hundredths % 10);
    text += megabytes ? " Мб" : " Кб";
    return text;
}

}  // namespace parcelo::builder
