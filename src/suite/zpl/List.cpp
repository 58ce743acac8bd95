// The foundation library's list.
#include "suite/zpl/List.h"

#include "runtime/Conversion.h"

namespace zpl {

List::List() {
    Property("Count", [this](com::Args&) { return vb::Long(Count()); });
    Property("Item", [this](com::Args& a) {
        if (!a.given(0)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
        // The index goes through CLng, so a text or fractional index becomes a Long before the
        // 1..Count check in Item.
        return Item(vb::CLng(a[0]));
    });
    DefaultMember("Item");
    Method("Add", [this](com::Args& a) {
        if (!a.given(0)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
        Add(a[0]);
        return vb::Variant();
    });
    Method("Remove", [this](com::Args& a) {
        if (!a.given(0)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
        // A missing second argument removes one entry.
        Remove(vb::CLng(a[0]), vb::CLng(a.valueOr(1, vb::Long(1))));
        return vb::Variant();
    });
    Method("Clear", [this](com::Args&) {
        Clear();
        return vb::Variant();
    });
}

vb::Variant List::Item(int32_t index) const {
    if (index < 1 || index > Count()) throw vb::Error(vb::ErrNum::SubscriptOutOfRange);
    // Stored from 0 and counted from 1: Item(1) is items_[0].
    return items_[static_cast<size_t>(index - 1)];
}

void List::Add(vb::Variant value) {
    items_.push_back(std::move(value));
}

void List::Remove(int32_t index, int32_t count) {
    if (count < 0) throw vb::Error(vb::ErrNum::InvalidProcedureCall);
    // The last check keeps index + count - 1 within Count: with 5 items, Remove(4, 2) takes items
    // 4 and 5, while Remove(4, 3) raises error 9. A count of 0 at a valid index removes nothing.
    if (index < 1 || index > Count() || count > Count() - index + 1)
        throw vb::Error(vb::ErrNum::SubscriptOutOfRange);
    auto first = items_.begin() + (index - 1);
    // Taken out before they are released, so a value's release never sees a half-changed list.
    std::vector<vb::Variant> gone(std::make_move_iterator(first), std::make_move_iterator(first + count));
    items_.erase(first, first + count);
}

void List::Clear() noexcept {
    // Moved out as in Remove, so the values are released only after items_ is already empty.
    auto gone = std::move(items_);
    items_.clear();
}

}  // namespace zpl
