// The object creator.
#include "suite/common/ObjectCreator.h"

#include "runtime/Conversion.h"
#include "suite/common/Common.h"

namespace common {

// The creator lives in the process's shared store: the first call makes it, and every later call
// returns that same object.
std::shared_ptr<ObjectCreator> ObjectCreator::Instance() {
    auto& creator = Process().objectCreator;
    if (!creator) creator = std::make_shared<ObjectCreator>();
    return creator;
}

ObjectCreator::ObjectCreator() {
    // A server that is missing or Null becomes empty, which CreateOnServer takes as this machine.
    // Flags that are not given become -1.
    Method("CreateInstance", [this](com::Args& a) {
        std::string server = a.given(1) && !vb::IsNull(a[1]) ? vb::CStr(a[1]) : std::string();
        int32_t flags = a.given(2) ? vb::CLng(a[2]) : -1;
        return vb::Variant(CreateInstance(vb::CStr(a[0]), server, flags));
    });
}

com::Object ObjectCreator::CreateInstance(std::string_view progId, std::string_view serverName,
                                          int32_t flags) {
    // The flags are kept before the creation is tried, so LastFlags shows this call's flags even
    // when the creation raises.
    lastFlags_ = flags;
    return CreateOnServer(progId, serverName);
}

}  // namespace common
