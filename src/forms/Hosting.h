// Controls added to a form at run time by ProgID (the suite's sub-application controls) and their extenders.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/Object.h"
#include "forms/Control.h"

namespace forms {

class ControlExtender;

// What a hosted object may implement to hear of its place in the window.
class HostedControl {
public:
    virtual ~HostedControl() = default;
    virtual void Sited(ControlExtender&) {}
    // The extender's new size in twips.
    virtual void Resized(double, double) {}
};

// The control as the form holds it: position, size, visibility, focus, and the hosted object itself
// (`Object`). Callers reach it by member name too; members the extender lacks go to the hosted object.
class ControlExtender final : public Control, public com::Dispatch {
public:
    ControlExtender(com::Object object, std::string progId);
    ~ControlExtender() override;

    std::string_view TypeName() const override { return "Extender"; }
    std::string ClassName() const override { return "VBControlExtender"; }
    bool IsContainer() const override { return false; }
    bool CanFocus() const override { return true; }

    const com::Object& Object() const { return object_; }
    const std::string& ProgID() const { return progId_; }

    // Leaves its container and loses its window (Controls.Remove).
    void Detach();

    vb::Variant Get(std::string_view name, com::Args& args) override;
    void Put(std::string_view name, com::Args& args, const vb::Variant& value) override;

protected:
    bool HasWindow() const override { return true; }
    bool RaisesPaint() const override { return true; }
    void Sized() override;

private:
    com::Object object_;
    std::string progId_;
};

// A form's run-time controls by name (compared without regard to case).
class ControlsCollection {
public:
    explicit ControlsCollection(Element& owner) : owner_(owner) {}

    // Creates the object registered under progId (error 429 when none is), places it in container (the form
    // itself when null) and returns its extender. A name already in use is error 360.
    std::shared_ptr<ControlExtender> Add(std::string_view progId, std::string_view name,
                                         Element* container = nullptr);
    // Error 340 for a name that is not there.
    void Remove(std::string_view name);
    std::shared_ptr<ControlExtender> Item(std::string_view name) const;  // null when absent
    size_t Count() const { return items_.size(); }
    void Clear() { items_.clear(); }

private:
    Element& owner_;
    std::vector<std::shared_ptr<ControlExtender>> items_;
};

}  // namespace forms
