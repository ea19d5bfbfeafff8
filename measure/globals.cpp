// measure/globals.cpp — the blocks declared in measure/measure.h.
#include "measure/measure.h"

// Blocks of the working store: store/store.cpp allocates and releases them.
float** Mls_Curve_Buffers;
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
