// measure/measure.h — the measurement's and the room equaliser's blocks in the working store
// (store/store.h). Pure: no <windows.h>.
#pragma once

#include <cstdint>

extern float** Mls_Curve_Buffers;              // [53] x 131,080 floats
extern float** Room_Eq_Buffers;                // [40] x 131,080 floats
extern float** Post_Buffers;                   // [18] x 131,080 floats
extern float* Mls_Ref_Grid_Response;           // 3,100 pairs of floats
extern float* Mls_Spare_Grid_Response;         // 3,100 pairs of floats
extern float* Mls_In_Grid_Response;            // 3,100 pairs of floats
extern float* Room_Eq_Measurement;             // 131,080 pairs of floats
extern uint8_t* Resample_Work;                 // 17,156,096 bytes
extern float* Ref_Impulse;                     // 1,072,000 floats
extern float* Meas_Impulse;                    // 1,072,000 floats
extern int32_t* Mls_Input_Tags;                // 268,000 ints
extern int32_t* Mls_Output_Tags;               // 268,000 ints
extern float* Hadamard_Work;                   // 2,144,000 floats
extern float* Meas_Impulse_Window;             // 1,072,000 floats
extern uint8_t* Mls_Sequence_Bits;             // 8,576,000 bytes
extern uint8_t* Mls_Playback_Buffer;           // 4,288,000 bytes
extern float* Mls_Spectrum_Re;                 // 1,072,000 floats
extern float* Mls_Spectrum_Im;                 // 1,072,000 floats
extern float* Mls_Spectrum_Phase;              // 1,072,000 floats
extern float* Mls_Smoothing_Source;            // 1,072,000 floats

