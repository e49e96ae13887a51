// The two ways to read one process's executable mappings from its open
// /proc/PID/maps, each bounded so that a file that never ends (a made-up
// /proc whose maps is /dev/zero) costs a fixed amount and counts the
// process as cut (docs/toolhelp.md, "The two reader paths").  Each thread
// of a scan has one of each, with its buffers kept from scan to scan.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform::toolhelp {

class ModuleCensus;

// The most of one process's memory map that is read: far more than any
// real process has (one at the kernel's default limit of 65,530 mappings
// writes about 10 MiB of text).
inline constexpr std::size_t kMaxMapsBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxQueryAnswers = 1'000'000;
// A maps line holds a path of at most PATH_MAX bytes, each newline in it
// written as four; a longer line is no kernel's, and is passed over.
inline constexpr std::size_t kMaxMapsLine = std::size_t{64} << 10;
// The text is read in pieces of this much, with room for a line not yet whole.
inline constexpr std::size_t kTextPiece = std::size_t{64} << 10;
// d_path() fails beyond PATH_MAX, so this holds every name the ioctl gives.
inline constexpr std::size_t kQueryNameBytes = 4096;

// Reads the text of /proc/PID/maps.
class MapsTextReader {
public:
    enum class Outcome { Done, Cut, Failed };

    // Reads the maps text of `fd` piece by piece, handing `lines` each run
    // of whole lines as it comes, at most kMaxMapsBytes in all (Cut beyond,
    // and when a line longer than kMaxMapsLine was passed over).  Failed,
    // with errno set, when a read fails; what came before it was handed on.
    template <typename Lines>
    Outcome read(int fd, Lines &&lines) {
        // Made on first use: a thread that reads by the query needs none.
        if (text_.size() < kTextPiece + kMaxMapsLine) text_.resize(kTextPiece + kMaxMapsLine);
        std::size_t held = 0;  // the start of a line not yet whole, at the front
        std::size_t total = 0;
        bool skipping = false;  // within a line too long: dropped up to its newline
        bool cut = false;
        for (;;) {
            if (total >= kMaxMapsBytes) return Outcome::Cut;
            const ssize_t got = ::read(fd, text_.data() + held, text_.size() - held);
            if (got < 0) {
                if (errno == EINTR) continue;
                return Outcome::Failed;
            }
            if (got == 0) {
                if (held > 0) lines(std::string_view(text_.data(), held));
                return cut ? Outcome::Cut : Outcome::Done;
            }
            total += static_cast<std::size_t>(got);
            std::string_view piece(text_.data(), held + static_cast<std::size_t>(got));
            if (skipping) {
                const std::size_t end = piece.find('\n');
                if (end == std::string_view::npos) {
                    held = 0;
                    continue;
                }
                piece.remove_prefix(end + 1);
                skipping = false;
            }
            const std::size_t last = piece.rfind('\n');
            if (last != std::string_view::npos) {
                lines(piece.substr(0, last + 1));
                piece.remove_prefix(last + 1);
            }
            if (piece.size() >= kMaxMapsLine) {
                skipping = cut = true;
                held = 0;
            } else {
                std::memmove(text_.data(), piece.data(), piece.size());
                held = piece.size();
            }
        }
    }

private:
    std::vector<char> text_;
};

enum class QueryOutcome {
    Done,         // every executable file mapping was returned
    Cut,          // more than kMaxQueryAnswers or kMaxMapsBytes of names: the first of them were returned
    NoMemory,     // no memory map: a kernel thread, or gone or exec'd since the file was opened
    Unsupported,  // the kernel does not know the ioctl
    Failed,       // an answer the walk cannot go on from
};

// Asks /proc/PID/maps with the PROCMAP_QUERY ioctl for the file-backed
// executable mappings, from address 0 on: the kernel filters them, and no
// text is made or parsed.
class MapsQueryReader {
public:
    // Walks the memory map of the process `fd` is open on; the answers are
    // kept until the next query.
    QueryOutcome query(int fd);

    // Adds the answers of the last query to `census`, as mappings of its
    // current process.
    void addTo(ModuleCensus &census) const;

private:
    struct Answer {
        std::uint32_t deviceMajor, deviceMinor;
        std::uint64_t inode;
        std::size_t nameStart, nameLength;  // in names_
    };

    std::vector<char> name_ = std::vector<char>(kQueryNameBytes);  // the ioctl writes each name here
    std::vector<Answer> answers_;  // kept until the process is read whole
    std::string names_;            // their names, back to back
};

}  // namespace platform::toolhelp
