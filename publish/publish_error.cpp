/*
 * Turns an errno value into the text of a PublishError.
 */
#include "publish/publish_error.h"

#include <cstring>

namespace publish {

void ThrowSystemError(const std::string& what, int error) { throw PublishError(what + ": " + std::strerror(error)); }

}  // namespace publish
