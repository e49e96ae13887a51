// The display checks against this system: Qt's plugin folders, the X
// server through libxcb, the Wayland compositor's socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

// The "wayland" platform comes in the plugin named wayland-generic.
bool hasPlatformPlugin(const std::string &name) {
    QStringList files{QStringLiteral("libq%1.so").arg(QString::fromStdString(name))};
    if (name == "wayland") files << QStringLiteral("libqwayland-generic.so");
    for (const QString &folder : pluginFolders())
        for (const QString &file : files)
            if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("platforms/") + file))) return true;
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

bool connectX11(const std::string &display, std::string &whyNot) {
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(display.c_str(), &screen);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0) return true;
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

}  // namespace

DisplayChecks systemDisplayChecks() { return {hasPlatformPlugin, connectX11, connectWayland}; }

}  // namespace platform::qt
