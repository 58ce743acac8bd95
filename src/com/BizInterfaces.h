// Typed interfaces the console casts outside objects to: the business component its service object runs,
// and the caller that takes part in opening a component's window. They live here, beside the object model,
// so that objects of another process can arrive as proxies that implement them.
#pragma once

#include <string>

#include "com/Object.h"

// What a business component implements so that the console's service object can run it.
struct IBizConsole : virtual com::Dispatch {
    // The subsystem the component belongs to.
    virtual std::string GetSubSysID() = 0;
    // The component's period text.
    virtual std::string GetSubSysPeriod() = 0;
    // Runs the function that dct describes; mainService is the console's service object.
    virtual void RunFunc(const com::Object& dct, const com::Object& mainService) = 0;
    // The subsystem's one-time initialisation in a console process.
    virtual void InitSubSys() = 0;
};

// A component that opens a window may take part in loading it through this interface (ShowForm's oEvnt).
struct _DoCallFunc : virtual com::Dispatch {
    // Right after the control was added (its extender) and before it is shown; False refuses the window.
    virtual bool OnControlAdded(const com::Object& control, const com::Object& proxy) = 0;
    // After the control has shown itself; False refuses the window.
    virtual bool OnControlShown() = 0;
};

// A caller of that kind that shows the control itself in OnControlAdded.
struct _ShowByCaller {
    virtual ~_ShowByCaller() = default;
};
