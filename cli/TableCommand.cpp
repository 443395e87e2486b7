#include "cli/Command.h"

namespace imbrica::cli {

std::unique_ptr<Command> MakeTableCommand() { return nullptr; }

}  // namespace imbrica::cli
