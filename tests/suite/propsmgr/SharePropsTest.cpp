// The shared property store: one table for every store object, per process, names without regard to case.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "suite/propsmgr/ShareProps.h"
#include "suite/zpl/Dictionary.h"
#include "support/ErrorOf.h"

namespace suite::propsmgr {
namespace {

using vb::Variant;

// The property table is process-wide and outlives every store object. It is reset before and after
// each test so that values do not carry over.
class ShareProps : public ::testing::Test {
protected:
    ShareProps() {
        PropertyTable::Process().Reset();
        Register(registry_);
    }
    ~ShareProps() override { PropertyTable::Process().Reset(); }

    // Each call creates a new store object, and all of them share the one process table.
    com::Object NewStore() const { return registry_.Create("qavpropsmgr.shareprops"); }

    com::Registry registry_;
};

// Values written by one store are read by another after the first one is destroyed. Names match
// regardless of case. The process id may be passed as a number, as the string "4242" or as an
// Integer. The Integer and the string "7" come back with their own subtypes.
TEST_F(ShareProps, EveryStoreObjectSeesTheSameValuesWithTheirSubtypes) {
    auto helper = zpl::Dictionary::New();
    {
        com::Object writer = NewStore();
        writer.call("addproperty", 4242, "UserName", "张三");
        writer.call("addproperty", 4242, "UsedInMirdRpt", vb::Integer(1));
        writer.call("addproperty", 4242, "AcctID", "7");
        writer.call("addproperty", 4242, "QAVLogin", helper);
    }  // the writer is gone; the values stay
    com::Object reader = NewStore();
    EXPECT_EQ(reader.call("GetProperty", 4242, "username"), Variant("张三"));
    EXPECT_EQ(reader.call("GetProperty", "4242", "USEDINMIRDRPT"), vb::Integer(1));
    EXPECT_EQ(reader.call("GetProperty", vb::Integer(4242), "AcctID"), Variant("7"));
    // A stored object comes back as the same instance, not a copy.
    EXPECT_EQ(com::Object(reader.call("GetProperty", 4242, "QAVLogin")), com::Object(helper));
}

// Each process id keys its own set of names. A missing name raises kPropertyNotSet, with the
// store's name as the error source.
TEST_F(ShareProps, ProcessesAreKeptApartAndAMissingPropertyRaises) {
    com::Object store = NewStore();
    store.call("addproperty", 100, "SubID", "gl");
    store.call("addproperty", 100, "SubID", "super");  // replaces
    store.call("addproperty", 200, "SubID", "ar");
    EXPECT_EQ(store.call("GetProperty", 100, "SubID"), Variant("super"));
    EXPECT_EQ(store.call("GetProperty", 200, "subid"), Variant("ar"));

    vb::Error missing = qavtest::ErrorOf([&] { store.call("GetProperty", 300, "SubID"); });
    EXPECT_EQ(missing.Number(), kPropertyNotSet);
    EXPECT_EQ(missing.Source(), "QAVPropsMgr.ShareProps");

    // delproperty returns true when it removed a value. It returns false without raising when the
    // name is absent.
    EXPECT_EQ(store.call("delproperty", 100, "SUBID"), Variant(true));
    EXPECT_EQ(store.call("delproperty", 100, "SubID"), Variant(false));  // already gone: no error
    EXPECT_EQ(qavtest::ErrorOf([&] { store.call("GetProperty", 100, "SubID"); }).Number(), kPropertyNotSet);
    EXPECT_EQ(store.call("GetProperty", 200, "SubID"), Variant("ar"));
}

// An empty string and an Empty variant are both stored values, so reading them back raises no
// kPropertyNotSet.
TEST_F(ShareProps, AnEmptyValueIsStoredAndReadBack) {
    com::Object store = NewStore();
    store.call("addproperty", 1, "UUID", "");
    store.call("addproperty", 1, "IP", Variant());
    EXPECT_EQ(store.call("GetProperty", 1, "UUID"), Variant(""));
    EXPECT_TRUE(vb::IsEmpty(store.call("GetProperty", 1, "IP")));
}

// The weak pointers watch the dictionaries once the local references leave scope, so the store's
// references are the only ones left. Replacing releases a, deleting releases b, and Reset releases
// c.
TEST_F(ShareProps, ReplacedRemovedAndResetObjectsAreReleased) {
    com::Object store = NewStore();
    std::weak_ptr<com::Dispatch> replaced, removed, kept;
    {
        auto a = zpl::Dictionary::New(), b = zpl::Dictionary::New(), c = zpl::Dictionary::New();
        replaced = a, removed = b, kept = c;
        store.call("addproperty", 1, "HVMainApp", a);
        store.call("addproperty", 1, "HVMainApp", c);
        store.call("addproperty", 1, "QAVLogin", b);
    }
    EXPECT_TRUE(replaced.expired());
    store.call("delproperty", 1, "QAVLogin");
    EXPECT_TRUE(removed.expired());
    EXPECT_FALSE(kept.expired());
    PropertyTable::Process().Reset();
    EXPECT_TRUE(kept.expired());
}

TEST_F(ShareProps, BadArgumentsAreRefused) {
    com::Object store = NewStore();
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    } cases[] = {
        {"no value", [&] { store.call("addproperty", 1, "UserName"); }, vb::ErrNum::WrongArgumentCount},
        {"no name", [&] { store.call("GetProperty", 1); }, vb::ErrNum::WrongArgumentCount},
        {"empty name", [&] { store.call("addproperty", 1, "", "x"); }, vb::ErrNum::InvalidProcedureCall},
        {"process id not a number", [&] { store.call("GetProperty", "abc", "UserName"); },
         vb::ErrNum::TypeMismatch},
        {"object as name", [&] { store.call("delproperty", 1, zpl::Dictionary::New()); },
         vb::ErrNum::TypeMismatch},
    };
    // ErrorOf runs the call and returns the error it raised, and each case checks that error's
    // number.
    for (const Case& c : cases) EXPECT_EQ(qavtest::ErrorOf(c.call).Number(), c.number) << c.what;
}

}  // namespace
}  // namespace suite::propsmgr
