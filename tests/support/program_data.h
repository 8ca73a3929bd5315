// The program's data, which the platform gave each loaded instance afresh. The tests run many
// instances, and many tests, in one process: each starts from the bytes the data had at load.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace program {

struct DataObject {
    std::string_view name;  // as the program's object files name it
    void* address;
    std::size_t size;
};

// The bytes some objects hold when it is made, to be put back into them.
class DataImage {
public:
    explicit DataImage(std::span<const DataObject> objects);
    void restore() const;

private:
    std::span<const DataObject> objects_;
    std::vector<std::vector<unsigned char>> bytes_;
};

// Every writable object of the program, once. ProgramData's tests read the program's object
// files and fail, naming it, for writable data that is not here.
std::span<const DataObject> Data();

// Each object of Data() back to the bytes it had when the tests' process was loaded: the
// initialised ones to their values, the rest to zero. The tests' main does it before every
// test, and a Scenario for the instance it loads.
void LoadFreshInstance();

}  // namespace program
