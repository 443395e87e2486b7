// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/DecisionTableWriter.h"

#include "frame/ThreadBudget.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "colour/AttributeSlots.h"
#include "frame/Allocate.h"
#include "output/ReplacingFile.h"

namespace imbrica {

namespace {

// "v " (or "v,") for every byte value, padded to four bytes so that one 32-bit store writes it.
struct ValueText {
    char text[4];
    // Only this many bytes of text belong to the output; the zeros after them are padding that the
    // next store overwrites.
    uint8_t length;
};

// Runs at compile time for the two tables below. With a space as separator, 7 becomes "7 " with
// length 2, 42 becomes "42 " with length 3, and 105 becomes "105 " with length 4, which just fills
// the text.
constexpr std::array<ValueText, 256> MakeValueTexts(char separator) {
    std::array<ValueText, 256> texts{};
    for (int v = 0; v < 256; ++v) {
        ValueText& t = texts[size_t(v)];
        int n = 0;
        if (v >= 100) {
            t.text[n++] = char('0' + v / 100);
        }
        if (v >= 10) {
            // The test is on v and not on the digit, so 105 keeps its inner zero while 7 gets no
            // leading one.
            t.text[n++] = char('0' + v / 10 % 10);
        }
        t.text[n++] = char('0' + v % 10);
        t.text[n++] = separator;
        t.length = uint8_t(n);
    }
    return texts;
}

constexpr std::array<ValueText, 256> kSpacedValueTexts = MakeValueTexts(' ');
constexpr std::array<ValueText, 256> kCommaValueTexts = MakeValueTexts(',');

// The decision and the line end, padded to four bytes like the values.
using DecisionTexts = char[2][4];
constexpr DecisionTexts kCrLfDecisionTexts = {{'0', '\r', '\n', 0}, {'1', '\r', '\n', 0}};
constexpr DecisionTexts kLfDecisionTexts = {{'0', '\n', 0, 0}, {'1', '\n', 0, 0}};
constexpr size_t kDecisionBytes = 3;  // the longest

// How the data lines of a format are spelled.
struct LineSpelling {
    const ValueText* values;
    const DecisionTexts* decisions;
    size_t decisionBytes;
};

LineSpelling SpellingOf(TableFormat format) {
    switch (format) {
        case TableFormat::Csv:
            return {kCommaValueTexts.data(), &kCrLfDecisionTexts, 3};
        case TableFormat::Arff:
            return {kCommaValueTexts.data(), &kLfDecisionTexts, 2};
        case TableFormat::Text:
            break;
    }
    // Text breaks out of the switch to here, which also gives a return for a value outside the
    // named formats.
    return {kSpacedValueTexts.data(), &kCrLfDecisionTexts, 3};
}
constexpr size_t kMaxValueBytes = 4;  // "255 "
// The last fixed-width store may reach one byte past the text.
constexpr size_t kStoreSlack = 1;

// Lines first .. end - 1 of a table with K picked rows, unrolled for K.
template <int K>
char* FormatLinesOf(const uint8_t* const* rows, const uint8_t (*inside)[256], int64_t first,
                    int64_t end, const LineSpelling& spelling, char* out) {
    const ValueText* const valueTexts = spelling.values;
    const DecisionTexts& decisionTexts = *spelling.decisions;
    const size_t decisionBytes = spelling.decisionBytes;
    // C++ has no arrays of length zero, so a table without picked rows still gets one unused
    // element.
    const uint8_t* row[K > 0 ? K : 1];
    for (int j = 0; j < K; ++j) {
        row[j] = rows[j];
    }
    char* p = out;
    for (int64_t i = first; i < end; ++i) {
        // Starts at 1 and can only be cleared, so a line with no values has decision 1.
        unsigned decision = 1;
        for (int j = 0; j < K; ++j) {
            const uint8_t v = row[j][i];
            // Stores four bytes whatever the length, then moves on by the real length. After "7 "
            // the pointer advances by 2, and the next store covers the two padding bytes.
            std::memcpy(p, valueTexts[v].text, 4);
            p += valueTexts[v].length;
            // The entries of inside are 0 or 1, so decision stays a valid index into the two
            // decision texts without a branch. In the text format, values 7 and 120, both in
            // range, give "7 120 1" and CR LF: 2 + 4 + 3 = 9 bytes.
            decision &= inside[j][v];
        }
        std::memcpy(p, decisionTexts[decision], 4);
        p += decisionBytes;
    }
    return p;
}

using LineFormatter = char* (*)(const uint8_t* const*, const uint8_t (*)[256], int64_t, int64_t,
                                const LineSpelling&, char*);
// The index is the number of picked rows, so entry K must be FormatLinesOf<K>. If
// kAttributeRowCount grew without new entries here, the added ones would be null pointers.
constexpr LineFormatter kLineFormatters[kAttributeRowCount + 1] = {
    FormatLinesOf<0>, FormatLinesOf<1>, FormatLinesOf<2>, FormatLinesOf<3>, FormatLinesOf<4>,
    FormatLinesOf<5>, FormatLinesOf<6>, FormatLinesOf<7>, FormatLinesOf<8>, FormatLinesOf<9>};

// Formatting runs at several times the speed a disk takes the bytes, so a few threads keep the
// writing thread busy; more only hold memory.
constexpr int kMaxAutomaticThreads = 3;
// Chunks in flight per formatting thread: one being formatted, one waiting to be written.
constexpr int kSlotsPerThread = 2;

int AutomaticThreads() {
    const int cores = CoreBudget();
    // Leaves one core to the writing thread. A budget of 8 gives 3 threads, 3 gives 2, and a
    // single core still gives 1.
    return std::clamp(cores - 1, 1, kMaxAutomaticThreads);
}

// Formats the lines chunk by chunk and hands each chunk, in order, to the writing thread
// (the caller's), which writes it and makes the chunk's progress steps.
class ChunkPipeline {
public:
    // The chunk count is rounded up so that a short last chunk is counted: 10 pixels in chunks of
    // 4 give (10 + 3) / 4 = 3. A chunk size below 1 is raised to 1, which also keeps the division
    // valid.
    ChunkPipeline(const CDecisionTableWriter& writer, CReplacingFile& file, IProgress& progress,
                  const TableWriteOptions& options)
        : m_writer(writer),
          m_file(file),
          m_progress(progress),
          m_steps(writer.PixelCount()),
          m_nChunkPixels(std::max<int64_t>(1, options.chunkPixels)),
          m_nChunks((writer.PixelCount() + m_nChunkPixels - 1) / m_nChunkPixels) {
        // A formatThreads of 0 asks for the automatic count, while a negative one ends as 0
        // threads and so formats inline.
        const int threads =
            options.formatThreads == 0 ? AutomaticThreads() : std::max(options.formatThreads, 0);
        // With a single chunk there is nothing to overlap.
        m_nThreads = int(std::min<int64_t>(threads, m_nChunks - 1));
        // An empty table has no chunks, which makes the line above yield -1.
        m_nThreads = std::max(m_nThreads, 0);
    }

    // 0, or the errno value of the failure.
    int Run() {
        m_bOutOfMemory = false;
        if (m_nChunks == 0) {
            return 0;
        }
        const size_t slotBytes =
            m_writer.FormatBufferBytes(std::min(m_nChunkPixels, m_writer.PixelCount()));
        const int slotCount = std::max(1, m_nThreads * kSlotsPerThread);
        for (int s = 0; s < slotCount; ++s) {
            std::unique_ptr<uint8_t[]> buffer = AllocateBytes(slotBytes);
            if (!buffer) {
                if (s == 0) {
                    m_bOutOfMemory = true;
                    return ENOMEM;
                }
                break;  // fewer chunks in flight, or none formatted ahead
            }
            m_slots.push_back({std::move(buffer), 0, false});
        }
        m_nThreads = std::min(m_nThreads, int(m_slots.size()) - 1);
        return m_nThreads > 0 ? RunThreaded() : RunInline();
    }

    // The last Run failed for want of memory of its own (no chunk buffer), not in the file.
    bool OutOfMemory() const { return m_bOutOfMemory; }

private:
    struct Slot {
        std::unique_ptr<uint8_t[]> buffer;
        size_t bytes;
        // Guarded by m_mutex and used to hand the slot over: the thread that claimed the chunk
        // owns buffer and bytes until it sets this, then the writing thread owns them until it
        // clears it.
        bool ready;
    };

    int64_t FirstLine(int64_t chunk) const { return chunk * m_nChunkPixels; }
    int64_t LineCount(int64_t chunk) const {
        return std::min(m_nChunkPixels, m_writer.PixelCount() - FirstLine(chunk));
    }

    void Format(int64_t chunk, Slot& slot) const {
        slot.bytes = m_writer.FormatLines(FirstLine(chunk), LineCount(chunk),
                                          reinterpret_cast<char*>(slot.buffer.get()));
    }

    // Writes a formatted chunk, then steps the bar for each of its lines in turn.
    int Emit(int64_t chunk, const Slot& slot) {
        // Only the thread that called Run gets here, so the file, the step counter and the
        // progress object need no lock.
        if (!m_file.Write(slot.buffer.get(), slot.bytes)) {
            return m_file.Error();
        }
        for (int64_t line = LineCount(chunk); line > 0; --line) {
            if (m_steps.AddLine()) {
                m_progress.Step();
            }
        }
        return 0;
    }

    int RunInline() {
        for (int64_t chunk = 0; chunk < m_nChunks; ++chunk) {
            Format(chunk, m_slots[0]);
            if (const int error = Emit(chunk, m_slots[0])) {
                return error;
            }
        }
        return 0;
    }

    // Chunk c uses slot c mod S; a formatting thread takes chunk c only once chunk c - S has
    // been written, so a slot is never formatted while it is written.
    int RunThreaded() {
        const int64_t slotCount = int64_t(m_slots.size());
        std::vector<std::thread> threads;
        threads.reserve(size_t(m_nThreads));  // no growth once a thread runs
        for (int t = 0; t < m_nThreads; ++t) {
            try {
                threads.emplace_back([this, slotCount] { FormatChunks(slotCount); });
            } catch (const std::system_error&) {
                break;  // the threads already started do the work
            }
        }
        if (threads.empty()) {
            return RunInline();
        }
        int error = 0;
        for (int64_t chunk = 0; chunk < m_nChunks; ++chunk) {
            Slot& slot = m_slots[size_t(chunk % slotCount)];
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_chunkFormatted.wait(lock, [&slot] { return slot.ready; });
            }
            error = Emit(chunk, slot);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                slot.ready = false;
                m_nWritten = chunk + 1;
                m_bStop = error != 0;
            }
            m_slotFree.notify_all();
            if (error != 0) {
                break;
            }
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        return error;
    }

    void FormatChunks(int64_t slotCount) {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // With 6 slots and nothing written, chunks 0 to 5 may be claimed. Chunk 6 shares slot
            // 0 and has to wait until m_nWritten is 1, when 6 < 1 + 6 holds.
            m_slotFree.wait(lock, [&] {
                return m_bStop || m_nNextChunk >= m_nChunks ||
                       m_nNextChunk < m_nWritten + slotCount;
            });
            if (m_bStop || m_nNextChunk >= m_nChunks) {
                return;
            }
            // Claimed under the lock, so no two threads get the same chunk.
            const int64_t chunk = m_nNextChunk++;
            lock.unlock();
            Slot& slot = m_slots[size_t(chunk % slotCount)];
            Format(chunk, slot);
            lock.lock();
            slot.ready = true;
            // One wake-up is enough, as only the writing thread waits on this condition.
            m_chunkFormatted.notify_one();
        }
    }

    const CDecisionTableWriter& m_writer;
    CReplacingFile& m_file;
    IProgress& m_progress;
    CTableProgressSteps m_steps;
    const int64_t m_nChunkPixels;
    const int64_t m_nChunks;
    int m_nThreads = 0;
    bool m_bOutOfMemory = false;
    // Threads hold references to elements, so the vector must not grow once they have started.
    std::vector<Slot> m_slots;

    std::mutex m_mutex;
    std::condition_variable m_chunkFormatted;  // a slot became ready
    std::condition_variable m_slotFree;        // a chunk was written, or the work stops
    // This counter, m_nWritten and m_bStop are shared between the threads and touched only under
    // m_mutex once those run.
    int64_t m_nNextChunk = 0;
    int64_t m_nWritten = 0;
    bool m_bStop = false;
};

}  // namespace

std::string DecisionTableStatus(int64_t pixelCount, int attributeCount,
                                const std::string& fileName) {
    return "Table contains " + std::to_string(pixelCount) + " rows && " +
           std::to_string(attributeCount) + " attributes + decision.\n" + fileName;
}

// Packs the picked slots together: picking slot indices 1 and 4 gives two attributes with m_nSlot
// 1 and 4. A null plane means not picked. The plane pointers are kept, not copied, so the planes
// must outlive the writer.
CDecisionTableWriter::CDecisionTableWriter(const AttributeSelection& selection, int64_t pixelCount,
                                           TableFormat format)
    : m_nPixels(std::max<int64_t>(0, pixelCount)), m_format(format) {
    for (int k = 0; k < kAttributeRowCount; ++k) {
        if (selection.pixels[size_t(k)] == nullptr) {
            continue;
        }
        const ValueRange range = selection.ranges[size_t(k)];
        m_pRows[m_nAttributes] = selection.pixels[size_t(k)];
        m_nSlot[m_nAttributes] = k;
        for (int v = 0; v < 256; ++v) {
            // The upper bound is exclusive: a range from 100 to 120 takes 119 but not 120. Working
            // this out per byte value leaves one lookup per pixel.
            m_inside[m_nAttributes][v] = range.nLow <= v && v < range.nHigh;
        }
        ++m_nAttributes;
    }
}

std::string CDecisionTableWriter::HeaderLine() const {
    std::string header;
    switch (m_format) {
        case TableFormat::Text:
            return std::to_string(m_nAttributes + 1) + " " + std::to_string(m_nPixels) + "\r\n";
        case TableFormat::Csv:
            // The names hold only letters and "-": no field needs quotes.
            for (int j = 0; j < m_nAttributes; ++j) {
                header += std::string(kAttributeSlotInfo[size_t(m_nSlot[j])].cliName) + ",";
            }
            return header + "decision\r\n";
        case TableFormat::Arff:
            header = "@RELATION imbrica\n\n";
            for (int j = 0; j < m_nAttributes; ++j) {
                header += "@ATTRIBUTE " +
                          std::string(kAttributeSlotInfo[size_t(m_nSlot[j])].cliName) +
                          " NUMERIC\n";
            }
            return header + "@ATTRIBUTE decision {0,1}\n\n@DATA\n";
    }
    return header;
}

size_t CDecisionTableWriter::FormatBufferBytes(int64_t count) const {
    // An upper bound, with every value at its longest: 10 lines of 2 attributes need 10 * (2 * 4 +
    // 3) + 1 = 111 bytes. The slack is there for the last four-byte store.
    return size_t(count) * (size_t(m_nAttributes) * kMaxValueBytes + kDecisionBytes) + kStoreSlack;
}

// out must have room for FormatBufferBytes(count) bytes, and the lines must lie within the table.
// The text gets no terminating zero; its length is the return value.
size_t CDecisionTableWriter::FormatLines(int64_t first, int64_t count, char* out) const {
    const char* end = kLineFormatters[m_nAttributes](m_pRows, m_inside, first, first + count,
                                                     SpellingOf(m_format), out);
    return size_t(end - out);
}

// Writes count * (m_nAttributes + 1) bytes, line after line, by the same decision rule as the text
// formats. The table's format plays no part.
void CDecisionTableWriter::FillValues(int64_t first, int64_t count, uint8_t* out) const {
    for (int64_t i = first; i < first + count; ++i) {
        uint8_t decision = 1;
        for (int j = 0; j < m_nAttributes; ++j) {
            const uint8_t v = m_pRows[j][i];
            *out++ = v;
            decision &= m_inside[j][v];
        }
        *out++ = decision;
    }
}

Status CDecisionTableWriter::Write(const std::string& fileName, IProgress& progress,
                                   const TableWriteOptions& options) const {
    CReplacingFile file;
    if (!file.Open(fileName)) {
        return {StatusCode::CannotOpenFile, 0, file.Error()};
    }
    const std::string header = HeaderLine();
    int error = file.Write(header.data(), header.size()) ? 0 : file.Error();
    if (error == 0) {
        ChunkPipeline pipeline(*this, file, progress, options);
        error = pipeline.Run();
        if (pipeline.OutOfMemory()) {
            file.Abandon();
            return {StatusCode::LowMemory};
        }
    }
    if (error == 0 && !file.Commit()) {
        error = file.Error();
    }
    if (error != 0) {
        file.Abandon();
        return {StatusCode::CannotWriteFile, 0, error};
    }
    return {};
}

Status WriteDecisionTableFile(const std::string& fileName, const AttributeSelection& selection,
                              int64_t pixelCount, IProgress& progress,
                              const TableWriteOptions& options) {
    progress.SetBarRange(0, 100);
    progress.SetStatusText(kPreparingAttributesText);
    const CDecisionTableWriter writer(selection, pixelCount, options.format);
    // The number of attributes is known only once the writer has counted the picked rows, so this
    // text has to follow its construction.
    progress.SetStatusText(DecisionTableStatus(pixelCount, writer.AttributeCount(), fileName));
    return writer.Write(fileName, progress, options);
}

}  // namespace imbrica
