#pragma once

#include "core/recoverykeeper.h"
#include "core/statefolder.h"

class Form1;

// Connects every menu item and edit box event of the window to the command that runs on it. The
// file and recovery commands keep what outlives a run in the state folder; the recovery copy is
// kept with the timing given.
void connectCommands(Form1 &form,
                     const StateFolder &state,
                     RecoveryKeeper::Timing recoveryTiming = {});
