// Standard texts of the data-access layer's errors.
#include "ado/AdoError.h"

namespace ado {

// Maps the layer's error numbers to fixed English texts. Any other number, ProviderFailure among
// them, gets "Unspecified error".
std::string AdoDescription(int32_t number) {
    switch (number) {
        case AdoErr::ArgumentsWrong:
            return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
                   "one "
                   "another.";
        case AdoErr::NoCurrentRecord:
            return "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                   "requires a current record.";
        case AdoErr::ItemNotFound:
            return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
        case AdoErr::ObjectClosed:
            return "Operation is not allowed when the object is closed.";
        case AdoErr::ObjectOpen:
            return "Operation is not allowed when the object is open.";
        case AdoErr::ProviderNotFound:
            return "Provider cannot be found. It may not be properly installed.";
        case AdoErr::ConnectionUnusable:
            return "The connection cannot be used to perform this operation. It is either closed or invalid "
                   "in "
                   "this context.";
        case AdoErr::NoTransaction:
            return "No transaction is active.";
        default:
            return "Unspecified error";
    }
}

// Always throws a vb::Error with the given number and source. An empty description is replaced by
// the standard text, so callers pass one only for a specific message: RaiseAdo(3704,
// kConnectionSource) carries "Operation is not allowed when the object is closed."
void RaiseAdo(int32_t number, const char* source, std::string description) {
    if (description.empty()) description = AdoDescription(number);
    throw vb::Error(number, source, std::move(description));
}

}  // namespace ado
