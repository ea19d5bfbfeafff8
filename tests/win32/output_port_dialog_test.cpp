// The output-port dialog opened by a right click in pane 1: its opening, Browse with driver
// files the test writes, and Done's correction.
#include "output_port_fixture.h"

namespace {

using namespace element_dialog_script;

// Inputs with an answer known in advance: a driver response of 1 + 0j calls for a correction of 1
// + 0j. Each field is read while the dialog is open, and the parameters and the correction are
// read back after Done.
TEST_F(OutputPortTest, OpensWithTheElementsValuesAndDoneRecomputesADriverlessCorrection) {
    const float port = params[Param_Output_Port];
    // Floats near 12 lie about 0.00000095 apart, so 12.3456789f and the six-decimal text 12.345679
    // are the same float. Done's reading of the text therefore gives back the value the element
    // had.
    params[Param_Cabs_Delay] = 12.3456789f;
    // Stale values, far from 1 + 0j: a Done that skipped the recompute, or part of the bins, would
    // fail in ExpectCorrection.
    for (Complex& bin : Record().Correction[slot]) bin = {0.25f, 0.5f};
    for (int bin = 0; bin < Element_Bins; ++bin) {
        Record().Driver_Responses[slot].re[bin] = 1.0f;
        Record().Driver_Responses[slot].im[bin] = 0.0f;
    }
    std::strcpy(Record().Driver_Paths[slot], "C:\\drivers\\mid.wfr");
    RightClick(slot, Output_Caption, [&](HWND dialog) {
        EXPECT_EQ(ControlText(dialog, IDC_EQ_F1), "100.00");
        EXPECT_EQ(ControlText(dialog, IDC_EQ_F2), "8000.00");
        EXPECT_EQ(ControlText(dialog, IDC_PORT_EDIT), Formatted("%.0f", port));
        EXPECT_EQ(ControlText(dialog, IDC_DRIVER_PATH), "C:\\drivers\\mid.wfr");
        EXPECT_EQ(ControlText(dialog, IDC_NODE_LABEL), Formatted("[Node %.0f]", Work_Element_Table[slot][Param_Output_Node]));
        EXPECT_EQ(ControlText(dialog, IDC_CHANNEL_DELAY), "1.000000");
        // The distance is the delay times 34.4, so a delay of 1 shows 34.4000.
        EXPECT_EQ(ControlText(dialog, IDC_CHANNEL_DELAY_CM), "34.4000");
        EXPECT_EQ(ControlText(dialog, IDC_CHANNEL_GAIN), "-2.500000");
        EXPECT_EQ(ControlText(dialog, IDC_CABS_DELAY), "12.345679");
        EXPECT_EQ(ControlText(dialog, IDC_CABS_DELAY_CM), Formatted("%.4f", 12.3456789f * 34.4));
        // Param_Polarity is 1 from the fixture, which leaves the reverse box clear; -1 would check
        // it.
        EXPECT_FALSE(IsChecked(dialog, IDC_REVERSE_PHASE));
        EXPECT_TRUE(IsChecked(dialog, IDC_OUTPUT_INCLUDE));
        // The CABS distance follows the typing; the label, not the gain group of the same id.
        SetControlText(dialog, IDC_CABS_DELAY, "10");
        EXPECT_EQ(ControlText(dialog, IDC_CABS_DELAY_CM), "344.0000");
        // The first text goes back before Done, which would otherwise store the 10 typed above.
        SetControlText(dialog, IDC_CABS_DELAY, "12.345679");
        PressButton(dialog, IDOK);
    });
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(params[Param_Output_Port], port);
    EXPECT_EQ(params[Param_Cabs_Delay], 12.345679f);
    ExpectCorrection(1.0f);
}

// One driver file goes the whole way: picked in Browse, shown in the dialog, written to the record
// by Done, and turned into a correction.
TEST_F(OutputPortTest, BrowseLoadsTheDriverAndDoneEqualisesItsLevel) {
    // The project's own sampling, or Browse would refuse the file.
    const std::string path = WriteDriverFile("woofer.wfr", pr_file->tail.SX_Sampling);
    // The answer has to be queued before Browse is pressed, since the file dialog is answered from
    // the queue and not by a user.
    QueueFileDialogPath(path.c_str());
    RightClick(slot, Output_Caption, [&](HWND dialog) {
        PressButton(dialog, IDC_DRIVER_BROWSE);
        EXPECT_EQ(ControlText(dialog, IDC_DRIVER_PATH), path);
        PressButton(dialog, IDOK);
    });
    EXPECT_TRUE(RecordedMessageBoxes().empty()) << Messages()[0];
    const std::vector<File_Dialog_Request> requests = RecordedFileDialogs();
    // An assertion that ends the test here, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, File_Dialog_Kind::Open);
    EXPECT_EQ(requests[0].structSize, sizeof(OPENFILENAMEA));
    // A Win32 filter is made of pairs, the label the user sees and then the patterns that select
    // files; the request holds both strings of its one pair.
    EXPECT_EQ(requests[0].filter, (std::vector<std::string>{"All Drivers (*.WFR;*.UBA;*.MRD;*.TWE,*.STW)",
                                                            "*.wfr;*.uba;*.mrd;*.twe;*.stw"}));
    EXPECT_EQ(requests[0].flags, static_cast<DWORD>(OFN_CREATEPROMPT | OFN_HIDEREADONLY));
    EXPECT_EQ(requests[0].maxFile, static_cast<DWORD>(Path_Text));
    EXPECT_EQ(requests[0].defaultExtension, "*.*");
    EXPECT_STREQ(Record().Driver_Names[slot], "woofer.wfr");
    EXPECT_EQ(std::string(Record().Driver_Paths[slot]), path);
    // The file carries its level as the text "90", so this also covers the conversion to a number.
    EXPECT_EQ(Record().Driver_Responses[slot].level, 90.0f);
    // The last bin is looked at to show that the response was filled to its end.
    EXPECT_EQ(Record().Driver_Responses[slot].re[Element_Bins - 1], 2.0f);
    ExpectCorrection(0.5f);   // a flat driver at twice the level, and no phase to undo

    // The next Browse, of any output, starts from the file chosen last.
    QueueFileDialogCancel();
    RightClick(slot, Output_Caption, [](HWND dialog) {
        PressButton(dialog, IDC_DRIVER_BROWSE);
        PressButton(dialog, IDCANCEL);
    });
    // Requests add up over the test: the first Browse is still at index 0, and the cancelled one
    // is at index 1.
    ASSERT_EQ(RecordedFileDialogs().size(), 2u);
    EXPECT_EQ(RecordedFileDialogs()[1].initialName, path);
}

// A file that is not a driver, and a driver of another sampling, are refused: the element keeps
// the driver it had, its response, name and path, and the dialog shows that path still.
TEST_F(OutputPortTest, ARefusedDriverLeavesTheElementsDriverAsItWas) {
    // Some sampling the project does not have: 1 for a project at 0, and 0 for one at any other
    // value.
    const int other = pr_file->tail.SX_Sampling == 0 ? 1 : 0;
    const std::string path = WriteDriverFile("tweeter.twe", other);
    const std::string shortPath = Dir() + "\\short.wfr";
    std::FILE* file = std::fopen(shortPath.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Twelve bytes, far short of a Driver_Record.
    std::fputs("not a driver", file);
    std::fclose(file);
    for (int bin = 0; bin < Element_Bins; ++bin) Record().Driver_Responses[slot].re[bin] = 3.0f;
    Record().Driver_Responses[slot].level = 84.0f;
    std::strcpy(Record().Driver_Names[slot], "kept.wfr");
    std::strcpy(Record().Driver_Paths[slot], "C:\\drivers\\kept.wfr");
    // Copied after the marker values 3 and 84 are in place, so the comparisons below would notice
    // a response that was reset or partly overwritten.
    const auto kept = std::make_unique<Driver_Response>(Record().Driver_Responses[slot]);
    // The queue order must match the refusals in the loop: the short file first, then the driver
    // of the other sampling.
    QueueFileDialogPath(shortPath.c_str());
    QueueFileDialogPath(path.c_str());
    RightClick(slot, Output_Caption, [&](HWND dialog) {
        for (const char* refusal : {"This File Is Not Recognized As SX9 File", "This File Was Sampled at Different Frequency"}) {
            SCOPED_TRACE(refusal);
            // Emptied on each pass, so that the count of one belongs to this Browse. After the
            // loop the list holds the second refusal alone.
            ClearRecordedMessageBoxes();
            PressButton(dialog, IDC_DRIVER_BROWSE);
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            const Recorded_Message_Box& box = RecordedMessageBoxes()[0];
            // The refusal stands in the text of a box captioned "SX Message", and otherwise in the
            // caption itself. The sampling refusal is of the second sort, as its text gives the
            // two numbers.
            EXPECT_EQ(box.caption == "SX Message" ? box.text : box.caption, refusal);
            // While the dialog is open the Element_ arrays are compared; the same checks on the
            // pane's record follow after Cancel.
            EXPECT_EQ(std::memcmp(&Element_Driver_Response[slot], kept.get(), sizeof(Driver_Response)), 0);
            EXPECT_STREQ(Element_Driver_Names[slot], "kept.wfr");
            EXPECT_STREQ(Element_Driver_Paths[slot], "C:\\drivers\\kept.wfr");
            EXPECT_EQ(ControlText(dialog, IDC_DRIVER_PATH), "C:\\drivers\\kept.wfr");
        }
        PressButton(dialog, IDCANCEL);
    });
    // For a project at sampling 0 the file was written with 1, and the text names the file's value
    // first, then the project's.
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "SX_Driver_Data->dr.Sampling = " + std::to_string(other) +
                                                  ", pr_file->SX_Sampling = " +
                                                  std::to_string(pr_file->tail.SX_Sampling) + " ");
    EXPECT_EQ(std::memcmp(&Record().Driver_Responses[slot], kept.get(), sizeof(Driver_Response)), 0);
    EXPECT_STREQ(Record().Driver_Names[slot], "kept.wfr");
    EXPECT_EQ(std::string(Record().Driver_Paths[slot]), "C:\\drivers\\kept.wfr");
}

}  // namespace
