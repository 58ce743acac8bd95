// The login and the login context published in the suite's shared property store under the process id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "com/Object.h"
#include "suite/zpl/Dictionary.h"

class HVLoginHelper;

namespace MMTS {

// Logs in: True when the console is logged in afterwards. bLogin False does nothing; bForce logs in again
// even when the console has started (re-login).
bool DoLogin(bool bLogin, bool bForce);

// Readers of the current process's shared properties (texts unless noted).
std::string GetAcctID();
std::string GetLoginUserName();
std::string GetPropsString();
std::string GetAcctName();
bool IsLogStatus2();
// The value as stored; an object reference stays one.
vb::Variant GetShareProp(std::string_view name);

// Writers.
void PublishLoginProps(const com::Object& login);
void PublishPropsFromString(std::string_view propsString, int32_t lAcctID, int32_t lLogStatus,
                            std::string_view acctName, int32_t lAcctClosed);
void PublishPropsFromDict(const zpl::Dictionary& dict);
// The stored login context, or nothing when fewer than 8 of its keys could be read.
std::shared_ptr<zpl::Dictionary> SnapshotShareProps();
void RestoreShareProps(const std::shared_ptr<zpl::Dictionary>& snapshot);

// The value of key in a text of key=value items ended by terminator; "" when it is not there.
std::string GetKeyValue(std::string_view text, std::string_view key, std::string_view terminator);

// The process's task-lock object, made on first request.
std::shared_ptr<HVLoginHelper> GetLoginHelper();
// Closes the suite's offline-synchronisation settings window when it is open.
void CloseOfflineSyncWindow();

}  // namespace MMTS
