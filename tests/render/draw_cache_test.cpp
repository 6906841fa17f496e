// The painters' caching policy: least recently used entries go first past an entry or byte
// budget, a dropped value is freed, and a cache may keep values on their second use only.
#include "render/draw_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mt::testing {
namespace {

// A value that says whether it still exists, as a surface or canvas would be freed.
using Held = std::shared_ptr<int>;

template <class Hash>
struct Index {
    using Type = Hash;
};

template <class T>
class DrawCacheTest : public ::testing::Test {
protected:
    using Cache = DrawCache<std::string, Held, typename T::Type>;
    // Adds a value under `key` and returns a watcher that expires when the cache lets it go.
    static std::weak_ptr<int> Put(Cache& cache, const std::string& key, std::size_t bytes = 0) {
        Held value = std::make_shared<int>(0);
        std::weak_ptr<int> watcher = value;
        cache.Add(key, std::move(value), bytes);
        return watcher;
    }
};

using Indexes = ::testing::Types<Index<std::hash<std::string>>, Index<OrderedKeys>>;
TYPED_TEST_SUITE(DrawCacheTest, Indexes);

TYPED_TEST(DrawCacheTest, TheLeastRecentlyUsedGoesPastTheEntryBudgetAndIsFreed) {
    typename TestFixture::Cache cache(DrawCacheBudget{.maxEntries = 2});
    auto a = TestFixture::Put(cache, "a");
    auto b = TestFixture::Put(cache, "b");
    ASSERT_NE(cache.Find("a"), nullptr);  // a is now more recent than b
    auto c = TestFixture::Put(cache, "c");
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Find("b"), nullptr);
    EXPECT_TRUE(b.expired());
    EXPECT_FALSE(a.expired());
    EXPECT_FALSE(c.expired());
    EXPECT_NE(cache.Find("a"), nullptr);
    EXPECT_NE(cache.Find("c"), nullptr);
    EXPECT_EQ(cache.Misses(), 1u);
}

TYPED_TEST(DrawCacheTest, TheByteBudgetDropsOldEntriesButKeepsTheNewestEvenWhenTooLarge) {
    typename TestFixture::Cache cache(DrawCacheBudget{.maxBytes = 100});
    auto a = TestFixture::Put(cache, "a", 40);
    auto b = TestFixture::Put(cache, "b", 40);
    EXPECT_EQ(cache.Bytes(), 80u);
    auto c = TestFixture::Put(cache, "c", 40);
    EXPECT_TRUE(a.expired());
    EXPECT_EQ(cache.Bytes(), 80u);
    auto huge = TestFixture::Put(cache, "huge", 500);
    EXPECT_TRUE(b.expired() && c.expired());
    EXPECT_FALSE(huge.expired());
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Bytes(), 500u);
}

TYPED_TEST(DrawCacheTest, AddingUnderAKeptKeyReplacesAndFreesTheOldValue) {
    typename TestFixture::Cache cache(DrawCacheBudget{.maxBytes = 100});
    auto first = TestFixture::Put(cache, "a", 30);
    auto second = TestFixture::Put(cache, "a", 50);
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(second.expired());
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Bytes(), 50u);
    Held* kept = cache.Find("a");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, second.lock());
    cache.Clear();
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
}

TYPED_TEST(DrawCacheTest, OnSecondUseOnlyAKeyIsWorthKeepingTheSecondTimeItIsAskedFor) {
    typename TestFixture::Cache always(DrawCacheBudget{});
    EXPECT_TRUE(always.IsWorthKeeping("a"));

    typename TestFixture::Cache cache(DrawCacheBudget{.isKeptOnSecondUse = true, .maxRemembered = 3});
    EXPECT_FALSE(cache.IsWorthKeeping("a"));
    EXPECT_TRUE(cache.IsWorthKeeping("a"));
    EXPECT_FALSE(cache.IsWorthKeeping("b"));
    EXPECT_FALSE(cache.IsWorthKeeping("c"));
    // Past the remembered budget every key is forgotten at once.
    EXPECT_FALSE(cache.IsWorthKeeping("d"));
    EXPECT_FALSE(cache.IsWorthKeeping("a"));
    EXPECT_TRUE(cache.IsWorthKeeping("d"));
}

TEST(PictureKeyTest, EveryFieldTellsPicturesApart) {
    const PictureKey base{7, 640, 640, 1, 2};
    std::vector<PictureKey> others{{8, 640, 640, 1, 2}, {7, 641, 640, 1, 2}, {7, 640, -1, 1, 2},
                                   {7, 640, 640, 0, 2}, {7, 640, 640, 1, 3}};
    DrawCache<PictureKey, int, PictureKeyHash> hashed(DrawCacheBudget{});
    DrawCache<PictureKey, int, OrderedKeys> ordered(DrawCacheBudget{});
    hashed.Add(base, 1);
    ordered.Add(base, 1);
    for (const PictureKey& other : others) {
        EXPECT_NE(other, base);
        EXPECT_EQ(hashed.Find(other), nullptr);
        EXPECT_EQ(ordered.Find(other), nullptr);
    }
    EXPECT_NE(hashed.Find(base), nullptr);
    EXPECT_NE(ordered.Find(base), nullptr);
}

}  // namespace
}  // namespace mt::testing
