// The common library's process state: its four application objects, and their registration by ProgID.
#pragma once

#include <memory>

#include "com/Registry.h"
#include "suite/common/MessageService.h"
#include "suite/common/ObjectCreator.h"
#include "suite/common/ObjectFactory.h"
#include "suite/common/SessionHook.h"

namespace common {

// The application objects of this process, each created on first use and kept until the process ends.
struct ProcessState {
    std::shared_ptr<MessageService> messageService;
    std::shared_ptr<ObjectFactory> objectFactory;
    std::shared_ptr<ObjectCreator> objectCreator;
    std::shared_ptr<SessionHook> sessionHook;
};

ProcessState& Process();
// Drops every application object (tests); the next use creates fresh ones.
void ResetProcess();

// Registers "QAVCommon.MessageService", "QAVCommon.ObjectFactory", "QAVCommon.ObjectCreator" and
// "QAVCommon.SessionHook"; each hands out the process's one object.
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace common
