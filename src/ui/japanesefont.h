#pragma once

// Maps the program's Japanese font names, which settings files keep, to installed faces.
void installJapaneseFontSubstitutes();
