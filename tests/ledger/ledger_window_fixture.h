#pragma once
// The ledger's window tests run in the real program on the shared program-window fixture; these
// are the names they use from it and from the data layer.

#include "engine/dataset.h"
#include "platform/seams.h"
#include "support/program_windows.h"

namespace pelmora::ledger::test {

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::ProgramWindowTest;
using pelmora::test::whenModal;
using Answer = platform::Answer;

}  // namespace pelmora::ledger::test
