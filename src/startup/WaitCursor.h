// The hourglass while work runs: shown from the outermost wait cursor's creation to its release.
#pragma once

namespace Publics {

// Nesting counter of the wait cursors; the screen's pointer changes only at the outermost level.
void BeginWaitCursor();
void EndWaitCursor();

}  // namespace Publics

class WaitCursor {
public:
    WaitCursor() { Publics::BeginWaitCursor(); }
    ~WaitCursor() { Publics::EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
