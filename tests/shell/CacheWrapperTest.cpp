// The cache wrapper: plain values in the process, objects and versions in the client cache service, every
// category qualified with the process id, removals of whole categories only at call level 1.
#include "shell/CacheWrapper.h"
#include "shell/ShellFixture.h"
#include "support/ErrorOf.h"

namespace shelltest {
namespace {

// The fake cache service keeps Add's values in held_, keyed "category|key". GetItem returns a[2],
// the default passed in, when no entry exists, and Remove just returns Empty.
class CacheWrapperTest : public ShellTest {
protected:
    CacheWrapperTest() {
        service_->Runs("GetItem", [this](com::Args& a) {
            auto it = held_.find(vb::CStr(a[0]) + "|" + vb::CStr(a[1]));
            return it == held_.end() ? a[2] : it->second;
        });
        service_->Runs("Add", [this](com::Args& a) {
            held_[vb::CStr(a[0]) + "|" + vb::CStr(a[1])] = a[2];
            return vb::Variant();
        });
        service_->Returns("Remove", vb::Variant());
    }
    // Every call makes a fresh wrapper with the given call level; level 1 is what allows removal
    // of whole categories.
    static std::shared_ptr<CacheWrapper> Wrapper(int32_t level = 0) {
        auto w = com::New<CacheWrapper>();
        w->SetCallLevel(level);
        return w;
    }
    // service_ is another name for the fixture's cache_ fake, used both for counting creations and
    // for reading recorded calls.
    qavtest::FakeComponent& service_ = cache_;
    std::map<std::string, vb::Variant> held_;
};

// A plain value added by one wrapper is found by a different wrapper under differently cased names
// and keeps its Integer subtype. The service is never created, so plain values live in process
// memory shared across wrappers.
TEST_F(CacheWrapperTest, PlainValueStaysLocalAndIsFoundWithoutRegardToCase) {
    Wrapper()->Add("Sys_SubSysList", "gl", vb::Integer(12), "");
    vb::Variant back = Wrapper()->GetItem("SYS_SUBSYSLIST", "GL", vb::Missing, vb::Missing);
    EXPECT_EQ(back, vb::Integer(12));
    EXPECT_EQ(vb::VarType(back), vb::VarType(vb::Integer(12)));
    EXPECT_EQ(service_.Created(), 0);
}

// An object goes to the service under the category prefixed with the process id ("4242_Mine"). A
// versioned value goes there too, and reading it with no version gives the default 9, while the
// matching version "v1" gives the stored 3.
TEST_F(CacheWrapperTest, ObjectsAndVersionsGoToTheService) {
    auto dict = zpl::Dictionary::New();
    auto w = Wrapper();
    w->Add("Mine", "obj", vb::Variant(std::shared_ptr<com::Dispatch>(dict)), "");
    ASSERT_EQ(service_->CallsTo("Add").size(), 1u);
    EXPECT_EQ(service_->CallsTo("Add")[0].args[0], vb::Variant("4242_Mine"));
    EXPECT_EQ(w->GetItem("Mine", "obj", vb::Missing, vb::Missing).asObject(),
              std::shared_ptr<com::Dispatch>(dict));

    w->Add("Mine", "ver", 3, "v1");
    EXPECT_EQ(service_->CallsTo("Add").size(), 2u);
    EXPECT_EQ(w->GetItem("Mine", "ver", 9, vb::Missing), vb::Variant(9));
    EXPECT_EQ(w->GetItem("Mine", "ver", 9, "v1"), vb::Variant(3));
}

TEST_F(CacheWrapperTest, UnknownPlainItem) {
    auto w = Wrapper();
    // A missing plain item with no default raises error 5, with the wrapper as source and the key
    // in the message. A plain default is returned without touching the service.
    vb::Error e = qavtest::ErrorOf([&] { w->GetItem("Mine", "none", vb::Missing, vb::Missing); });
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Source(), "HvMain.CacheWrapper");
    EXPECT_EQ(e.Description(), "Could not find cached item \"none\"!");
    EXPECT_EQ(w->GetItem("Mine", "none", 7, vb::Missing), vb::Variant(7));
    EXPECT_EQ(service_.Created(), 0);
    // An object as the default asks the service.
    auto fallback = zpl::Dictionary::New();
    w->GetItem("Mine", "none", vb::Variant(std::shared_ptr<com::Dispatch>(fallback)), vb::Missing);
    EXPECT_EQ(service_->CallsTo("GetItem").size(), 1u);
}

// At call level 0, RemoveCategory and RemoveAll do nothing, so B/1 is still found. At level 1 the
// category matches without regard to case, the local items go, and the service gets one Remove,
// for the versioned item "2".
TEST_F(CacheWrapperTest, RemovalsOfWholeCategoriesNeedCallLevelOne) {
    auto w = Wrapper();
    w->Add("A", "1", 1, "");
    w->Add("A", "2", 2, "v");
    w->Add("B", "1", 3, "");
    w->RemoveCategory("A");
    w->RemoveAll();
    EXPECT_EQ(w->GetItem("B", "1", vb::Missing, vb::Missing), vb::Variant(3));

    Wrapper(1)->RemoveCategory("a");
    EXPECT_EQ(w->GetItem("A", "1", "gone", vb::Missing), vb::Variant("gone"));
    ASSERT_EQ(service_->CallsTo("Remove").size(), 1u);
    EXPECT_EQ(service_->CallsTo("Remove")[0].args[1], vb::Variant("2"));
    Wrapper(1)->RemoveAll();
    EXPECT_EQ(w->GetItem("B", "1", "gone", vb::Missing), vb::Variant("gone"));
}

// When the service's Remove raises, the error reaches the caller and the local entry stays.
// Removing an unknown key raises nothing.
TEST_F(CacheWrapperTest, RemoveCallsTheServiceBeforeDroppingTheEntry) {
    auto w = Wrapper();
    w->Add("A", "1", 1, "");
    service_->Raises("Remove", vb::Error(70, "ClientCache", "busy"));
    EXPECT_EQ(qavtest::ErrorOf([&] { w->Remove("A", "1"); }).Number(), 70);
    EXPECT_EQ(w->GetItem("A", "1", vb::Missing, vb::Missing), vb::Variant(1));
    w->Remove("A", "unknown");
}

// Changing the process id changes the prefix, so the same category and key land in separate
// service entries.
TEST_F(CacheWrapperTest, EachProcessKeepsItsOwnItems) {
    Wrapper()->Add("A", "k", 1, "v");
    win32::System().processId = 4343;
    Wrapper()->Add("A", "k", 2, "v");
    EXPECT_EQ(held_.at("4242_A|k"), vb::Variant(1));
    EXPECT_EQ(held_.at("4343_A|k"), vb::Variant(2));
}

}  // namespace
}  // namespace shelltest
