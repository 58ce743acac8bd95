// The status bar: panels addressed by key or by 1-based position, each with text, tooltip and look, and
// clicks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/Event.h"
#include "controls/ControlBase.h"
#include "win32/Surface.h"

namespace controls {

// Alignment of a panel's text.
inline constexpr int32_t PanelLeft = 0;
inline constexpr int32_t PanelCenter = 1;
inline constexpr int32_t PanelRight = 2;

// Bevel of a panel.
inline constexpr int32_t BevelNone = 0;
inline constexpr int32_t BevelInset = 1;
inline constexpr int32_t BevelRaised = 2;

class StatusBar;

class Panel final : public Object {
public:
    Panel();
    std::string ClassName() const override { return "Panel"; }

    const std::string& Key() const { return key_; }
    // The position in its status bar, from 1; 0 once removed.
    int32_t Index() const;

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(std::string text);
    // Twips.
    double Width() const { return width_; }
    void SetWidth(double width);
    int32_t Alignment() const { return alignment_; }
    void SetAlignment(int32_t alignment);
    int32_t Bevel() const { return bevel_; }
    void SetBevel(int32_t bevel);

private:
    friend class Panels;
    void Changed(std::string_view what);

    StatusBar* owner_ = nullptr;
    std::string key_;
    std::string text_;
    std::string toolTip_;
    double width_ = 1440;
    int32_t alignment_ = PanelLeft;
    int32_t bevel_ = BevelInset;
};

// Keys compare without regard to case; an empty key is no key.
class Panels final : public Object {
public:
    explicit Panels(StatusBar& owner);
    ~Panels() override { Detach(); }
    std::string ClassName() const override { return "Panels"; }

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // A new panel before position `before` (1..Count + 1), at the end when not given. A key already used is
    // error 457, a position outside error 9.
    std::shared_ptr<Panel> Add(std::string key = {}, std::string text = {},
                               std::optional<int32_t> before = std::nullopt);
    void Remove(int32_t index);
    void Remove(std::string_view key);
    // By position from 1 or by key; error 9 for one that is not there.
    std::shared_ptr<Panel> Item(int32_t index) const;
    std::shared_ptr<Panel> Item(std::string_view key) const;
    // By a number (position) or a text (key), as late-bound callers give it.
    std::shared_ptr<Panel> ItemOf(const vb::Variant& indexOrKey) const;
    // 0 when the panel is not in this collection.
    int32_t IndexOf(const Panel& panel) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    friend class StatusBar;
    // The status bar is gone; the panels may still be held by whoever asked for them.
    void Detach();
    void Changed();
    int32_t KeyIndex(std::string_view key) const;  // 0 when absent
    StatusBar* owner_;
    std::vector<std::shared_ptr<Panel>> items_;
};

class StatusBar final : public ControlBase {
public:
    StatusBar();
    ~StatusBar() override { panels_->Detach(); }
    std::string_view TypeName() const override { return "StatusBar"; }
    std::string ClassName() const override { return "StatusBar"; }

    controls::Panels& Panels() { return *panels_; }
    const controls::Panels& Panels() const { return *panels_; }

    // A click of the user on a panel: raises PanelClick with it.
    void ClickPanel(const vb::Variant& indexOrKey);
    com::Event<const std::shared_ptr<Panel>&> PanelClick;

    // The panels' rectangles across a surface of that height, left to right at their widths (edges rounded
    // from the running total in twips); a panel of no width has an empty one.
    std::vector<win32::RECT> PanelRects(int32_t height) const;
    // Draws the panels over the whole surface: each with its bevel (inset: shadow above and left, light below
    // and right; raised: the other way round) and its text aligned inside, clipped to the panel.
    void Draw(win32::Surface& surface) const;

protected:
    void Erase() override;

private:
    friend class Panels;
    friend class Panel;
    // A panel changed: observers hear what, and the bar repaints.
    void PanelChanged(std::string_view what);

    std::shared_ptr<controls::Panels> panels_;
};

}  // namespace controls
