// Worker threads for the GIF export: tasks posted from one thread and run on the others. Where the
// system refuses a thread (a memory limit, a container's limit on tasks), fewer start, perhaps
// none; the caller then does the work itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Gif_Workers {
  public:
    // A task is told which worker (0 .. Started() - 1) runs it, so that it can use that worker's
    // own buffers.
    using Task = std::function<void(int worker)>;

    // Tries to start threads workers.
    explicit Gif_Workers(int threads);
    // Drops the tasks not yet begun and waits for those running.
    ~Gif_Workers();
    Gif_Workers(const Gif_Workers&) = delete;
    Gif_Workers& operator=(const Gif_Workers&) = delete;

    int Started() const { return static_cast<int>(threads.size()); }
    // Runs task on the next free worker; tasks begin in the order they were posted.
    void Post(Task task);

  private:
    void Run(int worker);

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    bool stopping = false;
    std::vector<std::thread> threads;
};

// The processors this process may run on (its affinity mask), at least 1.
int Gif_Cores();
