#include "engine/id_set.h"

#include "base/status.h"

namespace pelmora::engine {

size_t IdSet::home(uint64_t id) const {
    // The finaliser of splitmix64: consecutive ids land far apart.
    id ^= id >> 30;
    id *= 0xbf58476d1ce4e5b9ULL;
    id ^= id >> 27;
    id *= 0x94d049bb133111ebULL;
    id ^= id >> 31;
    return size_t(id) & (slots_.size() - 1);
}

size_t IdSet::find(uint64_t id) const {
    if (slots_.empty() || id == kEmpty) return slots_.size();
    for (size_t i = home(id);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i] == id) return i;
        if (slots_[i] == kEmpty) return slots_.size();
    }
}

void IdSet::grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, kEmpty);
    for (uint64_t id : old) {
        if (id == kEmpty) continue;
        size_t i = home(id);
        while (slots_[i] != kEmpty) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = id;
    }
}

bool IdSet::insert(uint64_t id) {
    if (id == kEmpty) throw EngineError("row id out of range");
    // At most half full, so that probes stay short.
    if ((size_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(id);
    for (; slots_[i] != kEmpty; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i] == id) return false;
    slots_[i] = id;
    ++size_;
    return true;
}

size_t IdSet::erase(uint64_t id) {
    size_t hole = find(id);
    if (hole == slots_.size()) return 0;
    // Moves back every later id of the run that could not be found past the hole otherwise.
    const size_t mask = slots_.size() - 1;
    for (size_t j = (hole + 1) & mask; slots_[j] != kEmpty; j = (j + 1) & mask) {
        const size_t want = home(slots_[j]);
        // The id stays when its home lies cyclically in (hole, j].
        const bool stays = hole < j ? (want > hole && want <= j) : (want > hole || want <= j);
        if (stays) continue;
        slots_[hole] = slots_[j];
        hole = j;
    }
    slots_[hole] = kEmpty;
    --size_;
    return 1;
}

void IdSet::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
}

}  // namespace pelmora::engine
