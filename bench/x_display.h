#pragma once
// A virtual X display with a window manager, as a user's desktop has, for benchmarks that run the
// program as a child process: Xvfb on a free display number (1280x1024, 24 bits, no TCP) and
// openbox managing it. Both come from Debian's packages (scripts/debian-packages.txt); when
// either is missing or does not come up, there is no display and the caller runs offscreen.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pelmora::bench {

class XDisplay {
public:
    XDisplay() { start(); }
    ~XDisplay() { stop(); }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":N" once the server runs and the window manager manages its screen; empty otherwise.
    const std::string& name() const { return name_; }

private:
    static pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
                       posix_spawn_file_actions_t* actions) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> args, envp;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) != 0) return 0;
        return pid;
    }

    // Whether a window manager owns the selection WM_S0 of the display's first screen.
    static bool managed(const std::string& display) {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        bool owned = false;
        if (!xcb_connection_has_error(c)) {
            const char atomName[] = "WM_S0";
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof atomName - 1, atomName), nullptr);
            if (atom) {
                xcb_get_selection_owner_reply_t* owner =
                    xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
                owned = owner && owner->owner != XCB_NONE;
                free(owner);
                free(atom);
            }
        }
        xcb_disconnect(c);
        return owned;
    }

    void start() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        server_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                        &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char ch;
        while (server_ && read(fds[0], &ch, 1) == 1 && ch != '\n') number.push_back(ch);
        close(fds[0]);
        if (!server_ || number.empty()) return;
        const std::string display = ":" + number;
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        manager_ = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display}, &quiet);
        posix_spawn_file_actions_destroy(&quiet);
        if (!manager_) return;
        for (int i = 0; i < 200; ++i) {
            if (managed(display)) {
                name_ = display;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void stop() {
        for (pid_t pid : {manager_, server_}) {
            if (!pid) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        manager_ = server_ = 0;
    }

    pid_t server_ = 0;
    pid_t manager_ = 0;
    std::string name_;
};

}  // namespace pelmora::bench
