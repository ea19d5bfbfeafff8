// measure/globals.cpp — the measurement subsystem's shared state.
#include "measure/measure.h"

int Mls_Order = 15;   // Mls_Length_Index 2, the default of the preferences
char Mls_Sequence_Title[Mls_Title_Chars];

uint8_t* Mls_Capture_Buffer;
uint8_t* Mls_Saved_Buffer;

uint32_t Capture_Start_Tick;
uint32_t Render_Start_Tick;
float Ms_Per_Tick;
int Thread_Lag_Ms;

int Ref_Peak_Index;
int Meas_Peak_Index;

float Mls_Ref_Peak;
float Mls_In_Peak;
float Room_Eq_Ref_Peak;
float Room_Eq_In_Peak;

Mls_User_Display Mls_Page_Display;
Mls_User_Display Room_Eq_Display;
