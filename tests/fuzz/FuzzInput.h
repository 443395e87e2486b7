// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads a fuzzer's bytes as the parameters of one run: small integers from the front, then the
// rest as pixel data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/UserServices.h"

namespace imbrica::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    // A value low..high from the next two bytes (0 once the bytes run out, so low).
    int32_t Int(int32_t low, int32_t high) {
        const uint32_t raw = uint32_t(Byte()) << 8 | Byte();
        return low + int32_t(raw % uint32_t(high - low + 1));
    }
    bool Flag() { return Byte() & 1; }

    // count bytes: the rest of the input repeated, each pass mixed with its number so a short
    // input still gives varied pictures; zeros when nothing is left.
    std::vector<uint8_t> Bytes(size_t count) {
        std::vector<uint8_t> bytes(count, 0);
        const size_t left = m_nSize - m_nAt;
        for (size_t i = 0; left > 0 && i < count; ++i) {
            bytes[i] = uint8_t(m_pData[m_nAt + i % left] + 97 * (i / left));
        }
        return bytes;
    }

private:
    uint8_t Byte() { return m_nAt < m_nSize ? m_pData[m_nAt++] : 0; }

    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nAt = 0;
};

// Messages are expected for bad input; ending the program is not, except for a real lack of
// memory, which the fuzzer's own memory limit reports anyway: it is a fault.
class QuietServices : public WindowlessServices {
public:
    void ShowMessageBox(const std::string&, const std::string&, MessageIcon, bool) override {
        ++m_nMessages;
    }
    [[noreturn]] void EndProgram(int) override { std::abort(); }

    int m_nMessages = 0;
};

// A fault the harness found: abort with the reason, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* what);

// A folder of the fuzzer's own under TMPDIR (or /tmp), made once.
const std::string& ScratchFolder();
// Removes what the scratch folder holds (files, links and empty folders).
void EmptyScratchFolder();

}  // namespace imbrica::fuzz
