// CCText and CEText: construction, assignment, appending, reserving and finding.
#include "core/text.h"

#include <gtest/gtest.h>

namespace zintra {
namespace {

// Counts calls to the reporter installed with setTextAssertReporter in the consistency test.
int g_asserts = 0;
void countAssert() {
    ++g_asserts;
}

// Each TYPED_TEST below runs once for CCText and once for CEText.
template <class T>
class TextTest : public ::testing::Test {};
using Flavours = ::testing::Types<CCText, CEText>;
TYPED_TEST_SUITE(TextTest, Flavours);

// Default texts all point at one shared empty buffer, so two of them have equal c_str() pointers,
// capacity 0 and a readable terminator.
TYPED_TEST(TextTest, DefaultIsTheSharedEmptyText) {
    TypeParam a;
    TypeParam b;
    EXPECT_TRUE(a.usesSharedEmpty());
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.length(), 0u);
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.c_str()[0], u'\0');
}

// The capacity is the count when one is given, else the length. For example, "hello" with 3 keeps
// "hel" at capacity 3, and "hi" with 10 keeps both characters at capacity 10. A null pointer with
// count 8 allocates room but no text; with count 0 it stays on the shared empty.
TYPED_TEST(TextTest, ConstructFromTextAndCount) {
    EXPECT_TRUE(TypeParam(nullptr, 0).usesSharedEmpty());
    const TypeParam whole(u"hello");
    EXPECT_EQ(whole.view(), u"hello");
    EXPECT_EQ(whole.capacity(), 5u);
    const TypeParam cut(u"hello", 3);
    EXPECT_EQ(cut.view(), u"hel");
    EXPECT_EQ(cut.capacity(), 3u);
    const TypeParam roomy(u"hi", 10);  // at most n characters, as many as there are
    EXPECT_EQ(roomy.view(), u"hi");
    EXPECT_EQ(roomy.capacity(), 10u);
    const TypeParam room(nullptr, 8);
    EXPECT_EQ(room.length(), 0u);
    EXPECT_EQ(room.capacity(), 8u);
    EXPECT_FALSE(room.usesSharedEmpty());
}

// assign reuses the block only when the new length is below the capacity: 2 < 3 keeps the pointer,
// while 3 < 3 is false and takes a new block of exactly 3.
TYPED_TEST(TextTest, AssignReusesTheBlockOnlyForShorterText) {
    TypeParam t(u"abc");
    ASSERT_EQ(t.capacity(), 3u);
    const char16_t* before = t.c_str();
    t.assign(u"xy");
    EXPECT_EQ(t.c_str(), before);
    EXPECT_EQ(t.view(), u"xy");
    EXPECT_EQ(t.capacity(), 3u);
    t.assign(u"pqr");  // 3 is not below the capacity 3: a new block
    EXPECT_EQ(t.view(), u"pqr");
    EXPECT_EQ(t.capacity(), 3u);

    TypeParam empty;
    empty.assign(u"");  // even the empty text gets a block of its own
    EXPECT_FALSE(empty.usesSharedEmpty());
    EXPECT_EQ(empty.capacity(), 0u);
}

// The argument views the text's own block, so assign has to read it before releasing or
// overwriting that block; the substr case overlaps source and target.
TYPED_TEST(TextTest, AssignFromItsOwnText) {
    TypeParam t(u"abcdef");
    t.assign(t.view());
    EXPECT_EQ(t.view(), u"abcdef");
    t.assign(t.view().substr(2));
    EXPECT_EQ(t.view(), u"cdef");
}

// The terminator at c_str()[length()] survives each append. Appending its own view forces a
// reallocation while the source still points into the old block.
TYPED_TEST(TextTest, AppendKeepsTheTextTerminated) {
    TypeParam t;
    t += u"con";
    t += u"";
    t += u"sole";
    EXPECT_EQ(t.view(), u"console");
    EXPECT_EQ(t.c_str()[t.length()], u'\0');
    t.append(t.view());  // appending itself, across a reallocation
    EXPECT_EQ(t.view(), u"consoleconsole");
}

// An empty append neither moves a default text off the shared empty nor moves or resizes an owned
// block.
TYPED_TEST(TextTest, AppendingEmptyTextChangesNothing) {
    TypeParam empty;
    empty += u"";
    EXPECT_TRUE(empty.usesSharedEmpty());
    TypeParam t(u"ab", 10);
    const char16_t* before = t.c_str();
    t += u"";
    EXPECT_EQ(t.c_str(), before);
    EXPECT_EQ(t.capacity(), 10u);
}

TYPED_TEST(TextTest, AppendingWithinCapacityStaysInPlace) {
    TypeParam t(u"a", 10);
    const char16_t* before = t.c_str();
    t += u"b";
    EXPECT_EQ(t.c_str(), before);
    EXPECT_EQ(t.view(), u"ab");
}

// Fewer than 40 reallocations for 100000 one-character appends requires capacity to grow by a
// factor, not by a fixed step.
TYPED_TEST(TextTest, RepeatedAppendsGrowGeometrically) {
    TypeParam t;
    int reallocations = 0;
    const char16_t* last = t.c_str();
    for (int i = 0; i < 100000; ++i) {
        t += u"x";
        if (t.c_str() != last) ++reallocations, last = t.c_str();
    }
    EXPECT_EQ(t.length(), 100000u);
    EXPECT_LT(reallocations, 40);  // linear appending would reallocate 100000 times
}

// A null pointer is ignored rather than read.
TYPED_TEST(TextTest, NullAppendIsRefused) {
    TypeParam t(u"keep");
    t += static_cast<const char16_t*>(nullptr);
    EXPECT_EQ(t.view(), u"keep");
}

// reserve returns the writable buffer. Asking for 5 with capacity 8 returns the same pointer,
// while 20 moves the text into a new block of capacity 20. Characters written through that pointer
// count only after setLength, which also places the terminator.
TYPED_TEST(TextTest, Reserve) {
    TypeParam t(u"abc", 8);
    const char16_t* before = t.c_str();
    EXPECT_EQ(t.reserve(5), before);
    char16_t* grown = t.reserve(20);
    EXPECT_NE(grown, before);
    EXPECT_EQ(t.view(), u"abc");
    EXPECT_EQ(t.capacity(), 20u);
    grown[3] = u'd';
    grown[4] = u'e';
    t.setLength(5);
    EXPECT_EQ(t.view(), u"abcde");
    EXPECT_EQ(t.c_str()[5], u'\0');
}

// A copy gets its own block, and a move leaves the source on the shared empty.
TYPED_TEST(TextTest, CopiesAndMovesOwnTheirBlocks) {
    TypeParam a(u"text");
    TypeParam b(a);
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_EQ(b.view(), u"text");
    TypeParam c(std::move(a));
    EXPECT_EQ(c.view(), u"text");
    EXPECT_TRUE(a.usesSharedEmpty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    b = c;
    EXPECT_EQ(b.view(), u"text");
}

// A limit of 0, or one not below the length, searches the whole text. A limit of 3 stops before
// the '.' at index 4 and gives -1.
TEST(CEText, FindWithLimit) {
    const CEText t(u"abcd.f");
    EXPECT_EQ(t.find(u"."), 4);
    EXPECT_EQ(t.find(u".", 0), 4);
    EXPECT_EQ(t.find(u".", 3), -1);
    EXPECT_EQ(t.find(u".", 6), 4);  // a limit not below the length searches everything
    EXPECT_EQ(t.find(u"cd"), 2);
    EXPECT_EQ(t.find(u"x"), -1);
    EXPECT_EQ(t.view(), u"abcd.f");  // the search leaves the text as it was
}

// Only CEText checks setLength against the capacity: 9 exceeds 4, so the call reports once and
// clamps to 4, while CCText's call adds no report. The reporter is reset to null at the end so
// later tests are unaffected.
TEST(CEText, ConsistencyFailureIsReportedAndExecutionContinues) {
    setTextAssertReporter(countAssert);
    g_asserts = 0;
    CEText t(u"ab", 4);
    t.setLength(9);  // beyond the capacity: reported, clamped
    EXPECT_EQ(g_asserts, 1);
    EXPECT_EQ(t.length(), 4u);
    CCText unchecked(u"ab", 4);
    unchecked.setLength(9);
    EXPECT_EQ(g_asserts, 1);  // the runtime's flavour has no checks
    setTextAssertReporter(nullptr);
}

}  // namespace
}  // namespace zintra
