#pragma once
// A set of UTF-16 code units that a definition lists as text (operators, quotes, word
// characters, key separators ...). The tokenizers ask it about almost every character, so
// membership costs the same however many characters the text lists.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace orlix {

class CharSet {
public:
    CharSet() = default;
    CharSet(std::wstring text) { Assign(std::move(text)); }
    CharSet(const wchar_t* text) : CharSet(std::wstring(text)) {}
    CharSet& operator=(std::wstring text)
    {
        Assign(std::move(text));
        return *this;
    }
    CharSet& operator=(const wchar_t* text) { return *this = std::wstring(text); }

    bool Contains(wchar_t c) const
    {
        const auto u = static_cast<std::uint32_t>(c);
        if (u < kLowUnits) return (low_[u >> 6] >> (u & 63)) & 1;
        return high_ && (((*high_)[(u >> 6) & (kAllWords - 1)] >> (u & 63)) & 1);
    }
    bool empty() const { return text_.empty(); }
    void clear() { *this = CharSet(); }
    // The characters as the definition listed them, in order, repeats included.
    const std::wstring& Text() const { return text_; }

private:
    static constexpr std::uint32_t kLowUnits = 256;    // Latin-1: kept inline, as most sets stay there
    static constexpr std::uint32_t kAllWords = 1024;  // 65,536 code units, 64 to a word
    using Bits = std::array<std::uint64_t, kAllWords>;

    void Assign(std::wstring text)
    {
        low_ = {};
        std::shared_ptr<Bits> high;
        for (const wchar_t c : text) {
            const auto u = static_cast<std::uint32_t>(c);
            if (u < kLowUnits) {
                low_[u >> 6] |= std::uint64_t(1) << (u & 63);
                continue;
            }
            if (!high) high = std::make_shared<Bits>();
            (*high)[(u >> 6) & (kAllWords - 1)] |= std::uint64_t(1) << (u & 63);
        }
        high_ = std::move(high);
        text_ = std::move(text);
    }

    std::wstring text_;
    std::array<std::uint64_t, kLowUnits / 64> low_{};
    // The rest of the code units, made only for a set that lists one; shared by copies.
    std::shared_ptr<const Bits> high_;
};

} // namespace orlix
