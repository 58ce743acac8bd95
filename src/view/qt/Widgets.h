// The widgets of the view that are more than a configured Qt widget: painted surfaces and text boxes whose
// keys pass the model's key handling first.
#pragma once

#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <cstdint>

#include "forms/Control.h"

namespace view {

class Desktop;

// Pixels the model drew: a window's own raster plus its windowless labels and images. Recomposed only when
// the model changed it; the mouse goes to the model's own hit-testing in twips.
class SurfaceWidget final : public QWidget {
public:
    SurfaceWidget(Desktop& desktop, forms::Element& element, QWidget* parent);

    forms::Element* Element() const { return element_; }
    // The element is gone: the widget shows what it had until the view removes it, and takes no input.
    void Forget() { element_ = nullptr; }
    // Recompose at the next paint.
    void MarkDirty();
    // Whether drawing reached the model's window since the last composition.
    bool DrawnSince() const;
    // The model's pixel offset of the inner area (a picture box's border).
    QPoint InnerOffset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Recompose();
    void UpdateCursor(float x, float y);
    enum class Mouse { Down, Up, Move };
    void Post(Mouse kind, QMouseEvent* event);

    Desktop& desktop_;
    forms::Element* element_;
    QImage image_;
    bool dirty_ = true;
    uint64_t stamp_ = 0;
};

// A text box: KeyDown and KeyPress go through the model before the line edit types; committed text of an
// input method passes the same KeyPress handling character by character.
class TextBoxWidget final : public QLineEdit {
public:
    TextBoxWidget(Desktop& desktop, forms::Element& element, QWidget* parent);
    void Forget() { element_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    Desktop& desktop_;
    forms::Element* element_;
};

// The model's key code for a Qt key (0 when the model has none) and the shift state of the modifiers.
int KeyCodeOf(int qtKey);
int ShiftOf(Qt::KeyboardModifiers modifiers);
int ButtonOf(Qt::MouseButton button);
// A model picture as a Qt image.
QImage ToImage(const win32::Surface& surface);

}  // namespace view
