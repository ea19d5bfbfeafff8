// network/channel_compile.cpp — one channel's check and solve, and the silencing of outputs.
#include "network/channel_compile.h"

#include <algorithm>

#include "network/check.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/solver.h"
#include "platform/message_box.h"

namespace {

// The solver warns about some failures and not about others; the compile counts the boxes
// asked during the solve so that every failure is told exactly once.
Message_Box_Function Forwarded_Box = nullptr;
int Boxes_During_Solve = 0;

int CountingBox(void* owner, const char* text, const char* caption, unsigned flags) {
    ++Boxes_During_Solve;
    if (Forwarded_Box) return Forwarded_Box(owner, text, caption, flags);
    const unsigned buttons = flags & 0xF;
    return buttons == Sx_Mb_YesNo || buttons == Sx_Mb_YesNoCancel ? Sx_Id_Yes : Sx_Id_Ok;
}

int SolveCountingBoxes(int& boxes) {
    Boxes_During_Solve = 0;
    Forwarded_Box = SetMessageBoxFunction(CountingBox);
    const int result = SolveChannelNetwork();
    SetMessageBoxFunction(Forwarded_Box);
    Forwarded_Box = nullptr;
    boxes = Boxes_During_Solve;
    return result;
}

// The ports of the Work_Network's output elements, walked as the solver walks them.
void SilenceChannelOutputs() {
    for (int slot = 0; slot < Max_Elements && Work_Element_Layout[slot][Layout_Kind] > 0; ++slot) {
        if (Work_Element_Layout[slot][Layout_Kind] != Kind_Output) continue;
        SilenceOutputPort(TruncParam(Work_Element_Table[slot][Param_Output_Port]));
    }
}

}  // namespace

void SilenceOutputPort(int port) {
    if (port < 1 || port > Output_Port_Count) return;
    if (Complex* transfer = Output_Transfer_Spectra[port - 1])
        std::fill_n(transfer, Element_Bins, Complex{0.0f, 0.0f});
    if (Complex* phase = Output_Phase_Reference[port - 1])
        std::fill_n(phase, Element_Bins, Complex{0.0000001f, 0.0f});
}

void ClearPlotsAndSpectra() {
    if (Plot_Curves)
        for (int curve = 0; curve < Plot_Curve_Count; ++curve)
            if (Plot_Curves[curve]) std::fill_n(Plot_Curves[curve], Curve_Floats, 0.0f);
    for (int port = 1; port <= Output_Port_Count; ++port) SilenceOutputPort(port);
}

int CompileChannel(int channel) {
    Current_Pane = channel;
    LoadPaneRecord(channel);
    if (const int check = CheckSystemNetwork(); check != 0) return check;
    int boxes = 0;
    if (SolveCountingBoxes(boxes) == 0) return 0;
    // Play builds its filters from what the last solves left: stale ones must not survive.
    SilenceChannelOutputs();
    if (boxes == 0)
        SxMessageBox(Network_Message_Owner, "Please reconnect network differently 0", "SX Message",
                     Sx_Mb_Ok | Sx_Mb_IconWarning);
    return Compile_Solve_Failed;
}
