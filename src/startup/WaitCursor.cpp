// The wait cursor's nesting counter and the screen's mouse pointer.
#include "startup/WaitCursor.h"

#include "forms/App.h"
#include "forms/Types.h"
#include "runtime/Error.h"
#include "startup/ProcessState.h"

namespace Publics {

void BeginWaitCursor() {
    vb::Step([] {
        if (++startup::Process().waitCursorCount == 1) forms::Screen().SetMousePointer(forms::vbHourglass);
    });
}

void EndWaitCursor() {
    vb::Step([] {
        if (--startup::Process().waitCursorCount == 0) forms::Screen().SetMousePointer(forms::vbDefault);
    });
}

}  // namespace Publics
