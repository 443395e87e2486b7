// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the decision table of a 4000 x 3000 frame with all nine rows picked (about 430 MB),
// as text, CSV and ARFF, each beside writing the same bytes with one large write, and beside
// the plain way of formatting (a buffered stream with printf-style integers). Every file goes to a folder on the same disk
// ($IMBRICA_BENCH_DIR, else the system's temporary folder: $TMPDIR or /tmp) and is removed
// afterwards.
// On a real disk the fsync dominates both; a tmpfs as IMBRICA_BENCH_DIR shows the cost of the
// formatting itself.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "table/DecisionTableWriter.h"

namespace {

using namespace imbrica;

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

class CountingProgress : public IProgress {
public:
    void SetStatusText(const std::string&) override {}
    void AddProgress(double) override {}
    void SetBarRange(int, int) override {}
    void Step() override { ++steps; }
    int steps = 0;
};

std::string BenchFolder() {
    namespace fs = std::filesystem;
    std::string folder;
    if (const char* chosen = std::getenv("IMBRICA_BENCH_DIR")) {
        folder = chosen;
    } else {
        folder = fs::temp_directory_path().string() + "/imbrica-bench";
    }
    fs::create_directories(folder);
    return folder;
}

const char* const kFormatNames[] = {"tab", "csv", "arff"};

// Nine attribute planes of smooth-ish random values (every byte value occurs), the rows'
// ranges, and the table's bytes in one format, formatted once for the baselines.
struct Frame {
    Frame() {
        std::mt19937 random(20240611);
        for (int k = 0; k < kAttributeRowCount; ++k) {
            planes[size_t(k)].resize(size_t(kPixels));
            for (uint8_t& v : planes[size_t(k)]) {
                v = uint8_t(random());
            }
            selection.pixels[size_t(k)] = planes[size_t(k)].data();
            selection.ranges[size_t(k)] = RangeOfRow(40 + 20 * k, 60 + 7 * k);
        }
        folder = BenchFolder();
        Format(TableFormat::Text);
    }

    // Holds the bytes of that format (one format at a time: each is about 430 MB).
    void Format(TableFormat wanted) {
        if (!bytes.empty() && wanted == format) {
            return;
        }
        format = wanted;
        std::vector<char>().swap(bytes);
        const CDecisionTableWriter writer(selection, kPixels, format);
        const std::string header = writer.HeaderLine();
        bytes.resize(header.size() + writer.FormatBufferBytes(kPixels));
        std::copy(header.begin(), header.end(), bytes.begin());
        bytes.resize(header.size() + writer.FormatLines(0, kPixels, bytes.data() + header.size()));
    }

    std::array<std::vector<uint8_t>, kAttributeRowCount> planes;
    AttributeSelection selection;
    TableFormat format = TableFormat::Text;
    std::vector<char> bytes;
    std::string folder;
};

Frame& TheFrame() {
    static Frame frame;
    return frame;
}

void Finish(benchmark::State& state, const std::string& file) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheFrame().bytes.size()));
    state.counters["MB"] = double(TheFrame().bytes.size()) / 1e6;
    std::filesystem::remove(file);
}

// The writer as "Save Table" runs it: temporary file, formatting threads, fsync, rename.
void BM_TableWriter(benchmark::State& state) {
    Frame& frame = TheFrame();
    const TableFormat format = TableFormat(state.range(2));
    frame.Format(format);  // for the byte count
    const std::string file = frame.folder + "/writer." + kFormatNames[state.range(2)];
    const CDecisionTableWriter writer(frame.selection, kPixels, format);
    TableWriteOptions options;
    options.formatThreads = int(state.range(0));
    options.chunkPixels = state.range(1);
    for (auto _ : state) {
        CountingProgress progress;
        if (!writer.Write(file, progress, options).Ok()) {
            state.SkipWithError("the table could not be written");
            break;
        }
        benchmark::DoNotOptimize(progress.steps);
    }
    Finish(state, file);
}
// format: 0 text, 1 CSV, 2 ARFF
BENCHMARK(BM_TableWriter)
    ->ArgNames({"threads", "chunk", "format"})
    ->Args({0, 65536, 0})   // automatic thread count, the default chunk
    ->Args({-1, 65536, 0})  // formatted by the writing thread itself
    ->Args({1, 65536, 0})
    ->Args({3, 65536, 0})
    ->Args({1, 16384, 0})
    ->Args({0, 65536, 1})
    ->Args({0, 65536, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The writer into an existing file with one link, which a complete new file replaces (rename),
// beside one with a second hard link, which is rewritten in place: the whole table first in a
// temporary file beside it, then the lock, the reserved length and the copy into the file
// with signals held. The difference is the cost of keeping the link without risking the old
// content.
void BM_TableWriterTarget(benchmark::State& state) {
    Frame& frame = TheFrame();
    frame.Format(TableFormat::Text);  // for the byte count
    const bool linked = state.range(0) != 0;
    const std::string file = frame.folder + (linked ? "/linked.tab" : "/replaced.tab");
    const std::string snapshot = file + ".snapshot";
    std::filesystem::remove(file);
    std::filesystem::remove(snapshot);
    std::FILE* made = std::fopen(file.c_str(), "wb");
    if (!made) {
        state.SkipWithError("cannot make the target");
        return;
    }
    std::fclose(made);
    if (linked) {
        std::filesystem::create_hard_link(file, snapshot);
    }
    const CDecisionTableWriter writer(frame.selection, kPixels);
    for (auto _ : state) {
        CountingProgress progress;
        if (!writer.Write(file, progress).Ok()) {
            state.SkipWithError("the table could not be written");
            break;
        }
        benchmark::DoNotOptimize(progress.steps);
    }
    std::filesystem::remove(snapshot);
    Finish(state, file);
}
BENCHMARK(BM_TableWriterTarget)
    ->ArgNames({"hardlinked"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same bytes, already in memory, with one write into a new file, then fsync as the writer
// does: the floor any table writer can reach on this disk.
void BM_PlainWrite(benchmark::State& state) {
    Frame& frame = TheFrame();
    frame.Format(TableFormat(state.range(1)));
    const std::string file = frame.folder + "/plain." + kFormatNames[state.range(1)];
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        size_t done = 0;
        while (fd >= 0 && done < frame.bytes.size()) {
            const ssize_t n = write(fd, frame.bytes.data() + done, frame.bytes.size() - done);
            if (n <= 0) {
                break;
            }
            done += size_t(n);
        }
        if (fd < 0 || done != frame.bytes.size() || (sync && fsync(fd) != 0) || close(fd) != 0) {
            state.SkipWithError("the plain write failed");
            break;
        }
    }
    Finish(state, file);
}
BENCHMARK(BM_PlainWrite)
    ->ArgNames({"fsync", "format"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The plain way of formatting: a buffered stream, printf-style integers, single-threaded (no
// flush per line, which would be slower still), then fsync.
void BM_PrintfStream(benchmark::State& state) {
    Frame& frame = TheFrame();
    frame.Format(TableFormat::Text);  // for the byte count
    const std::string file = frame.folder + "/printf.tab";
    const AttributeSelection& s = frame.selection;
    for (auto _ : state) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) {
            state.SkipWithError("cannot open");
            break;
        }
        std::fprintf(out, "%d %lld\r\n", s.PickedCount() + 1, static_cast<long long>(kPixels));
        for (int64_t i = 0; i < kPixels; ++i) {
            int decision = 1;
            for (int k = 0; k < kAttributeRowCount; ++k) {
                const int v = s.pixels[size_t(k)][i];
                std::fprintf(out, "%i ", v);
                if (v < s.ranges[size_t(k)].nLow || v >= s.ranges[size_t(k)].nHigh) {
                    decision = 0;
                }
            }
            std::fprintf(out, "%i\r\n", decision);
        }
        std::fflush(out);
        fsync(fileno(out));
        std::fclose(out);
    }
    Finish(state, file);
}
BENCHMARK(BM_PrintfStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Formatting alone, one thread, into memory: what each formatting thread delivers.
void BM_FormatLines(benchmark::State& state) {
    Frame& frame = TheFrame();
    frame.Format(TableFormat::Text);  // for the byte count
    const CDecisionTableWriter writer(frame.selection, kPixels);
    constexpr int64_t kChunk = 65536;
    std::vector<char> buffer(writer.FormatBufferBytes(kChunk));
    for (auto _ : state) {
        size_t total = 0;
        for (int64_t first = 0; first < kPixels; first += kChunk) {
            total += writer.FormatLines(first, std::min(kChunk, kPixels - first), buffer.data());
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.bytes.size()));
}
BENCHMARK(BM_FormatLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
