// A session's folder of its own in the temporary folder, with its home and its runtime folder
// (0700), so that nothing its programs keep reaches the user's; removed with all in it at the end.
#pragma once

#include <string>
#include <vector>

namespace waylandtest {

class SessionFolder {
public:
    explicit SessionFolder(const std::string& prefix);  // the folder's name before its random part
    ~SessionFolder();
    SessionFolder(const SessionFolder&) = delete;
    SessionFolder& operator=(const SessionFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    const std::string& home() const { return home_; }
    const std::string& runtime() const { return runtime_; }
    // HOME, XDG_RUNTIME_DIR and the XDG homes, for a program of the session.
    std::vector<std::string> environment() const;

private:
    std::string path_, home_, runtime_;
};

}  // namespace waylandtest
