// The foundation library's dictionary: order, keys without regard to case, subtypes, late-bound use.
#include <gtest/gtest.h>

#include "com/Interface.h"
#include "suite/zpl/Dictionary.h"
#include "support/ErrorOf.h"

namespace zpl {
namespace {

using vb::Variant;
using Keys = std::vector<std::string>;

TEST(Dictionary, KeepsTheOrderOfFirstPutAndReplacesInPlace) {
    auto filter = Dictionary::New();
    filter->Put("BDate", "2026-01-01");
    filter->Put("EDate", "2026-01-31");
    filter->Put("OK", true);
    filter->Put("bdate", "2026-01-02");  // replaces; keeps its place and first spelling
    EXPECT_EQ(filter->Keys(), (Keys{"BDate", "EDate", "OK"}));
    EXPECT_EQ(filter->Count(), 3);
    // Get ignores case: "BDATE" finds the entry stored as "BDate", with the value of the later
    // put.
    EXPECT_EQ(filter->Get("BDATE"), Variant("2026-01-02"));
    EXPECT_TRUE(filter->Has("ok"));
    EXPECT_TRUE(filter->Lookup("eDate"));
}

TEST(Dictionary, KeysOfOtherAlphabetsCompareAsLowerCaseTexts) {
    auto d = Dictionary::New();
    d->Put("ÀÉ库存", 1);
    d->Put("ＡＢ", 2);
    d->Put("ß", 3);
    com::Object late = d;
    // Accented Latin capitals fold to lower case, while the Chinese characters have no case and
    // must match as written.
    EXPECT_EQ(d->Get("àé库存"), Variant(1));
    // Late-bound item access folds keys the same way Get does.
    EXPECT_EQ(late.item("àÉ库存"), Variant(1));
    EXPECT_EQ(d->Get("ａｂ"), Variant(2));
    EXPECT_FALSE(d->Has("AB"));  // full-width letters are other letters than ASCII ones
    EXPECT_FALSE(d->Has("SS"));  // no letter becomes two
    // Letters are folded, not stripped of accents, so "E" does not match "É".
    EXPECT_FALSE(d->Has("ÀE库存"));
    d->Put("àé库存", 4);  // the same key: replaced where it stands, first spelling kept
    EXPECT_EQ(d->Keys(), (Keys{"ÀÉ库存", "ＡＢ", "ß"}));
    EXPECT_EQ(d->Get("ÀÉ库存"), Variant(4));
}

// Small and large dictionaries find their keys by different means; both must behave alike, also after
// RemoveAll brings a large one back to small.
TEST(Dictionary, ManyKeysBehaveAsFew) {
    auto d = Dictionary::New();
    // The second round fills the dictionary again after RemoveAll, so lookups are checked once it
    // has gone from large back to small.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) d->Put("Key" + std::to_string(i), i);
        // Every seventh key (0, 7, …, 98, 15 keys) is put again in upper case. That replaces the
        // value instead of adding a key, so Count is 100 plus "ÀÉ" = 101.
        for (int i = 0; i < 100; i += 7) d->Put("KEY" + std::to_string(i), -i);
        d->Put("ÀÉ", 1000);
        EXPECT_EQ(d->Count(), 101);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(d->Get("key" + std::to_string(i)), Variant(i % 7 ? i : -i)) << i;
        EXPECT_EQ(d->Get("àé"), Variant(1000));
        EXPECT_FALSE(d->Has("Key100"));
        // The first key keeps its first spelling "Key0", although "KEY0" replaced its value.
        EXPECT_EQ(d->Keys().front(), "Key0");
        d->RemoveAll();
        EXPECT_FALSE(d->Has("Key1"));
    }
}

TEST(Dictionary, ValuesKeepTheirSubtype) {
    auto inner = Dictionary::New();
    const Variant values[] = {vb::Integer(0), vb::Long(0), true,
                              Variant("0"),   0.5,         vb::DateSerial(2026, 1, 31),
                              vb::Null,       Variant(),   Variant(inner)};
    auto d = Dictionary::New();
    com::Object late = d;
    for (size_t i = 0; i < std::size(values); ++i) {
        d->Put("c" + std::to_string(i), values[i]);
        // This writes through the default member with the key as argument, the late-bound path of
        // d(key) = value.
        late.put("", "l" + std::to_string(i), values[i]);
    }
    for (size_t i = 0; i < std::size(values); ++i) {
        for (const char* prefix : {"c", "l"}) {
            std::string key = prefix + std::to_string(i);
            // VarType compares the subtype, so an Integer must not come back as a Long or a Date
            // as a Double.
            EXPECT_EQ(vb::VarType(d->Get(key)), vb::VarType(values[i])) << key;
            EXPECT_EQ(late.item(key), values[i]) << key;
        }
    }
    EXPECT_EQ(com::Cast<Dictionary>(d->Get("c8")), inner);  // the same object, not a copy
}

TEST(Dictionary, MissingKeyReadsEmptyOrTheDefaultAndIsNotAdded) {
    auto d = Dictionary::New();
    // An empty string is a stored value, unlike a missing key.
    d->Put("Username", "");
    com::Object late = d;
    EXPECT_TRUE(vb::IsEmpty(d->Item("Password")));
    EXPECT_TRUE(vb::IsEmpty(late.item("Password")));
    EXPECT_EQ(late.call("GetValue", "Password", ""), Variant(""));
    EXPECT_EQ(late.call("GetValue", "AcctID", "-1"), Variant("-1"));
    // Without a default argument, GetValue gives Empty for a missing key.
    EXPECT_TRUE(vb::IsEmpty(late.call("GetValue", "AcctID")));
    EXPECT_EQ(late.call("GetValue", "username", "default"),
              Variant(""));  // present: its value, not the default
    EXPECT_EQ(late.call("Lookup", "Password"), Variant(false));
    // vb::Missing as the second argument is taken like an omitted one.
    EXPECT_EQ(late.call("Lookup", "USERNAME", vb::Missing), Variant(true));
    // Only Username was ever put, so reading missing keys added none.
    EXPECT_EQ(d->Count(), 1);
}

TEST(Dictionary, CreatedByProgIdAndUsedLateBound) {
    com::Registry reg;
    RegisterClasses(reg);
    // ProgIDs match without regard to case, and each Create gives a separate dictionary.
    com::Object login = reg.Create("zpl.dictionary");
    com::Object other = reg.Create("ZPL.Dictionary");
    EXPECT_NE(login, other);

    login.put("Item", "AcctID", vb::Integer(3));
    login.put("", "Username", "王");
    // putRef stores the object itself, so Filter reads back as the same object.
    login.putRef("Item", "Filter", other);
    // A numeric key is stored as its text: item("12") finds it and Keys lists "12".
    login.put("", 12, "number key");
    EXPECT_EQ(login.get("Count"), vb::Long(4));
    EXPECT_EQ(login.item("acctid"), vb::Integer(3));
    EXPECT_EQ(com::Object(login.item("Filter")), other);
    EXPECT_EQ(login.item("12"), Variant("number key"));
    EXPECT_EQ(com::Cast<Dictionary>(login)->Keys(), (Keys{"AcctID", "Username", "Filter", "12"}));

    login.call("RemoveAll");
    EXPECT_EQ(login.get("Count"), vb::Long(0));
    EXPECT_TRUE(vb::IsEmpty(login.item("AcctID")));
    // Taken as a dictionary where the caller expects one; any other object is a type mismatch.
    EXPECT_EQ(qavtest::ErrorOf([&] { com::Cast<Dictionary>(reg.Create("ZPL.List")); }).Number(),
              vb::ErrNum::TypeMismatch);
}

TEST(Dictionary, BadLateBoundKeys) {
    com::Object d = Dictionary::New();
    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    };
    const Case cases[] = {
        {"read without a key", [&] { d.get("Item"); }, vb::ErrNum::WrongArgumentCount},
        {"write without a key", [&] { d.put("Item", 1); }, vb::ErrNum::WrongArgumentCount},
        {"Null key", [&] { d.item(vb::Null); }, vb::ErrNum::InvalidUseOfNull},
        {"object key", [&] { d.call("Lookup", d); }, vb::ErrNum::TypeMismatch},
        {"unknown member", [&] { d.call("Remove", "x"); }, vb::ErrNum::NoSuchMember},
    };
    // Each row's label appears on failure, so the failing case is named.
    for (const auto& c : cases) EXPECT_EQ(qavtest::ErrorOf(c.call).Number(), c.number) << c.what;
}

}  // namespace
}  // namespace zpl
