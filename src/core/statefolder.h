#pragma once

#include <QString>

// The per-user folder for what the program keeps between runs that is not a setting: the backup
// of a file being saved in place, the recovery copy of an unsaved document. It holds what the
// user typed, so only the user may enter it.
//
// $XDG_STATE_HOME/ktpon5, else ~/.local/state/ktpon5; %LOCALAPPDATA%\ktpon5 on Windows.
QString stateFolder();

// Creates the state folder with mode 700 if it is missing; the folder's path, or "" when it
// cannot be made.
QString ensureStateFolder();
