// Field types of the data-access layer and the typing of stored SQLite values into runtime values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Variant.h"

namespace ado {

// The field type numbers a Field reports (the values of the original data-access library).
enum DataTypeEnum : int32_t {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adLongVarBinary = 205,
};

// The field type of a declared column type ("nvarchar(600)", "[smallint]", "decimal(28, 10)");
// adEmpty when the column has no declared type or one this layer does not know.
DataTypeEnum TypeOfDeclared(std::string_view declared);

// One value as SQLite stored it.
struct StoredValue {
    enum class Class { Null, Integer, Real, Text, Blob };
    Class cls = Class::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view bytes;  // text or blob
};

// The field type of an expression column (no declared type), from the storage class of a value.
DataTypeEnum TypeOfStorage(StoredValue::Class cls);

// The runtime value of a stored value in a field of the given type. A value that does not fit its
// declared type (text in an int column, 70000 in a smallint column) keeps its content in the nearest
// subtype that holds it, so nothing read is lost.
vb::Variant TypedValue(DataTypeEnum type, const StoredValue& v);

// Dates are stored as text "YYYY-MM-DD" (whole days) or "YYYY-MM-DD hh:mm:ss"; reading also accepts a
// "T" separator, "/" separators, minutes without seconds and fractions of a second.
std::optional<vb::Date> ParseSqlDate(std::string_view text);
std::string FormatSqlDate(vb::Date d);

// A numeric value stored in a date column is a Julian day number, as SQLite's date functions read it.
vb::Date DateFromJulianDay(double jd);

}  // namespace ado
