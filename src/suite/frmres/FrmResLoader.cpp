// Translating a form's captions and tool tips through the string resource loader.
#include "suite/frmres/FrmResLoader.h"

#include <functional>
#include <memory>

#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"

namespace suite::frmres {
namespace {

// One text of one element, with the way to set it.
struct Text {
    std::string label;  // "Name.Property"
    std::string value;
    // This writes the new text back to the element and property it was read from.
    std::function<void(std::string)> set;
};

// A control that belongs to a control array (Index 0 or more) is written "Name(Index)", for
// example "cmdOK(2)".
std::string NameOf(forms::Element& e) {
    std::string name = e.Name();
    if (auto* c = dynamic_cast<forms::Control*>(&e); c && c->Index() >= 0)
        name += "(" + std::to_string(c->Index()) + ")";
    return name;
}

template <class T>
bool AddCaption(forms::Element& e, std::vector<Text>& texts) {
    // Returns false when the element is not a T, so Collect can try the next type.
    auto* t = dynamic_cast<T*>(&e);
    if (!t) return false;
    texts.push_back(
        {NameOf(e) + ".Caption", t->Caption(), [t](std::string s) { t->SetCaption(std::move(s)); }});
    return true;
}

void Collect(forms::Element& e, std::vector<Text>& texts) {
    // The || chain stops at the first type that matches, so an element gets at most one caption
    // entry. Elements of any other type get none.
    AddCaption<forms::Form>(e, texts) || AddCaption<forms::Label>(e, texts) ||
        AddCaption<forms::CommandButton>(e, texts) || AddCaption<forms::OptionButton>(e, texts) ||
        AddCaption<forms::Frame>(e, texts);
    // Every element, the form included, gives a tool tip entry, even an empty one; empty texts are
    // skipped at lookup.
    texts.push_back({NameOf(e) + ".ToolTipText", e.ToolTipText(),
                     [&e](std::string s) { e.SetToolTipText(std::move(s)); }});
    // Children are walked depth first, each after its parent, so the texts follow the order of the
    // form's tree.
    for (forms::Control* child : e.Children()) Collect(*child, texts);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The translation keeps the blanks around the text, which layouts of captions rely on.
std::string Translate(com::Object& loader, const std::string& text) {
    // Only spaces and tabs count as blanks. For "  OK ", only "OK" goes to LoadString, and a reply
    // of "确定" becomes "  确定 ".
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    // A text that is all blank is returned as it is, with no lookup.
    if (first == last) return text;
    std::string core = vb::CStr(loader.call("LoadString", text.substr(first, last - first)));
    return text.substr(0, first) + core + text.substr(last);
}

}  // namespace

FrmResLoader::FrmResLoader() {
    Method("LoadFrmResStrings", [this](com::Args& a) {
        // An argument that is missing or Null gives an empty string. The fifth argument is never
        // read.
        auto text = [&a](size_t i) {
            return a.given(i) && !vb::IsNull(a[i]) ? vb::CStr(a[i]) : std::string();
        };
        std::vector<vb::Variant> applied;
        for (auto& line : LoadFrmResStrings(ElementFromArg(a[0]), text(1), text(2), text(3)))
            applied.emplace_back(std::move(line));
        return vb::MakeArray(std::move(applied));
    });
}

std::vector<std::string> FrmResLoader::LoadFrmResStrings(forms::Element& form, std::string_view languageCode,
                                                         std::string_view resDirectory,
                                                         std::string_view resFileBaseName) {
    com::Object loader = com::CreateObject("M7ResLoader.Loader");
    loader.put("ResDirectory", std::string(resDirectory));
    // ResDirectory and LanguageID are always set, even when empty. ResFileBaseName is set only
    // when given, so otherwise the loader keeps its own value.
    if (!resFileBaseName.empty()) loader.put("ResFileBaseName", std::string(resFileBaseName));
    loader.put("LanguageID", std::string(languageCode));

    std::vector<Text> texts;
    Collect(form, texts);
    // Everything is looked up before anything is set: a failing catalogue leaves no half-translated form.
    std::vector<std::string> translated;
    // Empty texts are not sent to the loader.
    for (const Text& t : texts) translated.push_back(t.value.empty() ? t.value : Translate(loader, t.value));
    std::vector<std::string> applied;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Texts that the catalogue leaves unchanged are neither set nor listed.
        if (translated[i] == texts[i].value) continue;
        texts[i].set(translated[i]);
        applied.push_back(texts[i].label + "=" + translated[i]);
    }
    return applied;
}

forms::Element& ElementFromArg(const vb::Variant& v) {
    // An object that is not a forms element is error 13, and so is a value that is neither an
    // object nor a number.
    if (vb::IsObject(v)) {
        if (auto* e = dynamic_cast<forms::Element*>(v.asObject().get())) return *e;
        throw vb::Error(vb::ErrNum::TypeMismatch, "QAVFrmRes.FrmResLoader");
    }
    if (!v.isNumeric()) throw vb::Error(vb::ErrNum::TypeMismatch, "QAVFrmRes.FrmResLoader");
    // A number is taken as a window handle of the forms runtime. A handle with no element raises
    // error 5.
    if (auto* e = forms::TheRuntime().FromWindow(static_cast<win32::HWND>(vb::CLng(v)))) return *e;
    throw vb::Error(vb::ErrNum::InvalidProcedureCall, "QAVFrmRes.FrmResLoader",
                    "No form has this window handle");
}

void Register(com::Registry& registry) {
    registry.Register<FrmResLoader>("QAVFrmRes.FrmResLoader");
}

}  // namespace suite::frmres
