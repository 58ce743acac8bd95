// The standard controls.
#include "forms/Controls.h"

#include <cmath>

#include "forms/Form.h"
#include "forms/Runtime.h"
#include "forms/TextMetrics.h"
#include "runtime/Clock.h"
#include "runtime/Error.h"
#include "runtime/Strings.h"
#include "win32/Gdi.h"
#include "win32/System.h"

namespace forms {

// Treats the clock's serial value as days: multiplying by 86400 seconds and then by 1e6 gives
// microseconds, so a serial of 0.5 becomes 43,200,000,000, rounded to the nearest whole
// microsecond.
long long ClockMicros() {
    return std::llround(vb::Clock::Now().serial * 86400.0 * 1e6);
}

// ---- PictureBox

PictureBox::PictureBox() {
    backColor_ = vbButtonFace;
}

// Frees the device context only if hDC created one and WM_DESTROY has not already released it.
PictureBox::~PictureBox() {
    if (ownDC_) win32::DeleteOwnDC(ownDC_);
}

void PictureBox::SetPicture(forms::Picture picture) {
    // Invalidate follows the change notice so that the next paint blits the new picture.
    picture_ = std::move(picture);
    Changed("Picture");
    Invalidate();
}

void PictureBox::SetBorderStyle(int style) {
    // Only 0 and 1 are accepted, and a bad value raises before any state changes; SyncWindow runs
    // before the notice so the window's style already matches when listeners hear of it.
    if (style != 0 && style != 1) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    borderStyle_ = style;
    SyncWindow();
    Changed("BorderStyle");
}

win32::RECT PictureBox::Frame() const {
    // The inset is in pixels on each side, so style 1 takes 4 pixels from the width and 4 from the
    // height.
    return borderStyle_ ? win32::RECT{2, 2, 2, 2} : win32::RECT{};
}

double PictureBox::ScaleWidth() const {
    // Subtracts the border in twips and clamps at zero, so a control narrower than its own border
    // reports 0 rather than a negative width.
    return std::max(0.0, width_ - ToTwips(Frame().left + Frame().right));
}
double PictureBox::ScaleHeight() const {
    return std::max(0.0, height_ - ToTwips(Frame().top + Frame().bottom));
}

void PictureBox::Erase() {
    Element::Erase();
    // The base erase paints the background first, then the picture is drawn at the top-left on top
    // of it; nothing is drawn without a surface or with an empty picture.
    if (win32::Surface* s = win32::Windows().SurfaceOf(hwnd_); s && picture_) s->Blit(picture_.Image(), 0, 0);
}

void PictureBox::Cls() {
    Erase();
    // Reported as a structural change rather than a property change.
    Changed("Cls", ChangeKind::Structure);
}

win32::HDC PictureBox::hDC() {
    // Created lazily on the first call once a window exists and cached after that; before the
    // window exists this returns 0.
    if (!ownDC_ && hwnd_) ownDC_ = win32::CreateOwnDC(hwnd_);
    return ownDC_;
}

std::optional<win32::LRESULT> PictureBox::Message(win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp) {
    // Releasing the DC here and zeroing it means a later hDC call builds a fresh one for a new
    // window, and the destructor will not delete it a second time.
    if (msg == win32::WM_DESTROY && ownDC_) {
        win32::DeleteOwnDC(ownDC_);
        ownDC_ = 0;
    }
    return Control::Message(msg, wp, lp);
}

// ---- Label

Label::Label() {
    backColor_ = vbButtonFace;
}

void Label::SetCaption(std::string caption) {
    // An identical caption returns early, so neither the notice nor the resize happens.
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed("Caption");
    FitText();
}

void Label::SetAutoSize(bool on) {
    // Turning AutoSize on resizes at once; turning it off keeps whatever size the label has.
    autoSize_ = on;
    Changed("AutoSize");
    FitText();
}

void Label::SetBackStyle(int style) {
    // Only the two back-style constants are accepted.
    if (style != vbTransparent && style != vbOpaque) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    backStyle_ = style;
    Changed("BackStyle");
}

void Label::SetAlignment(int alignment) {
    // Only 0 to 2 are accepted; anything else raises before the field changes.
    if (alignment < 0 || alignment > 2) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    alignment_ = alignment;
    Changed("Alignment");
}

void Label::FitText() {
    // Passes the caption's measured size in the current font to Move while keeping left and top.
    if (!autoSize_) return;
    auto [w, h] = TextSize(caption_, font_);
    Move(left_, top_, w, h);
}

// ---- Image

void Image::SetPicture(forms::Picture picture) {
    picture_ = std::move(picture);
    Changed("Picture");
    FitPicture();
}

void Image::SetStretch(bool on) {
    stretch_ = on;
    Changed("Stretch");
    FitPicture();
}

void Image::FitPicture() {
    // With Stretch the control keeps its size; an empty picture also leaves the size alone;
    // otherwise the picture's pixel size is converted to twips.
    if (stretch_ || !picture_) return;
    Move(left_, top_, ToTwips(picture_.PixelWidth()), ToTwips(picture_.PixelHeight()));
}

// ---- ComboBox

ComboBox::ComboBox() {
    backColor_ = vbWindowBackground;
    // The default height is 300 twips.
    height_ = 300;
}

void ComboBox::SetStyle(int style) {
    // Accepts 0 to 2; in this file only style 2 changes how Text and SetText behave.
    if (style < 0 || style > 2) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    style_ = style;
}

const ComboBox::Item& ComboBox::At(int index) const {
    // Shared bounds check for the indexed accessors, raising the invalid-property-value error
    // outside 0..ListCount-1.
    if (index < 0 || index >= ListCount()) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    return items_[static_cast<size_t>(index)];
}

void ComboBox::AddItem(std::string item, std::optional<int> index) {
    // With no index the item goes at the end; an index equal to ListCount is allowed and also
    // appends. Example: items A, B, C with B selected (1); AddItem("X", 1) inserts at 1, sets
    // NewIndex to 1 and shifts ListIndex to 2, so B stays selected.
    int at = index.value_or(ListCount());
    if (at < 0 || at > ListCount()) vb::Raise(vb::ErrNum::InvalidProcedureCall);
    items_.insert(items_.begin() + at, Item{std::move(item), 0});
    newIndex_ = at;
    if (listIndex_ >= at) ++listIndex_;
    Changed("List");
}

void ComboBox::RemoveItem(int index) {
    // Removing the selected item clears the selection to -1 without raising Click, and the edit
    // text is left as it was; removing an earlier item shifts the selection down, so a selection
    // of 2 becomes 1 after removing 0.
    if (index < 0 || index >= ListCount()) vb::Raise(vb::ErrNum::InvalidProcedureCall);
    items_.erase(items_.begin() + index);
    if (listIndex_ == index) {
        listIndex_ = -1;
    } else if (listIndex_ > index) {
        --listIndex_;
    }
    Changed("List");
}

void ComboBox::Clear() {
    // Resets the selection, NewIndex and the edit text without raising Click.
    items_.clear();
    listIndex_ = -1;
    newIndex_ = -1;
    editText_.clear();
    Changed("List");
}

const std::string& ComboBox::List(int index) const {
    return At(index).text;
}
int32_t ComboBox::ItemData(int index) const {
    return At(index).data;
}

void ComboBox::SetItemData(int index, int32_t data) {
    // At is called only for its bounds check; the write then goes through the non-const vector.
    At(index);
    items_[static_cast<size_t>(index)].data = data;
}

void ComboBox::SetListIndex(int index) {
    // Reselecting the current index returns without a notice or Click; a real item copies its text
    // into the edit text, while -1 leaves the edit text as it was.
    if (index < -1 || index >= ListCount()) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    if (index == listIndex_) return;
    listIndex_ = index;
    if (index >= 0) editText_ = items_[static_cast<size_t>(index)].text;
    Changed("ListIndex");
    Click();
}

std::string ComboBox::Text() const {
    // Style 2 reports the selected item's text, or an empty string with no selection; other styles
    // report the edit text.
    if (style_ == 2) return listIndex_ >= 0 ? items_[static_cast<size_t>(listIndex_)].text : std::string();
    return editText_;
}

void ComboBox::SetText(std::string text) {
    // The first item whose text matches exactly is selected through SetListIndex, so Click fires
    // only if the selection actually moves; text that matches no item raises error 383.
    if (style_ == 2) {
        // A list that cannot be edited takes only one of its items.
        for (int i = 0; i < ListCount(); ++i)
            if (items_[static_cast<size_t>(i)].text == text) return SetListIndex(i);
        vb::Raise(383, {}, "'Text' property is read-only");
    }
    // Editable styles raise OnChange only after a real change.
    if (text == editText_) return;
    editText_ = std::move(text);
    Changed("Text");
    if (OnChange) OnChange();
}

void ComboBox::SetDropDownHeight(int32_t pixels) {
    // Rejects negative heights; zero is allowed.
    if (pixels < 0) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    dropDownHeight_ = pixels;
    Changed("DropDownHeight");
}

std::optional<win32::LRESULT> ComboBox::Message(win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp) {
    // Returning 0 keeps Control::Message from also handling the move or size.
    if (msg == win32::WM_SIZE || msg == win32::WM_MOVE) {
        // Sized through the window API, a combo box takes the height as its open list's height and keeps
        // the height of its edit field; the width is its own.
        win32::RECT r = win32::Windows().Rect(hwnd_);
        // The high word of lp is the new height in pixels; WM_MOVE leaves the drop-down height
        // unchanged.
        if (msg == win32::WM_SIZE) SetDropDownHeight(static_cast<int32_t>((lp >> 16) & 0xFFFF));
        // Position and width come from the window in pixels converted to twips, while the height
        // stays height_.
        SetGeometry(ToTwips(r.left), ToTwips(r.top), ToTwips(r.width()), height_);
        return 0;
    }
    return Control::Message(msg, wp, lp);
}

// ---- TextBox

TextBox::TextBox() {
    backColor_ = vbWindowBackground;
}

void TextBox::SetText(std::string text) {
    // An identical text returns early, so Change fires only on a real change.
    if (text == text_) return;
    text_ = std::move(text);
    Changed("Text");
    if (OnChange) OnChange();
}

void TextBox::SetPasswordChar(std::string c) {
    // Only the first character counts, as in the original's property.
    c = vb::Left(c, 1);
    // The comparison is made after truncation, so setting "ab" when the char is already "a" does
    // nothing.
    if (c == passwordChar_) return;
    passwordChar_ = std::move(c);
    Changed("PasswordChar");
}

std::string TextBox::DisplayText() const {
    // Repeats the password character once for each unit that vb::Len counts in the text.
    if (passwordChar_.empty()) return text_;
    std::string shown;
    for (int32_t i = vb::Len(text_); i > 0; --i) shown += passwordChar_;
    return shown;
}

void TextBox::SetAlignment(int alignment) {
    if (alignment < 0 || alignment > 2) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    alignment_ = alignment;
    Changed("Alignment");
}

void TextBox::TypedChar(int keyAscii) {
    // A locked or disabled box ignores every key, including backspace.
    if (locked_ || !enabled_) return;
    if (keyAscii == vbKeyBack) {
        if (text_.empty()) return;
        // Remove one whole UTF-8 character.
        size_t cut = text_.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
        // cut starts at the last byte and steps back over continuation bytes (10xxxxxx) to the
        // lead byte. For "é", stored as C3 A9, cut moves from 1 to 0 and the text becomes empty.
        SetText(text_.substr(0, cut));
        return;
    }
    // Any other code below 32 is ignored.
    if (keyAscii < 32) return;
    std::string utf8;
    auto cp = static_cast<uint32_t>(keyAscii);
    // keyAscii is treated as a code point and encoded as 1 to 4 UTF-8 bytes. For 0xE9 the result
    // is 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
    if (cp < 0x80) {
        utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
        utf8 += static_cast<char>(0xC0 | (cp >> 6));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (cp >> 12));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (cp >> 18));
        utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // The character is always appended at the end of the text.
    SetText(text_ + utf8);
}

// ---- Buttons and frame

CommandButton::CommandButton() {
    backColor_ = vbButtonFace;
}

void CommandButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Changed("Caption");
}

void CommandButton::SetValue(bool value) {
    // False does nothing; true raises Click.
    if (value) Click();
}

OptionButton::OptionButton() {
    backColor_ = vbButtonFace;
}

void OptionButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Changed("Caption");
}

void OptionButton::SetValue(bool value) {
    // Clearing touches only this button and never raises Click.
    if (!value) {
        if (value_) {
            value_ = false;
            Changed("Value");
        }
        return;
    }
    bool was = value_;
    // Only OptionButton siblings in the same container that are currently set are cleared, and
    // each one notifies its own change; a button with no container clears nothing.
    if (container_)
        for (Control* c : container_->Children())
            if (auto* o = dynamic_cast<OptionButton*>(c); o && o != this && o->value_) {
                o->value_ = false;
                o->Changed("Value");
            }
    value_ = true;
    // Value is notified only if it was false, but OnClick fires every time, even when the button
    // was already chosen.
    if (!was) Changed("Value");
    if (OnClick) OnClick();
}

void OptionButton::Click() {
    // A user click goes through SetValue, so it clears the siblings as well.
    SetValue(true);
}

Frame::Frame() {
    backColor_ = vbButtonFace;
}

void Frame::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Changed("Caption");
}

// ---- VScrollBar

VScrollBar::VScrollBar() {
    // The default width is 255 twips.
    width_ = 255;
}

void VScrollBar::SetValue(int value) {
    // The range uses the smaller and larger of Min and Max, so Min 100 with Max 0 accepts 0
    // through 100.
    if (value < std::min(min_, max_) || value > std::max(min_, max_))
        vb::Raise(vb::ErrNum::InvalidPropertyValue);
    if (value == value_) return;
    value_ = value;
    Changed("Value");
    if (OnChange) OnChange();
}

void VScrollBar::SetMin(int v) {
    min_ = v;
    // Moves the value into range silently, with no Change. Example: value 5 and SetMin(10) with
    // Max 32767 gives 10.
    if (value_ < std::min(min_, max_)) value_ = std::min(min_, max_);
    Changed("Min");
}

void VScrollBar::SetMax(int v) {
    max_ = v;
    // Same silent clamp at the upper end.
    if (value_ > std::max(min_, max_)) value_ = std::max(min_, max_);
    Changed("Max");
}

void VScrollBar::SetSmallChange(int v) {
    // Steps below 1 are rejected.
    if (v < 1) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    smallChange_ = v;
    Changed("SmallChange");
}

void VScrollBar::SetLargeChange(int v) {
    if (v < 1) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    largeChange_ = v;
    Changed("LargeChange");
}

void VScrollBar::DragTo(int value) {
    // A drag clamps instead of raising. Scroll always fires, even when the value stays the same,
    // and Change follows it only if the value moved.
    value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    bool changes = value != value_;
    if (changes) {
        value_ = value;
        Changed("Value");
    }
    if (OnScroll) OnScroll();
    if (changes && OnChange) OnChange();
}

// ---- Timer

Timer::Timer() {
    visible_ = false;
    // The runtime keeps a reference from construction until the destructor removes it.
    TheRuntime().AddTimer(*this);
}

Timer::~Timer() {
    TheRuntime().RemoveTimer(*this);
}

void Timer::SetInterval(int32_t ms) {
    // Restart resets the due time even when the interval is 0.
    if (ms < 0 || ms > 65535) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    interval_ = ms;
    Restart();
    Changed("Interval");
}

void Timer::SetEnabled(bool on) {
    bool was = enabled_;
    Control::SetEnabled(on);
    // was is read before the base call, so only a false-to-true change restarts counting;
    // re-enabling a running timer keeps its schedule.
    if (on && !was) Restart();
}

void Timer::Restart() {
    // The interval is widened before the multiplication; an interval of 250 makes the timer due
    // 250,000 microseconds from now.
    nextDue_ = ClockMicros() + static_cast<long long>(interval_) * 1000;
}

}  // namespace forms
