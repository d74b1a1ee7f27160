/*
 * Runs a piece of work on a fresh thread whose stack reservation is kBigStackReserve, so deep
 * recursion in the work cannot exhaust the caller's stack. BigStackTask owns a heap State that the
 * thread reads for its whole life: the work, the stop flag and the thread handle. The thread entry
 * measures a stack floor from its first frame and hands the work a context holding that floor and
 * the stop flag. RunOnBigStack builds a task and waits on its handle, asking the stop probe
 * between timeouts.
 */
#include "engine/BigStackWorker.h"

#include "uilang/SystemHandles.h"

#include <windows.h>

namespace orlix {

struct BigStackTask::State {
    std::function<void(const BigStackContext&)> Work;
    std::atomic<bool> Stop{false};
    WorkerThread Thread;
};

namespace {

DWORD WINAPI WorkerMain(void* parameter)
{
    auto* state = static_cast<BigStackTask::State*>(parameter);
    // The thread starts near the top of its reservation; measure from here.
    const char* top = reinterpret_cast<const char*>(__builtin_frame_address(0));
    BigStackContext context;
    // Example: with 64 MiB reserved, the floor lies 48 MiB below the first frame, so StackLow
    // turns true while a quarter of the reservation still remains as margin.
    context.StackFloor = top - kBigStackReserve + kBigStackReserve / 4;
    context.Stop = &state->Stop;
    try {
        state->Work(context);
    } catch (...) {
    }
    return 0;
}

}  // namespace

// Work is stored before CreateThread runs, so the new thread never sees an empty function. The
// thread gets the State's address, which stays fixed because State lives on the heap.
BigStackTask::BigStackTask(std::function<void(const BigStackContext&)> work) : state_(std::make_unique<State>())
{
    state_->Work = std::move(work);
    state_->Thread.Reset(CreateThread(nullptr, kBigStackReserve, WorkerMain, state_.get(),
                                      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
}

BigStackTask::~BigStackTask()
{
    Stop();
    Join();
}

bool BigStackTask::Started() const noexcept { return state_->Thread.Valid(); }

void* BigStackTask::EndedHandle() const noexcept { return state_->Thread.Get(); }

void BigStackTask::Stop() noexcept { state_->Stop.store(true, std::memory_order_relaxed); }

bool BigStackTask::StopAsked() const noexcept { return state_->Stop.load(std::memory_order_relaxed); }

void BigStackTask::Join() noexcept
{
    if (state_->Thread.Valid()) WaitForSingleObject(state_->Thread.Get(), INFINITE);
}

BigStackOutcome RunOnBigStack(const std::function<void(const BigStackContext&)>& work,
                              const std::function<bool()>& stopProbe)
{
    BigStackTask task([&work](const BigStackContext& context) { work(context); });
    if (!task.Started()) return BigStackOutcome::NoThread;
    const HANDLE thread = task.EndedHandle();
    bool stopped = false;
    for (;;) {
        // Once a stop has been asked, or when no probe was given, the wait becomes INFINITE: the
        // probe is not asked again, and the loop ends only when the thread does.
        const DWORD wait = WaitForSingleObject(thread, stopProbe && !stopped ? kBigStackPollMs : INFINITE);
        if (wait == WAIT_OBJECT_0) break;
        if (wait != WAIT_TIMEOUT) {
            // The work captures this frame: never leave while the worker may still run.
            task.Join();
            break;
        }
        bool stop = false;
        try {
            stop = stopProbe();
        } catch (...) {
        }
        if (stop) {
            stopped = true;
            task.Stop();
        }
    }
    return stopped ? BigStackOutcome::Stopped : BigStackOutcome::Done;
}

} // namespace orlix
