// Composing a form and its controls into one image.
#include "forms/Composition.h"

#include <algorithm>

#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Hosting.h"
#include "forms/Runtime.h"
#include "win32/System.h"

namespace forms {
namespace {

using win32::COLORREF;
using win32::RECT;
using win32::Surface;

// A colour no control draws: what stays of it in a scratch image is transparent.
constexpr COLORREF kKey = win32::RGB(255, 0, 254);

COLORREF Sys(int index) {
    return win32::GetSysColor(index);
}
COLORREF Colour(uint32_t stored) {
    return win32::ResolveColor(stored);
}

// One line of text inside a box, aligned, clipped to the box. With mnemonic the text is a caption whose "&"
// marks the access key: the key's character is underlined, as labels, buttons and menus show it.
void Text(Surface& s, const RECT& box, const std::string& text, COLORREF colour, int alignment,
          bool underline, bool middle, bool bold = false, bool mnemonic = false) {
    // Empty text or a box with no area draws nothing.
    if (text.empty() || box.width() <= 0 || box.height() <= 0) return;
    // The scratch image is exactly the size of the box, so text beyond it is clipped. Its key
    // colour drops out in the final Blit.
    Surface scratch(box.width(), box.height(), kKey);
    // For a caption the width is measured on the shown text, without the "&", so alignment uses
    // the visible width.
    int32_t w = Surface::TextWidth(mnemonic ? win32::ShowCaption(text).text : text);
    // For example, with a box 100 wide and text 40 wide, right alignment gives x=60, centre gives
    // 30 and left gives 0. Text wider than the box gives a negative x and is clipped.
    int32_t x = alignment == vbRightJustify ? box.width() - w
                : alignment == vbCenter     ? (box.width() - w) / 2
                                            : 0;
    int32_t y = middle ? (box.height() - Surface::kCellHeight) / 2 : 0;
    if (mnemonic)
        scratch.DrawCaption(x, y, text, colour, std::nullopt, bold);
    else
        scratch.DrawText(x, y, text, colour, std::nullopt, bold);
    // The underline is one pixel on the last row of the text cell and is as wide as the measured
    // text.
    if (underline)
        scratch.FillRect(RECT{x, y + Surface::kCellHeight - 1, x + w, y + Surface::kCellHeight}, colour);
    s.Blit(scratch, box.left, box.top, kKey);
}

// Two nested one-pixel frames are drawn: shadow outside and dark shadow inside.
void Sunken(Surface& s, const RECT& r) {
    s.FrameRect(r, Sys(win32::COLOR_BTNSHADOW));
    s.FrameRect(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, Sys(win32::COLOR_3DDKSHADOW));
}

}  // namespace

struct Composer {
    // The element's twip position and size are each converted to pixels, relative to its parent.
    static RECT RectOf(const Element& e) {
        int32_t l = ToPixels(e.left_), t = ToPixels(e.top_);
        return RECT{l, t, l + ToPixels(e.width_), t + ToPixels(e.height_)};
    }

    // The window's own pixels, without windowed children or MDI children.
    static Surface Own(Element& e) {
        // A window that has a painted surface is copied as is. Otherwise a blank surface in the
        // back colour and scale size is made.
        if (const Surface* own = e.hWnd() ? win32::Windows().SurfaceOf(e.hWnd()) : nullptr) return *own;
        return Surface(ToPixels(e.ScaleWidth()), ToPixels(e.ScaleHeight()), Colour(e.backColor_));
    }

    static Surface OwnWithWindowless(Element& e) {
        Surface out = Own(e);
        AddWindowless(out, e);
        return out;
    }

    static void AddWindowless(Surface& out, Element& e) {
        // Children are drawn in list order, so a later windowless child covers an earlier one.
        for (Control* c : e.children_)
            if (!c->HasWindow() && c->visible_ && c->Hittable()) Windowless(out, *c);
    }

    // The layers go in this order: own pixels, then the MDI client, then windowless children, then
    // windowed children. So a windowed control always covers windowless ones.
    static Surface Inner(Element& e) {
        Surface out = Own(e);
        if (auto* m = dynamic_cast<MDIForm*>(&e); m && m->ClientWindow()) {
            RECT area = win32::Windows().Rect(m->ClientWindow());
            Surface client(area.width(), area.height(), Sys(win32::COLOR_APPWORKSPACE));
            auto order = win32::Windows().Children(m->ClientWindow());
            // The client's children are walked in reverse, so the first one in the list is drawn
            // last, on top. Hidden windows and windows that are not forms are skipped.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                auto* child = dynamic_cast<Form*>(TheRuntime().FromWindow(*it));
                if (!child || !child->Visible()) continue;
                RECT r = win32::Windows().Rect(*it);
                client.Blit(Outer(*child), r.left, r.top);
            }
            out.Blit(client, area.left, area.top);
        }
        AddWindowless(out, e);
        for (Control* c : e.children_)
            if (c->HasWindow() && c->visible_) {
                RECT r = RectOf(*c);
                out.Blit(Outer(*c), r.left, r.top);
            }
        return out;
    }

    // Outer gives what the parent shows, including frames and borders. The checks run in order and
    // the first type that matches wins.
    static Surface Outer(Element& e) {
        RECT r = e.hWnd() ? win32::Windows().Rect(e.hWnd()) : RectOf(e);
        Surface out(r.width(), r.height(), Colour(e.backColor_));
        RECT all{0, 0, r.width(), r.height()};
        if (auto* f = dynamic_cast<Form*>(&e)) {
            RECT frame = f->Frame();
            // A positive frame top means a title bar exists. The whole surface is filled with the
            // border colour, then the bar is laid between the side frames.
            if (frame.top > 0) {
                bool active = TheRuntime().ActiveForm() == f || TheRuntime().ActiveTop() == f;
                out.Fill(Sys(win32::COLOR_ACTIVEBORDER));
                COLORREF caption = Sys(active ? win32::COLOR_ACTIVECAPTION : win32::COLOR_INACTIVECAPTION);
                RECT bar{frame.left, frame.left, r.width() - frame.right, frame.top};
                out.FillRect(bar, caption);
                Text(out, RECT{bar.left + 4, bar.top, bar.right, bar.bottom}, f->Caption(),
                     Sys(win32::COLOR_CAPTIONTEXT), vbLeftJustify, false, true);
            }
            out.Blit(Inner(e), frame.left, frame.top);
            return out;
        }
        if (auto* p = dynamic_cast<PictureBox*>(&e)) {
            RECT frame = p->Frame();
            out.Blit(Inner(e), frame.left, frame.top);
            if (p->BorderStyle()) Sunken(out, all);
            return out;
        }
        if (auto* fr = dynamic_cast<Frame*>(&e)) {
            out.Blit(Inner(e), 0, 0);
            // The line starts at y 6, across the middle of the 12-pixel caption. The patch from x
            // 6 to 10+w hides the line behind the text, which starts at x 8.
            out.FrameRect(RECT{0, 6, r.width(), r.height()}, Sys(win32::COLOR_BTNSHADOW));
            int32_t w = Surface::TextWidth(win32::ShowCaption(fr->Caption()).text);
            if (w > 0) {
                out.FillRect(RECT{6, 0, 10 + w, 12}, Colour(e.backColor_));
                Text(out, RECT{8, 0, 8 + w, 12}, fr->Caption(), Colour(e.foreColor_), vbLeftJustify, false,
                     false, e.font_.Bold, true);
            }
            return out;
        }
        if (dynamic_cast<ControlExtender*>(&e)) {
            out.Blit(Inner(e), 0, 0);
            return out;
        }
        if (auto* t = dynamic_cast<TextBox*>(&e)) {
            out.FrameRect(all, Sys(win32::COLOR_BTNSHADOW));
            Text(out, RECT{3, 0, r.width() - 3, r.height()}, t->DisplayText(), Colour(e.foreColor_),
                 t->Alignment(), false, true);
            return out;
        }
        if (auto* c = dynamic_cast<ComboBox*>(&e)) {
            out.FrameRect(all, Sys(win32::COLOR_BTNSHADOW));
            // The drop button is 17 pixels wide at the right edge, and its left edge is never
            // below 1.
            RECT button{std::max(1, r.width() - 17), 1, r.width() - 1, r.height() - 1};
            out.FillRect(button, Sys(win32::COLOR_BTNFACE));
            int32_t cx = (button.left + button.right) / 2, cy = r.height() / 2;
            // Four rows with widths 7, 5, 3 and 1 form a downward triangle.
            for (int32_t k = 0; k < 4; ++k)
                out.FillRect(RECT{cx - 3 + k, cy - 2 + k, cx + 4 - k, cy - 1 + k}, Sys(win32::COLOR_BTNTEXT));
            Text(out, RECT{3, 0, button.left - 1, r.height()}, c->Text(), Colour(e.foreColor_), vbLeftJustify,
                 false, true);
            return out;
        }
        if (auto* b = dynamic_cast<CommandButton*>(&e)) {
            out.FrameRect(all, Sys(win32::COLOR_3DDKSHADOW));
            Text(out, all, b->Caption(), Colour(e.foreColor_), vbCenter, false, true, e.font_.Bold, true);
            return out;
        }
        if (auto* o = dynamic_cast<OptionButton*>(&e)) {
            // A 12-pixel box is centred vertically, and a set value adds a 4-pixel dot.
            int32_t y = (r.height() - 12) / 2;
            out.FillRect(RECT{0, y, 12, y + 12}, Sys(win32::COLOR_WINDOW));
            out.FrameRect(RECT{0, y, 12, y + 12}, Sys(win32::COLOR_BTNSHADOW));
            if (o->Value()) out.FillRect(RECT{4, y + 4, 8, y + 8}, Sys(win32::COLOR_WINDOWTEXT));
            Text(out, RECT{16, 0, r.width(), r.height()}, o->Caption(), Colour(e.foreColor_), vbLeftJustify,
                 false, true, e.font_.Bold, true);
            return out;
        }
        if (auto* v = dynamic_cast<VScrollBar*>(&e)) {
            out.Fill(Sys(win32::COLOR_SCROLLBAR));
            // Each arrow box is square but never taller than half the height, so both fit. The
            // track is the height minus three arrow lengths: the two ends and the thumb. Range is
            // at least 1, so equal Min and Max still divide. For example, with height 100 and
            // width 17, arrow=17 and track=49. With Min 0, Max 10 and Value 5, y=17+49*5/10=41.
            int32_t arrow = std::min(r.width(), r.height() / 2);
            out.FillRect(RECT{0, 0, r.width(), arrow}, Sys(win32::COLOR_BTNFACE));
            out.FillRect(RECT{0, r.height() - arrow, r.width(), r.height()}, Sys(win32::COLOR_BTNFACE));
            int range = std::max(1, std::abs(v->Max() - v->Min()));
            int32_t track = r.height() - 3 * arrow;
            if (track > 0) {
                int32_t y = arrow + track * std::abs(v->Value() - v->Min()) / range;
                out.FillRect(RECT{0, y, r.width(), y + arrow}, Sys(win32::COLOR_BTNFACE));
                out.FrameRect(RECT{0, y, r.width(), y + arrow}, Sys(win32::COLOR_BTNSHADOW));
            }
            return out;
        }
        // Other types show only their contents, with no decoration.
        out.Blit(Inner(e), 0, 0);
        return out;
    }

    static void Windowless(Surface& s, Control& c) {
        RECT r = RectOf(c);
        // A control with no area is skipped. A label stays transparent unless its BackStyle is
        // opaque. An image without Stretch is drawn at its own size and clipped to the control.
        if (r.width() <= 0 || r.height() <= 0) return;
        Surface scratch(r.width(), r.height(), kKey);
        RECT all{0, 0, r.width(), r.height()};
        if (auto* l = dynamic_cast<Label*>(&c)) {
            if (l->BackStyle() == vbOpaque) scratch.Fill(Colour(c.backColor_));
            Text(scratch, all, l->Caption(), Colour(c.foreColor_), l->Alignment(), c.font_.Underline, false,
                 c.font_.Bold, true);
        } else if (auto* i = dynamic_cast<Image*>(&c); i && i->Picture()) {
            const Surface& img = i->Picture().Image();
            scratch.Blit(i->Stretch() ? img.Scaled(r.width(), r.height()) : img, 0, 0);
        }
        s.Blit(scratch, r.left, r.top, kKey);
    }
};

win32::Surface Compose(Element& element) {
    // Pending paints run first so that window surfaces are current. The result is the inner area,
    // without the element's own frame.
    TheRuntime().RunPendingPaints();
    return Composer::Inner(element);
}

win32::Surface ComposeOwn(Element& element) {
    // This path runs no pending paints and leaves out windowed and MDI children.
    return Composer::OwnWithWindowless(element);
}

void SaveImage(Element& element, const std::filesystem::path& file) {
    Compose(element).WritePng(file);
}

}  // namespace forms
