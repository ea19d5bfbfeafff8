// tests/win32/support/card_clock.cpp — the virtual sound card's clock and the audio threads' calls
// that run on it: their creation, waits, events, the producer's spin and the counter, and the
// card's installation.
#include "card_com.h"

#include <algorithm>

namespace {

using State = Virtual_Sound_Card::State;
using Doing = Card_Thread::Doing;

std::mutex g_installLock;
std::shared_ptr<State> g_installed;

// The card that counts the calling thread, and its record there.
thread_local State* t_card = nullptr;
thread_local Card_Thread* t_self = nullptr;

LONGLONG SystemCounter() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

// The card whose clock a call of the calling thread runs on: the card that counts it, unless
// that card is gone (then the system's). A thread no card counts calls the system, unless a card
// is installed: its wait would run on the wall clock, unseen by the card.
State* CountedCard(const char* call) {
    if (t_card) {
        if (t_card->quit.load()) return nullptr;
        if (t_self->doing == Doing::Left)
            EndCardTestProgram(std::string("a thread that had left the audio threads called ") + call);
        return t_card;
    }
    if (InstalledCard()) EndCardTestProgram(std::string("a thread the card does not count called ") + call);
    return nullptr;
}

// The card a thread creates threads on, or sets events on: its own, else the installed one.
std::shared_ptr<State> CardOfThisThread() {
    if (t_card) return t_card->quit.load() ? nullptr : t_card->shared_from_this();
    std::shared_ptr<State> s = InstalledCard();
    return s && !s->quit.load() ? s : nullptr;
}

EDataFlow OtherFlow(EDataFlow flow) { return flow == eCapture ? eRender : eCapture; }

// Whose periods come first at the shared moment `n` (0: the first since the order was set).
EDataFlow FirstAtSharedMoment(const Card_Moment_Order& order, int64_t n) {
    switch (order.kind) {
    case Card_Moment_Order::Alternating:
        return n % 2 ? OtherFlow(order.first) : order.first;
    case Card_Moment_Order::Seeded: {
        // A mix of the seed and the moment's number whose top bit is as likely set as not.
        uint64_t x = uint64_t{order.seed} * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(n + 1) * 0xBF58476D1CE4E5B9ull;
        x ^= x >> 31;
        x *= 0x94D049BB133111EBull;
        x ^= x >> 29;
        return x >> 63 ? eRender : eCapture;
    }
    case Card_Moment_Order::Always:
        break;
    }
    return order.first;
}

// A stretch of work that ends elsewhere than at a wait (the thread's end, its leaving) is no
// period's work: it is dropped.
void DropOpenStretch(Card_Thread& t) { t.workFrom = 0; }

struct Thread_Start {
    std::shared_ptr<State> card;
    std::shared_ptr<Card_Thread> self;
    LPTHREAD_START_ROUTINE entry;
    LPVOID parameter;
};

// Every counted thread runs here: the card knows it from before its first instruction to after
// its last, whatever way it ends.
DWORD WINAPI CountedThreadEntry(LPVOID parameter) {
    const std::unique_ptr<Thread_Start> start(static_cast<Thread_Start*>(parameter));
    t_card = start->card.get();
    t_self = start->self.get();
    const DWORD code = start->entry(start->parameter);
    {
        std::lock_guard<std::mutex> hold(start->card->lock);
        Card_Thread& t = *start->self;
        if (!t.record.left) t.record.endedAt = start->card->now;
        t.record.exitCode = code;
        t.doing = Doing::Ended;
        DropOpenStretch(t);
        start->card->Advance();
    }
    t_card = nullptr;
    t_self = nullptr;
    return code;
}

// ---------------------------------------------------------------- the seam

HANDLE CardCreateDeviceEvent() {
    const std::shared_ptr<State> s = InstalledCard();
    if (s && FAILED(s->Locked(Card_Call::CreateDeviceEvent, eAll))) return nullptr;
    return SystemAudioThreadCalls().createDeviceEvent();
}

// The card plays its part without the system's scheduler; a dummy task is handed out.
HANDLE CardJoinProAudio(DWORD* taskIndex) {
    const std::shared_ptr<State> s = InstalledCard();
    if (s && FAILED(s->Locked(Card_Call::JoinProAudio, eAll))) return nullptr;
    if (taskIndex) *taskIndex = 1;
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x5A5A));
}

BOOL CardLeaveProAudio(HANDLE) { return TRUE; }

HRESULT CardDwmSwitch(BOOL) {
    const std::shared_ptr<State> s = InstalledCard();
    return s ? s->Locked(Card_Call::DwmSwitch, eAll) : S_OK;
}

HANDLE CardCreateThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    const std::shared_ptr<State> s = CardOfThisThread();
    if (!s) return SystemAudioThreadCalls().createThread(entry, parameter);
    if (!t_card) s->CountCreator();
    return s->CreateCountedThread(entry, parameter);
}

void CardThreadsCreated() {
    if (!t_card || !t_self->record.creator) return;
    {
        std::lock_guard<std::mutex> hold(t_card->lock);
        t_self->record.endedAt = t_card->now;
        t_self->doing = Doing::Ended;
        DropOpenStretch(*t_self);
        t_card->Advance();
    }
    t_card = nullptr;
    t_self = nullptr;
}

DWORD CardWait(HANDLE object, DWORD milliseconds) {
    const LONGLONG entered = SystemCounter();
    State* s = CountedCard("a timed wait");
    if (!s) return SystemAudioThreadCalls().wait(object, milliseconds);
    const Card_Work_Resumes resumes{t_self};
    std::unique_lock<std::mutex> hold(s->lock);
    const Card_Time length = milliseconds == INFINITE ? Card_Never : Card_Time{milliseconds} * Card_Time_Per_Ms;
    return s->Wait(hold, *t_self, object, length, entered);
}

BOOL CardSetEvent(HANDLE event) {
    const std::shared_ptr<State> s = CardOfThisThread();
    return s ? s->Signal(event) : SystemAudioThreadCalls().setEvent(event);
}

// The producer waits for its workers as the card sees them: it counts as waiting while its look
// says so, and the card, which looks whenever a thread starts to wait, lets it go at once. A STOP
// from the UI thread is seen by its own look, a millisecond at most later.
int CardSpin(int (*look)(const void* context), const void* context) {
    State* s = CountedCard("the producer's spin");
    if (!s) return SystemAudioThreadCalls().spin(look, context);
    Card_Thread& t = *t_self;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        ResetEvent(t.wake);
        t.look = look;
        t.lookContext = context;
        t.doing = Doing::Spinning;
        s->Advance();
    }
    int answer;
    while ((answer = look(context)) < 0) WaitForSingleObject(t.wake, 1);
    std::lock_guard<std::mutex> hold(s->lock);
    t.doing = Doing::Running;
    t.look = nullptr;
    t.lookContext = nullptr;
    return answer;
}

// The counter stands where the card's clock stands, as the streams' data does: a reading taken
// any later than its period shows in the analysis exactly as on a real card.
BOOL CardQueryCounter(LARGE_INTEGER* counter) {
    State* s = CountedCard("its counter");
    if (!s) return SystemAudioThreadCalls().queryCounter(counter);
    std::lock_guard<std::mutex> hold(s->lock);
    counter->QuadPart = s->Counter();
    return TRUE;
}

void CardLeaveAudioWork() {
    State* s = CountedCard("to leave the audio threads");
    if (!s) return;
    std::lock_guard<std::mutex> hold(s->lock);
    t_self->doing = Doing::Left;
    t_self->record.left = true;
    t_self->record.endedAt = s->now;
    DropOpenStretch(*t_self);
    s->Advance();
}

const Audio_Thread_Calls Card_Thread_Calls = {CardCreateDeviceEvent, CardJoinProAudio,   CardLeaveProAudio,
                                              CardDwmSwitch,         CardCreateThread,   CardThreadsCreated,
                                              CardWait,              CardSetEvent,       CardSpin,
                                              CardQueryCounter,      CardLeaveAudioWork};

// The hang guard's look at the installed card.
bool InstalledCardStuck() {
    const std::shared_ptr<State> card = InstalledCard();
    if (!card) return false;
    std::lock_guard<std::mutex> hold(card->lock);
    Card_Time due = 0;
    return card->Look(&due) == Card_Motion::Stuck;
}

}  // namespace

Card_Work_Resumes::~Card_Work_Resumes() {
    if (thread) thread->workFrom = SystemCounter();
}

void EndCardTestProgram(const std::string& why) { EndTestProgram("the virtual sound card:", why); }

std::string Card_Moment_Order::Name() const {
    const char* const flow = first == eRender ? "renders first" : "captures first";
    switch (kind) {
    case Alternating:
        return std::string("alternating, ") + flow + " at the first";
    case Seeded:
        return "seeded, seed " + std::to_string(seed);
    case Always:
        break;
    }
    return flow;
}

std::shared_ptr<State> InstalledCard() {
    std::lock_guard<std::mutex> hold(g_installLock);
    return g_installed;
}

const Audio_Thread_Calls& CardThreadCalls() { return Card_Thread_Calls; }

State* CardCountingThisThread() { return t_card; }
Card_Thread* ThisCardThread() { return t_self; }

// ---------------------------------------------------------------- the clock

Card_Motion State::Look(Card_Time* due) const {
    bool counted = false;
    for (const auto& t : threads) {
        if (t->doing == Doing::Running) return Card_Motion::Running;
        if (t->doing == Doing::Spinning && t->look(t->lookContext) >= 0) {
            SetEvent(t->wake);  // its workers are done: it goes on at once
            return Card_Motion::Running;
        }
        counted = counted || t->doing == Doing::Waiting || t->doing == Doing::Spinning;
    }
    if (!counted) return Card_Motion::Idle;
    Card_Time next = Card_Never, deadline = Card_Never;
    bool periodAwaited = false;
    for (const auto& t : threads) {
        if (t->doing != Doing::Waiting) continue;
        deadline = std::min(deadline, t->deadline);
        for (const Card_Client* c : clients)
            if (t->object && c->Started() && !c->Stalled() && c->ProgramEvent() == t->object) periodAwaited = true;
    }
    // Without a time-out ahead, periods that wake nobody would pass for ever.
    if (deadline == Card_Never && !periodAwaited) return Card_Motion::Stuck;
    for (const Card_Client* c : clients)
        if (c->Started()) next = std::min(next, c->NextTickAt());
    next = std::min(next, deadline);
    if (next > holdAt) return Card_Motion::Held;
    *due = next;
    return Card_Motion::Due;
}

void State::Advance() {
    Card_Time due = 0;
    while (!quit.load() && Look(&due) == Card_Motion::Due) {
        now = std::max(now, due);
        if (now != orderedAt) OrderMoment();
        // One wave of what is due now: the periods of the flow that comes first at this moment,
        // else the other's, else the time-outs. The next wave waits until every thread it woke
        // waits again.
        if (TickFlow(firstNow) || TickFlow(OtherFlow(firstNow))) continue;
        for (const auto& t : threads)
            if (t->doing == Doing::Waiting && t->deadline <= now) {
                t->doing = Doing::Running;
                t->ending = Card_Wake::TimeOut;
                SetEvent(t->wake);
            }
    }
}

bool State::FlowDue(EDataFlow flow) const {
    for (const Card_Client* c : clients)
        if (c->Started() && c->Flow() == flow && !c->Stalled() && c->NextTickAt() <= now) return true;
    return false;
}

// Decided once a moment, before its first wave: the waves that follow keep the order.
void State::OrderMoment() {
    orderedAt = now;
    if (!FlowDue(eCapture) || !FlowDue(eRender)) return;
    firstNow = FirstAtSharedMoment(momentOrder, static_cast<int64_t>(sharedMoments.size()));
    if (!sharedMoments.empty() && sharedMoments.back().first != firstNow) ++orderChanges;
    sharedMoments.push_back({now, firstNow});
}

bool State::TickFlow(EDataFlow flow) {
    bool ticked = false;
    for (Card_Client* c : clients)
        if (c->Started() && c->Flow() == flow && c->NextTickAt() <= now) {
            if (c->Stalled())
                c->Skip();
            else
                c->Tick();
            ticked = true;
        }
    return ticked;
}

void State::Wake(HANDLE object, Card_Wake why) {
    if (!object) return;
    for (const auto& t : threads)
        if (t->doing == Doing::Waiting && t->object == object) {
            t->doing = Doing::Running;
            t->ending = why;
        }
}

void State::NoteTick(EDataFlow flow, int64_t ticks) {
    const int64_t limit = holdAfter[FlowIndex(flow)];
    if (limit >= 0 && ticks >= limit) holdAt = std::min(holdAt, now);
}

void State::RecomputeHold() {
    holdAt = Card_Never;
    for (const Card_Client* c : clients)
        if (c->Started()) {
            const int64_t limit = holdAfter[FlowIndex(c->Flow())];
            if (limit >= 0 && c->Ticks() >= limit) holdAt = now;
        }
}

DWORD State::Wait(std::unique_lock<std::mutex>& hold, Card_Thread& t, HANDLE object, Card_Time length,
                  LONGLONG enteredAt) {
    if (t.workFrom)
        t.work.push_back({t.workMoment, t.workAfter, static_cast<double>(enteredAt - t.workFrom) / counterFrequency});
    DWORD result;
    Card_Wake ending;
    if (object && WaitForSingleObject(object, 0) == WAIT_OBJECT_0) {
        result = WAIT_OBJECT_0;
        ending = Card_Wake::Ready;
    } else if (length <= 0) {
        result = WAIT_TIMEOUT;
        ending = Card_Wake::TimeOut;
    } else {
        ResetEvent(t.wake);
        t.object = object;
        t.deadline = length == Card_Never ? Card_Never : now + length;
        t.ending = Card_Wake::Ready;
        t.doing = Doing::Waiting;
        Advance();
        hold.unlock();
        // The object first: where the card ended the wait as the object came, the object counts.
        const HANDLE handles[2] = {object, t.wake};
        const DWORD woke =
            object ? WaitForMultipleObjects(2, handles, FALSE, INFINITE) : WaitForSingleObject(t.wake, INFINITE);
        hold.lock();
        t.doing = Doing::Running;
        t.object = nullptr;
        t.deadline = Card_Never;
        result = object && woke == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : woke == WAIT_FAILED ? WAIT_FAILED : WAIT_TIMEOUT;
        ending = result == WAIT_OBJECT_0 ? t.ending : Card_Wake::TimeOut;
    }
    t.workAfter = ending;
    t.workMoment = now;
    return result;
}

HANDLE State::CreateCountedThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    auto t = std::make_shared<Card_Thread>();
    if (!t->wake) return nullptr;
    t->record.entry = entry;
    auto* start = new Thread_Start{shared_from_this(), t, entry, parameter};
    DWORD id = 0;
    // Counted before it runs: a thread that is still starting holds card time still.
    const HANDLE thread = CreateThread(nullptr, 0, CountedThreadEntry, start, CREATE_SUSPENDED, &id);
    if (!thread) {
        delete start;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        t->record.id = id;
        t->record.createdAt = now;
        Count(t);
    }
    ResumeThread(thread);
    return thread;
}

void State::Count(const std::shared_ptr<Card_Thread>& t) {
    t->record.ordinal = threads.size();
    threads.push_back(t);
}

void State::CountCreator() {
    auto t = std::make_shared<Card_Thread>();
    t->record.creator = true;
    {
        std::lock_guard<std::mutex> hold(lock);
        t->record.id = GetCurrentThreadId();
        t->record.createdAt = now;
        Count(t);
    }
    t_card = this;
    t_self = t.get();
}

BOOL State::Signal(HANDLE event) {
    std::function<void(HANDLE, Card_Time)> probe;
    Card_Time at = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        probe = signalProbe;
        at = now;
    }
    if (probe) probe(event, at);
    std::lock_guard<std::mutex> hold(lock);
    const BOOL set = SetEvent(event);
    Wake(event, Card_Wake::Event);
    return set;
}

// ---------------------------------------------------------------- Virtual_Sound_Card

Virtual_Sound_Card::Virtual_Sound_Card() : state_(std::make_shared<State>()) {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    state_->counterBase = counter.QuadPart;
    state_->counterFrequency = frequency.QuadPart;
}

Virtual_Sound_Card::~Virtual_Sound_Card() {
    Uninstall();
    // A creator that never said it had created them all (a test that stopped half-way) is this
    // thread: it must not go on pointing at a card that may go once its threads have ended.
    if (t_card == state_.get()) {
        t_card = nullptr;
        t_self = nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->quit.store(true);
        for (const auto& t : state_->threads)
            if (t->doing == Doing::Waiting || t->doing == Doing::Spinning) SetEvent(t->wake);
    }
    // The threads the card started (the program's audio threads) end before the card does. A
    // test that a failed check ended may leave them running: with the card gone their waits run
    // on the system's clock and run out, and left running they would go on into the tests after.
    State& s = *state_;
    auto ended = [&s] {
        std::lock_guard<std::mutex> hold(s.lock);
        return std::none_of(s.threads.begin(), s.threads.end(), [](const std::shared_ptr<Card_Thread>& t) {
            return t->record.entry != nullptr && t->doing != Doing::Ended;
        });
    };
    PumpUntilOrEnd(ended, "the audio threads the card started");
}

void Virtual_Sound_Card::Install() {
    {
        std::lock_guard<std::mutex> hold(g_installLock);
        g_installed = state_;
    }
    SetAudioEnumeratorFactory(CreateCardEnumerator);
    SetAudioThreadCalls(&Card_Thread_Calls);
    SetStuckLook(InstalledCardStuck);
}

void Virtual_Sound_Card::Uninstall() {
    std::lock_guard<std::mutex> hold(g_installLock);
    if (g_installed != state_) return;
    g_installed.reset();
    SetAudioEnumeratorFactory(nullptr);
    SetAudioThreadCalls(nullptr);
    SetStuckLook(nullptr);
}

Card_Time Virtual_Sound_Card::Now() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->now;
}

void Virtual_Sound_Card::HoldClockAfter(EDataFlow flow, int64_t periods) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->holdAfter[FlowIndex(flow)] = periods;
    state_->RecomputeHold();
    state_->Advance();
}

Card_Motion Virtual_Sound_Card::Motion() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    Card_Time due = 0;
    return state_->Look(&due);
}

Card_Motion Virtual_Sound_Card::PumpUntilResting(const std::string& what) {
    // A long run takes its time on a busy machine: only a clock that stood still for the hang
    // guard's time, with threads still counted, ends the test program.
    Card_Motion motion = Card_Motion::Running;
    Card_Time last = Now();
    DWORD lastMove = GetTickCount();
    Stuck_Card_Watch stuck;
    PumpUntil(
        [&] {
            if (!Moves(motion = Motion())) return true;
            const Card_Time now = Now();
            if (now != last) {
                last = now;
                lastMove = GetTickCount();
            } else if (GetTickCount() - lastMove > Hang_Guard_Ms) {
                EndHungTestProgram(what + " (card time stood still)", Hang_Guard_Ms);
            }
            stuck.Look(what);
            return false;
        },
        INFINITE);
    return motion;
}

void Virtual_Sound_Card::DelayStart(EDataFlow flow, int periods) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->startDelay[FlowIndex(flow)] = periods;
}

void Virtual_Sound_Card::StartLate(EDataFlow flow, int64_t frames) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->startLate[FlowIndex(flow)] = frames;
}

void Virtual_Sound_Card::SetMomentOrder(EDataFlow first) { SetMomentOrder(Card_Moment_Order::First(first)); }

void Virtual_Sound_Card::SetMomentOrder(const Card_Moment_Order& order) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->momentOrder = order;
    state_->momentOrder.first = order.first == eRender ? eRender : eCapture;
    state_->orderedAt = -1;
    state_->sharedMoments.clear();
    state_->orderChanges = 0;
}

std::vector<Card_Shared_Moment> Virtual_Sound_Card::SharedMoments() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->sharedMoments;
}

int Virtual_Sound_Card::MomentOrderChanges() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->orderChanges;
}

void Virtual_Sound_Card::StallEvents(EDataFlow flow, bool stalled) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->stalled[FlowIndex(flow)] = stalled;
    state_->Advance();
}

void Virtual_Sound_Card::SetSignalProbe(std::function<void(HANDLE, Card_Time)> probe) {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->signalProbe = std::move(probe);
}

HANDLE Virtual_Sound_Card::StartThread(LPTHREAD_START_ROUTINE entry, LPVOID parameter) {
    if (t_card && t_card != state_.get()) EndCardTestProgram("a thread counted by another card started a thread");
    if (!t_card) state_->CountCreator();
    return state_->CreateCountedThread(entry, parameter);
}

void Virtual_Sound_Card::ThreadsCreated() { CardThreadsCreated(); }

Virtual_Sound_Card::Counted_Thread::Counted_Thread(Virtual_Sound_Card& card) {
    if (t_card) EndCardTestProgram("a thread counted twice");
    auto counted = std::make_shared<std::pair<std::shared_ptr<State>, std::shared_ptr<Card_Thread>>>(
        card.state_, std::make_shared<Card_Thread>());
    State& s = *counted->first;
    Card_Thread& t = *counted->second;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        t.record.id = GetCurrentThreadId();
        t.record.createdAt = s.now;
        s.Count(counted->second);
    }
    t_card = &s;
    t_self = &t;
    self_ = counted;
}

Virtual_Sound_Card::Counted_Thread::~Counted_Thread() {
    auto* counted = static_cast<std::pair<std::shared_ptr<State>, std::shared_ptr<Card_Thread>>*>(self_.get());
    State& s = *counted->first;
    std::lock_guard<std::mutex> hold(s.lock);
    counted->second->record.endedAt = s.now;
    counted->second->doing = Doing::Ended;
    DropOpenStretch(*counted->second);
    s.Advance();
    t_card = nullptr;
    t_self = nullptr;
}

std::vector<Card_Thread_Record> Virtual_Sound_Card::Threads() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    std::vector<Card_Thread_Record> records;
    for (const auto& t : state_->threads) {
        records.push_back(t->record);
        records.back().waits = t->doing == Doing::Waiting || t->doing == Doing::Spinning;
    }
    return records;
}

Card_Thread_Record Virtual_Sound_Card::LastThread(LPTHREAD_START_ROUTINE entry) const {
    std::lock_guard<std::mutex> hold(state_->lock);
    for (auto t = state_->threads.rbegin(); t != state_->threads.rend(); ++t)
        if ((*t)->record.entry == entry) return (*t)->record;
    return {};
}

double Virtual_Sound_Card::LastThreadMs(LPTHREAD_START_ROUTINE entry) const {
    const Card_Thread_Record r = LastThread(entry);
    return r.id && r.endedAt >= 0 ? CardMs(r.endedAt - r.createdAt) : -1.0;
}

std::vector<Card_Work> Virtual_Sound_Card::Work(DWORD threadId) const {
    std::lock_guard<std::mutex> hold(state_->lock);
    for (auto t = state_->threads.rbegin(); t != state_->threads.rend(); ++t)
        if ((*t)->record.id == threadId) return (*t)->work;
    return {};
}

std::vector<Card_Work> Virtual_Sound_Card::Work(const Card_Thread_Record& record) const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return record.ordinal < state_->threads.size() ? state_->threads[record.ordinal]->work : std::vector<Card_Work>{};
}
