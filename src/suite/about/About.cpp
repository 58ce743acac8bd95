// The about box.
#include "suite/about/About.h"

#include "forms/Interaction.h"
#include "runtime/Conversion.h"

namespace suite::about {

namespace {

class About final : public com::Dispatch {
public:
    About() {
        Method("Show", [](com::Args& a) {
            // The first argument is used as an object, its Title is fetched by name, and the value
            // is converted to text with CStr.
            const std::string title = vb::CStr(com::Object(a[0]).get("Title"));
            forms::MsgBox(title + "\n版本 " + kSuiteVersion, forms::vbOKOnly + forms::vbInformation, "关于");
            // Show has no result, so callers always get an empty Variant.
            return vb::Variant();
        });
    }
    std::string ClassName() const override { return "About"; }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<About>("QAVAboutLib.About");
}

}  // namespace suite::about
