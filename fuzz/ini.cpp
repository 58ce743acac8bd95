// The INI reader on any file, asked for every section and key the file seems to name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "runtime/Strings.h"
#include "win32/Ini.h"

// The input becomes an INI file read by win32::IniFile, and every section and key named in its
// first 16 lines is then looked up in every pairing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = qavfuzz::AsText(data, size);
    const std::filesystem::path file = qavfuzz::ScratchDir() / "QAVPublic.ini";
    qavfuzz::WriteFile(file, text);
    const win32::IniFile ini(file);

    // Both lists start with an empty name, so lookups with an empty section or an empty key are
    // tried beside the names cut from the text.
    std::vector<std::string_view> sections{""}, keys{""};
    for (std::string_view line : qavfuzz::Parts(text, 16)) {
        if (size_t open = line.find('['); open != std::string_view::npos) {
            const size_t close = line.find(']', open);
            // With no "]" after the "[", close is npos and substr keeps the rest of the line:
            // "[ab" gives "ab", and "[ab]c" also gives "ab".
            sections.push_back(line.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
        }
        if (size_t eq = line.find('='); eq != std::string_view::npos) keys.push_back(line.substr(0, eq));
    }
    // The buffer size follows the input's size and runs from 1 to 300; an input of 300 bytes gives
    // 1, room for the terminator only.
    const size_t bufferSize = size % 300 + 1;
    for (std::string_view section : sections)
        for (std::string_view key : keys) {
            (void)ini.Find(section, key);
            const std::string value = ini.GetString(section, key, "默认 ", bufferSize);
            // GetString must never hand back more characters, by vb::Len, than the buffer holds
            // beside its terminator.
            if (static_cast<size_t>(vb::Len(value)) > bufferSize - 1)
                qavfuzz::Fail("a value longer than the buffer");
        }
    return 0;
}
