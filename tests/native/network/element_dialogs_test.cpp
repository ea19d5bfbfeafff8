// The element dialogs' Done and Cancel on typed texts, the output's correction, and the
// reading of driver files, with the message boxes recorded.
#include "network/element_dialogs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/damaged_values.h"
#include "driverdata/hilbert_bode.h"
#include "network/axes.h"
#include "network/network.h"
#include "network_fixture.h"

namespace {

// Returns the texts in the order the boxes appeared and checks the flags of each box on the way,
// so a test that compares Messages() also checks that the boxes were plain warnings.
std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const Recorded_Message_Box& box : RecordedMessageBoxes()) {
        texts.push_back(box.text);
        EXPECT_EQ(box.flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
    }
    return texts;
}

// One stored channel (all its slots 0, as a cleared record holds them) among nine.
struct Stored_Networks {
    std::unique_ptr<Pane_Record> record = std::make_unique<Pane_Record>();
    // The other entries stay null, so a scan through the table has to cope with channels that have
    // no record.
    Pane_Record* table[Channel_Count] = {};
    Stored_Networks() { table[3] = record.get(); }
    float* Slot(int slot) { return record->Element_Table[slot]; }
};

class ElementDialogs : public Network_Test {
protected:
    // Zeroed once per test, not per case. Loops over cases therefore set again the fields whose
    // starting value matters, or one case's result would leak into the next.
    float params[Element_Param_Count] = {};
    // A made-up handle with no window behind it, good only for being passed along.
    void* const owner = reinterpret_cast<void*>(0x1234);
};

// --- Input port ----------------------------------------------------------------------------

TEST_F(ElementDialogs, InputPortDoneComparesWholePortsScansStoredSlotsAndChecksTheRange) {
    // Typed text goes through three steps: it is read as a number, compared by whole port with the
    // current one, and then tested for being taken and in range. A taken port only warns, while
    // one out of range brings back port 3. "0" and "nan" both read as 0 and meet the cleared slot
    // 31, so they raise both messages. "2.5" is whole port 2, which differs from 3, so it is
    // stored with its fraction.
    const struct {
        const char* typed;
        Element_Done result;
        float port;
        std::vector<std::string> messages;
        const char* portText;
    } cases[] = {
        {"3", Element_Done::End, 3.0f, {}, "3"},
        {"3.7", Element_Done::End, 3.0f, {}, "3"},   // same whole port: nothing stored
        {" 3x", Element_Done::End, 3.0f, {}, "3"},
        {"0", Element_Done::Restore_Port, 3.0f, {Input_Port_Taken_Text, Input_Port_Range_Text}, "3"},
        {"nan", Element_Done::Restore_Port, 3.0f, {Input_Port_Taken_Text, Input_Port_Range_Text}, "3"},
        {"10", Element_Done::Restore_Port, 3.0f, {Input_Port_Range_Text}, "3"},
        {"2.5", Element_Done::End, 2.5f, {}, "2.5"},
        {"5", Element_Done::End, 5.0f, {Input_Port_Taken_Text}, "5"},   // a warning only
        {"9", Element_Done::End, 9.0f, {}, "9"},
        {"12345", Element_Done::Restore_Port, 3.0f, {Input_Port_Range_Text}, "3"},   // read as 1234
    };
    Stored_Networks stored;
    // 7 is typed in no case, so each match comes from a slot set below. Slot 31 then holds the
    // only 0, and the taken message for "0" proves that the scan reaches the last slot.
    for (int slot = 0; slot < Max_Elements; ++slot) stored.Slot(slot)[Param_Input_Port] = 7.0f;
    stored.Slot(0)[Param_Input_Port] = 3.0f;    // the element itself, as stored
    stored.Slot(20)[Param_Input_Port] = 5.0f;   // another input on port 5
    stored.Slot(31)[Param_Input_Port] = 0.0f;   // a cleared slot
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ClearRecordedMessageBoxes();
        // Accepted cases change the port, so every case goes back to 3 before opening.
        params[Param_Input_Port] = 3.0f;
        Input_Port_Dialog dialog;
        OpenInputPort(dialog, params);
        ASSERT_STREQ(dialog.portText, "3");
        const Element_Done result = InputPortDone(dialog, params, c.typed, stored.table, owner);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(params[Param_Input_Port], c.port);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_STREQ(dialog.portText, c.portText);
        for (const Recorded_Message_Box& box : RecordedMessageBoxes()) EXPECT_EQ(box.caption, "SX Message");
    }
}

TEST_F(ElementDialogs, InputPortCancelGoesBackToTheTextOfTheOpeningOrOfTheLastAcceptedDone) {
    // The text rounds to a whole number, and Cancel reads the text back instead of a saved float.
    // Opening with 4.6 and cancelling therefore leaves 5.0.
    params[Param_Input_Port] = 4.6f;   // shown as "5"
    Input_Port_Dialog dialog;
    OpenInputPort(dialog, params);
    EXPECT_STREQ(dialog.portText, "5");
    InputPortCancel(dialog, params);
    EXPECT_EQ(params[Param_Input_Port], 5.0f);

    Stored_Networks stored;
    // A refused Done must not replace the text that Cancel reads. After the port is overwritten
    // with 0, Cancel still returns 5.
    ASSERT_EQ(InputPortDone(dialog, params, "0", stored.table, owner), Element_Done::Restore_Port);
    params[Param_Input_Port] = 0.0f;
    InputPortCancel(dialog, params);
    EXPECT_EQ(params[Param_Input_Port], 5.0f);
}

// --- Filter element ------------------------------------------------------------------------

TEST_F(ElementDialogs, FilterDoneCapsWithoutLowerLimitsAndRefusesLinkwitzOddOrdersAndKeeleR) {
    // Gain is capped at 100 and Q at 1000, with no lower limit, so -300 and -5 pass. Family 2
    // refuses slopes 0, 2, 5 and 7 and leaves the dialog open with the typed values stored.
    // Families 8 and 9 take R from 2 to 4 and fall back to 3; families 10 and 11 take 1.1 to 3 and
    // fall back to 2. The limits themselves are accepted.
    const struct {
        float family, slope;
        const char *gain, *q, *frequency;
        Element_Done result;
        float storedGain, storedQ, storedFrequency;
        const char* message;
    } cases[] = {
        {3, 1, "250", "5000", "1000", Element_Done::End, 100.0f, 1000.0f, 1000.0f, nullptr},
        {3, 1, "-300", "-5", "-20", Element_Done::End, -300.0f, -5.0f, -20.0f, nullptr},
        {3, 1, "100", "1000", "0", Element_Done::End, 100.0f, 1000.0f, 0.0f, nullptr},
        {2, 0, "0", "1", "500", Element_Done::Stay, 0.0f, 1.0f, 500.0f, Linkwitz_Refused_Text},
        {2, 2, "0", "1", "500", Element_Done::Stay, 0.0f, 1.0f, 500.0f, Linkwitz_Refused_Text},
        {2, 5, "0", "1", "500", Element_Done::Stay, 0.0f, 1.0f, 500.0f, Linkwitz_Refused_Text},
        {2, 7, "0", "1", "500", Element_Done::Stay, 0.0f, 1.0f, 500.0f, Linkwitz_Refused_Text},
        {2, 1, "0", "1", "500", Element_Done::End, 0.0f, 1.0f, 500.0f, nullptr},
        {2, 8, "0", "1", "500", Element_Done::End, 0.0f, 1.0f, 500.0f, nullptr},
        {8, 0, "0", "1.5", "500", Element_Done::Show_R, 0.0f, 3.0f, 500.0f, Wide_Keele_Refused_Text},
        {9, 0, "0", "1.99", "500", Element_Done::Show_R, 0.0f, 3.0f, 500.0f, Wide_Keele_Refused_Text},
        {8, 0, "0", "2", "500", Element_Done::End, 0.0f, 2.0f, 500.0f, nullptr},
        {9, 0, "0", "4", "500", Element_Done::End, 0.0f, 4.0f, 500.0f, nullptr},
        {8, 0, "0", "4.01", "500", Element_Done::Show_R, 0.0f, 3.0f, 500.0f, Wide_Keele_Refused_Text},
        {10, 0, "0", "1.1", "500", Element_Done::End, 0.0f, 1.1f, 500.0f, nullptr},
        {11, 0, "0", "1.09", "500", Element_Done::Show_R, 0.0f, 2.0f, 500.0f, Narrow_Keele_Refused_Text},
        {11, 0, "0", "3", "500", Element_Done::End, 0.0f, 3.0f, 500.0f, nullptr},
        {10, 0, "0", "3.01", "500", Element_Done::Show_R, 0.0f, 2.0f, 500.0f, Narrow_Keele_Refused_Text},
        {10, 0, "0", "1.5", "500", Element_Done::End, 0.0f, 1.5f, 500.0f, nullptr},
        {11, 0, "0", "1000", "500", Element_Done::Show_R, 0.0f, 2.0f, 500.0f, Narrow_Keele_Refused_Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << "/" << c.slope << " R " << c.q);
        ClearRecordedMessageBoxes();
        params[Param_Family] = c.family;
        params[Param_Slope] = c.slope;
        Filter_Element_Dialog dialog;
        OpenFilterElement(dialog, params);
        const Element_Done result = FilterElementDone(dialog, params, {c.gain, c.q, c.frequency}, owner);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(params[Param_Gain], c.storedGain);
        EXPECT_EQ(params[Param_Q], c.storedQ);
        EXPECT_EQ(params[Param_Frequency], c.storedFrequency);
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // A replaced R must also appear in the edit field, with six decimals as %f prints it:
        // "3.000000" or "2.000000". Otherwise the dialog would go on showing the refused number.
        if (result == Element_Done::Show_R) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%f", static_cast<double>(c.storedQ));
            EXPECT_STREQ(dialog.qText, shown);
        }
    }
}

TEST_F(ElementDialogs, FilterFieldsReadOnlyDecimalNumbersWithinTheirLengths) {
    // The length cut comes before the number is read: "12.3456789" becomes "12.3456", and "
    // -2.5e3x" loses its x. Reading stops at the first character that cannot continue a decimal
    // number, so "0x10" gives 0. An overflow becomes the largest float of its sign; the positive
    // one is then capped to 100, while the negative one stays because gain has no lower limit.
    const struct {
        const char* typed;
        float gain;   // edit 1515 reads 7 characters, capped at 100
    } cases[] = {
        {"inf", 0.0f},      {"nan", 0.0f},     {"0x10", 0.0f},     {" -2.5e3x", -2500.0f},
        {"1e99999", 100.0f}, {"-1e9999", -FLT_MAX}, {"12.3456789", 12.3456f}, {"", 0.0f},
        {"+.5", 0.5f},      {"e5", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Family 3 has no refusal in the table of the test above, so Done ends and what is stored
        // depends on the reading alone.
        params[Param_Family] = 3;
        Filter_Element_Dialog dialog;
        OpenFilterElement(dialog, params);
        ASSERT_EQ(FilterElementDone(dialog, params, {c.typed, "1", "1e999999"}, owner), Element_Done::End);
        EXPECT_EQ(params[Param_Gain], c.gain);
        EXPECT_EQ(params[Param_Frequency], FLT_MAX);   // never a non-finite frequency
        EXPECT_TRUE(std::isfinite(params[Param_Q]));
    }
}

TEST_F(ElementDialogs, FilterCancelRestoresFamilyAndSlopeAndTheLastTextsRead) {
    params[Param_Family] = 1;
    params[Param_Slope] = 3;
    params[Param_Frequency] = 1234.56f;
    params[Param_Gain] = 1.23456789f;
    params[Param_Q] = 0.7071f;
    params[Param_Bypass] = 1.0f;
    Filter_Element_Dialog dialog;
    OpenFilterElement(dialog, params);
    // Frequency is shown with one decimal, gain and Q with six. These texts are also what Cancel
    // reads, so their rounding ends up in the parameters.
    EXPECT_STREQ(dialog.frequencyText, "1234.6");
    EXPECT_STREQ(dialog.gainText, "1.234568");
    EXPECT_STREQ(dialog.qText, "0.707100");

    // Right after opening: the values as shown.
    FilterElementCancel(dialog, params);
    // Cancelling an untouched dialog is not neutral: 1234.56 becomes 1234.6, because the value
    // makes a round trip through its text.
    EXPECT_EQ(params[Param_Frequency], 1234.6f);
    EXPECT_EQ(params[Param_Gain], 1.234568f);

    // The lists chose Linkwitz 18 dB; Done refused it and stayed open; Cancel brings the
    // family and slope of the opening back, and the values that Done read.
    params[Param_Family] = 2;
    params[Param_Slope] = 2;
    // The refusal concerns family and slope only. The three numbers have been read by then, and
    // their texts replace those of the opening.
    ASSERT_EQ(FilterElementDone(dialog, params, {"-6", "2", "800"}, owner), Element_Done::Stay);
    params[Param_Bypass] = 0.0f;   // toggled at once by its box
    FilterElementCancel(dialog, params);
    EXPECT_EQ(params[Param_Family], 1.0f);
    EXPECT_EQ(params[Param_Slope], 3.0f);
    EXPECT_EQ(params[Param_Frequency], 800.0f);
    EXPECT_EQ(params[Param_Gain], -6.0f);
    EXPECT_EQ(params[Param_Q], 2.0f);
    // Bypass is not among the values that Cancel brings back, so the toggle made while the dialog
    // was open remains.
    EXPECT_EQ(params[Param_Bypass], 0.0f);
}

// The range is tested on the float before truncation. -0.5 would truncate to entry 0 and must
// still give -1, while 11.9 lies below 12 and gives entry 11. NaN, infinity and 3e9 have no int
// value and must be turned away before any conversion.
TEST_F(ElementDialogs, ListEntriesComeOnlyFromStoredValuesInsideTheList) {
    EXPECT_EQ(ListEntryOf(0.0f, 12), 0);
    EXPECT_EQ(ListEntryOf(11.9f, 12), 11);
    EXPECT_EQ(ListEntryOf(12.0f, 12), -1);
    EXPECT_EQ(ListEntryOf(-0.5f, 12), -1);
    EXPECT_EQ(ListEntryOf(NAN, 12), -1);
    EXPECT_EQ(ListEntryOf(INFINITY, 12), -1);
    EXPECT_EQ(ListEntryOf(3e9f, 10), -1);
}

// --- Output port ---------------------------------------------------------------------------

Output_Port_Typed Typed(const char* port = "2", const char* f1 = "100", const char* f2 = "5000") {
    // The order is gain, delay, cabs delay, port, F1, F2. With the defaults, the port and the band
    // pass their rules, so a test varies just the fields it is about.
    return {"-3", "1.5", "2", port, f1, f2};
}

// The two fields are reset differently. F1 goes to the limit it passed, 5 to 10 and 50000 to
// 40000, while F2 goes to 40000 from either side, even from 5 or -1. Both limits are accepted as
// typed, and one message covers the case where both fields are reset.
TEST_F(ElementDialogs, OutputBandOutsideTenToFortyThousandIsResetAndShown) {
    const struct {
        const char *f1, *f2;
        float newF1, newF2;
        Element_Done result;
    } cases[] = {
        {"5", "5", 10.0f, 40000.0f, Element_Done::Show_Band},
        {"50000", "1000", 40000.0f, 1000.0f, Element_Done::Show_Band},
        {"9.99", "100", 10.0f, 100.0f, Element_Done::Show_Band},
        {"100", "40000.01", 100.0f, 40000.0f, Element_Done::Show_Band},
        {"100", "-1", 100.0f, 40000.0f, Element_Done::Show_Band},
        {"10", "40000", 10.0f, 40000.0f, Element_Done::End},
        {"3000", "200", 3000.0f, 200.0f, Element_Done::End},   // F1 above F2 passes
    };
    Stored_Networks stored;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f1 << " " << c.f2);
        ClearRecordedMessageBoxes();
        // The same port as the typed default, so neither port message can mix with the band
        // message.
        params[Param_Output_Port] = 2;
        Output_Port_Dialog dialog;
        OpenOutputPort(dialog, params);
        EXPECT_EQ(OutputPortFields(dialog, params, Typed("2", c.f1, c.f2), stored.table, owner), c.result);
        EXPECT_EQ(params[Param_F1], c.newF1);
        EXPECT_EQ(params[Param_F2], c.newF2);
        EXPECT_EQ(Messages(), c.result == Element_Done::End ? std::vector<std::string>{}
                                                            : std::vector<std::string>{Eq_Band_Reset_Text});
    }
}

TEST_F(ElementDialogs, OutputPortDoneWarnsOfATakenPortAndRefusesOneOutsideOneToSixteen) {
    Stored_Networks stored;
    // 20 matches no typed port, so the taken message can come only from the slots set below.
    // Leaving the record cleared would put a 0 in every slot.
    for (int slot = 0; slot < Max_Elements; ++slot) stored.Slot(slot)[Param_Output_Port] = 20.0f;
    stored.Slot(2)[Param_Output_Port] = 2.0f;   // the element itself, as stored
    stored.Slot(9)[Param_Output_Port] = 5.0f;
    stored.Slot(30)[Param_Output_Port] = 0.0f;
    const struct {
        const char* typed;
        Element_Done result;
        float port;
        std::vector<std::string> messages;
    } cases[] = {
        {"2", Element_Done::End, 2.0f, {}},
        {"2.5", Element_Done::End, 2.5f, {}},   // the same whole port, yet stored as typed
        {"5", Element_Done::End, 5.0f, {Output_Port_Taken_Text}},
        {"16", Element_Done::End, 16.0f, {}},
        {"17", Element_Done::Restore_Port, 2.0f, {Output_Port_Range_Text}},
        {"0", Element_Done::Restore_Port, 2.0f, {Output_Port_Taken_Text, Output_Port_Range_Text}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ClearRecordedMessageBoxes();
        params[Param_Output_Port] = 2;
        Output_Port_Dialog dialog;
        OpenOutputPort(dialog, params);
        EXPECT_EQ(OutputPortFields(dialog, params, Typed(c.typed), stored.table, owner), c.result);
        EXPECT_EQ(params[Param_Output_Port], c.port);
        EXPECT_EQ(Messages(), c.messages);
        // These three hold for the refused ports as well: a Done that ends in Restore_Port has
        // still stored gain and delays.
        EXPECT_EQ(params[Param_Channel_Gain], -3.0f);   // read before the port
        EXPECT_EQ(params[Param_Delay], 1.5f);
        EXPECT_EQ(params[Param_Cabs_Delay], 2.0f);
    }
}

TEST_F(ElementDialogs, CabsDelayLimitsByRateAndBufferHoldOnTheLimitAndRefuseJustAbove) {
    const float none = 0.0f;
    // Rows are the sampling index and columns the buffer index; 0 stands for a combination without
    // a limit. The row for sampling 2 repeats the row for sampling 1 one buffer step later.
    const float limits[3][4] = {{44, 88, 176, none}, {41, 84, 168, none}, {none, 41, 84, 168}};
    for (int sampling = 0; sampling < 3; ++sampling) {
        for (int buffer = 0; buffer < 4; ++buffer) {
            SCOPED_TRACE(testing::Message() << sampling << "/" << buffer);
            const float limit = limits[sampling][buffer];
            EXPECT_EQ(CabsDelayLimit(sampling, buffer), limit);
            ClearRecordedMessageBoxes();
            if (limit == none) {
                // With no limit, even a huge delay has to pass without a message. Reading the 0 as
                // a real limit would refuse every positive delay.
                params[Param_Cabs_Delay] = 1e6f;
                EXPECT_EQ(CheckCabsDelay(params, sampling, buffer, owner), Element_Done::End);
                EXPECT_TRUE(RecordedMessageBoxes().empty());
                continue;
            }
            params[Param_Cabs_Delay] = limit;
            EXPECT_EQ(CheckCabsDelay(params, sampling, buffer, owner), Element_Done::End);
            // The next float above the limit is the smallest excess there is, so a comparison with
            // any tolerance would fail here. The message still prints the limit itself, with one
            // decimal.
            params[Param_Cabs_Delay] = std::nextafter(limit, 1e9f);
            EXPECT_EQ(CheckCabsDelay(params, sampling, buffer, owner), Element_Done::Stay);
            char text[64];
            std::snprintf(text, sizeof text, "WARNING! Maximum Delay is %.1fms", static_cast<double>(limit));
            EXPECT_EQ(Messages(), std::vector<std::string>{text});
        }
    }
    // Each round clears the record, so what is left comes from the last combination, sampling 2
    // with buffer 3.
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "WARNING! Maximum Delay is 168.0ms");
    // The message names the limit of 44.0 and not the 44.1 that was entered.
    params[Param_Cabs_Delay] = 44.1f;
    ClearRecordedMessageBoxes();
    EXPECT_EQ(CheckCabsDelay(params, 0, 0, owner), Element_Done::Stay);
    EXPECT_EQ(Messages(), std::vector<std::string>{"WARNING! Maximum Delay is 44.0ms"});
}

TEST_F(ElementDialogs, OutputOpeningCutsGainAndCabsTextsAndCancelTakesTheTextsOfTheLastDone) {
    params[Param_Output_Port] = 3;
    params[Param_F1] = 123.456f;
    params[Param_F2] = 7890.0f;
    params[Param_Channel_Gain] = -123.456789f;   // "-123.456789" cut to "-123.4567"
    params[Param_Cabs_Delay] = 3.4e38f;          // 46 characters in full
    params[Param_Delay] = 12345.678f;
    Output_Port_Dialog dialog;
    OpenOutputPort(dialog, params);
    EXPECT_STREQ(dialog.portText, "3");
    // Gain and cabs texts keep nine characters at opening, while the delay text is shown in full.
    // For a huge cabs delay the cut drops whole digits, not just decimals.
    EXPECT_STREQ(dialog.gainText, "-123.4567");
    EXPECT_STREQ(dialog.cabsText, "339999995");
    EXPECT_STREQ(dialog.delayText, "12345.677734");

    // Cancel reads the shortened texts, so the cabs delay falls from 3.4e38 to 339999995 although
    // nothing was typed.
    OutputPortCancel(dialog, params);
    EXPECT_EQ(params[Param_Channel_Gain], -123.4567f);
    EXPECT_EQ(params[Param_Cabs_Delay], 339999995.0f);

    // A Done that stayed open over the band; then Cancel: the band of the opening, the rest
    // as that Done read them (the gain up to 19 characters).
    Stored_Networks stored;
    // The gain text has 20 characters; the last one, the 5, is dropped. Both band fields hold 5,
    // so this Done stores the other fields and then stays open over the band.
    const Output_Port_Typed typed = {"-1.00000000000000005", "7", "8.5", "4", "5", "5"};
    ASSERT_EQ(OutputPortFields(dialog, params, typed, stored.table, owner), Element_Done::Show_Band);
    EXPECT_STREQ(dialog.gainText, "-1.0000000000000000");
    OutputPortCancel(dialog, params);
    // Done had already reset the band to its limits, so these values can only come from what was
    // kept at opening. Port, delays and gain follow the texts of that Done.
    EXPECT_EQ(params[Param_F1], 123.456f);
    EXPECT_EQ(params[Param_F2], 7890.0f);
    EXPECT_EQ(params[Param_Output_Port], 4.0f);
    EXPECT_EQ(params[Param_Delay], 7.0f);
    EXPECT_EQ(params[Param_Cabs_Delay], 8.5f);
    EXPECT_EQ(params[Param_Channel_Gain], -1.0f);
}

// --- Correction and driver -----------------------------------------------------------------

TEST_F(ElementDialogs, CorrectionIsTheReciprocalOfTheModelInSinglePrecision) {
    // The expected value is 1/H, the conjugate divided by the squared magnitude. For 3 + 4j that
    // is 3/25 - 4/25 j, and for 0.5 - 0.5j the squared magnitude is 0.5, which gives 1 + 1j.
    std::vector<Complex> model(Element_Bins, Complex{1.0f, 0.0f}), correction(Element_Bins);
    model[1] = {0.0f, 2.0f};
    model[2] = {3.0f, 4.0f};
    model[3] = {0.5f, -0.5f};
    // Squares beyond the float range, and a model of 0 that has no reciprocal.
    const float huge = 2.41e38f;
    model[4] = {huge, huge};
    model[5] = {1e20f, 0.0f};
    model[6] = {0.0f, 0.0f};
    InvertDriverModel(model.data(), correction.data());
    EXPECT_EQ(correction[0].re, 1.0f);
    // -0.0f and 0.0f compare equal, so either sign of zero passes here and in the checks below.
    EXPECT_EQ(correction[0].im, -0.0f);
    EXPECT_EQ(correction[1].re, 0.0f);
    EXPECT_EQ(correction[1].im, -0.5f);
    EXPECT_EQ(correction[2].re, 3.0f / 25.0f);
    EXPECT_EQ(correction[2].im, -4.0f / 25.0f);
    EXPECT_EQ(correction[3].re, 1.0f);
    EXPECT_EQ(correction[3].im, 1.0f);
    EXPECT_EQ(correction[4].re, static_cast<float>(0.5 / huge));
    EXPECT_EQ(correction[4].im, -static_cast<float>(0.5 / huge));
    EXPECT_EQ(correction[5].re, static_cast<float>(1.0 / 1e20f));
    EXPECT_EQ(correction[5].im, -0.0f);
    // A model of 0 gives the neutral 1 + 0j instead of a division by zero.
    EXPECT_EQ(correction[6].re, 1.0f);
    EXPECT_EQ(correction[6].im, 0.0f);
    EXPECT_EQ(correction[Element_Bins - 1].re, 1.0f);
}

TEST_F(ElementDialogs, ADriverlessElementGetsTheCorrectionOnePlusZeroJ) {
    constexpr int block = 512;
    std::vector<float> binHz(Bin_Axis_Size);
    ASSERT_EQ(BuildBinFrequency(binHz.data(), 0, block), 0);
    auto response = std::make_unique<Driver_Response>();
    response->level = 87.0f;
    ResetDriverResponse(*response);
    // The model starts at 1 + 0j because RunHbtResponse writes nothing from bin 16 * 512 = 8192
    // upward, and those bins must invert to exactly 1. The bins it does compute are allowed 1e-5
    // of rounding.
    std::vector<Complex> model(Element_Bins, Complex{1.0f, 0.0f}), correction(Element_Bins);
    RunHbtResponse(response->re, response->im, 200.0f, 5000.0f, binHz.data(), block, model.data());
    InvertDriverModel(model.data(), correction.data());
    for (int bin = 0; bin < Element_Bins; ++bin) {
        ASSERT_NEAR(correction[bin].re, 1.0f, 1e-5f) << bin;
        ASSERT_NEAR(correction[bin].im, 0.0f, 1e-5f) << bin;
    }
    EXPECT_EQ(correction[16 * block].re, 1.0f);   // above the model: untouched 1 + 0j
    EXPECT_EQ(correction[16 * block].im, -0.0f);
}

// Driver bins at both ends of what a float holds: the model's magnitude and its reciprocal
// are formed wide, so neither the model nor the correction leaves the float range, and no
// correction collapses to 0 (which would silence the output) or passes the floor's 1e8.
TEST_F(ElementDialogs, ModelAndCorrectionOfExtremeDriverBinsStayFinite) {
    constexpr int block = 512;
    constexpr int spike = 200;   // about 2.3 kHz, inside the band
    std::vector<float> binHz(Bin_Axis_Size);
    ASSERT_EQ(BuildBinFrequency(binHz.data(), 1, block), 0);
    struct Case {
        const char* name;
        Complex bin;
        bool everyBin;
        double modelAtSpike;   // |H| expected there, 0: not checked
    };
    const Case cases[] = {
        {"one bin of 2.41e38, re = im", {2.41e38f, 2.41e38f}, false, 0.0},
        {"every bin at 1e20", {1e20f, 0.0f}, true, 1e20},
        {"one bin of 1e-30, below the floor", {1e-30f, 0.0f}, false, 1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto response = std::make_unique<Driver_Response>();
        ResetDriverResponse(*response);
        // With everyBin false, one bin departs from what ResetDriverResponse left, so the model
        // has to handle a jump of many decades between neighbours. The same loop sets the whole
        // range for the other case.
        for (int bin = 0; bin < Element_Bins; ++bin) {
            if (!c.everyBin && bin != spike) continue;
            response->re[bin] = c.bin.re;
            response->im[bin] = c.bin.im;
        }
        std::vector<Complex> model(Element_Bins, Complex{1.0f, 0.0f}), correction(Element_Bins);
        RunHbtResponse(response->re, response->im, 20.0f, 20000.0f, binHz.data(), block, model.data());
        InvertDriverModel(model.data(), correction.data());
        for (int bin = 0; bin < Element_Bins; ++bin) {
            // Double precision keeps the check itself from overflowing: the magnitude of a bin
            // near 2.41e38 in both parts does not fit a float.
            const std::complex<double> h(model[bin].re, model[bin].im), e(correction[bin].re, correction[bin].im);
            ASSERT_TRUE(std::isfinite(h.real()) && std::isfinite(h.imag())) << bin;
            ASSERT_TRUE(std::isfinite(e.real()) && std::isfinite(e.imag())) << bin;
            // The floor of 1e-8 on the model limits its reciprocal to 1e8; the small excess allows
            // for float rounding.
            ASSERT_LE(std::abs(e), 1.0001e8) << bin;
            ASSERT_NEAR(std::abs(h * e), 1.0, 1e-5) << bin;   // 1/H to float precision
        }
        // Compared as a ratio, because an absolute tolerance of 1e-5 would mean nothing for values
        // of 1e20 or 1e-8.
        if (c.modelAtSpike > 0.0)
            EXPECT_NEAR(std::hypot(model[spike].re, model[spike].im) / c.modelAtSpike, 1.0, 1e-5);
    }
}

// A driver image written for the test: sampled at 48 kHz with buffer index 1, level "87.5".
class DriverImage : public ElementDialogs {
protected:
    void SetUp() override {
        ElementDialogs::SetUp();
        // Clearing the record as raw bytes also gives any padding a known value, which the
        // whole-record memcmp further down depends on.
        std::memset(image.get(), 0, sizeof(Driver_Record));
        // Both indexes match the project values that Load passes, so the unchanged image is
        // accepted.
        image->dr.Sampling = 1;
        image->dr.Buffer_Size = 1;
        std::strcpy(image->Efficiency_Text, "87.5");
        // Each bin gets its own value, so data read from a shifted offset or in the wrong order
        // cannot pass as correct.
        for (int bin = 0; bin < Bin_Axis_Size; ++bin) {
            image->Lin_Hbt_Re[bin] = 0.5f + static_cast<float>(bin);
            image->Lin_Hbt_Im[bin] = -static_cast<float>(bin);
        }
        // A pattern found nowhere in the cleared image, so a field that the loader failed to fill
        // can be told from one it read as zero.
        std::memset(scratch.get(), 0x5A, sizeof(Driver_Record));
        // The level of -1 and the bins of 2 and 3 are the marks that ResponseUnchanged looks for.
        // Changing them here means changing them there.
        response->level = -1.0f;
        for (int bin = 0; bin < Element_Bins; ++bin) {
            response->re[bin] = 2.0f;
            response->im[bin] = 3.0f;
        }
        // The process id in the name keeps test processes running at the same time from
        // overwriting each other's file.
        std::snprintf(path, sizeof path, "%s/driver_%d.wfr", testing::TempDir().c_str(), static_cast<int>(getpid()));
    }
    void TearDown() override {
        std::remove(path);
        ElementDialogs::TearDown();
    }
    // Writes just the given number of bytes, so a test can make a file shorter or longer than a
    // record. The buffer holds one byte more than needed, which keeps it non-empty for 0 bytes;
    // anything past the record is written as zero.
    void Write(size_t bytes) {
        std::FILE* file = std::fopen(path, "wb");
        ASSERT_NE(file, nullptr);
        std::vector<char> bytesOut(bytes + 1, 0);
        std::memcpy(bytesOut.data(), image.get(), std::min(bytes, sizeof(Driver_Record)));
        ASSERT_EQ(std::fwrite(bytesOut.data(), 1, bytes, file), bytes);
        std::fclose(file);
    }
    // The two 1s are the project's sampling and buffer indexes. The image is read into scratch,
    // and response should change only when the return value is 1.
    int Load() { return LoadDriverImage(path, scratch.get(), 1, 1, *response, owner); }
    bool ResponseUnchanged() const {
        for (int bin = 0; bin < Element_Bins; ++bin)
            if (response->re[bin] != 2.0f || response->im[bin] != 3.0f) return false;
        return response->level == -1.0f;
    }

    std::unique_ptr<Driver_Record> image = std::make_unique<Driver_Record>();
    std::unique_ptr<Driver_Record> scratch = std::make_unique<Driver_Record>();
    std::unique_ptr<Driver_Response> response = std::make_unique<Driver_Response>();
    char path[1024];
};

TEST_F(DriverImage, AFileOfTheProjectsSamplingGivesItsFirstBinsAndLevel) {
    Write(sizeof(Driver_Record));
    ASSERT_EQ(Load(), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(response->re[0], 0.5f);
    EXPECT_EQ(response->im[1], -1.0f);
    EXPECT_EQ(response->re[Element_Bins - 1], 0.5f + (Element_Bins - 1));
    EXPECT_EQ(response->level, 87.5f);
    // The image holds zeros here and scratch held 0x5A, so equality shows that the loader reads
    // the whole record and not just the bins and the level.
    EXPECT_EQ(std::memcmp(scratch->Lin_Spl, image->Lin_Spl, sizeof image->Lin_Spl), 0);
}

TEST_F(DriverImage, WrongLengthsAndMissingFilesLeaveTheResponse) {
    const struct {
        const char* name;
        long bytes;   // -1: no file
        const char* message;
    } cases[] = {
        {"one byte short", static_cast<long>(sizeof(Driver_Record)) - 1, Driver_Image_Refused_Text},
        {"one byte long", static_cast<long>(sizeof(Driver_Record)) + 1, Driver_Image_Refused_Text},
        {"empty", 0, Driver_Image_Refused_Text},
        {"missing", -1, Driver_Open_Failed_Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecordedMessageBoxes();
        // The previous case left its file behind, and the "missing" case would otherwise open it.
        std::remove(path);
        if (c.bytes >= 0) Write(static_cast<size_t>(c.bytes));
        EXPECT_EQ(Load(), 0);
        EXPECT_TRUE(ResponseUnchanged());
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    }
}

// No value refuses a driver: the whole image is read with finite values bit for bit and the
// others as empty data, told once with the path, and the response takes the repaired bins.
TEST_F(DriverImage, ValuesAreKeptOrRepairedAndTheDriverIsTaken) {
    const auto good = std::make_unique<Driver_Record>(*image);
    auto expected = std::make_unique<Driver_Record>();
    // Damage changes image in place, so each round first copies the good record back. The first
    // round must load without a message; the second adds values that need repair.
    for (const bool finiteOnly : {true, false}) {
        SCOPED_TRACE(finiteOnly ? "finite values only" : "every value");
        *image = *good;
        for (const Damaged_Field& field : Driver_Fields) Damage(image.get(), field, finiteOnly);
        Write(sizeof(Driver_Record));
        *expected = *image;
        // The last argument asks for the repaired form. That makes expected the record that
        // scratch must equal after loading, while image keeps the damaged bytes that went into the
        // file.
        for (const Damaged_Field& field : Driver_Fields) Damage(expected.get(), field, finiteOnly, true);
        ClearRecordedMessageBoxes();
        ASSERT_EQ(Load(), 1);
        for (const Damaged_Field& field : Driver_Fields) ExpectFieldLoaded(scratch.get(), field, finiteOnly);
        EXPECT_EQ(std::memcmp(scratch.get(), expected.get(), sizeof(Driver_Record)), 0);
        // The response is compared with scratch and not with image, since it has to take the bins
        // after their repair. Its size sets the length: the first Element_Bins of the longer axis.
        EXPECT_EQ(std::memcmp(response->re, scratch->Lin_Hbt_Re, sizeof response->re), 0);
        EXPECT_EQ(std::memcmp(response->im, scratch->Lin_Hbt_Im, sizeof response->im), 0);
        EXPECT_EQ(response->level, 87.5f);
        if (finiteOnly) {
            EXPECT_TRUE(RecordedMessageBoxes().empty());
        } else {
            // One message with the path stands for the whole file, however many values were
            // repaired.
            EXPECT_EQ(Messages(), std::vector<std::string>{RepairMessage(path)});
            EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
        }
    }
}

TEST_F(DriverImage, AnotherSamplingOrBufferSizeIsRefusedWithTheFileAndProjectValuesAndKeepsTheResponse) {
    // One index differs from the project per case, so each refusal has a single cause. The text
    // gives the file's value first and the project's second, and its trailing space is part of the
    // comparison.
    const struct {
        int sampling, buffer;
        const char *text, *caption;
    } cases[] = {
        {2, 1, "SX_Driver_Data->dr.Sampling = 2, pr_file->SX_Sampling = 1 ", Driver_Sampling_Caption},
        {1, 3, "SX_Driver_Data->dr.Buffer_Size = 3, SX_Buffer_Size = 1 ", Driver_Buffer_Caption},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ClearRecordedMessageBoxes();
        image->dr.Sampling = c.sampling;
        image->dr.Buffer_Size = c.buffer;
        Write(sizeof(Driver_Record));
        EXPECT_EQ(Load(), 0);
        EXPECT_TRUE(ResponseUnchanged());
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, c.text);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, c.caption);
    }
}

TEST_F(DriverImage, AnUnterminatedLevelTextReadsOnlyItsOwnField) {
    std::memset(image->Efficiency_Text, '9', sizeof image->Efficiency_Text);   // no terminator
    // If the number were read beyond its own field into this one, the sevens would change the
    // level checked below.
    std::memset(image->Param_Texts_1112, '7', sizeof image->Param_Texts_1112);
    Write(sizeof(Driver_Record));
    ASSERT_EQ(Load(), 1);
    // The loader ends the text in scratch itself by giving up the last byte, so ten digits remain;
    // eleven nines would give a level about ten times larger.
    EXPECT_EQ(scratch->Efficiency_Text[sizeof scratch->Efficiency_Text - 1], '\0');
    EXPECT_EQ(response->level, 9999999999.0f);   // ten nines: the eleventh byte became the end
}

TEST_F(ElementDialogs, ClearLoadedDriverLeavesOnePlusZeroJAndEmptyPaths) {
    const int slot = 5;
    auto scratch = std::make_unique<Complex[]>(Transfer_Bins);
    // Complex_Scratch is a global pointer that ClearLoadedDriver writes through, so the test has
    // to supply the memory before the call.
    Complex_Scratch = scratch.get();
    // The first place after the cleared bins. It must still hold 7 afterwards, which shows that
    // the clearing stops at Element_Bins although the buffer is longer.
    Complex_Scratch[Element_Bins] = {7.0f, 7.0f};
    Element_Driver_Response[slot].re[10] = 4.0f;
    Element_Driver_Response[slot].im[10] = 4.0f;
    // Given a value to show that clearing leaves the level alone: only the bins, the correction,
    // the scratch and the texts are reset.
    Element_Driver_Response[slot].level = 90.0f;
    Element_Correction[slot][100] = {0.25f, 2.0f};
    std::strcpy(Element_Driver_Names[slot], "woofer.wfr");
    std::strcpy(Element_Driver_Paths[slot], "C:\\drivers\\woofer.wfr");
    std::strcpy(Driver_Browse_Path, "C:\\drivers\\woofer.wfr");
    ClearLoadedDriver(slot);
    for (int bin = 0; bin < Element_Bins; ++bin) {
        ASSERT_EQ(Element_Driver_Response[slot].re[bin], 1.0f);
        ASSERT_EQ(Element_Driver_Response[slot].im[bin], 0.0f);
        ASSERT_EQ(Element_Correction[slot][bin].re, 1.0f);
        ASSERT_EQ(Element_Correction[slot][bin].im, 0.0f);
        ASSERT_EQ(Complex_Scratch[bin].re, 1.0f);
    }
    EXPECT_EQ(Complex_Scratch[Element_Bins].re, 7.0f);
    EXPECT_EQ(Element_Driver_Response[slot].level, 90.0f);
    EXPECT_STREQ(Element_Driver_Names[slot], "No File Loaded");
    EXPECT_STREQ(Element_Driver_Paths[slot], "");
    EXPECT_STREQ(Driver_Browse_Path, "");
    // The buffer is freed when the test returns, so the global must not go on pointing at it.
    Complex_Scratch = nullptr;
}

}  // namespace
