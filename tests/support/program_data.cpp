#include "program_data.h"

#include <cstring>

#include "fileopen.h"
#include "moxel.h"

namespace program {

DataImage::DataImage(std::span<const DataObject> objects) : objects_(objects) {
    for (const DataObject& object : objects_) {
        const auto* first = static_cast<const unsigned char*>(object.address);
        bytes_.emplace_back(first, first + object.size);
    }
}

void DataImage::restore() const {
    for (std::size_t i = 0; i < objects_.size(); ++i)
        std::memcpy(objects_[i].address, bytes_[i].data(), objects_[i].size);
}

namespace {

// The name is written once, so that it cannot part from the object it names.
#define PROGRAM_DATA(object) DataObject{#object, &(object), sizeof(object)}

const DataObject kData[] = {
    PROGRAM_DATA(Top), PROGRAM_DATA(hCurArrow), PROGRAM_DATA(lpArrow), PROGRAM_DATA(tmp),
    PROGRAM_DATA(size), PROGRAM_DATA(buf), PROGRAM_DATA(szName),
};

#undef PROGRAM_DATA

// The program's data is constant-initialised: it holds its load values before any code of
// this process runs, and so when the static initialisation below takes the image.
const DataImage& AtLoad() {
    static const DataImage image(kData);
    return image;
}

[[maybe_unused]] const DataImage& kImageTakenAtLoad = AtLoad();

}  // namespace

std::span<const DataObject> Data() { return kData; }

void LoadFreshInstance() { AtLoad().restore(); }

}  // namespace program
