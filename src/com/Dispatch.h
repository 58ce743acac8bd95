// Objects callable by member name: the dispatch interface, its member table and call arguments.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Variant.h"

namespace com {

using vb::Variant;

// Arguments of one call. By-value arguments are copies owned by the call; by-reference arguments
// point at the caller's variable, so a callee that writes them writes back.
class Args {
public:
    Args() = default;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    size_t size() const noexcept { return size_; }
    // The argument in place i; beyond the given ones an optional argument reads as Missing.
    const Variant& operator[](size_t i) const;
    // Writable access; writing a by-value argument changes only the call's copy.
    Variant& ref(size_t i);
    // True when argument i was given (present and not Missing).
    bool given(size_t i) const;
    // Argument i when given, else the callee's default for it.
    Variant valueOr(size_t i, Variant fallback) const { return given(i) ? (*this)[i] : std::move(fallback); }
    bool isByRef(size_t i) const { return i < size_ && slot(i).byRef; }

    void addValue(Variant v);
    void addRef(Variant& v);

private:
    struct Slot {
        Variant* target = nullptr;
        bool byRef = false;
    };
    const Slot& slot(size_t i) const { return i < kInline ? firstSlots_[i] : moreSlots_[i - kInline]; }
    void add(Slot s);

    // Most calls pass a few arguments: those live here, without an allocation per call or per argument.
    static constexpr size_t kInline = 4;
    size_t size_ = 0;
    Slot firstSlots_[kInline];
    std::vector<Slot> moreSlots_;
    // Stable storage for by-value copies: the first few in place, the rest one allocation each.
    size_t localValues_ = 0;
    Variant local_[kInline];
    std::vector<std::unique_ptr<Variant>> owned_;
};

// Marks an argument passed by reference: obj.call("GetRpt131Data", props, com::ByRef(filter)).
struct ByRef {
    Variant& target;
    explicit ByRef(Variant& v) : target(v) {}
};

// Names (members, ProgIDs) compare without regard to ASCII case, and a name is looked up as the caller spells
// it (no folded copy on every call).
struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept;
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// One member of an object: a property (get and/or put/putRef) or a method (get called with arguments).
struct Member {
    std::string name;
    int dispId = 0;  // 0 = none; ids callers address directly
    std::function<Variant(Args&)> get;
    std::function<void(Args&, const Variant&)> put;
    std::function<void(Args&, const Variant&)> putRef;
};

// The base of every late-bound object. Members are declared once in a table, by name (without
// regard to case) and optionally by dispatch id; the default member answers to the empty name.
class Dispatch : public std::enable_shared_from_this<Dispatch> {
public:
    Dispatch() = default;
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    virtual ~Dispatch() = default;

    // The four ways of calling a member; a member the object lacks is error 438.
    virtual Variant Get(std::string_view name, Args& args);
    virtual void Put(std::string_view name, Args& args, const Variant& value);
    virtual void PutRef(std::string_view name, Args& args, const Variant& value);
    virtual Variant CallById(int dispId, Args& args);

    bool HasMember(std::string_view name) const;
    // Class name for messages and the type name of an object variable.
    virtual std::string ClassName() const { return "Object"; }

protected:
    // Declaring members (in the constructor of a derived class).
    Member& Method(std::string name, std::function<Variant(Args&)> fn);
    Member& Property(std::string name, std::function<Variant(Args&)> get,
                     std::function<void(Args&, const Variant&)> put = {},
                     std::function<void(Args&, const Variant&)> putRef = {});
    // The member used when the object itself is called or read with arguments (Item of a dictionary).
    void DefaultMember(std::string name) { defaultMember_ = std::move(name); }
    const Member* Find(std::string_view name) const;

    // Members declared at the first late-bound use instead of in the constructor: for a class that the
    // program mostly uses from C++ and makes often (a connection per report), where declaring its members
    // every time costs more than what it does.
    virtual void DeclareLateMembers() {}

private:
    void DeclareOnce() const;

    // Place of the member named so, or members_.size().
    size_t Position(std::string_view name, size_t hash) const;

    // Most classes have a few members, and many objects are made for one call: their names are found by
    // their hashes in order, and only a larger table keeps an index of the hashes.
    static constexpr size_t kScanned = 16;
    std::vector<Member> members_;
    std::vector<size_t> hashes_;                      // FoldedHash of each member's name
    std::unordered_multimap<size_t, size_t> byHash_;  // hash -> place; only beyond kScanned members
    std::string defaultMember_;
    bool declared_ = false;
};

// Lower-case of an ASCII member name (member names are compared without regard to case).
std::string FoldName(std::string_view name);

}  // namespace com
