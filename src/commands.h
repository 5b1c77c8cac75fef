#pragma once

class Form1;

// Connects every menu item and edit box event of the window to the command that runs on it.
void connectCommands(Form1 &form);
