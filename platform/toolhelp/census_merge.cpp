/*
 * Splits the files by identity hash among the threads, so that each file is summed in one shard
 * and the shards' lists join end to end with no duplicates to look for.
 */
#include "toolhelp/census_merge.h"

#include <iterator>

#include "toolhelp/scan_workers.h"

namespace platform::toolhelp {

namespace {

// Below this many files in all the censuses, the caller merges them alone:
// waking the threads for it would cost more.
constexpr std::size_t kParallelMerge = 4096;

}  // namespace

std::vector<ScannedFile> CensusMerge::merge(std::span<ModuleCensus *const> censuses, ScanWorkers *workers) {
    const std::size_t count = censuses.size();
    if (count == 0) return {};
    std::size_t entries = 0;
    for (const ModuleCensus *census : censuses) entries += census->size();
    if (count == 1 || entries < kParallelMerge || workers == nullptr) {
        ModuleCensus &whole = *censuses[0];
        // Shard 0 of 1 takes every file, as any hash modulo 1 is 0.
        for (std::size_t i = 1; i < count; ++i) whole.mergeShard(*censuses[i], 0, 1);
        return whole.takeFiles();
    }
    while (shards_.size() < count) shards_.push_back(std::make_unique<Shard>());
    workers->run(count, [&](std::size_t shard) {
        Shard &mine = *shards_[shard];
        mine.merged.clear();
        // With 4 shards, a file whose hash is 10 falls to shard 2 in every census; only that
        // thread reads or zeroes its usage, so no lock is taken.
        for (std::size_t i = 0; i < count; ++i) mine.merged.mergeShard(*censuses[i], shard, count);
        mine.files = mine.merged.takeFiles();
    });
    std::size_t total = 0;
    // Stops at count: an earlier merge of more censuses leaves further shards in shards_.
    for (std::size_t i = 0; i < count; ++i) total += shards_[i]->files.size();
    std::vector<ScannedFile> files;
    files.reserve(total);
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<ScannedFile> &shard = shards_[i]->files;
        std::move(shard.begin(), shard.end(), std::back_inserter(files));
        shard.clear();
    }
    return files;
}

}  // namespace platform::toolhelp
