// The console's start-up module: entry, start-up sequence, logins, account context and component creation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "com/Object.h"
#include "runtime/Error.h"
#include "startup/CacheFacade.h"
#include "win32/Types.h"

namespace MdlMain {

// The process entry: single-instance check, "-Embedding", then start-up; an escaping error is shown in a box.
void Main();
// The start-up sequence; dictLoginInfo is a client's login dictionary, or Nothing for a normal start. Every
// error it does not handle reaches the caller.
void StartUp(const com::Object& dictLoginInfo);

// The exclamation box of Main, titled by the ANSI code page.
int ShowErrorBox(std::string_view text);
void SetOleBusyTexts();
void PreloadComponents();
// False when the start-up value cannot be written; `why` then receives the store's error.
bool CanWriteRegistry(vb::Error* why = nullptr);
// The box text for a registry that cannot be written: the permission text, or one of its own for a full disk
// or a store another program keeps locked.
std::string RegistryProblemText(const vb::Error& why);

// Brings a top-level window and its last active popup to the front.
void ActivateWindow(win32::HWND hwnd);
// A new cache wrapper of the given call level.
std::shared_ptr<ClientCacheService::CacheFacade> GetCacheFacade(int32_t level);

// A new component; a failure is raised again with " - " and the ProgID after its description. With
// bRaise False a failure gives Nothing.
com::Object CreateObj(std::string_view progId, bool bRaise = true);

// The start-up logins: without a dictionary (ends the program when it fails) and with a client's dictionary.
void InteractiveLogin();
void SilentLogin(const com::Object& dictLoginInfo);
// Reads and decodes the pass-through parameters of the command line; lAcctID receives the account set.
bool LoginFromUlmParams(int32_t& lAcctID);

// The account context of a pass-through login, in the current user's registry for the suite's components.
void SaveAccountContext(std::string_view strUser, std::string_view strAcctID, std::string_view strPassword);
std::string GetMachineName();
std::string GetStationName();
bool IsRemoteSession();
int32_t GetSessionId();
// The machine that serves a component.
std::string GetServerName(std::string_view progId);

}  // namespace MdlMain
