// Standard error texts of the runtime.
#include "runtime/Error.h"

namespace vb {

// Numbers not listed, including OtherAccountSet and component numbers above ObjectError, get an
// empty string.
std::string StandardDescription(int32_t number) {
    switch (number) {
        case ErrNum::InvalidProcedureCall:
            return "Invalid procedure call or argument";
        case ErrNum::Overflow:
            return "Overflow";
        case ErrNum::OutOfMemory:
            return "Out of memory";
        case ErrNum::SubscriptOutOfRange:
            return "Subscript out of range";
        case ErrNum::DivisionByZero:
            return "Division by zero";
        case ErrNum::TypeMismatch:
            return "Type mismatch";
        case ErrNum::FileNotFound:
            return "File not found";
        case ErrNum::PermissionDenied:
            return "Permission denied";
        case ErrNum::PathFileAccess:
            return "Path/File access error";
        case ErrNum::ObjectNotSet:
            return "Object variable or With block variable not set";
        case ErrNum::InvalidUseOfNull:
            return "Invalid use of Null";
        case ErrNum::InvalidPropertyValue:
            return "Invalid property value";
        case ErrNum::CantCreateObject:
            return "ActiveX component can't create object";
        case ErrNum::NoSuchMember:
            return "Object doesn't support this property or method";
        case ErrNum::WrongArgumentCount:
            return "Wrong number of arguments or invalid property assignment";
        case ErrNum::DuplicateKey:
            return "This key is already associated with an element of this collection";
        default:
            return {};
    }
}

// An explicit description wins; an empty one is replaced by the standard text for the number.
Error::Error(int32_t number, std::string source, std::string description, std::string helpFile,
             int32_t helpContext)
    : number_(number),
      source_(std::move(source)),
      description_(description.empty() ? StandardDescription(number) : std::move(description)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {
    // A number with no standard text, such as Error(1000), gets this generic text, so a
    // constructed error never has an empty description; the default constructor skips this.
    if (description_.empty()) description_ = "Application-defined or object-defined error";
}

void Raise(int32_t number, std::string source, std::string description) {
    // Throws the runtime Error with the same fallbacks as the constructor, so
    // Raise(ErrNum::Overflow) carries "Overflow"; it never returns.
    throw Error(number, std::move(source), std::move(description));
}

}  // namespace vb
