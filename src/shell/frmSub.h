// The child window that hosts one sub-application control, its frame towards the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "com/BizInterfaces.h"
#include "com/Event.h"
#include "com/Object.h"
#include "forms/Form.h"
#include "forms/Hosting.h"
#include "shell/SubFormProxy.h"

class frmSub final : public forms::Form {
public:
    frmSub();
    ~frmSub() override;

    // The hosted control's ProgID (empty after unload), the control as the window holds it, the window's
    // subsystem, and the form proxy.
    std::string SubAppObjectName;
    std::shared_ptr<forms::ControlExtender> SubAppObject;
    std::string SystemName;
    std::shared_ptr<SubFormProxy> ThisForm;

    // Adds the control, shows it through the proxy and makes the window visible; False when the window
    // was refused or failed and has unloaded.
    bool LoadSubApp(const std::string& sProgID, std::string Caption, bool bRefresh,
                    const com::Object& oEventListener);

    static std::string GetLocalMachineName();
    static std::string getLocalIPAddress();

    // The operation-log code of a window title, or "" for titles that are not logged.
    static std::string OperationLogCode(const std::string& title);

private:
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    void Form_KeyDown(int& KeyCode, int& Shift);
    void Form_KeyUp(int& KeyCode, int& Shift);
    void Form_QueryUnload(int& Cancel, int UnloadMode);
    void Form_Resize();
    void Form_Unload(int& Cancel);
    void ThisForm_PropertyChanged(const std::string& PropName);
    void ThisForm_ToolBarClick(std::shared_ptr<controls::Tool>& Tool, bool& bUse);
    bool CheckCallFunc();
    void ConnectProxy();

    com::Object m_oCaller;
    bool m_bFirstShow = false;
    com::ScopedConnection propertyConnection_, toolClickConnection_;
};
