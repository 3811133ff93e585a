// Stop signals caught as a flag: the first one's number is kept, a later one changes
// nothing, and a system call under way when one comes goes on instead of failing with
// EINTR. Each case runs in a child process of its own, as the handlers stay for good.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/core/stopsignals.h"
#include "tests/engine_tree.h"

namespace {

struct StopRow {
    std::string name;
    std::vector<int> signals;  // sent in turn to the process, which then reads the flag
    int nCaught;               // the number it should read
};
void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }

class StopSignalsTest : public ::testing::TestWithParam<StopRow> {};

// The child exits with what it read of the flag, or 200 + a step that failed.
int RunChild(const std::vector<int>& signals) {
    if (CaughtStopSignal() != 0) return 201;
    CatchStopSignals();
    CatchStopSignals();  // a second call changes nothing
    // A read blocked while the signals come: a helper sends them, then writes a byte.
    int fds[2];
    if (pipe(fds) != 0) return 202;
    const pid_t self = getpid();
    const pid_t helper = fork();
    if (helper == 0) {
        close(fds[0]);
        for (const int nSignal : signals) {
            usleep(20000);
            kill(self, nSignal);
        }
        usleep(20000);
        const char c = 'x';
        _exit(write(fds[1], &c, 1) == 1 ? 0 : 1);
    }
    close(fds[1]);
    char c = 0;
    const ssize_t n = read(fds[0], &c, 1);
    if (n != 1) return errno == EINTR ? 203 : 204;
    int status = 0;
    waitpid(helper, &status, 0);
    return CaughtStopSignal();
}

TEST_P(StopSignalsTest, KeepsTheFirstAndBreaksOffNoCall) {
    const StopRow& row = GetParam();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(RunChild(row.signals));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), row.nCaught);
}

INSTANTIATE_TEST_SUITE_P(StopSignals, StopSignalsTest,
                         ::testing::Values(StopRow{"None", {}, 0}, StopRow{"Interrupt", {SIGINT}, SIGINT},
                                           StopRow{"Terminate", {SIGTERM}, SIGTERM},
                                           StopRow{"HangUp", {SIGHUP}, SIGHUP},
                                           StopRow{"SecondChangesNothing", {SIGTERM, SIGINT}, SIGTERM},
                                           StopRow{"SameTwice", {SIGHUP, SIGHUP}, SIGHUP}),
                         RowName<StopRow>);

TEST(StopSignalNameTest, NamesEachStopSignal) {
    EXPECT_STREQ(StopSignalName(SIGINT), "SIGINT");
    EXPECT_STREQ(StopSignalName(SIGTERM), "SIGTERM");
    EXPECT_STREQ(StopSignalName(SIGHUP), "SIGHUP");
    EXPECT_STREQ(StopSignalName(SIGUSR1), "a signal");
}

}  // namespace
