// The common library's message service: yes/no questions, path checks and the suite's error reports.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/Dispatch.h"
#include "com/Event.h"

namespace common {

// The title of every box the service shows; the suite's boxes are never translated.
inline constexpr const char* kMessageTitle = "翎川提示";

// An error as a late-bound object (Number, Source, Description, HelpFile, HelpContext), for callers that hand
// "the current error object" to ReportError by member name.
class ErrorObject final : public com::Dispatch {
public:
    explicit ErrorObject(vb::Error error);
    std::string ClassName() const override { return "ErrObject"; }
    const vb::Error& Error() const noexcept { return error_; }

private:
    vb::Error error_;
};

// One error handed to ReportError, with the further values the caller gave.
struct ReportedError {
    vb::Error error;
    std::vector<vb::Variant> extras;
};

// "QAVCommon.MessageService". One per process (Instance()).
//   ReportError(err, extras)   records the error and shows its description in a critical box titled
//                              kMessageTitle (the user learns that the function did not run; the caller then
//                              carries on). err is an error object or anything with
//                              Number/Source/Description.
//   AskYesNo(question, detail) asks in a yes/no question box; True on yes. A non-empty detail is shown on its
//                              own line under the question; the caller's variable is left as it was.
//   CheckPath(path)            True when the path (a server command line: the program, quoted or not, and
//                              perhaps switches after it) names an existing regular file.
class MessageService final : public com::Dispatch {
public:
    static std::shared_ptr<MessageService> Instance();

    MessageService();
    std::string ClassName() const override { return "MessageService"; }

    // Never raises a runtime error: it is called from error handlers that must end there.
    void ReportError(const vb::Error& error, std::span<const vb::Variant> extras = {});
    bool AskYesNo(std::string_view question, std::string_view detail = {});
    static bool CheckPath(std::string_view path);

    // Every error reported in this process, oldest first.
    const std::vector<ReportedError>& Reports() const noexcept { return reports_; }
    // Raised with each report after it is recorded and before its box is shown.
    com::Event<const ReportedError&> ErrorReported;

private:
    std::vector<ReportedError> reports_;
};

}  // namespace common
