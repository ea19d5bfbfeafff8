/*
 * Returns 0 at once, using neither the instance nor showCommand.
 */
#include "shell/frame.h"

int SorvantiMain(HINSTANCE, int) { return 0; }
