// Reading a report filter dictionary, and the pieces of SQL a filter adds with its values bound.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "com/Object.h"

namespace zpl {
class Dictionary;
}

namespace suite::rpt {

// The named values of a filter dictionary (any object with a default Item member). A missing key reads as
// the fallback; a value of the wrong kind raises the conversion's error.
class Filter {
public:
    explicit Filter(com::Object dictionary);

    bool Has(std::string_view key) const;
    vb::Variant Value(std::string_view key) const;
    std::string Text(std::string_view key, std::string fallback = {}) const;
    int32_t Number(std::string_view key, int32_t fallback) const;
    bool Flag(std::string_view key, bool fallback) const;
    // A date "YYYY-MM-DD" (any form the runtime reads as a date is accepted and normalised); fallback
    // when the key is missing or empty; error 5 naming the key when the text is no date.
    std::string Date(std::string_view key, std::string fallback) const;
    // A nested dictionary; Nothing when missing.
    com::Object Object(std::string_view key) const;

private:
    // The value under key: in the dictionary itself when it is one of ours, else read late-bound into held.
    const vb::Variant& Peek(std::string_view key, vb::Variant& held) const;

    com::Object dictionary_;
    // The dictionary when it is a local zpl::Dictionary, read without a late-bound call or a copy.
    const zpl::Dictionary* local_ = nullptr;
};

// Conditions joined with " AND ", each value bound to a "?" in order.
class Conditions {
public:
    // column >= from and column <= to, each only when its text is not empty.
    Conditions& Range(std::string_view column, const std::string& from, const std::string& to);
    // A condition with its own placeholders and their values.
    Conditions& Add(std::string condition, std::vector<vb::Variant> values = {});

    // " AND c1 AND c2 ..." (empty without conditions).
    std::string And() const;
    const std::vector<vb::Variant>& Values() const { return values_; }

private:
    std::vector<std::string> conditions_;
    std::vector<vb::Variant> values_;
};

// The ordering a caller asked for ("col", "col ASC", " col DESC "), when col is one of the allowed columns
// (compared without regard to case): "col ASC" or "col DESC". Anything else gives the fallback, so a
// filter's text never becomes part of a statement.
std::string OrderBy(std::string_view requested, std::initializer_list<std::string_view> allowed,
                    std::string fallback);

// The first day of this month and today, "YYYY-MM-DD", from the runtime's clock.
struct Period {
    std::string begin, end;
};
Period MonthToDate();

}  // namespace suite::rpt
