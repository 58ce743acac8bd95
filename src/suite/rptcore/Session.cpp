// The login context of this process, read from the shared property store.
#include "suite/rptcore/Session.h"

#include "com/Registry.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "suite/common/Session.h"
#include "suite/propsmgr/ShareProps.h"
#include "win32/System.h"

namespace suite::rpt {

std::string SessionPropsString() {
    std::string props;
    try {
        // The store keeps nothing of its own (all its objects read one table): every report reads it, and
        // one object serves them all.
        com::Object store = com::Registry::Process().Shared("QAVPropsMgr.ShareProps");
        const auto pid = static_cast<int32_t>(win32::GetCurrentProcessId());
        // Our own store is asked directly; another one (a test's, another program's) through its members.
        if (const auto* own = dynamic_cast<const propsmgr::ShareProps*>(store.ptr().get()))
            props = vb::CStr(own->GetProperty(pid, "PropsString"));
        else
            props = vb::CStr(store.call("GetProperty", pid, "PropsString"));
    } catch (const vb::Error&) {
        props.clear();
    }
    if (vb::Trim(props).empty())
        throw vb::Error(kNoLogin, "QAVReport.Session", "还没有登录账套，无法打开账套数据库");
    return props;
}

ado::ConnectionPtr OpenSessionDatabase() {
    return common::OpenAccountDatabase(SessionPropsString());
}

}  // namespace suite::rpt
