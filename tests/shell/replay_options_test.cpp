// The command line's --replay and --games.

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <vector>

#include "shell/command_line.h"

namespace {

TEST(ReplayOptions, ReplayAndGamesAreRequestsOfTheirOwn) {
    struct Case {
        std::vector<std::string_view> args;
        CommandLine::Request request;
        std::string_view recording;
        std::string_view mistake;
    };
    // In the third case --replay ends the line, so there is no name to take and the mistake is
    // reported. In the last a later --help takes over the request, yet the recording's name
    // already read is kept.
    const Case cases[] = {
        {{"--replay", "a.grvrec"}, CommandLine::Request::Replay, "a.grvrec", ""},
        {{"--games"}, CommandLine::Request::Games, "", ""},
        {{"--replay"}, CommandLine::Request::Mistake, "", "--replay needs a recording's file name"},
        {{"--replay", "a.grvrec", "--help"}, CommandLine::Request::Help, "a.grvrec", ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.request, c.request) << c.args.front();
        EXPECT_EQ(line.recording, c.recording);
        EXPECT_EQ(line.mistake, c.mistake);
        std::ostringstream out, err;
        // For these two requests the answer must be false; Help and Mistake are not checked here.
        if (c.request == CommandLine::Request::Replay || c.request == CommandLine::Request::Games) {
            EXPECT_FALSE(answerCommandLine(line, out, err));
        }
    }
    std::ostringstream out, err;
    // The return value is of no interest here: the help text in out must name both options, or
    // players could not find them.
    answerCommandLine(parseCommandLine(std::vector<std::string_view>{"--help"}), out, err);
    EXPECT_NE(out.str().find("--replay FILE"), std::string::npos);
    EXPECT_NE(out.str().find("--games"), std::string::npos);
}

}  // namespace
