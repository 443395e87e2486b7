// SPDX-License-Identifier: GPL-3.0-or-later
// What a batch pays to keep its record of finished pictures: 1000 small pictures finishing
// one after the other, each recorded at once by the journal (an appended line, the whole
// manifest saved only as the journal grows), beside a whole save of the manifest after every
// picture (the other way to lose none) and after every 30th (which loses the rest). Run on a file
// system like the outputs' (the temporary folder: TMPDIR).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "batch/BatchManifest.h"

namespace {

using imbrica::CBatchManifest;
using imbrica::ManifestEntry;

constexpr int kPictures = 1000;

std::string Folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/manifest-bench-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

ManifestEntry Entry(int i) {
    return {4000 + i,
            1'700'000'000'000'000'000 + i,
            "sub/picture-" + std::to_string(i) + ".tab",
            {},
            {12345, 1'700'000'000'000'000'000 + i, 1'700'000'000'000'000'000 + i}};
}

// every: 0 records each picture by the journal; N saves the whole manifest after every N-th.
void Record1000Pictures(benchmark::State& state, int every) {
    const std::string folder = Folder();
    const std::string path = folder + "/.imbrica-batch.json";
    for (auto _ : state) {
        CBatchManifest manifest;
        manifest.Load("", "table tab --row 3:100:60");
        for (int i = 0; i < kPictures; ++i) {
            const CBatchManifest::Key key{"/corpus/sub/picture-" + std::to_string(i) + ".jpg", 0};
            if (every == 0) {
                manifest.Record(path, key, Entry(i));
            } else {
                manifest.Put(key, Entry(i));
                if (i % every == every - 1) {
                    manifest.Save(path);
                }
            }
        }
        manifest.Save(path);
    }
    std::filesystem::remove_all(folder);
}

void JournalAndCompaction(benchmark::State& state) {
    Record1000Pictures(state, 0);
}
void WholeSaveAfterEachPicture(benchmark::State& state) {
    Record1000Pictures(state, 1);
}
// About as often as a save at most every 250 ms made them in a batch of 1000 tiny pictures
// (33 saves), which left the pictures finished since the last save unrecorded.
void WholeSaveAfterEvery30Pictures(benchmark::State& state) {
    Record1000Pictures(state, 30);
}

}  // namespace

BENCHMARK(WholeSaveAfterEachPicture)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(WholeSaveAfterEvery30Pictures)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(JournalAndCompaction)->Unit(benchmark::kMillisecond)->Repetitions(3);
