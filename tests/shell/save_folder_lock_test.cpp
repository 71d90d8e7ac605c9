// One game per folder: a second game started beside a running one touches
// nothing, says why and ends with status 1; once the first has ended, however
// it ended, the next one starts.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

#include "state/save_files.h"
#include "test_support.h"

namespace {

// The first game, in a child process: it starts, shows its title and waits
// there for a key that never comes, until the test ends it.
class FirstGame {
public:
    FirstGame() {
        if (::pipe(ready_.data()) != 0 || ::pipe(hold_.data()) != 0) throw std::runtime_error("no pipe");
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready_[0]);
            ::close(hold_[1]);
            WaitingBackend waiting(ready_[1], hold_[0]);
            installBackend(&waiting);
            ::_exit(runGame(3u) == 0 ? 0 : 2);
        }
        ::close(ready_[1]);
        ::close(hold_[0]);
        char byte = 0;
        started_ = ::read(ready_[0], &byte, 1) == 1;
    }
    ~FirstGame() {
        if (child_ > 0) endWith(SIGKILL);
    }
    FirstGame(const FirstGame&) = delete;
    FirstGame& operator=(const FirstGame&) = delete;

    bool started() const { return started_; }
    // Quits at the title as a player would (status 0), or is killed with the signal.
    int endWith(int signal) {
        if (signal != 0) ::kill(child_, signal);
        ::close(hold_[1]);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        ::close(ready_[0]);
        return status;
    }

private:
    class WaitingBackend : public HeadlessBackend {
    public:
        WaitingBackend(int ready, int hold) : ready_(ready), hold_(hold) {}
        void waitForKey() override {
            if (pendingKeys() == 0) {
                const char byte = 1;
                [[maybe_unused]] const auto told = ::write(ready_, &byte, 1);
                char answer = 0;
                [[maybe_unused]] const auto read = ::read(hold_, &answer, 1);  // returns when the test ends us
                ::_exit(0);
            }
            HeadlessBackend::waitForKey();
        }

    private:
        int ready_, hold_;
    };

    std::array<int, 2> ready_{}, hold_{};
    pid_t child_ = -1;
    bool started_ = false;
};

class OneGamePerFolder : public GameTest {};

}  // namespace

TEST_F(OneGamePerFolder, ASecondGameIsRefusedWhileTheFirstRunsAndStartsOnceItHasEnded) {
    for (const int ending : {0, SIGKILL}) {
        SCOPED_TRACE(ending == 0 ? "the first game quits" : "the first game is killed with kill -9");
        resetProgramState();
        FirstGame first;
        ASSERT_TRUE(first.started());
        const auto before = saveFolder_.entries();

        keys.pushKey("q");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runGame(4u), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Another game is running in this folder.\n");
        EXPECT_NE(screenText().find("Another game is running in this folder."), std::string::npos);
        EXPECT_EQ(keys.pendingKeys(), 0u) << "it waits for a key before it ends";
        EXPECT_EQ(saveFolder_.entries(), before) << "it touches nothing";
        EXPECT_EQ(saveGame(), 0) << "nor does a save beside the first game";
        EXPECT_EQ(saveFolderNote(), "Another game is running in this folder.");
        EXPECT_EQ(saveFolder_.entries(), before);

        EXPECT_TRUE(ending == 0 ? first.endWith(0) == 0 : WIFSIGNALED(first.endWith(SIGKILL)));
        resetProgramState();
        EXPECT_THROW(runGame(4u), KeyScriptExhausted) << "the next game starts and waits at its title";
        EXPECT_EQ(screenText().find("Another game"), std::string::npos);
        EXPECT_EQ(saveGame(), 1);
        // The lock goes with the folder: a new one for the next round.
        std::filesystem::remove(kLevelSaveFile);
        std::filesystem::remove(kPlayerSaveFile);
        std::filesystem::remove(kSaveLock);
    }
}
