#pragma once
// A set of row ids in one flat table (open addressing with linear probing): the change log of a
// dataset may hold an id for every row of a large table, and a node per id would cost an
// allocation to add it and a cache miss to free it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pelmora::engine {

class IdSet {
public:
    IdSet() = default;
    IdSet(const IdSet&) = default;
    IdSet& operator=(const IdSet&) = default;
    // A set moved from is empty.
    IdSet(IdSet&& o) noexcept : slots_(std::move(o.slots_)), size_(std::exchange(o.size_, 0)) {
        o.slots_.clear();
    }
    IdSet& operator=(IdSet&& o) noexcept {
        slots_ = std::move(o.slots_);
        o.slots_.clear();
        size_ = std::exchange(o.size_, 0);
        return *this;
    }

    // Every id but UINT64_MAX (row ids count up from 1) can be held.
    bool insert(uint64_t id);  // false when the id was there
    size_t count(uint64_t id) const { return find(id) < slots_.size() ? 1 : 0; }
    size_t erase(uint64_t id);  // 1 when the id was there
    void clear();
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The ids, in no particular order; an insert or erase invalidates iterators.
    class const_iterator {
    public:
        const_iterator(const uint64_t* at, const uint64_t* end) : at_(at), end_(end) { skip(); }
        uint64_t operator*() const { return *at_; }
        const_iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

    private:
        void skip() {
            while (at_ != end_ && *at_ == kEmpty) ++at_;
        }
        const uint64_t* at_;
        const uint64_t* end_;
    };
    const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    const_iterator end() const {
        return {slots_.data() + slots_.size(), slots_.data() + slots_.size()};
    }

private:
    static constexpr uint64_t kEmpty = UINT64_MAX;
    size_t home(uint64_t id) const;
    // The slot holding the id; slots_.size() when absent.
    size_t find(uint64_t id) const;
    void grow();

    std::vector<uint64_t> slots_;  // a power of two in size, or empty
    size_t size_ = 0;
};

}  // namespace pelmora::engine
