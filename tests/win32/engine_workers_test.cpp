// The engine's worker threads under Wine: time-out and exit codes, STOP during the
// producer's spin, and a threaded run that matches the single-threaded stages bit for bit.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/kernel_builder.h"
#include "engine/win32/workers.h"
#include "network/network_outputs.h"
#include "shell/preferences.h"
#include "store/store.h"
#include "support/virtual_sound_card.h"
#include "tests/native/scope_guard.h"

namespace {

struct WorkerCase {
    LPTHREAD_START_ROUTINE routine;
    int worker;
    DWORD code;
};

// The test creates the four workers itself rather than through StartEngineWorkers, which lets go
// of their handles at once: it keeps them, to join each worker and read its exit code.
TEST(EngineWorkers, WorkerNeverWokenLeavesAfterItsWaitWithItsCode) {
    Engine_Running.store(1);
    const WorkerCase cases[] = {{InputSpectrumBank1Thread, Spectrum_Bank1, 3},
                                {InputSpectrumBank2Thread, Spectrum_Bank2, 4},
                                {ConvolveOutputBank1Thread, Convolve_Bank1, 1},
                                {ConvolveOutputBank2Thread, Convolve_Bank2, 1}};
    HANDLE threads[4] = {};
    // A failed check lets the workers started so far leave as they do, after their wait, and
    // joins them.
    Scope_Guard joined([&] {
        for (HANDLE& thread : threads)
            if (thread) JoinThreadPumping(std::exchange(thread, nullptr), "a worker that no block woke");
        Engine_Running.store(0);
    });
    const DWORD start = GetTickCount();
    for (int i = 0; i < 4; ++i) {
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(event, nullptr);
        if (cases[i].worker == Spectrum_Bank1) Spectrum_Bank1_Event = event;
        if (cases[i].worker == Spectrum_Bank2) Spectrum_Bank2_Event = event;
        if (cases[i].worker == Convolve_Bank1) Convolve_Bank1_Event = event;
        if (cases[i].worker == Convolve_Bank2) Convolve_Bank2_Event = event;
        threads[i] = CreateThread(nullptr, 0, cases[i].routine, nullptr, 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(JoinThreadPumping(std::exchange(threads[i], nullptr), "a worker that no block woke"), cases[i].code);
        EXPECT_EQ(Worker_Alive[cases[i].worker].load(), 0);
    }
    EXPECT_GE(GetTickCount() - start, 900u) << "wall ms until every worker had left: each waits its second first";
    // A block handed to workers that have left is abandoned instead of spun on forever.
    const int banks[2] = {Convolve_Bank1, Convolve_Bank2};
    EXPECT_FALSE(WakeEngineWorkers(banks, 2));
    Engine_Running.store(0);
}

// On the virtual sound card the workers' wait for work is card time: started as Play starts
// them and never woken, each leaves exactly 1000 ms after its start, with its code. The test
// starts the workers alone, without Play's stream threads, so that no producer wakes them.
TEST(EngineWorkers, OnTheCardEachWorkerWaitsExactlyItsSecondForWork) {
    Virtual_Sound_Card card;
    card.Install();
    Engine_Running.store(1);
    ASSERT_EQ(StartEngineWorkers(nullptr), 4);
    card.ThreadsCreated();
    EXPECT_EQ(card.PumpUntilResting("the workers' waits"), Card_Motion::Idle);
    const struct {
        LPTHREAD_START_ROUTINE routine;
        DWORD code;
    } workers[] = {{ConvolveOutputBank1Thread, 1}, {ConvolveOutputBank2Thread, 1}, {InputSpectrumBank1Thread, 3},
                   {InputSpectrumBank2Thread, 4}};
    const std::vector<Card_Thread_Record> records = card.Threads();
    ASSERT_EQ(records.size(), 5u) << "the creator and the four workers";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "worker thread " << i + 1 << " of 4");
        EXPECT_EQ(records[i + 1].entry, workers[i].routine);
        EXPECT_EQ(records[i + 1].exitCode, workers[i].code);
        EXPECT_EQ(CardMs(records[i + 1].endedAt - records[i + 1].createdAt), 1000.0) << "ms the worker waited";
    }
    EXPECT_TRUE(EngineWorkersQuiet());
    Engine_Running.store(0);
}

DWORD WINAPI StopSoon(LPVOID) {
    Sleep(100);
    Engine_Running.store(0);
    return 0;
}

TEST(EngineWorkers, StopEndsTheProducersSpin) {
    Engine_Running.store(1);
    // A worker that is alive but will not answer this block.
    Worker_Alive[Convolve_Bank2].fetch_add(1);
    Convolve_Bank2_Busy.store(1);
    HANDLE stopper = CreateThread(nullptr, 0, StopSoon, nullptr, 0, nullptr);
    const int worker[1] = {Convolve_Bank2};
    EXPECT_FALSE(SpinUntilWorkersDone(worker, 1));
    EXPECT_EQ(Engine_Running.load(), 0);
    JoinThreadPumping(stopper, "the thread that pressed STOP");
    Worker_Alive[Convolve_Bank2].fetch_sub(1);
    Convolve_Bank2_Busy.store(0);
}

// The whole chain on the working store.
struct EngineRun : testing::Test {
    static constexpr int B = 512;
    static constexpr int Blocks = 300;
    std::vector<int32_t> render = std::vector<int32_t>(Render_Block_Ints, 0);

    void SetUp() override {
        ASSERT_EQ(AllocateWorkBuffers1(), 0);
        ASSERT_EQ(AllocateWorkBuffers3(), 0);
        InitProjectSettings(pr_file);
        Block_Frames = B;
        Block_Pad_Start = 2 * B;
        Fft_Float_Count = 4 * B;
        Render_Block = render.data();
        Output_Layout = 1;
        Bass_Mode = 3;
        Bass_Feed_Source_1 = 2;
        Bass_Feed_Target_1 = 5;
        Bass_Feed_Source_2 = 10;
        Bass_Feed_Target_2 = 16;
        pr_file->tail.SPL_Only_EQ = 0;
        std::memset(Input_Output_Routing, 0, sizeof Input_Output_Routing);
        const int routes[][2] = {{1, 1}, {3, 2}, {9, 5}, {4, 10}, {8, 16}, {6, 12}};
        for (const auto& r : routes) {
            Input_Output_Routing[r[0] - 1][r[1] - 1] = 1;
            Output_Polarity[r[1] - 1] = r[1] % 2 ? 1 : -1;
            Output_Kernel_Delay_Ms[r[1] - 1] = 0.1f * r[1];
            Complex* t = Output_Transfer_Spectra[r[1] - 1];
            for (int k = 0; k <= 4 * B; ++k)
                t[k] = Complex{1.0f / (1.0f + 0.002f * k * r[1]), -0.001f * k};
        }
        Output_Delay_Enabled[15] = 1;
        Output_Delay_Frames[15] = 48 * 3;
        BuildConvolutionKernels(nullptr);
        Master_Gain.store(0.8f);
        for (int o = 0; o < 16; ++o) Output_Gain[o].store(1.0f - 0.01f * o);
    }
    void TearDown() override {
        Render_Block = nullptr;
        FreeWorkBuffers1();
        FreeWorkBuffers3();
    }
    // What Play clears before the threads start.
    void ClearEngineBuffers() {
        for (int r = 0; r < 9; ++r)
            for (int s = 0; s < 8; ++s) std::memset(Input_Spectrum_History[r][s], 0, sizeof(float) * 4 * B);
        for (int o = 0; o < 16; ++o) {
            std::memset(Output_Block_Spectra[o], 0, sizeof(float) * 4 * B);
            std::memset(Output_Overlap_Tails[o], 0, sizeof(float) * 131072);
        }
        std::memset(Output_Delay_Fifo, 0, sizeof Output_Delay_Fifo);
        std::fill(render.begin(), render.end(), 0);
    }
    void FillInputs(int block) {
        std::mt19937 rng(1234 + block);
        std::uniform_real_distribution<float> dist(-30000.0f, 30000.0f);
        for (int port = 1; port <= 9; ++port) {
            float* buffer = Input_Block_Buffers[Input_Port_Buffer_Entry[port - 1]];
            for (int j = 0; j < B; ++j) {
                buffer[2 * j] = dist(rng);
                buffer[2 * j + 1] = 0.0f;
            }
        }
    }
};

TEST_F(EngineRun, FourWorkerThreadsMatchTheSingleThreadedStagesBitForBit) {
    std::vector<int32_t> single, threaded;
    ClearEngineBuffers();
    for (int block = 0; block < Blocks; ++block) {
        FillInputs(block);
        InputSpectrumBank1Work();
        InputSpectrumBank2Work();
        const float kzr = Live_KZR_Gain(pr_file).load();
        ConvolveOutputBankWork(1, 1, Bass_Mode, kzr);
        ConvolveOutputBankWork(2, 1, Bass_Mode, kzr);
        single.insert(single.end(), render.begin(), render.begin() + 16 * B);
    }

    // The test is the producer: it starts the workers alone and hands them the blocks it fills
    // itself, so that each threaded block lines up with the single-threaded stages' block.
    ClearEngineBuffers();
    // Every worker leaves before the store goes away, after a failed check as well: STOP, and a
    // worker that has not left within the hang guard's time is still using the store.
    Scope_Guard stopped([] {
        Engine_Running.store(0);
        if (!WaitUntilEngineWorkersQuiet(Hang_Guard_Ms)) EndHungTestProgram("the engine workers after STOP", Hang_Guard_Ms);
    });
    Engine_Running.store(1);
    ASSERT_EQ(StartEngineWorkers(nullptr), 4);
    for (int block = 0; block < Blocks; ++block) {
        FillInputs(block);
        ASSERT_TRUE(RunEngineBlock(Output_Layout)) << "the workers computed block " << block;
        threaded.insert(threaded.end(), render.begin(), render.begin() + 16 * B);
    }
    stopped.Run();
    ASSERT_EQ(single.size(), threaded.size());
    size_t differing = 0, sounding[16] = {};
    for (size_t i = 0; i < single.size(); ++i) {
        differing += single[i] != threaded[i];
        sounding[i % 16] += single[i] != 0;
    }
    EXPECT_EQ(differing, 0u) << "samples where the threaded run differs from the single-threaded stages";
    for (int o : {1, 2, 5, 10, 12, 16}) EXPECT_GT(sounding[o - 1], single.size() / 32) << "samples that sound on routed output " << o;
    for (int o : {3, 4, 6, 7, 8, 9, 11, 13, 14, 15}) EXPECT_EQ(sounding[o - 1], 0u) << "samples that sound on unrouted output " << o;
}

}  // namespace
