// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace imbrica {

// Holds SIGINT, SIGTERM and SIGHUP back for the lifetime of the object: one that arrives
// meanwhile, in any thread, is only noted, and once the last hold of the process ends it is
// raised again, to be acted on as it would have been (ending the process, or the program's own
// handler). A signal the program ignores stays ignored. Holds may nest and overlap across
// threads; the dispositions are the program's own again only when every hold has ended.
// SIGKILL cannot be held.
class CSignalHold {
public:
    CSignalHold();
    ~CSignalHold();
    CSignalHold(const CSignalHold&) = delete;
    CSignalHold& operator=(const CSignalHold&) = delete;
};

}  // namespace imbrica
