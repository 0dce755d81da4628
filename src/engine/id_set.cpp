#include "engine/id_set.h"

#include "base/status.h"

namespace pelmora::engine::id_table {

void idOutOfRange() { throw EngineError("row id out of range"); }

}  // namespace pelmora::engine::id_table
