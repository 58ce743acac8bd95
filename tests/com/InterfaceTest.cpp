// Typed interfaces: asking for one, taking an object as one, and several on one object.
#include <gtest/gtest.h>

#include "com/Interface.h"
#include "support/ErrorOf.h"

namespace com {
namespace {

struct IRunner : virtual Dispatch {
    virtual std::string Run() = 0;
};
struct ICounter : virtual Dispatch {
    virtual int Count() = 0;
};
// A marker that stands alone.
struct IMarker {
    virtual ~IMarker() = default;
};

class Both final : public IRunner, public ICounter, public IMarker {
public:
    Both() {
        Method("Run", [this](Args&) { return Variant(Run()); });
    }
    std::string Run() override { return "ran"; }
    int Count() override { return 3; }
};

class Plain final : public Dispatch {};

TEST(Interface, ObjectImplementingSeveralInterfacesStaysOneDispatch) {
    Object obj = New<Both>();
    auto runner = QueryInterface<IRunner>(obj);
    auto counter = QueryInterface<ICounter>(obj);
    ASSERT_TRUE(runner && counter);
    EXPECT_EQ(runner->Run(), "ran");
    EXPECT_EQ(counter->Count(), 3);
    EXPECT_EQ(obj.call("run"), Variant("ran"));
    // Every interface leads back to the same object.
    EXPECT_EQ(Object(runner), obj);
    EXPECT_EQ(AsObject(QueryInterface<IMarker>(obj)), obj);
    EXPECT_EQ(QueryInterface<ICounter>(Variant(obj)), counter);
}

TEST(Interface, QueryInterfaceGivesNullWhereCastRaisesTypeMismatch) {
    Object plain = New<Plain>();
    EXPECT_EQ(QueryInterface<IRunner>(plain), nullptr);
    EXPECT_EQ(QueryInterface<IRunner>(Object()), nullptr);
    EXPECT_EQ(QueryInterface<IRunner>(Variant("text")), nullptr);

    EXPECT_EQ(qavtest::ErrorOf([&] { Cast<IRunner>(plain); }).Number(), vb::ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorOf([&] { Cast<IRunner>(Variant("text")); }).Number(), vb::ErrNum::TypeMismatch);
    // Setting a typed variable to Nothing is no error.
    EXPECT_EQ(Cast<IRunner>(Object()), nullptr);
    EXPECT_EQ(Cast<IRunner>(Variant(nullptr)), nullptr);
    EXPECT_NE(Cast<IRunner>(Object(New<Both>())), nullptr);
}

}  // namespace
}  // namespace com
