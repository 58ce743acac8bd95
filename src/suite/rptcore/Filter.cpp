// Filter dictionaries and bound conditions.
#include "suite/rptcore/Filter.h"

#include <cstdio>
#include <typeinfo>

#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Strings.h"
#include "suite/zpl/Dictionary.h"

namespace suite::rpt {

// An unset dictionary raises ObjectNotSet at once, so every reader below may assume one is there.
Filter::Filter(com::Object dictionary) : dictionary_(std::move(dictionary)) {
    if (!dictionary_) throw vb::Error(vb::ErrNum::ObjectNotSet, "QAVReport.Filter", "报表过滤条件没有设置");
    // Only the class itself: a class derived from it (a proxy of a dictionary elsewhere) answers through
    // its late-bound members.
    const com::Dispatch& target = *dictionary_;
    if (typeid(target) == typeid(zpl::Dictionary)) local_ = static_cast<const zpl::Dictionary*>(&target);
}

namespace {
// Empty and Null both count as "not given". A key put as Null therefore reads as the fallback in
// Has, Text, Number and Flag.
bool Given(const vb::Variant& v) {
    return !vb::IsEmpty(v) && !vb::IsNull(v);
}

}  // namespace

// On the local path a found key is returned by reference into the dictionary, uncopied. A missing
// key returns held, which callers pass in Empty, so it reads as not given. The result is valid
// only while held lives and the dictionary is not changed.
const vb::Variant& Filter::Peek(std::string_view key, vb::Variant& held) const {
    if (local_) {
        if (const vb::Variant* v = local_->Value(key)) return *v;
        return held;
    }
    held = dictionary_.item(key);
    return held;
}

// The value is copied out, because held dies with this call.
vb::Variant Filter::Value(std::string_view key) const {
    vb::Variant held;
    return Peek(key, held);
}

bool Filter::Has(std::string_view key) const {
    vb::Variant held;
    return Given(Peek(key, held));
}

std::string Filter::Text(std::string_view key, std::string fallback) const {
    vb::Variant held;
    const vb::Variant& v = Peek(key, held);
    return Given(v) ? vb::CStr(v) : fallback;
}

// A blank string gives the fallback rather than CLng's conversion error: "  " yields fallback,
// while " 7" is left to CLng.
int32_t Filter::Number(std::string_view key, int32_t fallback) const {
    vb::Variant held;
    const vb::Variant& v = Peek(key, held);
    if (!Given(v)) return fallback;
    if (v.is(vb::Variant::Kind::String) && vb::Trim(v.asString()).empty()) return fallback;
    return vb::CLng(v);
}

bool Filter::Flag(std::string_view key, bool fallback) const {
    vb::Variant held;
    const vb::Variant& v = Peek(key, held);
    return Given(v) ? vb::CBool(v) : fallback;
}

// The text is trimmed before the empty check, so "  " falls back. Anything ParseDate rejects
// raises InvalidProcedureCall naming the key and text.
std::string Filter::Date(std::string_view key, std::string fallback) const {
    std::string text = vb::Trim(Text(key));
    if (text.empty()) return fallback;
    auto date = vb::ParseDate(text);
    if (!date)
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "QAVReport.Filter",
                        "过滤条件 " + std::string(key) + " 不是日期: " + text);
    return vb::DayText(*date);
}

// Only an object value counts. A string, a number or a missing key all give an unset com::Object.
com::Object Filter::Object(std::string_view key) const {
    vb::Variant held;
    const vb::Variant& v = Peek(key, held);
    if (!v.is(vb::Variant::Kind::Object)) return {};
    return com::Object(v);
}

// Each bound is added on its own: from "A" with to "" adds one condition and one value.
Conditions& Conditions::Range(std::string_view column, const std::string& from, const std::string& to) {
    if (!from.empty()) Add(std::string(column) + " >= ?", {vb::Variant(from)});
    if (!to.empty()) Add(std::string(column) + " <= ?", {vb::Variant(to)});
    return *this;
}

// Values are appended in call order. The caller must give one value per "?" in the condition,
// because And() and Values() line up only by position.
Conditions& Conditions::Add(std::string condition, std::vector<vb::Variant> values) {
    conditions_.push_back(std::move(condition));
    for (auto& v : values) values_.push_back(std::move(v));
    return *this;
}

// Each condition is prefixed with " AND ", so the result is appended after a WHERE that already
// holds a condition, such as "WHERE 1 = 1".
std::string Conditions::And() const {
    std::string out;
    for (const auto& c : conditions_) out += " AND " + c;
    return out;
}

// Tracing " fdate desc " with allowed {"FDate"}: the words are "fdate" and "desc", and the result
// is "FDate DESC", spelled as in allowed.
std::string OrderBy(std::string_view requested, std::initializer_list<std::string_view> allowed,
                    std::string fallback) {
    // The words between blanks (as a stream reads them), at most three of them looked at.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::string_view words[3];
    size_t count = 0;
    for (size_t i = 0; i < requested.size() && count < 3;) {
        if (blank(requested[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < requested.size() && !blank(requested[i])) ++i;
        words[count++] = requested.substr(start, i - start);
    }
    // The loop stops at three words, so count 3 means three or more words. That, and blank input,
    // both give the fallback.
    if (count == 0 || count > 2) return fallback;
    std::string_view direction = "ASC";
    if (count == 2) {
        if (vb::LCaseEqual(words[1], "DESC"))
            direction = "DESC";
        else if (!vb::LCaseEqual(words[1], "ASC"))
            return fallback;
    }
    for (std::string_view column : allowed)
        if (vb::LCaseEqual(words[0], column)) return std::string(column) + " " + std::string(direction);
    return fallback;
}

// On the 15th of a month this gives the 1st of that month through the 15th.
Period MonthToDate() {
    vb::Date today = vb::Today();
    vb::Date first = vb::DateSerial(vb::Year(today), vb::Month(today), 1);
    return {vb::DayText(first), vb::DayText(today)};
}

}  // namespace suite::rpt
