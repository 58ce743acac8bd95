// Filter dictionaries and bound conditions.
#include "suite/rptcore/Filter.h"

#include <sstream>

#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"

namespace suite::rpt {

Filter::Filter(com::Object dictionary) : dictionary_(std::move(dictionary)) {
    if (!dictionary_) throw vb::Error(vb::ErrNum::ObjectNotSet, "QAVReport.Filter", "报表过滤条件没有设置");
}

vb::Variant Filter::Value(std::string_view key) const {
    return dictionary_.item(std::string(key));
}

bool Filter::Has(std::string_view key) const {
    vb::Variant v = Value(key);
    return !vb::IsEmpty(v) && !vb::IsNull(v);
}

std::string Filter::Text(std::string_view key, std::string fallback) const {
    return Has(key) ? vb::CStr(Value(key)) : fallback;
}

int32_t Filter::Number(std::string_view key, int32_t fallback) const {
    if (!Has(key)) return fallback;
    vb::Variant v = Value(key);
    if (v.is(vb::Variant::Kind::String) && vb::Trim(v.asString()).empty()) return fallback;
    return vb::CLng(v);
}

bool Filter::Flag(std::string_view key, bool fallback) const {
    return Has(key) ? vb::CBool(Value(key)) : fallback;
}

std::string Filter::Date(std::string_view key, std::string fallback) const {
    std::string text = vb::Trim(Text(key));
    if (text.empty()) return fallback;
    auto date = vb::ParseDate(text);
    if (!date)
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "QAVReport.Filter",
                        "过滤条件 " + std::string(key) + " 不是日期: " + text);
    return vb::Format(vb::Variant(*date), "yyyy-mm-dd");
}

com::Object Filter::Object(std::string_view key) const {
    vb::Variant v = Value(key);
    if (!v.is(vb::Variant::Kind::Object)) return {};
    return com::Object(v);
}

Conditions& Conditions::Range(std::string_view column, const std::string& from, const std::string& to) {
    if (!from.empty()) Add(std::string(column) + " >= ?", {vb::Variant(from)});
    if (!to.empty()) Add(std::string(column) + " <= ?", {vb::Variant(to)});
    return *this;
}

Conditions& Conditions::Add(std::string condition, std::vector<vb::Variant> values) {
    conditions_.push_back(std::move(condition));
    for (auto& v : values) values_.push_back(std::move(v));
    return *this;
}

std::string Conditions::And() const {
    std::string out;
    for (const auto& c : conditions_) out += " AND " + c;
    return out;
}

std::string OrderBy(std::string_view requested, std::initializer_list<std::string_view> allowed,
                    std::string fallback) {
    std::vector<std::string> words;
    std::istringstream in{std::string(requested)};
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty() || words.size() > 2) return fallback;
    std::string direction = "ASC";
    if (words.size() == 2) {
        std::string d = vb::UCase(words[1]);
        if (d != "ASC" && d != "DESC") return fallback;
        direction = d;
    }
    for (std::string_view column : allowed)
        if (vb::LCase(words[0]) == vb::LCase(std::string(column)))
            return std::string(column) + " " + direction;
    return fallback;
}

Period MonthToDate() {
    vb::Date today = vb::Today();
    vb::Date first = vb::DateSerial(vb::Year(today), vb::Month(today), 1);
    return {vb::Format(vb::Variant(first), "yyyy-mm-dd"), vb::Format(vb::Variant(today), "yyyy-mm-dd")};
}

}  // namespace suite::rpt
