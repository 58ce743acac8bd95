// What the suite's business components share: the late-bound face of the interface the console runs them
// through (the interfaces themselves are the object model's).
#pragma once

#include <string>

#include "com/BizInterfaces.h"

namespace bizapi {

// A business component's late-bound face: GetSubSysID, GetSubSysPeriod, RunFunc(dct, service), InitSubSys,
// declared over the interface so that a component written once answers both ways.
class BizConsoleBase : public IBizConsole {
protected:
    BizConsoleBase();
};

}  // namespace bizapi
