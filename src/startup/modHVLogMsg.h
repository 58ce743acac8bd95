// Tracing of long or failure-prone steps through the suite's log component, and message formatting.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/Variant.h"

namespace modHVLogMsg {

// Trace results.
inline constexpr int32_t kSuccess = 0;
inline constexpr int32_t kFailed = 1;

// Opens a trace entry when tracing is on; 0 when nothing is traced. Never raises.
int32_t LogMsgStart(std::string_view source);
// Closes a trace entry with its result. Never raises, and leaves an error being handled untouched.
void LogMsgEnd(int32_t handle, int32_t result);
// The message translated, with "%1", "%2", ... replaced by the arguments in order.
std::string FormatText(std::string_view message, std::span<const vb::Variant> args);
template <class... A>
requires(std::constructible_from<vb::Variant, A>&&...) std::string
    FormatText(std::string_view message, A&&... args) {
    const vb::Variant values[] = {vb::Variant(std::forward<A>(args))..., vb::Variant()};
    return FormatText(message, std::span<const vb::Variant>(values, sizeof...(A)));
}

// A failure the user sees no box for (or only a general one): its cause goes to the terminal (standard error)
// and, when tracing is on, into the log as a failed entry. `what` names the step, `why` the cause; neither may
// hold a secret. Never raises.
void LogFailure(std::string_view what, std::string_view why);

// Looks for the log component; a process that did not find it at its first trace never traces.
void EnsureLogObject();

}  // namespace modHVLogMsg
