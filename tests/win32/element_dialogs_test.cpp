// The input-port and filter-element dialogs opened by a right click in pane 1.
#include "element_dialog_script.h"

namespace {

using namespace element_dialog_script;

// --- Input port ----------------------------------------------------------------------------

TEST_F(ElementDialogsTest, InputPortRefusesAPortOutOfRangeThenStoresAFractionalOne) {
    const int slot = SlotOfKind(Kind_Input);
    const float port = Params(slot)[Param_Input_Port];
    // The script runs while the dialog is open, and RightClick returns only after the dialog has
    // ended, so the locals captured by reference outlive it and the checks below read what was
    // saved.
    RightClick(slot, Input_Caption, [&](HWND dialog) {
        EXPECT_TRUE(Hotkeys_Suspended);
        EXPECT_EQ(ControlText(dialog, IDC_PORT_EDIT), Formatted("%.0f", port));
        EXPECT_EQ(ControlText(dialog, IDC_NODE_LABEL), Formatted("[Node %.0f]", Work_Element_Table[slot][Param_Input_Node]));
        EXPECT_EQ(ControlText(dialog, 10), "Port");
        // Empty slots of the stored networks hold port 0: first the warning, then the range.
        SetControlText(dialog, IDC_PORT_EDIT, "0");
        // A port of 0 raises two messages from one press, and the refusal leaves the dialog open
        // for another try.
        PressButton(dialog, IDOK);
        EXPECT_EQ(Messages(), (std::vector<std::string>{
                                  "WARNING! This INPUT Port Number Is Already Allocated",
                                  "INPUT Port Is Out Of Range (1....9)\n\nPort 9 is a Phantom Port used for KZR"}));
        for (const Recorded_Message_Box& box : RecordedMessageBoxes()) EXPECT_EQ(box.caption, "SX Message");
        // The refusal has put the opening port back in the edit field, so the script has to type
        // its next value afresh.
        EXPECT_EQ(ControlText(dialog, IDC_PORT_EDIT), Formatted("%.0f", port));
        SetControlText(dialog, IDC_PORT_EDIT, "2.5");
        PressButton(dialog, IDOK);
    });
    // 2.5 has an exact binary form, so plain equality holds; it also shows that the port is not
    // rounded to a whole number.
    EXPECT_EQ(Params(slot)[Param_Input_Port], 2.5f);
    // Still the two messages of the refused 0: storing 2.5 raised none.
    EXPECT_EQ(RecordedMessageBoxes().size(), 2u);
}

TEST_F(ElementDialogsTest, InputPortCloseBoxActsAsCancel) {
    const int slot = SlotOfKind(Kind_Input);
    const float port = Params(slot)[Param_Input_Port];
    RightClick(slot, Input_Caption, [](HWND dialog) {
        SetControlText(dialog, IDC_PORT_EDIT, "7");
        PressCloseBox(dialog);
    });
    EXPECT_EQ(Params(slot)[Param_Input_Port], port);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// --- Filter element ------------------------------------------------------------------------

TEST_F(ElementDialogsTest, FilterListsActAtOnceAndCancelRestoresThemButNotTheBypass) {
    const int slot = SlotOfKind(Kind_Filter);
    float* params = Params(slot);
    // The start values differ from what the script picks (family 1 against 2, slope 3 against 2,
    // bypass 0 against 1), so a restored field can be told from a changed one.
    params[Param_Family] = 1;
    params[Param_Slope] = 3;
    params[Param_Bypass] = 0;
    params[Param_Frequency] = 1234.56f;
    RightClick(slot, Filter_Caption, [&](HWND dialog) {
        const std::vector<std::string> families = EntryTexts(dialog, IDC_FILTER_FAMILY_LIST);
        // A failed ASSERT leaves only this lambda, with the dialog still open; the watchdog timer
        // that is set after the script then ends it. The size has to be checked before families[2]
        // is read.
        ASSERT_EQ(families.size(), 12u);
        EXPECT_EQ(families[2], "Linkwitz");
        EXPECT_EQ(EntryTexts(dialog, IDC_FILTER_SLOPE_LIST).size(), 10u);
        EXPECT_EQ(SelectedEntry(dialog, IDC_FILTER_FAMILY_LIST), 1);
        EXPECT_EQ(SelectedEntry(dialog, IDC_FILTER_SLOPE_LIST), 3);
        EXPECT_EQ(ControlText(dialog, IDC_FILTER_FREQUENCY), "1234.6");
        EXPECT_FALSE(IsChecked(dialog, IDC_FILTER_BYPASS));

        SelectEntry(dialog, IDC_FILTER_FAMILY_LIST, 2);
        SelectEntry(dialog, IDC_FILTER_SLOPE_LIST, 2);   // "LP -18dB/oct"
        // The list choices reach the working table before any button is pressed, which is why
        // Cancel has something to undo.
        EXPECT_EQ(Work_Element_Table[slot][Param_Family], 2.0f);
        EXPECT_EQ(Work_Element_Table[slot][Param_Slope], 2.0f);
        PressButton(dialog, IDC_FILTER_BYPASS);
        EXPECT_TRUE(IsChecked(dialog, IDC_FILTER_BYPASS));
        // Family 2 with slope 2 is refused, so the dialog stays open and Cancel can still be
        // pressed. This press has nevertheless read the frequency field.
        PressButton(dialog, IDOK);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Option NOT Applicable To Linkwitz Filters"});
        PressButton(dialog, IDCANCEL);
    });
    // Cancel takes family from 2 back to 1 and slope from 2 back to 3. The bypass keeps its new 1,
    // and the frequency keeps the rounded display text, 1234.6 instead of 1234.56.
    EXPECT_EQ(params[Param_Family], 1.0f);
    EXPECT_EQ(params[Param_Slope], 3.0f);
    EXPECT_EQ(params[Param_Bypass], 1.0f);
    EXPECT_EQ(params[Param_Frequency], 1234.6f);   // the text Done read
}

TEST_F(ElementDialogsTest, WideKeeleRIsSetToThreeAndShownAndTheNextDoneTakesTheFields) {
    const int slot = SlotOfKind(Kind_Filter);
    RightClick(slot, Filter_Caption, [](HWND dialog) {
        SelectEntry(dialog, IDC_FILTER_FAMILY_LIST, 8);
        // 1.5 lies below the allowed 2.0 to 4.0, so the first OK replaces it with 3.0 and keeps
        // the dialog open.
        SetControlText(dialog, IDC_FILTER_Q, "1.5");
        SetControlText(dialog, IDC_FILTER_GAIN, "250");
        SetControlText(dialog, IDC_FILTER_FREQUENCY, "2500");
        PressButton(dialog, IDOK);
        // The whole list is compared, so the gain of 250 has raised no message of its own by this
        // point.
        EXPECT_EQ(Messages(), std::vector<std::string>{
                                  "Option NOT Applicable To Wide Keele Filters <2.0 - 4.0>, Setting R = 3.0"});
        EXPECT_EQ(ControlText(dialog, IDC_FILTER_Q), "3.000000");
        // The field now holds 3.0, which is in range, so this second press ends the dialog.
        PressButton(dialog, IDOK);
    });
    EXPECT_EQ(Params(slot)[Param_Family], 8.0f);
    EXPECT_EQ(Params(slot)[Param_Q], 3.0f);
    // The 250 typed is stored as 100, limited without stopping the dialog.
    EXPECT_EQ(Params(slot)[Param_Gain], 100.0f);
    EXPECT_EQ(Params(slot)[Param_Frequency], 2500.0f);
}

TEST_F(ElementDialogsTest, FilterCloseBoxActsAsCancel) {
    const int slot = SlotOfKind(Kind_Filter);
    float* params = Params(slot);
    params[Param_Family] = 0;
    params[Param_Gain] = 1.5f;
    RightClick(slot, Filter_Caption, [](HWND dialog) {
        // The choice of a family acts at once while the gain is merely typed, so the close box
        // must undo the first and ignore the second.
        SelectEntry(dialog, IDC_FILTER_FAMILY_LIST, 3);
        SetControlText(dialog, IDC_FILTER_GAIN, "12");
        PressCloseBox(dialog);
    });
    EXPECT_EQ(params[Param_Family], 0.0f);
    EXPECT_EQ(params[Param_Gain], 1.5f);
}

// Not a check: opens each dialog and keeps it on the display for a while, so that a
// screenshot can be taken (run with --gtest_also_run_disabled_tests).
TEST_F(ElementDialogsTest, DISABLED_HoldsEachDialogOnTheDisplay) {
    // Each kind is paired with its dialog's caption because the pending script finds its window by
    // that caption.
    const struct {
        int32_t kind;
        const char* caption;
    } dialogs[] = {{Kind_Input, Input_Caption}, {Kind_Filter, Filter_Caption}, {Kind_Output, Output_Caption}};
    for (const auto& d : dialogs) {
        RightClick(SlotOfKind(d.kind), d.caption, [](HWND dialog) {
            // The watchdog of 5000 ms is set only after the script returns, so it does not cut
            // this 6000 ms hold short.
            const DWORD until = GetTickCount() + 6000;
            MSG message;
            // The dialog's own loop waits while the script runs, so the script must pump messages
            // itself or the dialog would not repaint.
            while (GetTickCount() < until) {
                while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                    // A message that IsDialogMessageA has handled must not be translated and
                    // dispatched a second time.
                    if (!IsDialogMessageA(dialog, &message)) {
                        TranslateMessage(&message);
                        DispatchMessageA(&message);
                    }
                }
                Sleep(20);
            }
            // Ends the modal dialog, so that RightClick returns and the next kind can be opened.
            PressButton(dialog, IDCANCEL);
        });
    }
}

}  // namespace
