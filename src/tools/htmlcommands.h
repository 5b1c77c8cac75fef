#pragma once

class Form1;

// Connects the HTML tools and the snippet dialog.
void connectHtmlCommands(Form1 &form);
