// network/solver_store.cpp — the solver bound to the working store.
#include "driverdata/driverdata.h"
#include "network/axes.h"
#include "network/element_response.h"
#include "network/net_matrix.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "network/solver.h"
#include "shell/preferences.h"

// Gathers the program's global tables into the three structs SolveNetwork takes, so the solver
// sees only arguments, and hands back its result code. Network and results are passed as pointers,
// so the solver reads and fills the shared tables in place.
int SolveChannelNetwork() {
    // Absent preferences or tables give 1, the code SolveNetwork also uses for an unsolvable
    // network. pr_file has to be tested before its tail is read below.
    if (pr_file == nullptr || Plot_Curves == nullptr || Complex_Scratch == nullptr || Output_Filter_Response == nullptr ||
        Output_Final_Response == nullptr || Net_Matrices.Node_Matrix == nullptr)
        return 1;
    for (int p = 0; p < Output_Port_Count; ++p)
        if (Output_Transfer_Spectra[p] == nullptr || Output_Phase_Reference[p] == nullptr) return 1;

    Solve_Network network{Work_Node_Count, Work_Element_Layout, Work_Element_Table, Element_Correction,
                          Element_Driver_Response};
    // The method member is left out, so it keeps its default, Node_Solve_Sparse.
    Solve_Settings settings{Block_Frames, Bin_Frequency, pr_file->tail.SPL_Only_EQ, Curve_Pens, &Keele_Taper_Level,
                            Network_Message_Owner};
    Solve_Results results{Output_Transfer_Spectra, Output_Phase_Reference, Output_Filter_Response,
                          Output_Final_Response,   Plot_Curves,            Complex_Scratch,
                          Output_Polarity,         Output_Kernel_Delay_Ms, Output_Delay_Enabled,
                          Output_Delay_Frames,     Output_Element_Index};
    return SolveNetwork(network, settings, Net_Matrices, results);
}
