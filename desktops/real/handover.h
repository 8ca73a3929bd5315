// A file opened with MOXEL while another MOXEL runs on the same display or session: handed to the
// running one, which applies it as a drop of it on its icon. What every real desktop shares is
// here: the name made full and bounded, and what the new process does with each answer. Only the
// transport is each desktop's own (InstanceLink).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace real {

// The longest name handed over, in bytes of UTF-8: Windows' longest path (32 767 UTF-16 units, at
// most 3 bytes each); POSIX hosts open none that long (PATH_MAX is 4096). A longer one is no
// file's, and is never sent nor taken.
inline constexpr std::size_t kLongestHandedName = 3 * 32767;

// How long the new process waits, all in all, for the running MOXEL to answer, or for one that is
// ending to be gone.
inline constexpr std::chrono::seconds kHandoverWait{10};

// What the running MOXEL answers to a name handed over.
enum class HandoverAnswer {
    Taken,    // queued, to be applied as a drop is, in order of arrival
    Ending,   // its end has begun: it applies nothing more
    Refused,  // no full name, or longer than kLongestHandedName
};

// Whether the running MOXEL takes the name: full, of no more than kLongestHandedName bytes, with
// no NUL in it. It is only ever opened, as a dropped file's name is.
bool IsHandableName(std::string_view name);

// The transport of one desktop, as the new process sees it.
class InstanceLink {
public:
    using Clock = std::chrono::steady_clock;
    enum class Sent {
        Taken,
        Ending,
        Refused,
        Gone,    // no MOXEL to reach now (none yet, or the one there went while asked)
        Silent,  // no answer by the deadline: the name was taken back, or never read
    };

    // This process becomes the instance, if none runs now.
    virtual bool claim() = 0;
    // The name handed to the running MOXEL; waits for its answer until `deadline` at most.
    virtual Sent send(const std::string& name, Clock::time_point deadline) = 0;
    // Until the running MOXEL may have gone, or `deadline`.
    virtual void waitForChange(Clock::time_point deadline) = 0;
    // Tells the user, in a box, why the file was not applied.
    virtual void tell(const std::string& text) = 0;

protected:
    ~InstanceLink() = default;
};

struct Handover {
    enum class Outcome {
        HandedOver,     // the running MOXEL took it: this process ends with 0
        RunAsInstance,  // the running one has gone: this one is the instance, started with `file`
        NotApplied,     // the user told why: this process ends with 1
    };
    Outcome outcome;
    std::string file;  // full, with RunAsInstance
};

// `file` as it was given to this process, made full here, handed to the MOXEL that runs already.
// One that is ending is waited for (kHandoverWait at most) and then this process runs as the
// instance with the file; one that does not answer, or a name that cannot be handed over, is
// told to the user.
// `wait` stands for kHandoverWait where a test needs it shorter.
Handover HandOver(InstanceLink& link, std::string file,
                  std::chrono::milliseconds wait = kHandoverWait);

}  // namespace real
