// The picture readers (PNG and Windows bitmap) on any file.
#include <cstddef>
#include <cstdint>

#include "forms/Picture.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input overwrites the same scratch file before it is read.
    const std::filesystem::path file = qavfuzz::ScratchDir() / "logo.bmp";
    qavfuzz::WriteFile(file, qavfuzz::AsText(data, size));
    // Only a vb::Error counts as a refusal of the file; any other exception or crash stops the
    // fuzzer.
    try {
        const forms::Picture picture = forms::LoadPicture(file);
        const win32::Surface& image = picture.Image();
        // The casts run only once both sizes are known not to be negative, because || stops at the
        // first true test.
        if (image.Width() < 0 || image.Height() < 0 ||
            image.Pixels().size() != static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()))
            qavfuzz::Fail("a picture whose size and pixels disagree");
    } catch (const vb::Error&) {
    }
    return 0;
}
