// Out-of-line members of the ring buffer template, included by its header.
template <typename T, std::size_t N>
bool Ring<T, N>::push(const T& value)
{
    if (size_ == N) return false;
    items_[(head_ + size_) % N] = value;
    ++size_;
    return true;
}
