// Reads the window's history on a thread of its own, one read at a time.
#include "history_reader.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace qlx::ui {

// Runs queued reads on one thread that owns its database connection, and tells the owner by ticket
// when each has run. A job is pushed under mutex and wakes the thread, which takes the oldest,
// works with no lock held and then reports. Both sides hold this state through a shared_ptr, so a
// thread that has to be detached still has valid data to end with.
struct HistoryReader::Shared {
    struct Job {
        quint64 ticket = 0;
        std::function<void(LocalRead&)> read;
        std::shared_ptr<const std::atomic<bool>> cancelled;
    };

    QString databasePath;
    std::chrono::milliseconds closing{};

    std::mutex mutex;
    std::condition_variable wakeUp;
    std::condition_variable ended;
    std::deque<Job> jobs;
    bool stop = false;
    bool done = false;

    // Held while `finished` runs, so the owner can take it away before what it reports to goes.
    std::mutex reporting;
    std::function<void(quint64)> finished;

    void report(quint64 ticket) {
        const std::lock_guard lock(reporting);
        if (finished) {
            finished(ticket);
        }
    }
};

namespace {

void run(const std::shared_ptr<HistoryReader::Shared>& shared) {
    {
        // The connection lives in this inner scope so that it is destroyed on this thread before
        // done is set.
        history::HistoryDatabase local;
        QString problem;
        for (;;) {
            HistoryReader::Shared::Job job;
            {
                std::unique_lock lock(shared->mutex);
                shared->wakeUp.wait(lock,
                                    [&shared] { return shared->stop || !shared->jobs.empty(); });
                if (shared->stop) {
                    break;
                }
                job = std::move(shared->jobs.front());
                shared->jobs.pop_front();
            }
            // A cancelled job is dropped without a report, so its ticket does not reach finished;
            // setting the flag after this test has no effect.
            if (job.cancelled && job.cancelled->load()) {
                continue;
            }
            if (!local.isOpen()) {
                problem = local.openLocal(shared->databasePath);
            }
            // The read runs even when opening failed, so it has to look at problem before it uses
            // the database.
            LocalRead read{local, problem};
            job.read(read);
            job.read = nullptr;  // what it holds goes here, before the owner hears of it
            shared->report(job.ticket);
        }
    }
    {
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
    }
    shared->ended.notify_all();
}

}  // namespace

HistoryReader::HistoryReader(QString databasePath, std::function<void(quint64)> finished,
                             std::chrono::milliseconds closing)
    : shared_(std::make_shared<Shared>()) {
    shared_->databasePath = std::move(databasePath);
    shared_->closing = closing;
    shared_->finished = std::move(finished);
    thread_ = std::thread([shared = shared_] { run(shared); });
}

HistoryReader::~HistoryReader() {
    {
        // Taking this lock waits for a finished call under way, so finished must not destroy the
        // reader from inside itself. It is cleared before the wait below, so a read that returns
        // meanwhile reports to nobody.
        const std::lock_guard lock(shared_->reporting);
        shared_->finished = nullptr;
    }
    bool ended = false;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->stop = true;
        shared_->jobs.clear();
        shared_->wakeUp.notify_all();
        // The wait releases mutex, which the thread needs to see stop and to set done. With 1000
        // ms allowed, a read that returns after 300 ms is joined and one that takes 5 s is
        // detached.
        ended = shared_->ended.wait_for(lock, shared_->closing, [this] { return shared_->done; });
    }
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();  // it ends by itself once its read returns
    }
}

void HistoryReader::read(quint64 ticket, std::function<void(LocalRead&)> read,
                         std::shared_ptr<const std::atomic<bool>> cancelled) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->jobs.push_back({ticket, std::move(read), std::move(cancelled)});
    }
    shared_->wakeUp.notify_all();
}

}  // namespace qlx::ui
