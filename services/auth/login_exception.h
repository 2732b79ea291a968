// How sign-in calls fail. A refused login or sign-up carries the HTTP status, so the sign-in
// screens can tell "bound to another device" (409) from a wrong code; a missing answer is an
// error of its own kind, never a LoginException with a made-up status.
#pragma once

#include <stdexcept>
#include <string>

namespace lab {

class LoginException : public std::runtime_error {
  public:
    // `message` is the server's "message", or the status name when the reply has none.
    LoginException(const std::string& message, int errorCode)
        : std::runtime_error(message), _errorCode(errorCode) {}

    // The HTTP status of the refused call.
    int ErrorCode() const { return _errorCode; }

  private:
    int _errorCode;
};

// The backend did not answer (offline, refused, timed out). `what` names the call, never its body.
class NoAnswerError : public std::runtime_error {
  public:
    explicit NoAnswerError(const std::string& call) : std::runtime_error("no answer to " + call) {}
};

}  // namespace lab
