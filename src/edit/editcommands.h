#pragma once

class Form1;

// Connects the Edit and Format menus, the Tab indent of the edit boxes and the word-wrap switch.
void connectEditCommands(Form1 &form);
