// Arrays of like controls under one name, with elements loaded and unloaded at run time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "forms/Control.h"
#include "runtime/Error.h"

namespace forms {

// Elements by index. Design elements (Design(i)) exist from the start and cannot be unloaded; Load(n) makes
// element n at run time with element 0's look (font, colours, size, place, alignment, caption, pointer),
// hidden, in the same container and in front. The array's events pass the element's index.
template <class T>
class ControlArray {
public:
    explicit ControlArray(std::string name) : name_(std::move(name)) {}
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    // A design element (in the form's design code).
    T& Design(int index) {
        // An index already present raises; design_ remembers the index so Unload refuses it and
        // UnloadRunTime keeps it.
        if (items_.count(index)) vb::Raise(FormErr::ObjectAlreadyLoaded, {}, "Object already loaded");
        T& e = Make(index);
        design_[index] = true;
        return e;
    }

    // Error 340 for an index that has no element.
    T& operator[](int index) const {
        auto it = items_.find(index);
        if (it == items_.end())
            vb::Raise(FormErr::ElementDoesNotExist, {},
                      "Control array element '" + std::to_string(index) + "' doesn't exist");
        return *it->second;
    }
    bool Exists(int index) const { return items_.count(index) != 0; }
    // The map is ordered, so these are the lowest and highest keys; gaps are allowed, e.g.
    // elements 0 and 3 give LBound 0, UBound 3 and Count 2, and an empty array gives 0 and -1.
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    int Count() const { return static_cast<int>(items_.size()); }

    void Load(int index) {
        if (index < 0 || index > 32767)
            vb::Raise(FormErr::ElementDoesNotExist, {}, "Invalid control array index");
        if (items_.count(index)) vb::Raise(FormErr::ObjectAlreadyLoaded, {}, "Object already loaded");
        // The lowest-index element is the model; with no elements, operator[] raises before
        // anything is made.
        T& model = (*this)[LBound()];
        T& e = Make(index);
        CopyLook(model, e);
        // Hidden before SetContainer, so any window made there starts hidden; the new element
        // starts at zero size, so the Move can already raise the array's Resize for this index.
        e.SetVisible(false);
        if (model.Container()) e.SetContainer(*model.Container());
        e.Move(model.Left(), model.Top(), model.Width(), model.Height());
    }

    void Unload(int index) {
        (*this)[index];
        if (design_.count(index))
            vb::Raise(FormErr::CantUnloadDesignElement, {}, "Can't unload controls created at design time");
        items_.erase(index);
    }

    // Removes every element loaded at run time (the form's unload does this).
    void UnloadRunTime() {
        // erase returns the next iterator, so design elements are stepped over and the rest
        // removed in one pass.
        for (auto it = items_.begin(); it != items_.end();)
            it = design_.count(it->first) ? std::next(it) : items_.erase(it);
    }

    template <class F>
    void ForEach(F&& f) const {
        // Elements come in ascending index order.
        for (const auto& [i, e] : items_) f(i, *e);
    }

    std::function<void(int Index)> OnClick;
    std::function<void(int Index)> OnDblClick;
    std::function<void(int Index, int Button, int Shift, float X, float Y)> OnMouseDown;
    std::function<void(int Index, int Button, int Shift, float X, float Y)> OnMouseMove;
    std::function<void(int Index, int Button, int Shift, float X, float Y)> OnMouseUp;
    std::function<void(int Index)> OnResize;
    std::function<void(int Index)> OnPaint;
    std::function<void(int Index)> OnGotFocus;
    std::function<void(int Index)> OnLostFocus;

private:
    // Each element's events forward to the array's handlers with its index, read at event time, so
    // handlers may be set after Load; the lambdas capture this, which stays valid because the
    // array can be neither copied nor moved. Key events are not forwarded.
    T& Make(int index) {
        auto e = std::make_unique<T>();
        e->SetName(name_);
        static_cast<Control&>(*e).index_ = index;
        e->OnClick = [this, index] {
            if (OnClick) OnClick(index);
        };
        e->OnDblClick = [this, index] {
            if (OnDblClick) OnDblClick(index);
        };
        e->OnMouseDown = [this, index](int b, int s, float x, float y) {
            if (OnMouseDown) OnMouseDown(index, b, s, x, y);
        };
        e->OnMouseMove = [this, index](int b, int s, float x, float y) {
            if (OnMouseMove) OnMouseMove(index, b, s, x, y);
        };
        e->OnMouseUp = [this, index](int b, int s, float x, float y) {
            if (OnMouseUp) OnMouseUp(index, b, s, x, y);
        };
        e->OnResize = [this, index] {
            if (OnResize) OnResize(index);
        };
        e->OnPaint = [this, index] {
            if (OnPaint) OnPaint(index);
        };
        e->OnGotFocus = [this, index] {
            if (OnGotFocus) OnGotFocus(index);
        };
        e->OnLostFocus = [this, index] {
            if (OnLostFocus) OnLostFocus(index);
        };
        T& ref = *e;
        items_[index] = std::move(e);
        return ref;
    }

    static void CopyLook(const T& from, T& to) {
        to.SetFont(from.Font());
        to.SetBackColor(from.BackColor());
        to.SetForeColor(from.ForeColor());
        to.SetMousePointer(from.MousePointer());
        to.SetMouseIcon(from.MouseIcon());
        // Each requires-expression drops, at compile time, a property the type lacks; visibility,
        // enabled state, tag and tooltip are never copied.
        if constexpr (requires { to.SetAlignment(from.Alignment()); }) to.SetAlignment(from.Alignment());
        if constexpr (requires { to.SetBackStyle(from.BackStyle()); }) to.SetBackStyle(from.BackStyle());
        if constexpr (requires { to.SetStretch(from.Stretch()); }) to.SetStretch(from.Stretch());
        if constexpr (requires { to.SetPicture(from.Picture()); }) to.SetPicture(from.Picture());
        if constexpr (requires { to.SetCaption(from.Caption()); }) to.SetCaption(from.Caption());
        if constexpr (requires { to.SetAutoSize(from.AutoSize()); }) to.SetAutoSize(from.AutoSize());
    }

    std::string name_;
    std::map<int, std::unique_ptr<T>> items_;
    // Only the keys matter; every stored value is true.
    std::map<int, bool> design_;
};

}  // namespace forms
