// The worker of a view's queries: a thread a batch, started after the batch
// before it stopped and ended, so that one thread at a time uses the
// connection. Rests on the database sources and the standard threads.
#include "app/db_ask.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

// ---- Records ------------------------------------------------------------

// The batch started last.
struct DbAskBatchRecord {
    std::thread Worker;                // runs the asks, joinable while pending, none
    std::vector<DbAsk> Asks;           // read by the worker only while it runs, empty
    std::vector<DbAnswer> Answers;     // written by the worker only while it runs, empty
    std::atomic<uint8_t> Done{0};      // 1 once the worker wrote its last answer, 0
};

// ---- State --------------------------------------------------------------

static DbAskBatchRecord Batch;
static std::mutex HoldLock;
static std::condition_variable HoldChanged;
static bool Held = false;  // HoldDbAsks: the worker waits before each query, false

// ---- Operations ---------------------------------------------------------

// Waits while the asks are held and no cancel came.
static void WaitWhileHeld() {
    std::unique_lock<std::mutex> lock(HoldLock);
    HoldChanged.wait(lock, [] { return !Held || DbQueryCancelled.load() != 0; });
}

// The worker: each ask in order, stopping at a cancel (the answers then stand for nothing).
static void RunAsks(DbSourceRecord* source) {
    for (size_t k = 0; k < Batch.Asks.size(); ++k) {
        WaitWhileHeld();
        if (DbQueryCancelled.load())
            break;
        const DbAsk& ask = Batch.Asks[k];
        DbAnswer& answer = Batch.Answers[k];
        if (ask.Symbols) {
            const bool few = FetchRowsBetween(source, ask.Slot, ask.Bounds, ask.Limit, &answer.Points, &answer.Reason);
            answer.Few = few ? 1 : 0;
            answer.Answered = few || answer.Reason.empty() ? 1 : 0;
        } else {
            answer.Answered = FetchViewPoints(source, ask.Slot, ask.Bounds, &answer.Points, &answer.Reason) ? 1 : 0;
        }
    }
    Batch.Done.store(1);
}

void CancelDbAsks(DbSourceRecord* source) {
    if (!Batch.Worker.joinable())
        return;
    CancelDbQuery(source);
    {
        std::lock_guard<std::mutex> lock(HoldLock);
        HoldChanged.notify_all();
    }
    Batch.Worker.join();
    Batch.Asks.clear();
    Batch.Answers.clear();
    AllowDbQueries();
}

void StartDbAsks(DbSourceRecord* source, std::vector<DbAsk> asks) {
    CancelDbAsks(source);
    AllowDbQueries();
    Batch.Asks = std::move(asks);
    Batch.Answers.assign(Batch.Asks.size(), DbAnswer{});
    Batch.Done.store(0);
    Batch.Worker = std::thread(RunAsks, source);
}

bool DbAsksPending() { return Batch.Worker.joinable(); }

bool DbAsksDone() { return Batch.Worker.joinable() && Batch.Done.load() != 0; }

std::vector<DbAnswer> TakeDbAnswers() {
    if (!Batch.Worker.joinable())
        return {};
    Batch.Worker.join();
    std::vector<DbAnswer> answers = std::move(Batch.Answers);
    Batch.Asks.clear();
    Batch.Answers.clear();
    return answers;
}

void HoldDbAsks(bool held) {
    std::lock_guard<std::mutex> lock(HoldLock);
    Held = held;
    HoldChanged.notify_all();
}
