#pragma once
// Helpers of the beautifier tests: running a formatter the way the formatted view does; the
// linear-time check comes from Timing.h.

#include "Timing.h"

#include "engine/FormatWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace orlix::test {

// The formatted view drops the line end after the last line.
inline std::wstring WithoutFinalLf(std::wstring s)
{
    if (!s.empty() && s.back() == L'\n') s.pop_back();
    return s;
}

// Reads a fixture file (ASCII or UTF-8 without anything beyond Latin-1 that matters) as wide text.
inline std::wstring ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(ORLIX_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::wstring(bytes.begin(), bytes.end());
}

} // namespace orlix::test
