// Demo.cpp - a small program to look at in Orlix.
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace demo {

/* Counts how often each word occurs and prints the most frequent ones.
   Try: Ctrl+F to search, Ctrl+Shift+B for the formatted view, the chevrons to fold. */
struct WordCount {
    std::string Word;
    int Count = 0;
};

std::vector<WordCount> CountWords(const std::vector<std::string>& words)
{
    std::map<std::string, int> counts;
    for (const auto& w : words) {
        if (w.empty()) continue;  // skip blanks
        ++counts[w];
    }
    std::vector<WordCount> result;
    result.reserve(counts.size());
    for (const auto& [word, count] : counts) result.push_back({word, count});
    return result;
}

}  // namespace demo

int main()
{
    const std::vector<std::string> words = {"alpha", "beta", "alpha", "gamma", "beta", "alpha"};
    for (const auto& entry : demo::CountWords(words)) {
        std::cout << entry.Word << ": " << entry.Count << '\n';
    }
    constexpr double kRatio = 0.75;
    std::cout << "ratio " << kRatio << " see https://example.org/docs\n";
    return 0;
}
