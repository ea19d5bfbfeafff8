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
// Each case runs in rounds, the program's run and the pure cycle on the card taking turns to go
// first, and every check is made round by round against the pure cycle of the same round. Progress
// goes to stderr, the table and the verdict to stdout. It exits 1 when, over the rounds of a case,
// more of a thread's periods took longer than the period itself than the pure cycle's own overruns
// explain, or the live capture's or the workers' median lies too far above the pure cycle's, each
// judged by its lower quartile over the rounds (bench_spread.h); 2 when a run did not go as set
// up: a thread it judges recorded no periods, a round of a row holds no work, a thread recorded
// no work in a period or at a block where it should have worked (named with its block), or a
// thread of the pure cycle did not start.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/kernel_builder.h"
#include "engine/win32/workers.h"
#include "bench_spread.h"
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

// A case runs in rounds: in each, the program's run of its share of the periods and the pure
// cycle on the card for as many blocks, the pure cycle first in the even rounds and the program
// first in the odd ones, so that a change of the machine's load meets both alike. A figure taken
// once says as much of that moment, and of the pages the system put under the engine's blocks,
// as of the program: so the program's engine blocks are requested anew before each of its runs,
// and the pure cycle's before each of its, the blocks before held until the case is done so
// that the new ones get pages of their own; and every check is made round by round and fails
// only when its lower quartile over the rounds lies beyond its bound (bench_spread.h): of five
// rounds, when four or five are beyond it; of a measurement's seven, when six or seven are, or
// five and the mean of the second and third smallest lies beyond it. A measurement round is one
// run of the MLS page's measurement, as its Run button starts it.
constexpr int Rounds = 5;

// How many of a thread's periods in a round may take longer than the period itself: two, and
// twice as many as the pure cycle's blocks on the card in the same round. A long period is the
// machine's when Wine's server or the scheduler held the thread up, which says nothing of the
// program; the pure cycle, with none of the program's threads in it, is held up by the same
// machine at the same moments, and its producer, whose block holds the whole cycle, is the
// thread of it that a stall meets most. A render that stalls 50 ms a period overruns in every
// period of every round.
constexpr int Overrun_Floor = 2;
constexpr int Overrun_Per_Pure_Overrun = 2;
int OverrunsAllowed(int pureOverruns) { return Overrun_Floor + Overrun_Per_Pure_Overrun * pureOverruns; }

// How far the live capture's median may lie above the pure cycle's on the card, which pays the
// same hand-over costs and is timed the same way; bench/README.md shows the runs behind it.
constexpr double Median_Bound = 1.7;
// Below this block the ratio says little about the program: a block's work is then small beside
// the wake-ups of four workers and a producer under Wine, whose length depends on the machine's
// load (bench/README.md shows the runs).
constexpr int Median_Check_Min_Block = 2048;
// How far the workers' work per block may lie above the pure cycle's workers' on the card. The
// program's arrays lie together, sized for the block at hand, as the pure cycle's do, and at rest
// the lower quartile of a case's rounds lay at 1.14 at most with the program as it is (at 512
// frames; 1.09 at most at the other sizes) in the runs that set the bound, and at up to 1.24 at 512
// frames and 1.21 at 1,024 in fifteen later runs, three of which it failed; with every worker
// spinning a further 30 % of its block's work it lay at 1.24 at least at 2,048 and 4,096 frames
// (bench/README.md shows the runs).
constexpr double Engine_Bound = 1.2;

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

// One thread's work per period over a round, in seconds.
struct Thread_Periods {
    std::string name;
    bool drivesEngine = false;
    std::vector<double> seconds;
};

// The blocks a producer ran in a run, by the card moment of each: block `first` at at[0].
struct Producer_Blocks {
    int first = 0;
    std::vector<Card_Time> at;
};

// Where a thread recorded no work at a moment it should have worked at: a period its stream
// ticked, or a block its producer ran. What it missed was never timed, so no figure may stand
// in for it: the run did not go as set up.
struct Missing_Work {
    std::string thread;
    std::string first;  // the first such moment: "block 63", or "its period 12" (0: its first)
    int count = 0;      // such moments in all
};

// What the program's threads did in one round.
struct Case_Work {
    std::vector<Thread_Periods> threads;
    // Each worker's work per moment it was woken at: card time stands still through a producer's
    // block, so both stages of a block begin at one moment.
    std::map<Card_Time, double> workerMoments[Engine_Worker_Count];
    Producer_Blocks blocks;  // those every worker must have worked at
    std::vector<Missing_Work> missing;
};

// Which of its blocks a run's producer (the live capture, the WAV render) must have run, one in
// each of its periods: `count` blocks, the first of them its block `first`.
struct Block_Plan {
    int first = 0;
    int count = 0;  // 0: the run has no producer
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

const char* WorkerName(int worker) {
    for (const auto& known : Thread_Names)
        if (known.worker == worker) return known.name;
    return "a worker";
}

// Notes in `missing` the moments of `due` at which `thread` has no stretch in `worked`: the
// first, named by the producer's block that ran then or else as the thread's own period counted
// from due[0], and how many.
template <typename Moments>
void NoteUnworked(const std::string& thread, const std::vector<Card_Time>& due, const Moments& worked,
                  const Producer_Blocks& blocks, std::vector<Missing_Work>& missing) {
    Missing_Work m{thread, "", 0};
    for (size_t i = 0; i < due.size(); ++i) {
        if (worked.count(due[i])) continue;
        if (m.count++ > 0) continue;
        const auto block = std::find(blocks.at.begin(), blocks.at.end(), due[i]);
        m.first = block != blocks.at.end() ? "block " + std::to_string(blocks.first + (block - blocks.at.begin()))
                                           : "its period " + std::to_string(i);
    }
    if (m.count > 0) missing.push_back(m);
}

// Every worker must have worked at every block: a worker that was not woken, or did not wake,
// leaves its share of the block undone.
void NoteWorkersMissing(const Case_Work& work, const Producer_Blocks& blocks, std::vector<Missing_Work>& missing) {
    for (int w = 0; w < Engine_Worker_Count; ++w)
        NoteUnworked(WorkerName(w), blocks.at, work.workerMoments[w], blocks, missing);
}

// Every period from `from` to `to`, `period` apart.
std::vector<Card_Time> EveryPeriod(Card_Time from, Card_Time to, Card_Time period) {
    std::vector<Card_Time> moments;
    for (Card_Time t = from; t <= to; t += period) moments.push_back(t);
    return moments;
}

// The work of the threads of one run: those the card counted from record `first` on, each read
// by its record, which no later thread can take. Notes what a thread should have worked at and
// did not: a thread with a stream works in every period from its first on, to its last and, the
// producer's blocks being handed on at once, to the producer's last block at least; the
// producer runs `plan.count` blocks, one in each of its periods; each worker works at each of
// them.
void CollectRun(const Virtual_Sound_Card& card, size_t first, Card_Time period, const Block_Plan& plan, Case_Work& out) {
    struct Stream_Thread {
        const char* name;
        bool producer;
        std::set<Card_Time> periods;  // the moments of the stretches its device's period began
    };
    std::vector<Stream_Thread> streams;
    const std::vector<Card_Thread_Record> records = card.Threads();
    for (size_t i = first; i < records.size(); ++i)
        for (const auto& known : Thread_Names) {
            if (records[i].entry != known.entry) continue;
            std::vector<Thread_Periods>& rows = out.threads;
            auto row = std::find_if(rows.begin(), rows.end(), [&](const Thread_Periods& r) { return r.name == known.name; });
            if (row == rows.end()) row = rows.insert(rows.end(), Thread_Periods{known.name, known.drivesEngine, {}});
            const std::vector<Card_Work> work = card.Work(records[i]);
            AddPeriods(work, period, row->seconds);
            if (known.worker >= 0) {
                AddWorkerMoments(work, out.workerMoments[known.worker]);
                continue;
            }
            Stream_Thread& s = streams.emplace_back(Stream_Thread{known.name, known.drivesEngine, {}});
            for (const Card_Work& w : work)
                if (w.after == Card_Wake::Period) s.periods.insert(w.at);
        }
    for (const Stream_Thread& s : streams)
        if (s.producer && plan.count > 0) {
            if (s.periods.empty()) {
                out.missing.push_back({s.name, "block " + std::to_string(plan.first), plan.count});
                return;
            }
            const Card_Time from = *s.periods.begin();
            out.blocks = {plan.first, EveryPeriod(from, from + (plan.count - 1) * period, period)};
        }
    for (const Stream_Thread& s : streams) {
        if (s.periods.empty()) continue;  // the rows' check names a thread without periods
        Card_Time to = *s.periods.rbegin();
        if (!out.blocks.at.empty()) to = std::max(to, out.blocks.at.back());
        NoteUnworked(s.name, EveryPeriod(*s.periods.begin(), to, period), s.periods, out.blocks, out.missing);
    }
    if (plan.count > 0) NoteWorkersMissing(out, out.blocks, out.missing);
}

// The engine's work per block from block Warm_Up_Periods on, as the pure cycle counts it: the
// longer spectrum bank, then the longer convolution bank. A block that a worker did not work at
// has no figure: it is left out, and the run, which noted it, judges nothing.
std::vector<double> EnginePeriods(const Case_Work& work, const Producer_Blocks& blocks) {
    std::vector<double> out;
    for (size_t i = 0; i < blocks.at.size(); ++i) {
        if (blocks.first + static_cast<int>(i) < Warm_Up_Periods) continue;
        double seconds[Engine_Worker_Count];
        bool worked = true;
        for (int w = 0; w < Engine_Worker_Count && worked; ++w) {
            const auto found = work.workerMoments[w].find(blocks.at[i]);
            worked = found != work.workerMoments[w].end();
            if (worked) seconds[w] = found->second;
        }
        if (worked)
            out.push_back(std::max(seconds[Spectrum_Bank1], seconds[Spectrum_Bank2]) +
                          std::max(seconds[Convolve_Bank1], seconds[Convolve_Bank2]));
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
    bool ran = true;  // false: a worker's thread did not start, the cycle abandoned a block, or
                      // a worker did not work at a block (missing names it)
    std::vector<Missing_Work> missing;
};

// The last `count` entries of `v` (all when it holds fewer): the blocks the pure cycle times,
// after its own warm-up.
std::vector<double> Last(const std::vector<double>& v, int count) {
    return {v.end() - std::min<ptrdiff_t>(count, static_cast<ptrdiff_t>(v.size())), v.end()};
}

// The pure cycle with its producer (the calling thread, counted meanwhile) and its workers
// waiting and waking through the audio seam on the card, as the program's threads do: what the
// card and Wine cost each hand-over is then in both figures alike, and both are read from the
// stretches the card records, not from the cycle's own clock. It runs on `tables`.
Pure_On_Card TimePureCycleOnCard(Virtual_Sound_Card& card, int B, int blocks, EngineTables& tables) {
    HANDLE events[Engine_Worker_Count];
    for (HANDLE& e : events) e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE neverSet = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE threads[Engine_Worker_Count] = {};
    Card_Thread_Record workers[Engine_Worker_Count];
    Live_Cycle_Handover seam;
    // The card counts a thread before StartThread returns, and only this thread starts any now.
    bool started = true;
    seam.startWorker = [&](int w, std::function<void()> loop) {
        auto* body = new std::function<void()>(std::move(loop));
        threads[w] = card.StartThread(RunWorkerOfThePureCycle, body);
        if (!threads[w]) {
            delete body;
            started = false;
            return false;
        }
        workers[w] = card.Threads().back();
        return true;
    };
    seam.joinWorkers = [&] {
        for (HANDLE t : threads) {
            if (!t) continue;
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
    Card_Thread_Record producer;
    bool ran = false;
    {
        const Virtual_Sound_Card::Counted_Thread counted(card);
        producer = card.Threads().back();
        ran = TimeLiveCycle(B, LiveCycleTaps(B), LiveCyclePackets(B), blocks, &seam, &tables).ran;
    }
    for (HANDLE e : events) CloseHandle(e);
    CloseHandle(neverSet);
    if (!started || !ran) return {{}, {}, false, {}};
    Case_Work work;
    std::vector<double> producerBlocks;
    const std::vector<Card_Work> producerWork = card.Work(producer);
    AddPeriods(producerWork, Card_Time{Pure_Block_Wait_Ms} * Card_Time_Per_Ms, producerBlocks);
    for (int w = 0; w < Engine_Worker_Count; ++w) AddWorkerMoments(card.Work(workers[w]), work.workerMoments[w]);
    // Each stretch the card records of the producer is one block, from block 1 on: block 0 runs
    // from the producer's counting to its first wait, which is no stretch the card records.
    Producer_Blocks pureBlocks{1, {}};
    for (const Card_Work& w : producerWork) pureBlocks.at.push_back(w.at);
    std::vector<Missing_Work> missing;
    NoteWorkersMissing(work, pureBlocks, missing);
    return {Last(producerBlocks, blocks), Last(EnginePeriods(work, pureBlocks), blocks), missing.empty(), missing};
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
    Bench() : window_(CreateAudioTestWindow("Audio threads")) {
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
        ReleaseHeld();
        ClearPreferredEndpointIds();
        if (window_) DestroyWindow(window_);
    }

    // The pure cycle on the card for `blocks` blocks, on tables of its own made now and held
    // until the case is done, so that they lie on other pages than those of its runs before.
    Pure_On_Card PureCycleOnCard(int B, int blocks) {
        pureTables_.push_back(std::make_unique<EngineTables>(B));
        return TimePureCycleOnCard(card_, B, blocks, *pureTables_.back());
    }

    // Gives back what the rounds of a case held: the engine's blocks the program ran on before
    // and the pure cycle's tables.
    void ReleaseHeld() {
        for (void* block : heldBlocks_) FreeStoreBlock(block);
        heldBlocks_.clear();
        pureTables_.clear();
    }

    // Runs a case for `periods` periods (a measurement: one run of the page's); false when the
    // run did not go as set up (what went wrong is on stderr).
    bool Run(const Bench_Case& c, int periods, Card_Time& period, Case_Work& work) {
        if (!window_) return Failed("no window for the players' and the measurement's texts");
        if (c.kind != Kind::Measurement && !RequestEngineBlocksAnew())
            return Failed("the engine's blocks could not be requested anew");
        const size_t first = card_.Threads().size();
        bool ran = false;
        // The blocks the producer runs in its periods: a live run's, one a period until the clock
        // is held; a song's from its second block on, the first being made as its stream starts,
        // before any period; the period after its last block only plays it out.
        Block_Plan plan;
        switch (c.kind) {
        case Kind::Live:
            ran = RunLive(c, periods);
            plan = {0, periods + Warm_Up_Periods};
            break;
        case Kind::Wav:
            ran = RunWav(c, periods);
            plan = {1, periods + Warm_Up_Periods - 1};
            break;
        case Kind::Measurement: ran = RunMeasurement(); break;
        }
        const int rate = SamplingRateOfIndex(c.samplingIndex);
        period = CardFrames(c.kind == Kind::Measurement ? Measurement_Packet_Frames : Block_Frames, rate);
        CollectRun(card_, first, period, plan, work);
        return ran;
    }

private:
    // The engine's blocks of the store (every entry with lanes) requested anew through the store's
    // own allocator (AllocateStoreBlock: the same request, line and fill), zeroed as the store
    // hands them out at start-up, for the player's opening to set up as Play does; the blocks they
    // replace are held until the case is done, so that the new ones lie on other pages. No thread
    // of the program runs meanwhile.
    bool RequestEngineBlocksAnew() {
        for (const Store_Block_Entry& entry : StoreBlocks(3)) {
            if (!entry.lane) continue;
            for (int s = 0; s < entry.slotCount; ++s) {
                void* fresh = AllocateStoreBlock(&entry.slots[s]);
                if (!fresh) return false;
                heldBlocks_.push_back(entry.slots[s]);
                entry.slots[s] = fresh;
            }
        }
        return true;
    }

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
    bool RunLive(const Bench_Case& c, int periods) {
        if (!Configure(c, Player_Kind::System_Design, 1)) return false;
        const int64_t blocks = periods + Warm_Up_Periods;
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
    bool RunWav(const Bench_Case& c, int periods) {
        if (!Configure(c, Player_Kind::Wav_Player, 3)) return false;
        Wav_24Bit = 1;
        const int blockBytes = WavBlockBytes(1, Inputs_Mode, Block_Frames);
        const int64_t bytes = int64_t(periods + Warm_Up_Periods) * blockBytes;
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

    // One run of the MLS page's measurement: the signal generated and played as the page's Run
    // does.
    bool RunMeasurement() {
        Frame_Window = window_;
        Mls_Impulse_Window = window_;
        Mls_Rate_Index = 1;
        Sample_24Bit_Flag = 1;
        Mls_Order = 18;  // the page always measures with the longest sequence
        const bool completed = RunLiveMeasurement(Mls_User::Page, window_);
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

    Virtual_Sound_Card card_;
    HWND window_;  // stands for the player dialogs and the measurement page
    std::vector<void*> heldBlocks_;                          // the engine's blocks of the case's runs before
    std::vector<std::unique_ptr<EngineTables>> pureTables_;  // the pure cycle's, of every round of the case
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

// A row of a case's table: its work per period (or per block) in each round.
struct Row_Rounds {
    std::string name;
    bool drivesEngine = false;
    std::vector<std::vector<double>> rounds;
    std::vector<double> All() const {
        std::vector<double> all;
        for (const auto& r : rounds) all.insert(all.end(), r.begin(), r.end());
        return all;
    }
};

int Overruns(const std::vector<double>& seconds, double period) {
    return static_cast<int>(std::count_if(seconds.begin(), seconds.end(), [period](double t) { return t > period; }));
}

// The first round of a row that holds no work, or -1: a row judged over its rounds must have
// work in every one of them, or its quartiles would rest on fewer rounds than they name.
int EmptyRound(const Row_Rounds& row) {
    for (size_t r = 0; r < row.rounds.size(); ++r)
        if (row.rounds[r].empty()) return static_cast<int>(r);
    return -1;
}

// The row's median over the reference's, round by round; both have work in every round.
std::vector<double> RoundRatios(const Row_Rounds& row, const Row_Rounds& reference) {
    std::vector<double> ratios;
    for (size_t r = 0; r < row.rounds.size() && r < reference.rounds.size(); ++r)
        ratios.push_back(Median(row.rounds[r]) / Median(reference.rounds[r]));
    return ratios;
}

// The threads of the program that a case runs, each of which must have worked in every round.
std::vector<std::string> ThreadsOfKind(Kind kind) {
    const std::vector<std::string> workers{"spectrum bank 1", "spectrum bank 2", "convolve bank 1", "convolve bank 2"};
    std::vector<std::string> names;
    switch (kind) {
    case Kind::Live: names = {"live capture", "live render"}; break;
    case Kind::Wav: names = {"WAV render"}; break;
    case Kind::Measurement: return {"MLS capture", "MLS render"};
    }
    names.insert(names.end(), workers.begin(), workers.end());
    return names;
}

// "a/b/c": one figure a round.
template <typename Figure>
std::string EachRound(const std::vector<Figure>& figures) {
    std::string text;
    for (const Figure& f : figures) text += (text.empty() ? "" : "/") + std::to_string(f);
    return text;
}

// Prints a row of the table, without the blanks of the columns it leaves empty at its end.
void PrintRow(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    std::printf("%s\n", row.c_str());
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
        if (!pure[B].ran) {
            std::printf("FAILED the pure cycle at B = %d abandoned a block: the run did not go as set up\n", B);
            return Ending(2);
        }
    }

    int status = 0;
    std::vector<std::string> verdicts;
    auto Fail = [&](const char* format, auto... values) {
        char text[400];
        std::snprintf(text, sizeof text, format, values...);
        verdicts.push_back(text);
        status = std::max(status, 1);
    };
    std::printf("Audio threads on the virtual sound card: work per device period of the program's own threads\n"
                "(wall time from leaving one wait in the audio seam, the card's lock released, to entering the\n"
                "next, summed per period; the first %d periods of each run left out), in %% of the device period;\n"
                "%d periods a case in %d rounds (a measurement: one run of the page's a round), 16 outputs of 8B\n"
                "taps. pure: the capture's block cycle rebuilt from the pure code with threads and events of its\n"
                "own, timed by its own clock; on card: the same cycle waiting and waking through the audio seam\n"
                "on the card, its work read from the card as the program's is, in every round beside the\n"
                "program's run, the one first in a round and the other in the next, both on blocks requested\n"
                "anew. engine: the workers' work per block (the longer spectrum bank plus the longer convolution\n"
                "bank). over: the periods longer than the period, in all and in each round; allowed: in each\n"
                "round. ratio to the pure cycle's on the card: the median over the rounds of each round's ratio,\n"
                "then its quartiles.\n\n",
                Warm_Up_Periods, periods, Rounds);
    std::printf("%-14s %-16s %7s %8s %8s %8s %5s %-17s %9s %6s %9s %6s  %s\n", "case", "thread", "periods", "median",
                "99.9th", "worst", "over", "in each round", "pure med", "ratio", "on card", "ratio", "quartiles");
    {
        Bench bench;
        for (const Bench_Case* c : chosen) {
            const bool measurement = c->kind == Kind::Measurement;
            const int B = measurement ? Measurement_Packet_Frames : BlockFramesOfSize(c->sizeIndex);
            const int perMeasurement = Measurement_Capture_Packets - Warm_Up_Periods;
            const int rounds = measurement ? (periods + perMeasurement - 1) / perMeasurement : Rounds;
            std::vector<Case_Work> program(rounds);
            std::vector<std::vector<Missing_Work>> pureMissing(rounds);
            Row_Rounds onCard{"pure on card", false, std::vector<std::vector<double>>(rounds)};
            Row_Rounds onCardEngine{"pure engine", false, std::vector<std::vector<double>>(rounds)};
            Card_Time period = 1;
            bool ran = true, pureRan = true;
            for (int r = 0; r < rounds; ++r) {
                const int share = measurement ? perMeasurement : periods / Rounds + (r < periods % Rounds ? 1 : 0);
                auto Pure = [&] {
                    std::fprintf(stderr, "%s, round %d of %d: the pure cycle on the card, B = %d, %d blocks\n", c->name,
                                 r + 1, rounds, B, share);
                    Pure_On_Card blocks = bench.PureCycleOnCard(B, share);
                    if (!blocks.ran && blocks.missing.empty())
                        std::fprintf(stderr, "a thread of the pure cycle did not start, or a block was abandoned\n");
                    for (Missing_Work& m : blocks.missing) {
                        m.thread = "the pure cycle's " + m.thread;
                        pureMissing[r].push_back(std::move(m));
                    }
                    pureRan = blocks.ran && pureRan;
                    onCard.rounds[r] = std::move(blocks.producer);
                    onCardEngine.rounds[r] = std::move(blocks.engine);
                };
                auto Program = [&] {
                    std::fprintf(stderr, "%s, round %d of %d: the program, %d periods\n", c->name, r + 1, rounds, share);
                    ran = bench.Run(*c, share, period, program[r]) && ran;
                };
                if (r % 2 == 0) {
                    Pure();
                    Program();
                } else {
                    Program();
                    Pure();
                }
            }
            bench.ReleaseHeld();
            // A run that did not go as set up judges nothing: every row a check reads must have
            // work in every round, or a missing thread would pass as one that met its bound.
            bool asSetUp = true;
            auto NotAsSetUp = [&](const std::string& what) {
                verdicts.push_back(std::string(c->name) + ": " + what + ": the run did not go as set up");
                status = 2;
                asSetUp = false;
            };
            if (!ran) NotAsSetUp("the program's run failed");
            if (!pureRan) NotAsSetUp("the pure cycle on the card failed");
            for (int r = 0; r < rounds; ++r)
                for (const std::vector<Missing_Work>* list : {&pureMissing[r], &program[r].missing})
                    for (const Missing_Work& m : *list)
                        NotAsSetUp(m.thread + " recorded no work at " + m.first + " of round " + std::to_string(r + 1) +
                                   (m.count > 1 ? " nor at " + std::to_string(m.count - 1) + " more of the round" : ""));
            std::vector<Row_Rounds> rows;
            for (int r = 0; r < rounds; ++r)
                for (Thread_Periods& t : program[r].threads) {
                    auto row = std::find_if(rows.begin(), rows.end(), [&](const Row_Rounds& x) { return x.name == t.name; });
                    if (row == rows.end())
                        row = rows.insert(rows.end(), {t.name, t.drivesEngine, std::vector<std::vector<double>>(rounds)});
                    row->rounds[r] = std::move(t.seconds);
                }
            Row_Rounds engine{"engine", false, std::vector<std::vector<double>>(rounds)};
            for (int r = 0; r < rounds; ++r) engine.rounds[r] = EnginePeriods(program[r], program[r].blocks);
            std::vector<const Row_Rounds*> judged{&onCard};
            if (!measurement) judged.insert(judged.end(), {&onCardEngine, &engine});
            for (const std::string& name : ThreadsOfKind(c->kind)) {
                auto row = std::find_if(rows.begin(), rows.end(), [&](const Row_Rounds& x) { return x.name == name; });
                if (row == rows.end())
                    NotAsSetUp("the program's " + name + " thread recorded no periods");
                else
                    judged.push_back(&*row);
            }
            for (const Row_Rounds* row : judged)
                if (const int empty = EmptyRound(*row); empty >= 0)
                    NotAsSetUp(row->name + " recorded no work in round " + std::to_string(empty + 1));
            if (!asSetUp) continue;

            const double P = CardMs(period) / 1000.0;
            std::vector<int> allowed;
            for (const auto& blocks : onCard.rounds) allowed.push_back(OverrunsAllowed(Overruns(blocks, P)));
            // One row: the spread of its work, its periods longer than the period, and where a
            // reference is given, its median over the pure cycle's own and over the pure cycle's
            // on the card, round by round. Returns what the row's checks judge.
            struct Row_Figures {
                std::vector<int> over;        // [round]: periods longer than the period
                double worst = 0.0;           // the longest period's work
                std::vector<double> ratios;   // [round]: the median over the reference's
            };
            auto Row = [&](const Row_Rounds& row, double pureMedian, const Row_Rounds* reference) {
                std::vector<double> all = row.All();
                Row_Figures figures;
                int overruns = 0;
                for (const auto& r : row.rounds) {
                    figures.over.push_back(Overruns(r, P));
                    overruns += figures.over.back();
                }
                const Live_Cycle_Spread s = SummariseTimes(all);
                figures.worst = s.worst;
                char text[300];
                int n = std::snprintf(text, sizeof text, "%-14s %-16s %7zu %7.2f%% %7.2f%% %7.2f%% %5d %-17s", c->name,
                                      row.name.c_str(), all.size(), 100.0 * s.median / P, 100.0 * s.p999 / P,
                                      100.0 * s.worst / P, overruns, EachRound(figures.over).c_str());
                if (reference) {
                    figures.ratios = RoundRatios(row, *reference);
                    const Spread r = SpreadOf(figures.ratios);
                    if (pureMedian > 0.0)
                        n += std::snprintf(text + n, sizeof text - n, " %8.2f%% %6.2f", 100.0 * pureMedian / P,
                                           s.median / pureMedian);
                    else
                        n += std::snprintf(text + n, sizeof text - n, " %9s %6s", "", "");
                    std::snprintf(text + n, sizeof text - n, " %8.2f%% %6.2f  %4.2f to %4.2f",
                                  100.0 * Median(reference->All()) / P, r.median, r.lower, r.upper);
                }
                PrintRow(text);
                return figures;
            };
            for (const Row_Rounds& row : rows) {
                const bool compared = row.drivesEngine && !measurement;
                const Row_Figures figures = Row(row, compared ? pure[B].median : 0.0, compared ? &onCard : nullptr);
                // Each round's overruns beyond its allowance; the check fails when their lower
                // quartile lies above none.
                std::vector<double> beyond;
                for (int r = 0; r < rounds; ++r) beyond.push_back(figures.over[r] - allowed[r]);
                if (!(SpreadOf(beyond).lower <= 0.0))
                    Fail("%s, %s: more periods' work took longer than the %.2f ms period than allowed, the lower "
                         "quartile over the rounds beyond the allowance: %s (allowed %s), the worst %.2f ms", c->name, row.name.c_str(), P * 1e3,
                         EachRound(figures.over).c_str(), EachRound(allowed).c_str(), figures.worst * 1e3);
                const Spread ratio = SpreadOf(figures.ratios);
                if (c->kind == Kind::Live && compared && B >= Median_Check_Min_Block && !(ratio.lower <= Median_Bound))
                    Fail("%s, %s: the median work is %.2f times the pure cycle's on the card (quartiles over the rounds "
                         "%.2f to %.2f), above the bound of %.2f", c->name, row.name.c_str(), ratio.median, ratio.lower,
                         ratio.upper, Median_Bound);
            }
            if (!measurement) {
                const Spread ratio = SpreadOf(Row(engine, pure[B].engine.median, &onCardEngine).ratios);
                if (!(ratio.lower <= Engine_Bound))
                    Fail("%s, engine: the workers' median work is %.2f times the pure cycle's on the card (quartiles "
                         "over the rounds %.2f to %.2f), above the bound of %.2f", c->name, ratio.median, ratio.lower,
                         ratio.upper, Engine_Bound);
            }
            // What the card and the machine alone cost a block: no thread of the program's in it.
            Row(onCard, 0.0, nullptr);
            if (!measurement) Row(onCardEngine, 0.0, nullptr);
            char allowance[300];
            std::snprintf(allowance, sizeof allowance, "%-14s %-16s %7s %8s %8s %8s %5s %-17s", c->name, "allowed", "", "",
                          "", "", "", EachRound(allowed).c_str());
            PrintRow(allowance);
        }
    }
    std::printf("\n");
    if (verdicts.empty())
        std::printf("every check's lower quartile over the rounds within its bound: no thread's work longer than its\n"
                    "period in more periods than %d and %d times the pure cycle's blocks on the card; the live\n"
                    "capture's median within %.2f times the pure cycle's on the card from B = %d on; the workers'\n"
                    "median within %.2f times the pure cycle's\n",
                    Overrun_Floor, Overrun_Per_Pure_Overrun, Median_Bound, Median_Check_Min_Block, Engine_Bound);
    for (const std::string& v : verdicts) std::printf("FAILED %s\n", v.c_str());
    return Ending(status);
}
