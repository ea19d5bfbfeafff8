// How long the program's own audio threads work per device period. On the virtual sound card
// card time stands still while a thread works, so no test sees it; the card records each
// thread's stretches of work on the wall clock (from leaving one wait in the audio seam to
// entering the next), and this benchmark sums them per period. It runs live playback at every
// block size a rate offers with 16 outputs and the full 8B-tap filters, a song through the WAV
// render thread, and the MLS page's measurement pair, and times beside them, in the same run,
// the capture's block cycle rebuilt from the pure code (bench/live_cycle_ours.cpp).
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

// How many periods in a thousand may take longer than the period itself. The pure cycle on the
// card, with none of the program's threads in it, has its own single periods of 110 to 150 % on a
// machine at rest: Wine's server or the scheduler held the thread up, which says nothing of the
// program. A thread that overruns in more periods than that would leave a real device without
// data again and again; a render that stalls 50 ms a period overruns in all of them.
constexpr int Overruns_Per_Thousand = 1;

// How far the live capture's median may lie above the pure cycle's on the card, which pays the
// same hand-over costs. At rest it measured 0.86 to 1.55 at B = 2048 and 4096, on a machine that
// other work kept at a load of 6 to 15; a capture that runs a block's engine stages twice measured
// 1.80 to 3.04. 1.7 lies between.
constexpr double Median_Bound = 1.7;
// Below this block the ratio says little about the program: a block's work is then small beside
// the wake-ups of four workers and a producer under Wine, whose length depends on the machine's
// load (the cycle on the card took 5 to 8 times its own-thread figure at B = 512 and 1024, and the
// capture's ratio to it wandered from 0.7 to 1.2 with the load alone).
constexpr int Median_Check_Min_Block = 2048;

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
            if (known.worker >= 0)
                for (const Card_Work& w : work) out.workerMoments[known.worker][w.at] += w.seconds;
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

// The pure cycle with its producer (the calling thread, counted meanwhile) and its workers
// waiting and waking through the audio seam on the card, as the program's threads do: what the
// card and Wine cost each hand-over is then in both figures alike.
Live_Cycle_Stats TimePureCycleOnCard(Virtual_Sound_Card& card, int B, int blocks) {
    HANDLE events[Engine_Worker_Count];
    for (HANDLE& e : events) e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    Live_Cycle_Handover seam;
    seam.startWorker = [&](std::function<void()> loop) {
        threads.push_back(card.StartThread(RunWorkerOfThePureCycle, new std::function<void()>(std::move(loop))));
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
    Live_Cycle_Stats stats;
    {
        const Virtual_Sound_Card::Counted_Thread producer(card);
        stats = TimeLiveCycle(B, LiveCycleTaps(B), LiveCyclePackets(B), blocks, &seam);
    }
    for (HANDLE e : events) CloseHandle(e);
    return stats;
}

class Bench {
public:
    explicit Bench(int periods) : periods_(periods) {
        render_.assign(Render_Block_Ints, 0);
        Render_Block = render_.data();
        wavBlock_.assign(Wav_Block_Bytes, 0);
        Wav_Block_Buffer = wavBlock_.data();
        queueStorage_.assign(static_cast<size_t>(Render_Queue_Blocks) * 64 * Max_Block_Frames, 0);
        directStorage_.assign(static_cast<size_t>(3) * 64 * Max_Block_Frames, 0);
        capture_.assign(Mls_Capture_Bytes, 0);
        playback_.assign(Mls_Playback_Bytes, 0);
        Mls_Capture_Buffer = capture_.data();
        Mls_Playback_Buffer = playback_.data();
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
        Render_Block = nullptr;
        Wav_Block_Buffer = nullptr;
        Mls_Capture_Buffer = nullptr;
        Mls_Playback_Buffer = nullptr;
    }

    Live_Cycle_Stats PureCycleOnCard(int B, int blocks) { return TimePureCycleOnCard(card_, B, blocks); }

    // Runs a case; false when the run did not go as set up (what went wrong is on stderr).
    bool Run(const Bench_Case& c, Card_Time& period, Case_Work& work) {
        const size_t first = card_.Threads().size();
        bool ran = false;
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
    // The settings of a run with 16 outputs, each fed by one port through a full-length filter,
    // kernels built for its block size as Play builds them.
    void Configure(const Bench_Case& c, int inputsMode) {
        pr_file->tail.SX_Sampling = c.samplingIndex;
        SX_Buffer_Size = c.sizeIndex;
        SetEngineBlockSizes();
        const int B = Block_Frames;
        Inputs_Mode = inputsMode;
        Sample_24Bit_Flag = 1;
        Output_Layout = 1;
        Bass_Mode = 1;
        pr_file->tail.System_Config = 4;
        pr_file->tail.Fifo_Preroll_Blocks = 2;
        pr_file->tail.Capture_Waits_Render_Ready = 1;
        pr_file->tail.Render_Waits_First_Block = 1;
        pr_file->tail.Volume_Position = 51;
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
    }

    // Live playback as Play starts it, held after the periods asked for, then STOP.
    bool RunLive(const Bench_Case& c) {
        Configure(c, 1);
        const int B = Block_Frames, W = RenderFrameWidth(Output_Layout);
        ResetRenderQueue(Render_Fifo, queueStorage_.data(), static_cast<size_t>(4) * W * B);
        ResetDirectHandover(Direct_Render, directStorage_.data(), static_cast<size_t>(4) * W * B);
        Live_Timing.blockCount = 0;
        Engine_Running = 1;
        Render_Ready_Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        Capture_Ready_Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        First_Block_Event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        const int64_t blocks = periods_ + Warm_Up_Periods;
        card_.HoldClockAfter(eCapture, blocks);
        if (StartEngineWorkers(nullptr) != Engine_Worker_Count) return Failed("the engine workers did not start");
        HANDLE capture = card_.StartThread(CaptureThread, nullptr);
        SetThreadPriority(capture, THREAD_PRIORITY_TIME_CRITICAL);
        HANDLE render = card_.StartThread(RenderThread, nullptr);
        card_.ThreadsCreated();
        const Card_Motion motion = card_.PumpUntilResting("the live run's periods");
        Engine_Running = 0;
        card_.HoldClockAfter(eCapture, -1);
        const DWORD captureCode = JoinThreadPumping(capture, "the capture thread", Join_Ms);
        const DWORD renderCode = JoinThreadPumping(render, "the render thread", Join_Ms);
        const bool quiet = WaitUntilEngineWorkersQuiet(5000);
        for (HANDLE* e : {&Render_Ready_Event, &Capture_Ready_Event, &First_Block_Event}) {
            CloseHandle(*e);
            *e = nullptr;
        }
        if (motion != Card_Motion::Held) return Failed("the live run ended before its periods");
        if (captureCode != 10 || renderCode != 20 || !quiet) return Failed("the live threads did not end as STOP ends them");
        if (Live_Timing.blockCount.load() + 1 < blocks) return Failed("the live capture ran fewer blocks than periods");
        return true;
    }

    // A six-channel 24-bit song of the periods asked for, which the thread plays to its end.
    bool RunWav(const Bench_Case& c) {
        Configure(c, 3);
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
        Engine_Running = 1;
        if (StartEngineWorkers(nullptr) != Engine_Worker_Count) return Failed("the engine workers did not start");
        HANDLE thread = card_.StartThread(WavRenderThread, nullptr);
        SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
        card_.ThreadsCreated();
        const DWORD code = JoinThreadPumping(thread, "the WAV render thread", Join_Ms);
        Engine_Running = 0;
        const bool quiet = WaitUntilEngineWorkersQuiet(5000);
        if (code != 20 || !quiet || Wav_Data) return Failed("the song did not play to its end");
        return true;
    }

    // Runs of the MLS page's pair, as many as make the periods asked for.
    bool RunMeasurements() {
        static HWND window = CreateAudioTestWindow("Measurement");
        if (!window) return Failed("no window for the measurement's progress texts");
        Frame_Window = window;
        Mls_Impulse_Window = window;
        Mls_Rate_Index = 1;
        Sample_24Bit_Flag = 1;
        const int perRun = Measurement_Capture_Packets - Warm_Up_Periods;
        bool completed = true;
        for (int run = 0; run < (periods_ + perRun - 1) / perRun; ++run)
            completed = MeasurementCompleted(RunMeasurementPair(Mls_User::Page, window)) && completed;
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

    static constexpr DWORD Join_Ms = 600000;
    int periods_;
    Virtual_Sound_Card card_;
    std::vector<int32_t> render_;
    std::vector<uint8_t> wavBlock_, queueStorage_, directStorage_, capture_, playback_;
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
                "(wall time from leaving one wait in the audio seam to entering the next, summed per period;\n"
                "the first %d periods left out), in %% of the device period; %d periods a case, 16 outputs of\n"
                "8B taps. pure: the capture's block cycle rebuilt from the pure code with threads and events of\n"
                "its own; on card: the same cycle waiting and waking through the audio seam on the card. Both\n"
                "timed in this run. engine: the workers' work per block (the longer spectrum bank plus the\n"
                "longer convolution bank).\n\n",
                Warm_Up_Periods, periods);
    std::printf("%-14s %-16s %7s %8s %8s %8s %9s %6s %9s %6s\n", "case", "thread", "periods", "median", "99.9th",
                "worst", "pure med", "ratio", "on card", "ratio");
    {
        Bench bench(periods);
        for (const Bench_Case* c : chosen) {
            const int B = BlockFramesOfSize(c->sizeIndex);
            const bool engineCase = c->kind != Kind::Measurement;
            // The cycle on the card half before the case and half after, so that a machine whose
            // load changes meanwhile weighs on the reference as on the run.
            Live_Cycle_Stats before, onCard;
            if (engineCase) {
                std::fprintf(stderr, "pure cycle on the card, B = %d: %d blocks\n", B, periods / 2);
                before = bench.PureCycleOnCard(B, periods / 2);
            }
            std::fprintf(stderr, "%s: %d periods\n", c->name, periods);
            Card_Time period = 1;
            Case_Work work;
            if (!bench.Run(*c, period, work)) {
                verdicts.push_back(std::string(c->name) + ": the run did not go as set up");
                status = 2;
            }
            if (engineCase) {
                std::fprintf(stderr, "pure cycle on the card, B = %d: %d blocks\n", B, periods / 2);
                const Live_Cycle_Stats after = bench.PureCycleOnCard(B, periods / 2);
                onCard.median = (before.median + after.median) / 2;
                onCard.p999 = std::max(before.p999, after.p999);
                onCard.worst = std::max(before.worst, after.worst);
                onCard.engine.median = (before.engine.median + after.engine.median) / 2;
            }
            const double P = CardMs(period) / 1000.0;
            // One row, with its ratios to the pure cycle's figures where given (else 0).
            auto Print = [&](const char* name, size_t count, const Live_Cycle_Spread& s, double pureMedian,
                             double onCardMedian) {
                std::printf("%-14s %-16s %7zu %7.2f%% %7.2f%% %7.2f%%", c->name, name, count, 100.0 * s.median / P,
                            100.0 * s.p999 / P, 100.0 * s.worst / P);
                if (pureMedian > 0.0)
                    std::printf(" %8.2f%% %6.2f %8.2f%% %6.2f", 100.0 * pureMedian / P, s.median / pureMedian,
                                100.0 * onCardMedian / P, s.median / onCardMedian);
                std::printf("\n");
            };
            auto Row = [&](const char* name, std::vector<double>& seconds, double pureMedian, double onCardMedian) {
                const Live_Cycle_Spread s = SummariseTimes(seconds);
                Print(name, seconds.size(), s, pureMedian, onCardMedian);
                return std::pair{s, pureMedian > 0.0 ? s.median / onCardMedian : 0.0};
            };
            for (Thread_Periods& row : work.threads) {
                if (row.seconds.empty()) continue;
                const bool compared = row.drivesEngine && engineCase;
                const auto [s, ratio] = Row(row.name.c_str(), row.seconds, compared ? pure[B].median : 0.0,
                                            compared ? onCard.median : 0.0);
                const size_t overruns = static_cast<size_t>(
                    std::count_if(row.seconds.begin(), row.seconds.end(), [P](double t) { return t > P; }));
                const size_t allowed = row.seconds.size() * Overruns_Per_Thousand / 1000;
                if (overruns > allowed)
                    Fail("%s, %s: %zu periods' work took longer than the %.2f ms period (%zu allowed), the worst "
                         "%.2f ms", c->name, row.name.c_str(), overruns, P * 1e3, allowed, s.worst * 1e3);
                if (c->kind == Kind::Live && compared && B >= Median_Check_Min_Block && ratio > Median_Bound)
                    Fail("%s, %s: the median work is %.2f times the pure cycle's on the card, %.2f over the bound of %.2f",
                         c->name, row.name.c_str(), ratio, ratio - Median_Bound, Median_Bound);
            }
            std::vector<double> engine = EnginePeriods(work);
            if (engineCase && !engine.empty()) Row("engine", engine, pure[B].engine.median, onCard.engine.median);
            // What the card and the machine alone cost a block: no thread of the program's in it.
            if (engineCase) Print("pure on card", periods, onCard, 0.0, 0.0);
        }
    }
    std::printf("\n");
    if (verdicts.empty())
        std::printf("no thread's work longer than its period in more than %d period(s) of a thousand; the live\n"
                    "capture's median within %.2f times the pure cycle's on the card from B = %d on\n",
                    Overruns_Per_Thousand, Median_Bound, Median_Check_Min_Block);
    for (const std::string& v : verdicts) std::printf("FAILED %s\n", v.c_str());
    return Ending(status);
}
