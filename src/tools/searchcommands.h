#pragma once

class Form1;

// Connects find and replace, go to line, the counts and the date stamp.
void connectSearchCommands(Form1 &form);
