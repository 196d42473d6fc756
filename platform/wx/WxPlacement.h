// Where a dialog or a preview opens: centred over the window it belongs to
// (the program's main window when that one is not on the screen, else the
// screen), and whole on the screen.
#pragma once

class wxTopLevelWindow;

namespace vx {

void PlaceOverParent(wxTopLevelWindow* window);

// Every dialog of the process, the library's and the message boxes too, is
// placed so once it has laid itself out for showing. A window that stays
// above all others (a start picture) keeps its own place.
void InstallPlacementRule();

} // namespace vx
