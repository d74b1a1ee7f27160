// A small inventory with templates, lambdas and raw strings.
#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace shop {

template <typename T>
class Inventory {
public:
    // operator[] inserts a missing name with T{} before adding, so "apples" starts from zero and
    // ends at 1000.
    void add(const std::string& name, T count) { items_[name] += count; }

    // Adds every count starting from T{}, so an empty inventory gives zero; here 1000 + 250 =
    // 1250.
    [[nodiscard]] T total() const noexcept
    {
        T sum{};
        for (const auto& [name, count] : items_) sum += count;
        return sum;
    }

private:
    std::map<std::string, T> items_;
};

} // namespace shop

int main()
{
    shop::Inventory<long> inv;
    inv.add("apples", 1'000);
    inv.add("pears", 250);
    const char* help = R"(usage: inventory [--list]
    prints the stock)";
    std::vector<int> v{3, 1, 2};
    // The comparator orders the values in descending order, giving 3 2 1.
    std::sort(v.begin(), v.end(), [](int a, int b) { return a > b; });
    std::cout << help << '\n' << inv.total() << std::endl;
    return v.empty() ? 1 : 0;
}
