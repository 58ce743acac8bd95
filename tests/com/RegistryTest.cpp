// Creating objects by ProgID, registering and unregistering factories.
#include <gtest/gtest.h>

#include "com/Registry.h"
#include "support/ErrorOf.h"

namespace com {
namespace {

class Named final : public Dispatch {
public:
    // The default name is what Register<Named> produces, since it builds the object without
    // arguments.
    explicit Named(std::string n = "default") : name(std::move(n)) {
        Property("Name", [this](Args&) { return Variant(name); });
    }
    std::string name;
};

Factory Making(std::string name) {
    // The name is captured by value, so the factory outlives the argument.
    return [name] { return Object(New<Named>(name)); };
}

TEST(Registry, CreatesByProgIdWithoutRegardToCase) {
    Registry reg;
    reg.Register("ZPL.Dictionary", Making("dict"));
    EXPECT_TRUE(reg.IsRegistered("zpl.dictionary"));
    Object a = reg.Create("ZPL.DICTIONARY");
    Object b = reg.Create("zpl.Dictionary");
    EXPECT_EQ(a.get("Name"), Variant("dict"));
    // Create calls the factory each time, so it never hands back an earlier object.
    EXPECT_NE(a, b);  // a new object each time
}

TEST(Registry, UnknownProgIdIsError429WithStandardText) {
    Registry reg;
    // A factory that returns Nothing fails the same way as an unknown ProgID.
    reg.Register("Gives.Nothing", [] { return Object(); });
    for (const char* progId : {"No.Such", "Gives.Nothing"}) {
        vb::Error e = qavtest::ErrorOf([&] { reg.Create(progId); });
        EXPECT_EQ(e.Number(), vb::ErrNum::CantCreateObject) << progId;
        EXPECT_EQ(e.Description(), "ActiveX component can't create object");
    }
}

TEST(Registry, FactoryErrorPassesThroughUnchanged) {
    Registry reg;
    reg.Register("Fails.Init",
                 []() -> Object { throw vb::Error(vb::ErrNum::PermissionDenied, "Fails.Init"); });
    vb::Error e = qavtest::ErrorOf([&] { reg.Create("Fails.Init"); });
    EXPECT_EQ(e.Number(), vb::ErrNum::PermissionDenied);
    EXPECT_EQ(e.Source(), "Fails.Init");
}

TEST(Registry, UnregisterAndReset) {
    Registry reg;
    reg.Register<Named>("A.B");
    reg.Register("C.D", Making("cd"));
    EXPECT_EQ(reg.Create("A.B").get("Name"), Variant("default"));
    // True only for the call that removed an entry; the second call finds nothing and returns
    // false.
    EXPECT_TRUE(reg.Unregister("a.b"));
    EXPECT_FALSE(reg.Unregister("a.b"));
    EXPECT_FALSE(reg.IsRegistered("A.B"));
    // Reset drops every registration, C.D included.
    reg.Reset();
    EXPECT_FALSE(reg.IsRegistered("C.D"));
}

TEST(Registry, ScopedRegistrationPutsBackWhatWasThere) {
    Registry reg;
    reg.Register("Real.Thing", Making("real"));
    {
        // The ProgID is matched without regard to case, so this shadows Real.Thing; scoped
        // registrations nest and come off in reverse order.
        ScopedRegistration fake("REAL.THING", Making("fake"), reg);
        EXPECT_EQ(reg.Create("Real.Thing").get("Name"), Variant("fake"));
        {
            ScopedRegistration inner("Real.Thing", Making("inner"), reg);
            EXPECT_EQ(reg.Create("Real.Thing").get("Name"), Variant("inner"));
        }
        EXPECT_EQ(reg.Create("Real.Thing").get("Name"), Variant("fake"));
    }
    EXPECT_EQ(reg.Create("Real.Thing").get("Name"), Variant("real"));
    {
        // Where nothing was registered before, leaving the scope removes the entry.
        ScopedRegistration added("New.Thing", Making("new"), reg);
        EXPECT_TRUE(reg.IsRegistered("New.Thing"));
    }
    EXPECT_FALSE(reg.IsRegistered("New.Thing"));
}

TEST(Registry, ASharedObjectIsMadeOnceAndAgainAfterEveryChangeOfTheRegistrations) {
    Registry reg;
    reg.Register("Store.Shared", Making("first"));
    // Shared keeps the first object it makes and hands it out again, while Create still makes a
    // fresh one.
    const Object shared = reg.Shared("Store.Shared");
    EXPECT_EQ(reg.Shared("Store.Shared"), shared);
    EXPECT_NE(reg.Create("Store.Shared"), shared) << "Create still makes a new one";
    {
        ScopedRegistration fake("store.shared", Making("fake"), reg);
        EXPECT_EQ(reg.Shared("Store.Shared").get("Name"), Variant("fake"));
    }
    EXPECT_EQ(reg.Shared("Store.Shared").get("Name"), Variant("first"));
    // The scoped change and its undoing both dropped the kept object, so Shared had to make a new
    // one.
    EXPECT_NE(reg.Shared("Store.Shared"), shared) << "made again";
    // After Reset leaves no registration, the fallback answers for any ProgID.
    reg.SetFallback([](std::string_view) { return Object(New<Named>("served")); });
    reg.Reset();
    EXPECT_EQ(reg.Shared("Store.Shared").get("Name"), Variant("served"));
    reg.SetFallback({});
    // With neither a registration nor a fallback, Shared fails with CantCreateObject.
    EXPECT_EQ(qavtest::ErrorOf([&] { reg.Shared("Store.Shared"); }).Number(), vb::ErrNum::CantCreateObject);
}

TEST(Registry, CreateObjectUsesTheProcessRegistry) {
    // Without a registry argument the registration goes to the process-wide registry that
    // CreateObject reads.
    ScopedRegistration reg("Process.Wide", Making("pw"));
    EXPECT_EQ(CreateObject("process.wide").get("Name"), Variant("pw"));
}

}  // namespace
}  // namespace com
