/*
 * Checks KeyboardStateText, which lists CAPS, NUM and SCRL when on, separated by two blanks, and
 * then INS or OVR. In the cases, a false first member of KeyboardLocks hides every lock.
 */
#include "platform/keyboard_state.h"

#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

TEST(KeyboardStateText, ShowsTheLocksThatAreOnAndTheInsertMode) {
    const struct {
        KeyboardLocks locks;
        bool overwrite;
        const char* text;
    } cases[] = {
        {{}, false, "INS"},
        {{}, true, "OVR"},
        {{true, false, false, false}, false, "INS"},
        {{true, true, false, true}, true, "CAPS  SCRL  OVR"},
        {{true, true, true, true}, false, "CAPS  NUM  SCRL  INS"},
        {{false, true, true, true}, false, "INS"},  // lights that cannot be read show nothing
    };
    // The message names the expected text, so a failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(KeyboardStateText(c.locks, c.overwrite), QString::fromLatin1(c.text)) << c.text;
}

}  // namespace
}  // namespace pelmora::platform
