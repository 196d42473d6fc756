// The program's own loop against the loops of its modal windows. A step that
// opens a window, or ends one that a modal window belongs to, waits until the
// user has answered what is open now: a message stays on top of what comes
// after it, and nothing is destroyed under a dialog that still runs.
#pragma once

#include <functional>

namespace vx {

// True while no modal window runs a loop of its own.
bool InMainLoop();

// Runs call once the program is back in its own loop with no modal window
// open; calls run in the order they were made.
void CallInMainLoop(std::function<void()> call);

// Ends every modal window with the answer that changes nothing, the newest
// first and each once its own loop is the one running, then runs call as
// CallInMainLoop does.
void EndModalWindowsThen(std::function<void()> call);

} // namespace vx
