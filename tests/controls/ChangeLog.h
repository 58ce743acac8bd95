// Records what the controls tell the forms runtime's observers, as a desktop view would hear it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/Control.h"

namespace controls::test {

class ChangeLog final : public forms::Observer {
public:
    explicit ChangeLog(const forms::Element& watched) : watched_(watched) {}
    void OnChange(forms::Element& element, forms::ChangeKind, std::string_view what) override {
        if (&element == &watched_) changes.emplace_back(what);
    }
    bool Saw(std::string_view what) const {
        for (const auto& c : changes)
            if (c == what) return true;
        return false;
    }
    std::vector<std::string> changes;

private:
    const forms::Element& watched_;
    forms::Observation observation_{*this};
};

}  // namespace controls::test
