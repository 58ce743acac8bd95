// Reading report filters, from our own dictionary and from any object with a default Item member, and the
// orderings a caller may ask for.
#include <gtest/gtest.h>

#include "suite/rptcore/Filter.h"
#include "suite/zpl/Dictionary.h"
#include "support/ErrorOf.h"

namespace suite::rpt {
namespace {

using vb::Variant;

// A dictionary whose late-bound Item answers for it (a proxy of one elsewhere): its own entries stay
// empty, and a filter must read it through the late-bound member.
class ForwardingDictionary final : public zpl::Dictionary {
public:
    explicit ForwardingDictionary(std::shared_ptr<zpl::Dictionary> inner) : inner_(std::move(inner)) {}
    Variant Get(std::string_view name, com::Args& args) override { return inner_->Get(name, args); }

private:
    std::shared_ptr<zpl::Dictionary> inner_;
};

std::shared_ptr<zpl::Dictionary> Sample() {
    auto d = zpl::Dictionary::New();
    d->Put("FStockID", "  12 ");
    d->Put("FNumber", vb::Integer(7));
    d->Put("FBlank", "  ");
    d->Put("FNull", vb::Null);
    d->Put("FEmpty", Variant());
    d->Put("FDate", "2026/3/5 10:30");
    d->Put("FBad", "2026-02-30");
    d->Put("FOK", "True");
    d->Put("FSub", Variant(zpl::Dictionary::New()));
    return d;
}

TEST(Filter, ReadsOurDictionaryAndAProxyAlike) {
    auto local = Sample();
    const com::Object sources[] = {local, std::make_shared<ForwardingDictionary>(Sample())};
    for (const com::Object& source : sources) {
        Filter f(source);
        EXPECT_EQ(f.Text("fstockid"), "  12 ");
        EXPECT_EQ(f.Text("FNull", "x"), "x");
        EXPECT_EQ(f.Text("FEmpty", "x"), "x");
        EXPECT_EQ(f.Text("FMissing", "x"), "x");
        EXPECT_EQ(f.Text("FNumber"), "7");
        EXPECT_EQ(f.Number("FStockID", -1), 12);
        EXPECT_EQ(f.Number("FBlank", -1), -1);
        EXPECT_EQ(f.Number("FMissing", -1), -1);
        EXPECT_TRUE(f.Flag("FOK", false));
        EXPECT_TRUE(f.Flag("FMissing", true));
        EXPECT_FALSE(f.Has("FNull"));
        EXPECT_TRUE(f.Has("FBlank"));
        EXPECT_EQ(f.Value("FNumber"), vb::Integer(7));
        EXPECT_EQ(f.Date("FDate", ""), "2026-03-05");
        EXPECT_EQ(f.Date("FBlank", "2026-01-01"), "2026-01-01");
        EXPECT_EQ(qavtest::ErrorOf([&] { f.Date("FBad", ""); }).Number(), vb::ErrNum::InvalidProcedureCall);
        EXPECT_TRUE(static_cast<bool>(f.Object("FSub")));
        EXPECT_FALSE(static_cast<bool>(f.Object("FStockID")));
    }
    // A change made after the filter was taken is read: the filter keeps no copy.
    Filter f(local);
    local->Put("FStockID", "13");
    EXPECT_EQ(f.Number("FStockID", -1), 13);
}

TEST(Filter, ProxyIsReadThroughItsLateBoundMember) {
    auto inner = zpl::Dictionary::New();
    auto proxy = std::make_shared<ForwardingDictionary>(inner);
    proxy->Put("FStockID", "local");  // what the proxy itself holds is not what it answers
    inner->Put("FStockID", "remote");
    EXPECT_EQ(Filter(proxy).Text("FStockID"), "remote");
}

TEST(Filter, WithoutDictionaryIsError91) {
    EXPECT_EQ(qavtest::ErrorOf([] { Filter f{com::Object()}; }).Number(), vb::ErrNum::ObjectNotSet);
}

TEST(OrderBy, TakesOnlyAnAllowedColumnAndDirection) {
    struct Case {
        std::string_view requested, expected;
    };
    const Case cases[] = {
        {"FQty", "FQty ASC"},
        {"fqty desc", "FQty DESC"},
        {" \tFAmount\n Asc ", "FAmount ASC"},
        {"FAMOUNT DeSc", "FAmount DESC"},
        {"", "fallback"},
        {"   ", "fallback"},
        {"FQty DESC x", "fallback"},
        {"FQty down", "fallback"},
        {"FQty;DROP", "fallback"},
        {"FOther", "fallback"},
        {"FQty DESCＡ", "fallback"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderBy(c.requested, {"FQty", "FAmount"}, "fallback"), c.expected) << c.requested;
}

}  // namespace
}  // namespace suite::rpt
