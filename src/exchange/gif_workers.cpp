// Worker threads for the GIF export over std::thread, with one queue of tasks.
#include "exchange/gif_workers.h"

#include <sched.h>

#include <system_error>
#include <utility>

Gif_Workers::Gif_Workers(int n) {
    // A negative n converted to size_t would be huge and make reserve throw, so it counts as 0.
    threads.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        try {
            threads.emplace_back(&Gif_Workers::Run, this, i);
        } catch (const std::system_error&) {
            break; // no more threads for this process now: the ones started do the work
        }
    }
}

Gif_Workers::~Gif_Workers() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so a worker cannot miss it between testing its wait condition and
        // going to sleep.
        stopping = true;
        tasks.clear();
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
}

// With no worker started, a posted task stays queued until the destructor drops it.
void Gif_Workers::Post(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(std::move(task));
    }
    wake.notify_one();
}

void Gif_Workers::Run(int worker) {
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !tasks.empty(); });
            if (stopping) return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // Runs with the mutex released, so other workers can take tasks meanwhile; an exception
        // escaping a task ends the process.
        task(worker);
    }
}

int Gif_Cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    return n > 0 ? static_cast<int>(n) : 1;
}
