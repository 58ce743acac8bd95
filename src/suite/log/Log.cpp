// The trace log component and its daily files.
#include "suite/log/Log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "suite/log/SecretMask.h"
#include "win32/Paths.h"
#include "win32/Registry.h"
#include "win32/System.h"

namespace suite::log {
namespace {

constexpr const char* kProgId = "QAVLogMsg.Log";
constexpr long long kMillisPerDay = 86'400'000;
// A source longer than this is cut: one runaway caller must not fill the disk a line at a time.
constexpr int64_t kMaxSourceChars = 1000;

long long Millis(vb::Date d) {
    return std::llround(d.serial * static_cast<double>(kMillisPerDay));
}

// A moment split into its calendar day and the milliseconds into that day. Both the file name and the time
// stamp come from this one split, so that a line's time and its file always agree (whole-second rounding of
// the date functions would put 23:59:59.500 into the next day's file).
struct Moment {
    vb::DateParts day;
    long long msOfDay = 0;
};

Moment MomentOf(vb::Date d) {
    long long ms = Millis(d);
    long long day = ms / kMillisPerDay, ofDay = ms % kMillisPerDay;
    if (ofDay < 0) --day, ofDay += kMillisPerDay;
    return {vb::Parts(vb::Date(static_cast<double>(day))), ofDay};
}

std::string Stamp(vb::Date d) {
    auto [p, ms] = MomentOf(d);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld.%03lld", p.year, p.month, p.day,
                  ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}

bool SettingIsOn() {
    auto value = win32::ProcessRegistry().GetValue(kSettingKey, kSettingValue);
    if (!value) return false;
    std::string v = vb::LCase(vb::Trim(*value));
    return v == "1" || v == "-1" || v == "true" || v == "yes" || v == "on";
}

std::string Clean(std::string_view source) {
    std::string s = MaskSecrets(source);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    if (vb::Len(s) > kMaxSourceChars) s = vb::Left(s, kMaxSourceChars) + "...";
    return s;
}

void WriteLine(vb::Date at, const std::string& fields) {
    std::filesystem::path file = LogFileFor(at);
    std::string line = Stamp(at) + '\t' + std::to_string(win32::GetCurrentProcessId()) + '\t' + fields + '\n';
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Opened for appending each time: lines of several processes interleave whole, and a day's file that
    // someone moved away is simply started again.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "a"), &std::fclose);
    bool ok = out && std::fwrite(line.data(), 1, line.size(), out.get()) == line.size();
    int err = errno;
    if (ok && std::fclose(out.release()) != 0) ok = false, err = errno;
    if (!ok)
        throw vb::Error(vb::ErrNum::PathFileAccess, kProgId,
                        "Cannot write the log file " + file.string() + ": " + std::strerror(err));
}

}  // namespace

std::filesystem::path LogFileFor(vb::Date at) {
    vb::DateParts p = MomentOf(at).day;
    char name[32];
    std::snprintf(name, sizeof name, "QAVLogMsg-%04d%02d%02d.log", p.year, p.month, p.day);
    return win32::paths::StateDir() / name;
}

OpenEntries& OpenEntries::Process() {
    static OpenEntries entries;
    return entries;
}

void OpenEntries::Reset() noexcept {
    entries_.clear();
    last_ = 0;
}

int32_t OpenEntries::Open(std::string source, vb::Date started) {
    if (entries_.size() >= kMaxOpen) entries_.erase(entries_.begin());
    // Handles count up and wrap past the largest Long; 0 means "not traced" to callers and is never given.
    do {
        last_ = last_ == INT32_MAX ? 1 : last_ + 1;
    } while (entries_.contains(last_));
    entries_.emplace(last_, Entry{std::move(source), started});
    return last_;
}

bool OpenEntries::Close(int32_t handle, std::string& source, vb::Date& started) {
    auto it = entries_.find(handle);
    if (it == entries_.end()) return false;
    source = std::move(it->second.source);
    started = it->second.started;
    entries_.erase(it);
    return true;
}

Log::Log() : enabled_(SettingIsOn()) {
    Property(
        "IsEnabled", [this](com::Args&) { return vb::Variant(enabled_); },
        [this](com::Args&, const vb::Variant& v) { enabled_ = vb::CBool(v); });
    Method("LogStart", [this](com::Args& a) {
        if (!a.given(0)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
        return vb::Long(LogStart(vb::CStr(a[0])));
    });
    Method("LogEnd", [this](com::Args& a) {
        if (!a.given(1)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
        LogEnd(vb::CLng(a[0]), vb::CLng(a[1]));
        return vb::Variant();
    });
    Property("LogFile", [](com::Args&) { return vb::Variant(LogFileFor(vb::Clock::Now()).string()); });
}

int32_t Log::LogStart(std::string_view source) {
    if (!enabled_) return 0;
    vb::Date now = vb::Clock::Now();
    std::string clean = Clean(source);
    auto& entries = OpenEntries::Process();
    int32_t handle = entries.Open(clean, now);
    try {
        WriteLine(now, "START\t" + std::to_string(handle) + '\t' + clean);
    } catch (...) {
        entries.Drop(handle);
        throw;
    }
    return handle;
}

void Log::LogEnd(int32_t handle, int32_t result) {
    if (!enabled_) return;
    vb::Date now = vb::Clock::Now();
    std::string source = "?";
    vb::Date started;
    std::string fields;
    if (OpenEntries::Process().Close(handle, source, started)) {
        long long ms = std::max(0LL, Millis(now) - Millis(started));
        fields = "\tduration=" + std::to_string(ms) + "ms";
    }
    WriteLine(now, "END\t" + std::to_string(handle) + '\t' + source + "\tresult=" + std::to_string(result) +
                       fields);
}

void Register(com::Registry& registry) {
    registry.Register<Log>(kProgId);
}

}  // namespace suite::log
