// The standard controls: picture box, label, image, combo box, text box, buttons, frame, scroll bar, timer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/Control.h"

namespace forms {

// A container with a window of its own: it takes the focus and the mouse capture, shows a picture at its
// top-left, and is painted by its Paint event on top of its background.
class PictureBox : public Control {
public:
    PictureBox();
    ~PictureBox() override;
    std::string_view TypeName() const override { return "PictureBox"; }
    bool IsContainer() const override { return true; }
    bool CanFocus() const override { return true; }

    const forms::Picture& Picture() const { return picture_; }
    void SetPicture(forms::Picture picture);
    // 0 none (the default here), 1 fixed single: a two-pixel sunken edge inside the control.
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);
    double ScaleWidth() const override;
    double ScaleHeight() const override;
    win32::RECT Frame() const override;

    // Clears the drawing: background colour and picture.
    void Cls();
    // The device context the picture box keeps for its window (0 before its form is loaded).
    win32::HDC hDC();

protected:
    bool HasWindow() const override { return true; }
    bool RaisesResize() const override { return true; }
    bool RaisesPaint() const override { return true; }
    void Erase() override;
    std::optional<win32::LRESULT> Message(win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp) override;

private:
    forms::Picture picture_;
    int borderStyle_ = 0;
    win32::HDC ownDC_ = 0;
};

// Text without a window of its own: mouse moves reach it only while the pointer is over it, or while a
// button pressed on it is held.
class Label : public Control {
public:
    Label();
    std::string_view TypeName() const override { return "Label"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    int BackStyle() const { return backStyle_; }
    void SetBackStyle(int style);
    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment);

private:
    void FitText();
    std::string caption_;
    bool autoSize_ = false;
    int backStyle_ = vbOpaque;
    int alignment_ = vbLeftJustify;
};

// A windowless picture; without Stretch it takes the picture's own size.
class Image : public Control {
public:
    std::string_view TypeName() const override { return "Image"; }
    const forms::Picture& Picture() const { return picture_; }
    void SetPicture(forms::Picture picture);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);

private:
    void FitPicture();
    forms::Picture picture_;
    bool stretch_ = false;
};

class ComboBox : public Control {
public:
    ComboBox();
    std::string_view TypeName() const override { return "ComboBox"; }
    bool CanFocus() const override { return true; }

    // 0 drop-down combo (editable text), 2 drop-down list (text is the chosen item).
    int Style() const { return style_; }
    void SetStyle(int style);
    // At the end, or at index (error 5 outside 0..ListCount).
    void AddItem(std::string item, std::optional<int> index = std::nullopt);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int index) const;
    int32_t ItemData(int index) const;
    void SetItemData(int index, int32_t data);
    // The index of the item added last, -1 after Clear.
    int NewIndex() const { return newIndex_; }
    int ListIndex() const { return listIndex_; }
    // Selects an item (-1 none); a change raises Click. Outside -1..ListCount-1 is error 380.
    void SetListIndex(int index);
    std::string Text() const;
    void SetText(std::string text);
    // The open list's height in pixels (the window's height when someone sizes it through the window API).
    int32_t DropDownHeight() const { return dropDownHeight_; }
    void SetDropDownHeight(int32_t pixels);

    std::function<void()> OnChange;

protected:
    bool HasWindow() const override { return true; }
    std::optional<win32::LRESULT> Message(win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp) override;

private:
    struct Item {
        std::string text;
        int32_t data = 0;
    };
    const Item& At(int index) const;
    std::vector<Item> items_;
    int listIndex_ = -1;
    int newIndex_ = -1;
    int style_ = 0;
    std::string editText_;
    int32_t dropDownHeight_ = 0;
};

class TextBox : public Control {
public:
    TextBox();
    std::string_view TypeName() const override { return "TextBox"; }
    bool CanFocus() const override { return true; }

    const std::string& Text() const { return text_; }
    // A change raises Change.
    void SetText(std::string text);
    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment);
    bool Locked() const { return locked_; }
    void SetLocked(bool on) { locked_ = on; }
    // A password box shows this character once for each character typed; empty shows the text itself.
    const std::string& PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(std::string c);
    // What the box shows: the text, or the password character repeated.
    std::string DisplayText() const;
    void TypedChar(int keyAscii) override;

    std::function<void()> OnChange;

protected:
    bool HasWindow() const override { return true; }

private:
    std::string text_;
    int alignment_ = vbLeftJustify;
    bool locked_ = false;
    std::string passwordChar_;
};

class CommandButton : public Control {
public:
    CommandButton();
    std::string_view TypeName() const override { return "CommandButton"; }
    bool CanFocus() const override { return true; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    // Setting True clicks the button.
    void SetValue(bool value);

protected:
    bool HasWindow() const override { return true; }

private:
    std::string caption_;
};

// Option buttons of one container exclude each other; choosing one (by the user or by Value = True)
// clears the others and raises Click.
class OptionButton : public Control {
public:
    OptionButton();
    std::string_view TypeName() const override { return "OptionButton"; }
    bool CanFocus() const override { return true; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool Value() const { return value_; }
    void SetValue(bool value);
    void Click() override;

protected:
    bool HasWindow() const override { return true; }

private:
    std::string caption_;
    bool value_ = false;
};

class Frame : public Control {
public:
    Frame();
    std::string_view TypeName() const override { return "Frame"; }
    bool IsContainer() const override { return true; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

protected:
    bool HasWindow() const override { return true; }

private:
    std::string caption_;
};

class VScrollBar : public Control {
public:
    VScrollBar();
    std::string_view TypeName() const override { return "VScrollBar"; }
    bool CanFocus() const override { return true; }

    int Value() const { return value_; }
    // A change raises Change; outside Min..Max is error 380.
    void SetValue(int value);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int v);
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int v);
    // The user drags the thumb to a value: Scroll, then Change when the value differs.
    void DragTo(int value);

    std::function<void()> OnChange;
    std::function<void()> OnScroll;

protected:
    bool HasWindow() const override { return true; }

private:
    int value_ = 0, min_ = 0, max_ = 32767, smallChange_ = 1, largeChange_ = 1;
};

// Ticks every Interval milliseconds of vb::Clock while enabled and its form is loaded (DoEvents fires it).
class Timer : public Control {
public:
    Timer();
    ~Timer() override;
    std::string_view TypeName() const override { return "Timer"; }
    bool Hittable() const override { return false; }

    int32_t Interval() const { return interval_; }
    // 0 stops the timer; outside 0..65535 is error 380. A new interval starts counting afresh.
    void SetInterval(int32_t ms);
    // Enabling a stopped timer starts counting afresh.
    void SetEnabled(bool on) override;

    std::function<void()> OnTimer;

private:
    void Restart();
    int32_t interval_ = 0;
    long long nextDue_ = 0;  // microseconds of the clock
    bool running_ = false;   // its handler is on the stack: it does not tick again meanwhile
    friend class Runtime;
};

// The clock's current moment in microseconds.
long long ClockMicros();

}  // namespace forms
