// measure/globals.cpp — the measurement subsystem's shared state.
#include "measure/measure.h"

// Blocks of the working store: store/store.cpp allocates and releases them.
float** Mls_Curve_Buffers;
// Static storage starts these pointers out null before any code runs, so each stays null until the
// store has allocated its block.
float** Room_Eq_Buffers;
float** Post_Buffers;
float* Mls_Ref_Grid_Response;
float* Mls_Spare_Grid_Response;
float* Mls_In_Grid_Response;
float* Room_Eq_Measurement;
uint8_t* Resample_Work;
float* Ref_Impulse;
float* Meas_Impulse;
int32_t* Mls_Input_Tags;
int32_t* Mls_Output_Tags;
float* Hadamard_Work;
float* Meas_Impulse_Window;
uint8_t* Mls_Sequence_Bits;
uint8_t* Mls_Playback_Buffer;
float* Mls_Spectrum_Re;
float* Mls_Spectrum_Im;
float* Mls_Spectrum_Phase;
float* Mls_Smoothing_Source;

int Mls_Order = 15;   // Mls_Length_Index 2, the default of the preferences
char Mls_Sequence_Title[Mls_Title_Chars];

uint8_t* Mls_Capture_Buffer;
uint8_t* Mls_Saved_Buffer;

uint32_t Capture_Start_Tick;
uint32_t Render_Start_Tick;
uint64_t Capture_Counter;
uint64_t Render_Counter;
float Ms_Per_Tick;
int Thread_Lag_Ms;

int Impulse_View_Offset;
// The time axis and the acoustic distance both count from sample 50, so a marker left here stands
// at 0.0 ms, and its distance comes from the pulse delay alone; a new start value would shift that
// first reading.
int Impulse_Marker_Bin = 50;
int Mls_Run_Done;

int Ref_Peak_Index;
int Meas_Peak_Index;

float Mls_Ref_Peak;
float Mls_In_Peak;
float Room_Eq_Ref_Peak;
float Room_Eq_In_Peak;

Mls_User_Display Mls_Page_Display;
Mls_User_Display Room_Eq_Display;
