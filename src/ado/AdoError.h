// Error numbers, texts and sources of the data-access layer.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Error.h"

namespace ado {

namespace AdoErr {
// The provider's own failures (SQL errors, files that cannot be opened): the generic OLE DB failure code.
inline constexpr int32_t ProviderFailure = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t NoTransaction = static_cast<int32_t>(0x8004D00Eu);
inline constexpr int32_t ArgumentsWrong = 3001;
inline constexpr int32_t NoCurrentRecord = 3021;
inline constexpr int32_t ItemNotFound = 3265;
inline constexpr int32_t ObjectClosed = 3704;
inline constexpr int32_t ObjectOpen = 3705;
inline constexpr int32_t ProviderNotFound = 3706;
inline constexpr int32_t ConnectionUnusable = 3709;
}  // namespace AdoErr

inline constexpr const char* kConnectionSource = "ado.Connection";
inline constexpr const char* kRecordsetSource = "ado.Recordset";

// The layer's standard texts for its own error numbers.
std::string AdoDescription(int32_t number);

[[noreturn]] void RaiseAdo(int32_t number, const char* source, std::string description = {});

}  // namespace ado
