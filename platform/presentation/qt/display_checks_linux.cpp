// The display checks against this system: Qt's plugin folders, the X
// server through libxcb, the Wayland compositor's socket, and Qt itself in
// a child process for the rest; and the command line Qt will read.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <QWidget>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/qt/display_probe.h"

namespace platform::qt {

namespace {

QStringList pluginFolders() {
    QStringList folders;
    if (const char *extra = std::getenv("QT_PLUGIN_PATH"))
        folders = QString::fromLocal8Bit(extra).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    return folders;
}

// A platform plugin answers to the keys in its metadata, in any case, as
// Qt looks it up; its file name is no key ("wayland" is in
// libqwayland-generic.so, and "wayland-generic" names no platform).  The
// metadata is read from the file without loading it.
bool hasPlatformPlugin(const std::string &name) {
    const QString wanted = QString::fromStdString(name);
    for (const QString &folder : pluginFolders()) {
        const QDir platforms(QDir(folder).filePath(QStringLiteral("platforms")));
        for (const QFileInfo &file : platforms.entryInfoList({QStringLiteral("*.so")}, QDir::Files)) {
            const QJsonObject metaData =
                QPluginLoader(file.filePath()).metaData().value(QLatin1String("MetaData")).toObject();
            for (const QJsonValue key : metaData.value(QLatin1String("Keys")).toArray())
                if (key.toString().compare(wanted, Qt::CaseInsensitive) == 0) return true;
        }
    }
    return false;
}

const char *xcbFailure(int error) {
    switch (error) {
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension it needs is missing";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "a request was too long";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name cannot be parsed";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "it has no such screen";
    default: return "it refused the connection or is not running";
    }
}

// The connection stays open while `held` is kept: were it the server's
// only client, closing it would make the server reset, and Qt's connection
// made during the reset fails and ends the process.
bool connectX11(const std::string &display, std::string &whyNot, DisplayHold &held) {
    int screen = 0;
    std::shared_ptr<xcb_connection_t> connection(xcb_connect(display.c_str(), &screen), xcb_disconnect);
    const int error = xcb_connection_has_error(connection.get());
    if (error == 0) {
        held = std::move(connection);
        return true;
    }
    whyNot = "cannot connect to the X server " + display + ": " + xcbFailure(error);
    return false;
}

bool connectWayland(const std::string &socketPath, std::string &whyNot) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        whyNot = "the Wayland socket path is too long";
        return false;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    if (!connected) whyNot = "no Wayland compositor answers at " + socketPath;
    return connected;
}

// How long Qt may take to show a widget before the trial counts as failed.
constexpr std::chrono::seconds trialLimit{20};

// The last thing Qt said before it ended, leaving out the advice its fatal
// message ends with and the notes every start writes.
std::string lastWords(std::string_view output) {
    std::string said;
    while (!output.empty()) {
        const std::size_t end = std::min(output.find('\n'), output.size());
        std::string_view line = output.substr(0, end);
        output.remove_prefix(std::min(end + 1, output.size()));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty() || line.starts_with("QStandardPaths:") || line.starts_with("This application failed") ||
            line.starts_with("Available platform plugins"))
            continue;
        said = line;
    }
    return said;
}

[[noreturn]] void showOneWidget(const std::string &entry, int output) {
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    if (const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC); nothing >= 0) ::dup2(nothing, STDIN_FILENO);
    ::setenv("QT_QPA_PLATFORM", entry.c_str(), 1);
    {
        int argc = 1;
        char name[] = "tarvelin";
        char *argv[] = {name, nullptr};
        QApplication application(argc, argv);
        QWidget widget;
        widget.resize(64, 64);
        widget.show();
        QCoreApplication::processEvents();
    }  // Qt puts back what it changed on the device (a console's graphics mode)
    ::_exit(0);  // nothing of the parent's to flush or tear down
}

// What the child writes until it closes its end, or nothing when the
// limit passes first.
std::optional<std::string> readToTheEnd(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string output;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd from{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&from, 1, static_cast<int>(left.count())) == 0) return std::nullopt;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return output;
        output.append(buffer, static_cast<std::size_t>(got));
        if (output.size() > 65536) output.erase(0, output.size() - 4096);  // the end is what tells
    }
}

// Qt ends a process whose platform cannot open (no framebuffer, no DRM
// device, no EGL display) and offers no way to ask first: so a child
// process shows one widget on it, and what Qt said last is the reason if
// it could not.
bool tryPlatform(const std::string &entry, std::string &whyNot) {
    const std::string name = entry.substr(0, entry.find(':'));
    int ends[2];
    const pid_t child = ::pipe2(ends, O_CLOEXEC) == 0 ? ::fork() : -1;
    if (child == 0) showOneWidget(entry, ends[1]);
    if (child < 0) {
        whyNot = "the platform \"" + name + "\" cannot be tried: " + std::strerror(errno);
        return false;
    }
    ::close(ends[1]);
    const std::optional<std::string> output = readToTheEnd(ends[0], std::chrono::steady_clock::now() + trialLimit);
    ::close(ends[0]);
    if (!output) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (output && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    whyNot = "the platform \"" + name + "\" cannot open here";
    if (!output)
        whyNot += " (it showed nothing within " + std::to_string(trialLimit.count()) + " s)";
    else if (const std::string said = lastWords(*output); !said.empty())
        whyNot += " (" + said + ")";
    return false;
}

}  // namespace

DisplayChecks systemDisplayChecks() { return {hasPlatformPlugin, connectX11, connectWayland, tryPlatform}; }

std::optional<std::string> commandLinePlatform() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t end = std::min(line.find('\0', start), line.size());
        arguments.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char *> argv;
    for (const std::string &argument : arguments) argv.push_back(argument.c_str());
    return platformArgument(static_cast<int>(argv.size()), argv.data());
}

}  // namespace platform::qt
