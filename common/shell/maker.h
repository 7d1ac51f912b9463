// The maker's web address, opened by the builder's logo and the stubs' links.
#pragma once

namespace parcelo {

inline constexpr char kMakerUrl[] = "https://parcelo.example/";
inline constexpr char kMakerHost[] = "parcelo.example";

}  // namespace parcelo
