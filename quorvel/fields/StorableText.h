// The tables and files hold code page 1252 only: a character beyond it is
// named to the user before anything is stored, never turned into "?".
#pragma once

class wxWindow;

// When the text of control (an edit or combo field) holds a character the
// tables cannot store: says which, puts the focus on the field with that
// character selected, and returns true.
bool SaysUnstorableCharacter(wxWindow* control);
// The same without a word.
bool HoldsUnstorableCharacter(wxWindow* control);
