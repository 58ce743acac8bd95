// Shared routines of the console: single instance, the two database connections, message boxes, null
// defaults, records as dictionaries, receivables-and-payables checks, web links, grid look, help windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "runtime/Variant.h"
#include "suite/zpl/Dictionary.h"
#include "win32/Types.h"

namespace controls {
class Spread;
}

namespace modFunction {

// The title the first instance's main window carries while its maximised dashboard is in front.
inline constexpr const char* kMainWindowTitle = "翎川QAV蓝版米德报表 - [主界面]";
// The title of every box of ShowMessage and ShowInfo (never translated).
inline constexpr const char* kPromptTitle = "翎川提示";

// True when this is the only instance. Otherwise the first instance's window comes to the front maximised
// and False is returned, or, when it cannot be found, the program ends at once.
bool CheckPrevInstance();

// Open g_cnMain (from the session's PropsString) and g_cnLocal (the local file); False on any error.
bool OpenMainConnection();
bool OpenLocalDatabase();
// Closes an open connection; the caller's variable keeps the closed object.
void CloseConnection(const ado::ConnectionPtr& cn);
// The program folder, ending with a separator.
std::string GetAppPath();
// The connection string of the local file.
std::string LocalConnectionString();

// The account database's connection string inside a PropsString (part 0: the text inside its braces).
std::string GetPropPart(std::string_view props, int32_t part);
// The item at a zero-based index of the text split at each delimiter, or "" beyond the last item.
std::string SplitItem(std::string_view text, std::string_view delimiter, int32_t index);

// A box with the text as received, OK, the information or the critical icon, titled kPromptTitle.
void ShowMessage(std::string_view text, bool bInfo);
void ShowInfo(std::string_view text);

// The default ("" unless given) for Null or the empty text, else the value itself.
vb::Variant NzValue(const vb::Variant& value, const vb::Variant& vDefault = std::string());
// The current record as a dictionary of trimmed texts by field name; nothing at end of file.
std::shared_ptr<zpl::Dictionary> RecordToDictionary(ado::Recordset& rs);

// Receivables and payables: kept open after the start period; initialised.
bool IsArApOpenAfterStart();
bool IsArApInitialized();

// Opens the maker's product site (0) or online service site (1) at its root, each a setting of the
// installation under kWebKey; a setting that is missing or is no http or https address opens nothing.
inline constexpr const char* kWebKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvex\\GRN\\HVESC";
inline constexpr const char* kProductSiteValue = "ProductSite";
inline constexpr const char* kServiceSiteValue = "ServiceSite";
void OpenWebLink(int32_t index);
// The root address ("scheme://host/") of the site of that index, "" when there is none.
std::string GetWebAddress(int32_t index);

// The standard look of the console's grids.
void InitSpreadGrid(controls::Spread& grid);
// Closes every open window of the console's online help; always True.
bool CloseHelpWindows(win32::HWND hwnd, bool flag);

}  // namespace modFunction
