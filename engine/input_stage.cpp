// engine/input_stage.cpp — zero extension, forward transform and history push per port.
#include "engine/input_stage.h"

#include "engine/block_layout.h"
#include "engine/engine.h"

void PushInputSpectrum(const float* block, float* slots[], int blockFrames, FftArrays fft) {
    // Rotate the arrays rather than their contents: slot k takes slot k+1's array, and the
    // oldest array is reused for the newest spectrum.
    float* newest = slots[0];
    for (int s = 0; s + 1 < History_Slot_Count; ++s) slots[s] = slots[s + 1];
    slots[History_Slot_Count - 1] = newest;

    // Bins B+1..2B-1 are the mirror image of bins B-1..1 and nothing reads them: not stored.
    BlockSpectrumSplit(block, 2, newest, blockFrames, fft);
}

void RunInputSpectrumBank(const int* ports, int portCount, float* const blockBuffers[11],
                          float* history[Input_Port_Count][History_Row_Slots], int blockFrames, FftArrays fft) {
    for (int i = 0; i < portCount; ++i) {
        const int port = ports[i];
        if (port < 1 || port > Input_Port_Count) continue;
        PushInputSpectrum(blockBuffers[Input_Port_Buffer_Entry[port - 1]],
                          history[Input_Port_History_Row[port - 1]], blockFrames, fft);
    }
}

void InputSpectrumBank1Work() {
    if (!IsEngineBlockSize(Block_Frames) || Block_Frames > EngineArraysFrames()) return;
    RunInputSpectrumBank(Spectrum_Bank1_Ports, 5, Input_Block_Buffers, Input_Spectrum_History,
                         Block_Frames, FftArrays{Fft_Ip_Work, Fft_W_Table});
}

void InputSpectrumBank2Work() {
    if (!IsEngineBlockSize(Block_Frames) || Block_Frames > EngineArraysFrames()) return;
    RunInputSpectrumBank(Spectrum_Bank2_Ports, 4, Input_Block_Buffers, Input_Spectrum_History,
                         Block_Frames, FftArrays{Fft_Ip_Work, Fft_W_Table});
}
