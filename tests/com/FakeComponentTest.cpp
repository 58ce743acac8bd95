// The fake-component fixture that later tests build on: scripting, recording and registration.
#include <gtest/gtest.h>

#include "support/ErrorOf.h"
#include "support/FakeComponent.h"

namespace qavtest {
namespace {

using vb::Variant;

TEST(FakeComponent, AnswersFaultsAndWritesBackAsScripted) {
    // Registers the fake under this ProgID for as long as rpt lives; the lowercase name in
    // CreateObject still finds it.
    FakeComponent rpt("QAVPurchaseRpt.Rpt119");
    rpt->Returns("rs", "records")
        .Raises("GetReportData", vb::Error(5, "Rpt119", "no data"))
        .Runs("Sum", [](com::Args& a) { return Variant(a[0].asLong() + a[1].asLong()); })
        .WritesBack("GetValue", 2, "C:\\Suite", true);

    com::Object obj = com::CreateObject("qavpurchaserpt.rpt119");
    EXPECT_EQ(obj.get("RS"), Variant("records"));
    EXPECT_EQ(obj.call("Sum", 2, 3), Variant(5));
    Variant holder;
    EXPECT_EQ(obj.call("GetValue", "HKEY_LOCAL_MACHINE\\Software", "Path", com::ByRef(holder)),
              Variant(true));
    EXPECT_EQ(holder, Variant("C:\\Suite"));

    vb::Error e = ErrorOf([&] { obj.call("GetReportData"); });
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Source(), "Rpt119");
    EXPECT_EQ(e.Description(), "no data");
    // A member scripted to raise also raises on put.
    EXPECT_EQ(ErrorOf([&] { obj.put("GetReportData", 1); }).Number(), 5);
    // A member never scripted is unknown, as on a real object.
    EXPECT_EQ(ErrorOf([&] { obj.get("Unscripted"); }).Number(), vb::ErrNum::NoSuchMember);
}

TEST(FakeComponent, RecordsEveryCallInOrderFailingOnesToo) {
    FakeComponent rpt("QAVPurchaseRpt.Rpt119");
    rpt->Raises("GetReportData", vb::Error(5));
    com::Object obj = com::CreateObject("QAVPurchaseRpt.Rpt119");
    // A plain FakeObject serves as the object passed by Set below.
    com::Object filter = std::make_shared<FakeObject>();
    Variant holder = "in";

    obj.put("RptID", vb::Integer(119));
    obj.putRef("Filter", filter);
    vb::Step([&] { obj.call("GetReportData"); });
    vb::Step([&] { obj.call("Fill", vb::Long(1), com::ByRef(holder)); });

    // GetReportData is recorded although it raised.
    EXPECT_EQ(rpt->CalledMembers(), (std::vector<std::string>{"RptID", "Filter", "GetReportData", "Fill"}));
    const auto& calls = rpt->Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], (Call{"RptID", CallKind::Put, {}, vb::Integer(119)}));
    EXPECT_EQ(calls[1], (Call{"Filter", CallKind::PutRef, {}, Variant(filter)}));
    // Arguments are recorded as the values they had at call time, the by-reference "in" included,
    // and a method call is recorded with kind Get.
    EXPECT_EQ(calls[3], (Call{"Fill", CallKind::Get, {vb::Long(1), "in"}, {}}));
    // Lookup by member name ignores case.
    EXPECT_EQ(rpt->CallsTo("rptid").size(), 1u);

    rpt->ClearCalls();
    EXPECT_TRUE(rpt->Calls().empty());
}

TEST(FakeComponent, PutValueIsKeptLikeAProperty) {
    auto fake = std::make_shared<FakeObject>();
    // The handler checks a put value and refuses it by throwing; a put it lets through is kept.
    fake->OnPut("Caption", [](com::Args&, const Variant& v) {
        if (v == Variant("")) throw vb::Error(vb::ErrNum::InvalidPropertyValue);
    });
    com::Object obj = fake;
    obj.put("Caption", "主界面");
    // A member with no handler keeps its put value as well.
    obj.put("Visible", true);
    EXPECT_EQ(obj.get("caption"), Variant("主界面"));
    EXPECT_EQ(fake->ValueOf("VISIBLE"), Variant(true));
    EXPECT_EQ(ErrorOf([&] { obj.put("Caption", ""); }).Number(), vb::ErrNum::InvalidPropertyValue);
    EXPECT_EQ(fake->ValueOf("Caption"), Variant("主界面"));  // a refused value is not kept
    // A member never put reads as Empty.
    EXPECT_TRUE(vb::IsEmpty(fake->ValueOf("Never")));
}

TEST(FakeComponent, DefaultMemberAnswersObjectRead) {
    auto fake = std::make_shared<FakeObject>();
    fake->Runs("Item", [](com::Args& a) { return Variant("item " + a[0].asString()); }).Default("Item");
    com::Object obj = fake;
    EXPECT_EQ(obj.item("AcctID"), Variant("item AcctID"));
    // A read through item() is recorded under the empty member name, not "Item".
    EXPECT_EQ(fake->Calls().front().member, "");
}

TEST(FakeComponent, CountsCreationsFailsOnRequestAndPutsBackTheRealOne) {
    com::Registry reg;
    reg.Register("ZPL.Dictionary", [] {
        auto real = std::make_shared<FakeObject>();
        real->Returns("Kind", "real");
        return com::Object(real);
    });
    {
        // For its lifetime the fake replaces the registered factory in reg; when it ends, the real
        // factory comes back.
        FakeComponent fake("ZPL.Dictionary", reg);
        EXPECT_EQ(reg.Create("ZPL.Dictionary"), fake.object());
        // Each Create hands out the same fake object and counts one creation.
        EXPECT_EQ(reg.Create("ZPL.Dictionary"), fake.object());
        EXPECT_EQ(fake.Created(), 2);
        fake.FailsToCreate(vb::Error(vb::ErrNum::CantCreateObject));
        EXPECT_EQ(ErrorOf([&] { reg.Create("ZPL.Dictionary"); }).Number(), vb::ErrNum::CantCreateObject);
        // A refused creation is not counted.
        EXPECT_EQ(fake.Created(), 2);
    }
    EXPECT_EQ(reg.Create("ZPL.Dictionary").get("Kind"), Variant("real"));
}

}  // namespace
}  // namespace qavtest
