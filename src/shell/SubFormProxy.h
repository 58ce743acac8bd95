// The form proxy (ThisForm) through which a hosted control drives its child window: caption, icon, status
// text and toolbar, and through which the main window relays toolbar clicks to it.
#pragma once

#include <memory>
#include <string>

#include "com/Dispatch.h"
#include "com/Event.h"
#include "com/Object.h"
#include "controls/ActiveBar.h"
#include "forms/Picture.h"

// A picture as a late-bound object, so a control can hand its icon over by member name.
class StdPicture final : public com::Dispatch {
public:
    explicit StdPicture(forms::Picture picture = {});
    std::string ClassName() const override { return "StdPicture"; }
    forms::Picture picture;
};

// Late-bound members: MapBand(band by reference), EventSink (an object that hears ToolBarClick(Tool, bUse)
// by name; held weakly), Caption, ToolBar, StatusString, Icon, FireToolBarClick(tool by reference).
// Each change of Caption, Icon, StatusString or ToolBar raises PropertyChanged with that name.
class SubFormProxy final : public com::Dispatch {
public:
    SubFormProxy();
    std::string ClassName() const override { return "SubFormProxy"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    const std::string& StatusString() const { return status_; }
    void SetStatusString(std::string text);
    // The control's toolbar (an ActiveBar), or Nothing.
    const com::Object& ToolBar() const { return toolBar_; }
    void SetToolBar(com::Object toolBar);
    controls::ActiveBar* ToolBarControl() const;
    // The control's icon, or Nothing.
    const com::Object& Icon() const { return icon_; }
    void SetIcon(com::Object icon);

    // A band of the main toolbar is opening; the control may put another in its place.
    void MapBand(std::shared_ptr<controls::Band>& band);
    // Raises ToolBarClick: to the control's event sink first, then to the window.
    void FireToolBarClick(std::shared_ptr<controls::Tool>& tool);

    com::Event<const std::string&> PropertyChanged;
    com::Event<std::shared_ptr<controls::Tool>&, bool&> ToolBarClick;

private:
    std::string caption_;
    std::string status_;
    com::Object toolBar_;
    com::Object icon_;
    std::weak_ptr<com::Dispatch> sink_;
};
