// tests/win32/support/solved_channel.h — a solved channel of the default system to draw from.
#pragma once

// What the System Design dialog's Front Left button does, on axes built as a player dialog
// builds them: channel 1 (outputs 1 and 2) loaded, checked and solved. False when a step failed.
bool SolveFrontLeftChannel();
