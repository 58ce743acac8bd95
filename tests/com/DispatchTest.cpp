// Late-bound calls: names without regard to case, by-reference and missing arguments, default member, errors.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "com/Object.h"
#include "support/ErrorOf.h"

namespace com {
namespace {

// A small object with a property, a put-only reference property, a method with an optional argument,
// a method writing back through a by-reference argument and an indexed default member.
class Sample : public Dispatch {
public:
    // Each member is registered with the Dispatch base in the constructor, so all of them are
    // reachable by name as soon as New<Sample>() returns; the lambdas capture this and so read and
    // write this instance's fields.
    Sample() {
        // Getter plus plain setter; the test below shows putRef reaches this setter too.
        Property(
            "RptID", [this](Args&) { return rptId; }, [this](Args&, const Variant& v) { rptId = v; });
        // The empty second slot gives no plain put, and the third slot takes Set-style assignment:
        // put of an Object still lands here, while put of a plain value raises NoSuchMember.
        Property(
            "Filter", [this](Args&) { return filter; }, {}, [this](Args&, const Variant& v) { filter = v; });
        // a.size() counts every position passed, a trailing vb::Missing included, while given(1)
        // is false for it, so call("Describe", 1, vb::Missing) answers "2 missing".
        Method("Describe", [](Args& a) {
            // Some callees behave differently by the number of arguments given.
            return Variant(std::to_string(a.size()) + (a.given(1) ? " given" : " missing"));
        });
        Method("Fill", [](Args& a) {
            // Position 0 must be a by-reference argument; called with no argument at all, the call
            // raises WrongArgumentCount.
            a.ref(0) = Variant(vb::Integer(7));
            return Variant(true);
        });
        // Answers "fallback" when position 0 is absent, otherwise the value passed.
        Method("OrDefault", [](Args& a) { return a.valueOr(0, "fallback"); });
        // Reads answer "key=value"; a key never put answers "key=", because the map's operator[]
        // inserts an empty string for it.
        Property(
            "Item", [this](Args& a) { return Variant(a[0].asString() + "=" + items[a[0].asString()]); },
            [this](Args& a, const Variant& v) { items[a[0].asString()] = v.asString(); });
        // Lets an empty member name and Object::item reach Item.
        DefaultMember("Item");
        Method("Dispose", [this](Args&) {
            // Needs self set to the calling handle first, as the lifetime test does; after this
            // line that handle is empty.
            self->reset();  // drops the caller's handle while the call runs
            // Reads a field of an object whose last outside handle is already gone, so the call
            // itself must keep the object alive until it returns.
            return Variant(rptId);
        });
        // The member record returned by Method takes the dispatch id that callById(42) looks up.
        Method("Keyed", [](Args&) { return Variant("by id"); }).dispId = 42;
    }

    Variant rptId, filter;
    std::map<std::string, std::string> items;
    // Null unless a test points it at the handle that will call Dispose.
    Object* self = nullptr;
};

TEST(Dispatch, MemberNamesIgnoreCase) {
    Object obj = New<Sample>();
    obj.put("rptid", vb::Integer(2167));
    EXPECT_EQ(obj.get("RPTID"), vb::Integer(2167));
    // A call on a property name answers the property's value.
    EXPECT_EQ(obj.call("rPtId"), vb::Integer(2167));
    EXPECT_TRUE(obj->HasMember("FILTER"));
}

// Members declared at the first late-bound use: found by any of the four calls, in any case, and declared
// once.
class LateSample final : public Dispatch {
public:
    int declared = 0;

protected:
    // The counter shows how often the base runs this; the test expects exactly once per object.
    void DeclareLateMembers() override {
        ++declared;
        Property("Value", [](Args&) { return Variant("late"); });
        // Gives callById a member that exists only after late declaration.
        Method("ById", [](Args&) { return Variant("late by id"); }).dispId = 7;
    }
};

TEST(Dispatch, LateMembersAreDeclaredOnceAtTheFirstCall) {
    auto byId = New<LateSample>();
    // A separate object, so that callById alone has to bring the late members in.
    EXPECT_EQ(Object(byId).callById(7), Variant("late by id"));
    auto late = New<LateSample>();
    // Creating the object declares nothing yet.
    EXPECT_EQ(late->declared, 0);
    EXPECT_TRUE(late->HasMember("VALUE"));
    EXPECT_EQ(Object(late).get("vAlUe"), Variant("late"));
    // A failed lookup after the declaration does not declare again, so the count stays 1.
    EXPECT_EQ(qavtest::ErrorOf([&] { Object(late).get("Valu"); }).Number(), vb::ErrNum::NoSuchMember);
    EXPECT_EQ(late->declared, 1);
}

// A class with many members finds them by other means than one with a few; a member declared again (in
// another case) replaces the first where it stands, under its first spelling's place.
class Wide final : public Dispatch {
public:
    // Dup is declared count times, and each declaration replaces the one before it, so the last
    // loop pass wins.
    explicit Wide(int count) {
        for (int i = 0; i < count; ++i) {
            Method("M" + std::to_string(i), [i](Args&) { return Variant(i); });
            Method("Dup", [i](Args&) { return Variant(-i); });
        }
        // Replaces M3 even though it is spelled differently, so M3 answers "again" rather than 3.
        Method("m3", [](Args&) { return Variant("again"); });
    }
};

TEST(Dispatch, ManyMembersAreFoundAsFew) {
    // Both sizes run the same checks, once below and once above the point the class comment speaks
    // of.
    for (const int count : {4, 40}) {
        Object obj = New<Wide>(count);
        for (int i = 0; i < count; ++i)
            if (i != 3) {
                EXPECT_EQ(obj.call("m" + std::to_string(i)), Variant(i)) << count << " " << i;
            }
        EXPECT_EQ(obj.call("M3"), Variant("again"));
        // The last Dup declared returns -(count-1): for count 4 that is -3, for 40 it is -39.
        EXPECT_EQ(obj.call("DUP"), Variant(1 - count));
        // One past the last index declared.
        EXPECT_FALSE(obj->HasMember("M" + std::to_string(count)));
        // Wide has no default member, so the empty name finds nothing.
        EXPECT_FALSE(obj->HasMember(""));
    }
}

// More arguments than a call keeps in place reach the callee in order, by value and by reference.
TEST(Dispatch, ManyArgumentsKeepTheirOrderAndReferences) {
    Object obj = New<Sample>();
    Variant last = "x";
    // Six values and one reference make seven positions, and the seventh is given, hence "7
    // given".
    EXPECT_EQ(obj.call("Describe", 1, 2, 3, 4, 5, 6, ByRef(last)), Variant("7 given"));
    Args a;
    // Positions 0, 3 and 6 refer to last; the others hold their own index as a value.
    for (int i = 0; i < 9; ++i) (i % 3 == 0) ? a.addRef(last) : a.addValue(Variant(i));
    ASSERT_EQ(a.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(a.isByRef(i), i % 3 == 0) << i;
        if (i % 3 != 0) {
            EXPECT_EQ(a[i], Variant(static_cast<int>(i))) << i;
        }
    }
    // Writing through position 6 changes the caller's variable.
    a.ref(6) = Variant("written");
    EXPECT_EQ(last, Variant("written"));
    // Reading past the end gives Missing rather than an error.
    EXPECT_TRUE(vb::IsMissing(a[9]));
}

TEST(Dispatch, ByReferenceArgumentWritesBackByValueDoesNot) {
    Object obj = New<Sample>();
    Variant holder = "before";
    EXPECT_EQ(obj.call("Fill", ByRef(holder)), Variant(true));
    EXPECT_EQ(holder, vb::Integer(7));

    Variant copy = "before";
    // Without ByRef the callee writes into its own copy, so copy keeps "before".
    obj.call("Fill", copy);
    EXPECT_EQ(copy, Variant("before"));
}

TEST(Dispatch, MissingArgumentIsToldApartFromGivenOne) {
    Object obj = New<Sample>();
    EXPECT_EQ(obj.call("Describe"), Variant("0 missing"));
    EXPECT_EQ(obj.call("Describe", 1), Variant("1 missing"));
    // An explicit Missing counts toward size() but is not given.
    EXPECT_EQ(obj.call("Describe", 1, vb::Missing), Variant("2 missing"));
    EXPECT_EQ(obj.call("Describe", 1, 2), Variant("2 given"));
    EXPECT_EQ(obj.call("OrDefault"), Variant("fallback"));
    EXPECT_EQ(obj.call("OrDefault", vb::Integer(3)), vb::Integer(3));
}

TEST(Dispatch, DefaultMemberAnswersToObjectReadWithArguments) {
    Object obj = New<Sample>();
    // The empty name goes to Item: "AcctID" becomes a[0] and "12" the assigned value.
    obj.put("", "AcctID", "12");
    EXPECT_EQ(obj.item("AcctID"), Variant("AcctID=12"));
    EXPECT_EQ(obj.get("", "AcctID"), Variant("AcctID=12"));
    EXPECT_EQ(obj.get("Item", "AcctID"), Variant("AcctID=12"));
}

TEST(Dispatch, ObjectAssignedWithoutSetReachesReferenceOnlyProperty) {
    Object obj = New<Sample>();
    Object other = New<Sample>();
    // Put of an Object reaches the Set-only Filter setter.
    obj.put("Filter", other);
    EXPECT_EQ(Object(obj.get("Filter")), other);
    obj.putRef("RptID", vb::Long(5));  // a value property takes a Set too
    EXPECT_EQ(obj.get("RptID"), vb::Long(5));
}

TEST(Dispatch, CallByDispatchId) {
    Object obj = New<Sample>();
    EXPECT_EQ(obj.callById(42), Variant("by id"));
    // No member carries id 43.
    EXPECT_EQ(qavtest::ErrorOf([&] { obj.callById(43); }).Number(), vb::ErrNum::NoSuchMember);
}

TEST(Dispatch, ErrorsOfBadCalls) {
    Object obj = New<Sample>();
    Object nothing;
    Variant text = "x";
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    };
    const Case cases[] = {
        {"unknown member", [&] { obj.get("Nope"); }, vb::ErrNum::NoSuchMember},
        {"put of a method", [&] { obj.put("Describe", 1); }, vb::ErrNum::NoSuchMember},
        {"plain value to reference-only property", [&] { obj.put("Filter", 1); }, vb::ErrNum::NoSuchMember},
        {"default member of an object without one", [&] { Object(New<Dispatch>()).item(1); },
         vb::ErrNum::NoSuchMember},
        {"by-reference argument not given", [&] { obj.call("Fill"); }, vb::ErrNum::WrongArgumentCount},
        {"get on Nothing", [&] { nothing.get("RptID"); }, vb::ErrNum::ObjectNotSet},
        {"put on Nothing", [&] { nothing.put("RptID", 1); }, vb::ErrNum::ObjectNotSet},
        {"putRef on Nothing", [&] { nothing.putRef("Filter", obj); }, vb::ErrNum::ObjectNotSet},
        {"call on Nothing", [&] { nothing.call("Describe"); }, vb::ErrNum::ObjectNotSet},
        {"text as an object", [&] { Object{text}; }, vb::ErrNum::TypeMismatch},
    };
    // c.what names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(qavtest::ErrorOf(c.call).Number(), c.number) << c.what;
}

TEST(Dispatch, ObjectLivesWhileItsLastHandleIsDroppedDuringACall) {
    auto sample = New<Sample>();
    // Watches the object without keeping it alive.
    std::weak_ptr<Sample> watch = sample;
    sample->rptId = "still here";
    Object handle = std::move(sample);
    // Gives Dispose the handle that it resets mid-call.
    watch.lock()->self = &handle;
    EXPECT_EQ(handle.call("Dispose"), Variant("still here"));
    // Dispose left the handle empty.
    EXPECT_FALSE(handle);
    // The object is freed once the call that kept it alive returns.
    EXPECT_TRUE(watch.expired());
}

TEST(Object, HandleSharesAndReleasesWithLastHandle) {
    std::weak_ptr<Sample> watch;
    {
        Object a = New<Sample>();
        // The weak pointer is typed as Sample, so the handle's Dispatch pointer is cast down.
        watch = std::dynamic_pointer_cast<Sample>(a.ptr());
        Object b = a;
        a.reset();
        EXPECT_FALSE(watch.expired());
        // A Variant holding the object also keeps it alive after every Object handle is reset.
        Variant held = b;
        b.reset();
        EXPECT_FALSE(watch.expired());
        EXPECT_EQ(Object(held).ptr(), watch.lock());
    }
    EXPECT_TRUE(watch.expired());
    // A Variant holding nullptr converts to an empty handle.
    EXPECT_FALSE(Object(Variant(nullptr)));
}

}  // namespace
}  // namespace com
