#pragma once
// An array of a size set at run time that lives on its owner while it is at most N long (on a
// board the game builds it always is) and on the heap beyond: a search that makes one on the
// stack allocates nothing. Access is checked.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace mt::turn {

template <class T, std::size_t N>
class SmallBuffer {
public:
    SmallBuffer() = default;
    // Not copied: a copy's data() would still point into the original.
    SmallBuffer(const SmallBuffer&) = delete;
    SmallBuffer& operator=(const SmallBuffer&) = delete;

    // `size` values, each `value`.
    void Assign(std::size_t size, const T& value) {
        Resize(size);
        for (std::size_t i = 0; i < size; ++i) data_[i] = value;
    }
    // `size` values; those not written since are unspecified.
    void Resize(std::size_t size) {
        if (size <= N) {
            data_ = local_.data();
        } else {
            heap_.resize(size);
            data_ = heap_.data();
        }
        size_ = size;
    }
    T& at(std::size_t i) {
        if (i >= size_) throw std::out_of_range("small buffer: index out of range");
        return data_[i];
    }
    const T& at(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("small buffer: index out of range");
        return data_[i];
    }
    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::array<T, N> local_;  // left uninitialised: Assign and the owner write before reading
    std::vector<T> heap_;
    T* data_ = local_.data();
    std::size_t size_ = 0;
};

}  // namespace mt::turn
