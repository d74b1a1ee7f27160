/*
 * Tests RunOnBigStack, which runs a callable on a thread other than the caller's and returns a
 * BigStackOutcome. The context it passes in offers StackLow, which recursion polls to stop before
 * the stack runs out, and Stop, an atomic flag the work reads. An optional second callable acts as
 * a stop probe: once it answers true, the work is told to stop and the outcome is Stopped. Work
 * that throws still yields Done.
 */
#include "engine/BigStackWorker.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace orlix {
namespace {

constexpr std::size_t kFrame = 4096;

// Bytes of stack taken before the context reports it low.
std::size_t Depth(const BigStackContext& context, std::size_t used)
{
    // Volatile and filled, so each level really takes about kFrame bytes. Adding frame[0] after
    // the recursive call keeps that call from becoming a jump that reuses the frame.
    volatile char frame[kFrame];
    std::memset(const_cast<char*>(frame), 0, sizeof frame);
    if (context.StackLow(const_cast<char*>(frame))) return used;
    return Depth(context, used + kFrame) + frame[0];
}

TEST(BigStackWorker, RunsDeepWorkAndSaysWhenAQuarterIsLeft)
{
    std::size_t used = 0;
    DWORD worker = 0;
    EXPECT_EQ(RunOnBigStack([&](const BigStackContext& context) {
                  worker = GetCurrentThreadId();
                  used = Depth(context, 0);
              }),
              BigStackOutcome::Done);
    EXPECT_NE(worker, GetCurrentThreadId());
    // StackLow fires once about a quarter of kBigStackReserve is left. The count covers only these
    // frames, not the stack in use before the first call, so it lands between half and three
    // quarters.
    EXPECT_GT(used, kBigStackReserve / 2);
    EXPECT_LE(used, kBigStackReserve * 3 / 4);
}

TEST(BigStackWorker, TheStopProbeEndsTheWork)
{
    int asked = 0;
    // The probe answers true on its third call. The work only ends through Stop, so the outcome
    // shows the probe's answer reaching that flag.
    const BigStackOutcome outcome = RunOnBigStack(
        [](const BigStackContext& context) {
            while (!context.Stop->load()) Sleep(1);
        },
        [&] { return ++asked == 3; });
    EXPECT_EQ(outcome, BigStackOutcome::Stopped);
    EXPECT_EQ(asked, 3);
    // An exception ends the work and stays inside the worker.
    EXPECT_EQ(RunOnBigStack([](const BigStackContext&) { throw 1; }), BigStackOutcome::Done);
}

} // namespace
} // namespace orlix
