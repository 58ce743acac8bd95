// "QAVFrmRes.FrmResLoader": translates the captions of a form and its controls, control by control.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/Dispatch.h"
#include "com/Registry.h"

namespace forms {
class Element;
}

namespace suite::frmres {

// Late-bound member:
//   LoadFrmResStrings(form, languageCode, resDirectory, resFileBaseName, extra)
//     form: the form as an object that is a forms element, or its window handle (a number);
//     languageCode, resDirectory, resFileBaseName: as the string resource loader "M7ResLoader.Loader" takes
//     them (empty: the suite's current language, the program's catalogues, "M7Base"); extra is not used.
//     Every caption (the form's and its controls', containers included) and every tool tip is looked up in
//     the catalogue; texts that change are set. Returns an array with one "Name.Property=text" per text set
//     (a control of an array is "Name(Index)"). A catalogue that cannot be read raises the loader's error
//     and leaves the form as it was.
class FrmResLoader final : public com::Dispatch {
public:
    FrmResLoader();
    std::string ClassName() const override { return "FrmResLoader"; }

    std::vector<std::string> LoadFrmResStrings(forms::Element& form, std::string_view languageCode,
                                               std::string_view resDirectory,
                                               std::string_view resFileBaseName);
};

// The element a late-bound caller means: an object that is one, or a window handle of the forms runtime.
// Error 13 for anything else, 5 for a handle no element has.
forms::Element& ElementFromArg(const vb::Variant& v);

// Registers "QAVFrmRes.FrmResLoader".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::frmres
