// The suite's trace log: each traced step's start, and its end with result and duration, one line per event.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "com/Dispatch.h"
#include "com/Registry.h"
#include "runtime/Date.h"

namespace suite::log {

// Tracing is on when this registry value holds "1" (or "true", "yes", "on", "-1"; any case). It is read when
// a log object is made, so a change counts from the next start of a program.
inline constexpr const char* kSettingKey = "HKEY_CURRENT_USER\\Software\\Halvex\\GRN\\QAVLogMsg";
inline constexpr const char* kSettingValue = "Enabled";

// The file of one day: <state folder>/QAVLogMsg-YYYYMMDD.log. Each line is tab-separated:
//   2026-01-31 09:15:02.123  4242  START  17  HvMainNew.frmSub.LoadSubApp
//   2026-01-31 09:15:02.456  4242  END    17  HvMainNew.frmSub.LoadSubApp  result=0  duration=333ms
// (time from the process clock, process id, event, handle, source; an end without an open entry -- handle 0,
// or one already closed -- has the source "?" and no duration). Password values in a source are masked and
// control characters become blanks, so that no line can hide a secret or forge another line.
std::filesystem::path LogFileFor(vb::Date at);

// The entries opened and not yet closed in this process, by handle. Every log object of the process shares
// them, so a handle is never given twice while its entry is open and any log object can close it.
class OpenEntries {
public:
    static OpenEntries& Process();
    void Reset() noexcept;

    int32_t Open(std::string source, vb::Date started);
    // Forgets an entry that could not be written.
    void Drop(int32_t handle) { entries_.erase(handle); }
    // The entry's source and start, taken out; false when the handle is not open.
    bool Close(int32_t handle, std::string& source, vb::Date& started);
    size_t Count() const noexcept { return entries_.size(); }

    // Entries that are never closed (a step that crashed out of its caller) must not pile up without end.
    static constexpr size_t kMaxOpen = 10000;

private:
    struct Entry {
        std::string source;
        vb::Date started;
    };
    std::map<int32_t, Entry> entries_;
    int32_t last_ = 0;
};

// "QAVLogMsg.Log". Late-bound members:
//   IsEnabled               Boolean property (read and write; writing changes this object only)
//   LogStart(source)        the handle of a new entry (a Long, never 0), or 0 when tracing is off
//   LogEnd(handle, result)  closes the entry; result 0 success, 1 failed (other numbers are written as they
//   are) LogFile                 the file today's lines go to
// A line that cannot be written raises error 75 (the caller's tracing is off for that step, nothing else).
class Log final : public com::Dispatch {
public:
    Log();
    std::string ClassName() const override { return "Log"; }

    bool IsEnabled() const noexcept { return enabled_; }
    void SetEnabled(bool on) noexcept { enabled_ = on; }
    int32_t LogStart(std::string_view source);
    void LogEnd(int32_t handle, int32_t result);

private:
    bool enabled_;
};

// Registers "QAVLogMsg.Log".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::log
