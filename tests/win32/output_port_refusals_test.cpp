// The output-port dialog opened by a right click in pane 1: what survives Cancel, Done's
// refusals of ports, bands and CABS delays, and the close box.
#include "output_port_fixture.h"

namespace {

using namespace element_dialog_script;

// The buttons act on the element at once, so Cancel does not undo them. The typed texts reach it
// through Done, which is why the band and the port come back while the gain, read by a Done that
// stayed open, does not.
TEST_F(OutputPortTest, PolarityIncludeAndAClearedDriverSurviveCancelWhichRestoresTheTexts) {
    const float port = params[Param_Output_Port];
    std::strcpy(Record().Driver_Names[slot], "mid.wfr");
    std::strcpy(Record().Driver_Paths[slot], "C:\\drivers\\mid.wfr");
    for (Complex& bin : Record().Correction[slot]) bin = {0.25f, 0.5f};
    // A name for the clear to remove; without it the empty starting name at the end would prove
    // nothing.
    std::strcpy(Driver_Browse_Path, "C:\\drivers\\mid.wfr");
    RightClick(slot, Output_Caption, [](HWND dialog) {
        PressButton(dialog, IDC_REVERSE_PHASE);
        EXPECT_TRUE(IsChecked(dialog, IDC_REVERSE_PHASE));
        PressButton(dialog, IDC_OUTPUT_INCLUDE);
        EXPECT_FALSE(IsChecked(dialog, IDC_OUTPUT_INCLUDE));
        PressButton(dialog, IDC_DRIVER_CLEAR);
        EXPECT_EQ(ControlText(dialog, IDC_DRIVER_PATH), "");
        SetControlText(dialog, IDC_CHANNEL_GAIN, "6");
        // A band edge of 5 is too low: Done puts 10.00 in the field and does not close.
        SetControlText(dialog, IDC_EQ_F1, "5");
        PressButton(dialog, IDOK);   // stays open over the band, having read the gain
        EXPECT_EQ(ControlText(dialog, IDC_EQ_F1), "10.00");
        // Typed with the focus in the edit, which it loses as the dialog goes.
        SetFocus(GetDlgItem(dialog, IDC_PORT_EDIT));
        SetControlText(dialog, IDC_PORT_EDIT, "9");
        PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(params[Param_Polarity], -1.0f);
    EXPECT_EQ(params[Param_Include], 0.0f);
    EXPECT_STREQ(Record().Driver_Names[slot], "No File Loaded");
    EXPECT_STREQ(Record().Driver_Paths[slot], "");
    // The clear replaced the 0.25 + 0.5j set above by 1; bin 7 stands for the rest.
    EXPECT_EQ(Record().Correction[slot][7].re, 1.0f);
    EXPECT_EQ(Record().Driver_Responses[slot].re[7], 1.0f);
    EXPECT_EQ(params[Param_Output_Port], port);
    // Back at 100, neither the 5 typed nor the 10.00 that Done put in its place.
    EXPECT_EQ(params[Param_F1], 100.0f);
    EXPECT_EQ(params[Param_Channel_Gain], 6.0f);   // the text the open Done read

    // After the clear, Browse starts from no name.
    QueueFileDialogCancel();
    RightClick(slot, Output_Caption, [](HWND dialog) {
        PressButton(dialog, IDC_DRIVER_BROWSE);
        PressButton(dialog, IDCANCEL);
    });
    ASSERT_EQ(RecordedFileDialogs().size(), 1u);
    EXPECT_EQ(RecordedFileDialogs()[0].initialName, "");
}

// Values just outside each range are tried in one dialog, which stays open after each refusal. The
// messages are cleared between steps so that each comparison sees its own.
TEST_F(OutputPortTest, DoneRefusesPortsAndCabsDelaysOutOfRangeAndTheCloseBoxKeepsThePortTyped) {
    RightClick(slot, Output_Caption, [&](HWND dialog) {
        // Browse checks the port too, and before it opens the file dialog: with port 0 there is a
        // message and no request.
        SetControlText(dialog, IDC_PORT_EDIT, "0");
        PressButton(dialog, IDC_DRIVER_BROWSE);
        EXPECT_EQ(Messages(), std::vector<std::string>{"OUTPUT Port Is Out Of Range (1.....16)"});
        EXPECT_TRUE(RecordedFileDialogs().empty());
        ClearRecordedMessageBoxes();

        SetControlText(dialog, IDC_PORT_EDIT, "17");
        PressButton(dialog, IDOK);
        EXPECT_EQ(Messages(), std::vector<std::string>{"OUTPUT Port Is Out Of Range (1.....16)"});
        // The refused 17 is replaced in the edit by the port the element still has.
        EXPECT_EQ(ControlText(dialog, IDC_PORT_EDIT), Formatted("%.0f", params[Param_Output_Port]));
        ClearRecordedMessageBoxes();

        const float limit = CabsDelayLimit(pr_file->tail.SX_Sampling, SX_Buffer_Size);
        ASSERT_GT(limit, 0.0f);
        // Rounding to one decimal moves the value by 0.05 at most, so the text stays above the
        // limit: 20.04 would give "20.1".
        SetControlText(dialog, IDC_CABS_DELAY, Formatted("%.1f", limit + 0.1).c_str());
        PressButton(dialog, IDOK);
        EXPECT_EQ(Messages(), std::vector<std::string>{Formatted("WARNING! Maximum Delay is %.1fms", limit)});
        // A port within 1 to 16, typed after the last Done, so the close box alone can have stored
        // it.
        SetControlText(dialog, IDC_PORT_EDIT, "14");
        PressCloseBox(dialog);
    });
    EXPECT_EQ(params[Param_Output_Port], 14.0f);
    // The delay that drew the warning had already been read into the element, and the close box
    // leaves it there.
    EXPECT_GT(params[Param_Cabs_Delay], CabsDelayLimit(pr_file->tail.SX_Sampling, SX_Buffer_Size));
}

}  // namespace
