#include "engine/BigStackWorker.h"

#include "uilang/SystemHandles.h"

#include <windows.h>

namespace orlix {

namespace {

struct Job {
    const std::function<void(const BigStackContext&)>* Work;
    std::atomic<bool> Stop{false};
};

DWORD WINAPI WorkerMain(void* parameter)
{
    auto* job = static_cast<Job*>(parameter);
    // The thread starts near the top of its reservation; measure from here.
    const char* top = reinterpret_cast<const char*>(__builtin_frame_address(0));
    BigStackContext context;
    context.StackFloor = top - kBigStackReserve + kBigStackReserve / 4;
    context.Stop = &job->Stop;
    try {
        (*job->Work)(context);
    } catch (...) {
    }
    return 0;
}

}  // namespace

BigStackOutcome RunOnBigStack(const std::function<void(const BigStackContext&)>& work,
                              const std::function<bool()>& stopProbe)
{
    Job job;
    job.Work = &work;
    const WorkerThread worker(
        CreateThread(nullptr, kBigStackReserve, WorkerMain, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!worker.Valid()) return BigStackOutcome::NoThread;
    const HANDLE thread = worker.Get();
    bool stopped = false;
    for (;;) {
        const DWORD wait = WaitForSingleObject(thread, stopProbe && !stopped ? kBigStackPollMs : INFINITE);
        if (wait == WAIT_OBJECT_0) break;
        if (wait != WAIT_TIMEOUT) {
            // The job lives on this stack: never leave while the worker may still run.
            WaitForSingleObject(thread, INFINITE);
            break;
        }
        bool stop = false;
        try {
            stop = stopProbe();
        } catch (...) {
        }
        if (stop) {
            stopped = true;
            job.Stop.store(true, std::memory_order_relaxed);
        }
    }
    return stopped ? BigStackOutcome::Stopped : BigStackOutcome::Done;
}

} // namespace orlix
