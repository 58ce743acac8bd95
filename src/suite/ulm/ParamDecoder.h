// The pass-through login parameters: the text another product of the suite puts on the console's command
// line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/Dispatch.h"
#include "com/Registry.h"

namespace suite::ulm {

// The decoded list is items "key=value", each ended by ";" -- the items the console reads are
// "Username=", "AcctID=" and "Passwd=" (exact case), further items are handed on. A value can hold neither
// ";" nor a control character, since the reader takes each value up to the next ";".
//
// Algorithm numbers. The console ends the parameter text at the first ";", strips quotes, and looks for
// "AlgID=" anywhere on its command line, so the texts written here hold no ";", '"', blank or "=" (texts read
// here may hold "="):
// 0: the list itself, with "%", ";", '"', blanks and "=" written as "%" and two hex digits (any "%XX" is
// read).
inline constexpr int32_t kPlain = 0;
// 1: Base64 of the list's UTF-8 bytes (standard or URL-safe alphabet; "=" padding is read, not written).
inline constexpr int32_t kBase64 = 1;
// 2: Base64 of nonce (12 bytes), ciphertext and tag (16 bytes) of AES-256-GCM over the list's UTF-8 bytes,
// with the associated data "HvUlmMgr.ParamDecoder/2". The key is the SHA-256 of the shared secret text in
// the registry value kKeyValue under kKeyPath: the products of one installation share it, and a copied or
// altered parameter text from elsewhere does not verify. A password should travel only this way, since
// other users of the machine can read a command line.
inline constexpr int32_t kSealed = 2;

inline constexpr const char* kKeyPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvex\\GRN\\HvUlmMgr";
inline constexpr const char* kKeyValue = "ParamKey";

// Errors, with the source "HvUlmMgr.ParamDecoder". Their descriptions never quote the parameters: they
// may hold a password.
inline constexpr int32_t kMalformed = vb::ErrNum::ObjectError + 1;
inline constexpr int32_t kUnknownAlgorithm = vb::ErrNum::ObjectError + 2;
inline constexpr int32_t kNoKey = vb::ErrNum::ObjectError + 3;
inline constexpr int32_t kNotVerified = vb::ErrNum::ObjectError + 4;

// Texts longer than this are refused before any decoding.
inline constexpr size_t kMaxParamText = 8192;

// The decoded list, every item ended by ";".
std::string DecodeParams(std::string_view paramText, int32_t algorithm);
// The parameter text for a list (its last ";" may be left out). kSealed creates the installation's shared
// secret when there is none yet.
std::string EncodeParams(std::string_view list, int32_t algorithm);

// "HvUlmMgr.ParamDecoder". Late-bound members:
//   GetPlainParamList(paramText, algorithm)  the decoded list (DecodeParams)
//   EncodeParamList(list, algorithm)         the parameter text (EncodeParams)
class ParamDecoder final : public com::Dispatch {
public:
    ParamDecoder();
    std::string ClassName() const override { return "ParamDecoder"; }
};

// Registers "HvUlmMgr.ParamDecoder".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::ulm
