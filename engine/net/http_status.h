// Names of HTTP statuses as the logs print them ("OK", "NotFound", "InternalServerError"); a
// status without a name prints as its decimal number.
#pragma once

#include <string>

namespace engine {

std::string HttpStatusName(int status);

}  // namespace engine
