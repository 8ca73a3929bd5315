// A POSIX host forks: the layer runs the second instance in a copy of the process itself.
#include "second_instance.h"

namespace sim {

Console::ApartRunner SecondInstanceRunner(std::vector<std::string>) { return {}; }

}  // namespace sim
