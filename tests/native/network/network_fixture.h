// Test helpers of the network suite: pane records allocated for a test, and a network
// state that starts from the working defaults.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "network/network.h"
#include "network/pane_store.h"
#include "platform/message_box.h"
#include "store/store.h"

// Allocates the given channels' records filled with a junk byte, so that a clear has to
// write every field; frees them and leaves the table empty again on destruction.
class Allocated_Panes {
public:
    explicit Allocated_Panes(std::initializer_list<int> channels) {
        for (int channel : channels) {
            Pane_Record*& record = Pane_Records[channel - 1];
            record = static_cast<Pane_Record*>(std::malloc(sizeof(Pane_Record)));
            std::memset(record, 0xA5, sizeof(Pane_Record));
        }
    }
    ~Allocated_Panes() {
        for (Pane_Record*& record : Pane_Records) {
            std::free(record);
            record = nullptr;
        }
    }
    Allocated_Panes(const Allocated_Panes&) = delete;
    Allocated_Panes& operator=(const Allocated_Panes&) = delete;
};

// Each test starts from a cleared Work_Network and a fresh message recorder.
class Network_Test : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearWorkNetwork();
    }
    void TearDown() override { SetMessageBoxFunction(nullptr); }
};
