#include "cli/Command.h"

namespace imbrica::cli {

std::unique_ptr<Command> MakeBinsCommand() { return nullptr; }

}  // namespace imbrica::cli
