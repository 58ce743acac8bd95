// Registration of every stand-in of the suite.
#include "suite/all/RegisterAll.h"

#include "suite/about/About.h"
#include "suite/arap/ArApData.h"
#include "suite/arapbill/BillList.h"
#include "suite/basedata/ItemManager.h"
#include "suite/calcrpt/Rpt2167.h"
#include "suite/cashflow/CashFlowStatement.h"
#include "suite/clientcache/CacheService.h"
#include "suite/common/Common.h"
#include "suite/connection/AppConnection.h"
#include "suite/customrpt/CustomReport.h"
#include "suite/frmres/FrmResLoader.h"
#include "suite/glbase/AccountManager.h"
#include "suite/glrpt/Statements.h"
#include "suite/glview/GLData.h"
#include "suite/language/Loader.h"
#include "suite/log/Log.h"
#include "suite/login/clsLogin.h"
#include "suite/menustore/MenuStore.h"
#include "suite/mreport/ClsReport.h"
#include "suite/msystem/System.h"
#include "suite/netcontrol/Mutex.h"
#include "suite/nqsbase/SystemProfile.h"
#include "suite/oplog/LogServer.h"
#include "suite/pricemgr/PriceList.h"
#include "suite/propsmgr/ShareProps.h"
#include "suite/purchase/BillList.h"
#include "suite/purchaserpt/Rpt119.h"
#include "suite/rptio/clsMain.h"
#include "suite/rptsrv/SrvRptRetrieve.h"
#include "suite/sale/BillList.h"
#include "suite/salerpt/Rpt138.h"
#include "suite/stock/Stock.h"
#include "suite/stockrpt/StockReports.h"
#include "suite/svrmgr/clsAct.h"
#include "suite/timersrv/TimerSrv.h"
#include "suite/ulm/ParamDecoder.h"
#include "suite/vbf/HVF.h"
#include "suite/voucher/VoucherEdit.h"
#include "suite/zpl/Dictionary.h"

namespace suite {

// Each component's registration runs once, in turn, against the same registry, so one call makes
// every ProgID of the suite resolvable there. The registry is handed unchanged to every call. By
// default it is the process-wide one, and a test can pass a registry of its own so that the
// process one is not passed along.
void RegisterAll(com::Registry& registry) {
    // The about box registers QAVAboutLib.About, and each call below likewise adds the classes
    // that its own component defines.
    suite::about::Register(registry);
    // The receivables and payables data component and its two summary reports, Rpt131 and Rpt132,
    // are registered here.
    suite::arap::Register(registry);
    suite::arapbill::Register(registry);
    suite::basedata::Register(registry);
    suite::calcrpt::Register(registry);
    suite::cashflow::Register(registry);
    suite::clientcache::Register(registry);
    // The unqualified names common here and zpl at the end are found by name lookup from inside
    // namespace suite, either in suite or at global scope.
    common::Register(registry);
    suite::connection::Register(registry);
    suite::customrpt::Register(registry);
    suite::frmres::Register(registry);
    suite::glbase::Register(registry);
    suite::glrpt::Register(registry);
    suite::glview::Register(registry);
    suite::language::Register(registry);
    suite::log::Register(registry);
    suite::menustore::Register(registry);
    suite::login::Register(registry);
    suite::mreport::Register(registry);
    suite::msystem::Register(registry);
    suite::netcontrol::Register(registry);
    suite::nqsbase::Register(registry);
    suite::oplog::Register(registry);
    suite::pricemgr::Register(registry);
    suite::propsmgr::Register(registry);
    suite::purchase::Register(registry);
    suite::purchaserpt::Register(registry);
    suite::rptio::Register(registry);
    suite::rptsrv::Register(registry);
    suite::sale::Register(registry);
    suite::salerpt::Register(registry);
    suite::stock::Register(registry);
    suite::stockrpt::Register(registry);
    suite::svrmgr::Register(registry);
    suite::timersrv::Register(registry);
    suite::ulm::Register(registry);
    suite::vbf::Register(registry);
    suite::voucher::Register(registry);
    // The dictionary component names its entry RegisterClasses rather than Register. It runs last,
    // after every other component has been registered.
    zpl::RegisterClasses(registry);
}

}  // namespace suite
