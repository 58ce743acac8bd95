// Member-table dispatch and call arguments.
#include "com/Dispatch.h"

#include "com/Object.h"

namespace com {

// Only ASCII A to Z are lowered. Every other byte, including multibyte UTF-8 letters, stays as it
// is, so such names match only in exactly the same case.
std::string FoldName(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// An index past the end reads as Missing instead of throwing, so optional parameters need no count
// check.
const Variant& Args::operator[](size_t i) const {
    static const Variant missing{vb::Missing};
    return i < size_ ? *slot(i).target : missing;
}

// A writable slot must exist; asking past the end is a wrong argument count.
Variant& Args::ref(size_t i) {
    if (i >= size_) throw vb::Error(vb::ErrNum::WrongArgumentCount);
    return *slot(i).target;
}

// An explicitly passed Missing counts as not given, just like an absent argument.
bool Args::given(size_t i) const {
    return i < size_ && !vb::IsMissing(*slot(i).target);
}

// size_ counts the inline slots and the overflow vector together.
void Args::add(Slot s) {
    if (size_ < kInline)
        firstSlots_[size_] = s;
    else
        moreSlots_.push_back(s);
    ++size_;
}

// Values beyond the inline array each get their own heap cell, so the addresses already stored in
// slots stay valid when owned_ reallocates.
void Args::addValue(Variant v) {
    if (localValues_ < kInline) {
        Variant& kept = local_[localValues_++];
        kept = std::move(v);
        return add({&kept, false});
    }
    owned_.push_back(std::make_unique<Variant>(std::move(v)));
    add({owned_.back().get(), false});
}

// Only the address is kept, so the caller's variable must outlive these Args. Writes through ref()
// land in that variable.
void Args::addRef(Variant& v) {
    add({&v, true});
}

// A method is a property with only a getter: calling it and reading it go the same way.
Member& Dispatch::Method(std::string name, std::function<Variant(Args&)> fn) {
    return Property(std::move(name), std::move(fn));
}

Member& Dispatch::Property(std::string name, std::function<Variant(Args&)> get,
                           std::function<void(Args&, const Variant&)> put,
                           std::function<void(Args&, const Variant&)> putRef) {
    // Redeclaring a name, in any case, replaces the member in place and keeps its position and
    // index entry.
    const size_t hash = FoldedHash{}(name);
    const size_t at = Position(name, hash);
    Member m{std::move(name), 0, std::move(get), std::move(put), std::move(putRef)};
    if (at < members_.size()) {
        members_[at] = std::move(m);
        return members_[at];
    }
    // Most objects declare a handful of members: room for them at once rather than growing by doubling.
    if (members_.empty()) {
        members_.reserve(8);
        hashes_.reserve(8);
    }
    members_.push_back(std::move(m));
    // If growing the hash list or the index fails, the new member is removed and the index
    // emptied, which sends Position back to a linear scan that is still consistent.
    try {
        hashes_.push_back(hash);
        if (!byHash_.empty()) {
            byHash_.emplace(hash, members_.size() - 1);
        } else if (members_.size() > kScanned) {
            for (size_t i = 0; i < members_.size(); ++i) byHash_.emplace(hashes_[i], i);
        }
    } catch (...) {
        byHash_.clear();
        hashes_.resize(members_.size() - 1);
        members_.pop_back();
        throw;
    }
    return members_.back();
}

// The result is members_.size() when there is no match.
size_t Dispatch::Position(std::string_view name, size_t hash) const {
    constexpr FoldedEqual same;
    if (byHash_.empty()) {
        for (size_t i = 0; i < hashes_.size(); ++i)
            if (hashes_[i] == hash && same(members_[i].name, name)) return i;
        return members_.size();
    }
    // Different names can share a hash, so every entry under it is compared by folded name.
    for (auto [it, end] = byHash_.equal_range(hash); it != end; ++it)
        if (same(members_[it->second].name, name)) return it->second;
    return members_.size();
}

namespace {

char Folded(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

size_t FoldedHash::operator()(std::string_view name) const noexcept {
    // FNV-1a over the case-folded bytes, so the hash agrees with FoldedEqual: "Caption" and
    // "CAPTION" hash alike.
    size_t h = 14695981039346656037ull;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(Folded(c))) * 1099511628211ull;
    return h;
}

bool FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

// declared_ is set before DeclareLateMembers runs, so a Find made from inside it does not declare
// everything again.
void Dispatch::DeclareOnce() const {
    if (declared_) return;
    // Every object is made non-const (com::New); only the table is filled here.
    auto& self = const_cast<Dispatch&>(*this);
    self.declared_ = true;
    self.DeclareLateMembers();
}

const Member* Dispatch::Find(std::string_view name) const {
    DeclareOnce();
    // An empty name means the default member; with none declared the lookup fails.
    if (name.empty()) {
        if (defaultMember_.empty()) return nullptr;
        name = defaultMember_;
    }
    const size_t at = Position(name, FoldedHash{}(name));
    return at < members_.size() ? &members_[at] : nullptr;
}

bool Dispatch::HasMember(std::string_view name) const {
    return Find(name) != nullptr;
}

namespace {
[[noreturn]] void NoMember(std::string_view) {
    throw vb::Error(vb::ErrNum::NoSuchMember);
}
}  // namespace

// A member without a getter, such as a write-only property, is reported as no such member.
Variant Dispatch::Get(std::string_view name, Args& args) {
    const Member* m = Find(name);
    if (!m || !m->get) NoMember(name);
    return m->get(args);
}

// Without a put, a plain assignment falls back to putRef, but only when the value is an object.
void Dispatch::Put(std::string_view name, Args& args, const Variant& value) {
    const Member* m = Find(name);
    if (!m) NoMember(name);
    if (m->put) return m->put(args, value);
    // An object assigned without Set reaches a property that only takes references.
    if (m->putRef && vb::IsObject(value)) return m->putRef(args, value);
    NoMember(name);
}

// PutRef falls back to put for any value.
void Dispatch::PutRef(std::string_view name, Args& args, const Variant& value) {
    const Member* m = Find(name);
    if (!m) NoMember(name);
    if (m->putRef) return m->putRef(args, value);
    if (m->put) return m->put(args, value);
    NoMember(name);
}

// The search is linear over all members. DispId 0 never matches, so members left with the default
// id of 0 cannot be reached by id.
Variant Dispatch::CallById(int dispId, Args& args) {
    DeclareOnce();
    for (const Member& m : members_)
        if (m.dispId == dispId && dispId != 0 && m.get) return m.get(args);
    throw vb::Error(vb::ErrNum::NoSuchMember);
}

// A non-object is a type mismatch; Nothing is accepted, and the error comes only when target() is
// used.
Object::Object(const Variant& v) {
    if (!vb::IsObject(v)) throw vb::Error(vb::ErrNum::TypeMismatch);
    p_ = v.asObject();
}

std::shared_ptr<Dispatch> Object::target() const {
    if (!p_) throw vb::Error(vb::ErrNum::ObjectNotSet);
    return p_;
}

Dispatch* Object::operator->() const {
    return target().get();
}

}  // namespace com
