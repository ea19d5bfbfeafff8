// How long the program's own audio threads work per device period. On the virtual sound card
// card time stands still while a thread works, so no test sees it; the card records each
// thread's stretches of work on the wall clock (from leaving one wait in the audio seam, the
// card's lock released, to entering the next), and this benchmark sums them per period. It runs
// live playback with 16 outputs and the full 8B-tap filters at 512, 1,024 and 2,048 frames at
// 48 kHz and at 4,096 frames at 96 kHz (the only rate that offers it), a song through the WAV
// render thread, and the MLS page's measurement pair, each started by the program's own start
// functions, and times beside them, in the same run, the capture's block cycle rebuilt from the
// pure code (bench/live_cycle_ours.cpp), on threads of its own and on the card, where the card
// records its stretches as it records the program's.
//
//   audio_threads_bench [--periods N] [CASE ...]     CASE: a case name or its beginning ("live")
//
// Progress goes to stderr, the table and the verdict to stdout. It exits 1 when more of a thread's
// periods than the machine's own stalls explain took longer than the period itself, or the live
// capture's median is too far above the pure cycle's on the card; 2 when a run did not go as set up.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/kernel_builder.h"
#include "engine/win32/workers.h"
#include "live_cycle_ours.h"
#include "measure/measure.h"
#include "measure/win32/measurement_run.h"
#include "network/network_outputs.h"
#include "platform/message_box.h"
#include "player/play_protocol.h"
#include "player/player.h"
#include "player/wasapi_format.h"
#include "player/wav_block.h"
#include "player/win32/live_threads.h"
#include "player/win32/player_dialog_core.h"
#include "player/win32/wav_render.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"
#include "store/store.h"
#include "support/live_offline.h"
#include "support/test_window.h"
#include "support/virtual_sound_card.h"

namespace {

const wchar_t* const Capture_Id = L"{bench-capture}";
const wchar_t* const Render_Id = L"{bench-render}";

// Periods left out at a thread's start: opening the stream, the pre-roll and cold caches are
// no period's steady work.
constexpr int Warm_Up_Periods = 8;

// How many of a thread's periods may take longer than the period itself: one in two hundred of
// those run, and two in any run however short. A single long period is the machine's: Wine's
// server or the scheduler held the thread up, which says nothing of the program. The pure cycle
// on the card, with none of the program's threads in it, has such periods of its own (the `over`
// column of its rows): at a load average below 2 it overran in up to 3 of 2,000 blocks at 512 and
// 1,024 frames, and a correct program's producers in up to 3 of 2,000 periods, so one in a
// thousand failed a correct program in one run of five (bench/README.md shows the five runs). A
// thread that overruns in more periods than the allowance would leave a real device without data
// again and again; a render that stalls 50 ms a period overruns in all of them.
constexpr double Overrun_Share = 1.0 / 200.0;
constexpr double Overrun_Floor = 2.0;
double OverrunsAllowed(size_t periods) { return std::max(Overrun_Floor, static_cast<double>(periods) * Overrun_Share); }

// How far the live capture's median may lie above the pure cycle's on the card, which pays the
// same hand-over costs and is timed the same way. On this machine (a load average of 1.4 to 5.1
// during the runs, the benchmark's own threads included) the ratio measured 0.98 to 1.31 at
// B = 2048 and 4096 in fourteen runs of 600 and 2,000 periods; a capture that runs a block's engine
// stages twice measured 2.01 to 2.45 in six runs of 600 (bench/README.md shows each run's
// figures). 1.7 lies between.
constexpr double Median_Bound = 1.7;
// Below this block the ratio says little about the program: a block's work is then small beside
// the wake-ups of four workers and a producer under Wine, whose length depends on the machine's
// load (at B = 512 the cycle on the card took about four times its own-thread figure in the run
// bench/README.md shows).
constexpr int Median_Check_Min_Block = 2048;

// The pure cycle's producer waits this long on the card after each block, where the program's
// waits for its device's period: the card then records one stretch per block.
constexpr DWORD Pure_Block_Wait_Ms = 1;

enum class Kind { Live, Wav, Measurement };

struct Bench_Case {
    const char* name;
    Kind kind;
    int samplingIndex;  // 1 = 48000 Hz, 2 = 96000 Hz
    int sizeIndex;      // SX_Buffer_Size (the measurement's packet is 1024 frames whatever it is)
};

const Bench_Case Cases[] = {
    {"live-48k-512", Kind::Live, 1, 0},   {"live-48k-1024", Kind::Live, 1, 1},
    {"live-48k-2048", Kind::Live, 1, 2},  {"live-96k-4096", Kind::Live, 2, 3},
    {"wav-48k-512", Kind::Wav, 1, 0},     {"mls-48k-1024", Kind::Measurement, 1, 1},
};

const struct {
    LPTHREAD_START_ROUTINE entry;
    const char* name;
    bool drivesEngine;  // a producer: its stretch holds the whole block cycle, workers' spin included
    int worker;         // Engine_Worker, or -1
} Thread_Names[] = {
    {CaptureThread, "live capture", true, -1},
    {RenderThread, "live render", false, -1},
    {WavRenderThread, "WAV render", true, -1},
    {InputSpectrumBank1Thread, "spectrum bank 1", false, Spectrum_Bank1},
    {InputSpectrumBank2Thread, "spectrum bank 2", false, Spectrum_Bank2},
    {ConvolveOutputBank1Thread, "convolve bank 1", false, Convolve_Bank1},
    {ConvolveOutputBank2Thread, "convolve bank 2", false, Convolve_Bank2},
    {MlsCaptureThread, "MLS capture", false, -1},
    {MlsRenderThread, "MLS render", false, -1},
};

// One thread's work per period over a case, in seconds.
struct Thread_Periods {
    std::string name;
    bool drivesEngine = false;
    std::vector<double> seconds;
};

// What the threads of a case did.
struct Case_Work {
    std::vector<Thread_Periods> threads;
    // Each worker's work per moment it was woken at: card time stands still through a producer's
    // block, so both stages of a block begin at one moment.
    std::map<Card_Time, double> workerMoments[Engine_Worker_Count];
};

// The stretches of one thread summed per period. Periods are counted from the thread's first
// stretch on: each holds exactly one of its stream's (or its producer's) periods.
void AddPeriods(const std::vector<Card_Work>& work, Card_Time period, std::vector<double>& out) {
    if (work.empty()) return;
    std::map<int64_t, double> sums;
    for (const Card_Work& w : work) sums[(w.at - work.front().at) / period] += w.seconds;
    for (const auto& [index, seconds] : sums)
        if (index >= Warm_Up_Periods) out.push_back(seconds);
}

void AddWorkerMoments(const std::vector<Card_Work>& work, std::map<Card_Time, double>& moments) {
    for (const Card_Work& w : work) moments[w.at] += w.seconds;
}

// The work of the threads of one run (those the card counted from record `first` on).
void CollectRun(const Virtual_Sound_Card& card, size_t first, Card_Time period, Case_Work& out) {
    const std::vector<Card_Thread_Record> records = card.Threads();
    for (size_t i = first; i < records.size(); ++i)
        for (const auto& known : Thread_Names) {
            if (records[i].entry != known.entry) continue;
            std::vector<Thread_Periods>& rows = out.threads;
            auto row = std::find_if(rows.begin(), rows.end(), [&](const Thread_Periods& r) { return r.name == known.name; });
            if (row == rows.end()) row = rows.insert(rows.end(), Thread_Periods{known.name, known.drivesEngine, {}});
            const std::vector<Card_Work> work = card.Work(records[i].id);
            AddPeriods(work, period, row->seconds);
            if (known.worker >= 0) AddWorkerMoments(work, out.workerMoments[known.worker]);
        }
}

// The engine's work per block, as the pure cycle counts it: the longer spectrum bank, then the
// longer convolution bank.
std::vector<double> EnginePeriods(const Case_Work& work) {
    std::vector<double> out;
    int moment = 0;
    for (const auto& [at, seconds] : work.workerMoments[Spectrum_Bank1]) {
        if (moment++ < Warm_Up_Periods) continue;
        auto At = [&](int worker) {
            const auto found = work.workerMoments[worker].find(at);
            return found == work.workerMoments[worker].end() ? 0.0 : found->second;
        };
        out.push_back(std::max(seconds, At(Spectrum_Bank2)) + std::max(At(Convolve_Bank1), At(Convolve_Bank2)));
    }
    return out;
}

DWORD WINAPI RunWorkerOfThePureCycle(LPVOID loop) {
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(loop));
    (*body)();
    return 0;
}

// The workers' answer to the producer's spin, for the seam's look.
struct Spun_Workers {
    const int* workers;
    int count;
};
int LookAtSpunWorkers(const void* spun) {
    const auto* s = static_cast<const Spun_Workers*>(spun);
    return WorkersAnswer(s->workers, s->count);
}

// The pure cycle's work per block on the card, read from the card's records.
struct Pure_On_Card {
    std::vector<double> producer, engine;
};

// The last `count` entries of `v` (all when it holds fewer): the blocks the pure cycle times,
// after its own warm-up.
std::vector<double> Last(const std::vector<double>& v, int count) {
    return {v.end() - std::min<ptrdiff_t>(count, static_cast<ptrdiff_t>(v.size())), v.end()};
}

// The pure cycle with its producer (the calling thread, counted meanwhile) and its workers
// waiting and waking through the audio seam on the card, as the program's threads do: what the
// card and Wine cost each hand-over is then in both figures alike, and both are read from the
// stretches the card records, not from the cycle's own clock.
Pure_On_Card TimePureCycleOnCard(Virtual_Sound_Card& card, int B, int blocks) {
    HANDLE events[Engine_Worker_Count];
    for (HANDLE& e : events) e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE neverSet = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE threads[Engine_Worker_Count] = {};
    DWORD workerIds[Engine_Worker_Count] = {};
    Live_Cycle_Handover seam;
    seam.startWorker = [&](int w, std::function<void()> loop) {
        threads[w] = card.StartThread(RunWorkerOfThePureCycle, new std::function<void()>(std::move(loop)));
        workerIds[w] = GetThreadId(threads[w]);
    };
    seam.joinWorkers = [&] {
        for (HANDLE t : threads) {
            WaitForSingleObject(t, INFINITE);
            CloseHandle(t);
        }
    };
    seam.wait = [&](int w) { return AudioThreadCalls().wait(events[w], Worker_Wait_Ms) == WAIT_OBJECT_0; };
    seam.wake = [&](int w) { AudioThreadCalls().setEvent(events[w]); };
    seam.spin = [](const int* workers, int count) {
        const Spun_Workers spun{workers, count};
        return AudioThreadCalls().spin(LookAtSpunWorkers, &spun) == 1;
    };
    seam.betweenBlocks = [&] { AudioThreadCalls().wait(neverSet, Pure_Block_Wait_Ms); };
    {
        const Virtual_Sound_Card::Counted_Thread producer(card);
        TimeLiveCycle(B, LiveCycleTaps(B), LiveCyclePackets(B), blocks, &seam);
    }
    for (HANDLE e : events) CloseHandle(e);
    CloseHandle(neverSet);
    Case_Work work;
    std::vector<double> producer;
    AddPeriods(card.Work(GetCurrentThreadId()), Card_Time{Pure_Block_Wait_Ms} * Card_Time_Per_Ms, producer);
    for (int w = 0; w < Engine_Worker_Count; ++w) AddWorkerMoments(card.Work(workerIds[w]), work.workerMoments[w]);
    return {Last(producer, blocks), Last(EnginePeriods(work), blocks)};
}

// The exit code of the last thread the program started with `entry`, once it has ended; the
// program keeps its handle, so it is opened by its id.
DWORD JoinProgramThread(const Virtual_Sound_Card& card, LPTHREAD_START_ROUTINE entry, const char* what) {
    const HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, card.LastThread(entry).id);
    if (!thread) return ~DWORD{0};
    const DWORD code = JoinThreadPumping(thread, what, 600000);
    CloseHandle(thread);
    return code;
}

class Bench {
public:
    explicit Bench(int periods) : periods_(periods), window_(CreateAudioTestWindow("Audio threads")) {
        card_.AddEndpoint(eCapture, Capture_Id, L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 12);
        card_.AddEndpoint(eRender, Render_Id, L"Outputs 1-16 (Virtual)", DEVICE_STATE_ACTIVE, 16);
        // Nothing reads what was played: the card keeps only the first blocks.
        card_.SetRecordingLimit(int64_t(16) * Max_Block_Frames);
        card_.SetCaptureSignal([](int ch, int64_t j) { return LiveSignalSource(ch, j, 1); });
        card_.Install();
        StorePreferredEndpointId(Stream_Capture, Capture_Id);
        StorePreferredEndpointId(Stream_Render, Render_Id);
    }
    ~Bench() {
        ClearPreferredEndpointIds();
        if (window_) DestroyWindow(window_);
    }

    Pure_On_Card PureCycleOnCard(int B, int blocks) { return TimePureCycleOnCard(card_, B, blocks); }

    // Runs a case; false when the run did not go as set up (what went wrong is on stderr).
    bool Run(const Bench_Case& c, Card_Time& period, Case_Work& work) {
        const size_t first = card_.Threads().size();
        bool ran = false;
        if (!window_) return Failed("no window for the players' and the measurement's texts");
        switch (c.kind) {
        case Kind::Live: ran = RunLive(c); break;
        case Kind::Wav: ran = RunWav(c); break;
        case Kind::Measurement: ran = RunMeasurements(); break;
        }
        const int rate = SamplingRateOfIndex(c.samplingIndex);
        period = CardFrames(c.kind == Kind::Measurement ? 1024 : Block_Frames, rate);
        CollectRun(card_, first, period, work);
        return ran;
    }

private:
    // The settings of a run with 16 outputs, each fed by one port through a full-length filter:
    // the player's opening with its block buffers, then kernels built for its block size as
    // Play builds them.
    bool Configure(const Bench_Case& c, Player_Kind kind, int inputsMode) {
        pr_file->tail.SX_Sampling = c.samplingIndex;
        SX_Buffer_Size = c.sizeIndex;
        pr_file->tail.Volume_Position = 51;
        if (!InitPlayerEngine(window_, kind)) return Failed("the block buffers could not be allocated");
        const int B = Block_Frames;
        Inputs_Mode = inputsMode;
        Sample_24Bit_Flag = 1;
        Output_Layout = 1;
        Bass_Mode = 1;
        pr_file->tail.System_Config = 4;
        pr_file->tail.Fifo_Preroll_Blocks = 2;
        pr_file->tail.Capture_Waits_Render_Ready = 1;
        pr_file->tail.Render_Waits_First_Block = 1;
        Live_KZR_Gain(pr_file).store(0.7f);
        pr_file->tail.SPL_Only_EQ = 0;
        std::memset(Input_Output_Routing, 0, sizeof Input_Output_Routing);
        for (int o = 1; o <= 16; ++o) {
            Input_Output_Routing[(o - 1) % 9][o - 1] = 1;
            Output_Polarity[o - 1] = 1;
            Output_Kernel_Delay_Ms[o - 1] = 0.05f * o;
            Output_Delay_Enabled[o - 1] = 0;
            Complex* t = Output_Transfer_Spectra[o - 1];
            for (int k = 0; k <= 4 * B; ++k) t[k] = Complex{0.8f / (1.0f + 0.003f * k * o), -0.0007f * k};
        }
        BuildConvolutionKernels(nullptr);
        Master_Gain.store(0.9f);
        for (int o = 0; o < 16; ++o) Output_Gain[o].store(1.0f - 0.02f * o);
        ClearEngineBuffers(false);
        return true;
    }

    // Live playback as Play starts it, held after the periods asked for, then STOP.
    bool RunLive(const Bench_Case& c) {
        if (!Configure(c, Player_Kind::System_Design, 1)) return false;
        const int64_t blocks = periods_ + Warm_Up_Periods;
        card_.HoldClockAfter(eCapture, blocks);
        if (!StartLivePlayback(window_)) return Failed("the live start failed");
        const Card_Motion motion = card_.PumpUntilResting("the live run's periods");
        Engine_Running = 0;
        card_.HoldClockAfter(eCapture, -1);
        const DWORD captureCode = JoinProgramThread(card_, CaptureThread, "the capture thread");
        const DWORD renderCode = JoinProgramThread(card_, RenderThread, "the render thread");
        const bool quiet = WaitUntilEngineWorkersQuiet(5000);
        KillTimer(window_, Timing_Texts_Timer);
        if (motion != Card_Motion::Held) return Failed("the live run ended before its periods");
        if (captureCode != 10 || renderCode != 20 || !quiet) return Failed("the live threads did not end as STOP ends them");
        if (Live_Timing.blockCount.load() + 1 < blocks) return Failed("the live capture ran fewer blocks than periods");
        return true;
    }

    // A six-channel 24-bit song of the periods asked for, which the thread plays to its end.
    bool RunWav(const Bench_Case& c) {
        if (!Configure(c, Player_Kind::Wav_Player, 3)) return false;
        Wav_24Bit = 1;
        const int blockBytes = WavBlockBytes(1, Inputs_Mode, Block_Frames);
        const int64_t bytes = int64_t(periods_ + Warm_Up_Periods) * blockBytes;
        Wav_Data = new uint8_t[bytes];
        Wav_Data_Bytes = static_cast<int32_t>(bytes);
        std::mt19937 noise(7);
        for (int64_t i = 0; i < bytes; i += 3) {
            const uint32_t v = noise() >> 10;  // a quarter of full scale
            std::memcpy(Wav_Data + i, &v, 3);
        }
        New_Song_Flag = 0;
        Engine_Running = 1;  // as Play sets it before the start
        if (!StartWavPlayback(window_, WavRenderThread)) return Failed("the WAV start failed");
        const DWORD code = JoinProgramThread(card_, WavRenderThread, "the WAV render thread");
        Engine_Running = 0;
        const bool quiet = WaitUntilEngineWorkersQuiet(5000);
        KillTimer(window_, Timing_Texts_Timer);
        if (code != 20 || !quiet || Wav_Data) return Failed("the song did not play to its end");
        return true;
    }

    // Runs of the MLS page's measurement, as many as make the periods asked for: the signal
    // generated and played as the page's Run does.
    bool RunMeasurements() {
        Frame_Window = window_;
        Mls_Impulse_Window = window_;
        Mls_Rate_Index = 1;
        Sample_24Bit_Flag = 1;
        Mls_Order = 18;  // the page always measures with the longest sequence
        const int perRun = Measurement_Capture_Packets - Warm_Up_Periods;
        bool completed = true;
        for (int run = 0; run < (periods_ + perRun - 1) / perRun; ++run)
            completed = RunLiveMeasurement(Mls_User::Page, window_) && completed;
        // The run is over once both flags are clear; the threads end a moment later.
        const bool ended = PumpUntil([this] {
            return card_.LastThread(MlsCaptureThread).endedAt >= 0 && card_.LastThread(MlsRenderThread).endedAt >= 0;
        }, 5000);
        Frame_Window = nullptr;
        Mls_Impulse_Window = nullptr;
        if (!completed || !ended) return Failed("a measurement run did not complete");
        return true;
    }

    static bool Failed(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return false;
    }

    int periods_;
    Virtual_Sound_Card card_;
    HWND window_;  // stands for the player dialogs and the measurement page
};

// Wine kills a process whose Unix side outlives its last thread by a second, and the exit code
// dies with it; wine-run.sh reads the code from the file SORVANTI_EXIT_FILE names instead.
int Ending(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("SORVANTI_EXIT_FILE", path, sizeof path);
    if (length == 0 || length >= sizeof path) return code;
    if (std::FILE* file = std::fopen(path, "wb")) {
        std::fprintf(file, "%d\n", code);
        std::fclose(file);
    }
    return code;
}

bool Chosen(const Bench_Case& c, const std::vector<std::string>& wanted) {
    if (wanted.empty()) return true;
    for (const std::string& w : wanted)
        if (std::string(c.name).rfind(w, 0) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int periods = 2000;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--periods") == 0 && i + 1 < argc)
            periods = std::max(100, std::atoi(argv[++i]));
        else
            wanted.push_back(argv[i]);
    }
    std::vector<const Bench_Case*> chosen;
    for (const Bench_Case& c : Cases)
        if (Chosen(c, wanted)) chosen.push_back(&c);
    if (chosen.empty()) {
        std::fprintf(stderr, "usage: audio_threads_bench [--periods N] [CASE ...]; cases:");
        for (const Bench_Case& c : Cases) std::fprintf(stderr, " %s", c.name);
        std::fprintf(stderr, "\n");
        return Ending(2);
    }

    if (AllocateWorkBuffers1() != 0 || AllocateWorkBuffers3() != 0) {
        std::fprintf(stderr, "the working store could not be allocated\n");
        return Ending(2);
    }
    InitProjectSettings(pr_file);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    Counter_Frequency = frequency.QuadPart;
    Ms_Per_Tick = static_cast<float>(1000.0 / static_cast<double>(frequency.QuadPart));
    InstallMessageBoxRecorder(Sx_Id_Ok);

    // The pure cycle first, before the card is installed: its threads are none of the card's.
    std::map<int, Live_Cycle_Stats> pure;
    for (const Bench_Case* c : chosen) {
        const int B = BlockFramesOfSize(c->sizeIndex);
        if (c->kind == Kind::Measurement || pure.count(B)) continue;
        std::fprintf(stderr, "pure cycle, B = %d: %d blocks\n", B, periods);
        pure[B] = TimeLiveCycle(B, LiveCycleTaps(B), LiveCyclePackets(B), periods);
    }

    int status = 0;
    std::vector<std::string> verdicts;
    auto Fail = [&](const char* format, auto... values) {
        char text[240];
        std::snprintf(text, sizeof text, format, values...);
        verdicts.push_back(text);
        status = std::max(status, 1);
    };
    std::printf("Audio threads on the virtual sound card: work per device period of the program's own threads\n"
                "(wall time from leaving one wait in the audio seam, the card's lock released, to entering the\n"
                "next, summed per period; the first %d periods left out), in %% of the device period; %d periods\n"
                "a case, 16 outputs of 8B taps. pure: the capture's block cycle rebuilt from the pure code with\n"
                "threads and events of its own, timed by its own clock; on card: the same cycle waiting and\n"
                "waking through the audio seam on the card, its work read from the card as the program's is.\n"
                "Both timed in this run. engine: the workers' work per block (the longer spectrum bank plus the\n"
                "longer convolution bank).\n\n",
                Warm_Up_Periods, periods);
    std::printf("%-14s %-16s %7s %8s %8s %8s %5s %9s %6s %9s %6s\n", "case", "thread", "periods", "median", "99.9th",
                "worst", "over", "pure med", "ratio", "on card", "ratio");
    {
        Bench bench(periods);
        for (const Bench_Case* c : chosen) {
            const int B = BlockFramesOfSize(c->sizeIndex);
            const bool engineCase = c->kind != Kind::Measurement;
            // The cycle on the card half before the case and half after, so that a machine whose
            // load changes meanwhile weighs on the reference as on the run.
            Pure_On_Card onCard;
            auto TimeOnCard = [&] {
                std::fprintf(stderr, "pure cycle on the card, B = %d: %d blocks\n", B, periods / 2);
                const Pure_On_Card half = bench.PureCycleOnCard(B, periods / 2);
                onCard.producer.insert(onCard.producer.end(), half.producer.begin(), half.producer.end());
                onCard.engine.insert(onCard.engine.end(), half.engine.begin(), half.engine.end());
            };
            if (engineCase) TimeOnCard();
            std::fprintf(stderr, "%s: %d periods\n", c->name, periods);
            Card_Time period = 1;
            Case_Work work;
            if (!bench.Run(*c, period, work)) {
                verdicts.push_back(std::string(c->name) + ": the run did not go as set up");
                status = 2;
            }
            Live_Cycle_Spread onCardProducer, onCardEngine;
            if (engineCase) {
                TimeOnCard();
                if (onCard.producer.empty() || onCard.engine.empty()) {
                    verdicts.push_back(std::string(c->name) + ": the card recorded no work of the pure cycle");
                    status = 2;
                    continue;
                }
                onCardProducer = SummariseTimes(onCard.producer);
                onCardEngine = SummariseTimes(onCard.engine);
            }
            const double P = CardMs(period) / 1000.0;
            // One row: the spread of `seconds`, the periods longer than the period itself, and the
            // ratios to the pure cycle's medians where given (else 0). Sorts `seconds`.
            auto Row = [&](const char* name, std::vector<double>& seconds, double pureMedian, double onCardMedian) {
                const size_t overruns =
                    static_cast<size_t>(std::count_if(seconds.begin(), seconds.end(), [P](double t) { return t > P; }));
                const Live_Cycle_Spread s = SummariseTimes(seconds);
                std::printf("%-14s %-16s %7zu %7.2f%% %7.2f%% %7.2f%% %5zu", c->name, name, seconds.size(),
                            100.0 * s.median / P, 100.0 * s.p999 / P, 100.0 * s.worst / P, overruns);
                if (pureMedian > 0.0)
                    std::printf(" %8.2f%% %6.2f %8.2f%% %6.2f", 100.0 * pureMedian / P, s.median / pureMedian,
                                100.0 * onCardMedian / P, s.median / onCardMedian);
                std::printf("\n");
                return std::pair{s, overruns};
            };
            for (Thread_Periods& row : work.threads) {
                if (row.seconds.empty()) continue;
                const bool compared = row.drivesEngine && engineCase;
                const auto [s, overruns] = Row(row.name.c_str(), row.seconds, compared ? pure[B].median : 0.0,
                                               compared ? onCardProducer.median : 0.0);
                const double allowed = OverrunsAllowed(row.seconds.size());
                if (static_cast<double>(overruns) > allowed)
                    Fail("%s, %s: %zu of %zu periods' work took longer than the %.2f ms period (%g allowed), the "
                         "worst %.2f ms", c->name, row.name.c_str(), overruns, row.seconds.size(), P * 1e3, allowed,
                         s.worst * 1e3);
                const double ratio = compared ? s.median / onCardProducer.median : 0.0;
                if (c->kind == Kind::Live && compared && B >= Median_Check_Min_Block && ratio > Median_Bound)
                    Fail("%s, %s: the median work is %.2f times the pure cycle's on the card, %.2f over the bound of %.2f",
                         c->name, row.name.c_str(), ratio, ratio - Median_Bound, Median_Bound);
            }
            std::vector<double> engine = EnginePeriods(work);
            if (engineCase && !engine.empty()) Row("engine", engine, pure[B].engine.median, onCardEngine.median);
            // What the card and the machine alone cost a block: no thread of the program's in it.
            if (engineCase) {
                Row("pure on card", onCard.producer, 0.0, 0.0);
                Row("pure engine", onCard.engine, 0.0, 0.0);
            }
        }
    }
    std::printf("\n");
    if (verdicts.empty())
        std::printf("no thread's work longer than its period in more than %g periods of a thousand (%g allowed in\n"
                    "a run of fewer than %g periods); the live capture's median within %.2f times the pure cycle's\n"
                    "on the card from B = %d on\n",
                    1000.0 * Overrun_Share, Overrun_Floor, Overrun_Floor / Overrun_Share, Median_Bound,
                    Median_Check_Min_Block);
    for (const std::string& v : verdicts) std::printf("FAILED %s\n", v.c_str());
    return Ending(status);
}
