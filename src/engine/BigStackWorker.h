#pragma once
// Work that may recurse deeply on its input (libstdc++'s regular expressions recurse once per
// character) runs on a worker thread with a large stack, while the calling thread waits. So no
// pattern and no line can overflow the host's stack.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace orlix {

// What the work sees of its thread: how deep it may go, and whether its caller gave up.
struct BigStackContext {
    // Below this address less than a quarter of the worker's stack is left.
    const char* StackFloor = nullptr;
    // Set by the waiting thread when its stop probe answered true; the work polls it.
    const std::atomic<bool>* Stop = nullptr;

    bool StackLow(const void* here) const { return static_cast<const char*>(here) < StackFloor; }
};

enum class BigStackOutcome {
    Done,      // the work ran to its end (it may itself have given up)
    NoThread,  // no worker could be made: the work did not run
    Stopped,   // the stop probe answered true while the work ran; the work has ended
};

// Address space reserved for the worker's stack: the deepest pathological matches seen stay
// well inside it, and only what is used gets committed.
constexpr std::size_t kBigStackReserve = 64u << 20;
// How often the waiting thread asks its stop probe.
constexpr unsigned kBigStackPollMs = 50;

// Work started on a fresh worker with a kBigStackReserve stack; the caller waits its own way (a
// thread that must keep its windows alive pumps messages meanwhile). The task ends with its
// object: the destructor asks the work to stop and joins it, so what the work captures by
// reference must outlive the task.
class BigStackTask {
public:
    explicit BigStackTask(std::function<void(const BigStackContext&)> work);
    ~BigStackTask();
    BigStackTask(const BigStackTask&) = delete;
    BigStackTask& operator=(const BigStackTask&) = delete;

    // False when no worker could be made: the work did not run.
    bool Started() const noexcept;
    // Signalled once the work has ended; null when it never started.
    void* EndedHandle() const noexcept;
    // Sets the context's Stop; the work ends when it next looks.
    void Stop() noexcept;
    bool StopAsked() const noexcept;
    // Waits for the work to end.
    void Join() noexcept;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Runs work on a fresh worker with a kBigStackReserve stack and waits for it to end. While it
// runs the caller's thread pumps no messages; every kBigStackPollMs it asks stopProbe (when
// given) and, on true, sets the context's Stop and waits for the work to notice. Exceptions of
// the work end it and are swallowed; it reports its own failures through what it captures.
BigStackOutcome RunOnBigStack(const std::function<void(const BigStackContext&)>& work,
                              const std::function<bool()>& stopProbe = {});

} // namespace orlix
