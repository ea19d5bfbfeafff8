// network/globals.cpp — definitions of the shared state declared in network/network.h.
#include "network/network.h"

#include "network/net_matrix.h"

// Defines the storage for the network state that other files share: the name tables, the working
// network, the editor's modes and flags, and the pointers to separately allocated spectra and
// matrices. The integers and pointers without an initialiser start at zero or null, as static
// storage does. The family names are in the order of the Family_ codes in element_response.h, so
// code 9 reads "Keele HP-N"; a new family has to extend both.
const char* const Filter_Family_Names[12] = {
    "Bessel",       "Butterworth",   "Linkwitz",      "Q-Parametric",
    "Shelving-6dB", "Shelving-12dB", "Shelving+6dB",  "Shelving+12dB",
    "Keele LP-W",   "Keele HP-N",    "Keele LP-N",    "Keele TWE",
};

// Indexed by slope as BesselSlopeResponse counts it: 0..4 low-pass, 5..9 high-pass of the same
// orders, so entry s + 5 is the counterpart of entry s.
const char* const Filter_Slope_Names[10] = {
    "LP -6dB/oct", "LP -12dB/oct", "LP -18dB/oct", "LP -24dB/oct", "LP -48dB/oct",
    "HP +6dB/oct", "HP +12dB/oct", "HP +18dB/oct", "HP +24dB/oct", "HP +48dB/oct",
};

int32_t Work_Node_Count;
int32_t Work_Wire_Count;
int32_t Editor_Tool_Mode;
int32_t Work_Element_Count;
float Work_Element_Table[Max_Elements][Element_Param_Count];
int32_t Work_Wires[Max_Wires][Wire_Columns];
int32_t Work_Reserved_Grid[32][32];
int32_t Work_Nodes[Max_Nodes][Max_Node_Points][2];
int32_t Work_Element_Layout[Max_Elements][Layout_Columns];
Complex Element_Correction[Max_Elements][Element_Bins];
Driver_Response Element_Driver_Response[Max_Elements];
char Element_Driver_Names[Max_Elements][Path_Text];
char Element_Driver_Paths[Max_Elements][Path_Text];
char Driver_Browse_Path[Path_Text];

int32_t Current_Pane = 0;
int32_t Work_Network_Channel = 0;
int32_t Current_Element = 0;
int32_t Palette_Kind = 0;
int32_t Placing_Flag = 0;
int32_t Wiring_Flag = 0;
int32_t Preview_Drawn_Flag = 0;
int32_t Preview_Last_Point[2];
int32_t Wire_Start_Point[2];
int32_t Show_Nodes = 1;
int32_t Show_Raster = 1;
int32_t Copy_Speaker_Selection[18];

void* Network_Message_Owner = nullptr;

// Blocks of the working store: store/store.cpp allocates and releases them.
Pane_Record* Pane_Records[Channel_Count];
Complex* Output_Transfer_Spectra[Output_Spectrum_Slots];
Complex* Output_Phase_Reference[Output_Spectrum_Slots];
Complex* Complex_Scratch;
float** Plot_Curves;
Complex** Output_Filter_Response;
Complex** Output_Final_Response;
// Holds row tables, not the entries themselves; they must point at storage before a Net function
// of net_matrix.cpp runs, since those use them unchecked.
Net_Matrix_Set Net_Matrices;
