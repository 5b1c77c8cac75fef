#pragma once

// Window designs are given in twips: 1440 twips are one inch of the screen's logical resolution.
int twipsToPixels(int twips);
