// Painted surfaces and text boxes of the desktop view.
#include "view/qt/Widgets.h"

#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <map>

#include "forms/App.h"
#include "forms/Composition.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "runtime/Error.h"
#include "view/qt/Desktop.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace view {

// Copies the surface into an RGB32 image row by row. A COLORREF keeps red in its low byte, green
// in the next and blue in the third, so 0x00FF8000 becomes red 0, green 128, blue 255.
QImage ToImage(const win32::Surface& surface) {
    QImage image(surface.Width(), surface.Height(), QImage::Format_RGB32);
    const auto& pixels = surface.Pixels();
    for (int32_t y = 0; y < surface.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < surface.Width(); ++x) {
            // The row is widened to size_t before multiplying, so the row-major index is computed
            // in size_t rather than int.
            win32::COLORREF c = pixels[static_cast<size_t>(y) * surface.Width() + x];
            line[x] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                           static_cast<int>((c >> 16) & 0xFF));
        }
    }
    return image;
}

namespace {

// Passes the stored value through ResolveColor first, then splits the bytes in the same order as
// ToImage.
QColor ColourOf(uint32_t stored) {
    win32::COLORREF c = win32::ResolveColor(stored);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

QColor Sys(int index) {
    win32::COLORREF c = win32::GetSysColor(index);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Combines every button held into one mask for move events. ButtonOf reports the single button
// that changed.
int ButtonsOf(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? forms::vbLeftButton : 0) |
           (buttons & Qt::RightButton ? forms::vbRightButton : 0) |
           (buttons & Qt::MiddleButton ? forms::vbMiddleButton : 0);
}

// A cursor made from a model picture, once per picture.
QCursor CursorOf(const forms::Picture& icon) {
    // Cursors are cached for the life of the program and keyed only by Source(). A later picture
    // with the same source gets the first cursor, even if its image differs.
    static std::map<std::string, QCursor> made;
    auto it = made.find(icon.Source());
    if (it != made.end()) return it->second;
    QCursor cursor(QPixmap::fromImage(ToImage(icon.Image())), icon.HotSpot().x, icon.HotSpot().y);
    made.emplace(icon.Source(), cursor);
    return cursor;
}

}  // namespace

// Qt's codes for A–Z and 0–9 are passed through unchanged. Function keys are offset from vbKeyF1,
// so F5 gives vbKeyF1 + 4. Any key not listed returns 0, which keyPressEvent takes as "send no
// KeyDown".
int KeyCodeOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // the same codes
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return forms::vbKeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return forms::vbKeyBack;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter: return forms::vbKeyReturn;
        case Qt::Key_Shift: return 16;
        case Qt::Key_Control: return 17;
        case Qt::Key_Alt: return 18;
        case Qt::Key_Escape: return forms::vbKeyEscape;
        case Qt::Key_Space: return 32;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Delete: return 46;
        default: return 0;
    }
}

int ShiftOf(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? forms::vbShiftMask : 0) |
           (modifiers & Qt::ControlModifier ? forms::vbCtrlMask : 0) |
           (modifiers & Qt::AltModifier ? forms::vbAltMask : 0);
}

// Any button other than right or middle is reported as left, including no button at all.
int ButtonOf(Qt::MouseButton button) {
    return button == Qt::RightButton ? forms::vbRightButton
           : button == Qt::MiddleButton ? forms::vbMiddleButton
                                        : forms::vbLeftButton;
}

// ---- Painted surfaces

SurfaceWidget::SurfaceWidget(Desktop& desktop, forms::Element& element, QWidget* parent)
    : QWidget(parent), desktop_(desktop), element_(&element) {
    // Mouse tracking delivers moves with no button held, so the cursor can follow hover. The
    // opaque-paint attribute matches paintEvent, which fills the whole rectangle. With NoFocus,
    // clicks never take keyboard focus.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

// Only flags and schedules a paint, so several calls before one paint cost a single composition.
void SurfaceWidget::MarkDirty() {
    dirty_ = true;
    update();
}

// Compares the window's current draw stamp with the one saved by Recompose. It is false once the
// element is forgotten or has no window.
bool SurfaceWidget::DrawnSince() const {
    return element_ && element_->hWnd() && win32::Windows().DrawStamp(element_->hWnd()) != stamp_;
}

// Forms get no offset; other elements are offset by the left and top of their Frame.
QPoint SurfaceWidget::InnerOffset() const {
    if (!element_ || element_->IsForm()) return {};
    win32::RECT f = element_->Frame();
    return {f.left, f.top};
}

// The flag is cleared even for a forgotten element, so paints stop retrying. The stamp is 0 when
// there is no window.
void SurfaceWidget::Recompose() {
    dirty_ = false;
    if (!element_) return;
    image_ = ToImage(forms::ComposeOwn(*element_));
    stamp_ = element_->hWnd() ? win32::Windows().DrawStamp(element_->hWnd()) : 0;
}

void SurfaceWidget::paintEvent(QPaintEvent*) {
    if (dirty_) Recompose();
    QPainter p(this);
    // The fill comes first, so the offset border and any area the image does not cover show the
    // back colour. A forgotten element falls back to the palette.
    p.fillRect(rect(), element_ ? ColourOf(element_->BackColor()) : palette().window().color());
    p.drawImage(InnerOffset(), image_);
    // A bordered picture box gets two nested rectangles. The -1 and -2 adjustments keep each
    // outline inside the widget, because a pen drawn rectangle reaches one pixel past its right
    // and bottom edges.
    if (auto* pic = dynamic_cast<forms::PictureBox*>(element_); pic && pic->BorderStyle()) {
        p.setPen(Sys(win32::COLOR_BTNSHADOW));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(Sys(win32::COLOR_3DDKSHADOW));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    } else if (auto* frame = dynamic_cast<forms::Frame*>(element_)) {
        p.setPen(Sys(win32::COLOR_BTNSHADOW));
        // The frame's outline starts 6 pixels down, so a caption drawn at the top sits across the
        // line.
        p.drawRect(QRect(0, 6, width() - 1, height() - 7));
        if (!frame->Caption().empty()) {
            QString caption = QString::fromStdString(frame->Caption());
            // The caption box starts 8 pixels in, at the top. It is cleared 2 pixels wider on each
            // side with the back colour, which hides the outline behind the text.
            QRect box = p.fontMetrics().boundingRect(caption).translated(8, 0);
            box.moveTop(0);
            p.fillRect(box.adjusted(-2, 0, 2, 0), ColourOf(frame->BackColor()));
            p.setPen(ColourOf(frame->ForeColor()));
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, caption);
        }
    }
}

// An hourglass on Screen wins over everything. Next comes the element under the point, whose
// custom icon is used only when MouseIcon is set. Otherwise the cursor is unset and inherited.
void SurfaceWidget::UpdateCursor(float x, float y) {
    if (!element_) return;
    forms::Element* under = forms::TheRuntime().ElementAt(*element_, x, y);
    if (forms::Screen().MousePointer() == forms::vbHourglass ||
        (under && under->MousePointer() == forms::vbHourglass)) {
        setCursor(Qt::WaitCursor);
    } else if (under && under->MousePointer() == forms::vbCustom && under->MouseIcon()) {
        setCursor(CursorOf(under->MouseIcon()));
    } else {
        unsetCursor();
    }
}

void SurfaceWidget::Post(Mouse kind, QMouseEvent* event) {
    if (!element_) return;
    // Pixels are taken relative to the inner area, then converted to twips for the model's
    // hit-testing.
    QPoint at = event->position().toPoint() - InnerOffset();
    auto x = static_cast<float>(forms::ToTwips(at.x())), y = static_cast<float>(forms::ToTwips(at.y()));
    const int shift = ShiftOf(event->modifiers());
    switch (kind) {
        case Mouse::Down:
            forms::PostMouseDown(*element_, x, y, ButtonOf(event->button()), shift);
            break;
        case Mouse::Up:
            forms::PostMouseUp(*element_, x, y, ButtonOf(event->button()), shift);
            break;
        case Mouse::Move:
            forms::PostMouseMove(*element_, x, y, ButtonsOf(event->buttons()), shift);
            break;
    }
    // Pump runs the model's handlers, which may Forget this widget, so element_ is checked again
    // before the cursor is updated.
    desktop_.Pump();
    if (element_) UpdateCursor(x, y);
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
    Post(Mouse::Down, event);
}
void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    Post(Mouse::Up, event);
}
void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
    Post(Mouse::Move, event);
}
void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Unlike Post, a double click leaves the cursor as it is after pumping.
    if (!element_) return;
    QPoint at = event->position().toPoint() - InnerOffset();
    forms::PostMouseDblClick(*element_, static_cast<float>(forms::ToTwips(at.x())),
                             static_cast<float>(forms::ToTwips(at.y())), ButtonOf(event->button()),
                             ShiftOf(event->modifiers()));
    desktop_.Pump();
}

// ---- Text boxes

TextBoxWidget::TextBoxWidget(Desktop& desktop, forms::Element& element, QWidget* parent)
    : QLineEdit(parent), desktop_(desktop), element_(&element) {}

void TextBoxWidget::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    auto* c = dynamic_cast<forms::Control*>(element_);
    // Only when the model's focus differs, so focus the model gives itself does not trigger a
    // second SetFocus or pump. An error from SetFocus is swallowed and the model's focus stays
    // where it was.
    if (c && forms::TheRuntime().Focus() != c) {
        desktop_.Guard([&] {
            try {
                c->SetFocus();
            } catch (const vb::Error&) {  // the model keeps its focus where it cannot move it
            }
        });
        desktop_.Pump();
    }
}

void TextBoxWidget::keyPressEvent(QKeyEvent* event) {
    if (!element_) return QLineEdit::keyPressEvent(event);
    if (int code = KeyCodeOf(event->key())) {
        forms::PostKeyDown(code, ShiftOf(event->modifiers()));
        // KeyDown handlers run before typing, and may Forget the widget. If they do, the key is
        // dropped.
        desktop_.Pump();
        if (!element_) return;
    }
    // The characters the key types, and the control keys that reach KeyPress as characters.
    std::u32string typed;
    switch (event->key()) {
        case Qt::Key_Backspace: typed = U"\b"; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: typed = U"\r"; break;
        case Qt::Key_Escape: typed = U"\x1b"; break;
        default:
            // Without Ctrl or Alt, printable characters from the key's text are kept and control
            // characters below 0x20 are dropped. Ctrl and Alt combinations type nothing and go
            // straight to the line edit.
            if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                for (char32_t ch : event->text().toStdU32String())
                    if (ch >= 0x20) typed += ch;
    }
    // Keys that type nothing, such as arrows, go to the line edit unchanged.
    if (typed.empty()) return QLineEdit::keyPressEvent(event);
    std::u32string let;
    for (char32_t ch : typed) {
        int ascii = static_cast<int>(ch);
        // Each character passes through KeyPress, and 0 means refused. For example, if 'a' comes
        // back as 'A', let differs from typed and the manual path below types 'A'.
        desktop_.Guard([&] { ascii = forms::TheRuntime().FilterKeyPress(ascii); });
        if (ascii != 0) let += static_cast<char32_t>(ascii);
    }
    // When nothing was refused or changed, the line edit handles the key itself.
    if (let == typed) return QLineEdit::keyPressEvent(event);
    // Refused or changed by the model: type what it let through instead.
    for (char32_t ch : let) {
        // On this path, backspace is carried out, while other control characters such as "\r" or
        // escape are dropped. textEdited is emitted after every inserted character.
        if (ch == U'\b') {
            backspace();
        } else if (ch >= 0x20) {
            insert(QString::fromStdU32String(std::u32string(1, ch)));
            Q_EMIT textEdited(text());
        }
    }
}

void TextBoxWidget::inputMethodEvent(QInputMethodEvent* event) {
    // Pure preedit updates pass through untouched. Only committed text is filtered.
    if (!element_ || event->commitString().isEmpty()) return QLineEdit::inputMethodEvent(event);
    std::u32string let;
    for (char32_t ch : event->commitString().toStdU32String()) {
        int ascii = static_cast<int>(ch);
        desktop_.Guard([&] { ascii = forms::TheRuntime().FilterKeyPress(ascii); });
        // Unlike keyPressEvent, refused characters and any result below 0x20, backspace included,
        // are dropped. The preedit and the replacement range are kept.
        if (ascii >= 0x20) let += static_cast<char32_t>(ascii);
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(QString::fromStdU32String(let), event->replacementStart(),
                             event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

}  // namespace view
