// The foundation library's list: values in order, counted from 1.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/Object.h"

namespace zpl {

// Late-bound members: Count, Item(index) (the default member), Add(value), Remove(index[, count = 1]),
// Clear. An index outside 1..Count is error 9.
class List : public com::Dispatch {
public:
    List();
    static std::shared_ptr<List> New() { return com::New<List>(); }
    std::string ClassName() const override { return "List"; }

    int32_t Count() const noexcept { return static_cast<int32_t>(items_.size()); }
    vb::Variant Item(int32_t index) const;
    void Add(vb::Variant value);
    template <std::derived_from<com::Dispatch> T>
    void Add(const std::shared_ptr<T>& obj) {
        Add(vb::Variant(obj));
    }
    // Removes count entries from index on; the whole range must exist (error 9, a negative count error 5),
    // and nothing is removed when it does not.
    void Remove(int32_t index, int32_t count = 1);
    void Clear() noexcept;

private:
    std::vector<vb::Variant> items_;
};

}  // namespace zpl
