// The foundation library's list: positions from 1, removing ranges, late-bound use.
#include <gtest/gtest.h>

#include "suite/zpl/Dictionary.h"
#include "suite/zpl/List.h"
#include "support/ErrorOf.h"

namespace zpl {
namespace {

using vb::Variant;

// Reads each item through Item from 1 up to Count, so the helper itself relies on positions
// starting at 1.
std::vector<Variant> Items(const List& l) {
    std::vector<Variant> out;
    for (int32_t i = 1; i <= l.Count(); ++i) out.push_back(l.Item(i));
    return out;
}

TEST(List, ItemsCountFromOneInTheOrderAdded) {
    List l;
    l.Add("a");
    l.Add(vb::Integer(2));
    l.Add(true);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(Items(l), (std::vector<Variant>{"a", vb::Integer(2), true}));
    // 0 and -1 lie before the first position and 4 is one past Count = 3, so each raises
    // SubscriptOutOfRange.
    for (int32_t bad : {0, -1, 4})
        EXPECT_EQ(qavtest::ErrorOf([&] { l.Item(bad); }).Number(), vb::ErrNum::SubscriptOutOfRange) << bad;
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(qavtest::ErrorOf([&] { l.Item(1); }).Number(), vb::ErrNum::SubscriptOutOfRange);
}

TEST(List, RemoveTakesARangeOrNothing) {
    struct Case {
        int32_t index, count;
        std::vector<Variant> after;  // of "a".."d"
        int32_t error;
    };
    // Each row is index, count, the list left, and the error. Row 3,3 would reach position 5 of
    // four items and is refused whole, leaving the list untouched. Count 0 removes nothing, and a
    // negative count is an invalid call, not a range error.
    const Case cases[] = {
        {2, 1, {"a", "c", "d"}, 0},
        {1, 2, {"c", "d"}, 0},
        {4, 1, {"a", "b", "c"}, 0},
        {1, 4, {}, 0},
        {3, 0, {"a", "b", "c", "d"}, 0},
        {0, 1, {"a", "b", "c", "d"}, vb::ErrNum::SubscriptOutOfRange},
        {5, 1, {"a", "b", "c", "d"}, vb::ErrNum::SubscriptOutOfRange},
        {3, 3, {"a", "b", "c", "d"}, vb::ErrNum::SubscriptOutOfRange},
        {2, -1, {"a", "b", "c", "d"}, vb::ErrNum::InvalidProcedureCall},
    };
    for (const auto& c : cases) {
        // Each row starts from a fresh a..d list, so one row's removal cannot affect the next.
        List l;
        for (const char* s : {"a", "b", "c", "d"}) l.Add(s);
        // An expected error of 0 means Remove ran through.
        EXPECT_EQ(qavtest::ErrorOf([&] { l.Remove(c.index, c.count); }).Number(), c.error)
            << c.index << "," << c.count;
        EXPECT_EQ(Items(l), c.after) << c.index << "," << c.count;
    }
}

TEST(List, LateBoundEntriesAreSharedObjects) {
    com::Registry reg;
    RegisterClasses(reg);
    com::Object index = reg.Create("ZPL.List");
    auto entry = Dictionary::New();
    entry->Put("Category", "512_Sys_SubSysList");
    index.call("Add", entry);
    index.call("Add", "plain");
    EXPECT_EQ(index.get("Count"), vb::Long(2));

    // An entry changed through the list is the entry the list holds.
    com::Object(index.item(1)).put("", "IsObject", false);
    // The put through the list's item reached entry, so the list holds the dictionary itself, not
    // a copy.
    EXPECT_EQ(entry->Get("IsObject"), Variant(false));
    // An Integer index is accepted like a Long.
    EXPECT_EQ(index.item(vb::Integer(2)), Variant("plain"));
    EXPECT_EQ(qavtest::ErrorOf([&] { index.item(3); }).Number(), vb::ErrNum::SubscriptOutOfRange);

    index.call("Remove", 1);  // one entry when no count is given
    EXPECT_EQ(index.item(1), Variant("plain"));
    index.call("Clear");
    EXPECT_EQ(index.get("Count"), vb::Long(0));
    // Add without its item raises WrongArgumentCount.
    EXPECT_EQ(qavtest::ErrorOf([&] { index.call("Add"); }).Number(), vb::ErrNum::WrongArgumentCount);
}

}  // namespace
}  // namespace zpl
