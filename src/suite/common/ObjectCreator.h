// The common library's object creator: components by ProgID with the creation flags of the suite's loader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "com/Object.h"

namespace common {

// "QAVCommon.ObjectCreator". One per process (Instance()).
//   CreateInstance(progId, serverName, flags)   a new instance (see CreateOnServer). The flags chose the
//                                                activation context; every component here runs in-process,
//                                                so they are accepted and kept for inspection only.
class ObjectCreator final : public com::Dispatch {
public:
    static std::shared_ptr<ObjectCreator> Instance();

    ObjectCreator();
    std::string ClassName() const override { return "ObjectCreator"; }

    com::Object CreateInstance(std::string_view progId, std::string_view serverName = {}, int32_t flags = -1);
    // The flags of the last call (0 before any).
    int32_t LastFlags() const noexcept { return lastFlags_; }

private:
    int32_t lastFlags_ = 0;
};

}  // namespace common
