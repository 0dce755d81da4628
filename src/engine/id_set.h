#pragma once
// Sets and maps keyed by row id in one flat table (open addressing with linear probing): the
// change log of a dataset may hold an id for every row of a large table, and a node per id would
// cost an allocation to add it and a cache miss to free it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pelmora::engine {

namespace id_table {
// Ids are placed by runs of kRun consecutive ids: a run lands where the finaliser of splitmix64
// sends it, far from the next run, and its ids sit side by side. The ids of a table's rows are
// mostly consecutive (a load numbers each segment's rows in order), so a walk over the rows in
// their order reads the table a run of slots at a time instead of one cache miss per id.
// `mask` is the table size − 1.
inline constexpr uint64_t kRun = 16;
inline size_t home(uint64_t id, size_t mask) {
    uint64_t run = id / kRun;
    run ^= run >> 30;
    run *= 0xbf58476d1ce4e5b9ULL;
    run ^= run >> 27;
    run *= 0x94d049bb133111ebULL;
    run ^= run >> 31;
    return size_t(run * kRun + id % kRun) & mask;
}
// Throws EngineError: UINT64_MAX marks an empty slot and is no row id.
[[noreturn]] void idOutOfRange();
}  // namespace id_table

// Row id → V. Every id but UINT64_MAX (row ids count up from 1) can be held.
template <class V>
class IdMap {
    struct Slot {
        uint64_t id;
        [[no_unique_address]] V value;
    };

public:
    IdMap() = default;
    IdMap(const IdMap&) = default;
    IdMap& operator=(const IdMap&) = default;
    // A map moved from is empty.
    IdMap(IdMap&& o) noexcept : slots_(std::move(o.slots_)), size_(std::exchange(o.size_, 0)) {
        o.slots_.clear();
    }
    IdMap& operator=(IdMap&& o) noexcept {
        slots_ = std::move(o.slots_);
        o.slots_.clear();
        size_ = std::exchange(o.size_, 0);
        return *this;
    }

    // Adds the id with the value; false, keeping the value it has, when the id is there.
    bool insert(uint64_t id, V value = V{}) {
        if (id == kEmpty) id_table::idOutOfRange();
        // At most half full, so that probes stay short.
        if ((size_ + 1) * 2 > slots_.size()) grow();
        size_t i = id_table::home(id, slots_.size() - 1);
        for (; slots_[i].id != kEmpty; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i].id == id) return false;
        slots_[i] = Slot{id, std::move(value)};
        ++size_;
        return true;
    }
    size_t count(uint64_t id) const { return find(id) < slots_.size() ? 1 : 0; }
    // Makes room for n ids in all, so that adding them moves no entry.
    void reserve(size_t n) {
        while (n * 2 > slots_.size()) grow();
    }
    // The value of the id; null when the id is not there. Valid until the next insert or erase.
    V* get(uint64_t id) {
        const size_t i = find(id);
        return i < slots_.size() ? &slots_[i].value : nullptr;
    }
    const V* get(uint64_t id) const { return const_cast<IdMap*>(this)->get(id); }
    size_t erase(uint64_t id) {  // 1 when the id was there
        size_t hole = find(id);
        if (hole == slots_.size()) return 0;
        // Moves back every later id of the run that could not be found past the hole otherwise.
        const size_t mask = slots_.size() - 1;
        for (size_t j = (hole + 1) & mask; slots_[j].id != kEmpty; j = (j + 1) & mask) {
            const size_t want = id_table::home(slots_[j].id, mask);
            // The id stays when its home lies cyclically in (hole, j].
            const bool stays = hole < j ? (want > hole && want <= j) : (want > hole || want <= j);
            if (stays) continue;
            slots_[hole] = std::move(slots_[j]);
            hole = j;
        }
        slots_[hole] = Slot{kEmpty, V{}};
        --size_;
        return 1;
    }
    void clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        size_ = 0;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Calls f(id, value) for every entry, in no particular order; f may change the value.
    template <class F>
    void forEach(F&& f) {
        for (Slot& s : slots_)
            if (s.id != kEmpty) f(s.id, s.value);
    }
    template <class F>
    void forEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.id != kEmpty) f(s.id, s.value);
    }

    // The ids, in no particular order; an insert or erase invalidates iterators.
    class const_iterator {
    public:
        const_iterator(const Slot* at, const Slot* end) : at_(at), end_(end) { skip(); }
        uint64_t operator*() const { return at_->id; }
        const_iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

    private:
        void skip() {
            while (at_ != end_ && at_->id == kEmpty) ++at_;
        }
        const Slot* at_;
        const Slot* end_;
    };
    const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    const_iterator end() const {
        return {slots_.data() + slots_.size(), slots_.data() + slots_.size()};
    }

private:
    static constexpr uint64_t kEmpty = UINT64_MAX;
    // The slot holding the id; slots_.size() when absent.
    size_t find(uint64_t id) const {
        if (slots_.empty() || id == kEmpty) return slots_.size();
        const size_t mask = slots_.size() - 1;
        for (size_t i = id_table::home(id, mask);; i = (i + 1) & mask) {
            if (slots_[i].id == id) return i;
            if (slots_[i].id == kEmpty) return slots_.size();
        }
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.resize(old.empty() ? 16 : old.size() * 2, Slot{kEmpty, V{}});
        const size_t mask = slots_.size() - 1;
        for (Slot& s : old) {
            if (s.id == kEmpty) continue;
            size_t i = id_table::home(s.id, mask);
            while (slots_[i].id != kEmpty) i = (i + 1) & mask;
            slots_[i] = std::move(s);
        }
    }

    std::vector<Slot> slots_;  // a power of two in size, or empty
    size_t size_ = 0;
};

// A set of row ids: a map without values, as small as a plain array of ids.
struct NoValue {};
using IdSet = IdMap<NoValue>;

}  // namespace pelmora::engine
