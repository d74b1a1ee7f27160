#pragma once
// The pointer belongs to the test display, which every later test and program shares: a popup
// opened under it has its item hot. Tests that move it get it put back where it was, after
// each test.

#include <windows.h>

#include <gtest/gtest.h>

namespace orlix::test {

class PointerBackListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { GetCursorPos(&saved_); }
    void OnTestEnd(const ::testing::TestInfo&) override { SetCursorPos(saved_.x, saved_.y); }

private:
    POINT saved_{};
};

// Included anywhere in a test program, it registers once for the whole program.
inline const bool kPointerBackRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PointerBackListener);
    return true;
}();

}  // namespace orlix::test
