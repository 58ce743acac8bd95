// The registry store's file parser, and its writes: a value written reads back the same from a fresh store,
// and a file the store wrote reads and writes back byte for byte. The input is a key path, NUL, a value
// name, NUL, a value, NUL, then the store file's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "runtime/Error.h"
#include "win32/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = qavfuzz::Parts(qavfuzz::AsText(data, size), 4, '\0');
    if (parts.size() < 4) return 0;
    const std::string_view key = parts[0], name = parts[1], value = parts[2];
    const std::filesystem::path file = qavfuzz::ScratchDir() / "registry.txt";
    qavfuzz::WriteFile(file, parts[3]);
    try {
        win32::RegistryStore store(file);
        (void)store.KeyExists(key);
        (void)store.GetValue(key, name);
        store.SetValue(key, name, value);
    } catch (const vb::Error&) {
        return 0;  // an unknown root, or a key path the store refuses
    }
    {
        const win32::RegistryStore fresh(file);
        if (fresh.GetValue(key, name) != std::optional<std::string>(value))
            qavfuzz::Fail("a written value reads back differently");
    }
    const std::string written = qavfuzz::ReadFile(file);
    {
        win32::RegistryStore again(file);
        again.SetValue(key, name, std::string(value) + "x");
        again.SetValue(key, name, value);
    }
    if (qavfuzz::ReadFile(file) != written) qavfuzz::Fail("the store's own file does not read back as written");
    return 0;
}
