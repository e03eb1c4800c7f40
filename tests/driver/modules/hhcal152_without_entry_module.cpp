// A module of 2015 built without its entry point, as a broken installation would leave it.

extern "C" void HHCAL152_MISSPELT(char*, char*, char*) {}
