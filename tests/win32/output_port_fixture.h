// tests/win32/output_port_fixture.h — the output element of pane 1 with a known band,
// delays, gain and flags, the file-dialog answerer installed, and driver files written for
// the test.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>

#include "element_dialog_script.h"
#include "support/file_dialog_answerer.h"

namespace element_dialog_script {

class OutputPortTest : public ElementDialogsTest {
protected:
    void SetUp() override {
        ElementDialogsTest::SetUp();
        if (HasFatalFailure()) return;
        slot = SlotOfKind(Kind_Output);
        params = Params(slot);
        params[Param_F1] = 100.0f;
        params[Param_F2] = 8000.0f;
        params[Param_Cabs_Delay] = 0.0f;
        params[Param_Delay] = 1.0f;
        params[Param_Channel_Gain] = -2.5f;
        params[Param_Polarity] = 1.0f;
        params[Param_Include] = 1.0f;
        InstallFileDialogAnswerer();
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        ElementDialogsTest::TearDown();
    }

    // A driver file of the project's sampling and block size: 2 + 0j in every bin, level 90.
    std::string WriteDriverFile(const char* name, int sampling) {
        auto image = std::make_unique<Driver_Record>();
        std::memset(image.get(), 0, sizeof(Driver_Record));
        image->dr.Sampling = sampling;
        image->dr.Buffer_Size = SX_Buffer_Size;
        std::strcpy(image->Efficiency_Text, "90");
        for (int bin = 0; bin < Bin_Axis_Size; ++bin) image->Lin_Hbt_Re[bin] = 2.0f;
        const std::string path = Dir() + "\\" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            EXPECT_EQ(std::fwrite(image.get(), 1, sizeof(Driver_Record), file), sizeof(Driver_Record));
            std::fclose(file);
        }
        return path;
    }

    // Bins the model reaches (16 blocks) are `inside`; the rest stay 1 + 0j.
    void ExpectCorrection(float inside) const {
        const Complex* correction = Record().Correction[slot];
        for (int bin = 0; bin < Element_Bins; ++bin) {
            const float expected = bin < 16 * Block_Frames ? inside : 1.0f;
            ASSERT_NEAR(correction[bin].re, expected, 1e-3f) << bin;
            ASSERT_NEAR(correction[bin].im, 0.0f, 1e-3f) << bin;
        }
    }

    int slot = 0;
    float* params = nullptr;
};

}  // namespace element_dialog_script
