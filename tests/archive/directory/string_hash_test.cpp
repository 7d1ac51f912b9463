#include "archive/directory/string_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace parcelo {
namespace {

TEST(TZAStringHashKey, RotatesLeftByTwoAndXorsEachByte) {
    struct Case {
        std::string key;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0},
        {"A", 0x41},
        {"AB", (0x41u << 2) ^ 0x42u},
        // Bytes above 0x7F count as unsigned: no sign extension.
        {"\xC0", 0xC0},
        // Sixteen rotations by two bring a bit back to where it started.
        {std::string("\x01") + std::string(16, '\0'), 1},
        // Bits 6 and 7 pass the top after thirteen rotations and come back as bits 0 and 1.
        {std::string("\xC0") + std::string(13, '\0'), 3},
    };
    const TZAStringHash hash(7);
    for (const Case& c : cases) {
        EXPECT_EQ(hash.HashKey(c.key), c.hash) << "key of " << c.key.size() << " bytes";
    }
}

// Every key in one bucket: the chain alone has to tell keys apart.
class OneChainHash : public TZAStringHash {
  public:
    OneChainHash() : TZAStringHash(1000) {}
    uint32_t HashKey(std::string_view) const override { return 0; }
};

template <typename Hash>
class TZAStringHashChains : public ::testing::Test {
  protected:
    Hash hash_;
};

class RealHash : public TZAStringHash {
  public:
    RealHash() : TZAStringHash(1000) {}
};

using Hashes = ::testing::Types<RealHash, OneChainHash>;
TYPED_TEST_SUITE(TZAStringHashChains, Hashes);

TYPED_TEST(TZAStringHashChains, FindsEachKeyByExactBytes) {
    this->hash_.Insert("ABC", 1);
    this->hash_.Insert("ABD", 2);
    this->hash_.Insert("", 3);
    EXPECT_EQ(this->hash_.Lookup("ABC"), 1);
    EXPECT_EQ(this->hash_.Lookup("ABD"), 2);
    EXPECT_EQ(this->hash_.Lookup(""), 3);
    EXPECT_EQ(this->hash_.Lookup("abc"), -1);  // case-sensitive at this level
    EXPECT_EQ(this->hash_.Lookup("AB"), -1);
}

TYPED_TEST(TZAStringHashChains, LastInsertedOfEqualKeysWins) {
    this->hash_.Insert("K", 0);
    this->hash_.Insert("OTHER", 9);
    this->hash_.Insert("K", 5);
    EXPECT_EQ(this->hash_.Lookup("K"), 5);
    this->hash_.Unlink("K");
    EXPECT_EQ(this->hash_.Lookup("K"), 0);
    this->hash_.Unlink("K");
    EXPECT_EQ(this->hash_.Lookup("K"), -1);
    this->hash_.Unlink("K");  // nothing left: no effect
    EXPECT_EQ(this->hash_.Lookup("OTHER"), 9);
}

TYPED_TEST(TZAStringHashChains, UnlinkByValueRemovesThatEntryOnly) {
    this->hash_.Insert("K", 0);
    this->hash_.Insert("K", 1);
    this->hash_.Insert("K", 2);
    this->hash_.Unlink("K", 1);
    EXPECT_EQ(this->hash_.Lookup("K"), 2);
    this->hash_.Unlink("K", 2);
    EXPECT_EQ(this->hash_.Lookup("K"), 0);
    this->hash_.Unlink("K", 7);  // no such pair
    this->hash_.Unlink("X", 0);
    EXPECT_EQ(this->hash_.Lookup("K"), 0);
}

TYPED_TEST(TZAStringHashChains, ResetEmptiesAndKeepsBuckets) {
    for (int i = 0; i < 50; ++i) this->hash_.Insert("key" + std::to_string(i), i);
    this->hash_.Reset();
    EXPECT_EQ(this->hash_.BucketCount(), 1000u);
    EXPECT_EQ(this->hash_.Lookup("key7"), -1);
    this->hash_.Insert("key7", 70);
    EXPECT_EQ(this->hash_.Lookup("key7"), 70);
}

TEST(TZAStringHash, LongChainIsDisposedWithoutDeepRecursion) {
    OneChainHash hash;
    for (int i = 0; i < 300000; ++i) hash.Insert("same", i);
    EXPECT_EQ(hash.Lookup("same"), 299999);
    hash.Reset();
    for (int i = 0; i < 300000; ++i) hash.Insert("same", i);
    // The destructor disposes of the second chain.
}

TEST(TZAStringHash, ZeroBucketsStillWork) {
    TZAStringHash hash(0);
    EXPECT_EQ(hash.BucketCount(), 1u);
    hash.Insert("a", 1);
    EXPECT_EQ(hash.Lookup("a"), 1);
}

}  // namespace
}  // namespace parcelo
