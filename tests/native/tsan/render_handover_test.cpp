// The output queue and the direct hand-over under ThreadSanitizer: the same two-thread tests as
// native_player's, where any access to a block that the hand-over's index stores do not order
// fails the program whatever the threads' timing.
#include "tsan/render_handover_tests.h"
