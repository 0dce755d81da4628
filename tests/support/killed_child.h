#pragma once
// Work killed half way, as kill -9 or a crash would end it: run in a child process that kills
// itself at one of its file operations, counted through the file layer's seam
// (storage/file_faults.h: every file made, written, synced or cut short by the data file's
// layer, the program's own copies and syncs). Killing at operation 1, 2, 3 ... until the work
// ends by itself stops it at every moment at which it changes a file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

#include "storage/file_faults.h"

namespace pelmora::test {

// Runs `work` in a child process that kills itself (SIGKILL) at its `n`th file operation. True
// when it was killed, false when the work ended first (`n` lies past its last operation). The
// child ends without running any destructor, as a killed process would.
inline bool killedAtFileOperation(int n, const std::function<void()>& work) {
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        auto count = std::make_shared<std::atomic<int>>(0);
        storage::SetFileFaults([count, n](storage::FileOperation, const std::string&) {
            if (++*count == n) raise(SIGKILL);
            return 0;
        });
        work();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "waitpid failed";
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The most file operations a test lets one piece of work have before it gives up.
inline constexpr int kMostFileOperations = 2000;

}  // namespace pelmora::test
