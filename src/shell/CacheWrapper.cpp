// The cache wrapper: a process-local index of plain values in front of the suite's client cache service.
#include "shell/CacheWrapper.h"

#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "shell/ShellState.h"
#include "startup/MdlMain.h"
#include "suite/zpl/Dictionary.h"
#include "win32/System.h"

namespace {

// Positions count from 1, as the loops in this file use them. An item that is not an Object throws
// a type mismatch in asObject; an object that is not a dictionary gives null.
std::shared_ptr<zpl::Dictionary> Entry(const zpl::List& index, int32_t position) {
    return std::dynamic_pointer_cast<zpl::Dictionary>(index.Item(position).asObject());
}

// The index lives in the shell state rather than in the wrapper, so every CacheWrapper in the
// process shares it; it is made on first use.
zpl::List& GetLocalIndex() {
    auto& index = shell::Shell().gLocalCacheIndex;
    if (!index) index = zpl::List::New();
    return *index;
}

// A Value is stored only for plain, unversioned adds; an entry without one stands for an item held
// by the inner cache.
bool HasValue(const zpl::Dictionary& entry) {
    return entry.Lookup("Value");
}

}  // namespace

// Add's version defaults to empty text when not given; CallLevel is registered with an empty
// getter and only a setter.
CacheWrapper::CacheWrapper() {
    Method("Add", [this](com::Args& a) {
        Add(vb::CStr(a[0]), vb::CStr(a[1]), a[2], a.given(3) ? vb::CStr(a[3]) : std::string());
        return vb::Variant();
    });
    Method("Remove", [this](com::Args& a) {
        Remove(vb::CStr(a[0]), vb::CStr(a[1]));
        return vb::Variant();
    });
    Method("GetItem", [this](com::Args& a) { return GetItem(vb::CStr(a[0]), vb::CStr(a[1]), a[2], a[3]); });
    Method("RemoveCategory", [this](com::Args& a) {
        RemoveCategory(vb::CStr(a[0]));
        return vb::Variant();
    });
    Method("RemoveAll", [this](com::Args&) {
        RemoveAll();
        return vb::Variant();
    });
    Property("CallLevel", {}, [this](com::Args&, const vb::Variant& v) { SetCallLevel(vb::CLng(v)); });
}

// Example: with process id 4120, category Users becomes 4120_Users.
std::string CacheWrapper::QualifyCategory(const std::string& category) {
    return std::to_string(win32::GetCurrentProcessId()) + "_" + category;
}

// Made on first need and kept, so a wrapper that only stores plain values never creates the
// service object.
const com::Object& CacheWrapper::GetInnerCache() {
    if (!inner_) inner_ = MdlMain::CreateObj(kClientCacheProgID);
    return inner_;
}

// Linear scan matching category and key with CompareMethod::Text; items that are not dictionaries
// are skipped. Returns the 1-based position, or -1 when nothing matches.
int32_t CacheWrapper::FindLocalItem(const std::string& category, const std::string& key) {
    const auto& index = GetLocalIndex();
    for (int32_t i = 1; i <= index.Count(); ++i) {
        auto entry = Entry(index, i);
        if (!entry) continue;
        if (vb::StrComp(vb::CStr(entry->Item("Category")), category, vb::CompareMethod::Text) == 0 &&
            vb::StrComp(vb::CStr(entry->Item("Key")), key, vb::CompareMethod::Text) == 0)
            return i;
    }
    return -1;
}

// Every add is recorded, objects and versioned values included, so that FindLocalItem, Remove and
// RemoveCategory can see them; an existing entry is updated in place rather than duplicated.
void CacheWrapper::AddToLocalIndex(const std::string& category, const std::string& key,
                                   const vb::Variant& value, bool noVersion) {
    const bool isObject = vb::IsObject(value);
    const int32_t position = FindLocalItem(category, key);
    if (position > 0) {
        auto entry = Entry(GetLocalIndex(), position);
        entry->Put("IsObject", isObject);
        if (!isObject && noVersion) entry->Put("Value", value);
        return;
    }
    auto entry = zpl::Dictionary::New();
    entry->Put("Category", category);
    entry->Put("Key", key);
    entry->Put("IsObject", isObject);
    if (!isObject && noVersion) entry->Put("Value", value);
    GetLocalIndex().Add(entry);
}

void CacheWrapper::RemoveFromLocalIndex(int32_t position) {
    GetLocalIndex().Remove(position);
}

void CacheWrapper::Add(const std::string& strCategory, const std::string& strKey, const vb::Variant& varValue,
                       const std::string& strVersion) {
    // The category is qualified before both stores so they use the same name. Example: Add("A",
    // "k", 5, "") only writes a local entry with Value 5; with an object or a version "2" the
    // inner cache gets the item and the local entry carries no Value.
    const std::string category = QualifyCategory(strCategory);
    if (vb::IsObject(varValue) || !strVersion.empty())
        GetInnerCache().call("Add", category, strKey, varValue, strVersion);
    AddToLocalIndex(category, strKey, varValue, strVersion.empty());
}

vb::Variant CacheWrapper::GetItem(const std::string& strCategory, const std::string& strKey,
                                  const vb::Variant& vDefault, const vb::Variant& strVersion) {
    const std::string category = QualifyCategory(strCategory);
    const int32_t position = FindLocalItem(category, strKey);
    std::shared_ptr<zpl::Dictionary> entry = position > 0 ? Entry(GetLocalIndex(), position) : nullptr;
    const bool defaultGiven = !vb::IsMissing(vDefault);
    bool isObject = false;
    // The stored IsObject flag decides when the item is known; otherwise the type of the default
    // decides, and with neither the item counts as plain.
    if (entry)
        isObject = entry->Lookup("IsObject") && vb::CBool(entry->Item("IsObject"));
    else if (defaultGiven)
        isObject = vb::IsObject(vDefault);
    const std::string version = vb::IsMissing(strVersion) ? std::string() : vb::CStr(strVersion);

    // Plain, unversioned requests never reach the inner cache: a known entry returns its Value or,
    // lacking one, the default, and an unknown key without a default raises InvalidProcedureCall
    // with this source.
    if (!isObject && version.empty()) {
        if (entry) return HasValue(*entry) ? entry->Item("Value") : vDefault;
        if (!defaultGiven)
            throw vb::Error(vb::ErrNum::InvalidProcedureCall, kCacheWrapperSource,
                            "Could not find cached item \"" + strKey + "\"!");
        return vDefault;
    }
    vb::Variant result = GetInnerCache().call("GetItem", category, strKey, vDefault, version);
    // Object results are rewrapped as com::Object before being returned.
    if (isObject) return vb::Variant(com::Object(result));
    return result;
}

void CacheWrapper::Remove(const std::string& strCategory, const std::string& strKey) {
    const std::string category = QualifyCategory(strCategory);
    const int32_t position = FindLocalItem(category, strKey);
    // Unknown keys return without calling the inner cache; known ones are removed from both
    // stores, plain ones included.
    if (position < 0) return;
    GetInnerCache().call("Remove", category, strKey);
    RemoveFromLocalIndex(position);
}

void CacheWrapper::RemoveCategory(const std::string& strCategory) {
    // Only the wrapper with call level 1 may clear; all others return at once.
    if (callLevel_ != 1) return;
    const std::string category = QualifyCategory(strCategory);
    // Walks backwards so that removing position i does not shift the positions still to be
    // visited.
    for (int32_t i = GetLocalIndex().Count(); i >= 1; --i) {
        auto entry = Entry(GetLocalIndex(), i);
        if (!entry || vb::StrComp(vb::CStr(entry->Item("Category")), category, vb::CompareMethod::Text) != 0)
            continue;
        // Entries with a local Value were never given to the inner cache.
        if (!HasValue(*entry)) GetInnerCache().call("Remove", category, entry->Item("Key"));
        RemoveFromLocalIndex(i);
    }
}

void CacheWrapper::RemoveAll() {
    if (callLevel_ != 1) return;
    // Forward order works here because nothing is removed until the single Clear at the end.
    const int32_t count = GetLocalIndex().Count();
    for (int32_t i = 1; i <= count; ++i) {
        auto entry = Entry(GetLocalIndex(), i);
        if (entry && !HasValue(*entry))
            GetInnerCache().call("Remove", entry->Item("Category"), entry->Item("Key"));
    }
    GetLocalIndex().Clear();
}
