/*
 * Checks the callable wrapper from three sides: an empty one tests false and gives back a default
 * value when called, each copy holds its own copy of the callable, and arguments arrive both by
 * reference and by move. Ownership is measured through a captured shared_ptr, whose use count
 * rises by one for each live copy of the lambda.
 */
#include "platform/function.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace mt {
namespace {

int Twice(int x) { return 2 * x; }

TEST(Function, EmptyOnesCallNothingAndReturnTheDefault) {
    Function<void()> none;
    EXPECT_FALSE(none);
    none();  // no throw, no crash
    Function<std::string(int)> noText = nullptr;
    EXPECT_EQ(noText(3), "");
    // A typed null pointer must count as empty on conversion, as must an empty std::function
    // below; otherwise the wrapper would test true with nothing to call.
    int (*null)(int) = nullptr;
    Function<int(int)> fromNull = null;
    EXPECT_FALSE(fromNull);
    EXPECT_EQ(fromNull(4), 0);
    Function<int(int)> fromEmpty = std::function<int(int)>{};
    EXPECT_FALSE(fromEmpty);
    Function<int(int)> fromPointer = &Twice;
    ASSERT_TRUE(fromPointer);
    EXPECT_EQ(fromPointer(4), 8);
}

TEST(Function, CopiesOwnTheirCallableAndFreeIt) {
    auto counter = std::make_shared<int>(0);
    {
        Function<int()> a = [counter] { return ++*counter; };
        EXPECT_EQ(counter.use_count(), 2);
        Function<int()> b = a;  // a copy of the lambda, sharing the counter it captured
        EXPECT_EQ(counter.use_count(), 3);
        EXPECT_EQ(a(), 1);
        EXPECT_EQ(b(), 2);
        Function<int()> c = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_EQ(c(), 3);
        // The move added no owner: counter itself, b and c make three.
        EXPECT_EQ(counter.use_count(), 3);
        b = nullptr;
        EXPECT_EQ(counter.use_count(), 2);
        c = c;  // self-assignment keeps it
        EXPECT_EQ(c(), 4);
    }
    EXPECT_EQ(counter.use_count(), 1);
}

TEST(Function, ArgumentsPassByReferenceAndByValue) {
    std::string seen;
    Function<void(const std::string&)> log = [&seen](const std::string& line) { seen += line; };
    const std::string line = "one";
    log(line);
    log("two");
    EXPECT_EQ(seen, "onetwo");
    Function<void(std::unique_ptr<int>)> take = [&seen](std::unique_ptr<int> p) { seen = std::to_string(*p); };
    take(std::make_unique<int>(7));
    EXPECT_EQ(seen, "7");
}

}  // namespace
}  // namespace mt
