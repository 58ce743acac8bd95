// The runtime error every layer throws: number, source, description, help file and help context.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace vb {

// Error numbers the console raises or expects.
namespace ErrNum {
inline constexpr int32_t InvalidProcedureCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathFileAccess = 75;
inline constexpr int32_t ObjectNotSet = 91;
inline constexpr int32_t InvalidUseOfNull = 94;
inline constexpr int32_t InvalidPropertyValue = 380;
inline constexpr int32_t CantCreateObject = 429;
inline constexpr int32_t NoSuchMember = 438;
inline constexpr int32_t WrongArgumentCount = 450;
inline constexpr int32_t DuplicateKey = 457;
// &H80040263 (an automation error raised by the console itself); stored as the signed 32-bit value.
inline constexpr int32_t OtherAccountSet = static_cast<int32_t>(0x80040263u);
// vbObjectError: the base of component-defined error numbers.
inline constexpr int32_t ObjectError = static_cast<int32_t>(0x80040000u);
}  // namespace ErrNum

// The runtime's own description of a standard error number ("" when it has none).
std::string StandardDescription(int32_t number);

class Error : public std::exception {
public:
    Error() = default;
    // A standard error: the description defaults to the runtime's text for the number.
    explicit Error(int32_t number, std::string source = {}, std::string description = {},
                   std::string helpFile = {}, int32_t helpContext = 0);

    int32_t Number() const noexcept { return number_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }
    const std::string& HelpFile() const noexcept { return helpFile_; }
    int32_t HelpContext() const noexcept { return helpContext_; }

    Error& SetSource(std::string s) {
        source_ = std::move(s);
        return *this;
    }
    Error& SetDescription(std::string d) {
        description_ = std::move(d);
        return *this;
    }

    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const Error& o) const {
        return number_ == o.number_ && source_ == o.source_ && description_ == o.description_ &&
               helpFile_ == o.helpFile_ && helpContext_ == o.helpContext_;
    }

private:
    int32_t number_ = 0;
    std::string source_;
    std::string description_;
    std::string helpFile_;
    int32_t helpContext_ = 0;
};

// Raises a standard error: Raise(ErrNum::TypeMismatch).
[[noreturn]] void Raise(int32_t number, std::string source = {}, std::string description = {});

// One step of a routine whose steps each ignore their errors: runs f and swallows the errors it raises.
// Anything that is not an error (the program ending) goes on to the caller.
template <class F>
void Step(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const Error&) {
    } catch (const std::exception&) {
    }
}

}  // namespace vb
