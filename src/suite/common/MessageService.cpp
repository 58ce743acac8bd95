// The message service: error reports recorded and shown, yes/no questions, server path checks.
#include "suite/common/MessageService.h"

#include <filesystem>
#include <system_error>

#include "com/Object.h"
#include "forms/Interaction.h"
#include "forms/Types.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "suite/common/Common.h"

namespace common {
namespace {

bool IsFile(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(std::string(path)), ec);
}

// The error a late-bound caller handed over: our own error object, or any object with the error's members,
// or a bare number or text.
vb::Error ErrorFromArg(const vb::Variant& v) {
    if (auto own = std::dynamic_pointer_cast<ErrorObject>(vb::IsObject(v) ? v.asObject() : nullptr))
        return own->Error();
    if (vb::IsObject(v) && v.asObject()) {
        com::Object err(v);
        int32_t number = 0;
        std::string source, description;
        vb::Step([&] { number = vb::CLng(err.get("Number")); });
        vb::Step([&] { source = vb::CStr(err.get("Source")); });
        vb::Step([&] { description = vb::CStr(err.get("Description")); });
        return vb::Error(number, source, description);
    }
    if (v.isNumeric()) return vb::Error(vb::CLng(v));
    if (v.is(vb::Variant::Kind::String)) return vb::Error(0, {}, v.asString());
    return vb::Error();
}

std::vector<vb::Variant> ExtrasFromArg(const com::Args& a) {
    if (!a.given(1)) return {};
    if (vb::IsArray(a[1])) return a[1].asArray().items;
    return {a[1]};
}

}  // namespace

ErrorObject::ErrorObject(vb::Error error) : error_(std::move(error)) {
    Property("Number", [this](com::Args&) { return vb::Variant(error_.Number()); });
    Property("Source", [this](com::Args&) { return vb::Variant(error_.Source()); });
    Property("Description", [this](com::Args&) { return vb::Variant(error_.Description()); });
    Property("HelpFile", [this](com::Args&) { return vb::Variant(error_.HelpFile()); });
    Property("HelpContext", [this](com::Args&) { return vb::Variant(error_.HelpContext()); });
    DefaultMember("Number");
}

std::shared_ptr<MessageService> MessageService::Instance() {
    auto& service = Process().messageService;
    if (!service) service = std::make_shared<MessageService>();
    return service;
}

MessageService::MessageService() {
    Method("ReportError", [this](com::Args& a) {
        auto extras = ExtrasFromArg(a);
        ReportError(ErrorFromArg(a[0]), extras);
        return vb::Variant();
    });
    Method("AskYesNo", [this](com::Args& a) {
        std::string detail = a.given(1) && !vb::IsNull(a[1]) ? vb::CStr(a[1]) : std::string();
        return vb::Variant(AskYesNo(vb::CStr(a[0]), detail));
    });
    Method("CheckPath",
           [](com::Args& a) { return vb::Variant(vb::IsNull(a[0]) ? false : CheckPath(vb::CStr(a[0]))); });
}

void MessageService::ReportError(const vb::Error& error, std::span<const vb::Variant> extras) {
    reports_.push_back(ReportedError{error, {extras.begin(), extras.end()}});
    // A handler or the box failing must not turn a reported error into a new one for the caller. A script
    // failure of a headless run is no runtime error and still reaches the test.
    vb::Step([&] { ErrorReported(reports_.back()); });
    std::string text = error.Description();
    if (text.empty()) text = vb::StandardDescription(error.Number());
    if (text.empty()) text = "错误 " + std::to_string(error.Number());
    vb::Step([&] { forms::MsgBox(text, forms::vbOKOnly | forms::vbCritical, kMessageTitle); });
}

bool MessageService::AskYesNo(std::string_view question, std::string_view detail) {
    std::string prompt(question);
    if (!detail.empty()) prompt += "\n" + std::string(detail);
    return forms::MsgBox(prompt, forms::vbYesNo | forms::vbQuestion, kMessageTitle) == forms::vbYes;
}

bool MessageService::CheckPath(std::string_view path) {
    std::string text = vb::Trim(path);
    if (text.starts_with('"')) {
        auto close = text.find('"', 1);
        return close != std::string::npos && IsFile(std::string_view(text).substr(1, close - 1));
    }
    if (IsFile(text)) return true;
    // A server's command line often carries switches after the program.
    for (std::string_view marker : {" /", " -"}) {
        auto at = text.find(marker);
        if (at != std::string::npos && IsFile(vb::RTrim(text.substr(0, at)))) return true;
    }
    return false;
}

}  // namespace common
