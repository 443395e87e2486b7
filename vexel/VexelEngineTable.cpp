#include "vexel/VexelEngine.h"

namespace imbrica {

// Placeholder until the decision table writer lands.
void CVexelEngine::WriteDecisionTable(std::string) {}

}  // namespace imbrica
