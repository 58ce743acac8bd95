// The runtime error a piece of code raises, for tests that check numbers and descriptions.
#pragma once

#include <utility>

#include "runtime/Error.h"

namespace qavtest {

// The error f raised, or an error numbered 0 when it ran through:
//     EXPECT_EQ(qavtest::ErrorOf([&] { obj.get("Nope"); }).Number(), vb::ErrNum::NoSuchMember);
template <class F>
vb::Error ErrorOf(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const vb::Error& e) {
        return e;
    }
    return vb::Error();
}

// Just the number of the error f raised, 0 when it ran through (for tables of cases).
template <class F>
int32_t ErrorNumberOf(F&& f) {
    return ErrorOf(std::forward<F>(f)).Number();
}

}  // namespace qavtest
