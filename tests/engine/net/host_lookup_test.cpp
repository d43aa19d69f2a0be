#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>

#include "engine/net/host_lookup.hpp"
#include "tests/support/socket_wait.hpp"

using namespace engine;

namespace {

// A name server that never answers: the look-up's worker waits for ever.
std::string never_answers(std::string_view) {
    std::promise<std::string> answer;
    return answer.get_future().get();
}

// Runs `body` in a child process that ends the way a program does (static
// objects destroyed, exit handlers run); whether that child was gone with exit
// code 0 within the bound. A child still alive then is killed.
bool child_ends(const std::function<void()>& body) {
    pid_t child = fork();
    if (child == 0) {
        body();
        std::exit(0);
    }
    if (child < 0) return false;
    int status = 0;
    bool gone = test_support::wait_until([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!gone) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Quitting while the room server's name is still being looked up: the
// program ends at once, whether the look-up was dropped first or is still
// held when the program ends.
TEST(HostLookup, APendingLookupNeverHoldsTheProgramAtItsEnd) {
    struct Case {
        const char* name;
        bool drop_first;
    };
    for (const Case& c : {Case{"dropped", true}, Case{"still held", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(child_ends([&] {
            auto lookup =
                std::make_unique<HostLookup>(std::vector<std::string>{"salas.teste"}, never_answers);
            if (lookup->done()) std::_Exit(3);  // answered at once: nothing would be shown
            if (c.drop_first) lookup.reset();
            std::exit(0);  // a held look-up is still alive here
        }));
    }
}

TEST(HostLookup, LiteralsAndRefusedNamesAreAnsweredAtOnce) {
    HostLookup lookup({"10.1.2.3", "", std::string(300, 'a'), "10.1.2.3"}, never_answers);
    EXPECT_TRUE(lookup.done());
    const std::map<std::string, std::string> expected = {
        {"10.1.2.3", "10.1.2.3"}, {"", ""}, {std::string(300, 'a'), ""}};
    EXPECT_EQ(lookup.answers(), expected);
}

}  // namespace
