// The display probe on an X server of the test's own.  An X server whose
// last client leaves resets (with -terminate, it ends), and a connection
// made meanwhile fails, which ends a Qt program: so the probe's connection
// stays open until Qt has one of its own, and the program starts on a
// server that has no other client.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <xcb/res.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "presentation/qt/qt_option.h"
#include "xvfb_screen.h"

namespace {

using namespace xvfb_test;
using Clock = std::chrono::steady_clock;

// The connections this process has open to the server, as the server
// counts them (X-Resource: each client with its process id).
int connectionsOfThisProcess(xcb_connection_t *connection) {
    const xcb_res_client_id_spec_t everyClient{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto *reply = xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &everyClient),
                                                 nullptr);
    if (reply == nullptr) return -1;
    int count = 0;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem > 0; xcb_res_client_id_value_next(&ids))
        if (xcb_res_client_id_value_value_length(ids.data) == 1 &&
            *xcb_res_client_id_value_value(ids.data) == static_cast<uint32_t>(::getpid()))
            ++count;
    std::free(reply);
    return count;
}

// The variables that lead the probe to the screen, put back afterwards.
class DisplayVariables {
public:
    explicit DisplayVariables(const std::string &display) {
        for (const char *name : names)
            if (const char *value = std::getenv(name)) saved_.emplace_back(name, value);
        for (const char *name : names) ::unsetenv(name);
        ::setenv("DISPLAY", display.c_str(), 1);
    }
    ~DisplayVariables() {
        for (const char *name : names) ::unsetenv(name);
        for (const auto &[name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }
    DisplayVariables(const DisplayVariables &) = delete;
    DisplayVariables &operator=(const DisplayVariables &) = delete;

private:
    static constexpr const char *names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(XvfbProbe, TheCheckKeepsItsConnectionOpenUntilItsHoldIsLetGo) {
    VirtualScreen screen;
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    // The test's own client, so that the server never resets under the count.
    ScreenWatch watch(screen.display);
    ASSERT_TRUE(watch.connected());
    ASSERT_EQ(connectionsOfThisProcess(watch.connection()), 1) << "the server counts the test's own connection";

    const DisplayVariables variables(screen.display);
    std::string whyNot;
    platform::PresentationHold hold;
    ASSERT_TRUE(platform::qt::canRunQt(whyNot, hold)) << whyNot;
    EXPECT_NE(hold, nullptr);
    EXPECT_EQ(connectionsOfThisProcess(watch.connection()), 2)
        << "the probe's connection is closed before Qt can have its own";

    hold.reset();
    const auto deadline = Clock::now() + generous;
    int left = connectionsOfThisProcess(watch.connection());
    while (left != 1 && Clock::now() < deadline) {
        ::poll(nullptr, 0, 10);  // the server hears of the close in its own time
        left = connectionsOfThisProcess(watch.connection());
    }
    EXPECT_EQ(left, 1) << "the probe's connection is closed with its hold";
}

// Whether Qt has connected to the X server: the thread it reads the
// connection's events on runs only once it has.
bool qtHasConnected(pid_t pid) {
    std::error_code failed;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", failed)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "QXcbEventQueue") return true;
    }
    return false;
}

TEST(XvfbProbe, TheProgramStartsOnAServerThatHasNoOtherClient) {
    // A server that ends when its last client leaves, and no client of the test's yet.
    VirtualScreen screen({"-terminate"});
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";

    testing_support::ChildStart start;
    start.environment = programEnvironment(screen.display);
    testing_support::ChildProcess program({TARVELIN_PROGRAM}, start);
    ASSERT_TRUE(program.started());
    const auto deadline = Clock::now() + generous;
    while (program.running() && !qtHasConnected(program.pid()) && Clock::now() < deadline) ::poll(nullptr, 0, 10);
    if (!program.running()) {
        const std::optional<int> status = program.waitFor(generous);
        FAIL() << "the program ended before Qt connected, with status " << status.value_or(-1)
               << (status && WIFSIGNALED(*status) ? " (signal " + std::to_string(WTERMSIG(*status)) + ")" : "")
               << "; the X server " << (screen.server->running() ? "still runs" : "has ended");
    }
    ASSERT_TRUE(qtHasConnected(program.pid())) << "Qt did not connect";

    // The program's own connection keeps the server; the test may join now.
    ScreenWatch watch(screen.display);
    ASSERT_TRUE(watch.connected()) << "the X server ended under the program";
    const xcb_window_t window = watch.waitForMapped("Tarvelin", program);
    ASSERT_NE(window, XCB_WINDOW_NONE) << "no window named Tarvelin was mapped";
    watch.askToClose(window);
    const std::optional<int> status = program.waitFor(generous);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
