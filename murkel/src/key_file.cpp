/*
 * Opens the key file for binary reading and returns the system error on failure, nothing on
 * success.
 */
#include "murkel/key_file.h"

#include <sys/stat.h>

#include <cerrno>

namespace murkel {

std::optional<velmora::SystemError> OpenKeyFile(const std::string& path, std::ifstream& file) {
    file.open(path, std::ios::binary);
    if (!file) {
        return velmora::SystemError{errno, path};
    }
    struct stat status {};
    // Opening a directory for reading can succeed, so it is refused here.
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return velmora::SystemError{EISDIR, path};
    }
    return std::nullopt;
}

}  // namespace murkel
