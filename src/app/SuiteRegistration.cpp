// Registration of every stand-in of the suite.
#include "app/SuiteRegistration.h"

#include "suite/common/Common.h"
#include "suite/frmres/FrmResLoader.h"
#include "suite/language/Loader.h"
#include "suite/log/Log.h"
#include "suite/login/clsLogin.h"
#include "suite/msystem/System.h"
#include "suite/netcontrol/Mutex.h"
#include "suite/propsmgr/ShareProps.h"
#include "suite/svrmgr/clsAct.h"
#include "suite/ulm/ParamDecoder.h"
#include "suite/vbf/HVF.h"
#include "suite/zpl/Dictionary.h"

namespace app {

// Each component's Register is called once per call of RegisterSuite, in this fixed order,
// starting with the zpl dictionary's classes and ending with vbf.
void RegisterSuite() {
    zpl::RegisterClasses();
    common::Register();
    suite::propsmgr::Register();
    suite::ulm::Register();
    suite::log::Register();
    suite::language::Register();
    suite::frmres::Register();
    suite::login::Register();
    suite::msystem::Register();
    suite::netcontrol::Register();
    suite::svrmgr::Register();
    suite::vbf::Register();
}

}  // namespace app
