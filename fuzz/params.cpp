// The pass-through parameter decoder: each algorithm on any text, and every list that encodes decodes to
// itself. The first byte chooses: 0-2 decode with that algorithm, 3-5 encode then decode, others decode
// with an unknown algorithm number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "runtime/Error.h"
#include "suite/ulm/ParamDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The sealed form's secret lives in the registry store of this home.
    setenv("QAV_HOME", qavfuzz::ScratchDir().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const std::string_view text = qavfuzz::AsText(data + 1, size - 1);
    try {
        if (mode < 3) {
            const std::string list = suite::ulm::DecodeParams(text, mode);
            if (list.empty() || list.back() != ';') qavfuzz::Fail("a decoded list not ended by \";\"");
        } else if (mode < 6) {
            const int32_t algorithm = mode - 3;
            const std::string encoded = suite::ulm::EncodeParams(text, algorithm);
            for (char c : encoded)
                if (c == ';' || c == '"' || c == ' ' || c == '=') qavfuzz::Fail("an encoded text the console would cut");
            std::string expected(text);
            if (expected.back() != ';') expected += ';';
            if (suite::ulm::DecodeParams(encoded, algorithm) != expected) qavfuzz::Fail("round trip changed the list");
        } else {
            (void)suite::ulm::DecodeParams(text, mode);
        }
    } catch (const vb::Error&) {
    }
    return 0;
}
